/*
 * Checks and downloads updates for library books from HTTP(S) sources or from book files on this
 * computer, and swaps a downloaded book into place. runUpdate walks the rows in order: for each it
 * builds a FetchRequest, and fetchUpdate sends it either to fetchHttp, which streams through the
 * Transport into a SourceReceiver, or to fetchLocal, which copies the file. The resulting
 * FetchResult fills the row's texts. In load mode, a complete newer book goes through
 * replaceBookFile, while a source that is no book leads to fetchForum and readForumText. The
 * download lies at the book's file name plus ".update" and is removed whenever it cannot become
 * the book.
 */
#include "update.h"

#include "bookstreamcheck.h"
#include "ftpaddress.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/engine/lexicon.h"
#include "core/engine/textformats.h"
#include "core/engine/version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kiv::core {
namespace {

// Enough bytes for the magic test and for the version that offeredVersion reads.
constexpr std::size_t kHeaderSize = 16;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// The header must hold at least 10 bytes; every caller passes 16.
std::int32_t offeredVersion(std::string_view header)
{
    const auto *u = reinterpret_cast<const unsigned char *>(header.data());
    // Little-endian 16-bit value from bytes 8 and 9. For example, bytes 0x05 and 0x01 give 0x0105
    // = 261, which is major * 256 + minor = 1.05 in the scheme of PublishChoice::version.
    return static_cast<std::int32_t>(u[8] | (u[9] << 8));
}

bool hasBookMagic(std::string_view header) { return header.size() >= 4 && header.substr(0, 4) == "VZLC"; }

bool isHttpSource(const std::string &url)
{
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWithNoCase("HTTP://") || startsWithNoCase("HTTPS://");
}

// The error code is swallowed, so a file that is already gone is no failure.
void removeFile(const std::string &path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string progressText(UpdateMode mode) { return mode == UpdateMode::Check ? "pr\xFC" "fe ..." : "lade ..."; }

// Receives the body of a source: learns the offered version from the first 16 bytes and, in
// load mode, writes the body to the target.
class SourceReceiver : public HttpReceiver {
public:
    SourceReceiver(const FetchRequest &request, FetchResult &result, const ByteProgressFn &progress)
        : m_request(request), m_result(result), m_progress(progress)
    {
    }

    void documentBegin(long, std::int64_t) override {}

    // A stop requested here makes the transfer end as stopped, which fetchHttp sees as a failed
    // transfer.
    bool data(std::string_view block, long status, std::int64_t announced) override
    {
        // The first 16 bytes may come in more than one block.
        if (!m_decided && status < 400) {
            // Takes only the bytes still missing, so a header split over blocks of 10 and 6 bytes
            // still yields exactly 16.
            m_header.append(block.substr(0, std::min(kHeaderSize - m_header.size(), block.size())));
            if (m_header.size() >= kHeaderSize)
                decide(announced);
        }
        m_result.status = status;
        m_result.received += static_cast<std::int64_t>(block.size());
        // Only load mode writes, and only bodies of successful responses; a write failure stops
        // the transfer.
        if (m_request.mode == UpdateMode::Load && status < 400 && !write(block))
            return false;
        if (m_progress)
            m_progress(m_result.received, announced);
        // Check mode needs nothing past the header.
        if (m_request.mode == UpdateMode::Check && m_result.received > 16)
            return false;
        // Once the offer is decided and is not newer than the installed version, the rest is not
        // worth downloading. For example, with installed 261 and offered 261, the transfer stops
        // after the block that passes 16 bytes.
        return !(m_result.received > 16 && m_decided && m_result.offered <= m_request.installed);
    }

    void documentEnd() override { close(); }

    bool wroteFile() const { return m_wrote; }
    std::string writeError;

    // m_file is reset, so a second call (documentEnd, then fetchHttp) does nothing; only the first
    // fclose error is kept.
    void close()
    {
        if (m_file && std::fclose(m_file) != 0 && writeError.empty())
            writeError = std::strerror(errno);
        m_file = nullptr;
    }

private:
    void decide(std::int64_t announced)
    {
        m_decided = true;
        if (hasBookMagic(m_header)) {
            m_result.offered = offeredVersion(m_header);
            // The announced length becomes the expected size; when it is -1, checkDownloadedBook
            // skips the length test.
            m_result.expected = announced;
            m_result.notABook = false;
        } else {
            // A source without the magic counts as one newer than installed, so load mode routes
            // it to the forum fetch.
            m_result.offered = m_request.installed + 1;
            m_result.notABook = true;
        }
    }

    bool write(std::string_view block)
    {
        // m_wrote is set before the open, so a failed open is not retried and wroteFile tells
        // fetchHttp that a file may exist to remove.
        if (!m_file && !m_wrote) {
            m_wrote = true;
            m_file = std::fopen(m_request.target.c_str(), "wb");
            if (!m_file) {
                writeError = std::strerror(errno);
                return false;
            }
            // 1 MiB of full buffering for the download.
            std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
        }
        if (!m_file)
            return false;
        if (std::fwrite(block.data(), 1, block.size(), m_file) != block.size()) {
            writeError = std::strerror(errno);
            return false;
        }
        // Every written block is fed to the stream check, so finish later judges the whole file.
        check.feed(block);
        return true;
    }

public:
    BookStreamCheck check;

private:
    const FetchRequest &m_request;
    FetchResult &m_result;
    const ByteProgressFn &m_progress;
    std::string m_header;
    bool m_decided = false;
    bool m_wrote = false;
    std::FILE *m_file = nullptr;
};

// A whole body into a file (the forum texts).
class FileReceiver : public HttpReceiver {
public:
    explicit FileReceiver(const std::string &path) : m_path(path) {}
    ~FileReceiver() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    void documentBegin(long, std::int64_t) override {}
    bool data(std::string_view block, long status, std::int64_t) override
    {
        // Bodies of error responses are ignored without stopping, leaving the failure to the
        // transport's own result.
        if (status >= 400)
            return true;
        // The file is opened on the first body byte; a later receiver on the same path truncates
        // it again.
        if (!m_file && !(m_file = std::fopen(m_path.c_str(), "wb")))
            return false;
        return std::fwrite(block.data(), 1, block.size(), m_file) == block.size();
    }
    void documentEnd() override
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
};

// Only newer downloads that look like books are judged: first the length, when one was announced,
// then the stream check. For example, 4096 received of 5000 expected gives the incomplete text.
// Either failure removes the file.
void checkDownloadedBook(const FetchRequest &request, FetchResult &r, BookStreamCheck &check)
{
    if (r.notABook || r.offered <= request.installed)
        return;
    std::string why;
    if (r.expected >= 0 && r.received != r.expected) {
        r.failureText = kIncompleteText;
        r.detail = "Es kamen " + std::to_string(r.received) + " von " + std::to_string(r.expected) + " Bytes an.";
    } else if (!check.finish(why)) {
        r.failureText = kInvalidBookText;
        r.detail = why;
    } else {
        r.complete = true;
        return;
    }
    removeFile(request.target);
}

FetchResult fetchHttp(const FetchRequest &request, Transport &transport, const std::atomic<bool> *cancel,
                      const ByteProgressFn &progress)
{
    // The receiver fills r while the transfer runs.
    FetchResult r;
    SourceReceiver receiver(request, r, progress);
    const TransferResult got = transport.get(request.url, receiver, cancel);
    receiver.close();
    // A nonzero transport status replaces the receiver's, since it belongs to the last response.
    if (got.status != 0)
        r.status = got.status;
    // A transfer that succeeded but delivered no byte still counts as a failure.
    const bool ok = got.ok && r.received > 0;
    // A receiver's own stop (check mode, or an offer that is not newer) also ends here. Without a
    // write error it leaves failureText empty, so runUpdate still shows the offered version.
    if (!ok) {
        r.failed = true;
        if (got.cancelled)
            r.failureText = kCancelledText;
        else if (r.received == 0)
            r.failureText = kNoDataText;
        else if (r.status == 404)
            r.failureText = kNotFoundText;
        // Detail in order of precedence: a write error, then the transport's error, then a missing
        // body.
        r.detail = !receiver.writeError.empty() ? "Die Datei \"" + fileSystemText(request.target) +
                                                      "\" kann nicht geschrieben werden: " + receiver.writeError
                   : !got.error.empty()         ? got.error
                   : r.received == 0            ? std::string("Der Server hat keine Daten gesendet")
                                                : std::string();
        // A write error without a more specific text gets the general error text.
        if (!receiver.writeError.empty() && r.failureText.empty())
            r.failureText = kErrorText;
        if (receiver.wroteFile())
            removeFile(request.target);
        // A download that broke off cannot become the book.
        if (request.mode == UpdateMode::Load && !got.cancelled && !got.stopped && !r.notABook &&
            r.offered > request.installed && r.failureText.empty()) {
            r.failureText = kIncompleteText;
        }
        return r;
    }
    if (request.mode == UpdateMode::Load)
        checkDownloadedBook(request, r, receiver.check);
    return r;
}

FetchResult fetchLocal(const FetchRequest &request, const ByteProgressFn &progress)
{
    FetchResult r;
    auto fail = [&](const char *text, std::string detail) {
        r.failed = true;
        r.failureText = text;
        r.detail = std::move(detail);
        return r;
    };
    std::error_code ec;
    // A missing path, or one that is not a regular file, fails before any open.
    if (!std::filesystem::is_regular_file(request.url, ec))
        return fail(kErrorText, "Die Datei \"" + fileSystemText(request.url) + "\" gibt es nicht.");
    FilePtr in(std::fopen(request.url.c_str(), "rb"), &std::fclose);
    if (!in)
        return fail(kErrorText, "Die Datei \"" + fileSystemText(request.url) + "\" kann nicht gelesen werden: " +
                                    std::strerror(errno));
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(request.url, ec));
    // Check mode reads only the header; the file size becomes the expected size.
    if (request.mode == UpdateMode::Check) {
        char header[kHeaderSize];
        const std::size_t n = std::fread(header, 1, sizeof header, in.get());
        if (n == kHeaderSize && hasBookMagic(std::string_view(header, n))) {
            r.offered = offeredVersion(std::string_view(header, n));
            r.expected = size;
            r.received = kHeaderSize;
            return r;
        }
        return fail(kInvalidBookText, "Die Datei ist kein Buch.");
    }

    FilePtr out(std::fopen(request.target.c_str(), "wb"), &std::fclose);
    if (!out)
        return fail(kErrorText, "Die Datei \"" + fileSystemText(request.target) +
                                    "\" kann nicht angelegt werden: " + std::strerror(errno));
    BookStreamCheck check;
    char block[4096];
    std::size_t n;
    bool first = true;
    std::int64_t copied = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
        // The version is read only if the first block holds a whole header.
        if (first && n >= kHeaderSize)
            r.offered = offeredVersion(std::string_view(block, n));
        first = false;
        if (std::fwrite(block, 1, n, out.get()) != n) {
            const std::string why = std::strerror(errno);
            out.reset();
            removeFile(request.target);
            return fail(kErrorText, "Die Datei \"" + fileSystemText(request.target) +
                                        "\" kann nicht geschrieben werden: " + why);
        }
        check.feed(std::string_view(block, n));
        copied += static_cast<std::int64_t>(n);
        if (progress)
            progress(copied, size);
    }
    // A read error or a failed close removes the partial copy.
    const bool readFailed = std::ferror(in.get()) != 0;
    const bool closed = std::fclose(out.release()) == 0;
    if (readFailed || !closed) {
        removeFile(request.target);
        return fail(kErrorText, "Die Kopie der Datei ist fehlgeschlagen.");
    }
    // received and expected are both the copy's size, so the length test always passes and the
    // stream check decides.
    r.received = r.expected = static_cast<std::int64_t>(std::filesystem::file_size(request.target, ec));
    if (r.offered > request.installed)
        checkDownloadedBook(request, r, check);
    else
        removeFile(request.target); // not newer: nothing to keep
    return r;
}

