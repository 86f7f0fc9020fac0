/*
 * Writes a library as a static HTML site. SiteWriter first plans a folder name per book and a page
 * name per live entry. It then steps the lexicon's indexing to its end and writes the style sheet,
 * the start page, and each book's index and entry pages. Entry texts go through autoLink and
 * parseMarkup into an HtmlSink, whose resolver turns entry targets into relative page paths taken
 * from the plan. Because of that lookup, planning must finish before the first page is written. A
 * failed write or a progress callback returning false ends the run, with the reason left in the
 * result's status.
 */
#include "htmlsite.h"

#include "sitenames.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/engine/lexicon.h"
#include "core/engine/safefilewriter.h"
#include "core/topic/autolinker.h"
#include "core/topic/linklist.h"
#include "core/topic/markupparser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

// Character size of plain text. The parse starts at this size, and any run smaller than it is
// wrapped in <small>.
constexpr int kBaseSize = 10;

// Written once as kiv.css at the site root. Book pages one folder down reach it through the "../"
// prefix that head puts before the name.
constexpr std::string_view kStyleSheet =
    "body { font-family: sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; line-height: 1.45;"
    " color: #111; background: #fff; }\n"
    "nav { font-size: 90%; margin-bottom: 1.5em; color: #555; }\n"
    "a { color: #0033cc; }\n"
    "h1 { font-size: 150%; }\n"
    ".entry .heading { font-size: 120%; font-weight: bold; margin: 0.6em 0 0.3em; }\n"
    ".entry .center { text-align: center; }\n"
    ".entry .right { text-align: right; }\n"
    ".entry .bullet { padding-left: 1.4em; text-indent: -1em; }\n"
    ".entry .bullet::before { content: \"\\2022\\00a0\\00a0\"; }\n"
    "ul.tree { list-style: none; padding-left: 1.2em; }\n"
    ".category { color: #555; font-size: 90%; }\n";

// Windows reserves these names whatever the extension.
bool reservedName(const std::string &name)
{
    static constexpr std::array kReserved = {"con", "prn", "aux", "nul"};
    for (const char *r : kReserved) {
        if (name == r)
            return true;
    }
    // Also catches com0..com9 and lpt0..lpt9 as four-character names. Upper case need not be
    // checked, because the only caller passes output of safeNamePart, which is all lower case.
    return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && name[3] >= '0' && name[3] <= '9';
}

std::string bookBaseName(const Book &book)
{
    // The folder name comes from the book's file name without its folder and without a .kiv or
    // .KIV ending, so "Atlas.kiv" gives "atlas". The book name serves only when that stem is
    // empty; the size > 4 test keeps a bare ".kiv" as it is.
    std::string stem = fs::path(book.fileName).filename().string();
    if (stem.size() > 4 && (stem.ends_with(".kiv") || stem.ends_with(".KIV")))
        stem.resize(stem.size() - 4);
    if (stem.empty())
        stem = book.name;
    std::string name = safeNamePart(stem, 40, "buch");
    // A reserved result such as "con" becomes "con-buch", so that Windows can create the folder.
    if (reservedName(name))
        name += "-buch";
    return name;
}

std::string hexColor(Color c)
{
    char buf[8];
    // Each channel becomes two lower-case hex digits: red 255, green 0 and blue 128 give
    // "#ff0080". buf holds those seven characters plus the terminator.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buf;
}

// Writes the pieces of an entry text as HTML. Paragraph attributes become blocks, character
// attributes wrap every run, so the tags always nest whatever the markup does.
class HtmlSink : public MarkupSink {
public:
    using Resolver = std::function<std::optional<std::string>(std::string_view target)>;

    // The sink appends to the caller's string, so that string must outlive it. The resolver maps a
    // link target to an href, or to nothing, in which case link() writes the text as plain runs.
    HtmlSink(std::string &out, Resolver resolve) : m_out(out), m_resolve(std::move(resolve)) {}

    void text(std::string_view text, const FormatState &state, bool) override { runs(text, state); }

    void link(std::string_view text, std::string_view target, const FormatState &state) override
    {
        const std::optional<std::string> href = m_resolve(target);
        if (!href) {
            runs(text, state);
            return;
        }
        // Breaks pending from before the link are written outside the <a>. The second flush writes
        // line ends from inside the link text before the link closes.
        flushBreaks();
        m_out += "<a href=\"" + escapeHtml(*href) + "\">";
        runs(text, state);
        flushBreaks();
        m_out += "</a>";
    }

