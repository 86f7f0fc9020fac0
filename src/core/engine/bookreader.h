#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kiv::core {

class Book;

// The bytes of a book file: an open file (read piece by piece) or bytes in memory.
class ByteSource {
public:
    ByteSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    explicit ByteSource(std::string_view bytes) : m_bytes(bytes), m_size(bytes.size()) {}

    std::uint64_t size() const { return m_size; }
    // Up to n bytes from offset; fewer at the end of the file or after a read error.
    std::size_t read(std::uint64_t offset, char *buffer, std::size_t n);
    // The bytes from offset to the end in one piece: a view of the memory, or read into store,
    // which is made anew when its capacity is too small.
    std::string_view rest(std::uint64_t offset, std::unique_ptr<char[]> &store, std::size_t &capacity);

    bool failed() const { return m_error != 0; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    std::string_view m_bytes;
    std::uint64_t m_size = 0;
    int m_error = 0;
};

// Reads a whole book file into the book, appending its entries. A fault in the file flags the
// book damaged and keeps every record that decoded before it. Memory stays bounded by what the
// file really holds, never by what its header claims. Throws std::bad_alloc when a legal book
// does not fit into memory.
void readBookFile(Book &book, ByteSource &source);

// While one lives on a thread, the thread keeps its read buffers from one book to the next,
// as long as they are small; the last one to go gives them back.
class ReadBufferKeeper {
public:
    ReadBufferKeeper();
    ~ReadBufferKeeper();
    ReadBufferKeeper(const ReadBufferKeeper &) = delete;
    ReadBufferKeeper &operator=(const ReadBufferKeeper &) = delete;
};

} // namespace kiv::core
