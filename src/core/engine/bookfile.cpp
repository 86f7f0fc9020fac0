// Reading and writing the whole book file; the record layout lives in bookformat.cpp.
#include "book.h"
#include "bookformat.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::core {
namespace {

std::string reason() { return std::strerror(errno); }

std::string fileNameOnly(const std::string &path) { return std::filesystem::path(path).filename().string(); }

bool readWholeFile(const std::string &path, std::string &out)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0)
            out.reserve(static_cast<std::size_t>(size));
        std::fseek(f, 0, SEEK_SET);
    }
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::uint32_t u32At(std::string_view s, std::size_t at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s.data() + at);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

bool writeAll(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Header plus the record data deflated at level 9, streamed into fd.
bool writeBookStream(int fd, const std::string &records, std::int32_t version, std::string &error)
{
    std::string header;
    header.append("VZLC", 4);
    for (std::uint32_t v : {static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(version), 0u})
        for (int k = 0; k < 4; ++k)
            header += static_cast<char>((v >> (8 * k)) & 0xFF);
    if (!writeAll(fd, header.data(), header.size())) {
        error = reason();
        return false;
    }
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK) {
        error = "zlib konnte nicht starten";
        return false;
    }
    std::string out(1 << 18, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(records.data()));
    zs.avail_in = static_cast<uInt>(records.size());
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        rc = deflate(&zs, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            error = "Komprimierung fehlgeschlagen";
            ok = false;
            break;
        }
        if (!writeAll(fd, out.data(), out.size() - zs.avail_out)) {
            error = reason();
            ok = false;
            break;
        }
    }
    deflateEnd(&zs);
    return ok;
}

} // namespace

Status Book::readFromFile(const std::string &path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return Status::failure("Die Datei \"" + fileNameOnly(path) + "\" des Buches \"" + name +
                               "\" kann nicht gelesen werden: " + reason());
    readFromBytes(bytes);
    return {};
}

void Book::readFromBytes(std::string_view bytes)
{
    auto markDamaged = [&](const std::string &why) {
        damaged = true;
        damageDetail = why;
    };
    if (bytes.size() < bookformat::kFileHeaderSize) {
        markDamaged("Dateikopf abgeschnitten (" + std::to_string(bytes.size()) + " Bytes)");
        if (bytes.size() >= 12)
            version = static_cast<std::int32_t>(u32At(bytes, 8));
        return;
    }
    version = static_cast<std::int32_t>(u32At(bytes, 8));
    const std::uint32_t dataLength = u32At(bytes, 4);
    bookformat::Inflated inflated =
        bookformat::inflateRecordData(bytes.substr(bookformat::kFileHeaderSize), dataLength);
    if (!inflated.complete)
        markDamaged(inflated.detail);
    std::string detail;
    const bool parsed = bookformat::parseRecordData(*this, inflated.data, detail);
    // Records cut off by a failed decompression are expected; the stream's fault is the story.
    if (!parsed && inflated.complete)
        markDamaged(detail);
    else if (!parsed && damaged)
        damageDetail += "; " + detail;
}

Status Book::writeToFile(const std::string &path)
{
    auto failure = [&](const std::string &why) {
        return Status::failure("Das Buch \"" + name + "\" konnte nicht als \"" + fileNameOnly(path) +
                               "\" gespeichert werden: " + why);
    };
    if (path.empty())
        return failure("kein Dateiname");
    std::string records;
    if (Status st = bookformat::buildRecordData(*this, records); !st)
        return st;

    // Write beside the target and rename over it: the last good copy survives any failure.
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return failure(reason());
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    std::string error;
    bool ok = writeBookStream(fd, records, version, error);
    if (ok && ::fsync(fd) != 0) {
        error = reason();
        ok = false;
    }
    struct stat written {};
    if (ok && ::fstat(fd, &written) != 0) {
        error = reason();
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = reason();
        ok = false;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = reason();
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return failure(error);
    }
    fileSize = written.st_size;
    modified = false;
    return {};
}

} // namespace kiv::core
