/*
 * Tests the book file format and the lexicon that holds books. The helpers build record data by
 * hand: little-endian 32-bit heads and NUL-terminated string fields. bookFile wraps that data in a
 * file made of a 16-byte head ("VZLC", a claimed data length, a version and a zero word) followed
 * by one zlib stream. The load tests feed cut, malformed or corrupted files and check three
 * things: the book is flagged damaged with a detail text, the entries decoded before the damage
 * are kept, and load() itself still reports success. The save tests check that a refused or failed
 * write leaves the old file and no temporary, and that a damaged book's first save keeps its old
 * bytes as a .defekt copy.
 */
#include "booktestutil.h"
#include "childprocess.h"
#include "support/tempdir.h"

#include "core/engine/bookformat.h"
#include "core/engine/damagedcopy.h"
#include "core/engine/lexicon.h"
#include "support/casename.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <random>
#include <sys/resource.h>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Encodes v as four little-endian bytes, low byte first. For example, 56 becomes 0x38 followed by
// three zero bytes.
std::string u32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// A record is a 12-byte head followed by its payload. The head holds the field count, the total
// record length (payload plus 12) and a zero word. fieldCount is written exactly as given, even
// when it differs from fields.size(), so tests can claim fields that are not there. For example,
// record(4, {"a", "", "", "0"}) has a payload of 6 bytes and a length of 18.
std::string record(std::int32_t fieldCount, const std::vector<std::string> &fields)
{
    std::string payload;
    for (const auto &f : fields)
        payload += f + std::string(1, '\0');
    return u32(static_cast<std::uint32_t>(fieldCount)) + u32(static_cast<std::uint32_t>(payload.size() + 12)) + u32(0) +
           payload;
}

// The header record always has 16 fields. The name comes first, and the last field carries the
// structured flag as "1" or "0".
std::string headerRecord(const std::string &name, bool structured = false)
{
    return record(16, {name, "Kat", "", "", "2", "1.05", "1.00", "1", "1", "1", "0", "1", "1", "1", "0",
                       structured ? "1" : "0"});
}

// Compresses at level 9 into a buffer sized by compressBound, then trims the buffer to the size
// compress2 reports. claimedLength is written as given, so tests can make it disagree with the
// real data size.
std::string bookFile(const std::string &records, std::uint32_t claimedLength, std::uint32_t version = 261)
{
    uLongf size = compressBound(records.size());
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(records.data()),
              records.size(), 9);
    z.resize(size);
    return "VZLC" + u32(claimedLength) + u32(version) + u32(0) + z;
}

// Claims exactly the uncompressed size, as a file the program wrote would.
std::string bookFile(const std::string &records) { return bookFile(records, static_cast<std::uint32_t>(records.size())); }

// A damaged file still makes load() return success and is reported through the damaged flag. The
// book is returned either way, so later checks can inspect what was kept.
std::unique_ptr<Book> loadFrom(const std::string &path)
{
    auto book = std::make_unique<Book>(path);
    EXPECT_TRUE(book->load());
    return book;
}

} // namespace

// The expected 56 bytes are a 12-byte head plus 26 bytes of strings and version fields, plus 9
// two-byte flag fields. Those make 16 fields in all.
TEST(BookFile, emptyBookIsTheHeaderRecordAlone)
{
    Book book;
    book.name = "Test";
    book.category = "Lexika";
    std::string data;
    ASSERT_TRUE(bookformat::buildRecordData(book, data));
    // The 26 bytes are "Test\0" (5), "Lexika\0" (7), two empty fields (2), "0\0" (2), "0.00\0" (5)
    // and "1.00\0" (5).
    const std::string expected = u32(16) + u32(56) + u32(0) + std::string("Test\0Lexika\0\0\0" "0\0" "0.00\0" "1.00\0", 26) +
                                 std::string("1\0" "1\0" "1\0" "0\0" "1\0" "1\0" "1\0" "0\0" "0\0", 18);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(data.size(), 56u);

    TempDir dir;
    ASSERT_TRUE(book.writeToFile(dir.file("t.kiv")));
    const std::string file = readFile(dir.file("t.kiv"));
    EXPECT_EQ(file.substr(0, 4), "VZLC");
    // The claimed length at offset 4 must equal the uncompressed record data size, not the
    // compressed size.
    EXPECT_EQ(file.substr(4, 4), u32(56));
    EXPECT_EQ(book.fileSize, static_cast<std::int64_t>(file.size()));
}

