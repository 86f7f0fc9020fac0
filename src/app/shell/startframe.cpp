/*
 * Shows a brand picture centred in the widget. Each resize reloads it from the first folder
 * holding a loadable kivbrand.bmp and recomputes its top-left corner, and paintEvent draws it
 * there.
 */
#include "startframe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>

namespace kiv::app {

StartFrame::StartFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartFrame"));
}

QStringList StartFrame::brandFolders() const
{
    if (!m_brandFolders.isEmpty())
        return m_brandFolders;
    // The default list is built at each call, so a change of the current folder counts at the next
    // resize.
    return {QDir::currentPath(), QCoreApplication::applicationDirPath()};
}

void StartFrame::frameResize()
{
    // Read anew every time, so a picture put there while the program runs shows at the next resize.
    QPixmap picture;
    for (const QString &folder : brandFolders()) {
        const QString brandFile = QDir(folder).filePath(QStringLiteral("kivbrand.bmp"));
        // A file that exists but fails to load lets the next folder try.
        if (QFileInfo::exists(brandFile) && picture.load(brandFile))
            break;
    }
    // When no file is found, the pixmap stays null and clears any earlier picture.
    m_picture = picture;
    const QSize size = m_picture.deviceIndependentSize().toSize();
    // For example, an 800×600 widget and a 200×100 picture give (300, 250); a larger picture gets
    // a negative origin and is cut off equally on both sides.
    m_origin = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    update();
}

void StartFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frameResize();
}

void StartFrame::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(m_origin, m_picture);
}

} // namespace kiv::app
