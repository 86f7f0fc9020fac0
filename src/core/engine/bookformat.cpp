#include "bookformat.h"

#include "book.h"
#include "version.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <charconv>
#include <cstring>
#include <memory>

namespace kiv::core::bookformat {
namespace {

void putU32(std::string &out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(b, 4);
}

std::uint32_t getU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

void patchU32(std::string &out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    out[at + 2] = static_cast<char>((v >> 16) & 0xFF);
    out[at + 3] = static_cast<char>((v >> 24) & 0xFF);
}

void putString(std::string &out, std::string_view s)
{
    out.append(s.data(), s.size());
    out += '\0';
}

const char *flag(bool b) { return b ? "1" : "0"; }

std::int32_t decimalOrZero(std::string_view text)
{
    std::int32_t value = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return (ec == std::errc() && ptr == last && first != last) ? value : 0;
}

// Reads up to `wanted` NUL-ended strings of a payload; false when one is not terminated.
bool splitFields(std::string_view payload, int wanted, std::array<std::string_view, 16> &fields)
{
    std::size_t pos = 0;
    for (int k = 0; k < wanted; ++k) {
        const void *nul = std::memchr(payload.data() + pos, 0, payload.size() - pos);
        if (!nul)
            return false;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char *>(nul) - payload.data());
        fields[static_cast<std::size_t>(k)] = payload.substr(pos, end - pos);
        pos = end + 1;
    }
    return true;
}

std::string where(std::size_t record, std::size_t offset)
{
    return "Datensatz " + std::to_string(record) + ", Position " + std::to_string(offset);
}

} // namespace

Status buildRecordData(const Book &book, std::string &out)
{
    std::size_t total = kRecordHeaderSize + 64 + book.name.size() + book.category.size() + book.updateUrl.size() +
                        book.publishTarget.size();
    for (const auto &e : book.entries())
        if (!e->deleted)
            total += kRecordHeaderSize + e->title.size() + e->text.size() + 16;
    out.clear();
    out.reserve(total);

    putU32(out, 16);
    putU32(out, 0);
    putU32(out, 0);
    putString(out, book.name);
    putString(out, book.category);
    putString(out, book.updateUrl);
    putString(out, book.publishTarget);
    putString(out, std::to_string(book.symbol));
    putString(out, versionToText(book.version));
    putString(out, versionToText(256));
    for (bool b : {book.linkIntra, book.linkIn, book.linkOut, book.authorCopy, book.mayExport, book.mayChange,
                   book.mayCopy, book.spareFlag, book.structured})
        putString(out, flag(b));
    if (out.size() - kRecordHeaderSize > kMaxPayload)
        return Status::failure("Das Buch \"" + book.name + "\" kann nicht gespeichert werden: Name, Kategorie "
                               "und Adressen sind zusammen zu lang.");
    patchU32(out, 4, static_cast<std::uint32_t>(out.size()));

    const Book::SavedIndexMap savedIndexOf(book);
    for (const auto &e : book.entries()) {
        if (e->deleted)
            continue;
        std::string parentText;
        if (book.structured && !e->isTopLevel()) {
            const StructEntry *s = asStruct(*e);
            if (s)
                parentText = std::to_string(savedIndexOf(s->parent));
        }
        const std::size_t payload =
            e->title.size() + e->text.size() + 5 + (book.structured ? parentText.size() + 1 : 0);
        if (payload > kMaxPayload)
            return Status::failure("Das Buch \"" + book.name + "\" kann nicht gespeichert werden: der Eintrag \"" +
                                   e->title + "\" ist mit " + std::to_string(payload) +
                                   " Bytes zu gro\xDF" " (h\xF6" "chstens 65536 Bytes f\xFC" "r Titel und Text).");
        putU32(out, book.structured ? 5 : 4);
        putU32(out, static_cast<std::uint32_t>(payload + kRecordHeaderSize));
        putU32(out, 0);
        putString(out, e->title);
        putString(out, e->text);
        out += '\0';
        putString(out, flag(e->isHeading));
        if (book.structured)
            putString(out, parentText);
    }
    if (out.size() > 0xFFFFFFFFu)
        return Status::failure("Das Buch \"" + book.name + "\" ist zu gro\xDF" " f\xFC" "r das Buchformat.");
    return {};
}

