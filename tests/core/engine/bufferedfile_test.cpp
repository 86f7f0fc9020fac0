/*
 * Table-driven tests pin down how BufferedFile splits a file into lines. They cover which bytes
 * count as breaks (the lineBreaks set, by default LF and CR), how a run of breaks collapses into
 * one separator while breaksBefore reports how many breaks the run held, when eof turns true, and
 * how position and progress advance per buffer block. Each case writes its bytes to a fresh
 * TempDir file, opens it, optionally replaces the break set, and reads until eof. Further tests
 * check that a missing file or a folder throws FileError only at the first read, and that
 * reopening drops everything held from the previous file.
 */
#include "support/tempdir.h"

#include "core/engine/bufferedfile.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kiv::core::BufferedFile;
using kiv::core::FileError;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Cases are sized against the reader's buffer so that lines land exactly on or across a block
// edge; a line longer than this comes back cut to exactly kBlock bytes, as overlongLineIsCut
// expects from 70000 bytes of 'y'.
constexpr std::size_t kBlock = BufferedFile::kBufferSize;

struct LinesCase {
    const char *name;
    std::string bytes;
    std::string breaks; // empty: the default {10, 13}
    // The lines readAll must return, in order; an empty vector means the file yields no line at
    // all.
    std::vector<std::string> lines;
};

// Every line up to Eof, the way the import reads: the call that sets Eof still returns a line.
std::vector<std::string> readAll(BufferedFile &file)
{
    std::vector<std::string> lines;
    // The cap of 100 lines stops a reader that never sets eof from looping forever; such a case
    // then fails on the size comparison instead of hanging the run.
    while (!file.eof() && lines.size() < 100)
        lines.push_back(file.readLine());
    return lines;
}

class BufferedFileLines : public testing::TestWithParam<LinesCase> {};

TEST_P(BufferedFileLines, readsTheExpectedLines)
{
    const LinesCase &c = GetParam();
    TempDir dir;
    writeFile(dir.file("in.txt"), c.bytes);
    BufferedFile file;
    file.open(dir.file("in.txt"));
    // reset clears the default LF and CR before the case's bytes are set, so with only ';' as a
    // break a CR LF pair stays inside the line text, as otherSeparatorKeepsLineEnds expects.
    if (!c.breaks.empty()) {
        file.lineBreaks.reset();
        for (char b : c.breaks)
            file.lineBreaks.set(static_cast<unsigned char>(b));
    }
    const std::vector<std::string> lines = readAll(file);
    // ASSERT rather than EXPECT, because indexing c.lines[i] below needs both vectors to have the
    // same length.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], c.lines[i]) << "line " << i << " (" << lines[i].size() << " bytes)";
}

// Worked example: "a\nb\n" gives a, b and an empty last line, because the call that passes the
// final break returns what follows it, which is nothing, and sets eof; "\r\n\r\n" likewise yields
// one empty line, since the leading run is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedFileLines,
    testing::Values(
        LinesCase{"runOfBreaksEndsOneLine", "a\r\n\r\nb", "", {"a", "b"}},
        LinesCase{"lastLineWithoutBreakSetsEof", "a\nb", "", {"a", "b"}},
        LinesCase{"finalBreakGivesAnEmptyLastLine", "a\nb\n", "", {"a", "b", ""}},
        LinesCase{"emptyFileHasNoLines", "", "", {}},
        LinesCase{"leadingBreaksAreSkipped", "\n\r\n\rx", "", {"x"}},
        LinesCase{"onlyBreaks", "\r\n\r\n", "", {""}},
        LinesCase{"otherSeparator", "a;b;;c", ";", {"a", "b", "c"}},
        LinesCase{"otherSeparatorKeepsLineEnds", "a\r\nb;c\n", ";", {"a\r\nb", "c\n"}},
        LinesCase{"bytesPassUnchanged", std::string("\xE4\0\xFF\n\x1A", 5), "", {std::string("\xE4\0\xFF", 3), "\x1A"}},
        LinesCase{"overlongLineIsCut", std::string(70000, 'y') + "\nx", "", {std::string(kBlock, 'y'), "x"}},
        LinesCase{"lineOfExactlyTheLimit", std::string(kBlock, 'y') + "\nx", "", {std::string(kBlock, 'y'), "x"}},
        LinesCase{"lineAcrossTheBlockBoundaryIsWhole",
                  std::string(kBlock - 10, 'a') + "\n" + std::string(30, 'b') + "\nc", "",
                  {std::string(kBlock - 10, 'a'), std::string(30, 'b'), "c"}},
        LinesCase{"breakRunAcrossTheBlockBoundary",
                  std::string(kBlock - 1, 'a') + "\r\n\r\nb", "", {std::string(kBlock - 1, 'a'), "b"}},
        LinesCase{"fileOfExactlyOneBlockEndingInABreak",
                  std::string(kBlock - 1, 'a') + "\n", "", {std::string(kBlock - 1, 'a'), ""}}),
    [](const testing::TestParamInfo<LinesCase> &info) { return std::string(info.param.name); });

// The import keeps blank lines inside a quoted field, so the reader says how many breaks the
// skipped run held: a CR LF pair is one break, every other break byte one of its own.
struct BreaksCase {
    const char *name;
    std::string bytes;
    std::string breaks; // empty: the default {10, 13}
    std::vector<int> before; // per line read
};

class BufferedFileBreaks : public testing::TestWithParam<BreaksCase> {};

