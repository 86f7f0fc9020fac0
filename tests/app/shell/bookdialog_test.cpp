/*
 * Tests the book dialog in both of its modes, creating a new book (true) and editing an existing
 * one's properties (false). Each mode is set up through setBook with a lexicon, the library bar's
 * category captions and a program folder. Cases type into the dialog's widgets and check when OK
 * is enabled, which categories the combo offers, and which file name is derived. They also check
 * what buttonOkClick writes into the book and what changed() reports. The book changes only on OK;
 * reject leaves it alone. The last case drives the modal static run through a zero-delay timer
 * that fills in and clicks the active modal dialog.
 */
#include "app/shell/bookdialog.h"
#include "app/shell/qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include "support/tempdir.h"
#include "support/casename.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::TempDir;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Collects the combo's texts in order, so the whole list can be compared in one expectation.
QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A program folder of its own, a library and a dialog, as the main window would hand them over.
class BookDialogTest : public testing::Test {
protected:
    // Always uses the file "Vorhanden.kiv" whatever the name, so properties cases can check that
    // renaming keeps the file.
    std::unique_ptr<core::Book> existingBook(const std::string &name, const std::string &category, int symbol = 1)
    {
        auto book = std::make_unique<core::Book>(m_folder.file("Vorhanden.kiv"));
        book->name = name;
        book->category = category;
        book->symbol = symbol;
        return book;
    }

    TempDir m_folder;
    core::Lexicon m_lexicon;
    // One dialog per test; some cases call setBook on it more than once.
    app::BookDialog m_dialog;
};

TEST_F(BookDialogTest, newBookInEmptyLibrary_offersPresetCategoriesAndNeedsNameAndCategory)
{
    core::Book book;
    // An empty caption list leaves the dialog with its preset categories only.
    m_dialog.setBook(book, true, m_lexicon, {}, m_folder.path());

    EXPECT_EQ(m_dialog.heading()->text(), QStringLiteral("Neues Buch anlegen"));
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Neues Buch anlegen"));
    EXPECT_EQ(itemsOf(m_dialog.category()), (QStringList{QStringLiteral("Kontakte"), QStringLiteral("Termine"),
                                                         QStringLiteral("Notizen"),
                                                         QStringLiteral("< neue Kategorie anlegen >")}));
    // Nothing is preselected, so OK stays disabled until a category is chosen.
    EXPECT_EQ(m_dialog.category()->currentIndex(), -1);
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    EXPECT_FALSE(m_dialog.editNewCategory()->isVisibleTo(&m_dialog));

    m_dialog.editName()->setText(QStringLiteral("Adressen"));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled()) << "no category chosen yet";
    m_dialog.category()->setCurrentIndex(0);
    EXPECT_TRUE(m_dialog.okButton()->isEnabled());
    m_dialog.editName()->clear();
    EXPECT_FALSE(m_dialog.okButton()->isEnabled()) << "no name";
    m_dialog.editName()->setText(QStringLiteral("   "));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled()) << "blanks are no name";

    // The new-category item needs a typed category.
    m_dialog.editName()->setText(QStringLiteral("Küche"));
    // Index 3 is the new-category item, the last of the four.
    m_dialog.category()->setCurrentIndex(3);
    EXPECT_TRUE(m_dialog.editNewCategory()->isVisibleTo(&m_dialog));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    m_dialog.editNewCategory()->setText(QStringLiteral(" "));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    m_dialog.editNewCategory()->setText(QStringLiteral("Rezepte"));
    EXPECT_TRUE(m_dialog.okButton()->isEnabled());
    m_dialog.symbolList()->setCurrentIndex(4);

    m_dialog.buttonOkClick();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    // The name is stored in Windows-1252, where ü is the byte 0xFC.
    EXPECT_EQ(book.name, "K\xFC" "che");
    EXPECT_EQ(book.category, "Rezepte");
    EXPECT_EQ(book.symbol, 4);
    // The ü is dropped from the file name, so "Küche" gives "Kche.kiv" in the program folder.
    EXPECT_EQ(book.fileName, m_folder.file("Kche.kiv"));
    // OK marks the book modified, so it will be saved.
    EXPECT_TRUE(book.modified);
    EXPECT_TRUE(m_dialog.changed());
}

