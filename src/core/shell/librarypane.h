#pragma once

#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// What a book button draws over the book's symbol.
struct BookMarks {
    bool authorCopy = false; // mark 6; when set, neither of the other two is drawn
    bool receivesUpdates = false; // mark 7
    bool readOnly = false;        // mark 8

    bool operator==(const BookMarks &) const = default;
};
BookMarks bookMarks(const Book &book);

// The library pane without widgets: the category groups in bar order, each with its books in
// button order, which group is open, and whether the empty-library hint shows. The category bar
// mirrors it.
class LibraryPane {
public:
    static constexpr int kButtonHeight = 40;

    struct Group {
        std::string caption; // the books' category, exactly (letter case counts)
        std::vector<Book *> books;
    };

    const std::vector<Group> &groups() const { return m_groups; }
    int openGroup() const { return m_open; } // -1: none
    bool emptyHintVisible() const { return m_emptyHint; }

    // One button more: into the group whose caption equals the book's category exactly, or a new
    // group at the end. Hides the empty-library hint. Returns the group's index.
    int addBook(Book *book);
    // Everything anew from the library: the listed books sorted by name ignoring letter case
    // (equal names keep slot order), then the group that was open before opens again by caption.
    // The hint shows when no book is listed, also when every book was removed during the run.
    void rebuild(const Lexicon &lexicon);

    // The group holding the book's button, or -1 (a removed book has none).
    int groupOf(const Book *book) const;
    void setOpenGroup(int index) { m_open = index >= 0 && index < static_cast<int>(m_groups.size()) ? index : -1; }
    // Opens the book's group; a book without a button changes nothing.
    void openGroupOf(const Book *book);
    std::string openCaption() const { return m_open >= 0 ? m_groups[static_cast<std::size_t>(m_open)].caption : ""; }

    // The captions in bar order (for the book dialog's category list).
    std::vector<std::string> captions() const;

    // Button geometry: the top of a button, and the width of every button of a group whose
    // buttons reach below the group's visible height (then a vertical scroll bar takes room).
    static int buttonTop(int row) { return kButtonHeight * row; }
    static int buttonWidth(int barWidth, int buttonCount, int visibleHeight, int scrollBarWidth);

private:
    std::vector<Group> m_groups;
    int m_open = -1;
    bool m_emptyHint = true;
};

} // namespace kiv::core