// The forum thread into the target: both requests, the second replacing the first.
Status fetchForum(const std::string &host, const std::string &target, Transport &transport,
                  const std::atomic<bool> *cancel)
{
    // An empty host still removes the target, so no stale forum file is left.
    if (host.empty()) {
        removeFile(target);
        return Status::failure("Kein Forum-Server eingestellt.");
    }
    std::string base = host.find("://") == std::string::npos ? "http://" + host : host;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    for (const char *path : {kForumFirstRequest, kForumSecondRequest}) {
        FileReceiver receiver(target);
        const TransferResult got = transport.get(base + path, receiver, cancel);
        // A failure of either request removes the target.
        if (!got.ok) {
            removeFile(target);
            return Status::failure(got.error);
        }
    }
    return {};
}

} // namespace

std::vector<UpdateRow> updatableRows(const Lexicon &lexicon)
{
    std::vector<UpdateRow> rows;
    // Empty slots are skipped; only books whose canUpdate holds are listed.
    for (int slot = 0; slot < lexicon.bookCount(); ++slot)
        if (Book *book = lexicon.book(slot); book && book->canUpdate())
        {
            UpdateRow row;
            row.book = book;
            rows.push_back(std::move(row));
        }
    return rows;
}

FetchResult fetchUpdate(const FetchRequest &request, Transport &transport, const std::atomic<bool> *cancel,
                        const ByteProgressFn &progress)
{
    return isHttpSource(request.url) ? fetchHttp(request, transport, cancel, progress)
                                     : fetchLocal(request, progress);
}

