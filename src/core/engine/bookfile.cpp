// Reading and writing the whole book file; the record layout lives in bookformat.cpp.
#include "book.h"
#include "bookformat.h"
#include "codec.h"
#include "safefilewriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace kiv::core {
namespace {

std::string reason() { return std::strerror(errno); }

// The file name for a message, in the books' code page.
std::string fileNameOnly(const std::string &path) { return fileSystemText(std::filesystem::path(path).filename().string()); }

// On failure `error` holds the system's reason, taken before anything else can change errno.
bool readWholeFile(const std::string &path, std::string &out, std::string &error)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = reason();
        return false;
    }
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
    if (!ok)
        error = reason();
    std::fclose(f);
    return ok;
}

std::uint32_t u32At(std::string_view s, std::size_t at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s.data() + at);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

// Header plus the record data deflated at level 9, streamed into fd.
bool writeBookStream(SafeFileWriter &out, const std::string &records, std::int32_t version, std::string &error)
{
    std::string header;
    header.append("VZLC", 4);
    for (std::uint32_t v : {static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(version), 0u})
        for (int k = 0; k < 4; ++k)
            header += static_cast<char>((v >> (8 * k)) & 0xFF);
    if (!out.write(header)) {
        error = out.error();
        return false;
    }
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK) {
        error = "zlib konnte nicht starten";
        return false;
    }
    std::string buffer(1 << 18, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(records.data()));
    zs.avail_in = static_cast<uInt>(records.size());
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
        zs.avail_out = static_cast<uInt>(buffer.size());
        rc = deflate(&zs, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            error = "Komprimierung fehlgeschlagen";
            ok = false;
            break;
        }
        if (!out.write(std::string_view(buffer.data(), buffer.size() - zs.avail_out))) {
            error = out.error();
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
    std::string error;
    if (!readWholeFile(path, bytes, error))
        return Status::failure("Die Buchdatei \"" + fileNameOnly(path) + "\" kann nicht gelesen werden: " + error);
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

    SafeFileWriter out(path);
    std::string error;
    if (!out.open() || !writeBookStream(out, records, version, error) || !out.commit())
        return failure(error.empty() ? out.error() : error);
    fileSize = out.bytesWritten();
    modified = false;
    return {};
}

} // namespace kiv::core
