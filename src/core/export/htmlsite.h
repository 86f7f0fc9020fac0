#pragma once

#include "core/engine/status.h"

#include <functional>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

struct HtmlSiteOptions {
    // The slot of the one book to write, or -1 for every book of the library.
    int onlySlot = -1;
    // Called after every page with the pages written and the pages in all; false stops.
    std::function<bool(int done, int total)> progress;
};

struct HtmlSiteResult {
    Status status;
    int pages = 0;
    bool cancelled = false;
    // The books left out because they may not be exported (whole-library runs only).
    std::vector<std::string> refusedBooks;
    // The page to open first: the library start page.
    std::string startPage;
};

// The message every export gives for a book that may not be exported.
std::string exportRefusedMessage(const Book &book);

// Writes the library (or one book of it) as a static site below `folder`: a start page
// "index.html", the style sheet "kiv.css" and per book a folder with an index page and one page
// per entry that is not deleted. The entry texts are linked exactly as the book view links them;
// a link whose target has no page in the site stays plain text, so every link of the site
// resolves. File names depend only on book file names and entry positions and titles, so a
// second run replaces the pages of the first. Fills the term tables that are not yet filled.
HtmlSiteResult writeHtmlSite(Lexicon &lexicon, const std::string &folder, const HtmlSiteOptions &options = {});

} // namespace kiv::core