TEST_F(BookDialogTest, textTheBookCannotHold_blocksOk)
{
    core::Book book;
    m_dialog.setBook(book, true, m_lexicon, {}, m_folder.path());
    m_dialog.category()->setCurrentIndex(0);
    m_dialog.editName()->setText(QStringLiteral("Größe 5 €"));
    EXPECT_TRUE(m_dialog.okButton()->isEnabled()) << "umlauts and the euro sign are Windows-1252";
    // Omega has no Windows-1252 code, so OK is blocked and the edit gets a tooltip explaining why.
    m_dialog.editName()->setText(QStringLiteral("Ωmega"));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    EXPECT_FALSE(m_dialog.editName()->toolTip().isEmpty());
    // A click while OK is disabled stores nothing in the book.
    m_dialog.buttonOkClick();
    EXPECT_TRUE(book.name.empty());

    m_dialog.editName()->setText(QStringLiteral("Omega"));
    // The last item is always the new-category entry.
    m_dialog.category()->setCurrentIndex(m_dialog.category()->count() - 1);
    m_dialog.editNewCategory()->setText(QStringLiteral("Ωmega"));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    m_dialog.category()->setCurrentIndex(1);
    EXPECT_TRUE(m_dialog.okButton()->isEnabled()) << "the hidden new-category edit does not count";
}

TEST_F(BookDialogTest, categoryList_takesTheBarsCaptionsAndPresetsOnlyBelowThree)
{
    core::Book book;
    // Below three captions, the presets are appended after the captions and a preset already
    // present is not added again. Here {"Notizen", "Medizin"} gives Notizen, Medizin, Kontakte,
    // Termine.
    m_dialog.setBook(book, true, m_lexicon, {"Notizen", "Medizin"}, m_folder.path());
    EXPECT_EQ(itemsOf(m_dialog.category()),
              (QStringList{QStringLiteral("Notizen"), QStringLiteral("Medizin"), QStringLiteral("Kontakte"),
                           QStringLiteral("Termine"), QStringLiteral("< neue Kategorie anlegen >")}));

    // With three captions no presets are added.
    m_dialog.setBook(book, true, m_lexicon, {"A", "B", "C"}, m_folder.path());
    EXPECT_EQ(itemsOf(m_dialog.category()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                                         QStringLiteral("< neue Kategorie anlegen >")}));
}

TEST_F(BookDialogTest, typedName_givesUniqueFileNameInProgramFolder)
{
    // An existing "MeinBuch.kiv" forces the derived name to take the number 1.
    test::writeFile(m_folder.file("MeinBuch.kiv"), "x");
    core::Book book;
    m_dialog.setBook(book, true, m_lexicon, {}, m_folder.path());
    m_dialog.editName()->setText(QStringLiteral("Mein Buch"));
    // The blank is dropped and the file name is shown before OK.
    EXPECT_EQ(m_dialog.showFilename()->text(), QStringLiteral("MeinBuch1.kiv"));
    // Index 2 is "Notizen" in the preset list.
    m_dialog.category()->setCurrentIndex(2);
    m_dialog.buttonOkClick();
    EXPECT_EQ(book.fileName, m_folder.file("MeinBuch1.kiv"));
    EXPECT_EQ(book.category, "Notizen");
}

// Which edits in "Eigenschaften" count as a change that rebuilds the library pane.
struct ChangeCase {
    // Names the case in the generated test name.
    const char *what;
    // Applied to the dialog between setBook and OK.
    std::function<void(app::BookDialog &)> edit;
    // What changed() is expected to report after OK.
    bool changed;
};

class BookDialogChangeTest : public BookDialogTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(BookDialogChangeTest, propertiesMode_reportsChangeOfNameSymbolOrCategoryOnly)
{
    auto owned = existingBook("Medizin", "Wissen", 1);
    // The book is owned by the lexicon before the dialog sees it, as in the running program.
    core::Book &book = m_lexicon.addBook(std::move(owned));
    m_dialog.setBook(book, false, m_lexicon, {"Wissen", "Notizen", "Spiele"}, m_folder.path());
    EXPECT_EQ(m_dialog.heading()->text(), QStringLiteral("Eigenschaften"));
    // "Wissen" is found at caption index 0, and symbol 1 is preselected.
    EXPECT_EQ(m_dialog.category()->currentIndex(), 0);
    EXPECT_EQ(m_dialog.symbolList()->currentIndex(), 1);
    EXPECT_EQ(m_dialog.showFilename()->text(), QStringLiteral("Vorhanden.kiv"));

