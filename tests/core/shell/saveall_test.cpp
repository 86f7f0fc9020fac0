/*
 * Tests SaveAll::run over a Lexicon of books built by addBook, checking which books are written,
 * which are asked for a file name through Hooks::askFileName, and what the returned Result
 * reports. Dialog answers those questions from a queue and records each title it was asked with.
 * Several tests reuse one SaveAll for a second run, so they show what a run leaves behind. A
 * cancelled or failed unnamed book stays unnamed, and a failed book stays modified. A run started
 * from inside the dialog is skipped.
 */
#include "core/engine/lexicon.h"
#include "core/shell/saveall.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kiv::core;
using kiv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Builds a book with one entry titled after its name and gives it to the lexicon. The returned
// reference points at the stored book, so tests can still set removed or damaged on it. An empty
// fileName makes the book unnamed, and modified defaults to true so the book needs a save.
Book &addBook(Lexicon &lexicon, const std::string &name, const std::string &fileName, bool modified = true)
{
    auto b = std::make_unique<Book>(fileName);
    b->name = name;
    auto e = b->makeEntry();
    e->title = "Eintrag von " + name;
    EXPECT_TRUE(b->addEntry(std::move(e)).ok());
    b->modified = modified;
    return lexicon.addBook(std::move(b));
}

// A save dialog that answers from a list and remembers its titles.
struct Dialog {
    // Answers are used front first; once the list is empty every further question gets nullopt,
    // which the run treats as a cancel.
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> titles;
    SaveAll::Hooks hooks()
    {
        SaveAll::Hooks h;
        // The lambda captures this, so the Dialog must outlive every run that uses these hooks.
        h.askFileName = [this](const Book &, const std::string &title) -> std::optional<std::string> {
            titles.push_back(title);
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        return h;
    }
};

} // namespace

// Only A is written: B is unmodified and C is removed, so neither gets a file. No titles were
// asked because every book already has a name.
TEST(SaveAllTest, writesModifiedNamedBooks_skipsRemovedAndUnchanged)
{
    TempDir dir;
    Lexicon lexicon;
    addBook(lexicon, "A", dir.file("a.kiv"));
    addBook(lexicon, "B", dir.file("b.kiv"), false);
    addBook(lexicon, "C", dir.file("c.kiv")).removed = true;
    Dialog dialog;
    SaveAll saveAll;
    const SaveAll::Result r = saveAll.run(lexicon, dialog.hooks());
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(r.written, 1);
    EXPECT_TRUE(fs::exists(dir.file("a.kiv")));
    EXPECT_FALSE(fs::exists(dir.file("b.kiv")));
    EXPECT_FALSE(fs::exists(dir.file("c.kiv")));
    EXPECT_TRUE(dialog.titles.empty());
}

// The dialog is asked for slot 0 and then slot 1, and never for the removed book. The first
// answer, nullopt, cancels "Erstes", which keeps an empty fileName. The second run asks only for
// "Erstes", because "Zweites" now has a name and is saved.
TEST(SaveAllTest, unnamedBooks_askedInSlotOrder_cancelledOnesAskedAgainNextTime)
{
    TempDir dir;
    Lexicon lexicon;
    addBook(lexicon, "Erstes", "");
    addBook(lexicon, "Zweites", "");
    addBook(lexicon, "Weg", "").removed = true;
    Dialog dialog;
    dialog.answers = {std::nullopt, dir.file("zwei.kiv")};
    SaveAll saveAll;
    SaveAll::Result r = saveAll.run(lexicon, dialog.hooks());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(dialog.titles, (std::vector<std::string>{"Buch \"Erstes\" speichern", "Buch \"Zweites\" speichern"}));
    EXPECT_TRUE(fs::exists(dir.file("zwei.kiv")));
    EXPECT_EQ(lexicon.book(1)->fileName, dir.file("zwei.kiv"));
    EXPECT_TRUE(lexicon.book(0)->fileName.empty());

    dialog.titles.clear();
    r = saveAll.run(lexicon, dialog.hooks());
    EXPECT_EQ(dialog.titles, (std::vector<std::string>{"Buch \"Erstes\" speichern"}));
}

// The directory "fehlt" does not exist, so only the middle book fails. It is reported by pointer
// and by quoted name, and the books after it are still written, giving written == 2. It stays
// modified, so once the directory exists the next run writes just that one book.
TEST(SaveAllTest, failedBook_reportedByName_laterBooksStillWritten_offeredAgain)
{
    TempDir dir;
    Lexicon lexicon;
    addBook(lexicon, "Gut", dir.file("gut.kiv"));
    Book &bad = addBook(lexicon, "Kaputt", dir.file("fehlt/kaputt.kiv"));
    addBook(lexicon, "Danach", dir.file("danach.kiv"));
    SaveAll saveAll;
    SaveAll::Result r = saveAll.run(lexicon, {});
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].book, &bad);
    EXPECT_NE(r.message().find("\"Kaputt\""), std::string::npos);
    EXPECT_EQ(r.written, 2);
    EXPECT_TRUE(fs::exists(dir.file("danach.kiv")));
    EXPECT_TRUE(bad.modified);

    fs::create_directory(dir.file("fehlt"));
    r = saveAll.run(lexicon, {});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.written, 1);
    EXPECT_FALSE(bad.modified);
}

