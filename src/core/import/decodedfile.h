#pragma once

#include "charset.h"

#include "core/engine/status.h"

#include <cstdint>
#include <string>

namespace kiv::core {

// A text source as the line reader sees it: the file itself when it is Windows-1252 already,
// otherwise a temporary Windows-1252 copy of it, removed again with this object. With a limit
// (enough for a preview) the copy holds only about that much of the beginning of the file.
class DecodedFile {
public:
    DecodedFile() = default;
    ~DecodedFile();
    DecodedFile(const DecodedFile &) = delete;
    DecodedFile &operator=(const DecodedFile &) = delete;

    // `limitBytes` 0 converts everything; otherwise conversion stops once that much text is there.
    Status open(const std::string &path, Charset charset, std::uint64_t limitBytes = 0);
    const std::string &readPath() const { return m_readPath; }
    Charset charset() const { return m_charset; }
    std::uint64_t replaced() const { return m_replaced; }

private:
    std::string m_readPath;
    std::string m_tempPath;
    Charset m_charset = Charset::Windows1252;
    std::uint64_t m_replaced = 0;
};

} // namespace kiv::core
