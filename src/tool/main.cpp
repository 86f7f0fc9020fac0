/*
 * Dispatches kiv-tool's command line. Each command file's static CommandRegistration enters its
 * name, usage text and function into one map. main looks up argv[1], passes the remaining
 * arguments on and returns the function's result as the exit status. A ToolError or std::exception
 * is printed as "kiv-tool COMMAND: message" and gives status 2; a missing or unknown command
 * prints every registered usage line and also gives 2.
 */
#include "command.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace kiv::tool {
namespace {

struct Command {
    std::string usage;
    CommandFn fn;
};

std::map<std::string, Command> &registry()
{
    // A function-local static, so the map exists whenever a registration in another file runs,
    // whatever order the static objects are initialized in.
    static std::map<std::string, Command> commands;
    return commands;
}

int usage()
{
    std::fprintf(stderr, "usage: kiv-tool COMMAND ARGS...\ncommands:\n");
    // std::map iterates by key, so the usage lines come out in command-name order.
    for (const auto &[name, cmd] : registry())
        std::fprintf(stderr, "  kiv-tool %s %s\n", name.c_str(), cmd.usage.c_str());
    return 2;
}

} // namespace

CommandRegistration::CommandRegistration(const char *name, const char *usage, CommandFn fn)
{
    // Registering the same name twice keeps the later command.
    registry()[name] = Command{usage, std::move(fn)};
}

} // namespace kiv::tool

int main(int argc, char **argv)
{
    using namespace kiv::tool;
    if (argc < 2)
        return usage();
    auto it = registry().find(argv[1]);
    if (it == registry().end())
        return usage();
    // The program name and the command name are dropped, so args[0] is the command's first
    // argument.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return it->second.fn(args);
    } catch (const ToolError &e) {
        std::fprintf(stderr, "kiv-tool %s: %s\n", argv[1], e.message.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kiv-tool %s: %s\n", argv[1], e.what());
    }
    // Reached only after one of the two handlers printed its message.
    return 2;
}
