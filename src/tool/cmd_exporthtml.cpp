// kiv-tool export-html: the library, or one book of it, as a linked static HTML site.

#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/lexicon.h"
#include "core/export/htmlsite.h"

#include <iostream>

namespace kiv::tool {
namespace {

// Each --book pair is removed wherever it appears, and a repeated --book keeps the last file. The
// remaining arguments must be exactly FOLDER and OUTDIR.
int runExportHtml(const std::vector<std::string> &args)
{
    std::vector<std::string> plain;
    std::string bookFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--book") {
            if (i + 1 >= args.size())
                throw ToolError{"--book needs a book file"};
            bookFile = args[++i];
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2)
        throw ToolError{"usage: kiv-tool export-html FOLDER OUTDIR [--book BOOK.kiv]"};

    ToolLibrary library;
    loadToolLibrary(library, "export-html", plain[0], bookFile);
    core::HtmlSiteOptions options;
    // The slot of the wanted book is found by comparing pointers with each book in the lexicon.
    // Without --book, onlySlot keeps its default.
    if (library.wanted) {
        for (int slot = 0; slot < library.lexicon.bookCount(); ++slot) {
            if (library.lexicon.book(slot) == library.wanted)
                options.onlySlot = slot;
        }
    }
    const core::HtmlSiteResult result = core::writeHtmlSite(library.lexicon, plain[1], options);
    if (!result.status)
        throw ToolError{toUtf8(result.status.message())};
    // A refused book only produces a warning on stderr and does not change the exit code.
    for (const std::string &name : result.refusedBooks)
        std::cerr << "kiv-tool export-html: \"" << toUtf8(name) << "\": the book may not be exported; left out\n";
    std::cout << result.startPage << '\n';
    // Returns the library's load status, or 2 if standard output cannot be flushed.
    return std::cout.flush() ? library.status : 2;
}

CommandRegistration reg("export-html", "FOLDER OUTDIR [--book BOOK.kiv]", runExportHtml);

} // namespace
} // namespace kiv::tool
