/*
 * Keeps the library's books by slot and resolves entry IDs through them: slotOfId picks the book,
 * and that book looks up the entry. loadFolder fills slots in a repeatable order and saveAll
 * writes changed books back. indexStep is called repeatedly until indexingDone and keeps its place
 * in indexBook and indexPos.
 */
#include "lexicon.h"

#include "asciicase.h"

#include <algorithm>
#include <filesystem>

namespace kiv::core {

Book &Lexicon::addBook(std::unique_ptr<Book> book)
{
    // The idBase is taken before push_back, so it matches the new index: the first book gets 0,
    // the second 65536.
    book->idBase = idBaseOfSlot(bookCount());
    m_books.push_back(std::move(book));
    return *m_books.back();
}

std::vector<std::string> Lexicon::loadFolder(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::vector<std::string> skipped;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string fileName = it->path().filename().string();
        if (fileName.size() < 4 || upperAscii(std::string_view(fileName).substr(fileName.size() - 4)) != ".KIV")
            continue;
        std::error_code typeError;
        // The status follows links. A dangling link or a status error is neither a folder nor a
        // plain file, so the name ends up in skipped.
        const fs::file_status status = it->status(typeError); // the link's target
        if (fs::is_directory(status))
            continue;
        (fs::is_regular_file(status) ? names : skipped).push_back(fileName);
    }
    auto byName = [](const std::string &a, const std::string &b) {
        const int c = compareTextAscii(a, b);
        // When compareTextAscii finds two names equal, byte order decides, so the order is total.
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(names.begin(), names.end(), byName);
    std::sort(skipped.begin(), skipped.end(), byName);
    for (const std::string &fileName : names)
        addBook(std::make_unique<Book>(folder + fileName));
    for (std::string &fileName : skipped)
        fileName = folder + fileName;
    return skipped;
}

Status Lexicon::saveAll()
{
    for (const auto &book : m_books) {
        // A failure leaves the books written before it saved.
        if (book->modified && !book->fileName.empty() && !book->removed) {
            if (Status st = book->writeToFile(book->fileName); !st)
                return st;
        }
    }
    return {};
}

Book *Lexicon::bookOf(EntryID id) const { return book(slotOfId(id)); }

Entry *Lexicon::entryOf(EntryID id) const
{
    const Book *b = bookOf(id);
    return b ? b->entryById(id) : nullptr;
}

std::string Lexicon::titleOf(EntryID id) const
{
    const Entry *e = entryOf(id);
    return e ? e->title : std::string();
}

EntryID Lexicon::findTermInLibrary(std::string_view upperKey) const
{
    for (const auto &book : m_books) {
        // Books are searched in slot order and the first match wins.
        if (!book->linkIn)
            continue;
        if (const EntryID r = book->findTerm(upperKey))
            return r;
    }
    return 0;
}

void Lexicon::indexStep()
{
    Book *b = book(indexBook);
    if (!b)
        return;
    if (indexPos < b->entryCount()) {
        // With 250 entries, calls start chunks at 0, 100 and 200, and one more call moves on to
        // the next book.
        b->indexRange(indexPos, indexPos + 99);
        indexPos += 100;
    } else {
        ++indexBook;
        indexPos = 0;
    }
}

} // namespace kiv::core
