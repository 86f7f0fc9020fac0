/*
 * Builds the formatting bar's buttons and paints its gradient background. The constructor creates
 * every action once, in the order the bar shows them: the entry-kind split button with its
 * two-item menu, three exclusive alignment actions, bullet, italic and bold, then calendar and
 * link. The owner reaches them through the getters. paintEvent tiles a one-pixel-wide column from
 * gradientImage across the bar, and makes that column again only when the button face colour or
 * the bar height changed.
 */
#include "formatbar.h"

#include "core/shell/gradient.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace kiv::app {

namespace {

// Names are relative to the resource folder: "bold.svg" becomes ":/icons/bold.svg".
QIcon icon(const QString &name) { return QIcon(QStringLiteral(":/icons/") + name); }

} // namespace

FormatBar::FormatBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);

    m_dropDownMenu = new QMenu(this);
    m_titel1 = m_dropDownMenu->addAction(icon(QStringLiteral("heading.svg")), QStringLiteral("Titel"));
    m_eintrag1 = m_dropDownMenu->addAction(icon(QStringLiteral("entry.svg")), QStringLiteral("Eintrag"));
    m_entryType = new QAction(icon(QStringLiteral("entry.svg")), QStringLiteral("Eintragsart"), this);
    m_entryType->setToolTip(QStringLiteral("Titel oder Eintrag"));
    m_entryTypeButton = new QToolButton(this);
    m_entryTypeButton->setDefaultAction(m_entryType);
    m_entryTypeButton->setMenu(m_dropDownMenu);
    // Pressing the button itself triggers m_entryType; its arrow opens the menu with "Titel" and
    // "Eintrag".
    m_entryTypeButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_entryTypeButton->setAutoRaise(true);
    addWidget(m_entryTypeButton);
    addSeparator();

    m_alignGroup = new QActionGroup(this);
    // Checking one alignment unchecks the other two; left is checked to start.
    m_alignGroup->setExclusive(true);
    m_alignLeft = addCheckable(QStringLiteral("align-left.svg"), QStringLiteral("Linksbündig"));
    m_alignCenter = addCheckable(QStringLiteral("align-center.svg"), QStringLiteral("Zentriert"));
    m_alignRight = addCheckable(QStringLiteral("align-right.svg"), QStringLiteral("Rechtsbündig"));
    for (QAction *a : {m_alignLeft, m_alignCenter, m_alignRight})
        m_alignGroup->addAction(a);
    m_alignLeft->setChecked(true);
    addSeparator();
    m_bullet = addCheckable(QStringLiteral("bullet.svg"), QStringLiteral("Aufzählung"));
    addSeparator();
    m_italic = addCheckable(QStringLiteral("italic.svg"), QStringLiteral("Kursiv"));
    m_bold = addCheckable(QStringLiteral("bold.svg"), QStringLiteral("Fett"));
    // The text itself takes the keys; the bar only names them.
    m_italic->setToolTip(QStringLiteral("Kursiv (Strg+I)"));
    m_bold->setToolTip(QStringLiteral("Fett (Strg+B)"));
    addSeparator();
    m_calendar = addAction(icon(QStringLiteral("calendar.svg")), QStringLiteral("Datum einfügen"));
    m_insertLink = addAction(icon(QStringLiteral("link.svg")), QStringLiteral("Verknüpfung einfügen"));
}

void FormatBar::setHeadingPicture(bool heading)
{
    // Only the split button's picture follows the kind; the menu items keep their own pictures.
    m_entryType->setIcon(icon(heading ? QStringLiteral("heading.svg") : QStringLiteral("entry.svg")));
}

QAction *FormatBar::addCheckable(const QString &iconName, const QString &hint)
{
    // The action goes onto the bar itself, so the order of these calls is the order on the bar.
    QAction *a = addAction(icon(iconName), hint);
    a->setCheckable(true);
    return a;
}

QImage FormatBar::gradientImage(int height, QColor face)
{
    // One pixel wide; qMax keeps a height of 0 or less at one row, so the image is never empty.
    QImage image(1, qMax(height, 1), QImage::Format_RGB32);
    // Rows the gradient list does not cover keep the plain face colour.
    image.fill(face);
    const std::vector<core::Rgb> rows =
        core::bookViewBarGradient(height, core::rgb(face.red(), face.green(), face.blue()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const core::Rgb c = rows[static_cast<std::size_t>(i)];
        image.setPixelColor(0, i, QColor(core::redOf(c), core::greenOf(c), core::blueOf(c)));
    }
    return image;
}

void FormatBar::paintEvent(QPaintEvent *)
{
    const QColor face = palette().color(QPalette::Button);
    // m_background is null before the first paint, so the first paint always builds it, whatever
    // the cached colour and height say.
    if (face.rgb() != m_cachedColor || height() != m_cachedHeight || m_background.isNull()) {
        m_background = QPixmap::fromImage(gradientImage(height(), face));
        m_cachedColor = face.rgb();
        m_cachedHeight = height();
    }
    QPainter painter(this);
    // The one-pixel column is repeated across the whole width of the bar.
    painter.drawTiledPixmap(rect(), m_background);
}

} // namespace kiv::app
