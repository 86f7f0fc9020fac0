#include "booktestutil.h"
#include "support/tempdir.h"

#include "core/engine/bookformat.h"
#include "core/engine/lexicon.h"
#include "support/casename.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

using kiv::test::PrintTo; // table cases print as their names

std::string u32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

std::string record(std::int32_t fieldCount, const std::vector<std::string> &fields)
{
    std::string payload;
    for (const auto &f : fields)
        payload += f + std::string(1, '\0');
    return u32(static_cast<std::uint32_t>(fieldCount)) + u32(static_cast<std::uint32_t>(payload.size() + 12)) + u32(0) +
           payload;
}

std::string headerRecord(const std::string &name, bool structured = false)
{
    return record(16, {name, "Kat", "", "", "2", "1.05", "1.00", "1", "1", "1", "0", "1", "1", "1", "0",
                       structured ? "1" : "0"});
}

std::string bookFile(const std::string &records, std::uint32_t claimedLength, std::uint32_t version = 261)
{
    uLongf size = compressBound(records.size());
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(records.data()),
              records.size(), 9);
    z.resize(size);
    return "VZLC" + u32(claimedLength) + u32(version) + u32(0) + z;
}

std::string bookFile(const std::string &records) { return bookFile(records, static_cast<std::uint32_t>(records.size())); }

std::unique_ptr<Book> loadFrom(const std::string &path)
{
    auto book = std::make_unique<Book>(path);
    EXPECT_TRUE(book->load());
    return book;
}

} // namespace

TEST(BookFile, emptyBookIsTheHeaderRecordAlone)
{
    Book book;
    book.name = "Test";
    book.category = "Lexika";
    std::string data;
    ASSERT_TRUE(bookformat::buildRecordData(book, data));
    const std::string expected = u32(16) + u32(56) + u32(0) + std::string("Test\0Lexika\0\0\0" "0\0" "0.00\0" "1.00\0", 26) +
                                 std::string("1\0" "1\0" "1\0" "0\0" "1\0" "1\0" "1\0" "0\0" "0\0", 18);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(data.size(), 56u);

    TempDir dir;
    ASSERT_TRUE(book.writeToFile(dir.file("t.kiv")));
    const std::string file = readFile(dir.file("t.kiv"));
    EXPECT_EQ(file.substr(0, 4), "VZLC");
    EXPECT_EQ(file.substr(4, 4), u32(56));
    EXPECT_EQ(book.fileSize, static_cast<std::int64_t>(file.size()));
}

TEST(BookFile, saveThenLoad_roundTrip)
{
    TempDir dir;
    Book book(dir.file("rt.kiv"));
    book.name = "M\xFCller & S\xF6hne";
    book.category = "Adressen";
    book.updateUrl = "http://example.invalid/b.kiv";
    book.publishTarget = "ftp://example.invalid";
    book.symbol = 4;
    book.version = 522;
    book.linkIntra = false;
    book.linkIn = true;
    book.linkOut = false;
    book.authorCopy = true;
    book.mayExport = false;
    book.mayChange = true;
    book.mayCopy = false;
    book.spareFlag = true;
    book.structured = true;
    addEntry(book, "Wurzel", "<B>fett</B>\r\nzweite Zeile");
    addEntry(book, "weg", "gel\xF6scht", book.idOfIndex(0)).deleted = true;
    addEntry(book, "Kind", "", book.idOfIndex(0)).isHeading = true;
    addEntry(book, "Enkel", "", book.idOfIndex(2));
    ASSERT_TRUE(book.save());
    EXPECT_FALSE(book.modified);

    auto back = loadFrom(book.fileName);
    EXPECT_FALSE(back->damaged);
    EXPECT_FALSE(back->modified);
    EXPECT_EQ(back->name, book.name);
    EXPECT_EQ(back->category, "Adressen");
    EXPECT_EQ(back->updateUrl, book.updateUrl);
    EXPECT_EQ(back->publishTarget, book.publishTarget);
    EXPECT_EQ(back->symbol, 4);
    EXPECT_EQ(back->version, 522);
    EXPECT_EQ(back->formatVersion, 256);
    EXPECT_EQ(std::make_tuple(back->linkIntra, back->linkIn, back->linkOut, back->authorCopy, back->mayExport,
                              back->mayChange, back->mayCopy, back->spareFlag, back->structured),
              std::make_tuple(false, true, false, true, false, true, false, true, true));
    ASSERT_EQ(back->entryCount(), 3);
    EXPECT_EQ(back->entryAt(0)->text, "<B>fett</B>\r\nzweite Zeile");
    EXPECT_EQ(asStruct(*back->entryAt(0))->parent, 0);
    EXPECT_EQ(back->entryAt(1)->title, "Kind");
    EXPECT_TRUE(back->entryAt(1)->isHeading);
    EXPECT_EQ(asStruct(*back->entryAt(1))->parent, back->idOfIndex(0));
    EXPECT_EQ(asStruct(*back->entryAt(2))->parent, back->idOfIndex(1)) << "parent shifted past the deleted entry";
}