Status replaceBookFile(Book &book, const std::string &downloaded)
{
    const std::string file = book.fileName;
    const std::string old = file + ".old";
    auto failure = [&](const std::string &what, int error) {
        return Status::failure(what + ": " + std::strerror(error));
    };
    std::error_code ec;
    const bool hadFile = std::filesystem::exists(file, ec);
    // Without an existing book file, the download is simply renamed into place.
    if (hadFile) {
        // The stale backup goes first because std::rename onto an existing file is not portable. A
        // missing backup (ENOENT) is fine.
        if (std::remove(old.c_str()) != 0 && errno != ENOENT)
            return failure("Die alte Sicherung \"" + fileSystemText(fileNameOf(old)) + "\" kann nicht entfernt werden",
                           errno);
        if (std::rename(file.c_str(), old.c_str()) != 0)
            return failure("Die Buchdatei kann nicht in \"" + fileSystemText(fileNameOf(old)) + "\" umbenannt werden",
                           errno);
    }
    if (std::rename(downloaded.c_str(), file.c_str()) != 0) {
        // errno is saved before the restoring rename can change it.
        const int error = errno;
        if (hadFile)
            std::rename(old.c_str(), file.c_str());
        return failure("Die neue Buchdatei kann nicht an ihren Platz gebracht werden", error);
    }

    // The reader's settings are saved before clear and set again whichever file ends up loaded.
    const std::string name = book.name;
    const std::string category = book.category;
    const std::int32_t symbol = book.symbol;
    const bool linkIntra = book.linkIntra, linkIn = book.linkIn, linkOut = book.linkOut;
    book.clear();
    book.damaged = false;
    Status loaded = book.load();
    // The stream was checked on the way in; records that still do not read put the old book back.
    if ((!loaded || book.damaged) && hadFile && std::rename(old.c_str(), file.c_str()) == 0) {
        // The damage detail applies when load succeeded but marked the book damaged; otherwise
        // load's own message is used.
        const std::string why = loaded ? "Die Buchdatei ist besch\xE4" "digt: " + book.damageDetail : loaded.message();
        book.clear();
        book.damaged = false;
        (void)book.load();
        loaded = Status::failure(why);
    }
    book.setName(name);
    book.setSymbol(symbol);
    book.setCategory(category);
    book.linkIntra = linkIntra;
    book.linkIn = linkIn;
    book.linkOut = linkOut;
    return loaded;
}

