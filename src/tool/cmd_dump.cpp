#include "bookjson.h"
#include "command.h"

#include "core/engine/book.h"

#include <iostream>

namespace kiv::tool {
namespace {

int runDump(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool dump BOOK.kiv";
    if (args.size() != 1)
        throw ToolError{kUsage};
    requireFileArgument(args[0], "BOOK.kiv", kUsage);
    // Loading a missing file gives an empty book, which would hide a typing error.
    requireFile(args[0]);
    core::Book book(args[0]);
    if (core::Status status = book.load(); !status)
        throw ToolError{args[0] + ": " + toUtf8(status.message())};
    std::cout << bookToJson(book).dump(2, ' ', false) << '\n';
    return 0;
}

CommandRegistration reg("dump", "BOOK.kiv", runDump);

} // namespace
} // namespace kiv::tool
