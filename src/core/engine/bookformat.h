#pragma once

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

class Book;

// The pieces of the book file: a 16-byte header ("VZLC", data length, version, 0) and one
// zlib stream of records, each a 12-byte header (field count, length, 0) and NUL-ended strings.
namespace bookformat {

constexpr std::size_t kFileHeaderSize = 16;
constexpr std::size_t kRecordHeaderSize = 12;
constexpr std::size_t kMaxPayload = 65536;
constexpr std::size_t kMaxRecord = kRecordHeaderSize + kMaxPayload;

// The record data of the book; refuses an entry whose record would pass the payload limit.
Status buildRecordData(const Book &book, std::string &out);

// Reads the record data of a book as it arrives, in pieces of any size, so that neither the
// whole data nor a second copy of it has to exist beside the entries. Stops at the first record
// that cannot be valid: a length below 12 or above the payload limit, a field count the format
// never has, a string without its NUL. Every complete record before it stays in the book.
class RecordParser {
public:
    explicit RecordParser(Book &book) : m_book(book) {}

    // Takes the complete records at the start of data (the bytes after those taken before) and
    // returns how many bytes they filled; a record cut off at the end waits for more.
    std::size_t take(std::string_view data);
    // No more data comes; `left` bytes of an unfinished record remain. False when that is a fault.
    bool finish(std::size_t left);

    bool failed() const { return m_failed; }
    const std::string &detail() const { return m_detail; }
    std::uint64_t bytesTaken() const { return m_offset; }
    bool headerSeen() const { return m_records > 0; }

private:
    bool fault(std::string why);
    bool takeHeader(std::int32_t count, std::string_view payload);
    bool takeEntry(std::int32_t count, std::string_view payload);

    Book &m_book;
    std::uint64_t m_offset = 0;
    std::size_t m_records = 0;
    bool m_failed = false;
    std::string m_detail;
};

// Whether the start of some record data looks like a book this program wrote: a header record
// of 16 fields, then entry records of 4 or 5 fields, each complete one with all its strings.
// The prefix may end anywhere.
bool looksLikeBookData(std::string_view prefix);

// Appends the header fields and entries found in data to the book. Returns false with a detail
// when a record is cut off or malformed; every complete entry before it is kept.
bool parseRecordData(Book &book, std::string_view data, std::string &detail);

} // namespace bookformat
} // namespace kiv::core