TEST(BookFile, topLevelParentFieldIsASingleNul)
{
    Book book;
    book.structured = true;
    addEntry(book, "a", "b");
    std::string data;
    ASSERT_TRUE(bookformat::buildRecordData(book, data));
    const std::string entry = data.substr(46); // header record of an unnamed book
    EXPECT_EQ(entry, u32(5) + u32(12 + 1 + 1 + 5 + 1) + u32(0) + std::string("a\0b\0\0" "0\0\0", 8));
}

TEST(BookFile, shortRecordsKeepDefaults)
{
    TempDir dir;
    // A header with 7 fields leaves every flag as Load left it; an entry with 3 fields is no heading;
    // an entry with 5 fields in a plain book is a plain entry.
    const std::string records = record(7, {"Kurz", "K", "", "", "x", "", ""}) + record(3, {"drei", "t", ""}) +
                                record(5, {"f\xFCnf", "t", "", "1", "0"});
    writeFile(dir.file("s.kiv"), bookFile(records));
    auto book = loadFrom(dir.file("s.kiv"));
    EXPECT_FALSE(book->damaged);
    EXPECT_EQ(book->name, "Kurz");
    EXPECT_EQ(book->symbol, 0);
    EXPECT_EQ(book->version, 256);
    EXPECT_EQ(book->formatVersion, 256);
    EXPECT_TRUE(book->linkIntra && book->linkIn && book->linkOut && book->mayExport && book->mayChange &&
                book->mayCopy);
    EXPECT_FALSE(book->structured || book->authorCopy);
    ASSERT_EQ(book->entryCount(), 2);
    EXPECT_FALSE(book->entryAt(0)->isHeading);
    EXPECT_TRUE(book->entryAt(1)->isHeading);
    EXPECT_EQ(asStruct(*book->entryAt(1)), nullptr);
}

TEST(BookFile, missingFileLoadsEmptyAndUnmodified)
{
    TempDir dir;
    Book book(dir.file("gibtsnicht.kiv"));
    EXPECT_TRUE(book.load());
    EXPECT_EQ(book.entryCount(), 0);
    EXPECT_FALSE(book.modified);
    EXPECT_FALSE(book.damaged);
}

TEST(BookFile, cutStreamKeepsCompleteBlocks)
{
    TempDir dir;
    Book book(dir.file("big.kiv"));
    std::mt19937 rng(7);
    // Random text compresses badly, so the cut lands deep in the data.
    for (int i = 0; i < 400; ++i) {
        std::string text(1000, ' ');
        for (char &c : text)
            c = static_cast<char>('a' + rng() % 26);
        addEntry(book, "E" + std::to_string(i), text);
    }
    ASSERT_TRUE(book.save());
    const std::string full = readFile(book.fileName);
    writeFile(book.fileName, full.substr(0, full.size() / 2));

    auto back = loadFrom(book.fileName);
    EXPECT_TRUE(back->damaged);
    EXPECT_FALSE(back->damageDetail.empty());
    std::string data;
    ASSERT_TRUE(bookformat::buildRecordData(book, data));
    // Entries wholly inside the complete blocks are kept, and nothing beyond them.
    size_t pos = 0, expected = 0;
    size_t headerLen = data.size();
    for (int i = 0; i < 400; ++i)
        headerLen -= 12 + book.entryAt(i)->title.size() + 1000 + 5;
    pos = headerLen;
    const bookformat::Inflated inflated =
        bookformat::inflateRecordData(std::string_view(full).substr(16, full.size() / 2 - 16),
                                      static_cast<std::uint32_t>(data.size()));
    EXPECT_FALSE(inflated.complete);
    EXPECT_EQ(inflated.data.size() % bookformat::kInflateBlock, 0u);
    EXPECT_GT(inflated.data.size(), 0u);
    for (int i = 0; i < 400; ++i) {
        pos += 12 + book.entryAt(i)->title.size() + 1000 + 5;
        if (pos <= inflated.data.size())
            ++expected;
    }
    EXPECT_EQ(back->entryCount(), static_cast<int>(expected));
    EXPECT_EQ(back->entryAt(0)->text, book.entryAt(0)->text);
}

