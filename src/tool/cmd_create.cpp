#include "bookjson.h"
#include "command.h"

#include "core/engine/book.h"
#include "core/shell/librarylock.h"

#include <iostream>
#include <iterator>

namespace kiv::tool {
namespace {

int runCreate(const std::vector<std::string> &args)
{
    if (args.size() != 1)
        throw ToolError{"usage: kiv-tool create BOOK.kiv < BOOK.json"};
    std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    Json json;
    try {
        json = Json::parse(input);
    } catch (const Json::parse_error &e) {
        throw ToolError{std::string("the input is not valid JSON: ") + e.what()};
    }
    core::Book book;
    bookFromJson(json, book);
    // A running program would overwrite the new file with its own copy of the book, or never
    // see it; checked last, so that the program may still be running while the JSON is read.
    if (core::Status status = core::checkLibraryFree(args[0]); !status)
        throw ToolError{toUtf8(status.message())};
    if (core::Status status = book.writeToFile(args[0]); !status)
        throw ToolError{args[0] + ": " + toUtf8(status.message())};
    return 0;
}

CommandRegistration reg("create", "BOOK.kiv < BOOK.json", runCreate);

} // namespace
} // namespace kiv::tool
