/*
 * Exercises the search frame over a lexicon of four small books. A search takes the edit's text
 * and scans the books the chosen scope admits. It fills a two-column list sorted by book and title
 * and opens the first hit through openHit. The fixture records every openHit and lets each test
 * set the current book, which the frame asks for at search time. It shows the frame so that
 * visibility, focus and mouse clicks behave as on screen, and parameterized tables cover the
 * no-hits message and the three scopes.
 */
#include "app/search/searchframe.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "support/casename.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;
using kiv::app::SearchFrame;
using kiv::core::SearchScope;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// One openHit emission: the entry's id and the text sent with it, which is the upper-cased search
// text.
struct Hit {
    core::EntryID id = 0;
    std::string text;
};

// Four books in slot order "beta", "Alpha" (both "Obst"), "Zoo", "Äpfel" (both "Tiere"); the
// display order is Alpha, beta, Zoo, Äpfel.
class SearchFrameTest : public ::testing::Test {
protected:
    SearchFrameTest()
    {
        addBook("beta", "Obst", 1, {{"Birne", "ein Haus"}});
        addBook("Alpha", "Obst", 2, {{"Zaun", "vor dem haus"}, {"Hausbau", "Haus"}, {"\xC4pfel", "rot<BR>gr\xFCn"}});
        addBook("Zoo", "Tiere", 3, {{"Haus?", "x"}});
        addBook("\xC4pfel", "Tiere", 4, {{"Affenhaus", ""}});
        m_frame.setLexicon(&m_lexicon);
        // m_current is read through this lambda at every search, so a test can change it later and
        // the scope follows.
        m_frame.setCurrentBookSource([this] { return m_current; });
        QObject::connect(&m_frame, &SearchFrame::openHit, [this](core::EntryID id, const std::string &text) {
            m_hits.push_back({id, text});
        });
        // A real size and show give rows the geometry that visualItemRect and mouse clicks need,
        // and make isVisible meaningful.
        m_frame.resize(600, 300);
        m_frame.show();
    }

    // Slots follow call order: beta is slot 0, Alpha 1, Zoo 2, the last book 3. Entries keep their
    // order for idOf, and a failed addEntry fails the test without stopping it.
    core::Book &addBook(const std::string &name, const std::string &category, int symbol,
                        const std::vector<std::pair<std::string, std::string>> &entries)
    {
        auto book = std::make_unique<core::Book>();
        book->name = name;
        book->category = category;
        book->symbol = symbol;
        for (const auto &[title, text] : entries) {
            auto entry = book->makeEntry();
            entry->title = title;
            entry->text = text;
            EXPECT_TRUE(book->addEntry(std::move(entry)).ok());
        }
        return m_lexicon.addBook(std::move(book));
    }

    void search(const QString &text)
    {
        m_frame.searchEdit()->setText(text);
        m_frame.startButtonClick();
    }

    // "Buch|Eintrag" per row, in the list's order.
    std::vector<QString> rows() const
    {
        std::vector<QString> out;
        QTreeWidget *list = m_frame.resultList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1));
        return out;
    }

    // Example: idOf(1, 1) is Alpha's second entry, Hausbau, which is the first row of the "haus"
    // search.
    core::EntryID idOf(int slot, int index) const { return m_lexicon.book(slot)->idOfIndex(index); }

    // Declared before m_frame, so the frame is destroyed first and never outlives the lexicon it
    // points at.
    core::Lexicon m_lexicon;
    core::Book *m_current = nullptr;
    SearchFrame m_frame;
    std::vector<Hit> m_hits;
};

TEST_F(SearchFrameTest, hitsAreSortedByBookThenTitleAndTheFirstIsOpenedAtOnce)
{
    // Titles and texts both match: Birne by its text, Zaun by lower-case text, Hausbau, "Haus?"
    // and Affenhaus by title. Rows sort by book display order and then by title, so Hausbau comes
    // before Zaun.
    search(QStringLiteral("haus"));
    EXPECT_EQ(rows(), (std::vector<QString>{"Alpha|Hausbau", "Alpha|Zaun", "beta|Birne", "Zoo|Haus?", "Äpfel|Affenhaus"}));
    QTreeWidget *list = m_frame.resultList();
    EXPECT_EQ(list->headerItem()->text(0), "Buch");
    EXPECT_EQ(list->headerItem()->text(1), "Eintrag");
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());

    // Only the first row is opened, once, with the upper-cased text, and the list has the focus.
    ASSERT_EQ(m_hits.size(), 1u);
    EXPECT_EQ(m_hits[0].id, idOf(1, 1));
    EXPECT_EQ(m_hits[0].text, "HAUS");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(m_frame.noHitsLabel()->isVisible());
    EXPECT_TRUE(list->hasFocus() || !QApplication::focusWindow()); // offscreen may give no focus
}

