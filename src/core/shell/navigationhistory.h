#pragma once

#include "core/engine/entryid.h"

#include <functional>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// One item of the back or forward drop-down menu.
struct HistoryMenuItem {
    int tag = 0;         // position in the list, handed back to backMenuClick / forwardMenuClick
    int symbol = -1;     // picture of the entry's book, -1 when the identifier names no book
    std::string caption; // the entry's title (Windows-1252), empty when it names no entry

    bool operator==(const HistoryMenuItem &) const = default;
};

// The entries the user has visited, for "Zurück" and "Vorwärts".
//
// The back list ends with the entry shown now; the forward list ends with the entry "Vorwärts"
// shows next. Read together - back[0 .. n-1], then forward[m-1 .. 0] - they form one time line
// with the current entry at the seam. Both lists are missing until the book view shows its first
// book (activate()); while they are missing every operation leaves them so.
//
// A move calls `show` with the target, which is expected to go through goToTopic and so reach
// recordVisit with the navigating flag set. The lists are set to the move's outcome after `show`
// returns, whatever it recorded, so a target equal to the current entry cannot unbalance them.
class NavigationHistory {
public:
    static constexpr int kMaxBack = 20;

    using ShowFn = std::function<void(EntryID id)>;

    bool active() const { return m_active; }
    // Creates both lists empty; a second call keeps them.
    void activate() { m_active = true; }

    const std::vector<EntryID> &back() const { return m_back; }
    const std::vector<EntryID> &forward() const { return m_forward; }
    EntryID current() const { return m_back.empty() ? 0 : m_back.back(); }

    // Set while a history move or goToTopic shows an entry: the visit then keeps the forward list.
    bool navigating() const { return m_navigating; }
    void setNavigating(bool flag) { m_navigating = flag; }

    // Every topic request of the topic panel, 0 included (showing nothing).
    void recordVisit(EntryID id);

    bool canGoBack() const { return m_back.size() > 1; }
    bool canGoForward() const { return !m_forward.empty(); }

    // "Zurück" and "Vorwärts"; nothing happens when there is nowhere to go.
    void goBack(const ShowFn &show);
    void goForward(const ShowFn &show);

    // The drop-down menus, most recent first. The back menu leaves out the current entry.
    std::vector<HistoryMenuItem> backMenu(const Lexicon &lexicon) const;
    std::vector<HistoryMenuItem> forwardMenu(const Lexicon &lexicon) const;
    // A chosen menu item; a tag that is no longer in the list does nothing.
    void backMenuClick(int tag, const ShowFn &show);
    void forwardMenuClick(int tag, const ShowFn &show);

    // Sets both lists from an earlier run and activates them, so "Zurück" and "Vorwärts" work at
    // once. The recording rules hold as for visits: no 0, no repeat, at most kMaxBack back items.
    void restore(const std::vector<EntryID> &back, const std::vector<EntryID> &forward);

    // After entries were deleted, moved to another book or a book was removed or reloaded:
    // drops every identifier that no longer names a live entry of a listed book, then every
    // repetition that this leaves next to itself on the time line.
    void purge(const Lexicon &lexicon);

private:
    // The recording rule for an append onto the back list: no 0, no repeat, at most kMaxBack.
    static void appendVisit(std::vector<EntryID> &list, EntryID id);
    HistoryMenuItem menuItem(const Lexicon &lexicon, int tag, EntryID id) const;

    bool m_active = false;
    bool m_navigating = false;
    std::vector<EntryID> m_back;
    std::vector<EntryID> m_forward;
};

// What goToTopic has to do for an identifier, decided without widgets.
struct TopicJump {
    bool show = false;      // false: the identifier names no live entry of a listed book; do nothing
    Book *book = nullptr;   // the entry's book
    bool switchBook = false; // the book is not the current one: showBook(book, selectFirst = false) first
};
TopicJump planGoToTopic(const Lexicon &lexicon, const Book *currentBook, EntryID id);

// Whether an identifier names an entry that can still be shown: its book is listed (not removed)
// and the entry is not deleted.
bool isLiveEntry(const Lexicon &lexicon, EntryID id);

} // namespace kiv::core
