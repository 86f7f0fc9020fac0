#pragma once

#include "transport.h"

#include "core/engine/status.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// Texts of the update list (Windows-1252).
inline constexpr const char *kUnknownVersion = "?";
inline constexpr const char *kCurrentText = "Buch ist aktuell";
inline constexpr const char *kDownloadedText = "heruntergeladen.";
inline constexpr const char *kCancelledText = "[Abbruch]";
inline constexpr const char *kNoDataText = "[Fehler: keine Daten]";
inline constexpr const char *kNotFoundText = "[Buch nicht gefunden]";
inline constexpr const char *kErrorText = "[Fehler]";
inline constexpr const char *kIncompleteText = "[Fehler: unvollst\xE4ndig]";
inline constexpr const char *kInvalidBookText = "[Fehler: kein g\xFCltiges Buch]";

enum class UpdateMode { Check, Load };

// One row of the update list: a book with an update source and what is known of its offer.
struct UpdateRow {
    Book *book = nullptr;
    std::string available = kUnknownVersion; // "verfügbare Version"
    std::string size;                        // "Downloadgröße"
    std::string detail;                      // the reason behind an error text, for the status line
};

// The books of the library that receive updates, in slot order.
std::vector<UpdateRow> updatableRows(const Lexicon &lexicon);

// What one fetch from a source found out. Plain data: the fetch touches no book.
struct FetchRequest {
    UpdateMode mode = UpdateMode::Check;
    std::string url;
    std::int32_t installed = 0;
    std::string target; // the book's file + ".update"
};
struct FetchResult {
    std::int32_t offered = 0;
    std::int64_t received = 0;
    std::int64_t expected = 0;
    bool notABook = false;
    long status = 0;
    bool failed = false;
    std::string failureText; // the column text a failure sets; empty keeps the progress text
    std::string detail;
    bool complete = false; // load mode: a whole, valid book file lies at the target
};
using ByteProgressFn = std::function<void(std::int64_t received, std::int64_t expected)>;
// Asks an "http://" / "https://" source (case ignored) or a book file of this computer. In load
// mode a book file is written to the target and checked; anything that cannot become the new
// book (cut short, wrong length, no valid book) is removed again.
FetchResult fetchUpdate(const FetchRequest &request, Transport &transport, const std::atomic<bool> *cancel,
                        const ByteProgressFn &progress);

// Puts the downloaded file in place of the book's file (the old one becomes file + ".old") and
// loads it, keeping the reader's name, symbol, category and link options. Every rename is
// checked; on failure, or when the new file does not read as a whole book, the old file is put
// back and the book is read from it again.
Status replaceBookFile(Book &book, const std::string &downloaded);

struct UpdateHooks {
    // Runs network and file work; the default runs it in place (see PublishHooks).
    std::function<void(const std::function<void()> &)> offThread;
    std::function<void(int row)> rowStarted;
    std::function<void(int row)> rowChanged;
    // From the work, so maybe from another thread.
    ByteProgressFn bytes;
    // Before a book is replaced or appended to: true when the book view showed it (and has let
    // go of it); then showAgain follows afterwards.
    std::function<bool(Book &)> release;
    std::function<void(Book &)> showAgain;
};

struct UpdateOptions {
    // Host (or "http(s)://host[:port]") of the forum service; empty: no forum service.
    std::string forumHost;
};

inline constexpr const char *kForumFirstRequest = "/cgi-local/offreadt.pl";
inline constexpr const char *kForumSecondRequest = "/cgi-local/offreadb.pl?DateTime=00000000&Theme=BHFGER";

// A check or load run over the rows, in order; a set cancel flag ends the current transfer and
// skips the rows after it.
void runUpdate(std::vector<UpdateRow> &rows, UpdateMode mode, Transport &transport, const UpdateOptions &options,
               const UpdateHooks &hooks, const std::atomic<bool> *cancel);

} // namespace kiv::core
