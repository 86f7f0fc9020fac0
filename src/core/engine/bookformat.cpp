/*
 * Turns a Book into the uncompressed record data of the book file and back. buildRecordData writes
 * one 16-field header record, then one record per entry not marked deleted. RecordParser takes
 * that data in pieces of any size, keeping its byte offset and record count across take calls, so
 * the first record it takes is always read as the header. parseRecordData runs the parser over
 * data held whole, and looksLikeBookData checks only the shape of a prefix. Integers are 32-bit
 * little-endian and every string field ends with a NUL.
 */
#include "bookformat.h"

#include "book.h"
#include "version.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>

namespace kiv::core::bookformat {
namespace {

// Little-endian: 0x01020304 is appended as the bytes 04 03 02 01.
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

// The NUL is the terminator splitFields searches for, so a NUL inside s would end the field early
// on reading.
void putString(std::string &out, std::string_view s)
{
    out.append(s.data(), s.size());
    out += '\0';
}

const char *flag(bool b) { return b ? "1" : "0"; }

// Takes an optional leading '+', then only a whole decimal that fits int32: "+12" gives 12, while
// "12x", "", "+" and out-of-range numbers give 0.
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
    // More than 16 wanted fields are cut to 16; bytes after the last wanted NUL are ignored.
    std::size_t pos = 0;
    if (wanted > 16)
        wanted = 16;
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
    // The reservation is an estimate: 64 bytes for the header's short fields and 16 for each
    // entry's.
    std::size_t total = kRecordHeaderSize + 64 + book.name.size() + book.category.size() + book.updateUrl.size() +
                        book.publishTarget.size();
    for (const auto &e : book.entries())
        if (!e->deleted)
            total += kRecordHeaderSize + e->title.size() + e->text.size() + 16;
    out.clear();
    out.reserve(total);