    // A line break is only counted here and is written later by flushBreaks, just before the next
    // output. This lets enter and leave drop the one break that a block boundary already stands
    // for.
    void lineBreak(const FormatState &) override { ++m_pendingBreaks; }
    void focusMark(std::string_view, const FormatState &) override {}

    void enter(MarkupTag tag) override
    {
        // Tags without a block class produce no element here; their effect reaches the text only
        // through the FormatState passed to each run.
        const char *cls = blockClass(tag);
        if (!cls)
            return;
        // A block starts on a line of its own anyway.
        if (m_pendingBreaks > 0)
            --m_pendingBreaks;
        flushBreaks();
        m_out += "<div class=\"";
        m_out += cls;
        m_out += "\">";
    }

    void leave(MarkupTag tag) override
    {
        if (!blockClass(tag))
            return;
        // The break that ends a block's last line is the block's own end.
        if (m_pendingBreaks > 0)
            --m_pendingBreaks;
        flushBreaks();
        m_out += "</div>";
        // Makes the first line end in the text after a closed block count as that block's own, so
        // it is not written as another <br>. Writing text through run() clears this flag.
        m_afterBlock = true;
    }

    // Must be called after the parse, or breaks at the very end of the text are never written.
    void finish() { flushBreaks(); }

private:
    static const char *blockClass(MarkupTag tag)
    {
        switch (tag) {
        case MarkupTag::Center: return "center";
        case MarkupTag::RightAlign: return "right";
        case MarkupTag::Bullet: return "bullet";
        case MarkupTag::Heading: return "heading";
        default: return nullptr;
        }
    }

    // Splits at CR LF, lone CR or lone LF, and each line end adds one pending break unless a block
    // just closed. So "a\r\nb" gives run "a", one break, then run "b".
    void runs(std::string_view text, const FormatState &state)
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t nl = text.find_first_of("\r\n", pos);
            const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
            if (end > pos)
                run(text.substr(pos, end - pos), state);
            if (nl == std::string_view::npos)
                break;
            // A CR directly followed by LF counts as one line end; any other CR or LF counts
            // alone.
            pos = nl + (text.compare(nl, 2, "\r\n") == 0 ? 2 : 1);
            // The break that ends a block's line is the block's own.
            if (m_afterBlock)
                m_afterBlock = false;
            else
                ++m_pendingBreaks;
        }
    }

    // Formats open in the fixed order b, i, u, small, colour span. The close string is built by
    // prepending, so it closes them in reverse: bold italic "x" becomes <b><i>x</i></b>.
    void run(std::string_view text, const FormatState &state)
    {
        flushBreaks();
        // Text written after a block clears the flag, so the next line end counts as a break
        // again.
        m_afterBlock = false;
        std::string open;
        std::string close;
        auto wrap = [&](bool on, const char *tag) {
            if (!on)
                return;
            open += std::string("<") + tag + ">";
            close.insert(0, std::string("</") + tag + ">");
        };
        wrap(state.style.bold, "b");
        wrap(state.style.italic, "i");
        wrap(state.style.underline, "u");
        wrap(state.size < kBaseSize, "small");
        // Only a colour other than black adds an inline style span, using the hexColor form.
        if (state.color != kBlack) {
            open += "<span style=\"color:" + hexColor(state.color) + "\">";
            close.insert(0, "</span>");
        }
        m_out += open;
        m_out += escapeHtml(text);
        m_out += close;
    }

    void flushBreaks()
    {
        for (; m_pendingBreaks > 0; --m_pendingBreaks)
            m_out += "<br>\n";
    }

    std::string &m_out;
    Resolver m_resolve;
    int m_pendingBreaks = 0;
    bool m_afterBlock = false;
};

// The plan for one book: its library slot, its folder name and one page name per entry index.
// plan() fills it, and every later step only reads it.
struct BookPages {
    int slot = 0;
    std::string folder;             // below the site folder
    std::vector<std::string> pages; // per entry index; empty for a deleted entry
};

class SiteWriter {
public:
    SiteWriter(Lexicon &lexicon, const std::string &folder, const HtmlSiteOptions &options)
        : m_lexicon(lexicon), m_root(folder), m_options(options)
    {
    }