// Sets every header field and flag to a value other than its default, so that a field lost or
// swapped on the way would show.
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
    // The deleted entry is not written. "Enkel" names the entry at index 2 as its parent, and
    // after the reload that entry sits at index 1.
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
    // The version loaded back is 256 whatever the book held, while the book's own version 522
    // survives.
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
    // 46 is 56 less the 4 bytes of "Test" and the 6 bytes of "Lexika".
    const std::string entry = data.substr(46); // header record of an unnamed book
    // A structured entry has five fields: title "a", text "b", an empty field, flag "0" and the
    // parent. A top-level parent is written as an empty string, not "0". That makes the length 12
    // + 1 + 1 + 5 + 1 = 20.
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
    // These values are what the book holds when the header record ends after its seventh field.
    EXPECT_EQ(book->version, 256);
    EXPECT_EQ(book->formatVersion, 256);
    EXPECT_TRUE(book->linkIntra && book->linkIn && book->linkOut && book->mayExport && book->mayChange &&
                book->mayCopy);
    EXPECT_FALSE(book->structured || book->authorCopy);
    ASSERT_EQ(book->entryCount(), 2);
    EXPECT_FALSE(book->entryAt(0)->isHeading);
    EXPECT_TRUE(book->entryAt(1)->isHeading);
    // The book is not structured, so even a five-field entry carries no parent data.
    EXPECT_EQ(asStruct(*book->entryAt(1)), nullptr);
}

TEST(BookFile, missingFileLoadsEmptyAndUnmodified)
{
    TempDir dir;
    Book book(dir.file("gibtsnicht.kiv"));
    // A file that does not exist is not an error: the book starts empty and is not flagged
    // damaged.
    EXPECT_TRUE(book.load());
    EXPECT_EQ(book.entryCount(), 0);
    EXPECT_FALSE(book.modified);
    EXPECT_FALSE(book.damaged);
}

// How many bytes of record data zlib can give from a stream before it breaks off.
std::size_t decodableBytes(std::string_view stream)
{
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.data()));
    zs.avail_in = static_cast<uInt>(stream.size());
    std::string out(1 << 16, '\0');
    std::size_t total = 0;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        // Z_SYNC_FLUSH lets inflate hand out everything it can. The loop ends on the first return
        // other than Z_OK: Z_STREAM_END on a whole stream, or an error such as Z_BUF_ERROR when a
        // cut stream runs out. The output buffer is reused; only the byte count is kept.
        const int rc = inflate(&zs, Z_SYNC_FLUSH);
        total += out.size() - zs.avail_out;
        if (rc != Z_OK)
            break;
    }
    inflateEnd(&zs);
    return total;
}

// Every record that decoded before the cut is kept, wherever the cut lands.
TEST(BookFile, cutStreamKeepsEveryRecordDecodedBeforeTheCut)
{
    TempDir dir;
    Book book(dir.file("big.kiv"));
    // The fixed seed makes the same text, and so the same cut points, on every run.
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
    std::string data;
    ASSERT_TRUE(bookformat::buildRecordData(book, data));

    // All three cuts lie past the 16-byte file head, so the subtraction on the next lines cannot
    // wrap.
    for (const std::size_t cut : {full.size() / 2, full.size() / 3 + 7, full.size() - 5}) {
        writeFile(book.fileName, full.substr(0, cut));
        auto back = loadFrom(book.fileName);
        EXPECT_TRUE(back->damaged) << cut;
        EXPECT_FALSE(back->damageDetail.empty());
        // Offset 16 skips the file head, so only the zlib stream is decoded.
        const std::size_t decodable = decodableBytes(std::string_view(full).substr(16, cut - 16));
        // Header record first, then the entries whose records end within what decoded.
        std::size_t pos = data.size();
        for (int i = 0; i < 400; ++i)
            pos -= 12 + book.entryAt(i)->title.size() + 1000 + 5;
        int expected = 0;
        for (int i = 0; i < 400; ++i) {
            pos += 12 + book.entryAt(i)->title.size() + 1000 + 5;
            // An entry counts only if its whole record ends within the bytes zlib could give.
            if (pos <= decodable)
                ++expected;
        }
        EXPECT_EQ(back->entryCount(), expected) << cut;
        for (int i = 0; i < back->entryCount(); ++i)
            ASSERT_EQ(back->entryAt(i)->text, book.entryAt(i)->text) << cut;
    }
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
    // Every prefix is tried, starting with the empty file and ending one byte short of the full
    // file.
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

// records is the uncompressed data that bookFile wraps. entriesKept is the number of entries that
// must survive the damage, and name doubles as the test name.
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

// Rewrites only bytes 4..7, the record's length word, and leaves the payload as built.
std::string lengthOverride(std::string rec, std::uint32_t length)
{
    rec.replace(4, 4, u32(length));
    return rec;
}

} // namespace

