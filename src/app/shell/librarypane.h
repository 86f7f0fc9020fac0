#pragma once

#include "core/shell/librarypane.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDropEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolBox;
class QToolButton;
class QWidget;

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// The library pane on the left of the main window: a header with "Bibliothek" and a close
// button, the "Loading..." caption with its progress bar while the library is read, then the
// category bar with one group per category and a button per book, or the empty-library hint.
// The grouping and order come from core::LibraryPane; this widget only mirrors it and reports
// clicks, pop-ups and dropped entries to the main window.
class LibraryPane : public QFrame {
    Q_OBJECT

public:
    // Whether a drag over a book's button may drop there.
    using DropCheck = std::function<bool(core::Book *target, const QDropEvent &event)>;

    explicit LibraryPane(QWidget *parent = nullptr);

    const core::LibraryPane &model() const { return m_model; }

    // Before the load: "Loading..." and the progress bar; afterwards the category bar.
    void setProgress(int done, int total);
    void showCategoryBar();
    bool isLoading() const;

    // AddBookButton: one button more, in the group of the book's category.
    void addBookButton(core::Book *book);
    // RebuildLibraryPane: every group and button anew, the open group open again by caption.
    void rebuild(const core::Lexicon &lexicon);
    // Opens the group holding the book's button; a book without a button changes nothing.
    void openGroupOf(const core::Book *book);
    // The caption of the open group, or nothing when no group is open.
    std::optional<std::string> openCaption() const;

    void setDropCheck(DropCheck check) { m_dropCheck = std::move(check); }

    QToolBox *categoryBar() const { return m_categoryBar; }
    QWidget *emptyHint() const { return m_emptyHint; }
    QPushButton *emptyHintButton() const { return m_emptyHintButton; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *loadingLabel() const { return m_loadingLabel; }
    QToolButton *closeButton() const { return m_closeButton; }
    // The button of a book, or nullptr.
    QPushButton *bookButton(const core::Book *book) const;
    // The buttons of one group, top to bottom.
    std::vector<QPushButton *> groupButtons(int group) const;

signals:
    void bookClicked(kiv::core::Book *book);
    void bookContextMenu(kiv::core::Book *book, const QPoint &globalPos);
    void categoryBarContextMenu(const QPoint &globalPos);
    void newBookRequested();
    void closeRequested();
    void entryDropped(kiv::core::Book *target);

private:
    friend class BookButton;
    QWidget *makeGroupPage();
    QPushButton *makeButton(core::Book *book, QWidget *page);
    void syncEmptyHint();
    bool mayDrop(core::Book *book, const QDropEvent &event) const { return m_dropCheck && m_dropCheck(book, event); }

    core::LibraryPane m_model;
    DropCheck m_dropCheck;
    bool m_rebuilding = false;

    QLabel *m_caption = nullptr;
    QToolButton *m_closeButton = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QToolBox *m_categoryBar = nullptr;
    QWidget *m_emptyHint = nullptr;
    QPushButton *m_emptyHintButton = nullptr;
};

} // namespace kiv::app
