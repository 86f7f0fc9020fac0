#include "app/shell/mainwindow.h"
#include "app/shell/qsettingsstore.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv!"));
    QApplication::setOrganizationName(QStringLiteral("Varn"));

    kiv::app::MainWindow window(std::make_unique<kiv::app::QSettingsStore>());
    // Closing from the tray leaves no visible window to end the loop; the window says when it is done.
    QObject::connect(&window, &kiv::app::MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.showMaximized();
    return app.exec();
}
