/*
 * Keeps the widget-free model of the library pane: books grouped by category, which group is open,
 * and whether the empty-library hint shows, plus the marks a book button draws. rebuild refills
 * the groups from a Lexicon through addBook, so groups appear in the order of each category's
 * first book by name; addBook on its own appends later books. The remaining methods find or open a
 * book's group and size the buttons.
 */
#include "librarypane.h"

#include "core/engine/asciicase.h"
#include "core/engine/lexicon.h"

#include <algorithm>

namespace kiv::core {

BookMarks bookMarks(const Book &book)
{
    BookMarks m;
    // An author's copy returns at once, so receivesUpdates and readOnly stay false for it.
    if (book.authorCopy) {
        m.authorCopy = true;
        return m;
    }
    m.receivesUpdates = book.canUpdate();
    m.readOnly = !book.canChange();
    return m;
}

int LibraryPane::addBook(Book *book)
{
    int index = -1;
    // Captions compare exactly, so "Chemie" and "chemie" make two groups; since a new group is
    // made only when no caption matches, captions stay unique.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].caption == book->category) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        m_groups.push_back({book->category, {}});
        index = static_cast<int>(m_groups.size()) - 1;
    }
    m_groups[static_cast<std::size_t>(index)].books.push_back(book);
    m_emptyHint = false;
    return index;
}

void LibraryPane::rebuild(const Lexicon &lexicon)
{
    // The open group is remembered by caption, because group indexes can change once the groups
    // are rebuilt.
    const bool hadOpen = m_open >= 0;
    const std::string openCaptionBefore = openCaption();
    m_groups.clear();
    m_open = -1;

    std::vector<Book *> books;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot)
        if (Book *b = lexicon.book(slot); !b->removed)
            books.push_back(b);
    // stable_sort keeps slot order among names that compare as equal.
    std::stable_sort(books.begin(), books.end(),
                     [](const Book *a, const Book *b) { return compareTextAscii(a->name, b->name) < 0; });
    for (Book *b : books)
        addBook(b);
    // An empty pane without the hint would leave no way to a first book but the menu.
    m_emptyHint = books.empty();

    if (hadOpen) {
        // With unique captions, the search finds at most one group; when the old caption no longer
        // exists, no group is left open.
        for (int i = static_cast<int>(m_groups.size()) - 1; i >= 0; --i) {
            if (m_groups[static_cast<std::size_t>(i)].caption == openCaptionBefore) {
                m_open = i;
                break;
            }
        }
    }
}

int LibraryPane::groupOf(const Book *book) const
{
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (std::find(m_groups[i].books.begin(), m_groups[i].books.end(), book) != m_groups[i].books.end())
            return static_cast<int>(i);
    return -1;
}

void LibraryPane::openGroupOf(const Book *book)
{
    if (const int g = groupOf(book); g >= 0)
        m_open = g;
}

std::vector<std::string> LibraryPane::captions() const
{
    std::vector<std::string> out;
    for (const Group &g : m_groups)
        out.push_back(g.caption);
    return out;
}

int LibraryPane::buttonWidth(int barWidth, int buttonCount, int visibleHeight, int scrollBarWidth)
{
    // E.g. barWidth 200 and a 16-wide scroll bar: 6 buttons need 240 > 200 visible, giving 196 -
    // 16 = 180; 5 buttons need exactly 200, which is not more, so they get 196.
    const int width = barWidth - 4;
    return buttonCount * kButtonHeight > visibleHeight ? width - scrollBarWidth : width;
}

} // namespace kiv::core