TEST(BookFile, everyTruncatedPrefixLoadsCleanly)
{
    TempDir dir;
    Book book(dir.file("p.kiv"));
    book.name = "Pr\xE4" "fix";
    book.structured = true;
    for (int i = 0; i < 12; ++i)
        addEntry(book, "T" + std::to_string(i), "Text <B>" + std::to_string(i) + "</B>", i ? book.idOfIndex(i - 1) : 0);
    ASSERT_TRUE(book.save());
    const std::string full = readFile(book.fileName);
    for (size_t n = 0; n < full.size(); ++n) {
        writeFile(book.fileName, full.substr(0, n));
        auto back = loadFrom(book.fileName);
        // The stream's tail (end of the last block, Adler-32) may go missing without loss: a book
        // that is not flagged must have every entry.
        EXPECT_TRUE(back->damaged || (n >= full.size() - 8 && back->entryCount() == 12)) << n;
        ASSERT_LE(back->entryCount(), 12) << n;
        for (int i = 0; i < back->entryCount(); ++i)
            EXPECT_EQ(back->entryAt(i)->title, book.entryAt(i)->title) << n;
    }
}

struct DamageCase {
    const char *name;
    std::string records;
    int entriesKept;
};

class MalformedRecords : public testing::TestWithParam<DamageCase> {};

TEST_P(MalformedRecords, flagDamagedAndKeepCompleteEntries)
{
    TempDir dir;
    writeFile(dir.file("m.kiv"), bookFile(GetParam().records));
    auto book = loadFrom(dir.file("m.kiv"));
    EXPECT_TRUE(book->damaged);
    EXPECT_EQ(book->entryCount(), GetParam().entriesKept);
    EXPECT_FALSE(book->damageDetail.empty());
}

