#pragma once

#include "linkopener.h"

#include "core/engine/entryid.h"
#include "core/topic/richtext.h"

#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace kiv::app {

class HelpRichEdit;
enum class StyleSwitch;

// What the owner lets the user edit.
enum class BrowserMode { BrowseOnly, ReadOnly, EditTitle, EditText, EditBoth };
// What is being edited now.
enum class EditMode { NotEditing, EditTitle, EditText };

// Shows one topic, a title above a formatted text, and lets the user edit both in place.
// It knows nothing of books: it asks its owner for the title and markup of a topic number and
// hands both back when the user has changed them. All texts crossing this interface are
// Windows-1252 bytes; the markup is the topic markup.
class HelpPanel : public QFrame {
    Q_OBJECT

public:
    // `caption` and `text` come preset with placeholders; the owner overwrites them.
    using TopicRequestProc =
        std::function<void(HelpPanel *sender, core::EntryID id, std::string &caption, std::string &text)>;
    using TopicSaveProc =
        std::function<void(HelpPanel *sender, core::EntryID id, const std::string &caption, const std::string &text)>;

    explicit HelpPanel(QWidget *parent = nullptr);
    ~HelpPanel() override;

    QFont topicFont() const;
    void setTopicFont(const QFont &font);

    core::EntryID topicId() const;
    // Shows another topic (or the same one anew), handing a modified topic back first.
    void setTopicId(core::EntryID id);

    // The title: the edit field's text while it is visible, else the label's.
    std::string caption() const;
    // The shown text converted back to markup.
    std::string text();

    bool oleDrop() const;
    void setOleDrop(bool on);

    // Attributes of the text part's selection and of the paragraph at its caret; the formatting
    // bar changes them through richText().
    core::SelectionFormat selAttributes() const;
    core::ParagraphFormat paragraph() const;
    core::RichText &richText();
    // Switches bold, italic or underline of the selection the way the formatting bar's buttons
    // do, or, with nothing selected, of what is typed next. Reports a selection change.
    void switchStyle(StyleSwitch style);

    BrowserMode browserMode() const;
    void setBrowserMode(BrowserMode mode);
    EditMode editMode() const;
    void setEditMode(EditMode mode);
    // Keyboard insert (true) or overwrite (false) state of the text part.
    bool insertMode() const;
    void setInsertMode(bool insert);
    bool showCloseButton() const;
    void setShowCloseButton(bool show);

    void setOnTopicRequest(TopicRequestProc handler);
    void setOnTopicSave(TopicSaveProc handler);

    // A target that is a whole number shows that topic; anything else is opened by the system.
    void followLink(const std::string &target);
    void setModified();
    bool isModified() const;
    // Marks every occurrence (ignoring letter case) bold, underlined and red; formatting only.
    void highlightText(const std::string &text);
    void insertText(const std::string &text);
    void insertTitleText(const std::string &text);
    void insertLink(const std::string &text, const std::string &target);

    HelpRichEdit *textEdit() const;

    // How link targets reach the operating system (see linkopener.h); tests replace it.
    using SystemOpener = app::SystemOpener;
    void setSystemOpener(SystemOpener opener);

    // Told once per run, the first time an entry is left with characters that a book cannot
    // hold (they are stored as "?"); defaults to a German warning box. Tests replace it.
    using UnkeptNotice = std::function<void(QWidget *parent, const QString &caption, const QString &text)>;
    void setUnkeptNotice(UnkeptNotice notice);

signals:
    void selectionChange();
    void titleChange();
    void editing(kiv::app::EditMode mode);
    void mouseOverLink(const std::string &hyperlink);
    // An entry was left with characters that a book cannot hold: a German line for the status
    // bar saying how many and which.
    void unkeptCharacters(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutParts();
    void clickTitle(QMouseEvent *event, const QPointF &panelPosition);
    void textFocusIn(QFocusEvent *event);
    void textFocusOut(QFocusEvent *event);
    void titleFocusOut(QFocusEvent *event);
    void syncTitle();
    void textEdited();
    void openExternal(const std::string &target);
    std::string currentMarkup();
    void removeMarks();
    void reportUnkept(const QString &title);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kiv::app
