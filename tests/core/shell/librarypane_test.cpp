/*
 * Tests how LibraryPane arranges a Lexicon's books into category groups. rebuild sorts the books
 * that are not removed and groups them by exact category, while addBook appends to a group or
 * opens one. The open group is kept across rebuilds by its caption. The file also tests bookMarks
 * and the static button geometry helpers. layout flattens the pane into one comparable text.
 */
#include "core/engine/lexicon.h"
#include "core/shell/librarypane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::core;

namespace {

// Returns the book as owned by the lexicon, so callers can set removed on it or pass its address
// to the pane.
Book &addBook(Lexicon &lexicon, const std::string &name, const std::string &category)
{
    auto book = std::make_unique<Book>();
    book->name = name;
    book->category = category;
    return lexicon.addBook(std::move(book));
}

// "Caption: name, name; Caption: name"
std::string layout(const LibraryPane &pane)
{
    // Caption and book names in pane order, e.g. "Kontakte: Erstes, Neu; Termine: Aaa".
    std::string out;
    for (const auto &g : pane.groups()) {
        if (!out.empty())
            out += "; ";
        out += g.caption + ":";
        for (std::size_t i = 0; i < g.books.size(); ++i)
            out += (i ? ", " : " ") + g.books[i]->name;
    }
    return out;
}

} // namespace

TEST(LibraryPaneTest, groupsByExactCategory_booksByNameIgnoringCase)
{
    Lexicon lexicon;
    addBook(lexicon, "beta", "Notizen");
    addBook(lexicon, "Zeta", "Adressen");
    addBook(lexicon, "Alpha", "notizen");
    addBook(lexicon, "alpha", "Notizen");
    addBook(lexicon, "Gamma", "Notizen").removed = true;
    LibraryPane pane;
    pane.rebuild(lexicon);
    // Groups come in the order of their first book after sorting.
    EXPECT_EQ(layout(pane), "notizen: Alpha; Notizen: alpha, beta; Adressen: Zeta");
    EXPECT_FALSE(pane.emptyHintVisible());
    // Slot 4 is "Gamma", which is removed and so belongs to no group.
    EXPECT_EQ(pane.groupOf(lexicon.book(4)), -1);
    // "notizen" and "Notizen" stay separate groups because categories are compared with case.
    EXPECT_EQ(pane.captions(), (std::vector<std::string>{"notizen", "Notizen", "Adressen"}));
}

TEST(LibraryPaneTest, addBook_joinsOrOpensGroupAtTheEnd_hidesHint)
{
    Lexicon lexicon;
    LibraryPane pane;
    pane.rebuild(lexicon);
    EXPECT_TRUE(pane.emptyHintVisible());
    EXPECT_EQ(pane.addBook(&addBook(lexicon, "Erstes", "Kontakte")), 0);
    EXPECT_FALSE(pane.emptyHintVisible());
    EXPECT_EQ(pane.addBook(&addBook(lexicon, "Aaa", "Termine")), 1);
    EXPECT_EQ(pane.addBook(&addBook(lexicon, "Neu", "Kontakte")), 0);
    // Added buttons go to the end of their group until the next rebuild.
    EXPECT_EQ(layout(pane), "Kontakte: Erstes, Neu; Termine: Aaa");
}

TEST(LibraryPaneTest, rebuild_reopensGroupByCaption)
{
    Lexicon lexicon;
    Book &a = addBook(lexicon, "A", "Eins");
    Book &b = addBook(lexicon, "B", "Zwei");
    LibraryPane pane;
    pane.rebuild(lexicon);
    // A first rebuild opens no group.
    EXPECT_EQ(pane.openGroup(), -1);
    pane.openGroupOf(&b);
    EXPECT_EQ(pane.openCaption(), "Zwei");
    a.removed = true; // the group "Eins" goes, "Zwei" moves to the front
    pane.rebuild(lexicon);
    // The open group is found again by caption, now at index 0 after "Eins" vanished.
    EXPECT_EQ(pane.openGroup(), 0);
    EXPECT_EQ(pane.openCaption(), "Zwei");
    pane.openGroupOf(&a); // a removed book has no button: nothing changes
    EXPECT_EQ(pane.openCaption(), "Zwei");
}

TEST(LibraryPaneTest, everyBookRemoved_showsHintAgain)
{
    Lexicon lexicon;
    addBook(lexicon, "Einziges", "Notizen").removed = true;
    LibraryPane pane;
    pane.rebuild(lexicon);
    EXPECT_TRUE(pane.groups().empty());
    EXPECT_TRUE(pane.emptyHintVisible());
}

TEST(LibraryPaneTest, marks)
{
    Book b;
    EXPECT_EQ(bookMarks(b), (BookMarks{}));
    b.updateUrl = "http://example.org/b.kiv";
    b.mayChange = false;
    // A book with an update URL that may not be changed sets the second and third marks.
    EXPECT_EQ(bookMarks(b), (BookMarks{false, true, true}));
    b.authorCopy = true; // only the author's mark, even for a book that may not be changed
    EXPECT_EQ(bookMarks(b), (BookMarks{true, false, false}));
    b.authorCopy = false;
    b.removed = true;
    EXPECT_EQ(bookMarks(b), (BookMarks{false, false, true}));
}

TEST(LibraryPaneTest, buttonGeometry)
{
    // Going from 3 to 4 buttons with the same arguments narrows the width from 136 to 120.
    EXPECT_EQ(LibraryPane::buttonTop(3), 120);
    EXPECT_EQ(LibraryPane::buttonWidth(140, 3, 120, 16), 136);
    EXPECT_EQ(LibraryPane::buttonWidth(140, 4, 120, 16), 120);
}