namespace {

std::string lengthOverride(std::string rec, std::uint32_t length)
{
    rec.replace(4, 4, u32(length));
    return rec;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRecords,
    testing::Values(
        DamageCase{"lengthBelowTwelve", headerRecord("B") + record(4, {"a", "", "", "0"}) +
                                            lengthOverride(record(4, {"b", "", "", "0"}), 5), 1},
        DamageCase{"lengthPastData", headerRecord("B") + record(4, {"a", "", "", "0"}) +
                                         lengthOverride(record(4, {"b", "", "", "0"}), 5000), 1},
        DamageCase{"stringWithoutNul", headerRecord("B") + record(4, {"a", "", "", "0"}) + u32(4) + u32(15) + u32(0) +
                                           "abc", 1},
        DamageCase{"headerCutShort", headerRecord("B") + record(4, {"a", "", "", "0"}) + u32(4) + u32(20), 1},
        DamageCase{"garbageHeaderRecord", std::string("\x10\0\0\0\xff\xff\xff\xff\0\0\0\0garbage", 19), 0},
        DamageCase{"hugeFieldCount", headerRecord("B") + record(4, {"a", "", "", "0"}) +
                                         record(0x7fffffff, {"b"}), 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BookFile, claimedLengthBeyondWhatTheStreamCanGiveIsNotAllocated)
{
    TempDir dir;
    const std::string records = headerRecord("L") + record(4, {"a", "x", "", "0"});
    writeFile(dir.file("l.kiv"), bookFile(records, 0xFFFFFFF0u));
    auto book = loadFrom(dir.file("l.kiv"));
    EXPECT_TRUE(book->damaged);
    EXPECT_EQ(book->name, "");
}

TEST(BookFile, garbageAndTinyFilesAreDamagedNotFatal)
{
    TempDir dir;
    for (const std::string &bytes : {std::string("VZ"), std::string("VZLC\x05\0\0\0\1\1\0\0\0\0\0\0garbage!", 23),
                                     std::string(16, '\0')}) {
        writeFile(dir.file("g.kiv"), bytes);
        auto book = loadFrom(dir.file("g.kiv"));
        EXPECT_TRUE(book->damaged || bytes == std::string(16, '\0'));
        EXPECT_EQ(book->entryCount(), 0);
    }
}

TEST(BookFile, oversizedEntryIsRefusedBeforeAnyFileIsTouched)
{
    TempDir dir;
    Book book(dir.file("o.kiv"));
    book.name = "Gro\xDF";
    addEntry(book, "klein", "x");
    ASSERT_TRUE(book.save());
    const std::string before = readFile(book.fileName);

    addEntry(book, "riesig", std::string(65532, 'y'));
    Status st = book.save();
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("riesig"), std::string::npos);
    EXPECT_NE(st.message().find("Gro\xDF"), std::string::npos);
    EXPECT_TRUE(book.modified);
    EXPECT_EQ(readFile(book.fileName), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";

    book.entryAt(1)->text.resize(65531 - 6); // title 6 + text + 5 = 65,536 exactly
    EXPECT_TRUE(book.save());
}

TEST(BookFile, failedWriteKeepsTheLastGoodCopy)
{
    TempDir dir;
    Book book(dir.file("w.kiv"));
    book.name = "Sicher";
    addEntry(book, "a", "b");
    ASSERT_TRUE(book.save());
    const std::string before = readFile(book.fileName);

    std::mt19937 rng(1);
    for (int i = 0; i < 50; ++i) {
        std::string text(5000, ' ');
        for (char &c : text)
            c = static_cast<char>(rng());
        addEntry(book, "r" + std::to_string(i), text);
    }
    // A file size limit makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Status st = book.save();
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Sicher"), std::string::npos);
    EXPECT_TRUE(book.modified);
    EXPECT_EQ(readFile(book.fileName), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
    EXPECT_TRUE(book.save());
}

TEST(Lexicon, saveAllStopsAtTheFirstFailureAndKeepsTheRestModified)
{
    TempDir dir;
    Lexicon lex;
    Book &a = lex.addBook(std::make_unique<Book>(dir.file("a.kiv")));
    Book &unnamed = lex.addBook(std::make_unique<Book>());
    Book &bad = lex.addBook(std::make_unique<Book>(dir.file("fehlt/b.kiv")));
    Book &c = lex.addBook(std::make_unique<Book>(dir.file("c.kiv")));
    Book &removed = lex.addBook(std::make_unique<Book>(dir.file("r.kiv")));
    for (Book *b : {&a, &unnamed, &bad, &c, &removed})
        addEntry(*b, "x");
    removed.removed = true;
    Status st = lex.saveAll();
    EXPECT_FALSE(st);
    EXPECT_FALSE(a.modified);
    EXPECT_TRUE(unnamed.modified);
    EXPECT_TRUE(bad.modified);
    EXPECT_TRUE(c.modified);
    EXPECT_FALSE(std::filesystem::exists(c.fileName));
    bad.fileName = dir.file("b.kiv");
    EXPECT_TRUE(lex.saveAll());
    EXPECT_FALSE(c.modified);
    EXPECT_TRUE(removed.modified);
    EXPECT_FALSE(std::filesystem::exists(removed.fileName));
}

TEST(Lexicon, loadFolderSortsIgnoringCase)
{
    TempDir dir;
    for (const char *n : {"b.kiv", "A.kiv", "c.KIV", "a.kiv", "notes.txt", "B.kiv"})
        writeFile(dir.file(n), "");
    std::filesystem::create_directory(dir.file("ordner.kiv"));
    Lexicon lex;
    lex.loadFolder(dir.path());
    std::vector<std::string> names;
    for (int i = 0; i < lex.bookCount(); ++i)
        names.push_back(std::filesystem::path(lex.book(i)->fileName).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.kiv", "a.kiv", "B.kiv", "b.kiv", "c.KIV"}));
    EXPECT_EQ(lex.book(3)->idBase, 3 << 16);
}
