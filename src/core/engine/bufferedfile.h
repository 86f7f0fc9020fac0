#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kiv::core {

// Raised by readLine when the file cannot be read (also when open could not open it), and by
// close; the message is German and names the file.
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

    // Never fails: a file that cannot be opened is reported by the first readLine.
    void open(const std::string &fileName);
    // The next non-empty line, without its line break; only at the end of the file may it be
    // empty. Lines longer than kBufferSize bytes are cut there. Throws FileError.
    std::string readLine();
    // Offset in the file of the next unread byte.
    std::int64_t position() const;
    // How many line breaks came before the line readLine returned last (since the line before
    // it, or the start of the file): a CR LF pair counts once, every other break byte once.
    int breaksBefore() const { return m_breaksBefore; }
    void close();

    bool eof() const { return m_eof; }
    int progress() const { return m_progress; }
    // The bytes that end a line; {10, 13} after construction.
    std::bitset<256> lineBreaks;

private:
    bool refill();

    std::FILE *m_file = nullptr;
    std::string m_fileName;
    int m_openError = 0; // errno of a failed open, reported by readLine
    std::vector<char> m_buffer;
    std::int64_t m_fileSize = 0;
    std::int64_t m_bytesRead = 0;
    std::size_t m_count = 0;
    std::size_t m_pos = 0;
    bool m_eof = true;
    int m_progress = 0;
    int m_breaksBefore = 0;
};

} // namespace kiv::core