// Each case follows one good entry with one broken record. The cases are: a length below the
// 12-byte head; a length of 5000 that runs past the data; a length of 15 covering "abc" with no
// NUL; a head cut off after 8 bytes; a header record of all-ones length with no NULs, so nothing
// is kept; and a field count of 0x7fffffff backed by one string.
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
    // The claimed length is far above the few dozen bytes the stream really holds. The mismatch
    // counts as damage, but what did decode is kept.
    writeFile(dir.file("l.kiv"), bookFile(records, 0xFFFFFFF0u));
    auto book = loadFrom(dir.file("l.kiv"));
    EXPECT_TRUE(book->damaged);
    // What the stream really holds is kept.
    EXPECT_EQ(book->name, "L");
    EXPECT_EQ(book->entryCount(), 1);
}

TEST(BookFile, garbageAndTinyFilesAreDamagedNotFatal)
{
    TempDir dir;
    // The three inputs are shorter than the 16-byte head, a head followed by bytes that are no
    // zlib stream, and 16 zero bytes with no magic and no stream.
    for (const std::string &bytes : {std::string("VZ"), std::string("VZLC\x05\0\0\0\1\1\0\0\0\0\0\0garbage!", 23),
                                     std::string(16, '\0')}) {
        writeFile(dir.file("g.kiv"), bytes);
        auto book = loadFrom(dir.file("g.kiv"));
        EXPECT_TRUE(book->damaged);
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

    // 6 title bytes + 65,532 text bytes + 5 = 65,543, which is seven over the 65,536 limit the
    // later step reaches exactly.
    addEntry(book, "riesig", std::string(65532, 'y'));
    Status st = book.save();
    EXPECT_FALSE(st);
    // The refusal message names both the entry and the book, and the book stays modified so
    // nothing is lost.
    EXPECT_NE(st.message().find("riesig"), std::string::npos);
    EXPECT_NE(st.message().find("Gro\xDF"), std::string::npos);
    EXPECT_TRUE(book.modified);
    EXPECT_EQ(readFile(book.fileName), before);
    // Only o.kiv is in the folder, so a refused save creates no temporary file at all.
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
    // The limit is lifted straight after the save, so reading the file back and the last save work
    // as usual.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Sicher"), std::string::npos);
    EXPECT_TRUE(book.modified);
    EXPECT_EQ(readFile(book.fileName), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
    // After a failed save the book can still be saved once the cause is gone.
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
    // One entry each makes every book modified.
    for (Book *b : {&a, &unnamed, &bad, &c, &removed})
        addEntry(*b, "x");
    removed.removed = true;
    // The books are saved in the order they were added. The missing "fehlt" folder makes bad fail,
    // so c after it is never written.
    Status st = lex.saveAll();
    EXPECT_FALSE(st);
    EXPECT_FALSE(a.modified);
    EXPECT_TRUE(unnamed.modified);
    EXPECT_TRUE(bad.modified);
    EXPECT_TRUE(c.modified);
    EXPECT_FALSE(std::filesystem::exists(c.fileName));
    // The second call succeeds while the unnamed book still has no file name, so a book without a
    // name does not make saveAll fail.
    bad.fileName = dir.file("b.kiv");
    EXPECT_TRUE(lex.saveAll());
    EXPECT_FALSE(c.modified);
    EXPECT_TRUE(removed.modified);
    // A book marked removed is never written and stays modified.
    EXPECT_FALSE(std::filesystem::exists(removed.fileName));
}

TEST(Lexicon, loadFolderSortsIgnoringCase)
{
    TempDir dir;
    // Files matching .kiv in any case are taken. notes.txt and the directory named ordner.kiv are
    // not.
    for (const char *n : {"b.kiv", "A.kiv", "c.KIV", "a.kiv", "notes.txt", "B.kiv"})
        writeFile(dir.file(n), "");
    std::filesystem::create_directory(dir.file("ordner.kiv"));
    Lexicon lex;
    lex.loadFolder(dir.path());
    std::vector<std::string> names;
    for (int i = 0; i < lex.bookCount(); ++i)
        names.push_back(std::filesystem::path(lex.book(i)->fileName).filename().string());
    // Names that differ only in case keep upper case first, as with A.kiv before a.kiv.
    EXPECT_EQ(names, (std::vector<std::string>{"A.kiv", "a.kiv", "B.kiv", "b.kiv", "c.KIV"}));
    // The fourth book, b.kiv, gets 3 << 16 = 196,608 as its id base.
    EXPECT_EQ(lex.book(3)->idBase, 3 << 16);
}

namespace {

// A book of 21 entries as the program writes it, small enough for one block.
std::string smallBookFile(Book &book)
{
    book.name = "Klein";
    for (int i = 0; i < 21; ++i)
        addEntry(book, "Eintrag " + std::to_string(i), "Text " + std::to_string(i));
    std::string data;
    EXPECT_TRUE(bookformat::buildRecordData(book, data));
    return bookFile(data);
}

// apply damages the file bytes in place. entriesKept and nameKept give what the load must still
// deliver.
struct Harm {
    const char *name;
    std::function<void(std::string &file)> apply;
    int entriesKept;
    bool nameKept;
};

class DamagedButReadable : public testing::TestWithParam<Harm> {};

} // namespace

// Damage is reported, and what decoded is kept: never a good empty or shortened book.
TEST_P(DamagedButReadable, loadsAsDamagedWithWhatDecoded)
{
    TempDir dir;
    Book original;
    std::string file = smallBookFile(original);
    GetParam().apply(file);
    writeFile(dir.file("h.kiv"), file);
    auto book = loadFrom(dir.file("h.kiv"));
    EXPECT_TRUE(book->damaged);
    EXPECT_FALSE(book->damageDetail.empty());
    EXPECT_EQ(book->entryCount(), GetParam().entriesKept);
    EXPECT_EQ(book->name, GetParam().nameKept ? "Klein" : "");
    for (int i = 0; i < book->entryCount(); ++i)
        EXPECT_EQ(book->entryAt(i)->title, original.entryAt(i)->title);
}

// The cases are: a wrong magic; the whole file zeroed; a claimed length of 0, of 100 or of 16 MiB;
// and the last byte flipped. That last byte lies in the Adler-32 that closes every zlib stream.
// Only zeroing loses the data; the other cases decode all 21 entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedButReadable,
    testing::Values(Harm{"magicMissing", [](std::string &f) { f.replace(0, 4, "ABCD"); }, 21, true},
                    Harm{"allZero", [](std::string &f) { f.assign(f.size(), '\0'); }, 0, false},
                    Harm{"dataLengthZeroed", [](std::string &f) { f.replace(4, 4, u32(0)); }, 21, true},
                    Harm{"dataLengthTooSmall", [](std::string &f) { f.replace(4, 4, u32(100)); }, 21, true},
                    Harm{"dataLengthTooLarge", [](std::string &f) { f.replace(4, 4, u32(1u << 24)); }, 21, true},
                    Harm{"checksumFlipped", [](std::string &f) { f.back() = static_cast<char>(f.back() ^ 1); }, 21,
                         true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BookFile, filesTheProgramWritesAlwaysPass)
{
    TempDir dir;
    for (bool structured : {false, true}) {
        // With 300 entries, texts reach 299 × 7 = 2093 bytes and entry i hangs under entry i / 2.
        for (int entries : {0, 1, 300}) {
            // Each round saves over the same p.kiv, so a load never sees data left by an earlier
            // round.
            Book book(dir.file("p.kiv"));
            book.structured = structured;
            for (int i = 0; i < entries; ++i)
                addEntry(book, "T" + std::to_string(i), std::string(static_cast<std::size_t>(i * 7), 'z'),
                         i ? book.idOfIndex(i / 2) : 0);
            ASSERT_TRUE(book.save());
            auto back = loadFrom(book.fileName);
            EXPECT_FALSE(back->damaged) << back->damageDetail;
            EXPECT_EQ(back->entryCount(), entries);
        }
    }
}

TEST(BookFile, onlyPlainFilesAreRead)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.kiv").c_str(), 0600), 0);
    // A symlink to /dev/zero stands for a device that never ends.
    std::filesystem::create_symlink("/dev/zero", dir.file("null.kiv"));
    for (const char *name : {"pipe.kiv", "null.kiv"}) {
        // A pipe without a writer would block the open for ever; the child ends a hang.
        const kiv::test::ChildEnd end = kiv::test::runInChild([&] {
            Book book(dir.file(name));
            const Status st = book.load();
            // The child returns 0 only when load fails and its message contains the expected text.
            return !st && st.message().find("keine gew\xF6hnliche Datei") != std::string::npos ? 0 : 1;
        });
        EXPECT_TRUE(end.exitedWith(0)) << name << ": exit " << end.exitCode << ", signal " << end.signal;
    }
}

TEST(BookFile, sizeLimitMessageStatesTheRealLimit)
{
    for (bool structured : {false, true}) {
        Book book;
        book.name = "Grenze";
        book.structured = structured;
        addEntry(book, "a");
        // The 70,000-byte text is over the limit in both layouts. In the structured book it is the
        // child of the first entry.
        addEntry(book, "b", std::string(70000, 'x'), structured ? book.idOfIndex(0) : 0);
        std::string data;
        const Status st = bookformat::buildRecordData(book, data);
        ASSERT_FALSE(st);
        // Plain: 65,536 less the three NULs and the heading flag; structured: also the parent "0".
        const std::string limit = structured ? "65529" : "65531";
        // The message must state the room left for the text, not the raw record limit.
        EXPECT_NE(st.message().find(limit), std::string::npos) << st.message();
        EXPECT_EQ(st.message().find("65536"), std::string::npos) << st.message();
    }
}

namespace {

// A small book whose file has its checksum broken: it loads as damaged with every entry.
std::string writeDamaged(const std::string &path)
{
    Book book;
    std::string file = smallBookFile(book);
    // Flipping the last byte breaks only the Adler-32, so every entry still decodes.
    file.back() = static_cast<char>(file.back() ^ 1);
    writeFile(path, file);
    return file;
}

} // namespace

TEST(DamagedBook, firstSaveKeepsTheDamagedFileBesideIt_once)
{
    TempDir dir;
    const std::string damagedBytes = writeDamaged(dir.file("d.kiv"));
    auto book = loadFrom(dir.file("d.kiv"));
    ASSERT_TRUE(book->damaged);
    addEntry(*book, "neu");
    // The first save after a damaged load copies the old bytes beside the file before writing over
    // it.
    ASSERT_TRUE(book->save());
    EXPECT_EQ(readFile(dir.file("d.kiv.defekt")), damagedBytes);
    EXPECT_EQ(book->keptDamagedCopy, dir.file("d.kiv.defekt"));
    const std::string note = keptDamagedCopyMessage(*book);
    EXPECT_NE(note.find("d.kiv.defekt"), std::string::npos) << note;
    EXPECT_NE(note.find("Klein"), std::string::npos) << note;
    // The rewritten file loads without damage, so it no longer needs keeping.
    EXPECT_FALSE(loadFrom(dir.file("d.kiv"))->damaged);

    // The file on disk is now good: later saves keep no further copy.
    book->keptDamagedCopy.clear();
    addEntry(*book, "noch einer");
    ASSERT_TRUE(book->save());
    EXPECT_TRUE(book->keptDamagedCopy.empty());
    // Only d.kiv and d.kiv.defekt are there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(DamagedBook, anEarlierCopyIsNeverReplaced)
{
    TempDir dir;
    writeFile(dir.file("d.kiv.defekt"), "alt");
    const std::string damagedBytes = writeDamaged(dir.file("d.kiv"));
    auto book = loadFrom(dir.file("d.kiv"));
    // Marking the book modified makes save write the file, though no entry changed.
    book->markModified();
    ASSERT_TRUE(book->save());
    // The existing .defekt file is left as it was, and the new copy takes the next name, .defekt2.
    EXPECT_EQ(readFile(dir.file("d.kiv.defekt")), "alt");
    EXPECT_EQ(readFile(dir.file("d.kiv.defekt2")), damagedBytes);
    EXPECT_EQ(book->keptDamagedCopy, dir.file("d.kiv.defekt2"));
}

TEST(DamagedBook, goodBooksAndOtherTargetsKeepNoCopy)
{
    TempDir dir;
    Book good(dir.file("g.kiv"));
    addEntry(good, "a");
    ASSERT_TRUE(good.save());
    auto back = loadFrom(good.fileName);
    back->markModified();
    ASSERT_TRUE(back->save());
    EXPECT_TRUE(back->keptDamagedCopy.empty());

    // Saving a damaged book under another name leaves its file alone, so nothing needs keeping.
    writeDamaged(dir.file("d.kiv"));
    auto damaged = loadFrom(dir.file("d.kiv"));
    // writeToFile to a different path leaves d.kiv untouched, so no copy is made.
    ASSERT_TRUE(damaged->writeToFile(dir.file("kopie.kiv")));
    EXPECT_TRUE(damaged->keptDamagedCopy.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.kiv.defekt")));
}

// A pipe named like a book blocked every start; a link to /dev/zero ate all memory.
TEST(Lexicon, loadFolderTakesOnlyPlainFiles_andNamesTheOthers)
{
    TempDir dir;
    writeFile(dir.file("echt.kiv"), "");
    std::filesystem::create_symlink("echt.kiv", dir.file("verweis.kiv"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.kiv").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("null.kiv"));
    std::filesystem::create_symlink("fehlt.kiv", dir.file("tot.kiv"));
    std::filesystem::create_directory(dir.file("ordner.kiv"));
    Lexicon lex;
    // loadFolder returns the paths it passed over.
    const std::vector<std::string> skipped = lex.loadFolder(dir.path());
    std::vector<std::string> names;
    for (int i = 0; i < lex.bookCount(); ++i)
        names.push_back(std::filesystem::path(lex.book(i)->fileName).filename().string());
    // A symlink to a real file is loaded like the file itself.
    EXPECT_EQ(names, (std::vector<std::string>{"echt.kiv", "verweis.kiv"}));
    // The pipe, the link to /dev/zero and the dangling link are named in sorted order with full
    // paths. The directory is left out without being named.
    EXPECT_EQ(skipped, (std::vector<std::string>{dir.file("null.kiv"), dir.file("pipe.kiv"), dir.file("tot.kiv")}));
}

TEST(DamagedBook, aCopyIsKeptAlsoForTheLongestFileNames)
{
    TempDir dir;
    // 246 + 4 = 250 characters; adding ".defekt" would make 257, over the 255 the test allows.
    const std::string name = std::string(246, 'n') + ".kiv";
    const std::string damagedBytes = writeDamaged(dir.file(name));
    auto book = loadFrom(dir.file(name));
    book->markModified();
    ASSERT_TRUE(book->save());
    ASSERT_FALSE(book->keptDamagedCopy.empty());
    const std::string kept = std::filesystem::path(book->keptDamagedCopy).filename().string();
    EXPECT_LE(kept.size(), 255u);
    // The kept name is shortened to fit but still ends in ".defekt" and holds the damaged bytes.
    EXPECT_EQ(kept.substr(kept.size() - 7), ".defekt");
    EXPECT_EQ(readFile(book->keptDamagedCopy), damagedBytes);
}
