#include "bookjson.h"
#include "command.h"

#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"

#include <charconv>
#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

int parsePosition(const std::string &text)
{
    int position = -1;
    const char *end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, position);
    if (text.empty() || ec != std::errc() || stop != end || position < 0)
        throw ToolError{"POSITION: \"" + text + "\" is not a list position (0, 1, 2, ...)"};
    return position;
}

// Prints the text that the book view shows for an entry: the whole library loaded, every term
// table filled, and the entry's text with its automatic links, as Windows-1252 bytes.
int runLink(const std::vector<std::string> &args)
{
    if (args.size() != 3)
        throw ToolError{"usage: kiv-tool link FOLDER BOOK.kiv POSITION"};
    const int position = parsePosition(args[2]);
    std::error_code ec;
    if (!std::filesystem::is_directory(args[0], ec))
        throw ToolError{args[0] + ": no such folder"};
    std::string folder = args[0];
    if (folder.back() != '/')
        folder += '/';
    const std::string wanted = std::filesystem::path(args[1]).filename().string();

    core::Lexicon lexicon;
    lexicon.loadFolder(folder);
    core::Book *book = nullptr;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        core::Book &b = *lexicon.book(slot);
        const bool isWanted = std::filesystem::path(b.fileName).filename().string() == wanted;
        if (core::Status status = b.load(); !status) {
            if (isWanted)
                throw ToolError{b.fileName + ": " + toUtf8(status.message())};
            // The other books only lend their titles; one unreadable file does not stop that.
            std::cerr << "kiv-tool link: " << b.fileName << ": " << toUtf8(status.message()) << '\n';
        }
        if (isWanted)
            book = &b;
    }
    if (!book)
        throw ToolError{wanted + ": no such book in " + args[0]};
    if (position >= book->entryCount())
        throw ToolError{"POSITION " + std::to_string(position) + " is out of range: " + wanted + " has " +
                        std::to_string(book->entryCount()) + " entries"};
    while (!lexicon.indexingDone())
        lexicon.indexStep();

    const std::string shown = core::autoLink(lexicon, *book, book->idOfIndex(position), book->entryAt(position)->text);
    std::cout.write(shown.data(), static_cast<std::streamsize>(shown.size()));
    return std::cout.flush() ? 0 : 2;
}

CommandRegistration reg("link", "FOLDER BOOK.kiv POSITION", runLink);

} // namespace
} // namespace kiv::tool
