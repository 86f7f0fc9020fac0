#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/book.h"

#include <filesystem>
#include <iostream>
#include <iterator>

namespace kiv::tool {
namespace {

int runCreate(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool create BOOK.kiv < BOOK.json";
    if (args.size() != 1)
        throw ToolError{kUsage};
    requireFileArgument(args[0], "BOOK.kiv", kUsage);
    std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const Json json = parseBookJson(input);
    core::Book book;
    bookFromJson(json, book);
    // A running program would overwrite the new file with its own copy of the book, or never
    // see it; checked last, so that the program may still be running while the JSON is read.
    requireLibraryFree(args[0]);
    // A damaged book in the way is kept beside the new one, as every save of the program does.
    std::error_code ec;
    if (std::filesystem::is_regular_file(args[0], ec)) {
        core::Book old(args[0]);
        if (old.load() && old.damaged) {
            book.fileName = args[0];
            book.damaged = true;
        }
    }
    if (core::Status status = book.writeToFile(args[0]); !status)
        throw ToolError{args[0] + ": " + toUtf8(status.message())};
    reportKeptDamagedCopy(book, "create");
    return 0;
}

CommandRegistration reg("create", "BOOK.kiv < BOOK.json", runCreate);

} // namespace
} // namespace kiv::tool
