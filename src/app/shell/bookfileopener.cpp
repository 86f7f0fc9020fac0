/*
 * Runs each path handed to the program through the core add-book step and sorts out the result. A
 * missing file or a failed add is reported through `warn`. A book already in the library only
 * becomes the one to show. A newly added book is collected and becomes the one to show, after a
 * warning when it is damaged.
 */
#include "bookfileopener.h"

#include "qtcodec.h"

#include "core/engine/lexicon.h"
#include "core/shell/booklifecycle.h"
#include "core/shell/libraryload.h"

#include <QFile>
#include <QFileInfo>

namespace kiv::app {

OpenedBooks openBookFiles(core::Lexicon &lexicon, const std::string &programFolder, const QStringList &paths,
                          const std::function<void(const QString &caption, const QString &text)> &warn)
{
    const QString caption = QStringLiteral("Buch hinzufügen");
    OpenedBooks opened;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.isFile()) {
            warn(caption, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path));
            continue;
        }
        const core::AddBookResult result =
            core::addBookFromSource(lexicon, programFolder, QFile::encodeName(file.absoluteFilePath()).toStdString());
        switch (result.kind) {
        case core::AddBookResult::Kind::None:
            break;
        case core::AddBookResult::Kind::Failed:
            warn(caption, toQString(result.message));
            break;
        case core::AddBookResult::Kind::AlreadyInLibrary:
            // A book already present replaces the earlier choice only when the result carries one;
            // a null book keeps the previous pick.
            opened.show = result.book ? result.book : opened.show;
            break;
        case core::AddBookResult::Kind::Added:
            if (result.book && result.book->damaged) {
                // The new book was appended last, so its index is bookCount() - 1.
                const core::BookProblem problem = core::damagedBookProblem(lexicon.bookCount() - 1, *result.book);
                warn(toQString(problem.caption), toQString(problem.text));
            }
            opened.added.push_back(result.book);
            opened.show = result.book;
            break;
        }
    }
    return opened;
}

} // namespace kiv::app
