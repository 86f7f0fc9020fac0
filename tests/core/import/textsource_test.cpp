/*
 * Tests TextRecordSource, which opens a file, turns its text into Windows-1252 and hands out
 * records one at a time as five fields through next. It also tests takeSample and readTextPreview,
 * which read the start of a file to propose a format and show rows. A source is opened before next
 * is called. open may take a progress callback that can stop it, and afterwards charset,
 * replacedCharacters, cancelled and recordText report on what was read. Records end at line breaks
 * or at a keyword byte, quoted fields may span lines, and the preview flag bounds how much is
 * read.
 */
#include "core/import/textpreview.h"
#include "core/import/textrecordsource.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kiv::core;
using kiv::test::TempDir;
using kiv::test::writeFile;
using Fields = std::vector<std::string>;

// Opens a source, expects open to succeed and collects every record next gives until it returns
// false; when texts is given, the raw text of each record is gathered too. fields is reused
// between calls, so each record is copied out.
std::vector<Fields> readAll(const std::string &path, const TextFormat &format, bool preview = false,
                            std::vector<std::string> *texts = nullptr)
{
    TextRecordSource source(path, format, preview);
    EXPECT_TRUE(source.open().ok());
    std::vector<Fields> records;
    Fields fields;
    while (source.next(fields)) {
        records.push_back(fields);
        if (texts)
            texts->push_back(source.recordText());
    }
    return records;
}

TEST(TextRecordSource, linesEndingInBreakGiveNoEmptyLastRecord)
{
    TempDir dir;
    // The last break ends the second record and starts no third; the default separator is a
    // semicolon.
    writeFile(dir.file("a.csv"), "a;b;c\r\nd;e\r\n");
    const auto records = readAll(dir.file("a.csv"), TextFormat{});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (Fields{"a", "b", "c", "", ""}));
    EXPECT_EQ(records[1], (Fields{"d", "e", "", "", ""}));
}

TEST(TextRecordSource, ignoreFirstDropsTheHeaderLine)
{
    TempDir dir;
    // The last line has no break and still forms a record.
    writeFile(dir.file("h.csv"), "Name;Ort\nA;1\nB;2\nC;3");
    TextFormat f;
    f.ignoreFirst = true;
    const auto records = readAll(dir.file("h.csv"), f);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], "A");
    EXPECT_EQ(records[2][1], "3");
}

TEST(TextRecordSource, keywordByteSeparatesRecordsAndLineBreaksStay)
{
    TempDir dir;
    writeFile(dir.file("k.txt"), "Herz\nMuskel\fLunge\nAtmung\f");
    TextFormat f;
    f.keywordRecords = true;
    // A form feed ($0C) ends records and a line feed ($0A) splits fields, so a record's text keeps
    // its inner line feed.
    f.keyword = "$0C";
    f.separator = "$0A";
    std::vector<std::string> texts;
    const auto records = readAll(dir.file("k.txt"), f, false, &texts);
    // The form feed at the end of the file ends the second record and adds no third.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(texts[0], "Herz\nMuskel");
    EXPECT_EQ(records[1], (Fields{"Lunge", "Atmung", "", "", ""}));
}

TEST(TextRecordSource, onlyTheKeywordsFirstByteCountsAndEmptyKeywordMeansNul)
{
    TempDir dir;
    // 14 bytes with a NUL inside, so the length is given.
    writeFile(dir.file("r.txt"), std::string("#REC a#REC b\0c", 14));
    TextFormat f;
    f.keywordRecords = true;
    // Only #, the first byte of #REC, ends a record. The empty text before the first # gives no
    // record, and REC stays at the start of each record.
    f.keyword = "#REC";
    std::vector<std::string> texts;
    readAll(dir.file("r.txt"), f, false, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"REC a", std::string("REC b\0c", 7)}));
    // With an empty keyword the NUL byte ends records, and # is ordinary text.
    f.keyword.clear();
    texts.clear();
    readAll(dir.file("r.txt"), f, false, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"#REC a#REC b", "c"}));
}

