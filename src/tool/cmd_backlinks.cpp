/*
 * Runs the backlinks command. It loads a library folder together with one wanted book, runs the
 * lexicon's indexing to completion, builds a backlink index and prints the rows that link to one
 * entry of that book, either as tab-separated lines or as a JSON array. The entry is named by its
 * list position, which is checked against the book's entry count and turned into an id before the
 * lookup.
 */
#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/backlinks/backlinkindex.h"
#include "core/backlinks/backlinkrows.h"
#include "core/engine/lexicon.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

constexpr const char *kUsage = "usage: kiv-tool backlinks FOLDER BOOK.kiv POSITION [--json]";

// Prints the entries of the library that link to an entry, as "Erwähnt in" lists them: one line
// per row (book symbol, TAB, book name, TAB, entry title, TAB, excerpt with the linked word in
// [brackets]), or with --json an array of objects.
int runBacklinks(const std::vector<std::string> &args)
{
    // Accepts exactly three arguments, or four with --json as the last one. A --json anywhere else
    // is a usage error.
    if (args.size() != 3 && !(args.size() == 4 && args[3] == "--json"))
        throw ToolError{kUsage};
    const bool json = args.size() == 4;
    requireFolderArgument(args[0], "FOLDER", kUsage);
    requireFileArgument(args[1], "BOOK.kiv", kUsage);
    const int position = parsePosition(args[2]);
    ToolLibrary library;
    loadToolLibrary(library, "backlinks", args[0], args[1]);
    core::Lexicon &lexicon = library.lexicon;
    const core::Book *book = library.wanted;
    // Only the upper bound is checked here. A book with 10 entries accepts positions up to 9.
    if (position >= book->entryCount())
        throw ToolError{"POSITION " + std::to_string(position) + " is out of range: " +
                        std::filesystem::path(args[1]).filename().string() + " has " +
                        std::to_string(book->entryCount()) + " entries"};
    // Indexing runs in steps, and every step is run here so the backlink index is built from a
    // fully indexed lexicon.
    while (!lexicon.indexingDone())
        lexicon.indexStep();

    core::BacklinkIndex index;
    index.build(lexicon);
    const auto rows = core::backlinkRows(lexicon, index, book->idOfIndex(position));
    if (json) {
        Json out = Json::array();
        for (const core::BacklinkRow &row : rows) {
            // The file name and position come from the book that holds the linking entry, so a
            // JSON row can be traced back to that entry.
            const core::Book *source = lexicon.bookOf(row.source);
            out.push_back({{"symbol", row.symbol},
                           {"book", toUtf8(row.bookName)},
                           {"file", std::filesystem::path(source->fileName).filename().string()},
                           {"position", source->indexOfId(row.source)},
                           {"title", toUtf8(row.title)},
                           {"before", toUtf8(row.before)},
                           {"word", toUtf8(row.word)},
                           {"after", toUtf8(row.after)}});
        }
        std::cout << out.dump(2) << '\n';
    } else {
        for (const core::BacklinkRow &row : rows)
            std::cout << row.symbol << '\t' << toUtf8(row.bookName) << '\t' << toUtf8(row.title) << '\t'
                      << toUtf8(row.before) << '[' << toUtf8(row.word) << ']' << toUtf8(row.after) << '\n';
    }
    // A failed flush exits with 2. Otherwise the command returns the library's load status.
    return std::cout.flush() ? library.status : 2;
}

CommandRegistration reg("backlinks", "FOLDER BOOK.kiv POSITION [--json]", runBacklinks);

} // namespace
} // namespace kiv::tool
