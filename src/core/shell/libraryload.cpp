#include "libraryload.h"

#include "core/engine/codec.h"

namespace kiv::core {

namespace {

const std::string kCrLf = "\r\n";

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int follow = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(follow) >= s.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto f = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((f & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (f & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

BookProblem unreadableBookProblem(int slot, const Status &status)
{
    BookProblem p;
    p.slot = slot;
    p.damaged = false;
    p.caption = "Datei nicht lesbar.";
    p.text = status.message() + kCrLf + kCrLf +
             "Das Buch wird in dieser Sitzung nicht angezeigt; die Datei bleibt unver\xE4" "ndert.";
    return p;
}

} // namespace

std::string displayFileName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return isValidUtf8(name) ? utf8ToCp1252(name) : name;
}

BookProblem damagedBookProblem(int slot, const Book &book)
{
    BookProblem p;
    p.slot = slot;
    p.damaged = true;
    p.caption = "Datei defekt.";
    // The blank before the closing quotation mark has always been part of this message.
    p.text = "Das Buch \"" + book.name + " \" wurde besch\xE4" "digt." + kCrLf + kCrLf +
             "Es k\xF6" "nnen Daten verlorengegangen sein." + kCrLf + kCrLf + "Dateiname : " +
             displayFileName(book.fileName);
    return p;
}

std::vector<BookProblem> loadLibrary(Lexicon &lexicon, const std::string &folder,
                                     const LibraryLoadCallbacks &callbacks)
{
    const int first = lexicon.bookCount();
    lexicon.loadFolder(folder);
    const int total = lexicon.bookCount() - first;
    std::vector<BookProblem> problems;
    auto report = [&](BookProblem problem) {
        if (callbacks.problem)
            callbacks.problem(problem);
        problems.push_back(std::move(problem));
    };
    for (int i = 0; i < total; ++i) {
        if (callbacks.progress)
            callbacks.progress(i, total);
        const int slot = first + i;
        Book &book = *lexicon.book(slot);
        const Status status = book.load();
        if (book.damaged) {
            report(damagedBookProblem(slot, book));
        } else if (!status) {
            book.removed = true;
            report(unreadableBookProblem(slot, status));
        }
    }
    if (callbacks.progress)
        callbacks.progress(total, total);
    return problems;
}

} // namespace kiv::core
