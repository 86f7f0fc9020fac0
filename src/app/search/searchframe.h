#pragma once

#include "core/engine/entryid.h"
#include "core/search/librarysearch.h"

#include <QFrame>

#include <functional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// The search bar above the book view: a header with the search text, the scope button and
// "Start !", and below it the hits as rows of book name and entry title, or the message that
// nothing was found. It neither owns the library nor knows the main window:
//
//     auto *search = new SearchFrame(this);
//     search->setLexicon(lexicon);
//     search->setCurrentBookSource([this] { return lexiconFrame->currentBook(); });
//     connect(search, &SearchFrame::openHit, this, [this](core::EntryID id, const std::string &text) {
//         goToTopic(id, false);
//         highlightSearchText(text);
//     });
//     connect(search, &SearchFrame::closed, splitter, &QWidget::hide);
//     // "Suchen": search->show(); search->focusSearchText();
//
// Rows, search text and scope survive hiding and showing.
class SearchFrame : public QFrame {
    Q_OBJECT

public:
    using CurrentBookFn = std::function<core::Book *()>;

    explicit SearchFrame(QWidget *parent = nullptr);
    ~SearchFrame() override;

    void setLexicon(core::Lexicon *lexicon) { m_lexicon = lexicon; }
    // Asked at every search and every opening of the scope menu, so the scopes follow the book
    // the book view shows at that moment; may answer null.
    void setCurrentBookSource(CurrentBookFn source) { m_currentBook = std::move(source); }

    // Puts the keyboard focus into the search text with the text selected.
    void focusSearchText();

    // Runs the search for the text of the edit ("Start !" and Enter in the edit).
    void startButtonClick();
    // Chooses where the next search looks and names it on the scope button.
    void setScope(core::SearchScope scope);
    core::SearchScope scope() const { return m_scope; }
    // The last search text, upper-cased ("a" to "z"), as handed to openHit.
    const std::string &searchText() const { return m_searchText; }
    // How many entries matched in the last search, also beyond the 101 listed rows.
    std::size_t lastMatchCount() const { return m_lastMatches; }

    QLineEdit *searchEdit() const { return m_edit1; }
    QToolButton *scopeButton() const { return m_searchWhere; }
    QMenu *scopeMenu() const { return m_searchWhereMenu; }
    QAction *allBooksAction() const { return m_searchAllBooks; }
    QAction *categoryAction() const { return m_searchCurrentSection; }
    QAction *bookAction() const { return m_searchCurrentBook; }
    QPushButton *startButton() const { return m_startButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QTreeWidget *resultList() const { return m_listView1; }
    QLabel *noHitsLabel() const { return m_label2; }

signals:
    // The user selected a hit: the main window shows the entry (an ordinary visit of the
    // history) and marks the search text in it.
    void openHit(kiv::core::EntryID id, const std::string &searchText);
    // The close button hid the bar; the main window hides the splitter below it.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void searchWhereClick();
    void searchWhereMenuPopup();
    void listView1Change();
    void listView1Click();
    void openSelectedHit();
    void showRows(const core::SearchResult &result);
    core::Book *currentBook() const;

    core::Lexicon *m_lexicon = nullptr;
    CurrentBookFn m_currentBook;
    core::SearchScope m_scope = core::SearchScope::AllBooks;
    std::string m_searchText;
    std::size_t m_lastMatches = 0;
    bool m_filling = false; // rows being replaced: selection changes open nothing
    // A click that also changed the selection has opened its hit already.
    unsigned m_selectionSerial = 0;
    unsigned m_selectionSerialAtPress = 0;

    QWidget *m_panel1 = nullptr;
    QLabel *m_image1 = nullptr;
    QLabel *m_label1 = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QToolButton *m_searchWhere = nullptr;
    QPushButton *m_startButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QFrame *m_bevel1 = nullptr;
    QTreeWidget *m_listView1 = nullptr;
    QLabel *m_label2 = nullptr;
    QWidget *m_messageBox = nullptr;
    QMenu *m_searchWhereMenu = nullptr;
    QAction *m_searchAllBooks = nullptr;
    QAction *m_searchCurrentSection = nullptr;
    QAction *m_searchCurrentBook = nullptr;
};

} // namespace kiv::app
