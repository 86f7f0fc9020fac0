// Reading and writing the whole book file; the record layout lives in bookformat.cpp.
#include "book.h"
#include "bookformat.h"
#include "bookreader.h"
#include "codec.h"
#include "damagedcopy.h"
#include "safefilewriter.h"
#include "systemerror.h"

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

const char *const kNotAPlainFile = "Das ist keine gew\xF6hnliche Datei (sondern z. B. ein Ger\xE4t oder eine Pipe)";

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// The file name for a message, in the books' code page.
std::string fileNameOnly(const std::string &path) { return fileSystemText(std::filesystem::path(path).filename().string()); }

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
    auto failure = [&](const std::string &why) {
        return Status::failure("Die Buchdatei \"" + fileNameOnly(path) + "\" kann nicht gelesen werden: " + why);
    };
    // Not blocking: a pipe without a writer would otherwise hold the open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(systemErrorText(errno));
    FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failure(systemErrorText(errno));
    // A pipe, a device or a socket has no end, or none worth waiting for.
    if (!S_ISREG(st.st_mode))
        return failure(kNotAPlainFile);
    // Some files claim no size and fail only when read (the kernel's files among them).
    char probe = 0;
    if (st.st_size == 0 && ::pread(fd, &probe, 1, 0) < 0)
        return failure(systemErrorText(errno));
    ByteSource source(fd, static_cast<std::uint64_t>(st.st_size));
    loadedFrom = fileIdentityOf(st);
    return readFrom(source, path);
}

void Book::readFromBytes(std::string_view bytes)
{
    ByteSource source(bytes);
    (void)readFrom(source, fileName);
}

Status Book::readFrom(ByteSource &source, const std::string &path)
{
    try {
        readBookFile(*this, source);
    } catch (const std::bad_alloc &) {
        // What was read so far would only keep the memory tied up.
        clear();
        damaged = false;
        damageDetail.clear();
        return Status::failure("Das Buch in der Datei \"" + fileNameOnly(path) +
                               "\" kann nicht geladen werden: der Arbeitsspeicher reicht nicht aus.");
    }
    if (source.failed())
        return Status::failure("Die Buchdatei \"" + fileNameOnly(path) + "\" kann nicht gelesen werden: " +
                               systemErrorText(source.error()));
    return {};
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
    // The file of a book that was loaded as damaged holds what the load could not read: it is
    // kept beside the book before the first save replaces it.
    std::string kept;
    const bool keep = damaged && !damagedFileKept && !fileName.empty() && sameFile(out.target(), fileName);
    if (keep) {
        if (Status st = keepDamagedFile(out.target(), kept); !st)
            return failure(st.message());
    }
    std::string error;
    if (!out.open() || !writeBookStream(out, records, version, error) || !out.commit()) {
        if (keep)
            discardKeptCopy(kept);
        return failure(error.empty() ? out.error() : error);
    }
    if (keep) {
        damagedFileKept = true;
        keptDamagedCopy = kept;
    }
    fileSize = out.bytesWritten();
    modified = false;
    return {};
}

} // namespace kiv::core
