#include "startupprobe.h"

#include "mainwindow.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace kiv::app {

namespace {

// Says "painted" as soon as the window has painted itself for the first time. The first paint
// may come from inside the step that then loads the library, so the word cannot wait for the
// event loop: the filter lets the window paint and speaks right after.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return QObject::eventFilter(watched, event);
        m_seen = true;
        watched->event(event);
        std::puts("painted");
        std::fflush(stdout);
        return true;
    }

private:
    bool m_seen = false;
};

} // namespace

void installStartupProbe(MainWindow &window)
{
    if (qEnvironmentVariableIsEmpty("KIV_STARTUP_PROBE"))
        return;
    window.installEventFilter(new FirstPaintProbe(&window));
    QObject::connect(&window, &MainWindow::libraryLoaded, &window, [&window] {
        std::puts("loaded");
        std::fflush(stdout);
        QTimer::singleShot(0, &window, &QWidget::close);
    });
}

} // namespace kiv::app
