/*
 * Tests the rules behind the book properties dialog, written as free functions over plain values.
 * They cover the category list and its lookup, when OK is enabled and when the new-category edit
 * is shown, change detection, applying the values onto a Book, the headings and option heights,
 * and choosing a free file name for a new book. Dialog state travels as a BookDialogValues
 * together with the item list from bookDialogCategories. That list ends with kNewCategoryItem, and
 * the rule calls here receive it alongside the values.
 */
#include "core/engine/lexicon.h"
#include "core/shell/bookdialogrules.h"

#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::core;
using kiv::test::TempDir;

TEST(BookDialogRulesTest, categoryList)
{
    using V = std::vector<std::string>;
    const std::string n = kNewCategoryItem;
    EXPECT_EQ(bookDialogCategories({}), (V{"Kontakte", "Termine", "Notizen", n}));
    // The book's own categories come first; the preset "Notizen" is left out because "notizen"
    // already matches it when letter case is ignored.
    EXPECT_EQ(bookDialogCategories({"notizen", "Privat"}), (V{"notizen", "Privat", "Kontakte", "Termine", n}));
    // With three categories of their own, no preset is added.
    EXPECT_EQ(bookDialogCategories({"A", "B", "C"}), (V{"A", "B", "C", n}));
    const V items = bookDialogCategories({"Privat"});
    // The lookup ignores letter case, and the empty text is not found (-1).
    EXPECT_EQ(bookDialogCategoryIndex(items, "PRIVAT"), 0);
    EXPECT_EQ(bookDialogCategoryIndex(items, ""), -1);
}

using kiv::test::PrintTo; // table cases print as their names

struct OkCase {
    const char *name;
    const char *bookName;
    int categoryIndex;
    const char *newCategory;
    bool enabled;
};

class BookDialogOkTable : public ::testing::TestWithParam<OkCase> {};

TEST_P(BookDialogOkTable, okEnabled)
{
    const OkCase &c = GetParam();
    // Here the presets sit at indexes 0 to 2 and the new-category item at index 3.
    const std::vector<std::string> items = bookDialogCategories({}); // 3 presets, then "new" at 3
    BookDialogValues v;
    v.name = c.bookName;
    v.categoryIndex = c.categoryIndex;
    v.newCategory = c.newCategory;
    EXPECT_EQ(bookDialogOkEnabled(items, v), c.enabled);
    // The edit field is shown only when the new-category item is chosen.
    EXPECT_EQ(newCategoryEditShown(items, c.categoryIndex), c.categoryIndex == 3);
}

INSTANTIATE_TEST_SUITE_P(BookDialogRules, BookDialogOkTable,
                         ::testing::Values(OkCase{"nothingChosen", "Buch", -1, "", false},
                                           OkCase{"noName", "", 0, "", false},
                                           OkCase{"nameAndCategory", "Buch", 2, "", true},
                                           OkCase{"newCategoryEmpty", "Buch", 3, "", false},
                                           OkCase{"newCategoryTyped", "Buch", 3, "Reisen", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BookDialogRulesTest, changedFlag_andApply)
{
    Book book;
    book.name = "Rezepte";
    book.category = "Notizen";
    book.symbol = 2;
    const std::vector<std::string> items = bookDialogCategories({"Notizen"});
    BookDialogValues v;
    v.name = "Rezepte";
    v.categoryIndex = 0;
    v.symbol = 2;
    v.linkIntra = false; // link options do not count
    EXPECT_FALSE(bookDialogChanged(book, items, v));
    v.symbol = 3;
    EXPECT_TRUE(bookDialogChanged(book, items, v));
    v.symbol = 2;
    // Selecting the last item, the new-category item.
    v.categoryIndex = static_cast<int>(items.size()) - 1;
    v.newCategory = "Notizen"; // the same text typed as a new category still counts
    EXPECT_TRUE(bookDialogChanged(book, items, v));

    v.fileName = "/x/Rezepte.kiv";
    v.structured = true;
    // Cleared first, so the true checked below comes from applyBookDialog.
    book.modified = false;
    applyBookDialog(book, items, v);
    EXPECT_EQ(book.category, "Notizen");
    EXPECT_EQ(book.fileName, "/x/Rezepte.kiv");
    EXPECT_TRUE(book.structured);
    EXPECT_FALSE(book.linkIntra);
    EXPECT_TRUE(book.modified);
    EXPECT_EQ(bookDialogHeading(book), "Eigenschaften");
    EXPECT_EQ(bookDialogHeading(Book()), "Neues Buch anlegen");
    EXPECT_EQ(bookDialogOptionsHeight(155), 330);
    EXPECT_EQ(bookDialogOptionsHeight(330), 157);
}

TEST(BookDialogRulesTest, newBookFileName_avoidsFilesAndUnwrittenBooks)
{
    TempDir dir;
    kiv::test::writeFile(dir.file("MeinBuch.kiv"), "x");
    Lexicon lexicon;
    // MeinBuch.kiv exists on disk, so the first free name gets the suffix 1; the space in the book
    // name is dropped.
    EXPECT_EQ(newBookFileName(lexicon, dir.path(), "Mein Buch"), dir.file("MeinBuch1.kiv"));
    // An import made a book with that name that is not written yet.
    lexicon.addBook(std::make_unique<Book>(dir.file("MeinBuch1.kiv")));
    // A book registered under that file name blocks it even though nothing is on disk.
    EXPECT_EQ(newBookFileName(lexicon, dir.path(), "Mein Buch"), dir.file("MeinBuch2.kiv"));
    // A removed book's name is free again once its file is gone.
    lexicon.book(0)->removed = true;
    // Once that book is removed and no file backs it, suffix 1 is free again.
    EXPECT_EQ(newBookFileName(lexicon, dir.path(), "Mein Buch"), dir.file("MeinBuch1.kiv"));
}
