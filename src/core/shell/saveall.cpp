/*
 * Saves every book that needs it in three steps that share one Batch. prepare asks for names for
 * unnamed books and turns each book to write into a Job that holds a separate snapshot; it clears
 * the book's modified flag as it does so. write serialises each snapshot to its path and notes the
 * status, size and kept damaged copy on the Job. finish copies good outcomes onto the live books
 * and turns the rest into messages, setting modified again. The m_running flag stops prepare from
 * starting again while the save dialog keeps the event loop running.
 */
#include "saveall.h"

#include "booklifecycle.h"
#include "libraryload.h"

#include "core/engine/lexicon.h"

namespace kiv::core {

namespace {

// Sets the flag for its whole lifetime and clears it on every way out of prepare, early returns
// and exceptions included; it cannot be copied, so exactly one object clears it.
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

// Puts a blank line (CRLF twice) between failure messages and none before the first; for failures
// "A" and "B" it gives "A\r\n\r\nB", and no failures give an empty string.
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

// Builds a fresh Book on the same file name, copies the header fields one by one, and then copies
// every entry in order.
std::unique_ptr<Book> snapshotForSaving(const Book &book)
{
    auto copy = std::make_unique<Book>(book.fileName);
    copy->name = book.name;
    copy->category = book.category;
    copy->updateUrl = book.updateUrl;
    copy->publishTarget = book.publishTarget;
    copy->symbol = book.symbol;
    copy->version = book.version;
    copy->formatVersion = book.formatVersion;
    copy->mayExport = book.mayExport;
    copy->mayChange = book.mayChange;
    copy->mayCopy = book.mayCopy;
    copy->authorCopy = book.authorCopy;
    copy->linkIntra = book.linkIntra;
    copy->linkOut = book.linkOut;
    copy->linkIn = book.linkIn;
    copy->structured = book.structured;
    copy->spareFlag = book.spareFlag;
    copy->idBase = book.idBase;
    // The first save of a damaged book keeps its old file; the copy decides that for it.
    copy->damaged = book.damaged;
    copy->damagedFileKept = book.damagedFileKept;
    copy->loading = true; // no term table to keep empty while filling
    for (const auto &from : book.entries()) {
        std::unique_ptr<Entry> entry;
        // A structured entry is created as a StructEntry so that its parent can be set; assign
        // then takes the rest of the entry from the original.
        if (const StructEntry *s = asStruct(*from)) {
            auto structured = std::make_unique<StructEntry>();
            structured->parent = s->parent;
            entry = std::move(structured);
        } else {
            entry = std::make_unique<Entry>();
        }
        entry->assign(*from);
        // The copy holds as many entries as the book, which held them within the limit.
        (void)copy->addEntry(std::move(entry));
    }
    copy->loading = false;
    copy->modified = true;
    return copy;
}

SaveAll::Result SaveAll::run(Lexicon &lexicon, const Hooks &hooks)
{
    // All three steps run on the calling thread; a skipped batch has no jobs, so write does
    // nothing and finish passes its early result through unchanged.
    Batch batch = prepare(lexicon, hooks);
    write(batch);
    return finish(batch);
}

SaveAll::Batch SaveAll::prepare(Lexicon &lexicon, const Hooks &hooks)
{
    Batch batch;
    // A call made while a run is preparing returns a skipped batch at once, without asking for
    // names or taking snapshots.
    if (m_running) {
        batch.early.skipped = true;
        return batch;
    }
    RunningScope scope(m_running);

    // The pending edit is committed before any snapshot is taken, so that it is part of what gets
    // written.
    if (hooks.commitEdit)
        hooks.commitEdit();

    // Takes the snapshot and clears modified together, so an edit made after this marks the book
    // again and a later run saves it.
    auto take = [&](Book *book, bool newName) {
        Job job;
        job.book = book;
        job.path = book->fileName;
        job.newName = newName;
        job.snapshot = snapshotForSaving(*book);
        book->modified = false;
        batch.jobs.push_back(std::move(job));
    };

    // Books without a file: ask for one, in slot order. A removed book is not offered.
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *book = lexicon.book(slot);
        // Without a dialog hook, unnamed books are passed over here, and the second pass skips
        // them too because they still have no file name.
        if (book->removed || !book->fileName.empty() || !hooks.askFileName)
            continue;
        const std::optional<std::string> path = hooks.askFileName(*book, saveDialogTitle(*book));
        // A cancelled or empty answer leaves the book unnamed and unwritten, and no failure is
        // reported for it.
        if (!path || path->empty())
            continue;
        // A path that belongs to another library book is refused before any writing, and the book
        // stays unnamed.
        if (isLibraryBookFile(lexicon, *path)) {
            batch.early.failures.push_back({book, "Das Buch \"" + book->name + "\" kann nicht als \"" +
                                                      displayFileName(*path) +
                                                      "\" gespeichert werden: die Datei geh\xF6rt zu einem anderen "
                                                      "Buch der Bibliothek."});
            continue;
        }
        // The name goes onto the live book now. take then clears modified, so the second pass
        // skips this book and it is not queued twice.
        book->fileName = *path;
        take(book, true);
    }

    // Second pass: every other listed book that has a file and unsaved changes, again in slot
    // order.
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *book = lexicon.book(slot);
        if (!book->modified || book->fileName.empty() || book->removed)
            continue;
        take(book, false);
    }
    return batch;
}

void SaveAll::write(Batch &batch)
{
    // Touches only each Job and its snapshot, never the live books, so it can run on another
    // thread; every job is marked done whatever its status.
    for (Job &job : batch.jobs) {
        job.status = job.snapshot->writeToFile(job.path);
        job.fileSize = job.snapshot->fileSize;
        job.keptDamagedCopy = job.snapshot->keptDamagedCopy;
        job.done = true;
        job.snapshot.reset(); // its memory goes as soon as it is written
    }
}

SaveAll::Result SaveAll::finish(Batch &batch)
{
    // Starts from the early result, so the skipped flag and the refused names come before the
    // failures of this write.
    Result result = std::move(batch.early);
    for (Job &job : batch.jobs) {
        if (job.done && job.status) {
            job.book->fileSize = job.fileSize;
            // Only a write that kept the old damaged file reports a path; the book then carries
            // damagedFileKept, which its next snapshot copies.
            if (!job.keptDamagedCopy.empty()) {
                job.book->damagedFileKept = true;
                job.book->keptDamagedCopy = job.keptDamagedCopy;
            }
            ++result.written;
            continue;
        }
        // Sets again the flag that take cleared, so the book is offered on the next run.
        job.book->modified = true;
        // An unnamed book whose first write failed is asked again next time.
        if (job.newName && job.book->fileName == job.path)
            job.book->fileName.clear();
        // A job that never reached write has no status of its own, so it gets a generic "not
        // saved" message instead.
        result.failures.push_back({job.book, job.done ? job.status.message() : "Das Buch \"" + job.book->name +
                                                                             "\" wurde nicht gespeichert."});
    }
    return result;
}

} // namespace kiv::core
