#include "bookjson.h"
#include "command.h"

#include "core/engine/book.h"
#include "core/engine/textformats.h"

#include <iostream>

namespace kiv::tool {
namespace {

int runExportText(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool export-text BOOK.kiv OUT SEPARATOR";
    if (args.size() != 3)
        throw ToolError{kUsage};
    requireFileArgument(args[0], "BOOK.kiv", kUsage);
    requireFileArgument(args[1], "OUT", kUsage);
    requireFile(args[0]);
    std::string separator = toCp1252(args[2], "SEPARATOR");
    core::Book book(args[0]);
    if (core::Status status = book.load(); !status)
        throw ToolError{args[0] + ": " + toUtf8(status.message())};
    if (book.damaged)
        std::cerr << "kiv-tool export-text: " << args[0]
                  << ": the book is damaged; only the entries that could be read are exported\n";
    if (core::Status status = core::exportText(book, args[1], separator); !status)
        throw ToolError{args[1] + ": " + toUtf8(status.message())};
    return 0;
}

CommandRegistration reg("export-text", "BOOK.kiv OUT SEPARATOR", runExportText);

} // namespace
} // namespace kiv::tool
