/*
 * Tests IniFile, which parses INI text into sections and keys matched ignoring case, reads strings
 * and integers with fallbacks, writes values in place and serializes back. It also tests the
 * import-settings layer built on IniFile. saveImportSetting enters a name in the [ImportSettings]
 * directory under a number and writes that number's ImportSettingsN section. loadImportSetting,
 * readSettingsDirectory and readImportSettingsBytes read these back. IniFile::load and save carry
 * the text to and from disk and report failures as Status messages.
 */
#include "core/import/importsettings.h"
#include "core/import/inifile.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <string>

namespace {

using namespace kiv::core;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

TEST(IniFile, namesIgnoreCaseAndValuesLoseBlanksAndQuotes)
{
    // Blanks around a value go first, then one matching pair of double or single quotes, so the
    // blanks inside the quotes stay; the 3000-byte value checks the length a read returns.
    const IniFile ini = IniFile::parse("[Sec]\r\n  Key = \" a b \" \r\nsingle='x'\nodd=\"y'\nlong=" +
                                       std::string(3000, 'z') + "\n[other]\nkey=2\n");
    EXPECT_EQ(ini.readString("SEC", "kEY", "-"), " a b ");
    EXPECT_EQ(ini.readString("sec", "single", "-"), "x");
    // Quotes that do not match are no pair, so both stay in the value.
    EXPECT_EQ(ini.readString("sec", "odd", "-"), "\"y'");
    // 3000 bytes written, 2047 read back: a read caps the value at that length.
    EXPECT_EQ(ini.readString("sec", "long", "-").size(), 2047u);
    EXPECT_EQ(ini.readString("sec", "missing", "-"), "-");
    EXPECT_EQ(ini.readString("nosuch", "key", "-"), "-");
}

// One integer text and what readInteger must give for it; -99 is the fallback the test passes, so
// it marks text that is not taken as a whole number.
struct IntCase {
    const char *name;
    std::string text;
    std::int64_t value;
};

// Test names in ctest's list show the case, not its bytes.
void PrintTo(const IntCase &c, std::ostream *os) { *os << c.name; }

class IniInteger : public testing::TestWithParam<IntCase> {};

TEST_P(IniInteger, readsDecimalAndHex)
{
    const IniFile ini = IniFile::parse("[s]\nk=" + GetParam().text + "\n");
    EXPECT_EQ(ini.readInteger("s", "k", -99), GetParam().value);
}

// $1F reads as hex, 1*16+15 = 31, and 0x10 gives 16. Trailing letters, empty text and a number
// beyond 64 bits all give the fallback. Quotes are stripped before the number is read, so "5"
// gives 5.
INSTANTIATE_TEST_SUITE_P(Cases, IniInteger,
                         testing::Values(IntCase{"decimal", "42", 42}, IntCase{"negative", "-7", -7},
                                         IntCase{"dollarHex", "$1F", 31}, IntCase{"zeroXHex", "0x10", 16},
                                         IntCase{"text", "zwanzig", -99}, IntCase{"trailingText", "12a", -99},
                                         IntCase{"empty", "", -99}, IntCase{"quoted", "\"5\"", 5},
                                         IntCase{"hugeNumber", "99999999999999999999999", -99}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IniFile, writesInPlaceAtSectionEndAndNewSectionsAtFileEnd)
{
    IniFile ini = IniFile::parse("; Kommentar\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // The key x matches X ignoring case and is replaced on its own line, taking the new spelling.
    ini.writeString("a", "X", "10");
    // A new key in an existing section goes after its last key, ahead of the blank line that
    // follows it.
    ini.writeString("A", "w", "4");
    // A section that does not exist yet is added at the end of the file.
    ini.writeString("C", "v", "5");
    EXPECT_EQ(ini.serialize(), "; Kommentar\r\n[A]\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n[C]\r\nv=5\r\n");
    // Erasing matches the section name ignoring case and drops its header together with its keys.
    ini.eraseSection("b");
    EXPECT_EQ(ini.serialize(), "; Kommentar\r\n[A]\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[C]\r\nv=5\r\n");
    // Each line-break byte in a written value becomes a blank, so a\r\nb reads back as a, two
    // blanks and b.
    ini.writeString("A", "nl", "a\r\nb");
    EXPECT_EQ(IniFile::parse(ini.serialize()).readString("A", "nl", "-"), "a  b") << "a value stays on its line";
}

TEST(IniFile, parsesAnyBytesWithoutHarm)
{
    // 22 bytes with a NUL inside, which is why the length is given: odd brackets, empty names and
    // high bytes.
    const std::string junk("[\0]=\r\r\n[=]\n=\n[[x]]\n\xFF=\xFE", 22);
    const IniFile ini = IniFile::parse(junk);
    // Reparsing serialize's output and serializing again must give the same text.
    EXPECT_EQ(IniFile::parse(ini.serialize()).serialize(), ini.serialize());
}

// Five fields all aimed at the title, then field 2 as text with a prefix and field 3 discarded
// under a condition. The prefix on the discarded field is not saved, as the next tests show.
ImportSetting textSetting()
{
    ImportSetting s;
    s.format.separator = ",";
    s.mapping = ImportMapping::allToTitle(5);
    s.mapping.fields[1].target = ImportTarget::Text;
    s.mapping.fields[1].prefix = "Tel.: ";
    s.mapping.fields[2].target = ImportTarget::Discard;
    s.mapping.fields[2].condition = "Berlin";
    s.mapping.fields[2].prefix = "unused";
    s.mapping.conditionsOn = true;
    return s;
}

TEST(ImportSettings, firstSettingWritesDirectoryAndSectionInTableOrder)
{
    IniFile ini;
    ASSERT_TRUE(saveImportSetting(ini, "Adressen", textSetting()).ok());
    // Field keys count from 1, so fields[1] is FieldsAdd2. A title field writes 0 and a text field
    // 1, and the discarded field 3 writes only its condition, with no FieldsAdd3 and no prefix.
    EXPECT_EQ(ini.serialize(), "[ImportSettings]\r\n0=Adressen\r\n"
                               "[ImportSettings0]\r\nRowsMethod=Lines\r\nRowsIgnoreFirst=0\r\nColsMethod=Seperator\r\n"
                               "ColsSeperator=,\r\nFieldsAdd1=0\r\nFieldsAdd2=1\r\nFieldsPrefix2=Tel.: \r\n"
                               "SelectValue3=Berlin\r\nFieldsAdd4=0\r\nFieldsAdd5=0\r\n");
}

TEST(ImportSettings, numbersFillGapsAndNamesMatchIgnoringCase)
{
    // The directory uses 0 and 2, leaving 1 free, and section 0 holds a key no save writes.
    IniFile ini = IniFile::parse("[ImportSettings]\n0=Adressen\n2=Preise\n[ImportSettings0]\nRowsMethod=Keyword\nStale=1\n");
    // A new name takes the lowest free number, 1.
    ASSERT_TRUE(saveImportSetting(ini, "Neu", textSetting()).ok());
    EXPECT_EQ(ini.readString("ImportSettings", "1", ""), "Neu");
    // ADRESSEN matches Adressen ignoring case, so it reuses number 0, stores the new spelling and
    // writes section 0 anew.
    ASSERT_TRUE(saveImportSetting(ini, "ADRESSEN", textSetting()).ok());
    EXPECT_EQ(ini.readString("ImportSettings", "0", ""), "ADRESSEN");
    EXPECT_EQ(ini.readString("ImportSettings0", "Stale", "gone"), "gone") << "the section is written afresh";
    EXPECT_EQ(readSettingsDirectory(ini).items.size(), 3u);
}

TEST(ImportSettings, saveThenLoadGivesTheSameSetting)
{
    IniFile ini;
    ImportSetting s = textSetting();
    s.format.keywordRecords = true;
    s.format.keyword = "$0C";
    s.format.ignoreFirst = true;
    s.format.fixedWidths = true;
    s.format.widths = {3, -2, 4, 0, 20};
    s.format.quotes = true;
    s.format.charset = Charset::Utf8;
    s.mapping.fields[0].suffix = " (Firma)";
    ASSERT_TRUE(saveImportSetting(ini, "Alles", s).ok());
    // Loading reparses the serialized text and finds Alles under the lower-case name.
    const LoadedSetting l = loadImportSetting(IniFile::parse(ini.serialize()), "alles");
    ASSERT_TRUE(l.found);
    const TextFormat &f = l.setting.format;
    EXPECT_TRUE(f.keywordRecords);
    EXPECT_EQ(f.keyword, "$0C");
    EXPECT_TRUE(f.ignoreFirst);
    EXPECT_TRUE(f.fixedWidths);
    // Fixed widths are chosen, so the comma separator does not come back and the default semicolon
    // is read instead.
    EXPECT_EQ(f.separator, ";");
    EXPECT_EQ(f.widths, (FieldWidths{3, -2, 4, 0, 20}));
    EXPECT_TRUE(f.quotes);
    EXPECT_EQ(f.charset, Charset::Utf8);
    const ImportMapping &m = l.setting.mapping;
    EXPECT_TRUE(m.conditionsOn);
    EXPECT_EQ(m.fields[2].condition, "Berlin");
    EXPECT_EQ(m.fields[2].target, ImportTarget::Discard);
    EXPECT_EQ(m.fields[2].prefix, "") << "a discarded field keeps no prefix";
    EXPECT_EQ(m.fields[1].target, ImportTarget::Text);
    EXPECT_EQ(m.fields[1].prefix, "Tel.:") << "trailing blanks do not come back";
    // The same trimming takes the leading blank off the suffix.
    EXPECT_EQ(m.fields[0].suffix, "(Firma)");
}

TEST(ImportSettings, missingKeysGiveTheDefaults)
{
    // Only two field keys exist: $1 reads as 1, which is text; 7 matches neither 0 nor 1; fields
    // without a key are discarded.
    const IniFile ini = IniFile::parse("[ImportSettings]\n5=Leer\n[ImportSettings5]\nFieldsAdd2=7\nFieldsAdd1=$1\n");
    const LoadedSetting l = loadImportSetting(ini, "Leer");
    ASSERT_TRUE(l.found);
    const TextFormat &f = l.setting.format;
    EXPECT_FALSE(f.keywordRecords);
    EXPECT_FALSE(f.fixedWidths);
    EXPECT_EQ(f.separator, ";");
    // Every width defaults to 20 and the separator to a semicolon when their keys are missing.
    EXPECT_EQ(f.widths, (FieldWidths{20, 20, 20, 20, 20}));
    EXPECT_FALSE(l.setting.mapping.conditionsOn);
    EXPECT_EQ(l.setting.mapping.fields[0].target, ImportTarget::Text);
    EXPECT_EQ(l.setting.mapping.fields[1].target, ImportTarget::Discard) << "7 is no target";
    EXPECT_EQ(l.setting.mapping.fields[4].target, ImportTarget::Discard);
    EXPECT_FALSE(loadImportSetting(ini, "Fehlt").found);
}

TEST(ImportSettings, keywordSettingWithoutKeywordReadsSemicolon)
{
    // No Keyword key is present, so the keyword falls back to a semicolon.
    const IniFile ini = IniFile::parse("[ImportSettings]\n0=K\n[ImportSettings0]\nRowsMethod=Keyword\nColsMethod=fixed\n");
    const LoadedSetting l = loadImportSetting(ini, "K");
    EXPECT_EQ(l.setting.format.keyword, ";");
    EXPECT_TRUE(l.setting.format.fixedWidths) << "anything but \"Seperator\" is fixed widths";
}

TEST(ImportSettings, directoryKeyThatIsNoNumberIsAMessageNotACrash)
{
    // One directory key is not a number, which makes reading the whole directory fail.
    IniFile ini = IniFile::parse("[ImportSettings]\n0=A\nzwei=B\n");
    const SettingsDirectory dir = readSettingsDirectory(ini);
    ASSERT_FALSE(dir.status.ok());
    EXPECT_NE(dir.status.message().find("\"zwei\" keine Zahl"), std::string::npos) << dir.status.message();
    // Save and load fail as well while the directory cannot be read.
    EXPECT_FALSE(saveImportSetting(ini, "C", textSetting()).ok());
    EXPECT_FALSE(loadImportSetting(ini, "A").status.ok());
    EXPECT_FALSE(saveImportSetting(ini, "", textSetting()).ok()) << "a setting needs a name";
}

TEST(ImportSettings, anyBytesReadAsSettingsFileWithoutHarm)
{
    // Setting 0 names an unknown row method and field number 100. Setting 1 holds widths and a
    // field value at the edges of the integer range.
    std::string bytes = "[ImportSettings]\n0=A\n1=B\n[ImportSettings0]\nRowsMethod=ADO\nFieldsAdd100=1\n"
                        "[ImportSettings1]\nColsMethod=Fixed\nColsWidth1=$FFFFFFFF\nColsWidth2=0x7FFFFFFFFFFFFFFF\nFieldsAdd1=-1\n";
    const SettingsFileContents c = readImportSettingsBytes(bytes);
    ASSERT_EQ(c.settings.size(), 2u);
    // FieldsAdd100 makes 100 fields, and its value 1 sets fields[99] to text.
    EXPECT_EQ(c.settings[0].setting.mapping.fieldCount(), 100);
    EXPECT_EQ(c.settings[0].setting.mapping.fields[99].target, ImportTarget::Text);
    // $FFFFFFFF taken as 32 bits has every bit set, which as a signed width is -1.
    EXPECT_EQ(c.settings[1].setting.format.widths[0], -1) << "hex reads the 32-bit pattern";
    EXPECT_EQ(c.settings[1].setting.format.widths[1], 0) << "out of range counts as no whole number";
    // -1 is no target, so the field is discarded.
    EXPECT_EQ(c.settings[1].setting.mapping.fields[0].target, ImportTarget::Discard);
    // Every prefix of the file, as a truncated write would leave it.
    for (std::size_t n = 0; n <= bytes.size(); ++n)
        (void)readImportSettingsBytes(std::string_view(bytes).substr(0, n));
}

TEST(ImportSettings, unwritableFileIsReported)
{
    TempDir dir;
    // A folder where the file belongs cannot be written over, whoever runs the test.
    ASSERT_EQ(::mkdir(dir.file("kiv.ini").c_str(), 0700), 0);
    IniFile ini;
    ASSERT_TRUE(saveImportSetting(ini, "A", textSetting()).ok());
    // Writing over the folder fails, and the returned Status carries the message checked below.
    const Status s = ini.save(dir.file("kiv.ini"));
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("kann nicht geschrieben werden"), std::string::npos);
}

TEST(ImportSettings, loadedFileRoundTripsThroughDisk)
{
    TempDir dir;
    // The existing file spells the directory section in lower case and ends lines with CR LF.
    writeFile(dir.file("kiv.ini"), "[importsettings]\r\n0=Alt\r\n");
    Status status;
    auto ini = IniFile::load(dir.file("kiv.ini"), &status);
    ASSERT_TRUE(ini.has_value());
    // Saving finds the lower-case section, so the new name joins it as number 1.
    ASSERT_TRUE(saveImportSetting(*ini, "Neu", textSetting()).ok());
    ASSERT_TRUE(ini->save(dir.file("kiv.ini")).ok());
    // rfind at position 0 only tests that the file starts with the directory, its header spelling
    // and CR LF kept.
    EXPECT_EQ(readFile(dir.file("kiv.ini")).rfind("[importsettings]\r\n0=Alt\r\n1=Neu\r\n", 0), 0u);
    EXPECT_TRUE(IniFile::load(dir.file("fehlt.ini"), &status).has_value()) << "a missing file is empty";
}

} // namespace
