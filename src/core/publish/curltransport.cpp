/*
 * Carries out the Transport's transfers with libcurl. get fetches over HTTP or HTTPS, following
 * redirects, and hands each body chunk to an HttpReceiver through onBody. upload sends a local
 * file over FTP, FTPS or SFTP and follows its stages through the outgoing commands seen by the
 * debug callback and through the byte count given to the transfer-info callback. Both calls build
 * an easy handle, apply the shared limits and certificate checks, and give it to perform, which
 * drives it through a private multi handle so that the cancel flag is checked between polls of at
 * most 50 ms. errorText turns the resulting curl code into German text.
 */
#include "curltransport.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace kiv::core {
namespace {

// call_once makes curl_global_init run once per process, even when transports are built on several
// threads.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Limits and certificate checks shared by every transfer.
void applyOptions(CURL *h, const TransferOptions &o)
{
    // NOSIGNAL keeps curl from using signals for its timeouts, which matters when transfers run on
    // worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, o.connectTimeout);
    // A transfer slower than 1 byte per second for stallTimeout seconds is aborted, so a stalled
    // server ends in a timeout.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, o.stallTimeout);
    // Host check level 2 requires the certificate's name to match the host, on top of a trusted
    // chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty caFile leaves curl's default certificate authorities in place.
    if (!o.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, o.caFile.c_str());
}

// Runs the handle to its end, polling the cancel flag every 50 ms.
CURLcode perform(CURL *h, const std::atomic<bool> *cancel, bool &cancelled)
{
    // A new multi handle for each call; the unique_ptr cleans it up on every return.
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi.get(), h);
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        // The flag is checked before each perform step, so a cancel takes effect within one 50 ms
        // poll plus one perform.
        if (cancel && cancel->load()) {
            cancelled = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // A failing multi call is reported as out of memory.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running)
            curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    // Only a transfer that ran to its end has a DONE message; its result replaces CURLE_OK, and
    // when no message is found, the result stays CURLE_OK.
    if (!cancelled) {
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                result = msg->data.result;
    }
    // The easy handle is taken off the multi handle before the caller cleans it up.
    curl_multi_remove_handle(multi.get(), h);
    return result;
}

// Percent-encodes each segment between slashes and keeps the slashes, e.g. "/my books/a.kiv"
// becomes "/my%20books/a.kiv"; a trailing slash is kept because the loop also runs once with pos
// equal to the length. A segment whose escape returns null is dropped.
std::string escapedPath(CURL *h, const std::string &path)
{
    std::string out;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::string segment = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (char *e = curl_easy_escape(h, segment.c_str(), static_cast<int>(segment.size()))) {
            out += e;
            curl_free(e);
        }
        if (slash == std::string::npos)
            break;
        out += '/';
        pos = slash + 1;
    }
    return out;
}

// `handle` lets the callback ask for the status, `begun` makes documentBegin happen once, and
// `stopped` records that the receiver refused data.
struct GetState {
    CURL *handle = nullptr;
    HttpReceiver *receiver = nullptr;
    bool begun = false;
    bool stopped = false;
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *s = static_cast<GetState *>(user);
    const size_t n = size * count;
    long status = 0;
    curl_off_t announced = -1;
    // Status and announced length are read on every chunk, since the receiver gets them with each
    // one; the length stays -1 when the server sent none.
    curl_easy_getinfo(s->handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(s->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (!s->begun) {
        s->begun = true;
        s->receiver->documentBegin(status, announced);
    }
    if (!s->receiver->data(std::string_view(data, n), status, announced)) {
        s->stopped = true;
        return 0; // a short count makes curl end the transfer
    }
    return n;
}

// The stage moves only forward; `lastSent` starts at -1 so that the first count of 0 still counts
// as a change.
struct UploadState {
    const Transport::StageFn *stage = nullptr;
    const Transport::ProgressFn *progress = nullptr;
    UploadStage current = UploadStage::Connect;
    curl_off_t lastSent = -1;

    void enter(UploadStage next)
    {
        // Stages no later than the current one, by the enum's order, are ignored, so a command
        // seen again cannot step back.
        if (next <= current)
            return;
        current = next;
        if (*stage)
            (*stage)(next);
    }
};

// The FTP commands curl sends tell which stage the upload has reached. Nothing of them is kept:
// one of them carries the password.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only data curl sends counts; anything shorter than four bytes cannot hold a command name.
    if (type != CURLINFO_HEADER_OUT || size < 4)
        return 0;
    auto *s = static_cast<UploadState *>(user);
    // "CWD " carries its space because the command name has three letters.
    const std::string_view command(data, 4);
    if (command == "USER" || command == "AUTH")
        s->enter(UploadStage::Login);
    else if (command == "CWD ")
        s->enter(UploadStage::ChangeDirectory);
    else if (command == "STOR" || command == "EPSV" || command == "PASV" || command == "TYPE")
        s->enter(UploadStage::Upload);
    return 0;
}

// A positive byte count also moves to Upload, which is the only way to reach it for SFTP, whose
// traffic has none of the FTP commands above.
int onUploadProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto *s = static_cast<UploadState *>(user);
    if (sent > 0)
        s->enter(UploadStage::Upload);
    // Progress is passed on only in the Upload stage and only when the count changed, since curl
    // calls this function repeatedly with the same value.
    if (sent != s->lastSent && s->current == UploadStage::Upload) {
        s->lastSent = sent;
        if (*s->progress)
            (*s->progress)(sent);
    }
    return 0;
}

} // namespace

