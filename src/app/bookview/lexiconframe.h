#pragma once

#include "app/topic/helppanel.h"
#include "core/engine/entryid.h"
#include "core/engine/status.h"
#include "core/shell/navigationhistory.h"

#include <QFrame>
#include <QModelIndex>

#include <functional>
#include <memory>
#include <string>

class QCalendarWidget;
class QLabel;
class QMenu;
class QSplitter;
class QTreeView;

namespace kiv::core {
class Book;
class Entry;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

class EntryTreeModel;
class FormatBar;
class NewLinkForm;

// The book view: a header with the book's picture and name, the entry tree on the left, the topic
// panel on the right and the formatting bar over the panel while an entry is edited. It answers
// the panel's requests with the library's entries and keeps the navigation history.
//
// The frame does not own the library; it reports to the main window through signals (status bar
// texts, the entry and book commands that a key or a double click asks for).
class LexiconFrame : public QFrame {
    Q_OBJECT

public:
    // Shows the insert-link dialog; true when the user accepted it. Tests put their own here.
    using RunLinkDialogFn = std::function<bool(NewLinkForm &form)>;

    explicit LexiconFrame(QWidget *parent = nullptr);
    ~LexiconFrame() override;

    void setLexicon(core::Lexicon *lexicon) { m_lexicon = lexicon; }
    core::Lexicon *lexicon() const { return m_lexicon; }

    // Shows the entries of a book (rebuilding the tree) without selecting one; nothing happens
    // when it is the current book already. The book must belong to the library.
    void setBook(core::Book *book);
    core::Book *currentBook() const { return m_currentBook; }

    // The existing node of an entry: invalid for an entry below a node that was never expanded.
    QModelIndex findNode(core::EntryID id) const;
    // Appends the entry to the current book and gives it a node, which becomes the focused and
    // selected node (a collapsed parent is expanded), so the panel shows it.
    core::Status addEntry(std::unique_ptr<core::Entry> entry);
    // After the entry was deleted or moved away: takes its node (and those below) out of the tree.
    void removeNode(core::EntryID id);
    // After deleted entries came back: puts the node of `id` (and those below) back at its place
    // and returns it, its parents expanded.
    QModelIndex restoreNode(core::EntryID id);
    // The node of an entry, its parents expanded first; invalid when the tree has none for it.
    QModelIndex revealNode(core::EntryID id);
    // Focuses and selects a node, which shows its entry in the topic panel.
    void selectNode(const QModelIndex &node);
    core::EntryID focusedEntryId() const;
    int topLevelCount() const;

    QTreeView *topicsView() const { return m_topicsView; }
    EntryTreeModel *treeModel() const { return m_model; }
    HelpPanel *helpPanel() const { return m_helpPanel1; }
    FormatBar *formatBar() const { return m_formatBar; }
    QWidget *emptyPanel() const { return m_emptyPanel; }
    QLabel *headerLabel() const { return m_headerLabel; }
    QLabel *bookImage() const { return m_image1; }
    // Made on the first use of the calendar button.
    QCalendarWidget *calendar() const { return m_calendar; }

    core::NavigationHistory &history() { return m_history; }
    const core::NavigationHistory &history() const { return m_history; }

    int treeWidth() const;
    void setTreeWidth(int width);
    // The main window's entry menu, shown as the tree's context menu.
    void setEntryMenu(QMenu *menu) { m_entryMenu = menu; }
    void setLinkDialogRunner(RunLinkDialogFn run) { m_runLinkDialog = std::move(run); }

    // What the status bar shows in panel 3 for the link under the mouse; empty: the clock.
    const std::string &statusText() const { return m_statusText; }
    EditMode calendarMode() const { return m_calendarMode; }

    // The topic panel's events. A request without a sender comes from an entry-title tag inside
    // a rendering and only gets the title.
    void helpPanel1TopicRequest(HelpPanel *sender, core::EntryID id, std::string &caption, std::string &text);
    // Also called by the main window to store the entry being edited before it saves all books.
    void helpPanel1TopicSave(HelpPanel *sender, core::EntryID id, const std::string &caption,
                             const std::string &text);
    void helpPanel1TitleChange();
    void helpPanel1MouseOverLink(const std::string &hyperlink);
    void helpPanel1SelectionChange();
    void helpPanel1Editing(EditMode mode);

    // The formatting bar's buttons.
    void entryTypeClick();
    void titel1Click();
    void eintrag1Click();
    void alignLeftClick();
    void alignCenterClick();
    void alignRightClick();
    void bulletClick();
    void italicClick();
    void boldClick();
    void toolButton2Click(); // calendar
    void toolButton3Click(); // insert link
    void monthCalendar1DblClick();
    void monthCalendar1Exit();

signals:
    // Status bar panel 1 (entry position) or 3 (link target).
    void statusPanelText(int panel, const QString &text, Qt::Alignment alignment);
    // The Insert and Delete keys in the tree of a book that can be changed.
    void editNewEntryRequested();
    void editDeleteEntryRequested();
    // A double click on the header, the book's name or its picture.
    void editPropertiesRequested();
    // The topic panel stored an entry's text (and maybe its title).
    void entryTextSaved(core::EntryID id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void frameResize();
    void topicsViewChange();
    void setEntryKind(int kind); // 1 heading, 0 ordinary entry, -1 toggle
    void afterFormatting();
    void updateEmptyPanel();
    void updateHeaderLabel();
    void focusNode(const QModelIndex &node);

    core::Lexicon *m_lexicon = nullptr;
    core::Book *m_currentBook = nullptr;
    core::NavigationHistory m_history;
    EditMode m_calendarMode = EditMode::NotEditing;
    std::string m_statusText;
    // Set while the frame tells the panel to show an entry, so that the selection changes this
    // causes do not start another show.
    bool m_showingTopic = false;
    // Depth of the panel's request and save events in progress: a book switch inside one must not
    // make the panel show another topic in the middle of its own.
    int m_panelEventDepth = 0;

    QWidget *m_panel1 = nullptr;
    QLabel *m_image1 = nullptr;
    QLabel *m_headerLabel = nullptr;
    FormatBar *m_formatBar = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeView *m_topicsView = nullptr;
    EntryTreeModel *m_model = nullptr;
    HelpPanel *m_helpPanel1 = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QLabel *m_label1 = nullptr;
    QFrame *m_calendarBox = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QMenu *m_entryMenu = nullptr;
    RunLinkDialogFn m_runLinkDialog;
    int m_treeWidth = 202;
};

} // namespace kiv::app
