// The reader against files that claim or unpack to far more than they hold. Each load runs in a
// child process with a bounded address space: an allocation the file talked the reader into
// ends the child, and the test sees it.
#include "booktestutil.h"
#include "childprocess.h"
#include "support/tempdir.h"

#include "core/engine/bookformat.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::ChildEnd;
using kiv::test::readFile;
using kiv::test::runInChild;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

constexpr unsigned long long kMB = 1ull << 20;

std::string u32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// Deflates what `produce` hands out piece by piece (empty: done), so that a large stream never
// exists uncompressed.
std::string deflateStream(const std::function<std::string()> &produce)
{
    z_stream zs{};
    deflateInit(&zs, 1);
    std::string out;
    std::string buffer(1 << 16, '\0');
    for (bool last = false; !last;) {
        std::string in = produce();
        last = in.empty();
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.data(), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

std::string fileOf(std::uint32_t claimedLength, const std::string &stream)
{
    return "VZLC" + u32(claimedLength) + u32(261) + u32(0) + stream;
}

std::string recordsOf(const Book &book)
{
    std::string data;
    EXPECT_TRUE(bookformat::buildRecordData(book, data));
    return data;
}

struct Outcome {
    bool damaged = false;
    int entries = 0;
    bool loaded = false;
    std::string message;
};

// Loads in a child with `extra` bytes of address space to spare and reports through the exit
// code: 10 + entries (capped) when loaded as damaged, 100 when loaded cleanly, 5 when refused
// with a message naming the file.
ChildEnd loadLimited(const std::string &path, unsigned long long extra)
{
    return runInChild([&] {
        kiv::test::limitAddressSpace(extra);
        Book book(path);
        const Status st = book.load();
        if (!st)
            return st.message().find("b.kiv") != std::string::npos && book.entryCount() == 0 ? 5 : 6;
        if (!book.damaged)
            return 100;
        return 10 + (book.entryCount() > 80 ? 80 : book.entryCount());
    });
}

} // namespace

class BookReadLimits : public testing::Test {
protected:
    void SetUp() override
    {
        if (kiv::test::kUnderAddressSanitizer)
            GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
    }
    TempDir dir;
};

// A few hundred KB that claim 4 GB: the claim is not allocated, and every entry is kept.
TEST_F(BookReadLimits, falseClaimCostsOnlyWhatArrives)
{
    Book book;
    book.name = "Behauptung";
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        std::string text(12000, ' ');
        for (char &c : text)
            c = static_cast<char>('a' + rng() % 26);
        addEntry(book, "E" + std::to_string(i), text);
    }
    std::string data = recordsOf(book);
    bool given = false;
    writeFile(dir.file("b.kiv"),
              fileOf(0xFFFFFF00u, deflateStream([&] { return given ? std::string() : (given = true, data); })));
    const ChildEnd end = loadLimited(dir.file("b.kiv"), 96 * kMB);
    EXPECT_TRUE(end.exitedWith(10 + 50)) << "exit " << end.exitCode << ", signal " << end.signal;
}

// 512 MB of zeros in half a megabyte: recognised at the first record, not unpacked.
TEST_F(BookReadLimits, zlibBombOfZerosIsRecognisedAtOnce)
{
    int pieces = 512;
    const std::string zeros(kMB, '\0');
    writeFile(dir.file("b.kiv"), fileOf(512u << 20, deflateStream([&] { return pieces-- > 0 ? zeros : std::string(); })));
    const ChildEnd end = loadLimited(dir.file("b.kiv"), 64 * kMB);
    EXPECT_TRUE(end.exitedWith(10)) << "exit " << end.exitCode << ", signal " << end.signal;
}

// A legal book larger than the memory left: a message naming the book, not an abort.
TEST_F(BookReadLimits, outOfMemoryEndsInAMessageNamingTheBook)
{
    Book header;
    header.name = "Riesig";
    std::string records = recordsOf(header);
    const std::string text(16000, 'w');
    int left = 4000;
    bool headerGiven = false;
    const std::string stream = deflateStream([&] {
        if (!headerGiven)
            return headerGiven = true, records;
        if (left-- <= 0)
            return std::string();
        return u32(4) + u32(12 + 1 + static_cast<std::uint32_t>(text.size()) + 5) + u32(0) + "t" + '\0' + text +
               '\0' + '\0' + "0" + '\0';
    });
    const std::uint32_t length = static_cast<std::uint32_t>(records.size() + 4000 * (12 + 1 + text.size() + 5));
    writeFile(dir.file("b.kiv"), fileOf(length, stream));
    const ChildEnd end = loadLimited(dir.file("b.kiv"), 32 * kMB);
    EXPECT_TRUE(end.exitedWith(5)) << "exit " << end.exitCode << ", signal " << end.signal;
    // With memory to spare the same file is a good book.
    EXPECT_TRUE(loadLimited(dir.file("b.kiv"), 512 * kMB).exitedWith(100));
}