    GetParam().edit(m_dialog);
    ASSERT_TRUE(m_dialog.okButton()->isEnabled());
    m_dialog.buttonOkClick();
    EXPECT_EQ(m_dialog.changed(), GetParam().changed);
    EXPECT_EQ(book.fileName, m_folder.file("Vorhanden.kiv")) << "the file of a book never changes here";
    // Even an edit that is not reported as a change marks the book modified.
    EXPECT_TRUE(book.modified);
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Edits, BookDialogChangeTest,
    testing::Values(ChangeCase{"nothing", [](app::BookDialog &) {}, false},
                    ChangeCase{"linkOption",
                               [](app::BookDialog &d) {
                                   // Link options are stored but do not count as a change that
                                   // rebuilds the pane.
                                   d.linkIn()->setChecked(false);
                                   d.linkOut()->setChecked(false);
                               },
                               false},
                    ChangeCase{"symbol", [](app::BookDialog &d) { d.symbolList()->setCurrentIndex(5); }, true},
                    ChangeCase{"name", [](app::BookDialog &d) { d.editName()->setText(QStringLiteral("Medizin 2")); },
                               true},
                    ChangeCase{"category", [](app::BookDialog &d) { d.category()->setCurrentIndex(2); }, true},
                    ChangeCase{"newCategorySameName",
                               [](app::BookDialog &d) {
                                   // Choosing the new-category item and typing the book's current
                                   // category still counts as a change.
                                   d.category()->setCurrentIndex(d.category()->count() - 1);
                                   d.editNewCategory()->setText(QStringLiteral("Wissen"));
                               },
                               true}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.what); });

TEST_F(BookDialogTest, propertiesMode_storesLinkOptionsAndKeepsStructureAndFile)
{
    auto owned = existingBook("Medizin", "Wissen");
    // Set here to show that the dialog keeps a flag it does not display.
    owned->structured = true;
    core::Book &book = m_lexicon.addBook(std::move(owned));
    m_dialog.setBook(book, false, m_lexicon, {"Wissen"}, m_folder.path());
    m_dialog.editName()->setText(QStringLiteral("Anderer Name"));
    // In properties mode the file name shown stays the book's own, even after a rename.
    EXPECT_EQ(m_dialog.showFilename()->text(), QStringLiteral("Vorhanden.kiv"));
    m_dialog.linkIntra()->setChecked(false);
    m_dialog.buttonOkClick();
    // Only linkIntra was unchecked; linkIn keeps its default of true.
    EXPECT_FALSE(book.linkIntra);
    EXPECT_TRUE(book.linkIn);
    EXPECT_TRUE(book.structured);
    EXPECT_EQ(book.fileName, m_folder.file("Vorhanden.kiv"));
}

TEST_F(BookDialogTest, propertiesMode_emptiedNameCannotBeConfirmed)
{
    core::Book &book = m_lexicon.addBook(existingBook("Medizin", "Wissen"));
    m_dialog.setBook(book, false, m_lexicon, {"Wissen"}, m_folder.path());
    ASSERT_TRUE(m_dialog.okButton()->isEnabled());
    m_dialog.editName()->clear();
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    // The disabled OK stores nothing, so the name and the modified flag stay as they were.
    m_dialog.buttonOkClick();
    EXPECT_EQ(book.name, "Medizin");
    EXPECT_FALSE(book.modified);
}

TEST_F(BookDialogTest, categoryOfExactCaseIsChosenWhenBothSpellingsExist)
{
    core::Book &book = m_lexicon.addBook(existingBook("Alpha", "notizen"));
    // With both spellings listed, the exact match is chosen over the case-insensitive one.
    m_dialog.setBook(book, false, m_lexicon, {"Notizen", "notizen"}, m_folder.path());
    EXPECT_EQ(m_dialog.category()->currentText(), QStringLiteral("notizen"));
    m_dialog.buttonOkClick();
    EXPECT_EQ(book.category, "notizen");
    // Choosing the same category again is no change.
    EXPECT_FALSE(m_dialog.changed());
}

TEST_F(BookDialogTest, categoryFoundIgnoringCase)
{
    core::Book &book = m_lexicon.addBook(existingBook("Alpha", "NOTIZEN"));
    // With no exact match, the caption differing only in case is chosen.
    m_dialog.setBook(book, false, m_lexicon, {"Notizen"}, m_folder.path());
    EXPECT_EQ(m_dialog.category()->currentText(), QStringLiteral("Notizen"));
}

TEST_F(BookDialogTest, reusedDialog_derivesNewBookFileFromNameNotFromBookShownBefore)
{
    core::Book &shown = m_lexicon.addBook(existingBook("importiertes Buch", "Wissen"));
    m_dialog.setBook(shown, false, m_lexicon, {"Wissen"}, m_folder.path());
    // The dialog is closed, then reused for a new book.
    m_dialog.reject();

    core::Book imported;
    imported.name = "importiertes Buch";
    m_dialog.setBook(imported, true, m_lexicon, {"Wissen"}, m_folder.path());
    // The file name comes from the new book's name with the blank dropped, not from the book shown
    // before.
    EXPECT_EQ(m_dialog.showFilename()->text(), QStringLiteral("importiertesBuch.kiv"));
    EXPECT_EQ(m_dialog.values().fileName, m_folder.file("importiertesBuch.kiv"));
    // Category and symbol are reset for the new book rather than carried over.
    EXPECT_EQ(m_dialog.category()->currentIndex(), -1);
    EXPECT_EQ(m_dialog.symbolList()->currentIndex(), 0);
}

