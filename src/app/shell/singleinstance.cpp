#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace kiv::app {
namespace {

// The running copy answers a hand-over with this byte once it has the arguments.
constexpr char kReceived = '1';

QByteArray encode(const QStringList &arguments)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    return bytes;
}

} // namespace

SingleInstance::SingleInstance(std::string libraryFolder, QObject *parent)
    : QObject(parent), m_folder(std::move(libraryFolder)), m_lock(m_folder)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName(const std::string &libraryFolder)
{
    const QString folder = QFile::decodeName(QByteArray::fromStdString(libraryFolder));
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("kiv-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash.left(20)));
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments, int waitMs)
{
    if (m_lock.acquire()) {
        // Holding the lock, no other copy of this library lives: a socket file of that name
        // is a crashed copy's leftover and would keep listen() from working.
        QLocalServer::removeServer(serverName(m_folder));
        listen();
        return Role::Primary;
    }
    if (m_lock.holder()) {
        if (handOver(arguments, waitMs))
            return Role::HandedOver;
        m_message = tr("Kiv! l\u00e4uft bereits mit dieser Bibliothek (Prozess %1), antwortet aber nicht.\n\n"
                       "Beenden Sie das laufende Programm, bevor Sie Kiv! erneut starten.")
                        .arg(*m_lock.holder());
        return Role::NoAnswer;
    }
    // No lock file in this folder (a read-only library): the socket alone keeps to one copy.
    if (handOver(arguments, 0))
        return Role::HandedOver;
    m_message = tr("Die Sperrdatei der Bibliothek kann nicht angelegt werden: %1\n\n"
                   "Kiv! l\u00e4uft trotzdem; starten Sie es mit dieser Bibliothek nur einmal.")
                    .arg(lockError());
    listen();
    return Role::Primary;
}

bool SingleInstance::handOver(const QStringList &arguments, int waitMs)
{
    // The running copy may have taken the lock a moment ago and not listen yet.
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName(m_folder));
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 100))))
        return false;
    // The answer says the running copy took the arguments; a busy copy (a long save, a modal
    // dialog) may read them later, which is still a hand-over.
    socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            readFrom(socket);
        }
    });
    return m_server->listen(serverName(m_folder));
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    QStringList arguments;
    in >> arguments;
    if (!in.commitTransaction())
        return; // not all there yet
    socket->write(&kReceived, 1);
    socket->flush();
    emit argumentsReceived(arguments);
}

} // namespace kiv::app