TEST_F(SearchFrameTest, selectingAndClickingRowsOpensEachHitOnce)
{
    search(QStringLiteral("haus"));
    m_hits.clear();
    QTreeWidget *list = m_frame.resultList();
    // Making row 2, beta|Birne, current opens it once on its own, with no click needed.
    list->setCurrentItem(list->topLevelItem(2));
    ASSERT_EQ(m_hits.size(), 1u);
    EXPECT_EQ(m_hits[0].id, idOf(0, 0));

    // A click on another row opens it once; a click on the selected row opens it again, so the
    // user gets back to the hit after moving elsewhere.
    const QRect rect3 = list->visualItemRect(list->topLevelItem(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect3.center());
    ASSERT_EQ(m_hits.size(), 2u);
    EXPECT_EQ(m_hits[1].id, idOf(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect3.center());
    ASSERT_EQ(m_hits.size(), 3u);
    EXPECT_EQ(m_hits[2].id, idOf(2, 0));
}

TEST_F(SearchFrameTest, rowOfAnEntryDeletedSinceTheSearchOpensNothing)
{
    search(QStringLiteral("haus"));
    m_hits.clear();
    // The flags are set after the search, so the rows remain; opening checks them again, so those
    // rows emit nothing while row 3 still opens.
    m_lexicon.book(0)->entryAt(0)->deleted = true; // beta|Birne, row 2
    m_lexicon.book(3)->removed = true;             // Äpfel|Affenhaus, row 4
    QTreeWidget *list = m_frame.resultList();
    list->setCurrentItem(list->topLevelItem(2));
    list->setCurrentItem(list->topLevelItem(4));
    EXPECT_TRUE(m_hits.empty());
    list->setCurrentItem(list->topLevelItem(3));
    ASSERT_EQ(m_hits.size(), 1u);
    EXPECT_EQ(m_hits[0].id, idOf(2, 0));
}

struct MessageCase {
    const char *name;
    QString typed;
};

class SearchFrameMessageTest : public SearchFrameTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SearchFrameMessageTest, nothingFoundShowsTheTypedTextAsTyped)
{
    search(QStringLiteral("haus")); // a list first: the message must replace it
    m_hits.clear();
    // The empty case shows that an empty search finds nothing instead of listing everything.
    search(GetParam().typed);
    EXPECT_FALSE(m_frame.resultList()->isVisible());
    EXPECT_EQ(m_frame.resultList()->topLevelItemCount(), 0);
    ASSERT_TRUE(m_frame.noHitsLabel()->isVisible());
    EXPECT_EQ(m_frame.noHitsLabel()->text(), "keine Fundstellen für \"" + GetParam().typed + "\"");
    // Plain text keeps typed markup such as <b> from being rendered.
    EXPECT_EQ(m_frame.noHitsLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(m_hits.empty());
}

// The last argument names each instance after its case, so a failure reads as
// Cases/SearchFrameMessageTest.nothingFoundShowsTheTypedTextAsTyped/markupStaysText.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFrameMessageTest,
    ::testing::Values(MessageCase{"empty", ""}, MessageCase{"sharpSIsNotSs", QStringLiteral("Stra\u00DFe")},
                      MessageCase{"markupStaysText", QStringLiteral("<b>nichts</b>")},
                      // No book can hold the arrow; it must not turn into a "?" that matches "Haus?".
                      MessageCase{"notInCodePage", QStringLiteral("Haus\u2192")}),
    [](const auto &info) { return std::string(info.param.name); });

struct ScopeCase {
    const char *name;
    SearchScope scope;
    int currentSlot; // -1: no current book
    std::vector<QString> rows;
};

class SearchFrameScopeTest : public SearchFrameTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(SearchFrameScopeTest, scopeFollowsTheCurrentBookAtSearchTime)
{
    m_frame.setScope(GetParam().scope);
    // With slot -1 the lexicon yields no book, and that is what the frame gets as the current one.
    m_current = m_lexicon.book(GetParam().currentSlot);
    // Upper-case input gives the same rows as "haus" does, since matching ignores case.
    search(QStringLiteral("HAUS"));
    EXPECT_EQ(rows(), GetParam().rows);
}

// Category and Book with no current book give no rows, and only AllBooks still searches. Beta's
// category Obst also holds Alpha, so both books appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFrameScopeTest,
    ::testing::Values(
        ScopeCase{"categoryOfBeta", SearchScope::Category, 0, {"Alpha|Hausbau", "Alpha|Zaun", "beta|Birne"}},
        ScopeCase{"categoryOfZoo", SearchScope::Category, 2, {"Zoo|Haus?", "Äpfel|Affenhaus"}},
        ScopeCase{"bookAlpha", SearchScope::Book, 1, {"Alpha|Hausbau", "Alpha|Zaun"}},
        ScopeCase{"categoryWithoutBook", SearchScope::Category, -1, {}},
        ScopeCase{"bookWithoutBook", SearchScope::Book, -1, {}},
        ScopeCase{"allWithoutBook", SearchScope::AllBooks, -1,
                  {"Alpha|Hausbau", "Alpha|Zaun", "beta|Birne", "Zoo|Haus?", "Äpfel|Affenhaus"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchFrameTest, scopeMenuOffersBookAndCategoryOnlyWithACurrentBook)
{
    QMenu *menu = m_frame.scopeMenu();
    // Emitting aboutToShow by hand makes the frame update its actions without opening the menu.
    emit menu->aboutToShow();
    EXPECT_TRUE(m_frame.allBooksAction()->isVisible());
    EXPECT_EQ(m_frame.allBooksAction()->text(), "in allen Büchern");
    EXPECT_FALSE(m_frame.categoryAction()->isVisible());
    EXPECT_FALSE(m_frame.bookAction()->isVisible());
    EXPECT_EQ(m_frame.scopeButton()->text(), "in allen Büchern");

    // "&" would be read as a shortcut mark; it shows as typed.
    core::Book &shop = addBook("Kraut & R\xFC" "ben", "Obst & Gem\xFCse", 0, {});
    m_current = &shop;
    emit menu->aboutToShow();
    ASSERT_TRUE(m_frame.bookAction()->isVisible());
    EXPECT_EQ(m_frame.bookAction()->text(), "nur im Buch \"Kraut && Rüben\"");
    EXPECT_EQ(m_frame.categoryAction()->text(), "nur in der Kategorie \"Obst && Gemüse\"");

    // Triggering an action sets the scope and names the button after the current book's category
    // or name at that moment.
    m_frame.categoryAction()->trigger();
    EXPECT_EQ(m_frame.scope(), SearchScope::Category);
    EXPECT_EQ(m_frame.scopeButton()->text(), "in \"Obst && Gemüse\"");
    m_frame.bookAction()->trigger();
    EXPECT_EQ(m_frame.scopeButton()->text(), "in \"Kraut && Rüben\"");

    // The caption names the book of the moment of choosing; the search uses the current one.
    m_current = m_lexicon.book(2);
    search(QStringLiteral("haus"));
    EXPECT_EQ(rows(), (std::vector<QString>{"Zoo|Haus?"}));
    EXPECT_EQ(m_frame.scopeButton()->text(), "in \"Kraut && Rüben\"");

    // Going back to all books drops any name from the caption.
    m_frame.allBooksAction()->trigger();
    EXPECT_EQ(m_frame.scope(), SearchScope::AllBooks);
    EXPECT_EQ(m_frame.scopeButton()->text(), "in allen Büchern");
}

TEST_F(SearchFrameTest, listHoldsTheFirst101MatchesInScanOrder)
{
    // Titles E149 down to E000 are added in that order, so the scan meets E149 first.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 149; i >= 0; --i)
        entries.push_back({QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')).toStdString(), "Treffer"});
    addBook("Gro\xDF", "", 5, entries);
    search(QStringLiteral("treffer"));
    // 150 entries match, but only the first 101 scanned are kept, E149 down to E049. Sorting by
    // title then puts E049 first and E149 last.
    ASSERT_EQ(m_frame.resultList()->topLevelItemCount(), 101);
    EXPECT_EQ(m_frame.lastMatchCount(), 150u);
    EXPECT_EQ(rows().front(), "Groß|E049");
    EXPECT_EQ(rows().back(), "Groß|E149");
}

TEST_F(SearchFrameTest, umlautsIgnoreCase_andTheMarkedTextIsUpperCasedAlike)
{
    // Mixed-case input with a lower-case umlaut finds the title written with a capital one;
    // searchText gives the upper-cased form sent as hit text.
    search(QStringLiteral("äPFEL"));
    EXPECT_EQ(rows(), (std::vector<QString>{"Alpha|Äpfel"}));
    EXPECT_EQ(m_frame.searchText(), "\xC4PFEL");
}

TEST_F(SearchFrameTest, enterInTheEditSearchesAndTheCloseButtonHides)
{
    QSignalSpy closed(&m_frame, &SearchFrame::closed);
    m_frame.searchEdit()->setText(QStringLiteral("br"));
    // Only Alpha's third entry holds "br", inside its "<BR>" markup, so texts are scanned with
    // their tags.
    QTest::keyClick(m_frame.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(rows(), (std::vector<QString>{"Alpha|Äpfel"}));
    EXPECT_EQ(m_frame.searchText(), "BR");
    // The edit got its own colour and the pointer its own shape back after the scan.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_frame.searchEdit()->palette().color(QPalette::Base), QLineEdit().palette().color(QPalette::Base));

    // Closing hides the frame and emits closed exactly once.
    m_frame.closeButton()->click();
    EXPECT_FALSE(m_frame.isVisible());
    EXPECT_EQ(closed.count(), 1);
    // Rows and scope survive hiding.
    m_frame.show();
    EXPECT_EQ(rows(), (std::vector<QString>{"Alpha|Äpfel"}));
}

} // namespace
