#pragma once

#include "core/database/dbvalue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// The messages between the program and its database reader process. Every message is a 32-bit
// little-endian length followed by that many bytes; the first byte names the message.
namespace dbwire {

enum class Request : std::uint8_t {
    Open = 1,        // path
    Tables = 2,      // -
    Columns = 3,     // table name
    OpenCursor = 4,  // table name, column limit
    Fetch = 5,       // row limit of this batch
    CloseCursor = 6, // -
};

enum class Reply : std::uint8_t {
    Ok = 1,      // -
    Error = 2,   // German message, Windows-1252
    Tables = 3,  // count, then per table: name, query flag
    Columns = 4, // row count, column count, then per column: name, type name, numeric flag
    Rows = 5,    // end flag, row count, then per row: value count and the values
};

// A message larger than this is a broken stream rather than data.
constexpr std::uint32_t kMaxMessage = 512u * 1024 * 1024;

class Writer {
public:
    explicit Writer(std::uint8_t type) { u8(type); }
    Writer &u8(std::uint8_t v);
    Writer &u32(std::uint32_t v);
    Writer &u64(std::uint64_t v);
    Writer &f64(double v);
    Writer &str(std::string_view s);
    Writer &value(const DbValue &v);
    // The message with its length in front, ready to send.
    std::string framed() const;
    std::size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// Reads a message's payload; a read past the end sets `ok` false and yields zeros from then on.
class Reader {
public:
    explicit Reader(std::string_view payload) : m_data(payload) {}
    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    double f64();
    std::string str();
    DbValue value();
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_pos; }

private:
    bool take(std::size_t n);

    std::string_view m_data;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Blocking send and receive of whole messages on a descriptor, for the reader process.
bool sendAll(int fd, std::string_view bytes);
bool receiveMessage(int fd, std::string &payload);

} // namespace dbwire
} // namespace kiv::core
