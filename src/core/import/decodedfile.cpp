/*
 * Opens a text source for the line reader, and either lets it read the file itself or writes a
 * Windows-1252 copy to a temporary file that the reader reads instead. open() reads one 64 KiB
 * block and settles the charset from it, detecting one when Automatic was asked for. That same
 * block becomes the first piece of a loop that feeds blocks to a Cp1252Transcoder, writes each
 * converted piece, reports progress and stops at the byte limit. On success readPath() names the
 * copy, and the destructor deletes that copy again.
 */
#include "decodedfile.h"

#include "core/engine/codec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace kiv::core {
namespace {

// Deleter for unique_ptr, so that every early return in open() closes its streams.
struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// German read-failure message built from the path and the strerror text for `error`.
std::string readError(const std::string &path, int error)
{
    return "Die Datei \"" + fileSystemText(path) + "\" kann nicht gelesen werden: " + std::strerror(error);
}

} // namespace

// m_tempPath is empty unless open() created a copy, so a file read in place is never touched.
DecodedFile::~DecodedFile()
{
    if (!m_tempPath.empty())
        std::remove(m_tempPath.c_str());
}

Status DecodedFile::open(const std::string &path, Charset charset, std::uint64_t limitBytes, const Progress &progress)
{
    // Reset first, so a reused object does not report the cancellation or replacement count of an
    // earlier open().
    m_cancelled = false;
    m_readPath = path;
    m_replaced = 0;
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return Status::failure(readError(path, errno));
    // The first block is used twice: its bytes decide the charset, and they are the first piece
    // converted, so the head is read only once.
    std::vector<char> block(65536);
    std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
    // A zero count with ferror is a failure, and EIO stands in when errno is 0. An empty file is
    // not an error: detection then sees an empty head.
    if (got == 0 && std::ferror(in.get()))
        return Status::failure(readError(path, errno != 0 ? errno : EIO));
    m_charset = charset == Charset::Automatic ? detectCharset(std::string_view(block.data(), got)) : charset;
    std::error_code sizeError;
    // The error_code keeps a failing size query from throwing. The size then counts as unknown:
    // prefixOnly stays false and progress gets a total of 0.
    const auto size = std::filesystem::file_size(path, sizeError);
    // A preview of a big file reads a copy of its beginning: a record separator that never comes
    // would otherwise make the line reader run through the whole file for its first record.
    const bool prefixOnly = limitBytes > 0 && !sizeError && size > limitBytes;
    // Fast path: m_readPath stays the original path and no temporary file exists.
    if (m_charset == Charset::Windows1252 && !prefixOnly)
        return {};

    std::error_code ec;
    // mkstemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
    // std::string.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "kiv-import-XXXXXX").string();
    if (ec)
        pattern = "/tmp/kiv-import-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Status::failure("Die Datei \"" + fileSystemText(path) +
                               "\" kann nicht umgewandelt werden: " + std::strerror(errno));
    // Recorded at once, so the destructor removes the file even when a later step fails.
    // m_readPath still names the source until the very end.
    m_tempPath = pattern;
    // If fdopen fails, no FILE owns the descriptor, so it is closed by hand.
    FilePtr out(::fdopen(fd, "wb"));
    if (!out) {
        ::close(fd);
        return Status::failure("Die Datei \"" + fileSystemText(path) +
                               "\" kann nicht umgewandelt werden: " + std::strerror(errno));
    }
    // Windows-1252 text is copied as it is.
    Cp1252Transcoder transcoder(m_charset == Charset::Windows1252 ? Charset::Automatic : m_charset);
    std::string text;
    std::uint64_t written = 0;
    std::uint64_t read = 0;
    // Each pass converts the block already in the buffer. A pass with got == 0 calls finish(), so
    // a character left incomplete at the end of the file is counted as replaced.
    for (;;) {
        text.clear();
        if (got > 0)
            transcoder.feed(std::string_view(block.data(), got), text);
        else
            transcoder.finish(text);
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.get()) != text.size())
            return Status::failure("Die Datei \"" + fileSystemText(path) +
                                   "\" kann nicht umgewandelt werden: " + std::strerror(errno));
        // The limit is compared with output bytes, not input. For example, with a limit of 100000
        // and ASCII text in UTF-16, each 65536-byte block yields about 32768 bytes, so the loop
        // stops after the fourth block.
        written += text.size();
        read += got;
        // Stopping at the limit skips finish(), so a split character at the cut is dropped rather
        // than counted. Neither the last pass nor the limit asks progress.
        if (got == 0 || (limitBytes > 0 && written >= limitBytes))
            break;
        // On cancel the partial copy stays on disk until the destructor runs.
        if (progress && !progress(read, sizeError ? 0 : size)) {
            m_cancelled = true;
            return Status::failure("Die Umwandlung der Datei \"" + fileSystemText(path) + "\" wurde abgebrochen.");
        }
        got = std::fread(block.data(), 1, block.size(), in.get());
        if (got == 0 && std::ferror(in.get()))
            return Status::failure(readError(path, errno != 0 ? errno : EIO));
    }
    // Flushing surfaces buffered write errors before the caller opens the copy by path. The stream
    // itself closes when `out` leaves scope.
    if (std::fflush(out.get()) != 0)
        return Status::failure("Die Datei \"" + fileSystemText(path) +
                               "\" kann nicht umgewandelt werden: " + std::strerror(errno));
    m_replaced = transcoder.replaced();
    // Only a complete conversion switches the reader to the copy.
    m_readPath = m_tempPath;
    return {};
}

} // namespace kiv::core
