#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kiv::core {

// Raised by ReadLine when the file cannot be read (also when Open could not open it).
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a text file of any size as non-empty lines through a 65,536-byte buffer, with progress.
class BufferedFile {
public:
    static constexpr std::size_t kBufferSize = 65536;

    BufferedFile();
    ~BufferedFile();
    BufferedFile(const BufferedFile &) = delete;
    BufferedFile &operator=(const BufferedFile &) = delete;

    void open(const std::string &fileName);
    // The next line; throws FileError when the file cannot be read.
    std::string readLine();
    // Offset in the file of the next unread byte.
    std::int64_t position() const;
    void close();

    bool eof() const { return m_eof; }
    int progress() const { return m_progress; }
    // The bytes that end a line; {10, 13} after construction.
    std::bitset<256> lineBreaks;

private:
    bool refill();

    std::FILE *m_file = nullptr;
    std::string m_fileName;
    std::vector<char> m_buffer;
    std::int64_t m_fileSize = 0;
    std::int64_t m_bytesRead = 0;
    std::size_t m_count = 0;
    std::size_t m_pos = 0;
    bool m_eof = true;
    int m_progress = 0;
};

} // namespace kiv::core
