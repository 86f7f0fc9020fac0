/*
 * Keeps the back and forward lists of visited entries and moves along them through a
 * caller-supplied show function. m_back ends with the entry shown now; m_forward holds the way
 * forward with the next entry last. recordVisit appends a visit and clears the forward list unless
 * a history move is running. NavigatingScope marks that state while show runs, so visits recorded
 * from inside show do not start a new branch. purge drops entries that are no longer live and
 * tidies the repeats this leaves.
 */
#include "navigationhistory.h"

#include "core/engine/lexicon.h"

#include <algorithm>

namespace kiv::core {

namespace {

// Holds the navigating flag for the length of a move, also when `show` throws.
class NavigatingScope {
public:
    // The previous flag is saved and restored, so a nested move leaves it as it found it.
    explicit NavigatingScope(NavigationHistory &history) : m_history(history), m_before(history.navigating())
    {
        m_history.setNavigating(true);
    }
    ~NavigatingScope() { m_history.setNavigating(m_before); }
    NavigatingScope(const NavigatingScope &) = delete;
    NavigatingScope &operator=(const NavigatingScope &) = delete;

private:
    NavigationHistory &m_history;
    bool m_before;
};

void dropRepeats(std::vector<EntryID> &list)
{
    // std::unique removes only adjacent repeats: A, B, A stays as it is.
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

} // namespace

bool isLiveEntry(const Lexicon &lexicon, EntryID id)
{
    // Ids of zero or less never name an entry.
    if (id <= 0)
        return false;
    const Book *book = lexicon.bookOf(id);
    if (!book || book->removed)
        return false;
    const Entry *entry = book->entryById(id);
    return entry && !entry->deleted;
}

TopicJump planGoToTopic(const Lexicon &lexicon, const Book *currentBook, EntryID id)
{
    TopicJump jump;
    if (!isLiveEntry(lexicon, id))
        return jump;
    jump.show = true;
    jump.book = lexicon.bookOf(id);
    // Books compare by pointer; a null currentBook always switches, since a live entry always has
    // a book.
    jump.switchBook = jump.book != currentBook;
    return jump;
}

void NavigationHistory::appendVisit(std::vector<EntryID> &list, EntryID id)
{
    // Zero and an immediate repeat are ignored. Beyond kMaxBack the oldest entries are cut, so
    // only the last kMaxBack remain.
    if (id == 0 || (!list.empty() && list.back() == id))
        return;
    list.push_back(id);
    if (list.size() > static_cast<std::size_t>(kMaxBack))
        list.erase(list.begin(), list.end() - kMaxBack);
}

void NavigationHistory::recordVisit(EntryID id)
{
    // While inactive, visits are not recorded at all.
    if (!m_active)
        return;
    appendVisit(m_back, id);
    // Any request outside a history move starts a new branch, even for the entry shown now.
    if (!m_navigating)
        m_forward.clear();
}

void NavigationHistory::restore(const std::vector<EntryID> &back, const std::vector<EntryID> &forward)
{
    m_active = true;
    m_back.clear();
    m_forward.clear();
    // Restored lists go through appendVisit, so zeros and adjacent repeats are dropped and each
    // list is cut to kMaxBack.
    for (EntryID id : back)
        appendVisit(m_back, id);
    for (EntryID id : forward)
        appendVisit(m_forward, id);
}

void NavigationHistory::goBack(const ShowFn &show)
{
    const int n = static_cast<int>(m_back.size());
    // The last back entry is the one shown, so going back needs at least two; index n - 2 is the
    // entry before it.
    if (!m_active || n <= 1)
        return;
    backMenuClick(n - 2, show);
}

void NavigationHistory::goForward(const ShowFn &show)
{
    const int m = static_cast<int>(m_forward.size());
    if (!m_active || m <= 0)
        return;
    // The next entry forward is the last one in m_forward.
    forwardMenuClick(m - 1, show);
}

void NavigationHistory::backMenuClick(int tag, const ShowFn &show)
{
    const int n = static_cast<int>(m_back.size());
    if (!m_active || tag < 0 || tag > n - 2)
        return;
    // Both lists are copied before show runs and replace the members afterwards, so visits
    // recorded during show are discarded; if show throws, both lists stay unchanged.
    std::vector<EntryID> back = m_back;
    std::vector<EntryID> forward = m_forward;
    {
        NavigatingScope scope(*this);
        if (show)
            show(back[static_cast<std::size_t>(tag)]);
    }
    // The entries after the target, the current one first, become the way forward.
    for (int i = n - 1; i > tag; --i)
        forward.push_back(back[static_cast<std::size_t>(i)]);
    // E.g. back A, B, C, D with tag 1: forward gains D, then C, and back becomes A, B.
    back.resize(static_cast<std::size_t>(tag) + 1);
    m_back = std::move(back);
    m_forward = std::move(forward);
}

void NavigationHistory::forwardMenuClick(int tag, const ShowFn &show)
{
    const int m = static_cast<int>(m_forward.size());
    if (!m_active || tag < 0 || tag >= m)
        return;
    std::vector<EntryID> back = m_back;
    std::vector<EntryID> forward = m_forward;
    {
        NavigatingScope scope(*this);
        if (show)
            show(forward[static_cast<std::size_t>(tag)]);
    }
    // The steps up to and including the target move over to the back list, in the order visited.
    for (int i = m - 1; i >= tag; --i)
        appendVisit(back, forward[static_cast<std::size_t>(i)]);
    forward.resize(static_cast<std::size_t>(tag));
    m_back = std::move(back);
    m_forward = std::move(forward);
}

HistoryMenuItem NavigationHistory::menuItem(const Lexicon &lexicon, int tag, EntryID id) const
{
    HistoryMenuItem item;
    item.tag = tag;
    if (const Book *book = lexicon.bookOf(id))
        item.symbol = book->symbol;
    item.caption = lexicon.titleOf(id);
    return item;
}

std::vector<HistoryMenuItem> NavigationHistory::backMenu(const Lexicon &lexicon) const
{
    std::vector<HistoryMenuItem> items;
    // Items start with the entry just before the current one and go back in time; each tag is the
    // index backMenuClick expects.
    for (int i = static_cast<int>(m_back.size()) - 2; i >= 0; --i)
        items.push_back(menuItem(lexicon, i, m_back[static_cast<std::size_t>(i)]));
    return items;
}

std::vector<HistoryMenuItem> NavigationHistory::forwardMenu(const Lexicon &lexicon) const
{
    std::vector<HistoryMenuItem> items;
    // The next entry comes first; each tag is an m_forward index for forwardMenuClick.
    for (int i = static_cast<int>(m_forward.size()) - 1; i >= 0; --i)
        items.push_back(menuItem(lexicon, i, m_forward[static_cast<std::size_t>(i)]));
    return items;
}

void NavigationHistory::purge(const Lexicon &lexicon)
{
    auto gone = [&](EntryID id) { return !isLiveEntry(lexicon, id); };
    std::erase_if(m_back, gone);
    std::erase_if(m_forward, gone);
    // A, B, A with B gone would otherwise make "Zurück" land on the entry already shown.
    dropRepeats(m_back);
    dropRepeats(m_forward);
    // A forward entry equal to the one shown would make going forward show the same entry again,
    // so such entries are popped.
    while (!m_back.empty() && !m_forward.empty() && m_forward.back() == m_back.back())
        m_forward.pop_back();
}

} // namespace kiv::core
