/*
 * Tests evaluateActions, which turns an ActionState snapshot into enabled, checked and visible
 * flags for each action, along with the static action table and the menu layouts. The helpers
 * build states in layers: libraryWithBooks gives a library and nothing shown, showing adds a
 * visible book with every permission, and editing adds a focused text edit with a selection and
 * clipboard text. The parameterised table lists exactly which ruled actions must be enabled for
 * each state and checks that all others stay enabled. Further tests cover toolbar ticks, sub-entry
 * visibility, how takeBook copies permissions, and captions, which are compared as UTF-8 after
 * cp1252ToUtf8.
 */
#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/shell/actionenabling.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace kiv::core;
using A = ActionId;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// The actions whose enabled state follows a rule; every other one is always enabled.
const std::vector<A> kRuled = {A::FileExport,      A::FileExportHelp, A::FileExportHtml, A::FilePrint, A::FilePdf, A::FilePublish, A::EditNewEntry,  A::EditNewSubEntry,
                               A::EditProperties,  A::EditDeleteEntry, A::EditUndo, A::BrowseBack, A::BrowseForward,
                               A::EditSearch,      A::EditPaste,   A::EditCut,       A::EditCopy};

// The smallest state in which library-level actions apply: a library with books, but no book shown
// and no focus.
ActionState libraryWithBooks()
{
    ActionState s;
    s.libraryExists = true;
    // Two books; the removedBooksCountForSearch case shows that a count of 1 already enables
    // search.
    s.libraryBookCount = 2;
    return s;
}

// A book shown with every permission.
ActionState showing()
{
    // Starts from libraryWithBooks, so every library-level condition already holds before the book
    // flags are set.
    ActionState s = libraryWithBooks();
    s.bookViewVisible = true;
    s.hasCurrentBook = s.canChange = s.canCopy = s.canExport = true;
    return s;
}

// Takes the state by value and returns the modified copy, so cases can stack it on either base
// state.
ActionState editing(ActionState s)
{
    s.focusInTextEdit = true;
    s.textSelected = true;
    s.clipboardHasText = true;
    return s;
}

// One table row; state is a factory, so helper functions such as showing can be passed directly.
struct EnablingCase {
    const char *name;
    std::function<ActionState()> state;
    std::vector<A> enabled; // exactly these of the ruled actions
};

class EnablingTable : public ::testing::TestWithParam<EnablingCase> {};

} // namespace

TEST_P(EnablingTable, enabledExactly)
{
    const EnablingCase &c = GetParam();
    // Each case builds its state afresh by calling the factory, so no case can leak changes into
    // another.
    const ActionStates states = evaluateActions(c.state());
    for (A id : kRuled) {
        // Membership is tested with std::find, so the order of the enabled list does not matter.
        const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
        EXPECT_EQ(states.enabled(id), expected) << actionInfo(id).name;
    }
    // Any action outside kRuled must come out enabled in every case, even with no library at all.
    for (const ActionInfo &info : actionTable()) {
        if (std::find(kRuled.begin(), kRuled.end(), info.id) == kRuled.end()) {
            EXPECT_TRUE(states.enabled(info.id)) << info.name;
        }
    }
}

