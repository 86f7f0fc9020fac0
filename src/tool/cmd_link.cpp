#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

// Prints the text that the book view shows for an entry: the whole library loaded, every term
// table filled, and the entry's text with its automatic links, as Windows-1252 bytes.
int runLink(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool link FOLDER BOOK.kiv POSITION";
    if (args.size() != 3)
        throw ToolError{kUsage};
    requireFolderArgument(args[0], "FOLDER", kUsage);
    requireFileArgument(args[1], "BOOK.kiv", kUsage);
    const int position = parsePosition(args[2]);
    // The other books only lend their titles; one unreadable file does not stop that.
    ToolLibrary library;
    loadToolLibrary(library, "link", args[0], args[1]);
    core::Lexicon &lexicon = library.lexicon;
    core::Book *book = library.wanted;
    const std::string wanted = std::filesystem::path(args[1]).filename().string();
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