TEST_P(BufferedFileBreaks, countsTheBreaksBeforeEachLine)
{
    const BreaksCase &c = GetParam();
    TempDir dir;
    writeFile(dir.file("in.txt"), c.bytes);
    BufferedFile file;
    file.open(dir.file("in.txt"));
    if (!c.breaks.empty()) {
        file.lineBreaks.reset();
        for (char b : c.breaks)
            file.lineBreaks.set(static_cast<unsigned char>(b));
    }
    std::vector<int> before;
    // Each readLine is followed by breaksBefore, so before[i] counts the breaks skipped ahead of
    // line i; for "a\n\r\nb" that gives 0 for a and 2 for b, the LF on its own plus the CR LF
    // pair.
    while (!file.eof() && before.size() < 100) {
        file.readLine();
        before.push_back(file.breaksBefore());
    }
    EXPECT_EQ(before, c.before);
}

// In crLfAcrossTheBlockBoundary the CR is the last byte of the first block and its LF the first
// byte of the next, yet the pair must still count as one break.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedFileBreaks,
    testing::Values(BreaksCase{"lineFeeds", "a\n\n\nb", "", {0, 3}},
                    BreaksCase{"crLfPairsCountOnce", "a\r\n\r\nb", "", {0, 2}},
                    BreaksCase{"carriageReturns", "a\r\r\rb", "", {0, 3}},
                    BreaksCase{"lfThenCrLf", "a\n\r\nb", "", {0, 2}},
                    BreaksCase{"leadingBreaks", "\n\nx", "", {2}},
                    BreaksCase{"finalBreak", "a\n", "", {0, 1}},
                    BreaksCase{"otherSeparator", "a;;b\r\n", ";", {0, 2}},
                    BreaksCase{"crLfAcrossTheBlockBoundary", std::string(kBlock - 1, 'a') + "\r\n\r\nb", "", {0, 2}}),
    kiv::test::CaseName{});

// eof turns true only on the read that passes the last break, not when the last data line is
// returned; an unopened or closed file reports eof as well.
TEST(BufferedFile, eofIsSetByTheCallThatReadsPastTheEnd)
{
    TempDir dir;
    writeFile(dir.file("in.txt"), "a\nb\n");
    BufferedFile file;
    EXPECT_TRUE(file.eof()) << "before open";
    file.open(dir.file("in.txt"));
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.readLine(), "a");
    EXPECT_EQ(file.readLine(), "b");
    EXPECT_FALSE(file.eof()) << "the final line break has not been passed yet";
    EXPECT_EQ(file.readLine(), "");
    EXPECT_TRUE(file.eof());
    file.close();
    EXPECT_TRUE(file.eof());
}

TEST(BufferedFile, progressAndPositionFollowTheBlocks)
{
    TempDir dir;
    // Three and a bit blocks of 99-byte lines, so the reads cross block boundaries.
    std::string bytes;
    // 99 'x' plus LF makes 100-byte lines, so the file ends on a break and the final readLine
    // returns an empty line with position at the file size.
    while (bytes.size() < 3 * kBlock + 5000)
        bytes += std::string(99, 'x') + "\n";
    writeFile(dir.file("in.txt"), bytes);
    BufferedFile file;
    file.open(dir.file("in.txt"));
    EXPECT_EQ(file.progress(), 0);
    EXPECT_EQ(file.position(), 0);
    file.readLine();
    EXPECT_EQ(file.position(), 99) << "the line break is not consumed yet";
    // progress follows the bytes loaded into the buffer, not the bytes consumed: the first read
    // fills a whole block, so it reports kBlock * 100 / size while position is still only 99.
    EXPECT_EQ(file.progress(), static_cast<int>(kBlock * 100 / bytes.size()));
    std::int64_t lastPosition = 0;
    int lastProgress = 0;
    while (!file.eof()) {
        file.readLine();
        EXPECT_GT(file.position(), lastPosition);
        EXPECT_GE(file.progress(), lastProgress);
        lastPosition = file.position();
        lastProgress = file.progress();
    }
    EXPECT_EQ(lastPosition, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(lastProgress, 100);
}

TEST(BufferedFile, unreadableFileFailsAtTheFirstRead)
{
    TempDir dir;
    BufferedFile file;
    const std::string missing = dir.file("fehlt.txt");
    EXPECT_NO_THROW(file.open(missing));
    // open does not touch the file; the missing path shows up only when readLine throws, and the
    // FileError text must contain that path.
    EXPECT_TRUE(file.eof()) << "open leaves Eof as it was";
    try {
        file.readLine();
        FAIL() << "no error for a missing file";
    } catch (const FileError &e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }

    // A folder path gets past open and fails only on the read, like the missing file above.
    file.open(dir.path()); // a folder opens but cannot be read
    EXPECT_THROW(file.readLine(), FileError);
    EXPECT_NO_THROW(file.close()) << "closing a file that could not be read is harmless";
}

TEST(BufferedFile, reopeningStartsAfresh)
{
    TempDir dir;
    writeFile(dir.file("one.txt"), "first\nmore\n");
    writeFile(dir.file("two.txt"), "second");
    BufferedFile file;
    file.open(dir.file("one.txt"));
    EXPECT_EQ(file.readLine(), "first");
    file.open(dir.file("two.txt"));
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(file.readLine(), "second");
    EXPECT_TRUE(file.eof());
    // Position 6 is the length of "second"; with no break at the end, this read reaches the end of
    // the file and sets eof.
    EXPECT_EQ(file.position(), 6);

    // The first read after opening a missing file must throw rather than return bytes still
    // buffered from two.txt.
    file.open(dir.file("missing.txt"));
    EXPECT_THROW(file.readLine(), FileError) << "nothing left over from the previous file";
}

} // namespace
