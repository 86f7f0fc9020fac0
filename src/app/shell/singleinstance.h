#pragma once

#include "core/shell/librarylock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class QLocalServer;
class QLocalSocket;

namespace kiv::app {

// One running copy per library folder, so that two copies never write the same books. The first
// start holds the library's lock file and listens on a local socket named after the folder; a
// later start on the same folder hands its arguments to that copy, which comes to the front, and
// ends. A socket left behind by a crash is cleared by the next start that gets the lock.
//
//     SingleInstance instance(core::libraryFolder());
//     switch (instance.start(arguments)) { case SingleInstance::Role::HandedOver: return 0; ... }
//     connect(&instance, &SingleInstance::argumentsReceived, &window, ...);
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this copy runs the library
        HandedOver, // another copy runs it and has the arguments now: end quietly
        NoAnswer,   // another copy holds the library but does not answer: see message()
    };

    explicit SingleInstance(std::string libraryFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // `waitMs` bounds how long a later start waits for the running copy to listen and answer.
    Role start(const QStringList &arguments, int waitMs = 5000);

    // German text for NoAnswer, or for a library whose lock file could not be made (the copy then
    // runs without the lock; see lockError()).
    QString message() const { return m_message; }
    bool lockHeld() const { return m_lock.held(); }
    QString lockError() const { return QString::fromLocal8Bit(m_lock.error()); }

    // The socket's name: the same for every path of one folder (links resolved), one per user.
    static QString serverName(const std::string &libraryFolder);

signals:
    // A later start's arguments; the window should come to the front.
    void argumentsReceived(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments, int waitMs);
    bool listen();
    void readFrom(QLocalSocket *socket);

    std::string m_folder;
    core::LibraryLock m_lock;
    QLocalServer *m_server = nullptr;
    QString m_message;
};

} // namespace kiv::app
