#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kiv::tool {

// A failure that kiv-tool reports on stderr with exit status 2.
struct ToolError {
    std::string message; // UTF-8
};

using CommandFn = std::function<int(const std::vector<std::string> &args)>;

// Each command file registers itself with a static CommandRegistration.
struct CommandRegistration {
    CommandRegistration(const char *name, const char *usage, CommandFn fn);
};

} // namespace kiv::tool
