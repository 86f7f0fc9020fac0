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
constexpr std::size_t kInflateBlock = 61440;
// Deflate cannot expand input by more than about 1,032 to 1; a larger claimed length is a lie.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The record data of the book; refuses an entry whose record would pass the payload limit.
Status buildRecordData(const Book &book, std::string &out);

struct Inflated {
    std::string data;
    bool complete = true; // false: the stream was corrupt or ended early
    std::string detail;   // why, when not complete
};

// Inflates exactly dataLength bytes. On failure keeps only the 61,440-byte blocks completed
// before the fault, as the block-wise reader always did.
Inflated inflateRecordData(std::string_view compressed, std::uint32_t dataLength);

// Appends the header fields and entries found in data to the book. Returns false with a detail
// when a record is cut off or malformed; every complete entry before it is kept.
bool parseRecordData(Book &book, std::string_view data, std::string &detail);

} // namespace bookformat
} // namespace kiv::core
