#include "linkopener.h"

#include "qtcodec.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <utility>

namespace kiv::app {
namespace {

// How long the busy pointer shows that the system is starting something.
constexpr int kBusyPointerMs = 1500;

bool openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool askBeforeProgram(QWidget *parent, const QString &fileName)
{
    const QString text = QStringLiteral("Die Datei \u201E%1\u201C ist ein ausf\u00FChrbares Programm.\n\n"
                                        "Soll sie wirklich gestartet werden?")
                             .arg(QDir::toNativeSeparators(fileName));
    return QMessageBox::question(parent, QStringLiteral("Link \u00F6ffnen"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

// Web and mail addresses; everything else is a file path.
bool isAddress(const QString &target)
{
    static const char *const schemes[] = {"http://", "https://", "ftp://", "mailto:"};
    return std::any_of(std::begin(schemes), std::end(schemes), [&](const char *scheme) {
        return target.startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
    });
}

bool isProgram(const QFileInfo &info)
{
    // A desktop entry starts the program it names.
    return info.isFile()
           && (info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0);
}

} // namespace

LinkOpener::LinkOpener() : m_opener{openUrl, askBeforeProgram}
{
    m_busyTimer.setSingleShot(true);
    QObject::connect(&m_busyTimer, &QTimer::timeout, &m_busyTimer, [this] {
        if (std::exchange(m_busyPointer, false))
            QGuiApplication::restoreOverrideCursor();
    });
}

LinkOpener::~LinkOpener()
{
    if (m_busyPointer)
        QGuiApplication::restoreOverrideCursor();
}

void LinkOpener::setSystemOpener(SystemOpener opener)
{
    if (!opener.open)
        opener.open = openUrl;
    if (!opener.confirmProgram)
        opener.confirmProgram = askBeforeProgram;
    m_opener = std::move(opener);
}

void LinkOpener::open(const std::string &target, QWidget *parent)
{
    const QString wanted = toQString(target).trimmed();
    QUrl url;
    if (isAddress(wanted)) {
        url = QUrl(wanted, QUrl::TolerantMode);
    } else {
        const QString path = wanted.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                                 ? QUrl(wanted).toLocalFile()
                                 : wanted;
        const QFileInfo info(QDir::current(), path);
        // A link in a book must not start a program behind the user's back.
        if (isProgram(info) && !m_opener.confirmProgram(parent, info.absoluteFilePath()))
            return;
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (!m_busyPointer) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyPointer = true;
    }
    m_busyTimer.start(kBusyPointerMs);
    // The system reports its own failures; the panel has nothing to add.
    m_opener.open(url);
}

} // namespace kiv::app
