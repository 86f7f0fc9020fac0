/*
 * Spawns the built kiv-tool as a child process and checks its commands end to end. create reads a
 * book from JSON on stdin, dump prints it back as JSON, list describes the books in a folder, and
 * export-text writes them as text lines. Every test goes through runTool, which feeds stdin from a
 * file and collects stdout, stderr and the exit status. A table of failing invocations checks that
 * each one ends with status 2, a message on stderr and nothing on stdout. Json is nlohmann's
 * ordered_json, which keeps object keys in insertion order.
 */
#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

// The environment is handed to posix_spawn so that the child runs with the test's own variables.
extern char **environ;

namespace {

using kiv::test::PrintTo; // table cases print as their names

using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;
using Json = nlohmann::ordered_json;

// exitCode stays -1 when the child could not be spawned.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built kiv-tool with stdin from `input`; stdout and stderr go through files in `dir`,
// so a large output can never block the child.
RunResult runTool(const TempDir &dir, std::vector<std::string> args, const std::string &input = {})
{
    // The file names are fixed within dir, so each call overwrites the files of the previous run
    // in the same folder.
    const std::string in = dir.file(".stdin"), out = dir.file(".stdout"), err = dir.file(".stderr");
    writeFile(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions open descriptors 0, 1 and 2 in the child before the tool starts. The output
    // files are created or truncated, so stale output never mixes in.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // args is taken by value so the tool path can be put in front, and so its strings can lend
    // writable char pointers to argv for the length of this call.
    args.insert(args.begin(), KIV_TOOL_PATH);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    // posix_spawn takes argv[0] as a path and does no PATH search.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The wait has no timeout, so a tool that hangs also hangs the test. A child killed by
        // signal 11 would report 139.
        waitpid(pid, &status, 0);
        // A crash shows as a signal, never as one of the tool's exit codes.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The output files are read even when spawning failed.
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

class KivToolTest : public ::testing::Test {
protected:
    // Creates a book from JSON and fails the test when the tool refuses it.
    void create(const std::string &path, const Json &json)
    {
        // The book's JSON is serialised and fed to the tool through stdin.
        RunResult r = runTool(m_dir, {"create", path}, json.dump());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // A non-zero status fails the test, but the output is still parsed. Empty output makes parse
    // throw, and gtest reports that as a failure.
    Json dump(const std::string &path)
    {
        RunResult r = runTool(m_dir, {"dump", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Json::parse(r.out);
    }

    TempDir m_dir;
};

TEST_F(KivToolTest, createThenDump_keepsEveryFieldAndDropsDeletedEntries)
{
    // Umlauts, the euro sign and "ß" are single Windows-1252 bytes in the file and must come back as UTF-8.
    Json input = Json::parse(R"({
        "name": "Größere Städte", "category": "Lexika Ü", "updateUrl": "http://example.org/städte.kiv",
        "publishTarget": "ftp://example.org", "symbol": 4, "version": 261, "formatVersion": 7,
        "linkIntra": false, "linkIn": false, "linkOut": true, "authorCopy": true,
        "mayExport": false, "mayChange": true, "mayCopy": false, "spareFlag": true, "structured": true,
        "damaged": true,
        "entries": [
            {"title": "Europa", "text": "<B>Kontinent</B> – 10 €", "heading": true, "parent": null},
            {"title": "Gelöscht", "text": "weg", "deleted": true, "parent": 0},
            {"title": "Köln", "text": "Dom<BR>Rhein", "parent": 3},
            {"title": "Deutschland", "text": "", "heading": true, "parent": 0},
            {"title": "Straße", "text": "ß…", "parent": 2}
        ]
    })");
    // The file name itself contains an umlaut.
    std::string book = m_dir.file("städte.kiv");
    create(book, input);

    // The expected dump differs from the input in several ways. formatVersion 7 becomes 256,
    // damaged becomes false, the deleted entry is dropped, and heading is filled in as false.
    // Parents are renumbered: Deutschland moves from position 3 to 2, so Köln's parent becomes 2,
    // and Köln moves from 2 to 1, so Straße's parent becomes 1.
    Json expected = Json::parse(R"({
        "name": "Größere Städte", "category": "Lexika Ü", "updateUrl": "http://example.org/städte.kiv",
        "publishTarget": "ftp://example.org", "symbol": 4, "version": 261, "formatVersion": 256,
        "linkIntra": false, "linkIn": false, "linkOut": true, "authorCopy": true,
        "mayExport": false, "mayChange": true, "mayCopy": false, "spareFlag": true, "structured": true,
        "damaged": false,
        "entries": [
            {"title": "Europa", "text": "<B>Kontinent</B> – 10 €", "heading": true, "parent": null},
            {"title": "Köln", "text": "Dom<BR>Rhein", "heading": false, "parent": 2},
            {"title": "Deutschland", "text": "", "heading": true, "parent": 0},
            {"title": "Straße", "text": "ß…", "heading": false, "parent": 1}
        ]
    })");
    EXPECT_EQ(dump(book), expected);
    // The written file begins with the four bytes VZLC.
    EXPECT_EQ(readFile(book).substr(0, 4), "VZLC");
}

TEST_F(KivToolTest, createFromEmptyObject_givesNewBookDefaults)
{
    std::string book = m_dir.file("leer.kiv");
    create(book, Json::object());
    // An empty object gives all link flags and mayExport, mayChange and mayCopy as true, every
    // other flag as false, and formatVersion 256.
    Json expected = Json::parse(R"({
        "name": "", "category": "", "updateUrl": "", "publishTarget": "", "symbol": 0, "version": 0,
        "formatVersion": 256, "linkIntra": true, "linkIn": true, "linkOut": true, "authorCopy": false,
        "mayExport": true, "mayChange": true, "mayCopy": true, "spareFlag": false, "structured": false,
        "damaged": false, "entries": []
    })");
    EXPECT_EQ(dump(book), expected);
}

TEST_F(KivToolTest, dumpOfPlainBook_hasNoParents)
{
    std::string book = m_dir.file("plain.kiv");
    // The book is not structured, so only a null or absent parent is accepted.
    create(book, Json::parse(R"({"entries": [{"title": "A", "parent": null}, {"title": "B"}]})"));
    Json entries = dump(book)["entries"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]["parent"].is_null());
    EXPECT_TRUE(entries[1]["parent"].is_null());
    // A missing text dumps as an empty string.
    EXPECT_EQ(entries[1]["text"], "");
}

// One failing invocation: a case name, the arguments with placeholders, stdin for the tool, and a
// piece of the expected stderr message.
struct ErrorCase {
    const char *name;
    std::vector<std::string> args; // "@" stands for a book path in the temporary folder, a leading "%" for the folder
    const char *input;
    const char *message; // part of the message on stderr
};

// Failure messages name the case, not its bytes.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

// Each case runs in its own TempDir, so the book path is fresh every time.
class KivToolErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KivToolErrorTest, failsWithStatus2AndMessage)
{
    const ErrorCase &c = GetParam();
    TempDir dir;
    std::vector<std::string> args = c.args;
    // "@" becomes book.kiv in the folder. A leading "%" is replaced by the folder path, joined to
    // the rest without an added separator.
    for (std::string &a : args) {
        if (a == "@")
            a = dir.file("book.kiv");
        else if (!a.empty() && a[0] == '%')
            a = dir.path() + a.substr(1);
    }
    RunResult r = runTool(dir, args, c.input);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // A refused create leaves no book behind.
    if (args.at(0) == "create") {
        // Only create cases are checked for a leftover book, since they are the only ones that
        // would write one.
        EXPECT_FALSE(std::filesystem::exists(dir.file("book.kiv")));
    }
}

// The cases cover missing paths, malformed or mistyped JSON, characters with no Windows-1252 form,
// bad parent links and empty or slash-ending names. In parentCycle, entry 1 points to entry 2 and
// entry 2 points back to entry 1. The duplicate-key cases show that a repeated key is refused,
// whichever value comes last.
const ErrorCase kErrorCases[] = {
    {"dumpMissingFile", {"dump", "/nonexistent/x.kiv"}, "", "no such file"},
    {"dumpFolder", {"dump", "/tmp"}, "", "not a regular file"},
    {"exportMissingFile", {"export-text", "/nonexistent/x.kiv", "/tmp/out.txt", ";"}, "", "no such file"},
    {"listMissingFolder", {"list", "/nonexistent/"}, "", "no such folder"},
    {"dumpWithoutArgument", {"dump"}, "", "usage"},
    {"badJson", {"create", "@"}, "{\"name\": ", "not valid JSON"},
    {"notAnObject", {"create", "@"}, "[1, 2]", "expected a JSON object"},
    {"unencodableInTitle", {"create", "@"}, R"({"entries": [{"title": "a"}, {"title": "Pfeil →"}]})",
     "entries[1].title"},
    {"unencodableInName", {"create", "@"}, R"({"name": "漢字"})", "name: the character"},
    {"nulInText", {"create", "@"}, R"({"entries": [{"text": "a\u0000b"}]})", "entries[0].text: contains a NUL"},
    {"wrongTypeSymbol", {"create", "@"}, R"({"symbol": "3"})", "symbol: expected an integer"},
    {"symbolOutOfRange", {"create", "@"}, R"({"symbol": 6})", "symbol: 6 is outside"},
    {"wrongTypeFlag", {"create", "@"}, R"({"mayCopy": 1})", "mayCopy: expected true or false"},
    {"entriesNotList", {"create", "@"}, R"({"entries": {}})", "entries: expected a list"},
    {"unknownKey", {"create", "@"}, R"({"entries": [{"titel": "x"}]})", "unknown key \"titel\""},
    {"parentOutsideList", {"create", "@"}, R"({"structured": true, "entries": [{"title": "a", "parent": 1}]})",
     "entries[0].parent: 1 is not a position"},
    {"parentNegative", {"create", "@"}, R"({"structured": true, "entries": [{"parent": -1}, {}]})",
     "entries[0].parent: -1 is not a position"},
    {"parentNotInteger", {"create", "@"}, R"({"structured": true, "entries": [{}, {"parent": "0"}]})",
     "entries[1].parent: expected a list position"},
    {"parentInPlainBook", {"create", "@"}, R"({"entries": [{}, {"parent": 0}]})", "entries[1].parent: only"},
    {"parentIsSelf", {"create", "@"}, R"({"structured": true, "entries": [{"parent": 0}]})", "its own parent"},
    {"parentCycle", {"create", "@"}, R"({"structured": true, "entries": [{}, {"parent": 2}, {"parent": 1}]})",
     "leads back"},
    {"parentDeleted", {"create", "@"},
     R"({"structured": true, "entries": [{"deleted": true}, {"parent": 0}]})", "is deleted"},
    {"duplicateKey", {"create", "@"}, R"({"name": "a", "category": "k", "name": "b"})", "duplicate key \"name\""},
    {"duplicateKeyInEntry", {"create", "@"}, R"({"entries": [{"title": "a"}, {"text": "x", "text": "y"}]})",
     "duplicate key \"text\""},
    // Every command checks its arguments: empty names and names of folders are usage errors.
    {"linkEmptyBook", {"link", "%", "", "0"}, "", "usage"},
    {"linkBookEndingInSlash", {"link", "%", "%b.kiv/", "0"}, "", "usage"},
    {"linkEmptyFolder", {"link", "", "b.kiv", "0"}, "", "usage"},
    {"searchEmptyBook", {"search", "%", "x", "--book", ""}, "", "usage"},
    {"searchEmptyCategory", {"search", "%", "x", "--category", ""}, "", "usage"},
    {"searchBookEndingInSlash", {"search", "%", "x", "--book", "sub/"}, "", "usage"},
    {"searchEmptyFolder", {"search", "", "x"}, "", "usage"},
    {"listEmptyFolder", {"list", ""}, "", "usage"},
    {"dumpEmptyBook", {"dump", ""}, "", "usage"},
    {"exportTextEmptyBook", {"export-text", "", "%out.txt", ";"}, "", "usage"},
    {"exportTextEmptyOut", {"export-text", "@", "", ";"}, "", "usage"},
    {"exportTextOutEndingInSlash", {"export-text", "@", "%out/", ";"}, "", "usage"},
    {"exportHelpEmptyBook", {"export-help", ""}, "", "usage"},
    {"createEmptyBook", {"create", ""}, "{}", "usage"},
    {"createBookEndingInSlash", {"create", "%neu/"}, "{}", "usage"},
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, KivToolErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KivToolTest, exportTextWithUnencodableSeparator_fails)
{
    std::string book = m_dir.file("a.kiv");
    create(book, Json::object());
    // "→" has no Windows-1252 form, so the separator is refused and the message names SEPARATOR.
    RunResult r = runTool(m_dir, {"export-text", book, m_dir.file("out.txt"), "→"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("SEPARATOR"), std::string::npos) << r.err;
}

TEST_F(KivToolTest, list_ordersByNameIgnoringCaseAndFlagsDamagedBook)
{
    // Assumes m_dir.path() ends in a separator, because "lib/" is appended directly.
    std::string folder = m_dir.path() + "lib/";
    std::filesystem::create_directory(folder);
    create(folder + "b.kiv", Json::parse(R"({"name": "Bücher", "category": "Lexika", "version": 261,
                                             "entries": [{"title": "x"}, {"title": "y"}]})"));
    create(folder + "A.kiv", Json::parse(R"({"name": "Adressen", "category": "Adressen", "version": 256})"));
    // Enough text that the stream spans several read blocks, then cut in the middle.
    Json big = Json::parse(R"({"name": "Defekt", "entries": []})");
    // 400 entries of about 400 characters each make the file large before it is cut in half.
    for (int i = 0; i < 400; ++i)
        big["entries"].push_back({{"title", "Eintrag " + std::to_string(i)},
                                  {"text", std::string(400, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919)}});
    create(folder + "c.kiv", big);
    std::string bytes = readFile(folder + "c.kiv");
    // Cutting the file in half leaves a book that cannot be read to its end.
    writeFile(folder + "c.kiv", bytes.substr(0, bytes.size() / 2));
    // A file without the .kiv ending, which the list leaves out, so only three lines are expected.
    writeFile(folder + "notes.txt", "kein Buch");

    RunResult r = runTool(m_dir, {"list", m_dir.path() + "lib"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    // Splits the output at each newline, and any text after the last newline is ignored.
    for (std::size_t pos = 0, nl; (nl = r.out.find('\n', pos)) != std::string::npos; pos = nl + 1)
        lines.push_back(r.out.substr(pos, nl - pos));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // Each line gives the file name, book name, category, version, entry count and state. A.kiv
    // sorts before b.kiv because case is ignored, and version 256 shows as 1.00.
    EXPECT_EQ(lines[0], "A.kiv\tAdressen\tAdressen\t1.00\t0\tok");
    // Version 261 is 1 × 256 + 5, which shows as 1.05, with two entries.
    EXPECT_EQ(lines[1], "b.kiv\tBücher\tLexika\t1.05\t2\tok");
    // For the cut book only the file name at the start and the damaged state at the end are
    // checked.
    EXPECT_EQ(lines[2].substr(0, 6), "c.kiv\t");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), "\tdamaged");

    // The damaged book still dumps, with its flag set.
    EXPECT_EQ(dump(folder + "c.kiv")["damaged"], true);
}

TEST_F(KivToolTest, exportText_writesWindows1252LinesWithCrLf)
{
    std::string book = m_dir.file("e.kiv");
    create(book, Json::parse(R"({"entries": [
        {"title": "Äpfel", "text": "rot<BR>grün"},
        {"title": "weg", "text": "gelöscht", "deleted": true},
        {"title": "B", "text": ""}
    ]})"));
    std::string out = m_dir.file("e.txt");
    RunResult r = runTool(m_dir, {"export-text", book, out, "§"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each line is the title, the separator, the text and CRLF, and <BR> stays as written. The
    // deleted entry is left out, and B's empty text still leaves its separator.
    EXPECT_EQ(readFile(out), "\xC4pfel\xA7rot<BR>gr\xFCn\r\nB\xA7\r\n");
}

} // namespace

// A damaged book is never written over without a copy, also not by create.
TEST_F(KivToolTest, createOverADamagedBook_keepsItBesideTheNewOne)
{
    // A valid book is written first, so the damage below is the only fault in it.
    const std::string path = m_dir.file("d.kiv");
    create(path, Json{{"name", "Alt"}, {"entries", Json::array({Json{{"title", "a"}}})}});
    std::string bytes = readFile(path);
    bytes.back() = static_cast<char>(bytes.back() ^ 1); // the checksum no longer fits
    writeFile(path, bytes);

    // create over the damaged book must still succeed with exit status 0.
    RunResult r = runTool(m_dir, {"create", path}, R"({"name": "Neu"})");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // stderr names the copy that create made.
    EXPECT_NE(r.err.find("d.kiv.defekt"), std::string::npos) << r.err;
    // The copy matches the damaged file byte for byte.
    EXPECT_EQ(readFile(path + ".defekt"), bytes);
    // The new book takes the original path.
    EXPECT_EQ(dump(path)["name"], "Neu");
}

// A pipe named like a book used to block list, search and link for ever.
TEST_F(KivToolTest, listSkipsAPipeWithANote)
{
    create(m_dir.file("a.kiv"), Json{{"name", "Alpha"}});
    // mkfifo creates a named pipe with the book ending beside a real book.
    ASSERT_EQ(::mkfifo(m_dir.file("p.kiv").c_str(), 0600), 0);
    RunResult r = runTool(m_dir, {"list", m_dir.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Alpha"), std::string::npos) << r.out;
    // list still exits 0 and shows Alpha, and the pipe appears only as a note on stderr.
    EXPECT_NE(r.err.find("p.kiv: not a regular file, skipped"), std::string::npos) << r.err;
}