    HtmlSiteResult run()
    {
        HtmlSiteResult result;
        if (!plan(result))
            return result;
        while (!m_lexicon.indexingDone())
            m_lexicon.indexStep();
        // The progress total counts the style sheet and the start page, plus per book its index
        // page and one page per live entry. Two books with 3 and 5 live entries give 2 + 4 + 6 =
        // 12.
        m_total = 2;
        for (const BookPages &b : m_books)
            m_total += 1 + static_cast<int>(std::count_if(b.pages.begin(), b.pages.end(),
                                                          [](const std::string &p) { return !p.empty(); }));
        // The style sheet is written first and the start page second, each counting as a page. On
        // failure or cancel the result already carries the status that writeFile set.
        if (!writeFile("kiv.css", std::string(kStyleSheet), result) || !writeStartPage(result))
            return result;
        for (const BookPages &b : m_books) {
            if (!writeBook(b, result))
                return result;
        }
        // startPage is set only when every page has been written; a stopped run leaves it empty.
        result.startPage = (m_root / "index.html").string();
        return result;
    }

private:
    // Decides which books are written, and every name, before any file exists, since pageOf needs
    // the whole plan to resolve links into other books. In a one-book run a refused book fails the
    // run; in a library run it is only listed in refusedBooks.
    bool plan(HtmlSiteResult &result)
    {
        std::set<std::string> used;
        for (int slot = 0; slot < m_lexicon.bookCount(); ++slot) {
            const Book &book = *m_lexicon.book(slot);
            if (m_options.onlySlot >= 0 && slot != m_options.onlySlot)
                continue;
            if (book.removed)
                continue;
            if (!book.canExport()) {
                if (m_options.onlySlot >= 0) {
                    result.status = Status::failure(exportRefusedMessage(book));
                    return false;
                }
                result.refusedBooks.push_back(book.name);
                continue;
            }
            BookPages pages;
            pages.slot = slot;
            const std::string base = bookBaseName(book);
            pages.folder = base;
            // Books whose file names give the same base get distinct folders: the second "atlas"
            // becomes "atlas-2" and a third "atlas-3".
            for (int n = 2; used.contains(pages.folder); ++n)
                pages.folder = base + "-" + std::to_string(n);
            used.insert(pages.folder);
            pages.pages.resize(static_cast<std::size_t>(book.entryCount()));
            for (int i = 0; i < book.entryCount(); ++i) {
                const Entry &e = *book.entryAt(i);
                // Page names start with the entry index, so entries with equal titles still get
                // distinct files. Entry 7 titled "Über Rom" gives "7-ueber-rom.html", and a
                // deleted entry keeps an empty name.
                if (!e.deleted)
                    pages.pages[static_cast<std::size_t>(i)] =
                        std::to_string(i) + "-" + safeNamePart(e.title, 40, "eintrag") + ".html";
            }
            // The table is resized to the book count each time a book is kept, so every slot index
            // is valid. Slots not written stay -1, which pageOf reads as no page.
            m_slotIndex.resize(static_cast<std::size_t>(m_lexicon.bookCount()), -1);
            m_slotIndex[static_cast<std::size_t>(slot)] = static_cast<int>(m_books.size());
            m_books.push_back(std::move(pages));
        }
        // A one-book run whose slot was removed or lies outside the library fails here instead of
        // writing a site without books.
        if (m_options.onlySlot >= 0 && m_books.empty()) {
            result.status = Status::failure("Das Buch ist nicht in der Bibliothek.");
            return false;
        }
        return true;
    }

    // The page of an entry relative to a page in the folder of `from`, when the site has one.
    std::optional<std::string> pageOf(EntryID id, const BookPages &from) const
    {
        // Returns nothing for a book outside the plan, an id the book cannot place, or a deleted
        // entry's empty page name. In each case the sink writes the link text plain.
        const int slot = slotOfId(id);
        if (slot < 0 || static_cast<std::size_t>(slot) >= m_slotIndex.size() || m_slotIndex[static_cast<std::size_t>(slot)] < 0)
            return std::nullopt;
        const BookPages &to = m_books[static_cast<std::size_t>(m_slotIndex[static_cast<std::size_t>(slot)])];
        const Book &book = *m_lexicon.book(slot);
        const int index = book.indexOfId(id);
        if (index < 0 || index >= book.entryCount() || to.pages[static_cast<std::size_t>(index)].empty())
            return std::nullopt;
        const std::string &page = to.pages[static_cast<std::size_t>(index)];
        // Within the same book the bare page name is enough. Otherwise the path climbs to the site
        // root and into the other book's folder, as in "../atlas-2/7-rom.html".
        return &to == &from ? page : "../" + to.folder + "/" + page;
    }

