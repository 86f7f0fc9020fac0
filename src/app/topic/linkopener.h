#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace kiv::app {

// How link targets reach the operating system. `open` defaults to QDesktopServices::openUrl;
// `confirmProgram` is asked before a local program file is handed over and defaults to a
// German question box naming the file. Tests replace both.
struct SystemOpener {
    std::function<bool(const QUrl &url)> open;
    std::function<bool(QWidget *parent, const QString &fileName)> confirmProgram;
};

// Hands a link target that names no entry to the operating system: web and mail addresses as
// they are, anything else as a file, and a program file only when the user agrees. The busy
// pointer shows for a moment that the system is starting something.
class LinkOpener {
public:
    LinkOpener();
    ~LinkOpener();
    LinkOpener(const LinkOpener &) = delete;
    LinkOpener &operator=(const LinkOpener &) = delete;

    // Missing functions are the defaults.
    void setSystemOpener(SystemOpener opener);
    // `parent` is the window the question about a program belongs to.
    void open(const std::string &target, QWidget *parent);

private:
    SystemOpener m_opener;
    QTimer m_busyTimer;
    bool m_busyPointer = false;
};

} // namespace kiv::app