CurlTransport::CurlTransport(TransferOptions options) : m_options(std::move(options)) { globalInit(); }

TransferResult CurlTransport::get(const std::string &url, HttpReceiver &receiver, const std::atomic<bool> *cancel)
{
    TransferResult result;
    // EasyPtr frees the handle on every return path.
    EasyPtr h(curl_easy_init(), &curl_easy_cleanup);
    if (!h) {
        result.code = CURLE_FAILED_INIT;
        result.error = errorText(result.code);
        return result;
    }
    GetState state{h.get(), &receiver};
    applyOptions(h.get(), m_options);
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    // Both the first request and any redirect are limited to HTTP and HTTPS.
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.get(), CURLOPT_MAXREDIRS, m_options.maxRedirects);
    // A 512 KiB receive buffer lets curl hand onBody larger chunks.
    curl_easy_setopt(h.get(), CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &state);

    const CURLcode code = perform(h.get(), cancel, result.cancelled);
    // The status is read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &result.status);
    // documentEnd pairs with documentBegin, which only happens once a body chunk arrived.
    if (state.begun)
        receiver.documentEnd();
    result.stopped = state.stopped;
    // A receiver that refused data makes onBody return 0, curl reports CURLE_WRITE_ERROR, and that
    // is turned into code 0 with `stopped` set.
    result.code = code == CURLE_WRITE_ERROR && state.stopped ? 0 : code;
    // A 404 with CURLE_OK gives ok false, and the branch below takes its text from
    // CURLE_HTTP_RETURNED_ERROR.
    result.ok = code == CURLE_OK && result.status < 400;
    // A cancel wins; then a curl error, unless the receiver stopped; then an HTTP status of 400 or
    // more.
    if (result.cancelled)
        result.error = "Abgebrochen";
    else if (code != CURLE_OK && !state.stopped)
        result.error = errorText(code, result.status);
    else if (result.status >= 400)
        result.error = errorText(CURLE_HTTP_RETURNED_ERROR, result.status);
    return result;
}

