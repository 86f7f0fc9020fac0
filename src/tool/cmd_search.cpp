#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/search/librarysearch.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

constexpr const char *kUsage = "usage: kiv-tool search FOLDER TEXT [--book BOOK.kiv | --category BOOK.kiv]";

// Searches the library of a folder as the search bar does; --book and --category name the book
// that is current, by its file name in the folder. One line per row in display order: book
// name, TAB, entry title. When nothing is found, the bar's message is the output.
int runSearch(const std::vector<std::string> &args)
{
    if (args.size() != 2 && args.size() != 4)
        throw ToolError{kUsage};
    requireFolderArgument(args[0], "FOLDER", kUsage);
    core::SearchScope scope = core::SearchScope::AllBooks;
    std::string wanted;
    if (args.size() == 4) {
        if (args[2] == "--book")
            scope = core::SearchScope::Book;
        else if (args[2] == "--category")
            scope = core::SearchScope::Category;
        else
            throw ToolError{kUsage};
        requireFileArgument(args[3], "BOOK.kiv", kUsage);
        wanted = std::filesystem::path(args[3]).filename().string();
    }
    const std::string text = toCp1252(args[1], "TEXT");
    // The bar searches what the library could read; the rest is reported.
    ToolLibrary library;
    loadToolLibrary(library, "search", args[0], wanted);
    const core::SearchResult found = core::searchLibrary(library.lexicon, library.wanted, scope, text);
    if (found.empty())
        std::cout << toUtf8(core::noHitsMessage(text)) << '\n';
    for (const core::SearchRow &row : found.rows)
        std::cout << toUtf8(row.bookName) << '\t' << toUtf8(row.title) << '\n';
    return std::cout.flush() ? library.status : 2;
}

CommandRegistration reg("search", "FOLDER TEXT [--book BOOK.kiv | --category BOOK.kiv]", runSearch);

} // namespace
} // namespace kiv::tool