// The failed first write clears the answered name again, so the next run asks a second time and
// uses the second answer; two titles in total.
TEST(SaveAllTest, unnamedBookWhoseFirstWriteFails_isAskedAgain)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = addBook(lexicon, "Neu", "");
    Dialog dialog;
    dialog.answers = {dir.file("fehlt/neu.kiv"), dir.file("neu.kiv")};
    SaveAll saveAll;
    SaveAll::Result r = saveAll.run(lexicon, dialog.hooks());
    EXPECT_EQ(r.failures.size(), 1u);
    EXPECT_TRUE(book.fileName.empty());
    r = saveAll.run(lexicon, dialog.hooks());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(book.fileName, dir.file("neu.kiv"));
    EXPECT_EQ(dialog.titles.size(), 2u);
}

// The answer is the path of "Alt", which is unmodified and so was never written. The run refuses
// it as a failure, leaves "Neu" unnamed and creates no alt.kiv.
TEST(SaveAllTest, pathOfAnotherBook_isRefused)
{
    TempDir dir;
    Lexicon lexicon;
    addBook(lexicon, "Alt", dir.file("alt.kiv"), false);
    Book &book = addBook(lexicon, "Neu", "");
    Dialog dialog;
    dialog.answers = {dir.file("alt.kiv")};
    SaveAll saveAll;
    const SaveAll::Result r = saveAll.run(lexicon, dialog.hooks());
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_TRUE(book.fileName.empty());
    EXPECT_FALSE(fs::exists(dir.file("alt.kiv")));
}

// The hook calls run again while the outer run is still going. The inner call returns skipped with
// nothing written and does not ask again (asked == 1). The outer run still writes "Mit", and
// running() is false once it returns.
TEST(SaveAllTest, tickDuringTheSaveDialog_isSkippedNotQueued)
{
    TempDir dir;
    Lexicon lexicon;
    addBook(lexicon, "Ohne", "");
    addBook(lexicon, "Mit", dir.file("mit.kiv"));
    SaveAll saveAll;
    SaveAll::Result inner;
    int asked = 0;
    SaveAll::Hooks hooks;
    hooks.askFileName = [&](const Book &, const std::string &) -> std::optional<std::string> {
        ++asked;
        EXPECT_TRUE(saveAll.running());
        inner = saveAll.run(lexicon, hooks); // the autosave timer fires while the dialog is open
        return std::nullopt;
    };
    const SaveAll::Result outer = saveAll.run(lexicon, hooks);
    EXPECT_TRUE(inner.skipped);
    EXPECT_EQ(inner.written, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outer.written, 1);
    EXPECT_FALSE(saveAll.running());
}

// The book starts unmodified, yet one book is written. So commitEdit runs before the run picks the
// modified books, and rereading the file shows the committed text.
TEST(SaveAllTest, entryBeingEdited_isCommittedFirst)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = addBook(lexicon, "A", dir.file("a.kiv"), false);
    SaveAll::Hooks hooks;
    hooks.commitEdit = [&] {
        book.entryAt(0)->text = "neu getippt";
        book.markModified();
    };
    SaveAll saveAll;
    EXPECT_EQ(saveAll.run(lexicon, hooks).written, 1);
    Book reread(dir.file("a.kiv"));
    ASSERT_TRUE(reread.load().ok());
    EXPECT_EQ(reread.entryAt(0)->text, "neu getippt");
}

// Books are written from copies; the copy must still keep a damaged book's old file beside it,
// once, and the book must learn where it went.
TEST(SaveAllTest, damagedBook_oldFileKeptOnceThroughTheCopy)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = addBook(lexicon, "A", dir.file("a.kiv"));
    {
        // Puts bytes on disk at the book's path so that there is an old file to keep.
        std::ofstream(dir.file("a.kiv"), std::ios::binary) << "kaputt";
    }
    book.damaged = true;
    Dialog dialog;
    SaveAll saveAll;
    ASSERT_TRUE(saveAll.run(lexicon, dialog.hooks()).ok());
    // The old file is kept beside the book with ".defekt" appended, and the book records that
    // copy.
    EXPECT_TRUE(fs::exists(dir.file("a.kiv.defekt")));
    EXPECT_FALSE(book.keptDamagedCopy.empty());
    EXPECT_TRUE(book.damagedFileKept);

    // A second save of the same book keeps no further copy, because damagedFileKept is already
    // set.
    book.modified = true;
    ASSERT_TRUE(saveAll.run(lexicon, dialog.hooks()).ok());
    EXPECT_FALSE(fs::exists(dir.file("a.kiv.defekt2")));
}
