/*
 * Checks a book file incrementally as chunks arrive, keeping none of its content. feed collects
 * the first 16 bytes as a header, checks the four magic bytes and reads the data length from bytes
 * 4 to 7, then inflates every later byte into a reused scratch buffer that is counted and thrown
 * away. finish reports the first error recorded: a short header, a zlib stream that never reached
 * its end, or an inflated size that differs from the header's length. Errors stick, so once one is
 * recorded feed ignores all further input.
 */
#include "bookstreamcheck.h"

#include <zlib.h>

#include <vector>

namespace kiv::core {

// Kept behind a pointer so that the header needs no zlib.h; the scratch buffer holds 1 << 18 =
// 262144 bytes of output per inflate call.
struct BookStreamCheck::Inflater {
    z_stream zs{};
    std::vector<unsigned char> scratch = std::vector<unsigned char>(1 << 18);
};

BookStreamCheck::BookStreamCheck() = default;

BookStreamCheck::~BookStreamCheck()
{
    if (m_inflater) {
        inflateEnd(&m_inflater->zs);
        delete m_inflater;
    }
}

// Only the first reason is kept; it always returns false.
bool BookStreamCheck::fail(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

void BookStreamCheck::feed(std::string_view bytes)
{
    if (!m_error.empty())
        return;
    // The header may arrive split across calls: chunks of 10 and 20 bytes give 10 header bytes and
    // a return, then 6 more header bytes and 14 bytes for zlib.
    if (m_header.size() < 16) {
        const std::size_t take = std::min<std::size_t>(16 - m_header.size(), bytes.size());
        m_header.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (m_header.size() < 16)
            return;
        if (m_header.compare(0, 4, "VZLC") != 0) {
            fail("Die Datei ist kein Buch.");
            return;
        }
        const auto *u = reinterpret_cast<const unsigned char *>(m_header.data());
        // Little-endian: bytes 00 10 00 00 give 0x1000 = 4096. The top byte is widened before its
        // shift so that it does not shift into the sign bit of an int.
        m_dataLength = static_cast<std::uint32_t>(u[4] | (u[5] << 8) | (u[6] << 16)) | (std::uint32_t{u[7]} << 24);
        m_inflater = new Inflater;
        if (inflateInit(&m_inflater->zs) != Z_OK) {
            fail("zlib konnte nicht starten");
            return;
        }
    }
    // When the header was completed in this call, `bytes` holds only the rest, which may be empty,
    // and then the loop does not run.
    z_stream &zs = m_inflater->zs;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    // Bytes after the end of the zlib stream are neither inflated nor counted.
    while (zs.avail_in > 0 && !m_ended) {
        zs.next_out = m_inflater->scratch.data();
        zs.avail_out = static_cast<uInt>(m_inflater->scratch.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        m_inflated += m_inflater->scratch.size() - zs.avail_out;
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            fail("Die Buchdatei ist besch\xE4" "digt: der komprimierte Inhalt ist fehlerhaft.");
            return;
        }
    }
}

// The checks run in order, so a 10-byte file reports the not-a-book text and not a truncation.
bool BookStreamCheck::finish(std::string &why)
{
    if (m_error.empty() && m_header.size() < 16)
        fail("Die Datei ist kein Buch.");
    if (m_error.empty() && !m_ended)
        fail("Die Buchdatei ist unvollst\xE4ndig: der komprimierte Inhalt bricht ab.");
    if (m_error.empty() && m_inflated != m_dataLength)
        fail("Die Buchdatei ist besch\xE4" "digt: ihr Inhalt hat nicht die angegebene L\xE4nge.");
    why = m_error;
    return m_error.empty();
}

} // namespace kiv::core
