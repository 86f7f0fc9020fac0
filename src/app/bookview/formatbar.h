#pragma once

#include <QColor>
#include <QPixmap>
#include <QToolBar>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace kiv::app {

// The formatting bar over the topic panel: entry kind, alignment, bullet, italic, bold, calendar
// and insert link. It only holds the buttons; the book view decides their states and acts on them.
class FormatBar : public QToolBar {
    Q_OBJECT

public:
    explicit FormatBar(QWidget *parent = nullptr);

    // The entry kind button (toggle) and its menu items "Titel" and "Eintrag".
    QToolButton *entryTypeButton() const { return m_entryTypeButton; }
    QAction *entryType() const { return m_entryType; }
    QAction *titel1() const { return m_titel1; }
    QAction *eintrag1() const { return m_eintrag1; }
    // Shows the heading picture while a heading is selected, the entry picture otherwise.
    void setHeadingPicture(bool heading);

    QAction *alignLeft() const { return m_alignLeft; }
    QAction *alignCenter() const { return m_alignCenter; }
    QAction *alignRight() const { return m_alignRight; }
    QAction *bullet() const { return m_bullet; }
    QAction *italic() const { return m_italic; }
    QAction *bold() const { return m_bold; }
    QAction *calendar() const { return m_calendar; }
    QAction *insertLink() const { return m_insertLink; }

    // The background row by row: the top third fades from half white to the face colour, the
    // bottom third darkens toward half of a middle grey. Exposed for the tests.
    static QImage gradientImage(int height, QColor face);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *addCheckable(const QString &icon, const QString &hint);

    QToolButton *m_entryTypeButton = nullptr;
    QMenu *m_dropDownMenu = nullptr;
    QAction *m_entryType = nullptr;
    QAction *m_titel1 = nullptr;
    QAction *m_eintrag1 = nullptr;
    QActionGroup *m_alignGroup = nullptr;
    QAction *m_alignLeft = nullptr;
    QAction *m_alignCenter = nullptr;
    QAction *m_alignRight = nullptr;
    QAction *m_bullet = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_calendar = nullptr;
    QAction *m_insertLink = nullptr;

    // The gradient is made again only when the bar's height or face colour changed.
    QPixmap m_background;
    int m_cachedHeight = 0;
    QRgb m_cachedColor = 0;
};

} // namespace kiv::app
