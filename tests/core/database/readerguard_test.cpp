// A reader process that hangs, crashes or is missing costs an error message, never the caller.
#include "dbtestsupport.h"

#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include <poll.h>
#include <unistd.h>

namespace kiv::core {
namespace {

using namespace std::chrono_literals;

// Each reader failure checked below starts with this text. Tests match only this prefix, so the
// detail after it may vary.
const std::string kPrefix = "Die Datenbank kann nicht gelesen werden: ";

// rfind from position 0 can only match at the very start, which makes this a prefix test.
bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// Sets the reader's fault for the processes started while it lives.
class InjectedFault {
public:
    // setenv with overwrite 1 replaces any earlier value, and the destructor removes it. So the
    // fault reaches only reader processes started within the object's lifetime, which is why
    // several tests put it in an inner block.
    explicit InjectedFault(const char *fault) { ::setenv("KIV_DBREADER_FAULT", fault, 1); }
    ~InjectedFault() { ::unsetenv("KIV_DBREADER_FAULT"); }
};

// Fixture that gives each test its own temporary directory.
class ReaderGuardTest : public testing::Test {
protected:
    // Each call writes t.db afresh with table t of two rows and returns its path.
    std::string sqliteFile()
    {
        const std::string path = m_dir.file("t.db");
        test::writeSqlite(path, "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES(1,'eins'),(2,'zwei');");
        return path;
    }