// The last argument turns each case's name field into its test name.
INSTANTIATE_TEST_SUITE_P(
    ActionEnabling, EnablingTable,
    ::testing::Values(
        EnablingCase{"noLibrary", [] { return ActionState{}; }, {}},
        EnablingCase{"emptyLibrary", [] { ActionState s; s.libraryExists = true; return s; }, {}},
        EnablingCase{"noBookShown_searchOnly", libraryWithBooks, {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"removedBooksCountForSearch",
                     [] { ActionState s; s.libraryExists = true; s.libraryBookCount = 1; return s; },
                     {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"plainBookShown", showing,
                     {A::FileExport, A::FileExportHelp, A::FilePublish, A::FilePrint, A::FilePdf, A::EditNewEntry, A::EditProperties, A::EditSearch, A::FileExportHtml}},
        EnablingCase{"structuredBookShown", [] { auto s = showing(); s.structured = true; return s; },
                     {A::FileExport, A::FileExportHelp, A::FilePublish, A::FilePrint, A::FilePdf, A::EditNewEntry, A::EditNewSubEntry, A::EditProperties,
                      A::EditSearch, A::FileExportHtml}},
        EnablingCase{"nodeSelected", [] { auto s = showing(); s.selectedNodes = 1; return s; },
                     {A::FileExport, A::FileExportHelp, A::FilePublish, A::FilePrint, A::FilePdf, A::EditNewEntry, A::EditProperties, A::EditDeleteEntry,
                      A::EditSearch, A::FileExportHtml}},
        EnablingCase{"readOnlyBook_copyFollowsCanCopyAlone",
                     [] {
                         // A read-only structured book with a selected node: the expected set
                         // keeps Properties, search, HTML export, print and copy, and drops new
                         // entry, sub-entry, delete, export, cut and paste.
                         auto s = editing(showing());
                         s.canChange = s.canExport = false;
                         s.structured = true;
                         s.selectedNodes = 1;
                         return s;
                     },
                     {A::EditProperties, A::EditSearch, A::FileExportHtml, A::FilePrint, A::EditCopy}},
        EnablingCase{"noCopyBook",
                     [] { auto s = editing(showing()); s.canCopy = false; return s; },
                     {A::FileExport, A::FileExportHelp, A::FilePublish, A::FilePrint, A::FilePdf, A::EditNewEntry, A::EditProperties, A::EditSearch, A::FileExportHtml,
                      A::EditPaste, A::EditCut}},
        EnablingCase{"searchFieldWithSelection_bookViewHidden",
                     [] { auto s = editing(showing()); s.bookViewVisible = false; s.clipboardHasText = false; return s; },
                     {A::EditSearch, A::FileExportHtml, A::EditCut, A::EditCopy}},
        EnablingCase{"editWithoutSelection_pasteOnly",
                     [] { auto s = editing(showing()); s.textSelected = false; s.bookViewVisible = false; return s; },
                     {A::EditSearch, A::FileExportHtml, A::EditPaste}},
        EnablingCase{"noCurrentBook_noClipboardCommands", [] { return editing(libraryWithBooks()); }, {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"focusOutsideEdits_noClipboardCommands",
                     [] { auto s = editing(showing()); s.focusInTextEdit = false; s.bookViewVisible = false; return s; },
                     {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"bookViewWithoutBook_nothingOnTheBook",
                     [] { auto s = libraryWithBooks(); s.bookViewVisible = true; s.selectedNodes = 1; return s; },
                     {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"undoFollowsTheRecordedDeleteAlone",
                     [] { auto s = libraryWithBooks(); s.canUndoDelete = true; return s; },
                     {A::EditSearch, A::FileExportHtml, A::EditUndo}},
        EnablingCase{"backNeedsTwo", [] { auto s = libraryWithBooks(); s.backCount = 1; return s; }, {A::EditSearch, A::FileExportHtml}},
        EnablingCase{"backAndForward",
                     [] { auto s = libraryWithBooks(); s.backCount = 2; s.forwardCount = 1; return s; },
                     {A::EditSearch, A::FileExportHtml, A::BrowseBack, A::BrowseForward}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActionEnablingTest, ticksFollowTheView)
{
    ActionState s;
    s.toolbarVisible = true;
    s.showCaptions = true;
    ActionStates a = evaluateActions(s);
    EXPECT_TRUE(a.checked(A::ToolbarStandard));
    EXPECT_FALSE(a.checked(A::ToolbarLargeIcons));
    EXPECT_TRUE(a.checked(A::ToolBarShowCaptions));
    EXPECT_FALSE(a.checked(A::BookList));
    // Assigning {} resets every field, so the second half sees only largeIcons and
    // libraryPaneVisible.
    s = {};
    s.largeIcons = s.libraryPaneVisible = true;
    a = evaluateActions(s);
    EXPECT_FALSE(a.checked(A::ToolbarStandard));
    EXPECT_TRUE(a.checked(A::ToolbarLargeIcons));
    EXPECT_TRUE(a.checked(A::BookList));
    // Without a structured book only "Neuer Untereintrag" is out of sight.
    for (const ActionInfo &info : actionTable())
        EXPECT_EQ(a[info.id].visible, info.id != A::EditNewSubEntry) << info.name;
    // The sub-entry action becomes visible only once a current book is also structured.
    s.hasCurrentBook = s.structured = true;
    EXPECT_TRUE(evaluateActions(s)[A::EditNewSubEntry].visible);
}

TEST(ActionEnablingTest, takeBook_authorCopyIgnoresRestrictions)
{
    Book book;
    // All three restrictions are set, so the first takeBook must copy them as false.
    book.mayChange = book.mayCopy = book.mayExport = false;
    ActionState s;
    s.takeBook(&book);
    EXPECT_TRUE(s.hasCurrentBook);
    EXPECT_FALSE(s.canChange || s.canCopy || s.canExport);
    // With authorCopy set, the same book grants all three rights despite its restrictions.
    book.authorCopy = true;
    s.takeBook(&book);
    EXPECT_TRUE(s.canChange && s.canCopy && s.canExport);
    // Passing null clears the current book along with its rights.
    s.takeBook(nullptr);
    EXPECT_FALSE(s.hasCurrentBook || s.canChange);
}

TEST(ActionEnablingTest, insertModeText)
{
    EXPECT_EQ(insertModeText(true), "EINF");
    // insertModeText returns CP1252 bytes, so it is converted before being compared with the UTF-8
    // literal.
    EXPECT_EQ(cp1252ToUtf8(insertModeText(false)), "ÜB");
}

namespace {

// Expected texts for one action; an icon of -1 means no picture, in which case iconName must be
// empty.
struct ActionText {
    A id;
    const char *category, *caption, *hint, *shortcut; // UTF-8 here, to check the byte escapes
    int icon;
};

// Must list each action exactly once: its size is checked against kActionCount and the names are
// checked for uniqueness.
const ActionText kExpected[] = {
    {A::FileNewBook, "File", "Neues Buch", "Neues Buch anlegen", "", 0},
    {A::FileOpen, "File", "Buch hinzufügen", "Buch der Bibiliothek hinzufügen", "Ctrl+O", 3},
    {A::FileDelete, "File", "Buch löschen", "Buch aus der Bibliothek löschen", "", -1},
    {A::FileSaveAll, "File", "Speichern", "Alle Daten Speichern", "Ctrl+S", 8},
    {A::FileImport, "File", "Importieren", "Daten importieren", "", -1},
    {A::FileInternet, "File", "Aktualisieren", "Bücher aktualisieren", "", 1},
    {A::FilePublish, "File", "Publizieren", "Buch publizieren", "", -1},
    {A::EditProperties, "Edit", "Eigenschaften ...", "", "", 9},
    {A::FileExport, "File", "Speichern unter...", "", "", 8},
    {A::FileExportHelp, "File", "Hilfe-Quelltext exportieren...", "", "", -1},
    {A::FileExportHtml, "File", "Als HTML-Website exportieren...", "Die Bibliothek als verlinkte Website speichern", "", -1},
    {A::FilePrint, "File", "Drucken...", "Eintrag oder Buch drucken", "Ctrl+P", -1},
    {A::FilePdf, "File", "Als PDF speichern...", "Eintrag oder Buch als PDF speichern", "", -1},
    {A::FileQuit, "File", "Beenden", "Programm beenden", "Alt+F4", 10},
    {A::EditNewEntry, "Edit", "Neuer Eintrag", "Legt einen neuen Bucheintrag an", "", 4},
    {A::EditNewSubEntry, "Edit", "Neuer Untereintrag", "", "", -1},
    {A::EditDeleteEntry, "Edit", "Eintrag löschen", "Löscht einen Bucheintrag", "", 5},
    {A::EditUndo, "Edit", "Rückgängig", "Stellt den zuletzt gelöschten Eintrag wieder her", "Ctrl+Z", -1},
    {A::EditCut, "Edit", "Ausschneiden", "", "Ctrl+X", -1},
    {A::EditCopy, "Edit", "Kopieren", "", "Ctrl+C", -1},
    {A::EditPaste, "Edit", "Einfügen", "", "Ctrl+V", -1},
    {A::EditSearch, "Edit", "Suchen", "Bücher durchsuchen", "Ctrl+F", 2},
    {A::EditSetup, "File", "Einstellungen...", "Einstellungen für dieses Buch", "", -1},
    {A::BrowseBack, "Browse", "Zurück", "Zurückblättern", "", 6},
    {A::BrowseForward, "Browse", "Vorwärts", "Vorwärtsblättern", "", 7},
    {A::ToolbarStandard, "ToolBar", "Standard", "", "", -1},
    {A::ToolbarLargeIcons, "ToolBar", "Große Symbole", "", "", -1},
    {A::ToolBarShowCaptions, "ToolBar", "Beschriftung", "", "", -1},
    {A::BookList, "ToolBar", "Bibliothek", "", "", -1},
    {A::About, "", "Über...", "", "", -1},
};

// Renders a menu as captions joined by " | ", with "-" for separators and " (hidden)" for items
// not shown. A MenuItem's own caption takes precedence over its action's caption.
std::string menuText(std::span<const MenuItem> items)
{
    std::string out;
    for (const MenuItem &m : items) {
        if (!out.empty())
            out += " | ";
        if (m.separator)
            out += "-";
        else
            out += cp1252ToUtf8(m.caption ? m.caption : actionInfo(m.action).caption) + (m.shown ? "" : " (hidden)");
    }
    return out;
}

} // namespace

TEST(ActionTableTest, everyActionAsTheUserKnowsIt)
{
    // ASSERT stops here if the sizes differ, before the loop checks actions one by one.
    ASSERT_EQ(std::size(kExpected), kActionCount);
    std::set<std::string> names;
    for (const ActionText &e : kExpected) {
        const ActionInfo &info = actionInfo(e.id);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.category, std::string(e.category));
        EXPECT_EQ(cp1252ToUtf8(info.caption), e.caption);
        EXPECT_EQ(cp1252ToUtf8(info.hint), e.hint);
        EXPECT_EQ(info.shortcut, std::string(e.shortcut));
        EXPECT_EQ(info.icon, e.icon);
        EXPECT_EQ(std::string(info.iconName).empty(), e.icon < 0);
        // insert(...).second is false for a name seen before, which fails the uniqueness check.
        EXPECT_TRUE(names.insert(info.name).second);
    }
    // Pictures shared by two actions share their theme name.
    EXPECT_STREQ(actionInfo(A::FileExport).iconName, actionInfo(A::FileSaveAll).iconName);
}

TEST(ActionTableTest, menusAndToolbar)
{
    // No action in kExpected has the caption "Alles Speichern" or "Neu...", so such texts can only
    // come from the menu items' own captions.
    EXPECT_EQ(menuText(bookMainMenu()),
              "Neu... | Buch hinzufügen | Entfernen... | Alles Speichern | Speichern unter... | "
              "Hilfe-Quelltext exportieren... | Als HTML-Website exportieren... | Drucken... | Als PDF speichern... | Import-Assistent... | - | Aktualisieren | Publizieren | - | "
              "Eigenschaften ... | - | Kiv! Beenden");
    EXPECT_EQ(menuText(editMainMenu()),
              "Neuer Eintrag | Neuer Untereintrag | Eintrag löschen | Rückgängig | - | Ausschneiden | Kopieren | "
              "Einfügen | - | Suchen | - | Einstellungen...");
    EXPECT_EQ(menuText(standardToolBar()),
              "Neues Buch | Aktualisieren | - | Neuer Eintrag | Eintrag löschen | - | Zurück | Vorwärts | Suchen");
    EXPECT_EQ(menuText(bookButtonMenu()), "Eigenschaften ... | Publizieren | Buch löschen");
    EXPECT_EQ(menuText(entryTreeMenu()), "Neuer Eintrag | Neuer Untereintrag | Eintrag löschen");
    EXPECT_EQ(menuText(categoryBarMenu()), "Neues Buch");
}
