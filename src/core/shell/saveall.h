#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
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

    Result run(Lexicon &lexicon, const Hooks &hooks);
    bool running() const { return m_running; }

private:
    bool m_running = false;
};

// The save dialog's title for an unnamed book: Buch "Name" speichern.
std::string saveDialogTitle(const Book &book);

} // namespace kiv::core
