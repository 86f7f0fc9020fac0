/*
 * Puts the rules of "Speichern unter..." into code: a fixed filter table, adding the chosen
 * filter's extension to a bare name, choosing the writer from the name's extension, and writing a
 * book copy. saveBookAs dispatches on saveAsKind, so the name that was typed chooses the writer,
 * not the filter. A copy to a different file leaves the live book's file, modified flag and size
 * as they were.
 */
#include "saveas.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/textformats.h"

#include <filesystem>
#include <system_error>

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

// Asks the file system first when both files exist; otherwise, or when that check fails, it
// compares weakly canonical paths, and it falls back to plain string equality when canonicalising
// fails.
bool sameFile(const std::string &a, const std::string &b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec)
        return a == b;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return ec ? a == b : ca == cb;
}

} // namespace

const std::vector<SaveAsFilter> &saveAsFilters()
{
    // Built once on the first call and shared after that; the order of the entries is the filter
    // index that withSaveAsExtension takes.
    static const std::vector<SaveAsFilter> filters{
        {"KiV! Datenbank", "*.kiv", ".kiv"},
        {"Textdatei (*.txt)", "*.txt", ".txt"},
        {"Textdatei (*.csv)", "*.csv", ".csv"},
    };
    return filters;
}

std::string withSaveAsExtension(const std::string &fileName, int filterIndex)
{
    const auto &filters = saveAsFilters();
    if (fileName.empty() || filterIndex < 0 || filterIndex >= static_cast<int>(filters.size()))
        return fileName;
    // "Kopie." has an extension of its own (a lone dot); ".profil" is a name, not an extension.
    if (fs::path(fileName).has_extension() || fileName.back() == '/')
        return fileName;
    // With index 2, "Kopie" becomes "Kopie.csv"; "Kopie.txt" with the same index stays as it is.
    return fileName + filters[static_cast<std::size_t>(filterIndex)].extension;
}

SaveAsKind saveAsKind(const std::string &fileName)
{
    // The extension with its dot, in upper case; a name without an extension gives an empty string
    // and so counts as Text.
    const std::string extension = upperAscii(fs::path(fileName).extension().string());
    if (extension == ".KIV")
        return SaveAsKind::BookCopy;
    return extension == ".CSV" ? SaveAsKind::Csv : SaveAsKind::Text;
}

Status saveBookCopy(Book &book, const std::string &fileName)
{
    if (book.fileName.empty()) {
        book.fileName = fileName;
        Status status = book.writeToFile(fileName);
        if (!status)
            book.fileName.clear(); // the next save asks again instead of failing on this name
        return status;
    }
    // When the target is the book's own file, this is the ordinary save of the book.
    if (sameFile(book.fileName, fileName))
        return book.save();
    // Writing may change the book's modified flag and file size; both are put back, because the
    // book's own file did not change.
    const bool modified = book.modified;
    const std::int64_t fileSize = book.fileSize;
    Status status = book.writeToFile(fileName);
    book.modified = modified;
    book.fileSize = fileSize;
    return status;
}

Status saveBookAs(Book &book, const std::string &fileName, std::string_view separator)
{
    switch (saveAsKind(fileName)) {
    case SaveAsKind::BookCopy:
        return saveBookCopy(book, fileName);
    case SaveAsKind::Csv:
        return exportCsv(book, fileName, separator);
    case SaveAsKind::Text:
        break;
    }
    return exportText(book, fileName, separator);
}

} // namespace kiv::core
