#pragma once

#include "charset.h"

#include "core/engine/status.h"

#include <cstdint>
#include <functional>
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

    // Told the bytes of the source converted so far and its size; false stops the conversion.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    // `limitBytes` 0 converts everything; otherwise conversion stops once that much text is there.
    // A conversion stopped by `progress` fails with cancelled() set.
    Status open(const std::string &path, Charset charset, std::uint64_t limitBytes = 0, const Progress &progress = {});
    bool cancelled() const { return m_cancelled; }
    const std::string &readPath() const { return m_readPath; }
    Charset charset() const { return m_charset; }
    std::uint64_t replaced() const { return m_replaced; }

private:
    std::string m_readPath;
    std::string m_tempPath;
    Charset m_charset = Charset::Windows1252;
    std::uint64_t m_replaced = 0;
    bool m_cancelled = false;
};

} // namespace kiv::core
