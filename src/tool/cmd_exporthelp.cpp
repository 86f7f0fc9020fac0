#include "bookjson.h"
#include "command.h"

#include "core/engine/book.h"
#include "core/shell/helpsourcewriter.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

// Writes the help source beside the book ("help" + file name + ".rtf") and prints its path.
int runExportHelp(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool export-help BOOK.kiv";
    if (args.size() != 1)
        throw ToolError{kUsage};
    requireFileArgument(args[0], "BOOK.kiv", kUsage);
    requireFile(args[0]);
    // An absolute name, so the help file lands beside the book also for a bare file name.
    core::Book book(std::filesystem::absolute(args[0]).lexically_normal().string());
    if (core::Status status = book.load(); !status)
        throw ToolError{args[0] + ": " + toUtf8(status.message())};
    if (book.damaged)
        std::cerr << "kiv-tool export-help: " << args[0]
                  << ": the book is damaged; only the entries that could be read are exported\n";
    if (core::Status status = core::writeHelpSource(book); !status)
        throw ToolError{toUtf8(status.message())};
    std::cout << core::helpSourcePath(book.fileName) << '\n';
    return std::cout.flush() ? 0 : 2;
}

CommandRegistration reg("export-help", "BOOK.kiv", runExportHelp);

} // namespace
} // namespace kiv::tool