TEST(TextRecordSource, previewStopsAfterTheRecordThatPassesTheBound)
{
    TempDir dir;
    std::string text;
    const std::string line(99, 'x');
    for (int i = 0; i < 1000; ++i)
        text += line + "\n"; // 100 bytes a record
    writeFile(dir.file("big.txt"), text);
    // 99 bytes plus a line feed make 100 bytes per record. After 200 records exactly 20,000 bytes
    // are read, which is not past the bound, so record 201 is read and then the preview stops.
    const auto preview = readAll(dir.file("big.txt"), TextFormat{}, true);
    EXPECT_EQ(preview.size(), 201u) << "the record crossing 20,000 bytes is still shown";
    // Without the preview flag all 1000 records come through.
    EXPECT_EQ(readAll(dir.file("big.txt"), TextFormat{}).size(), 1000u);
}

TEST(TextRecordSource, quotedFieldsSpanLineBreaksWhenAsked)
{
    TempDir dir;
    writeFile(dir.file("q.csv"), "Titel,Text\r\n\"Herz\",\"Zeile 1\r\nZeile 2, mit Komma\"\r\n\"Lunge\",\"sagte \"\"ja\"\"\"\r\n");
    TextFormat f;
    f.separator = ",";
    f.quotes = true;
    f.ignoreFirst = true;
    // After the header is skipped, the quoted field with CR LF and a comma stays one field, and
    // doubled quotes become one.
    const auto records = readAll(dir.file("q.csv"), f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (Fields{"Herz", "Zeile 1\r\nZeile 2, mit Komma", "", "", ""}));
    EXPECT_EQ(records[1], (Fields{"Lunge", "sagte \"ja\"", "", "", ""}));
    f.quotes = false; // the default keeps quotes as ordinary bytes
    // Without quotes each of the three lines after the header is a record.
    EXPECT_EQ(readAll(dir.file("q.csv"), f).size(), 3u);
}

// Blank lines inside a quoted field are part of its text, each break stored as CR LF like
// every break the import keeps; between records they are still skipped.
struct BlankLinesCase {
    const char *name;
    std::string bytes;
    std::vector<Fields> records;
};

void PrintTo(const BlankLinesCase &c, std::ostream *os) { *os << c.name; }

class QuotedBlankLines : public testing::TestWithParam<BlankLinesCase> {};

TEST_P(QuotedBlankLines, stayInTheField)
{
    TempDir dir;
    writeFile(dir.file("b.csv"), GetParam().bytes);
    TextFormat f;
    f.quotes = true;
    EXPECT_EQ(readAll(dir.file("b.csv"), f), GetParam().records);
}

// A lone LF, a lone CR and CR LF each count as one break. So a\r\rb holds two breaks and keeps two
// CR LF pairs.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedBlankLines,
    testing::Values(
        BlankLinesCase{"lineFeeds", "T;\"a\n\n\nb\"\n", {{"T", "a\r\n\r\n\r\nb", "", "", ""}}},
        BlankLinesCase{"crLf", "T;\"a\r\n\r\nb\"\r\n", {{"T", "a\r\n\r\nb", "", "", ""}}},
        BlankLinesCase{"carriageReturns", "T;\"a\r\rb\"\r", {{"T", "a\r\n\r\nb", "", "", ""}}},
        BlankLinesCase{"atStartAndEndOfTheField", "T;\"\n\na\n\n\";x\n", {{"T", "\r\n\r\na\r\n\r\n", "x", "", ""}}},
        BlankLinesCase{"betweenRecordsStillSkipped", "A;\"1\n\n2\"\n\n\nB;3\r\n\r\n",
                       {{"A", "1\r\n\r\n2", "", "", ""}, {"B", "3", "", "", ""}}}),
    [](const testing::TestParamInfo<BlankLinesCase> &info) { return std::string(info.param.name); });

// chosen is the charset set on the format, and readAs is what the source reports after opening.
// firstField is the first field after conversion, and replaced counts characters that became ?.
struct CharsetCase {
    const char *name;
    std::string bytes;
    Charset chosen;
    Charset readAs;
    std::string firstField;
    std::uint64_t replaced;
};

// Test names in ctest's list show the case, not its bytes.
void PrintTo(const CharsetCase &c, std::ostream *os) { *os << c.name; }

class TextCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(TextCharset, becomesWindows1252)
{
    const CharsetCase &c = GetParam();
    TempDir dir;
    writeFile(dir.file("c.txt"), c.bytes);
    TextFormat f;
    f.charset = c.chosen;
    TextRecordSource source(dir.file("c.txt"), f, false);
    ASSERT_TRUE(source.open().ok());
    Fields fields;
    ASSERT_TRUE(source.next(fields));
    EXPECT_EQ(source.charset(), c.readAs);
    EXPECT_EQ(fields[0], c.firstField);
    EXPECT_EQ(source.replacedCharacters(), c.replaced);
}

// Automatic detection reads plain and ASCII text as Windows-1252 and recognises UTF-8 with or
// without its byte-order mark, which is dropped. ü becomes 0xFC and the euro sign 0x80. Two
// characters without a Windows-1252 form give two ?, and the UTF-16 surrogate pair is one
// character, so one ?. A charset chosen by hand is kept: UTF-8 bytes read as Windows-1252 stay as
// they are, and an invalid UTF-8 byte becomes ?.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCharset,
    testing::Values(
        CharsetCase{"ansiStaysAsItIs", "M\xFCller;x\n", Charset::Automatic, Charset::Windows1252, "M\xFCller", 0},
        CharsetCase{"asciiIsAnsi", "Meier;x\n", Charset::Automatic, Charset::Windows1252, "Meier", 0},
        CharsetCase{"utf8WithoutMark", "M\xC3\xBCller \xE2\x82\xAC;x\n", Charset::Automatic, Charset::Utf8,
                    "M\xFCller \x80", 0},
        CharsetCase{"utf8WithMark", "\xEF\xBB\xBFGr\xC3\xBCn;x\n", Charset::Automatic, Charset::Utf8, "Gr\xFCn", 0},
        CharsetCase{"utf8WithoutAnsiForm", "\xE2\x86\x92 \xE4\xB8\xAD;x\n", Charset::Automatic, Charset::Utf8, "? ?", 2},
        CharsetCase{"utf16LittleEndian", std::string("\xFF\xFE" "\xFC\x00;\x00x\x00\n\x00", 10), Charset::Automatic,
                    Charset::Utf16LE, "\xFC", 0},
        CharsetCase{"utf16BigEndianPair", std::string("\xFE\xFF" "\xD8\x3D\xDE\x00\x00;", 8), Charset::Automatic,
                    Charset::Utf16BE, "?", 1},
        CharsetCase{"chosenByHand", "M\xC3\xBCller;x\n", Charset::Windows1252, Charset::Windows1252,
                    "M\xC3\xBCller", 0},
        CharsetCase{"brokenUtf8ChosenByHand", "a\xFC;x\n", Charset::Utf8, Charset::Utf8, "a?", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextRecordSource, utf8CharacterAcrossTheConversionBlockStaysWhole)
{
    TempDir dir;
    std::string text = std::string(65535, 'a') + "\xC3\xBC;x\n"; // the two bytes of ü straddle 64 KB
    writeFile(dir.file("u.txt"), text);
    TextFormat f;
    f.charset = Charset::Utf8;
    // Conversion goes in 64 KB blocks, so the character cut by the block edge must be joined from
    // both blocks.
    const auto records = readAll(dir.file("u.txt"), f);
    ASSERT_EQ(records.size(), 1u);
    // Field 0 holds the 65535 a bytes and then the one converted byte.
    EXPECT_EQ(records[0][0].substr(65535), "\xFC");
}

TEST(TextRecordSource, conversionReportsProgressAndCanBeStopped)
{
    TempDir dir;
    // 200,000 bytes, plus two for ü and one line feed, give the 200,003 total.
    writeFile(dir.file("u.txt"), std::string(200000, 'a') + "\xC3\xBC\n");
    TextFormat f;
    f.charset = Charset::Utf8;
    std::vector<std::uint64_t> seen;
    TextRecordSource all(dir.file("u.txt"), f, false);
    ASSERT_TRUE(all.open([&](std::uint64_t done, std::uint64_t total) {
                       EXPECT_EQ(total, 200003u);
                       seen.push_back(done);
                       return true;
                   }).ok());
    // Progress is reported after each 64 KiB block, at 65536, 131072 and 196608, then once at the
    // full size.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{65536, 131072, 196608, 200003}));
    TextRecordSource stopped(dir.file("u.txt"), f, false);
    // A callback that returns false stops the conversion; open then fails, the source counts as
    // cancelled and gives no records.
    const Status s = stopped.open([](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(stopped.cancelled());
    Fields fields;
    EXPECT_FALSE(stopped.next(fields));
}

TEST(TextRecordSource, missingFileIsAGermanMessage)
{
    TempDir dir;
    // The file is never written, so open cannot read it.
    TextRecordSource source(dir.file("fehlt.csv"), TextFormat{}, false);
    const Status s = source.open();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("kann nicht gelesen werden"), std::string::npos) << s.message();
}

TEST(TakeSample, piecesOf80BytesWithControlBytesAsDots)
{
    TempDir dir;
    // The first line is exactly 80 bytes, the second holds a tab, and a blank line ends the file.
    writeFile(dir.file("s.txt"), std::string(80, 'x') + "\r\na\tb\r\n\r\n");
    const TextSample s = takeSample(dir.file("s.txt"), Charset::Automatic);
    ASSERT_TRUE(s.status.ok());
    // Control bytes such as the tab show as dots; the 80-byte line holds no tab, so not every line
    // has one.
    EXPECT_EQ(s.pieces, (std::vector<std::string>{std::string(80, 'x'), "", "a.b"}));
    EXPECT_FALSE(s.everyLineHasTab);
}

TEST(TakeSample, tabSeparatedFileProposesTab)
{
    TempDir dir;
    // Both lines hold a tab, so the tab is proposed even though the dot is common to both lines as
    // well.
    writeFile(dir.file("t.txt"), "Name\tOrt.\nMeier\tBad T. 1\n");
    const TextSample s = takeSample(dir.file("t.txt"), Charset::Automatic);
    EXPECT_EQ(s.proposal.separator, "$09");
    TextFormat f;
    f.separator = s.proposal.separator;
    const TextPreview p = readTextPreview(dir.file("t.txt"), f, ImportMapping::allToTitle(5));
    // The header is not ignored, so it is row 0 and the data line is row 1, with the dot and
    // blanks kept inside the fields.
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[1], (Fields{"Meier", "Bad T. 1", "", "", ""}));
}

// Files made the way spreadsheet programs write them, where a quoted field may hold line
// breaks, beside files the quotes do not concern.
struct ProposalCase {
    const char *name;
    std::string bytes;
    bool fixed;
    std::string separator;
    bool quotes;
};

void PrintTo(const ProposalCase &c, std::ostream *os) { *os << c.name; }

// Short records up to about 18,000 bytes, then one whose quoted field runs past the sample's
// bound of 20,000 bytes, so that the sample ends inside it.
std::string longQuotedFile()
{
    std::string bytes;
    // Short quoted records are added until they reach 18,000 bytes.
    for (int n = 0; bytes.size() < 18000; ++n)
        bytes += "\"" + std::to_string(n) + "\";\"kurz\"\r\n";
    // Opening quote of a field that stays open for over 9,000 bytes.
    bytes += "\"lang\r\n";
    // Each of these 46-byte lines holds a comma but no semicolon, so only the records before the
    // cut share the semicolon.
    for (int n = 0; n < 200; ++n)
        bytes += "Zeile ohne das Trennzeichen, aber lang genug\r\n";
    // The closing quote and the last field come after the sample's bound.
    return bytes + "\";x\r\n";
}

class SampleProposal : public testing::TestWithParam<ProposalCase> {};

TEST_P(SampleProposal, fitsTheRecordsNotTheLines)
{
    const ProposalCase &c = GetParam();
    TempDir dir;
    writeFile(dir.file("g.csv"), c.bytes);
    const TextSample s = takeSample(dir.file("g.csv"), Charset::Automatic);
    ASSERT_TRUE(s.status.ok());
    EXPECT_EQ(s.proposal.fixedWidths, c.fixed);
    EXPECT_EQ(s.proposal.separator, c.separator);
    EXPECT_EQ(s.proposal.quotes, c.quotes);
}

// Whole fields in quotes turn quotes on, even when a field spans lines and the records rather than
// the lines must agree on the separator. A quote used as an inch mark leaves quotes off. A single
// quoted column gives no separator but not fixed widths. The fixedWidths lines share no non-letter
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleProposal,
    testing::Values(
        ProposalCase{"semicolonWithHeader",
                     "Titel;Text\r\n\"Eins\";\"Erster Absatz.\r\n\r\nZweiter Absatz.\"\r\n\"Zwei\";\"Kurz\"\r\n", false,
                     ";", true},
        ProposalCase{"commaNeverTheQuote", "\"Eins\",\"Erster Absatz\n\nZweiter Absatz\"\n\"Zwei\",\"Kurz\"\n", false,
                     ",", true},
        ProposalCase{"tabBeforeTheDots", "\"Eins\"\t\"Erster Absatz.\n\nZweiter Absatz.\"\n\"Zwei\"\t\"Kurz.\"\n", false,
                     "$09", true},
        ProposalCase{"separatorInsideQuotesDoesNotCount",
                     "\"Meier; Hans\",\"Berlin;\nMitte\"\n\"Kurz; Eva\",\"Bonn;\"\n", false, ",", true},
        ProposalCase{"oneQuotedColumnIsOneField", "\"Erster Absatz\n\nZweiter Absatz\"\n\"Kurz\"\n", false, "", true},
        ProposalCase{"onlySomeFieldsQuoted", "Herz;\"Pumpt\nBlut.\";3\nLunge;Atmet;4\n", false, ";", true},
        ProposalCase{"quotesOnOneLineKeepTheirSeparator", "\"a\";\"b\"\n\"c\";\"d\"\n", false, ";", true},
        ProposalCase{"decimalPointsOutsideTheQuotes", "\"Herz\",300.5,\"Pumpt\nBlut.\"\n\"Lunge\",1.2,\"Atmet.\"\n", false,
                     ",", true},
        ProposalCase{"quotesWithinOneLineKeepTheLineAnswer", "\"5\" Zoll;x\n\"3\" Zoll;y\n", false, ";", false},
        ProposalCase{"oneQuotedColumnOnOneLine", "\"Herz.\"\n\"Lunge.\"\n", false, "", true},
        ProposalCase{"recordCutBySampleBound", longQuotedFile(), false, ";", true},
        ProposalCase{"quoteAsInchMark", "Diskette;5\" breit\nBand;3\"\n", false, ";", false},
        ProposalCase{"fixedWidths", "Herz    Pumpe\nLungenflAtmung\nAuge    \"Sehen\"\n", true, "", false},
        ProposalCase{"withoutQuotes", "Name;Ort\nMeier;Berlin\n", false, ";", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextPreview, rowsShowOnlyRecordsTheConditionsTake)
{
    TempDir dir;
    // Only A and D hold exactly Berlin: berlin differs in case, and Berlin with a trailing blank
    // is a different text.
    writeFile(dir.file("p.csv"), "A;Berlin\nB;berlin\nC;Berlin \nD;Berlin\n");
    ImportMapping m = ImportMapping::allToTitle(5);
    m.conditionsOn = true;
    m.fields[1].condition = "Berlin";
    const TextPreview p = readTextPreview(dir.file("p.csv"), TextFormat{}, m);
    // records keeps every record read, while rows keeps only those the conditions take.
    EXPECT_EQ(p.records.size(), 4u);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0][0], "A");
    EXPECT_EQ(p.rows[1][0], "D");
}

} // namespace

namespace {

TEST(TextPreview, keywordThatNeverComesStillGivesTheCutFirstRecord)
{
    kiv::test::TempDir dir;
    // 400,000 bytes with no # in them at all.
    kiv::test::writeFile(dir.file("lang.txt"), std::string(400000, 'a'));
    kiv::core::TextFormat f;
    f.keywordRecords = true;
    f.keyword = "#";
    const auto p = kiv::core::readTextPreview(dir.file("lang.txt"), f, kiv::core::ImportMapping::allToTitle(5));
    ASSERT_TRUE(p.status.ok());
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].size(), 65536u) << "a record is cut at the reader's buffer, as in an import";
    // With the format's default charset, plain bytes are reported as Windows-1252.
    EXPECT_EQ(p.charset, kiv::core::Charset::Windows1252);
}

} // namespace