    test::TempDir m_dir;
};

TEST_F(ReaderGuardTest, hangingReaderRunsIntoTheTimeLimit)
{
    const std::string path = sqliteFile();
    DatabaseClient client(KIV_DBREADER_PATH);
    // A short limit makes the hanging fetch fail quickly, and the five-second bound below leaves
    // room for a slow machine.
    client.setTimeLimit(300ms);
    {
        // The fault is set only while open runs, because that is where the reader process starts.
        // The process started after the failure no longer sees it.
        InjectedFault fault("hang-fetch");
        ASSERT_TRUE(client.open(path).ok());
    }
    TableReader reader(client, "t", {});
    ASSERT_TRUE(reader.start().ok());
    const auto before = std::chrono::steady_clock::now();
    std::vector<std::string> fields;
    EXPECT_FALSE(reader.next(fields));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_TRUE(startsWith(reader.status().message(), kPrefix)) << reader.status().message();
    // A timeout is an error, not a cancellation, so cancelled stays false.
    EXPECT_FALSE(reader.cancelled());

    // The next call starts a fresh process on the same file.
    const auto rows = test::readTable(client, "t");
    EXPECT_EQ(rows, (test::Rows{{"1", "eins"}, {"2", "zwei"}}));
}

TEST_F(ReaderGuardTest, crashingReaderBecomesAnError)
{
    const std::string path = sqliteFile();
    DatabaseClient client(KIV_DBREADER_PATH);
    // Here the fault stays set for the whole test, because open itself starts the process that
    // crashes.
    InjectedFault fault("crash-open");
    const Status s = client.open(path);
    ASSERT_FALSE(s.ok());
    // Signal 11, or 6 where a sanitizer turns the fault into an abort.
    EXPECT_TRUE(startsWith(s.message(), kPrefix + "Das Leseprogramm ist abgest\xFCrzt (Signal ")) << s.message();
    // A failed open leaves the client closed.
    EXPECT_FALSE(client.isOpen());
}

TEST_F(ReaderGuardTest, crashWhileListingTablesLeavesTheClientUsable)
{
    const std::string path = sqliteFile();
    DatabaseClient client(KIV_DBREADER_PATH);
    {
        // The crash comes in the table listing after a good open, and the output vector must stay
        // empty rather than half filled.
        InjectedFault fault("crash-tables");
        ASSERT_TRUE(client.open(path).ok());
        std::vector<DbTable> tables;
        const Status s = client.tables(tables);
        EXPECT_TRUE(startsWith(s.message(), kPrefix)) << s.message();
        EXPECT_TRUE(tables.empty());
    }
    // With the fault gone, the same client lists the one table again, so a crash does not leave
    // the client closed or stuck.
    std::vector<DbTable> tables;
    ASSERT_TRUE(client.tables(tables).ok());
    EXPECT_EQ(tables.size(), 1u);
}

TEST_F(ReaderGuardTest, cancelEndsAWaitBeforeTheTimeLimit)
{
    const std::string path = sqliteFile();
    DatabaseClient client(KIV_DBREADER_PATH);
    // The limit is far longer than the test may take, so only the cancel check can end the wait.
    client.setTimeLimit(60s);
    InjectedFault fault("hang-columns");
    ASSERT_TRUE(client.open(path).ok());
    const auto before = std::chrono::steady_clock::now();
    // The check turns true after 200 ms, and the wait on the hanging reader can end early only
    // through it.
    client.setCancelCheck([&] { return std::chrono::steady_clock::now() - before > 200ms; });
    DbTableInfo info;
    const Status s = client.tableInfo("t", info);
    EXPECT_EQ(s.message(), DatabaseClient::kCancelledMessage);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
}

// A pipe of the program that the reader held open would never see its end.
TEST_F(ReaderGuardTest, readerHoldsNoneOfTheProgramsDescriptors)
{
    int fds[2];
    // The test closes the write end itself. If the reader process had inherited it, the read end
    // would see no end of file and poll would time out after 2000 ms.
    ASSERT_EQ(::pipe(fds), 0); // inheritable, as descriptors of other libraries may be
    DatabaseClient client(KIV_DBREADER_PATH);
    ASSERT_TRUE(client.open(sqliteFile()).ok());
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    // Once every write end is closed, poll reports the read end as readable, and read returns 0
    // for end of file.
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    char c;
    EXPECT_EQ(::read(fds[0], &c, 1), 0);
    ::close(fds[0]);
}

TEST_F(ReaderGuardTest, missingReaderIsAMissingProvider)
{
    // A path in the temporary directory with no file on it makes the reader unavailable.
    DatabaseClient client(m_dir.file("kein-leser"));
    EXPECT_FALSE(client.readerAvailable());
    const Status s = client.open(sqliteFile());
    // Unlike the other failures, this message is in English and has no reader prefix.
    EXPECT_EQ(s.message(), "Database Provider not found.");
}

TEST_F(ReaderGuardTest, filesThatAreNoDatabase)
{
    // A text file with an Access extension is refused by its contents, and a file that does not
    // exist gets a different message.
    test::writeFile(m_dir.file("text.mdb"), "Dies ist keine Datenbank.\n");
    DatabaseClient client(KIV_DBREADER_PATH);
    Status s = client.open(m_dir.file("text.mdb"));
    EXPECT_EQ(s.message(), kPrefix + "Die Datei ist weder eine Access- noch eine SQLite-Datenbank.");
    s = client.open(m_dir.file("fehlt.mdb"));
    EXPECT_EQ(s.message(), kPrefix + "Die Datei kann nicht ge\xF6" "ffnet werden.");
}

// Damaged copies of a real file: whatever the library makes of them, every call returns within
// its time limit with data or a message, and the caller goes on.
TEST_F(ReaderGuardTest, damagedAccessFilesNeverHangOrCrashTheCaller)
{
    KIV_REQUIRE_MDB_FIXTURE("testIndexCodesV1997.mdb");
    const std::string original = test::readFile(test::mdbFixture("testIndexCodesV1997.mdb"));
    ASSERT_GT(original.size(), 8192u);
    // A fixed seed makes the scattered damage the same in every run, so a failure can be repeated.
    std::mt19937 random(20261212);
    // Variant 0 truncates the file to a third. Variant 1 overwrites bytes 2048 to 8191. Variants 2
    // to 11 each set 200 random bytes past the first 2048. The size check above keeps all of these
    // ranges inside the file.
    for (int variant = 0; variant < 12; ++variant) {
        std::string bytes = original;
        if (variant == 0) {
            bytes.resize(bytes.size() / 3); // truncated
        } else if (variant == 1) {
            std::fill(bytes.begin() + 2048, bytes.begin() + 8192, '\xFF'); // catalog pages overwritten
        } else {
            for (int i = 0; i < 200; ++i) // scattered damage
                bytes[2048 + random() % (bytes.size() - 2048)] = static_cast<char>(random());
        }
        const std::string path = m_dir.file("kaputt" + std::to_string(variant) + ".mdb");
        test::writeFile(path, bytes);
        DatabaseClient client(KIV_DBREADER_PATH);
        client.setTimeLimit(3s);
        // Any failure just moves on to the next variant. The test asks only that each call
        // returns, which the three-second limit bounds, and that messages and rows are well
        // formed.
        if (!client.open(path)) {
            continue;
        }
        std::vector<DbTable> tables;
        if (!client.tables(tables))
            continue;
        for (const DbTable &t : tables) {
            TableReader reader(client, t.name, {});
            // A failed start or read must still carry the reader prefix, and each row delivered
            // must have one field per column.
            if (!reader.start()) {
                EXPECT_TRUE(startsWith(reader.status().message(), kPrefix)) << reader.status().message();
                continue;
            }
            std::vector<std::string> fields;
            while (reader.next(fields))
                EXPECT_EQ(fields.size(), reader.columns().size());
            if (!reader.status()) {
                EXPECT_TRUE(startsWith(reader.status().message(), kPrefix)) << reader.status().message();
            }
        }
    }
}

} // namespace
} // namespace kiv::core
