#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kiv::core {
class Book;
}

namespace kiv::tool {

// Keys keep the order in which they were written, so a dump reads like the book's header.
using Json = nlohmann::ordered_json;

// The book as kiv-tool prints it: header fields, state flags and the entries in list order.
// A parent is given as the list position of the parent entry.
Json bookToJson(const core::Book &book);

// Parses the input of `create`. Besides malformed JSON, a key given twice in one object is an
// error naming the key: otherwise the last one would win without a word.
Json parseBookJson(const std::string &input);

// Fills a new, empty book from the JSON that `create` reads. Every key is optional; a missing
// key keeps the new book's default. Throws ToolError naming the offending key.
void bookFromJson(const Json &json, core::Book &book);

// Windows-1252 to UTF-8 for printing.
std::string toUtf8(std::string_view cp1252);
// UTF-8 to Windows-1252; a character without a Windows-1252 form is an error naming `field`.
std::string toCp1252(std::string_view utf8, std::string_view field);

// A path named on the command line must name an existing regular file.
void requireFile(const std::string &path);

// Argument checks that come before any work; each throws ToolError with the command's usage.
// A file argument (a book, an output file) is not empty and does not end in "/".
void requireFileArgument(const std::string &value, const char *name, const char *usage);
// A folder argument is not empty.
void requireFolderArgument(const std::string &value, const char *name, const char *usage);

} // namespace kiv::tool
