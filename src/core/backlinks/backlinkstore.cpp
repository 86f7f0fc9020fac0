/*
 * Keeps the backlink mentions between runs in one binary file. The file holds a header with a
 * fingerprint of the library, one record per book with the identity of the file its entries came
 * from, the kept mentions grouped by book, and a hash over all of it. writeStoredMentions groups
 * finished mentions by the slot of their source and stores only the books whose entries still
 * match their file. readStoredMentions gives back, per slot, the mentions of books still read
 * unmodified from that same file, and marks them in known. A wrong header, size, hash or order
 * gives a result with nothing known, so every text is read again.
 */
#include "backlinkstore.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

#include <unistd.h>

namespace kiv::core {
namespace {

constexpr char kMagic[4] = {'K', 'I', 'V', 'E'};
// The reader finds this value in the upper half of the first eight little-endian bytes, because
// the four magic bytes come first.
constexpr std::uint32_t kFormat = 1;
// A library holds at most a few million mentions; a larger file is not one of ours.
constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

// Eight bytes at a time, so that a store of millions of mentions is checked in a few milliseconds.
class Hasher {
public:
    // Full eight-byte words are mixed in the machine's byte order. The last 0 to 7 bytes are
    // padded with zeros and tagged with their count in the top byte, so "ab" and "ab" followed by
    // a zero byte hash differently.
    void add(std::string_view bytes)
    {
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, bytes.data() + i, 8);
            mix(v);
        }
        std::uint64_t rest = 0;
        std::memcpy(&rest, bytes.data() + i, bytes.size() - i);
        mix(rest ^ (static_cast<std::uint64_t>(bytes.size() - i) << 56));
    }
    void add(std::uint64_t v) { mix(v); }
    std::uint64_t value() const { return m_h ^ (m_h >> 31); }

private:
    void mix(std::uint64_t v)
    {
        m_h = (m_h ^ v) * 0x9E3779B97F4A7C15ull;
        m_h ^= m_h >> 29;
    }
    std::uint64_t m_h = 0x243F6A8885A308D3ull;
};

// One book's record as read from the header: the file identity, whether its mentions were stored,
// and how many of them follow in the body in slot order.
struct BookRecord {
    FileIdentity file;
    bool stored = false;
    std::uint64_t count = 0;
};
// Magic, format, book count, fingerprint, mention count; then one record per book.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 8 + 8;
// Five identity fields of 8 bytes, a one-byte stored flag and an 8-byte count make 49 bytes per
// book.
constexpr std::size_t kBookRecordBytes = 5 * 8 + 1 + 8;

void putBytes(std::string &out, std::uint64_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((v >> (8 * k)) & 0xFF);
}
void putU64(std::string &out, std::uint64_t v) { putBytes(out, v, 8); }

// Reads eight bytes as little-endian whatever the machine's order, the reverse of putBytes.
std::uint64_t u64At(const char *p)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(p[k]);
    return v;
}

// The book's entries are what the file it was read from holds, as far as the book knows.
bool readAsStored(const Book &book)
{
    return !book.removed && !book.modified && !book.damaged && book.loadedFrom.known();
}

// A book's mentions may be kept when its entries are exactly what its file holds now.
bool keepable(const Book &book)
{
    // Besides what the book itself knows, the file on disk must still have the identity recorded
    // at load. A file changed by another program since then is therefore not kept.
    return readAsStored(book) && fileIdentityOf(book.fileName) == book.loadedFrom;
}

void putIdentity(std::string &out, const FileIdentity &f)
{
    putU64(out, f.device);
    putU64(out, f.inode);
    putU64(out, f.size);
    putU64(out, static_cast<std::uint64_t>(f.modifiedNs));
    putU64(out, static_cast<std::uint64_t>(f.changedNs));
}

} // namespace

// A different book count, file name, entry count, link option, removed flag, title or deleted flag
// changes the value, barring a hash collision, and readStoredMentions then refuses the whole
// store. Entry texts are not part of it.
std::uint64_t linkFingerprint(const Lexicon &lexicon)
{
    Hasher h;
    h.add(static_cast<std::uint64_t>(lexicon.bookCount()));
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book &book = *lexicon.book(slot);
        h.add(book.fileName);
        h.add(static_cast<std::uint64_t>(book.entryCount()) << 8 | std::uint64_t{book.linkIntra} << 3 |
              std::uint64_t{book.linkOut} << 2 | std::uint64_t{book.linkIn} << 1 | std::uint64_t{book.removed});
        for (const auto &entry : book.entries()) {
            h.add(entry->title);
            h.add(entry->deleted ? 1 : 2);
        }
    }
    return h.value();
}

