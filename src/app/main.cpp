#include "app/shell/germanlocale.h"
#include "app/shell/mainwindow.h"
#include "app/shell/qtcodec.h"
#include "app/shell/qsettingsstore.h"
#include "app/shell/singleinstance.h"
#include "app/shell/startupprobe.h"
#include "core/shell/libraryfolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

int main(int argc, char **argv)
{
    kiv::app::useGermanDatesInToolkitDialogs();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv!"));
    QApplication::setOrganizationName(QStringLiteral("Varn"));

    // The program speaks German whatever the system's language, so the toolkit's own texts (file
    // dialogs, "Abbrechen") and its number and date formats must do so too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    // Without a folder to keep the books in, nothing the user did could be saved.
    const kiv::core::LibraryFolderChoice library = kiv::core::chooseLibraryFolder();
    if (!library.problem.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Kiv!"), kiv::app::toQString(library.problem));
        return 1;
    }

    // One copy per library: a second start hands its arguments to the running one and ends.
    kiv::app::SingleInstance instance(library.folder);
    switch (instance.start(QApplication::arguments().mid(1))) {
    case kiv::app::SingleInstance::Role::HandedOver:
        return 0;
    case kiv::app::SingleInstance::Role::NoAnswer:
        QMessageBox::warning(nullptr, QStringLiteral("Kiv!"), instance.message());
        return 1;
    case kiv::app::SingleInstance::Role::Primary:
        break;
    }

    kiv::app::MainWindow window(std::make_unique<kiv::app::QSettingsStore>());
    QObject::connect(&instance, &kiv::app::SingleInstance::argumentsReceived, &window,
                     &kiv::app::MainWindow::otherStart);
    if (!instance.message().isEmpty())
        QTimer::singleShot(0, &window, [&] { QMessageBox::warning(&window, QStringLiteral("Kiv!"), instance.message()); });
    // Closing from the tray leaves no visible window to end the loop; the window says when it is done.
    QObject::connect(&window, &kiv::app::MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    kiv::app::installStartupProbe(window);
    window.showMaximized();
    // Files from the file manager ("Öffnen mit"): every argument that is no option.
    QStringList files;
    for (const QString &argument : app.arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            files << argument;
    }
    window.openFiles(files);
    return app.exec();
}