    // Header record: field count 16 and a zero length, patched once the record's size is known.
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
    // Nine flags after seven text fields make 16 fields; takeHeader reads them back as fields 7 to
    // 15 in this order.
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
        // A top-level entry, or one without a StructEntry, gets an empty parent field, which
        // takeEntry reads back as no parent.
        if (book.structured && !e->isTopLevel()) {
            const StructEntry *s = asStruct(*e);
            if (s)
                parentText = std::to_string(savedIndexOf(s->parent));
        }
        // Five bytes: the NULs of title, text and the empty third field, plus a one-character flag
        // and its NUL; a structured book adds the parent text and its NUL. Example: title "A",
        // text "bc", unstructured gives payload 8 and record length 20.
        const std::size_t fixed = 5 + (book.structured ? parentText.size() + 1 : 0);
        const std::size_t payload = e->title.size() + e->text.size() + fixed;
        if (payload > kMaxPayload)
            return Status::failure("Das Buch \"" + book.name + "\" kann nicht gespeichert werden: Titel und Text "
                                   "des Eintrags \"" + e->title + "\" sind zusammen " +
                                   std::to_string(e->title.size() + e->text.size()) + " Bytes lang, h\xF6" "chstens " +
                                   std::to_string(kMaxPayload - fixed) + " Bytes sind m\xF6glich.");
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
    // The file header stores the data length in 32 bits.
    if (out.size() > 0xFFFFFFFFu)
        return Status::failure("Das Buch \"" + book.name + "\" ist zu gro\xDF" " f\xFC" "r das Buchformat.");
    return {};
}

// Returns false so callers can end with return fault(...); the detail names the record being read,
// because m_offset and m_records advance only after a record is taken.
bool RecordParser::fault(std::string why)
{
    m_failed = true;
    m_detail = where(m_records, static_cast<std::size_t>(m_offset)) + ": " + std::move(why);
    return false;
}

std::size_t RecordParser::take(std::string_view data)
{
    std::size_t pos = 0;
    // Both header words are checked as soon as 12 bytes are present, so a bad length or count is a
    // fault even before the rest of that record arrives.
    while (!m_failed && data.size() - pos >= kRecordHeaderSize) {
        const std::int32_t count = static_cast<std::int32_t>(getU32(data.data() + pos));
        const std::uint32_t length = getU32(data.data() + pos + 4);
        if (length < kRecordHeaderSize || length > kMaxRecord) {
            fault("ung\xFC" "ltige Datensatzl\xE4" "nge " + std::to_string(length));
            break;
        }
        // The first record, the header, may carry up to 16 fields, entries up to 5; a word above
        // INT32_MAX turns negative and fails the lower bound.
        const int maxCount = m_records == 0 ? 16 : 5;
        if (count < 1 || count > maxCount) {
            fault("unm\xF6gliche Feldanzahl " + std::to_string(count));
            break;
        }
        // A record cut off by the end of data is no fault: pos stays at its start, and the caller
        // passes those bytes again with more appended.
        if (data.size() - pos < length)
            break;
        const std::string_view payload = data.substr(pos + kRecordHeaderSize, length - kRecordHeaderSize);
        if (!(m_records == 0 ? takeHeader(count, payload) : takeEntry(count, payload)))
            break;
        pos += length;
        m_offset += length;
        ++m_records;
    }
    return pos;
}

bool RecordParser::finish(std::size_t left)
{
    if (m_failed || left == 0)
        return !m_failed;
    // Fewer than 12 bytes cannot hold a record header; more means take saw a valid header but not
    // the whole record.
    return fault(left < kRecordHeaderSize ? std::string("Datensatzkopf abgeschnitten")
                                          : "Datensatz abgeschnitten nach " + std::to_string(left) + " Bytes");
}

bool RecordParser::takeHeader(std::int32_t count, std::string_view payload)
{
    std::array<std::string_view, 16> f{};
    if (!splitFields(payload, count, f)) {
        // The header's values as an absent header leaves them.
        m_book.symbol = 0;
        m_book.version = textToVersion(std::string_view());
        m_book.formatVersion = textToVersion(std::string_view());
        return fault("Feld ohne Ende");
    }
    Book &book = m_book;
    // Fields the record lacks leave name, category, addresses and flags as they were, while symbol
    // and both versions fall back to their absent values below.
    auto has = [&](int k) { return count >= k + 1; };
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
    return true;
}

bool RecordParser::takeEntry(std::int32_t count, std::string_view payload)
{
    std::array<std::string_view, 16> f{};
    // Title and text are always read, even from a record that claims fewer fields.
    if (!splitFields(payload, count < 2 ? 2 : count, f))
        return fault("Feld ohne Ende");
    std::unique_ptr<Entry> entry = m_book.makeEntry();
    entry->title = std::string(f[0]);
    entry->text = std::string(f[1]);
    if (count >= 4)
        entry->isHeading = !f[3].empty() && f[3][0] == '1';
    if (count >= 5 && m_book.structured) {
        StructEntry *s = asStruct(*entry);
        // A position no book can have names no entry: the entry shows at the top level.
        const std::int32_t position = f[4].empty() ? -1 : decimalOrZero(f[4]);
        // Example: "3" looks up idOfIndex(3); "" or "-2" gives parent 0; text that is no number
        // becomes 0 through decimalOrZero, so idOfIndex(0).
        s->parent = position >= 0 && position < kMaxEntriesPerBook ? m_book.idOfIndex(position) : 0;
    }
    if (Status st = m_book.addEntry(std::move(entry)); !st)
        return fault(st.message());
    return true;
}

bool looksLikeBookData(std::string_view prefix)
{
    std::size_t pos = 0;
    for (int record = 0; prefix.size() - pos >= kRecordHeaderSize; ++record) {
        const std::int32_t count = static_cast<std::int32_t>(getU32(prefix.data() + pos));
        const std::uint32_t length = getU32(prefix.data() + pos + 4);
        // The shortest header record is 37 bytes, the shortest entry record 17.
        if (record == 0 ? (count != 16 || length < 37) : (count != 4 && count != 5) || length < 17)
            return false;
        if (length > kMaxRecord || getU32(prefix.data() + pos + 8) != 0)
            return false;
        if (prefix.size() - pos < length)
            return true;
        std::array<std::string_view, 16> f{};
        if (!splitFields(prefix.substr(pos + kRecordHeaderSize, length - kRecordHeaderSize), count, f))
            return false;
        pos += length;
    }
    // True after at least one complete record, or when the prefix is too short for any record
    // header, an empty prefix included.
    return pos > 0 || prefix.size() < kRecordHeaderSize;
}

bool parseRecordData(Book &book, std::string_view data, std::string &detail)
{
    RecordParser parser(book);
    // take stops at the first fault or cut-off record; finish turns a nonzero remainder into a
    // fault unless one is already recorded.
    const std::size_t used = parser.take(data);
    const bool ok = parser.finish(data.size() - used);
    if (!ok)
        detail = parser.detail();
    return ok;
}

} // namespace kiv::core::bookformat
