#include "app/shell/mainwindow.h"
#include "app/shell/qsettingsstore.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv!"));
    QApplication::setOrganizationName(QStringLiteral("Varn"));

    kiv::app::MainWindow window(std::make_unique<kiv::app::QSettingsStore>());
    window.showMaximized();
    return app.exec();
}
