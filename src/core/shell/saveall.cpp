#include "saveall.h"

#include "booklifecycle.h"
#include "libraryload.h"

#include "core/engine/lexicon.h"

namespace kiv::core {

namespace {

class RunningScope {
public:
    explicit RunningScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningScope() { m_flag = false; }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

std::string saveDialogTitle(const Book &book) { return "Buch \"" + book.name + "\" speichern"; }

std::string SaveAll::Result::message() const
{
    std::string text;
    for (const Failure &f : failures) {
        if (!text.empty())
            text += "\r\n\r\n";
        text += f.message;
    }
    return text;
}

SaveAll::Result SaveAll::run(Lexicon &lexicon, const Hooks &hooks)
{
    Result result;
    if (m_running) {
        result.skipped = true;
        return result;
    }
    RunningScope scope(m_running);

    if (hooks.commitEdit)
        hooks.commitEdit();

    // Books without a file: ask for one, in slot order. A removed book is not offered.
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *book = lexicon.book(slot);
        if (book->removed || !book->fileName.empty() || !hooks.askFileName)
            continue;
        const std::optional<std::string> path = hooks.askFileName(*book, saveDialogTitle(*book));
        if (!path || path->empty())
            continue;
        if (isLibraryBookFile(lexicon, *path)) {
            result.failures.push_back({book, "Das Buch \"" + book->name + "\" kann nicht als \"" +
                                                 displayFileName(*path) +
                                                 "\" gespeichert werden: die Datei geh\xF6rt zu einem anderen Buch der "
                                                 "Bibliothek."});
            continue;
        }
        book->fileName = *path;
        if (Status st = book->save(); !st) {
            book->fileName.clear();
            result.failures.push_back({book, st.message()});
        } else {
            ++result.written;
        }
    }

    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *book = lexicon.book(slot);
        if (!book->modified || book->fileName.empty() || book->removed)
            continue;
        if (Status st = book->save(); !st)
            result.failures.push_back({book, st.message()});
        else
            ++result.written;
    }
    return result;
}

} // namespace kiv::core