StoredMentions readStoredMentions(const std::string &path, const Lexicon &lexicon)
{
    const auto books = static_cast<std::size_t>(lexicon.bookCount());
    StoredMentions result;
    result.known.assign(books, false);
    result.bySlot.resize(books);

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return result;
    // The header first: a store of another library is told without reading the mentions.
    const std::size_t headerBytes = kHeaderBytes + books * kBookRecordBytes;
    std::string bytes(headerBytes, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(headerBytes)))
        return result;
    // The store must have our magic and format, the same number of books, and the fingerprint of
    // the library as it stands now.
    if (std::memcmp(bytes.data(), kMagic, 4) != 0 || (u64At(bytes.data()) >> 32) != kFormat ||
        u64At(bytes.data() + 8) != books || u64At(bytes.data() + 16) != linkFingerprint(lexicon))
        return result;

    std::vector<BookRecord> records(books);
    std::uint64_t total = 0;
    for (std::size_t slot = 0; slot < books; ++slot) {
        const char *p = bytes.data() + kHeaderBytes + slot * kBookRecordBytes;
        BookRecord &r = records[slot];
        r.file = {u64At(p), u64At(p + 8), u64At(p + 16), static_cast<std::int64_t>(u64At(p + 24)),
                  static_cast<std::int64_t>(u64At(p + 32))};
        r.stored = p[40] == 1;
        r.count = u64At(p + 41);
        // Each count and the total are bounded by kMostBytes / 8 before anything is allocated, and
        // the total must equal the header's mention count.
        if (r.count > kMostBytes / 8)
            return result;
        total += r.count;
    }
    if (total > kMostBytes / 8 || u64At(bytes.data() + 24) != total)
        return result;
    // The body is the mentions plus the trailing 8-byte hash. Reading must end exactly at the end
    // of the file.
    const std::size_t bodyBytes = static_cast<std::size_t>(total) * 8 + 8;
    bytes.resize(headerBytes + bodyBytes);
    if (!in.read(bytes.data() + headerBytes, static_cast<std::streamsize>(bodyBytes)) || in.peek() != EOF)
        return result;
    Hasher check;
    // The hash covers header and body, everything but itself, just as writeStoredMentions computed
    // it.
    check.add(std::string_view(bytes.data(), bytes.size() - 8));
    if (u64At(bytes.data() + bytes.size() - 8) != check.value())
        return result;

    const char *p = bytes.data() + headerBytes;
    for (std::size_t slot = 0; slot < books; ++slot) {
        const BookRecord &r = records[slot];
        const Book &book = *lexicon.book(static_cast<int>(slot));
        // A record is used only if it was stored, the book still reads as stored, and the book was
        // loaded from the same file identity. Otherwise its mentions are stepped over.
        if (r.stored && readAsStored(book) && r.file == book.loadedFrom) {
            auto &mentions = result.bySlot[slot];
            mentions.resize(static_cast<std::size_t>(r.count));
            // On a little-endian machine the file's bytes match the layout in memory, so one copy
            // takes the whole run.
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(mentions.data(), p, mentions.size() * 8);
                p += mentions.size() * 8;
            } else {
                for (std::uint64_t &m : mentions) {
                    m = u64At(p);
                    p += 8;
                }
            }
            // Sorted as written; a store that is not was not written by us.
            if (!std::is_sorted(mentions.begin(), mentions.end())) {
                result.known.assign(books, false);
                result.bySlot.assign(books, {});
                return result;
            }
            result.known[slot] = true;
        } else {
            p += r.count * 8;
        }
    }
    return result;
}

bool writeStoredMentions(const std::string &path, const Lexicon &lexicon, const std::vector<std::uint64_t> &mentions)
{
    const auto books = static_cast<std::size_t>(lexicon.bookCount());
    // Deciding each slot's fate once keeps the records and the mention groups in agreement.
    std::vector<bool> keep(books);
    for (std::size_t slot = 0; slot < books; ++slot)
        keep[slot] = keepable(*lexicon.book(static_cast<int>(slot)));
    std::vector<std::vector<std::uint64_t>> bySlot(books);
    for (const std::uint64_t m : mentions) {
        // Mentions are grouped by the slot of their source, which is the low 32 bits. Mentions
        // whose source book is not keepable are dropped.
        const int slot = slotOfId(static_cast<EntryID>(m & 0xFFFFFFFFu));
        if (slot >= 0 && static_cast<std::size_t>(slot) < books && keep[static_cast<std::size_t>(slot)])
            bySlot[static_cast<std::size_t>(slot)].push_back(m);
    }

    std::uint64_t total = 0;
    for (const auto &slotMentions : bySlot)
        total += slotMentions.size();
    std::string out;
    out.reserve(kHeaderBytes + books * kBookRecordBytes + total * 8 + 8);
    out.append(kMagic, 4);
    putBytes(out, kFormat, 4);
    putU64(out, books);
    putU64(out, linkFingerprint(lexicon));
    putU64(out, total);
    for (std::size_t slot = 0; slot < books; ++slot) {
        // For a book not kept, the flag is 0, so reading skips its record whatever identity stands
        // there.
        putIdentity(out, keep[slot] ? lexicon.book(static_cast<int>(slot))->loadedFrom : FileIdentity{});
        out += static_cast<char>(keep[slot] ? 1 : 0);
        putU64(out, bySlot[slot].size());
    }
    for (auto &slotMentions : bySlot) {
        // Each slot is sorted, because readStoredMentions refuses the whole store when a slot is
        // out of order.
        std::sort(slotMentions.begin(), slotMentions.end());
        // In one piece where memory already holds them in file order, as reading takes them.
        if constexpr (std::endian::native == std::endian::little)
            out.append(reinterpret_cast<const char *>(slotMentions.data()), slotMentions.size() * 8);
        else
            for (const std::uint64_t m : slotMentions)
                putU64(out, m);
    }
    Hasher check;
    check.add(out);
    putU64(out, check.value());

    // The store is written to a side file and renamed over the old one, so a failed write leaves
    // the old store in place. On any failure the side file is removed and false is returned.
    const std::string temp = path + ".neu";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace kiv::core