void runUpdate(std::vector<UpdateRow> &rows, UpdateMode mode, Transport &transport, const UpdateOptions &options,
               const UpdateHooks &hooks, const std::atomic<bool> *cancel)
{
    // Runs the work through offThread when one is given, else in place.
    auto run = [&](const std::function<void()> &work) { hooks.offThread ? hooks.offThread(work) : work(); };
    auto changed = [&](int i) {
        if (hooks.rowChanged)
            hooks.rowChanged(i);
    };
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        UpdateRow &row = rows[static_cast<std::size_t>(i)];
        Book &book = *row.book;
        // After a cancel, the remaining rows keep their texts.
        if (cancel && cancel->load())
            continue;
        // A row that failed before is asked again, like one never asked.
        if (mode == UpdateMode::Load && row.available != kUnknownVersion && row.available.front() != '[' &&
            textToVersion(row.available) <= book.version)
            continue;
        if (hooks.rowStarted)
            hooks.rowStarted(i);
        const std::string working = progressText(mode);
        // The row shows the busy text while its fetch runs.
        row.available = working;
        row.detail.clear();
        changed(i);

        const FetchRequest request{mode, book.updateUrl, book.version, book.fileName + ".update"};
        FetchResult r;
        run([&] { r = fetchUpdate(request, transport, cancel, hooks.bytes); });

        row.detail = r.detail;
        // Most failure texts show at once. The incomplete and invalid texts are set after the
        // version, so they win over it.
        if (!r.failureText.empty() && r.failureText != kIncompleteText && r.failureText != kInvalidBookText)
            row.available = r.failureText;
        if (r.failureText == kCancelledText) {
            changed(i);
            continue;
        }
        // With a header read, the offered version shows. The size column shows the expected bytes
        // (a negative value becomes 0) for a newer offer, else the current text.
        if (r.received >= 16 && r.offered != 0) {
            row.available = versionToText(r.offered);
            row.size = r.offered > request.installed ? std::to_string(std::max<std::int64_t>(r.expected, 0))
                                                     : std::string(kCurrentText);
        } else if (row.available == working) {
            // Never leave a row looking busy after the run.
            row.available = kErrorText;
            if (row.detail.empty())
                row.detail = "Die Quelle lieferte zu wenig Daten f\xFCr ein Buch.";
        }
        if (r.failureText == kIncompleteText || r.failureText == kInvalidBookText)
            row.available = r.failureText;
        changed(i);
        if (mode == UpdateMode::Check)
            continue;
        // Only a complete newer book, or a newer source that is no book, goes on to replacement.
        if (!((r.complete || r.notABook) && r.offered > request.installed))
            continue;

        row.available = versionToText(r.offered);
        row.size = kDownloadedText;
        changed(i);
        // The book is released before its file changes; shown decides whether showAgain follows.
        const bool shown = hooks.release && hooks.release(book);
        Status done;
        if (r.notABook) {
            run([&] { done = fetchForum(options.forumHost, request.target, transport, cancel); });
            if (done)
                done = readForumText(book, request.target);
        } else {
            done = replaceBookFile(book, request.target);
            // After a success the download has been renamed away; after a failure it is removed
            // here.
            if (!done)
                removeFile(request.target);
        }
        if (!done) {
            row.available = kErrorText;
            row.size.clear();
            row.detail = done.message();
        }
        changed(i); // the book itself has changed too
        if (shown && hooks.showAgain)
            hooks.showAgain(book);
    }
}

} // namespace kiv::core