TEST_F(BookDialogTest, editingWithoutOk_leavesBookAlone)
{
    core::Book &book = m_lexicon.addBook(existingBook("Medizin", "Wissen", 2));
    m_dialog.setBook(book, false, m_lexicon, {"Wissen"}, m_folder.path());
    m_dialog.editName()->setText(QStringLiteral("X"));
    m_dialog.symbolList()->setCurrentIndex(0);
    m_dialog.linkIn()->setChecked(false);
    // reject discards every edit made above.
    m_dialog.reject();
    EXPECT_EQ(book.name, "Medizin");
    EXPECT_EQ(book.symbol, 2);
    EXPECT_TRUE(book.linkIn);
    EXPECT_FALSE(book.modified);
}

TEST_F(BookDialogTest, symbolOutsideThePictures_isKept)
{
    // Symbol 9 lies beyond the six pictures, so nothing is selected in the list.
    core::Book &book = m_lexicon.addBook(existingBook("Medizin", "Wissen", 9));
    m_dialog.setBook(book, false, m_lexicon, {"Wissen"}, m_folder.path());
    EXPECT_EQ(m_dialog.symbolList()->currentIndex(), -1);
    m_dialog.buttonOkClick();
    // An unselected list leaves the stored symbol alone, and this counts as no change.
    EXPECT_EQ(book.symbol, 9);
    EXPECT_FALSE(m_dialog.changed());
}

TEST_F(BookDialogTest, symbolListHoldsSixPicturesInTallRows)
{
    QComboBox *symbols = m_dialog.symbolList();
    ASSERT_EQ(symbols->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(symbols->itemIcon(i).isNull()) << i;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 70, 20);
    // Rows are 42 high whatever the 20-pixel rect of the option passed in.
    EXPECT_EQ(symbols->itemDelegate()->sizeHint(option, symbols->model()->index(0, 0)).height(), 42);
}

TEST_F(BookDialogTest, optionsButton_showsAndHidesLinkOptionsAndFile)
{
    core::Book book;
    m_dialog.setBook(book, true, m_lexicon, {}, m_folder.path());
    // Collapsed height with the options hidden.
    EXPECT_EQ(m_dialog.height(), 155);
    EXPECT_FALSE(m_dialog.optionsShown());
    EXPECT_FALSE(m_dialog.linkIntra()->isVisibleTo(&m_dialog));

    m_dialog.optionsButton()->click();
    // Expanded height with the link options and file name shown.
    EXPECT_EQ(m_dialog.height(), 330);
    EXPECT_TRUE(m_dialog.linkIntra()->isVisibleTo(&m_dialog));
    EXPECT_TRUE(m_dialog.showFilename()->isVisibleTo(&m_dialog));

    m_dialog.optionsButton()->click();
    // The height after collapsing again is 157, not the first 155.
    EXPECT_EQ(m_dialog.height(), 157);
    EXPECT_FALSE(m_dialog.linkIntra()->isVisibleTo(&m_dialog));
}

} // namespace

namespace {

// The entry point the main window calls: modal, and the book changes only on OK.
TEST(BookDialogRun, okStoresAndReportsChange_cancelLeavesBookAlone)
{
    TempDir folder;
    core::Lexicon lexicon;
    core::Book book;
    // Schedules a zero-delay timer that fires once run's modal loop is going, then fills in the
    // active modal dialog and clicks OK or Cancel.
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *dialog = qobject_cast<app::BookDialog *>(QApplication::activeModalWidget());
            // ASSERT only returns from the lambda, so the later dereference is skipped when no
            // dialog is found.
            ASSERT_NE(dialog, nullptr);
            dialog->editName()->setText(QStringLiteral("Neu"));
            dialog->category()->setCurrentIndex(0);
            (ok ? dialog->okButton() : dialog->cancelButton())->click();
        });
    };

    // Starts true so the cancel case proves that run writes false.
    bool changed = true;
    answer(false);
    // No parent widget; run reports whether OK was pressed.
    EXPECT_FALSE(app::BookDialog::run(nullptr, lexicon, book, true, {}, folder.path(), &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(book.name.empty());
    EXPECT_FALSE(book.modified);

    answer(true);
    EXPECT_TRUE(app::BookDialog::run(nullptr, lexicon, book, true, {}, folder.path(), &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(book.name, "Neu");
    // Index 0 of the preset list in an empty library is "Kontakte".
    EXPECT_EQ(book.category, "Kontakte");
    EXPECT_EQ(book.fileName, folder.file("Neu.kiv"));
}

} // namespace