Inflated inflateRecordData(std::string_view compressed, std::uint32_t dataLength)
{
    Inflated result;
    // Never trust the header for more than the stream can give.
    const std::uint64_t bound = static_cast<std::uint64_t>(compressed.size()) * kMaxInflateRatio + 64;
    const std::size_t claimed = dataLength;

    if (claimed <= bound) {
        // Fast path: one-shot decompression into a buffer of the announced size.
        struct Free {
            void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
        };
        static thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(
            libdeflate_alloc_decompressor());
        if (decompressor) {
            result.data.resize(claimed);
            std::size_t actualOut = 0;
            const libdeflate_result r = libdeflate_zlib_decompress(decompressor.get(), compressed.data(),
                                                                   compressed.size(), result.data.data(), claimed,
                                                                   &actualOut);
            if (r == LIBDEFLATE_SUCCESS && actualOut == claimed)
                return result;
        }
    }

    // Slow path, also for streams longer than announced: zlib's streaming inflater, block by block.
    result.data.clear();
    result.data.reserve(static_cast<std::size_t>(claimed < bound ? claimed : bound));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        result.complete = false;
        result.detail = "zlib konnte nicht starten";
        return result;
    }
    std::size_t remainingIn = compressed.size();
    result.complete = true;
    const char *nextIn = compressed.data();
    std::array<char, kInflateBlock> block{};
    bool streamEnded = false;
    while (result.data.size() < claimed) {
        const std::size_t want = claimed - result.data.size() < kInflateBlock ? claimed - result.data.size()
                                                                                : kInflateBlock;
        std::size_t got = 0;
        while (got < want && result.complete) {
            if (streamEnded) {
                result.complete = false;
                result.detail = "Datenstrom endet vorzeitig bei Byte " + std::to_string(result.data.size() + got);
                break;
            }
            const uInt chunkIn = static_cast<uInt>(remainingIn > (1u << 30) ? (1u << 30) : remainingIn);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(nextIn));
            zs.avail_in = chunkIn;
            zs.next_out = reinterpret_cast<Bytef *>(block.data() + got);
            zs.avail_out = static_cast<uInt>(want - got);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            nextIn += chunkIn - zs.avail_in;
            remainingIn -= chunkIn - zs.avail_in;
            got = want - zs.avail_out;
            if (rc == Z_STREAM_END) {
                streamEnded = true;
            } else if (rc != Z_OK) {
                result.complete = false;
                result.detail = "Datenstrom besch\xE4" "digt bei Byte " + std::to_string(result.data.size() + got) +
                                (zs.msg ? std::string(" (") + zs.msg + ")" : std::string());
            }
        }
        // A block that failed part way is dropped; the blocks before it stay.
        if (!result.complete)
            break;
        result.data.append(block.data(), got);
    }
    inflateEnd(&zs);
    return result;
}

bool parseRecordData(Book &book, std::string_view data, std::string &detail)
{
    std::size_t pos = 0;
    std::size_t record = 0;
    std::array<std::string_view, 16> f{};
    auto readRecord = [&](std::int32_t &count, std::string_view &payload) {
        if (data.size() - pos < kRecordHeaderSize) {
            detail = where(record, pos) + ": Datensatzkopf abgeschnitten";
            return false;
        }
        count = static_cast<std::int32_t>(getU32(data.data() + pos));
        const std::uint32_t length = getU32(data.data() + pos + 4);
        if (length < kRecordHeaderSize || length > data.size() - pos) {
            detail = where(record, pos) + ": ung\xFC" "ltige Datensatzl\xE4" "nge " + std::to_string(length);
            return false;
        }
        payload = data.substr(pos + kRecordHeaderSize, length - kRecordHeaderSize);
        return true;
    };

    if (data.empty())
        return true;
    std::int32_t count = 0;
    std::string_view payload;
    const bool headerOk = readRecord(count, payload);
    const int wanted = headerOk ? (count < 0 ? 0 : (count > 16 ? 16 : count)) : 0;
    if (headerOk && !splitFields(payload, wanted, f)) {
        detail = where(record, pos) + ": Feld ohne Ende";
        return false;
    }
    auto has = [&](int k) { return headerOk && wanted >= k + 1; };
    if (has(0)) book.name = std::string(f[0]);
    if (has(1)) book.category = std::string(f[1]);
    if (has(2)) book.updateUrl = std::string(f[2]);
    if (has(3)) book.publishTarget = std::string(f[3]);
    bool *flags[] = {&book.linkIntra, &book.linkIn, &book.linkOut, &book.authorCopy, &book.mayExport,
                     &book.mayChange, &book.mayCopy, &book.spareFlag, &book.structured};
    for (int k = 7; k <= 15; ++k)
        if (has(k))
            *flags[k - 7] = !f[static_cast<std::size_t>(k)].empty() && f[static_cast<std::size_t>(k)][0] == '1';
    book.symbol = has(4) ? decimalOrZero(f[4]) : 0;
    book.version = textToVersion(has(5) ? f[5] : std::string_view());
    book.formatVersion = textToVersion(has(6) ? f[6] : std::string_view());
    if (!headerOk)
        return false;
    pos += kRecordHeaderSize + payload.size();
    ++record;

    while (pos < data.size()) {
        if (!readRecord(count, payload))
            return false;
        const int n = count < 0 ? 0 : (count > 5 ? 5 : count);
        // Title and text are always read, even from a record that claims fewer fields.
        const int need = n < 2 ? 2 : n;
        if (!splitFields(payload, need, f)) {
            detail = where(record, pos) + ": Feld ohne Ende";
            return false;
        }
        std::unique_ptr<Entry> entry = book.makeEntry();
        entry->title = std::string(f[0]);
        entry->text = std::string(f[1]);
        if (n >= 4)
            entry->isHeading = !f[3].empty() && f[3][0] == '1';
        if (n >= 5 && book.structured) {
            StructEntry *s = asStruct(*entry);
            // A position no book can have names no entry: the entry shows at the top level.
            const std::int32_t position = f[4].empty() ? -1 : decimalOrZero(f[4]);
            s->parent = position >= 0 && position < kMaxEntriesPerBook ? book.idOfIndex(position) : 0;
        }
        if (Status st = book.addEntry(std::move(entry)); !st) {
            detail = where(record, pos) + ": " + st.message();
            return false;
        }
        pos += kRecordHeaderSize + payload.size();
        ++record;
    }
    return true;
}

} // namespace kiv::core::bookformat