    // up is the prefix that leads from the page's folder to the site root: empty for the start
    // page and "../" for pages inside a book folder.
    static std::string head(std::string_view title, std::string_view up)
    {
        return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
               + escapeHtml(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + std::string(up)
               + "kiv.css\">\n</head>\n<body>\n";
    }

    bool writeStartPage(HtmlSiteResult &result)
    {
        std::string page = head("Bibliothek", "");
        page += "<h1>Bibliothek</h1>\n<ul>\n";
        for (const BookPages &b : m_books) {
            const Book &book = *m_lexicon.book(b.slot);
            // Folder names come from safeNamePart and need no escaping; book names and categories
            // are escaped.
            page += "<li><a href=\"" + b.folder + "/index.html\">" + escapeHtml(book.name) + "</a>";
            if (!book.category.empty())
                page += " <span class=\"category\">" + escapeHtml(book.category) + "</span>";
            page += "</li>\n";
        }
        page += "</ul>\n</body>\n</html>\n";
        return writeFile("index.html", page, result);
    }

    std::string nav(const Book &book, bool onBookIndex) const
    {
        std::string out = "<nav><a href=\"../index.html\">Bibliothek</a>";
        if (!onBookIndex)
            out += " &rsaquo; <a href=\"index.html\">" + escapeHtml(book.name) + "</a>";
        return out + "</nav>\n";
    }

    // Creates the book folder, then writes the index page and the entry pages in index order,
    // skipping deleted entries. The first failure stops with its status set.
    bool writeBook(const BookPages &b, HtmlSiteResult &result)
    {
        const Book &book = *m_lexicon.book(b.slot);
        std::error_code ec;
        fs::create_directories(m_root / b.folder, ec);
        if (ec) {
            result.status = Status::failure("Der Ordner \"" + fileSystemText((m_root / b.folder).string())
                                            + "\" konnte nicht angelegt werden: " + fileSystemText(ec.message()));
            return false;
        }
        if (!writeFile(b.folder + "/index.html", bookIndex(b, book), result))
            return false;
        for (int i = 0; i < book.entryCount(); ++i) {
            const std::string &name = b.pages[static_cast<std::size_t>(i)];
            if (!name.empty() && !writeFile(b.folder + "/" + name, entryPage(b, book, i), result))
                return false;
        }
        return true;
    }

    // Only valid for an index whose page name is not empty, that is, a live entry.
    std::string link(const BookPages &b, int index) const
    {
        const Entry &e = *m_lexicon.book(b.slot)->entryAt(index);
        return "<a href=\"" + b.pages[static_cast<std::size_t>(index)] + "\">" + escapeHtml(e.title) + "</a>";
    }

    std::string bookIndex(const BookPages &b, const Book &book) const
    {
        std::string page = head(book.name, "../") + nav(book, true) + "<h1>" + escapeHtml(book.name) + "</h1>\n";
        const int n = book.entryCount();
        // An unstructured book lists its live entries flat, in index order.
        if (!book.structured) {
            page += "<ul>\n";
            for (int i = 0; i < n; ++i) {
                if (!b.pages[static_cast<std::size_t>(i)].empty())
                    page += "<li>" + link(b, i) + "</li>\n";
            }
            return page + "</ul>\n</body>\n</html>\n";
        }
        // The entry tree. An entry whose parent is no live entry of the book, or that sits in a
        // loop of parents, is shown at the top level, so that every page can be reached.
        std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
        std::vector<int> roots;
        for (int i = 0; i < n; ++i) {
            if (b.pages[static_cast<std::size_t>(i)].empty())
                continue;
            const StructEntry *s = asStruct(*book.entryAt(i));
            // A parent of 0 means no parent. An unknown parent index, a parent that is the entry
            // itself, or a deleted parent makes the entry a root.
            const int parent = s && s->parent != 0 ? book.indexOfId(s->parent) : -1;
            if (parent >= 0 && parent < n && parent != i && !b.pages[static_cast<std::size_t>(parent)].empty())
                children[static_cast<std::size_t>(parent)].push_back(i);
            else
                roots.push_back(i);
        }
        // Marks entries already written, so that no entry appears twice even when parents form a
        // loop.
        std::vector<bool> shown(static_cast<std::size_t>(n), false);
        // Walks one subtree depth first and writes nested lists. A <ul> opens when an entry's
        // first child is reached and closes after its last child.
        auto tree = [&](int root) {
            // (entry, next child) pairs instead of recursion: a chain of parents may be long.
            std::vector<std::pair<int, std::size_t>> stack;
            page += "<li>" + link(b, root);
            shown[static_cast<std::size_t>(root)] = true;
            stack.emplace_back(root, 0);
            while (!stack.empty()) {
                // These references into stack.back() are not used after emplace_back, which may
                // move the elements; each turn of the loop reads them again.
                auto &[entry, next] = stack.back();
                const std::vector<int> &kids = children[static_cast<std::size_t>(entry)];
                if (next == 0 && !kids.empty())
                    page += "\n<ul class=\"tree\">\n";
                if (next < kids.size()) {
                    const int child = kids[next++];
                    // Skipping a shown child ends a walk that has come back round a loop, for
                    // example A as parent of B and B as parent of A.
                    if (shown[static_cast<std::size_t>(child)])
                        continue;
                    shown[static_cast<std::size_t>(child)] = true;
                    page += "<li>" + link(b, child);
                    stack.emplace_back(child, 0);
                    continue;
                }
                if (!kids.empty())
                    page += "</ul>\n";
                page += "</li>\n";
                stack.pop_back();
            }
        };
        page += "<ul class=\"tree\">\n";
        for (int root : roots)
            tree(root);
        // Entries that no root reaches, namely those in a loop of parents, start their own tree at
        // the top level, in index order.
        for (int i = 0; i < n; ++i) {
            if (!b.pages[static_cast<std::size_t>(i)].empty() && !shown[static_cast<std::size_t>(i)])
                tree(i);
        }
        return page + "</ul>\n</body>\n</html>\n";
    }

    std::string entryPage(const BookPages &b, const Book &book, int index) const
    {
        const Entry &e = *book.entryAt(index);
        const EntryID id = book.idOfIndex(index);
        std::string page = head(e.title, "../") + nav(book, false) + "<h1>" + escapeHtml(e.title)
                           + "</h1>\n<div class=\"entry\">\n";
        // The parser reads the autoLink output rather than e.text, so links it adds are resolved
        // exactly like links written in the text.
        const std::string linked = autoLink(m_lexicon, book, id, e.text);
        // Entry targets resolve through the plan, and web and mail addresses pass unchanged. Any
        // other target gets no href and stays plain text.
        HtmlSink sink(page, [&](std::string_view target) -> std::optional<std::string> {
            if (const std::optional<EntryID> to = entryTarget(target))
                return pageOf(*to, b);
            if (target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:"))
                return std::string(target);
            return std::nullopt;
        });
        // On a topic request the caption becomes the target's title when the lexicon has that
        // entry; otherwise, and for the third argument, nothing is set.
        const TopicRequestProc request = [this](EntryID target, std::string &caption, std::string &) {
            if (m_lexicon.entryOf(target))
                caption = m_lexicon.titleOf(target);
        };
        parseMarkup(linked, startState(CharFormat{{}, kBaseSize, kBlack}), request, sink);
        sink.finish();
        return page + "\n</div>\n</body>\n</html>\n";
    }

    // Each page goes through SafeFileWriter in the order open, write, commit. The Windows-1252
    // content is stored as UTF-8, which is the charset head declares.
    bool writeFile(const std::string &relative, const std::string &cp1252, HtmlSiteResult &result)
    {
        const std::string path = (m_root / relative).string();
        SafeFileWriter writer(path);
        if (!writer.open() || !writer.write(cp1252ToUtf8(cp1252)) || !writer.commit()) {
            result.status = Status::failure("Die Datei \"" + fileSystemText(path)
                                            + "\" konnte nicht geschrieben werden: " + writer.error());
            return false;
        }
        ++result.pages;
        // A page counts only after its commit. When the callback returns false, the run sets
        // cancelled and stops, and the pages already written stay in place.
        if (m_options.progress && !m_options.progress(result.pages, m_total)) {
            result.cancelled = true;
            result.status = Status::failure("Der Export wurde abgebrochen.");
            return false;
        }
        return true;
    }

    Lexicon &m_lexicon;
    fs::path m_root;
    const HtmlSiteOptions &m_options;
    std::vector<BookPages> m_books;
    std::vector<int> m_slotIndex; // per slot: index into m_books, -1 when not written
    int m_total = 0;
};

} // namespace

std::string exportRefusedMessage(const Book &book)
{
    return "Das Buch \"" + book.name + "\" darf nicht exportiert werden.";
}

HtmlSiteResult writeHtmlSite(Lexicon &lexicon, const std::string &folder, const HtmlSiteOptions &options)
{
    std::error_code ec;
    // The root folder is made before the writer runs, so the style sheet and start page can go
    // straight into it. A folder that already exists causes no error.
    fs::create_directories(folder, ec);
    if (ec) {
        HtmlSiteResult result;
        result.status = Status::failure("Der Ordner \"" + fileSystemText(folder) + "\" konnte nicht angelegt werden: "
                                        + fileSystemText(ec.message()));
        return result;
    }
    return SiteWriter(lexicon, folder, options).run();
}

} // namespace kiv::core
