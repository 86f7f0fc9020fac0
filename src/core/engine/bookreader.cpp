#include "bookreader.h"

#include "book.h"
#include "bookformat.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace kiv::core {
namespace {

using bookformat::kFileHeaderSize;

constexpr std::size_t kMB = std::size_t{1} << 20;
// How much record data is inflated first to see whether the file looks like a book.
constexpr std::size_t kPrefixBytes = 16 * 1024;
// Text compresses a few times, not hundreds of times; a larger claim is not taken on trust.
constexpr std::uint64_t kPlausibleRatio = 50;
constexpr std::size_t kStreamChunk = 64 * 1024;
// The one-shot path parses its buffer in windows of this size and returns each one's pages.
constexpr std::size_t kParseWindow = 4 * kMB;

std::uint32_t u32At(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

void markDamaged(Book &book, const std::string &why)
{
    if (book.damaged && !book.damageDetail.empty())
        book.damageDetail += "; " + why;
    else
        book.damageDetail = why;
    book.damaged = true;
}

class Inflater {
public:
    Inflater()
    {
        const int rc = inflateInit(&zs);
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        m_ok = rc == Z_OK;
    }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&zs);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
    bool ok() const { return m_ok; }

    z_stream zs{};

private:
    bool m_ok = false;
};

// A thread keeps the buffers of its last book when they are small, for the next one: a library
// is mostly books of a few megabytes, and fresh pages for each book cost a fault per 4 KB, which
// was a third of the time it takes to read a library.
constexpr std::size_t kKeepAtMost = 8 * kMB;
constexpr std::size_t kHugePage = 2 * kMB;

struct Mapping {
    char *map = nullptr;
    std::size_t mapped = 0;
    char *data = nullptr; // in whole huge pages where the system gives them
    std::size_t capacity = 0;
};

Mapping mapPages(std::size_t capacity)
{
    Mapping m;
    m.mapped = capacity + kHugePage;
    void *p = ::mmap(nullptr, m.mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m.map = static_cast<char *>(p);
    const auto at = reinterpret_cast<std::uintptr_t>(m.map);
    m.data = m.map + (kHugePage - at % kHugePage) % kHugePage;
    m.capacity = capacity;
    ::madvise(m.data, (capacity + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
    return m;
}

void unmapPages(Mapping &m)
{
    if (m.map)
        ::munmap(m.map, m.mapped);
    m = Mapping{};
}

struct KeptBuffers {
    int keepers = 0; // ReadBufferKeeper objects alive on the thread
    Mapping pages;
    std::unique_ptr<char[]> input;
    std::size_t inputCapacity = 0;
    void release()
    {
        unmapPages(pages);
        input.reset();
        inputCapacity = 0;
    }
    ~KeptBuffers() { release(); }
};
thread_local KeptBuffers t_kept;

// Anonymous memory for the one-shot path: pages the stream never fills are never touched, and
// parsed pages go back to the system while the entries grow.
class PageBuffer {
public:
    explicit PageBuffer(std::size_t size)
    {
        if (size <= kKeepAtMost && t_kept.pages.map)
            m_pages = std::exchange(t_kept.pages, Mapping{});
        else
            m_pages = mapPages(std::max(size, kKeepAtMost));
    }
    ~PageBuffer()
    {
        if (t_kept.keepers > 0 && m_pages.capacity == kKeepAtMost && !t_kept.pages.map)
            t_kept.pages = m_pages;
        else
            unmapPages(m_pages);
    }
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    char *data() const { return m_pages.data; }
    void releaseBefore(std::size_t offset)
    {
        if (m_pages.capacity <= kKeepAtMost)
            return; // small enough to keep whole, maybe for the next book
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t end = offset / page * page;
        if (end > m_released) {
            ::madvise(m_pages.data + m_released, end - m_released, MADV_DONTNEED);
            m_released = end;
        }
    }

private:
    Mapping m_pages;
    std::size_t m_released = 0;
};

// The first `want` bytes of record data, or fewer when the stream ends or breaks before.
std::string inflatePrefix(ByteSource &source, std::size_t want)
{
    std::string out(want, '\0');
    Inflater inf;
    if (!inf.ok())
        return {};
    char in[4096];
    std::uint64_t offset = kFileHeaderSize;
    inf.zs.next_out = reinterpret_cast<Bytef *>(out.data());
    inf.zs.avail_out = static_cast<uInt>(want);
    while (inf.zs.avail_out > 0) {
        const std::size_t n = source.read(offset, in, sizeof in);
        if (n == 0)
            break;
        offset += n;
        inf.zs.next_in = reinterpret_cast<Bytef *>(in);
        inf.zs.avail_in = static_cast<uInt>(n);
        const int rc = inflate(&inf.zs, Z_SYNC_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
    }
    out.resize(want - inf.zs.avail_out);
    return out;
}

libdeflate_decompressor *decompressor()
{
    struct Free {
        void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
    };
    static thread_local std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
    return d.get();
}

// Decompresses the whole stream at once into a buffer of the claimed size and parses it.
// False, with the book untouched, when the stream does not give exactly that many bytes: the
// streaming reader then finds out what is good.
bool readOneShot(Book &book, ByteSource &source, std::uint32_t dataLength)
{
    libdeflate_decompressor *d = decompressor();
    if (!d)
        throw std::bad_alloc();
    PageBuffer out(dataLength);
    {
        const std::string_view in = source.rest(kFileHeaderSize, t_kept.input, t_kept.inputCapacity);
        if (source.failed())
            return false;
        std::size_t actual = 0;
        if (libdeflate_zlib_decompress(d, in.data(), in.size(), out.data(), dataLength, &actual) !=
                LIBDEFLATE_SUCCESS ||
            actual != dataLength)
            return false;
        if (t_kept.keepers == 0 || t_kept.inputCapacity > kKeepAtMost) {
            t_kept.input.reset();
            t_kept.inputCapacity = 0;
        }
    } // large compressed bytes go before the entries come
    bookformat::RecordParser parser(book);
    std::size_t pos = 0;
    while (pos < dataLength) {
        const std::size_t used = parser.take(std::string_view(out.data() + pos, std::min<std::size_t>(
                                                                                  dataLength - pos, kParseWindow)));
        if (used == 0)
            break;
        pos += used;
        out.releaseBefore(pos);
    }
    if (!parser.finish(dataLength - pos))
        markDamaged(book, parser.detail());
    return true;
}

// Inflates piece by piece and parses records as they complete: memory grows only with the
// entries that really arrive, and reading stops at the first record that cannot be valid.
void readStreaming(Book &book, ByteSource &source, std::uint32_t dataLength)
{
    Inflater inf;
    if (!inf.ok()) {
        markDamaged(book, "zlib konnte nicht starten");
        return;
    }
    bookformat::RecordParser parser(book);
    std::unique_ptr<char[]> in(new char[kStreamChunk]);
    std::uint64_t inOffset = kFileHeaderSize;
    bool inputEnded = false;
    std::string pending; // the start of a record that is not complete yet
    std::uint64_t total = 0;
    std::string fault;
    bool ended = false;
    while (!parser.failed()) {
        if (inf.zs.avail_in == 0 && !inputEnded) {
            const std::size_t n = source.read(inOffset, in.get(), kStreamChunk);
            inOffset += n;
            inputEnded = n == 0;
            inf.zs.next_in = reinterpret_cast<Bytef *>(in.get());
            inf.zs.avail_in = static_cast<uInt>(n);
        }
        const std::size_t old = pending.size();
        pending.resize(old + kStreamChunk);
        inf.zs.next_out = reinterpret_cast<Bytef *>(pending.data() + old);
        inf.zs.avail_out = static_cast<uInt>(kStreamChunk);
        const int rc = inflate(&inf.zs, Z_NO_FLUSH);
        const std::size_t produced = kStreamChunk - inf.zs.avail_out;
        pending.resize(old + produced);
        total += produced;
        if (const std::size_t used = parser.take(pending))
            pending.erase(0, used);
        if (rc == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (rc == Z_BUF_ERROR || (rc == Z_OK && produced == 0 && inf.zs.avail_in == 0)) {
            if (inputEnded) {
                fault = "Datenstrom endet vorzeitig bei Byte " + std::to_string(total);
                break;
            }
            continue;
        }
        if (rc != Z_OK) {
            fault = "Datenstrom besch\xE4" "digt bei Byte " + std::to_string(total) +
                    (inf.zs.msg ? std::string(" (") + inf.zs.msg + ")" : std::string());
            break;
        }
    }
    if (parser.failed())
        markDamaged(book, parser.detail());
    else if (!ended)
        markDamaged(book, fault); // the unfinished record at the break is expected, not the story
    else if (!parser.finish(pending.size()))
        markDamaged(book, parser.detail());
    else if (total != dataLength)
        markDamaged(book, "Datenl\xE4nge im Dateikopf (" + std::to_string(dataLength) +
                              " Bytes) passt nicht zum Inhalt (" + std::to_string(total) + " Bytes)");
}

} // namespace

std::size_t ByteSource::read(std::uint64_t offset, char *buffer, std::size_t n)
{
    if (offset >= m_size)
        return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_size - offset));
    if (m_fd < 0) {
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(m_fd, buffer + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            m_error = errno;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::string_view ByteSource::rest(std::uint64_t offset, std::unique_ptr<char[]> &store, std::size_t &capacity)
{
    if (offset >= m_size)
        return {};
    if (m_fd < 0)
        return m_bytes.substr(static_cast<std::size_t>(offset));
    const std::size_t n = static_cast<std::size_t>(m_size - offset);
    if (!store || capacity < n) {
        store.reset();
        store.reset(new char[n]);
        capacity = n;
    }
    return std::string_view(store.get(), read(offset, store.get(), n));
}

ReadBufferKeeper::ReadBufferKeeper() { ++t_kept.keepers; }

ReadBufferKeeper::~ReadBufferKeeper()
{
    if (--t_kept.keepers == 0)
        t_kept.release();
}

void readBookFile(Book &book, ByteSource &source)
{
    char header[kFileHeaderSize];
    const std::size_t n = source.read(0, header, kFileHeaderSize);
    if (n < kFileHeaderSize) {
        if (n >= 12)
            book.version = static_cast<std::int32_t>(u32At(header + 8));
        markDamaged(book, "Dateikopf abgeschnitten (" + std::to_string(n) + " Bytes)");
        return;
    }
    book.version = static_cast<std::int32_t>(u32At(header + 8));
    const std::uint32_t dataLength = u32At(header + 4);
    const bool magicOk = std::memcmp(header, "VZLC", 4) == 0;
    if (!magicOk)
        markDamaged(book, "Kennung \"VZLC\" fehlt");

    // The fast path allocates the claimed length before anything is known, so it is taken only
    // for files that look like books: a sound start, and a claim text could compress to. It also
    // holds the compressed and the decompressed bytes at once, so the compressed part must be
    // small beside the data.
    const std::uint64_t compressed = source.size() - kFileHeaderSize;
    const std::uint64_t length = dataLength;
    bool plausible = magicOk && length > 0 && length <= kPlausibleRatio * compressed + 64 * 1024 &&
                     compressed <= length * 3 / 10 + kMB;
    if (plausible) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kPrefixBytes));
        const std::string prefix = inflatePrefix(source, want);
        plausible = prefix.size() == want && bookformat::looksLikeBookData(prefix);
    }
    if (plausible && readOneShot(book, source, dataLength))
        return;
    if (source.failed())
        return;
    readStreaming(book, source, dataLength);
}

} // namespace kiv::core
