#include "bufferedfile.h"

#include "systemerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kiv::core {
namespace {

std::string readError(const std::string &fileName, int error)
{
    return "Die Datei \"" + fileName + "\" kann nicht gelesen werden: " + systemErrorText(error);
}

} // namespace

BufferedFile::BufferedFile() : m_buffer(kBufferSize)
{
    lineBreaks.set('\n');
    lineBreaks.set('\r');
}

BufferedFile::~BufferedFile()
{
    if (m_file)
        std::fclose(m_file);
}

void BufferedFile::open(const std::string &fileName)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_fileName = fileName;
    m_openError = 0;
    m_count = 0;
    m_pos = 0;
    m_bytesRead = 0;
    m_fileSize = 0;
    m_progress = 0;
    m_breaksBefore = 0;
    // A file that cannot be opened is reported by the first readLine, as callers expect.
    m_file = std::fopen(fileName.c_str(), "rb");
    if (!m_file) {
        m_openError = errno;
        return;
    }
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const auto size = static_cast<std::int64_t>(std::ftell(m_file));
        m_fileSize = size > 0 ? size : 0;
        std::fseek(m_file, 0, SEEK_SET);
    }
    m_eof = m_fileSize == 0;
}

bool BufferedFile::refill()
{
    if (!m_file)
        throw FileError(readError(m_fileName, m_openError != 0 ? m_openError : EBADF));
    m_count = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_pos = 0;
    if (m_count == 0 && std::ferror(m_file))
        throw FileError(readError(m_fileName, errno != 0 ? errno : EIO));
    m_bytesRead += static_cast<std::int64_t>(m_count);
    // 64-bit arithmetic: bytes x 100 overflows 32 bits from about 21 MB on.
    m_progress = m_fileSize > 0 ? static_cast<int>(std::min<std::int64_t>(m_bytesRead * 100 / m_fileSize, 100)) : 0;
    if (m_count == 0)
        m_eof = true;
    return m_count > 0;
}

std::string BufferedFile::readLine()
{
    std::string line;
    // Runs of line-break bytes end one line only, so empty lines never come back; how many there
    // were is kept for readers to whom blank lines matter.
    m_breaksBefore = 0;
    bool afterCr = false;
    for (;;) {
        if (m_pos >= m_count && !refill())
            return line;
        const char c = m_buffer[m_pos];
        if (!lineBreaks[static_cast<unsigned char>(c)])
            break;
        if (!(afterCr && c == '\n'))
            ++m_breaksBefore;
        afterCr = c == '\r';
        ++m_pos;
    }
    // The break byte that ends the line stays in the buffer; the next call skips it.
    for (;;) {
        const std::size_t start = m_pos;
        while (m_pos < m_count && !lineBreaks[static_cast<unsigned char>(m_buffer[m_pos])])
            ++m_pos;
        // Of an overlong line only the first kBufferSize bytes are kept; the rest is read and dropped.
        const std::size_t room = kBufferSize - line.size();
        line.append(m_buffer.data() + start, std::min(m_pos - start, room));
        if (m_pos < m_count || !refill())
            return line;
    }
}

std::int64_t BufferedFile::position() const
{
    return m_bytesRead - static_cast<std::int64_t>(m_count) + static_cast<std::int64_t>(m_pos);
}

void BufferedFile::close()
{
    m_eof = true;
    if (!m_file)
        return;
    const int rc = std::fclose(m_file);
    m_file = nullptr;
    if (rc != 0)
        throw FileError("Die Datei \"" + m_fileName + "\" kann nicht geschlossen werden: " + systemErrorText(errno));
}

} // namespace kiv::core
