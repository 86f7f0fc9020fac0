#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kiv::app {

// What the client area shows until the first book or the search is opened: "kivbrand.bmp" of the
// current folder, centred, read anew at every resize so that a new one shows without a restart.
// Without that file the frame shows only its background.
//
// Use: new StartFrame(parent) in the client area; hide it when a book or the search opens.
class StartFrame : public QWidget {
    Q_OBJECT

public:
    explicit StartFrame(QWidget *parent = nullptr);

    // The folder searched for "kivbrand.bmp"; the process's current folder unless set (tests).
    void setBrandFolder(const QString &folder) { m_brandFolder = folder; }

    const QPixmap &picture() const { return m_picture; }
    // Where the picture's top-left corner sits.
    QPoint pictureOrigin() const { return m_origin; }

    void frameResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_brandFolder;
    QPixmap m_picture;
    QPoint m_origin;
};

} // namespace kiv::app
