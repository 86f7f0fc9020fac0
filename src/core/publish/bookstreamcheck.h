#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// Checks a book file while its bytes go by, without keeping them: the magic, then that the zlib
// stream after the 16-byte header inflates completely to the length the header names. A download
// is checked as it arrives, so the check costs no extra pass over the file.
class BookStreamCheck {
public:
    BookStreamCheck();
    ~BookStreamCheck();
    BookStreamCheck(const BookStreamCheck &) = delete;
    BookStreamCheck &operator=(const BookStreamCheck &) = delete;

    void feed(std::string_view bytes);
    // After the last byte: true for a whole book file, else `why` says what is wrong (German).
    bool finish(std::string &why);

private:
    bool fail(std::string why);

    std::string m_header;
    struct Inflater;
    Inflater *m_inflater = nullptr;
    std::uint32_t m_dataLength = 0;
    std::uint64_t m_inflated = 0;
    bool m_ended = false;
    std::string m_error;
};

} // namespace kiv::core
