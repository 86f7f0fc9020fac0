/*
 * Checks the single-instance guard for a library folder. The first copy becomes Primary and holds
 * the lock. A second copy hands its arguments over the local socket, and the first copy emits
 * argumentsReceived. A socket file left by a dead listener must not block a new start. A lock
 * holder that never listens yields NoAnswer with a message naming its process id. Server names
 * depend on the folder itself, whatever path spelling reaches it. leaveStaleSocket builds the
 * leftover file with raw POSIX socket calls.
 */
#include "app/shell/singleinstance.h"

#include "core/shell/librarylock.h"

#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kiv;
using app::SingleInstance;
using kiv::test::TempDir;

namespace {

// What a crash leaves: the socket file of a listener that is gone.
void leaveStaleSocket(const QString &name)
{
    // A name without a directory is placed in the temporary directory by QLocalServer on Unix, so
    // the leftover file is made at that path.
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero. The value-initialised address supplies it, and
    // the strict less-than leaves room for it.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    // Closing a Unix socket does not remove its file, so the name is still taken, exactly as after
    // a crash.
    close(fd); // the file stays
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
}

TEST(SingleInstance, secondStartHandsItsArgumentsToTheFirst)
{
    TempDir library;
    SingleInstance first(library.path());
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    EXPECT_TRUE(first.lockHeld());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    // Both copies share this thread, so the second cannot wait long for the answer.
    SingleInstance second(library.path());
    // A path with non-ASCII letters checks that arguments arrive unchanged in encoding.
    const QStringList arguments{QStringLiteral("/b\u00fccher/\u00c4pfel.kiv"), QStringLiteral("-x")};
    EXPECT_EQ(second.start(arguments, 300), SingleInstance::Role::HandedOver);
    EXPECT_FALSE(second.lockHeld());
    // Waiting runs the event loop, which lets the first copy accept the connection and read the
    // arguments.
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), arguments);
}

TEST(SingleInstance, socketLeftByACrashDoesNotBlockTheNextStart)
{
    TempDir library;
    leaveStaleSocket(SingleInstance::serverName(library.path()));
    SingleInstance first(library.path());
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    SingleInstance second(library.path());
    EXPECT_EQ(second.start({QStringLiteral("a")}, 300), SingleInstance::Role::HandedOver);
    // The stale file must be cleared and listened on again, or the second copy could not hand
    // over.
    EXPECT_TRUE(received.wait(2000)) << "the new copy listens on the cleared name";
}

TEST(SingleInstance, holderThatDoesNotAnswer_isNamedInTheMessage)
{
    TempDir library;
    core::LibraryLock hung(library.path()); // holds the library but never listens
    ASSERT_TRUE(hung.acquire());
    SingleInstance second(library.path());
    EXPECT_EQ(second.start({}, 200), SingleInstance::Role::NoAnswer);
    // The lock was taken in this process, so the message must name the test's own process id.
    EXPECT_TRUE(second.message().contains(QStringLiteral("Prozess %1").arg(getpid()))) << second.message().toStdString();
}

TEST(SingleInstance, serverNameBelongsToTheFolder_notToHowItIsWritten)
{
    TempDir library;
    TempDir other;
    // path() ends with a separator, so bare is the same folder written without it. A symlink to it
    // is added in the other folder.
    const std::string bare = library.path().substr(0, library.path().size() - 1);
    std::filesystem::create_directory_symlink(bare, other.file("verweis"));
    const QString name = SingleInstance::serverName(library.path());
    EXPECT_EQ(SingleInstance::serverName(bare), name);
    EXPECT_EQ(SingleInstance::serverName(library.path() + "./"), name);
    EXPECT_EQ(SingleInstance::serverName(other.file("verweis")), name);
    // A different folder must give a different name. All names begin with the user id, which keeps
    // users apart.
    EXPECT_NE(SingleInstance::serverName(other.path()), name);
    EXPECT_TRUE(name.startsWith(QStringLiteral("kiv-%1-").arg(getuid())));
}

} // namespace
