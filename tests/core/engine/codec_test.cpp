/*
 * Tests of byte-level text conversion between Windows-1252 and UTF-8 or UTF-16, of ASCII-only case
 * folding and comparison, and of the code page of core messages and of the file names in them. A
 * round trip over all 256 byte values must report lossless, while characters without a
 * Windows-1252 form come out as the replacement character with the lossless flag cleared.
 */
#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/engine/textformats.h"

#include <gtest/gtest.h>

using namespace kiv::core;

TEST(Codec, everyByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // lossless is set by the call; it starts false so that true proves the call wrote it, and in
    // the next test it starts true for the opposite reason.
    bool lossless = false;
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all), '?', &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(utf16ToCp1252(cp1252ToUtf16(all), '?', &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Codec, mapsTheWindowsRange)
{
    EXPECT_EQ(cp1252ToUtf8("\x80 \xE4\xF6\xFC\xDF \x84\x93"), "\u20AC \u00E4\u00F6\u00FC\u00DF \u201E\u201C");
    EXPECT_EQ(utf8ToCp1252("M\u00FCller \u2013 \u20AC"), "M\xFCller \x96 \x80");
}

TEST(Codec, unencodableCharactersBecomeReplacementAndAreReported)
{
    struct Case {
        std::string utf8;
        std::string expected;
    };
    // The expected counts show how many replacements each input costs: a lone "\xC3" one,
    // "\xC0\xAF" two, "\xED\xA0\x80" three, so invalid sequences are replaced byte by byte, while
    // a valid four-byte character becomes a single replacement.
    for (const Case &c : {Case{"\u4E2D!", "?!"}, Case{"\xF0\x9F\x98\x80", "?"}, Case{"\xC3", "?"},
                          Case{"\xC0\xAF", "??"}, Case{"\xED\xA0\x80", "???"}}) {
        bool lossless = true;
        EXPECT_EQ(utf8ToCp1252(c.utf8, '?', &lossless), c.expected) << c.utf8;
        EXPECT_FALSE(lossless) << c.utf8;
    }
    bool lossless = true;
    // A UTF-16 surrogate pair is one character, so it becomes a single '?' between a and b.
    EXPECT_EQ(utf16ToCp1252(u"a\U0001F600b", '?', &lossless), "a?b");
    EXPECT_FALSE(lossless);
}

TEST(AsciiCase, foldsOnlyAsciiLetters)
{
    EXPECT_EQ(upperAscii(std::string_view("m\xFCller-abc")), "M\xFCLLER-ABC");
    EXPECT_EQ(compareTextAscii("abc", "ABC"), 0);
    EXPECT_LT(compareTextAscii("abc", "abd"), 0);
    EXPECT_LT(compareTextAscii("ab", "abc"), 0);
    // Bytes are compared unsigned, so 0xE4 sorts after 'z' instead of before it as a negative char
    // would.
    EXPECT_GT(compareTextAscii("\xE4", "z"), 0) << "bytes compare unsigned";
}

TEST(CoreMessages, areWindows1252)
{
    // Messages end up in message boxes through the codec; UTF-8 literals would show as mojibake.
    kiv::core::Book book;
    book.name = "B";
    // Filling the book to kMaxEntriesPerBook makes the next addEntry fail, which yields a core
    // message whose bytes can be checked.
    for (int i = 0; i < kiv::core::kMaxEntriesPerBook; ++i)
        (void)book.addEntry(std::make_unique<kiv::core::Entry>());
    const std::string message = book.addEntry(std::make_unique<kiv::core::Entry>()).message();
    EXPECT_NE(message.find("Eintr\xE4ge"), std::string::npos) << message;
}

TEST(CoreMessages, fileNamesAreTurnedIntoTheBooksCodePage)
{
    using kiv::core::fileSystemText;
    EXPECT_EQ(fileSystemText("/tmp/M\xC3\xBCller.kiv"), "/tmp/M\xFCller.kiv") << "UTF-8 names are converted";
    EXPECT_EQ(fileSystemText("/tmp/M\xFCller.kiv"), "/tmp/M\xFCller.kiv") << "8-bit names stay as they are";
    EXPECT_EQ(fileSystemText("\xE2\x82\xAC \xE6\x97\xA5"), "\x80 ?") << "no Windows-1252 form: a question mark";

    // An export that cannot write names its target as the user typed it.
    kiv::core::Book book;
    book.name = "B";
    const std::string message =
        kiv::core::exportText(book, "/nonexistent-folder/\xC3\x9C" "bersicht.txt", ";").message();
    EXPECT_NE(message.find("/nonexistent-folder/\xDC" "bersicht.txt"), std::string::npos) << message;
}
