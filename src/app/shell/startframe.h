#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kiv::app {

// What the client area shows until the first book or the search is opened: "kivbrand.bmp" of the
// current folder, or else of the program's folder (a start from a menu or another folder),
// centred, read anew at every resize so that a new one shows without a restart. Without that
// file the frame shows only its background.
//
// Use: new StartFrame(parent) in the client area; hide it when a book or the search opens.
class StartFrame : public QWidget {
    Q_OBJECT

public:
    explicit StartFrame(QWidget *parent = nullptr);

    // The folders searched for "kivbrand.bmp", first readable picture wins; unless set (tests),
    // the process's current folder at the time of the resize, then the program's folder.
    void setBrandFolders(const QStringList &folders) { m_brandFolders = folders; }
    void setBrandFolder(const QString &folder) { m_brandFolders = QStringList{folder}; }
    QStringList brandFolders() const;

    const QPixmap &picture() const { return m_picture; }
    // Where the picture's top-left corner sits.
    QPoint pictureOrigin() const { return m_origin; }

    void frameResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_brandFolders;
    QPixmap m_picture;
    QPoint m_origin;
};

} // namespace kiv::app