UploadResult CurlTransport::upload(const UploadTarget &target, const std::string &localFile, const StageFn &stage,
                                   const ProgressFn &progress, const std::atomic<bool> *cancel)
{
    UploadResult result;
    UploadState state{&stage, &progress};
    // Connect is reported here directly, because `state` starts at Connect and its enter would
    // ignore it.
    if (stage)
        stage(UploadStage::Connect);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(localFile.c_str(), "rb"), &std::fclose);
    EasyPtr h(curl_easy_init(), &curl_easy_cleanup);
    if (!file || !h) {
        // A missing file gives CURLE_READ_ERROR; a handle that could not be made gives
        // CURLE_FAILED_INIT.
        result.code = file ? CURLE_FAILED_INIT : CURLE_READ_ERROR;
        result.error = errorText(result.code);
        return result;
    }
    // The size is found by seeking to the end; it goes to curl as the upload size and is reported
    // as the final progress.
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);

    const bool sftp = target.scheme == "sftp";
    // The port is always written into the URL, even the default.
    std::string url = (sftp ? "sftp://" : "ftp://") + target.host + ":" + std::to_string(target.port);
    // An empty directory becomes "/", and "books/" becomes "/books/".
    std::string directory = target.directory.empty() ? "/" : target.directory;
    if (directory.front() != '/')
        directory.insert(directory.begin(), '/');
    // Paths are taken from the login folder, as RFC 1738 reads them; SFTP has no such folder.
    url += sftp ? escapedPath(h.get(), directory) : "/" + escapedPath(h.get(), directory.substr(1));
    // The file name is escaped on its own and appended right after the directory.
    url += escapedPath(h.get(), target.remoteFile);

    applyOptions(h.get(), m_options);
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
    curl_easy_setopt(h.get(), CURLOPT_USERNAME, target.user.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PASSWORD, target.password.c_str());
    // For ftps, CURLUSESSL_ALL requires TLS on both control and data connections, so a server
    // without TLS fails with CURLE_USE_SSL_FAILED.
    if (target.scheme == "ftps")
        curl_easy_setopt(h.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // SINGLECWD sends one CWD to the whole directory before STOR, which is the "CWD " that onDebug
    // waits for.
    curl_easy_setopt(h.get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(h.get(), CURLOPT_UPLOAD, 1L);
    // Binary transfer, so the book's bytes are not changed in transit.
    curl_easy_setopt(h.get(), CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h.get(), CURLOPT_READDATA, file.get());
    curl_easy_setopt(h.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(h.get(), CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    // Progress must be switched on for the transfer-info callback to be called.
    curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, onUploadProgress);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, &state);
    // curl calls the debug callback only in verbose mode, so the stage tracking depends on this
    // line.
    curl_easy_setopt(h.get(), CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h.get(), CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(h.get(), CURLOPT_DEBUGDATA, &state);

    const CURLcode code = perform(h.get(), cancel, result.cancelled);
    result.code = code;
    result.ok = code == CURLE_OK;
    // On success the full size is reported once more, so the progress ends at the whole file.
    if (result.ok) {
        if (progress)
            progress(size);
        return result;
    }
    // A refused login is always charged to Login; any other failure to the last stage reached.
    result.failedStage = code == CURLE_LOGIN_DENIED ? UploadStage::Login : state.current;
    result.error = result.cancelled ? "Abgebrochen" : errorText(code);
    return result;
}

// Maps curl codes to German texts; `status` is used only for CURLE_HTTP_RETURNED_ERROR, and
// unlisted codes keep their number in the text.
std::string CurlTransport::errorText(int code, long status)
{
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK: return {};
    case CURLE_UNSUPPORTED_PROTOCOL: return "Diese Adressart wird nicht unterst\xFCtzt";
    case CURLE_URL_MALFORMAT: return "Die Adresse ist ung\xFCltig";
    case CURLE_COULDNT_RESOLVE_PROXY: return "Der Proxy-Server wurde nicht gefunden";
    case CURLE_COULDNT_RESOLVE_HOST: return "Der Server wurde nicht gefunden";
    case CURLE_COULDNT_CONNECT: return "Der Server ist nicht erreichbar (Verbindung abgelehnt)";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return "Der Server antwortet unverst\xE4ndlich";
    case CURLE_REMOTE_ACCESS_DENIED: return "Der Server verweigert den Zugriff";
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT: return "Die Datenverbindung zum Server kam nicht zustande";
    case CURLE_FTP_COULDNT_SET_TYPE: return "Der Server lehnt die bin\xE4re \xDC" "bertragung ab";
    case CURLE_PARTIAL_FILE: return "Die \xDC" "bertragung brach vor dem Ende ab";
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND: return "Die Datei wurde auf dem Server nicht gefunden";
    case CURLE_QUOTE_ERROR: return "Der Server hat einen Befehl abgelehnt";
    case CURLE_HTTP_RETURNED_ERROR:
        return status == 404 ? "Die Seite wurde auf dem Server nicht gefunden (404)"
                             : "Der Server meldet den Fehler " + std::to_string(status);
    case CURLE_WRITE_ERROR: return "Die empfangenen Daten konnten nicht gespeichert werden";
    case CURLE_UPLOAD_FAILED: return "Der Server hat das Hochladen abgelehnt";
    case CURLE_READ_ERROR: return "Die Datei konnte nicht gelesen werden";
    case CURLE_OUT_OF_MEMORY: return "Zu wenig Arbeitsspeicher";
    case CURLE_OPERATION_TIMEDOUT: return "Zeit\xFC" "berschreitung: der Server antwortet nicht";
    case CURLE_RANGE_ERROR:
    case CURLE_BAD_DOWNLOAD_RESUME: return "Der Server kann die \xDC" "bertragung nicht fortsetzen";
    case CURLE_ABORTED_BY_CALLBACK: return "Abgebrochen";
    case CURLE_TOO_MANY_REDIRECTS: return "Zu viele Weiterleitungen (mehr als f\xFCnf)";
    case CURLE_GOT_NOTHING: return "Der Server hat keine Antwort gesendet";
    case CURLE_SEND_ERROR: return "Fehler beim Senden an den Server";
    case CURLE_RECV_ERROR: return "Fehler beim Empfangen vom Server";
    case CURLE_LOGIN_DENIED: return "Anmeldung abgelehnt: Benutzer oder Passwort falsch";
    case CURLE_USE_SSL_FAILED: return "Der Server bietet keine verschl\xFCsselte Verbindung an";
    case CURLE_SSL_CONNECT_ERROR: return "Die verschl\xFCsselte Verbindung kam nicht zustande";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "Das Zertifikat des Servers konnte nicht best\xE4tigt werden (ung\xFCltig oder nicht vertrauensw\xFCrdig)";
    case CURLE_SSL_CACERT_BADFILE: return "Die Liste der Zertifizierungsstellen kann nicht gelesen werden";
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: return "Fehler in der Verschl\xFCsselung";
    case CURLE_FILESIZE_EXCEEDED: return "Die Datei ist zu gro\xDF";
    case CURLE_REMOTE_DISK_FULL: return "Der Speicher des Servers ist voll";
    case CURLE_REMOTE_FILE_EXISTS: return "Die Datei besteht auf dem Server bereits";
    case CURLE_SSH: return "Fehler in der SSH-Verbindung";
    case CURLE_AGAIN: return "Der Server ist vor\xFC" "bergehend nicht bereit";
    default: return "\xDC" "bertragungsfehler (libcurl " + std::to_string(code) + ")";
    }
}

} // namespace kiv::core
