/*
 * Encodes and decodes the dbwire messages. Writer appends fixed-width little-endian integers, the
 * bit patterns of doubles and length-prefixed strings to a payload that starts with the type byte,
 * and framed() puts the payload length in front. Reader walks a payload with a failure flag; once
 * the flag is set, every later read returns zero or empty. sendAll and receiveMessage move whole
 * frames over a blocking descriptor.
 */
#include "core/database/dbprotocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>

namespace kiv::core::dbwire {

Writer &Writer::u8(std::uint8_t v)
{
    m_bytes.push_back(static_cast<char>(v));
    return *this;
}

// Least significant byte first: 0x01020304 goes out as 04 03 02 01.
Writer &Writer::u32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

Writer &Writer::u64(std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

Writer &Writer::f64(double v)
{
    // Sends the double's raw bits, so negative zero and NaN payloads arrive unchanged.
    return u64(std::bit_cast<std::uint64_t>(v));
}

// A u32 byte count, then the bytes with no terminator: "ab" becomes 02 00 00 00 61 62.
Writer &Writer::str(std::string_view s)
{
    u32(static_cast<std::uint32_t>(s.size()));
    m_bytes.append(s);
    return *this;
}

// The kind byte first, then the one member that kind uses; Reader::value reads the same layout.
Writer &Writer::value(const DbValue &v)
{
    u8(static_cast<std::uint8_t>(v.kind));
    switch (v.kind) {
    case DbValueKind::Null:
        break;
    case DbValueKind::Text:
    case DbValueKind::Decimal:
    case DbValueKind::Binary:
        str(v.text);
        break;
    case DbValueKind::Integer:
    case DbValueKind::Currency:
    case DbValueKind::Boolean:
        // The cast keeps the two's-complement bits, and Reader casts them back to signed.
        u64(static_cast<std::uint64_t>(v.integer));
        break;
    case DbValueKind::Real:
    case DbValueKind::Date:
        f64(v.real);
        break;
    }
    return *this;
}

// The length counts the type byte and everything after it, but not the four length bytes.
std::string Writer::framed() const
{
    std::string out;
    out.reserve(m_bytes.size() + 4);
    const auto n = static_cast<std::uint32_t>(m_bytes.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += m_bytes;
    return out;
}

// Checks without moving m_pos; each caller advances by what it used. m_pos never exceeds the size,
// so the subtraction cannot wrap.
bool Reader::take(std::size_t n)
{
    if (!m_ok || m_data.size() - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}

std::uint8_t Reader::u8()
{
    if (!take(1))
        return 0;
    return static_cast<std::uint8_t>(m_data[m_pos++]);
}

std::uint32_t Reader::u32()
{
    if (!take(4))
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_data[m_pos++])) << (8 * i);
    return v;
}

std::uint64_t Reader::u64()
{
    if (!take(8))
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_data[m_pos++])) << (8 * i);
    return v;
}

double Reader::f64()
{
    return std::bit_cast<double>(u64());
}

std::string Reader::str()
{
    const std::uint32_t n = u32();
    // A length past the end fails here before any string is built, so a corrupt length allocates
    // nothing.
    if (!take(n))
        return {};
    std::string s(m_data.substr(m_pos, n));
    m_pos += n;
    return s;
}

DbValue Reader::value()
{
    DbValue v;
    const std::uint8_t kind = u8();
    // A kind byte above Binary fails the whole reader, not just this value.
    if (kind > static_cast<std::uint8_t>(DbValueKind::Binary)) {
        m_ok = false;
        return v;
    }
    v.kind = static_cast<DbValueKind>(kind);
    switch (v.kind) {
    case DbValueKind::Null:
        break;
    case DbValueKind::Text:
    case DbValueKind::Decimal:
    case DbValueKind::Binary:
        v.text = str();
        break;
    case DbValueKind::Integer:
    case DbValueKind::Currency:
    case DbValueKind::Boolean:
        v.integer = static_cast<std::int64_t>(u64());
        break;
    case DbValueKind::Real:
    case DbValueKind::Date:
        v.real = f64();
        break;
    }
    return v;
}

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. Short sends
        // are continued from where they stopped.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

// Loops over short reads; end of file or an error before n bytes returns false.
bool readExactly(int fd, char *out, std::size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, out, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool receiveMessage(int fd, std::string &payload)
{
    unsigned char head[4];
    if (!readExactly(fd, reinterpret_cast<char *>(head), 4))
        return false;
    const std::uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    // The same limits as the client's check: no empty frames and nothing beyond kMaxMessage.
    if (n == 0 || n > kMaxMessage)
        return false;
    payload.resize(n);
    return readExactly(fd, payload.data(), n);
}

} // namespace kiv::core::dbwire
