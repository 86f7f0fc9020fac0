#pragma once

#include "core/engine/book.h"
#include "core/engine/status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kiv::core {

class Lexicon;

// "Speichern", the autosave tick and closing the window all run this. German texts are
// Windows-1252.
//
// Books are written in slot order. A failure does not stop the run: every other book is still
// written, and each failed book stays modified, so the next run offers it again. An unnamed book
// whose first write failed loses the chosen name again, so the next run asks anew instead of
// failing on the same path for ever.
//
// A run never starts inside another: the save dialog keeps the event loop going, and an autosave
// tick that arrives meanwhile is skipped, not queued.
//
// A run comes in three steps, so that the slow part (compressing and writing) can leave the
// interface thread: prepare() asks for names and takes a snapshot of every book to write, on the
// interface thread; write() writes the snapshots anywhere, touching nothing else; finish() hands
// the outcome back to the books, on the interface thread again. run() does all three at once.
// From prepare() on, a book counts as saved; an edit made meanwhile marks it modified again, and
// a failed write does too.
class SaveAll {
public:
    struct Hooks {
        // Hands the entry being edited to the book view; the caller sets it only when the topic
        // panel is in an editing mode.
        std::function<void()> commitEdit;
        // The save dialog for a book without a file name, with its title; nothing when cancelled.
        std::function<std::optional<std::string>(const Book &book, const std::string &title)> askFileName;
    };

    struct Failure {
        Book *book = nullptr;
        std::string message; // names the book and the reason
    };

    struct Result {
        bool skipped = false; // another run was under way
        int written = 0;
        std::vector<Failure> failures;

        bool ok() const { return failures.empty(); }
        // Every failure, one paragraph each, for one message box.
        std::string message() const;
    };

    // One book to write: a copy of its state when the run was prepared.
    struct Job {
        Book *book = nullptr;
        std::unique_ptr<Book> snapshot;
        std::string path;
        bool newName = false; // the name was chosen in this run; a failure gives it back
        // Filled by write().
        bool done = false;
        Status status;
        std::int64_t fileSize = 0;
        std::string keptDamagedCopy; // where the write kept a damaged book's old file
    };
    struct Batch {
        std::vector<Job> jobs;
        Result early; // skipped, or failures found before writing (a name taken by another book)
    };

    Result run(Lexicon &lexicon, const Hooks &hooks);
    Batch prepare(Lexicon &lexicon, const Hooks &hooks);
    static void write(Batch &batch);
    static Result finish(Batch &batch);
    bool running() const { return m_running; }

private:
    bool m_running = false;
};

// A copy of everything the book file holds (header fields and every entry with its flags and
// parent), for writing on another thread while the book stays in use. Its term table is empty.
std::unique_ptr<Book> snapshotForSaving(const Book &book);

// The save dialog's title for an unnamed book: Buch "Name" speichern.
std::string saveDialogTitle(const Book &book);

} // namespace kiv::core
