#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kiv::core {

// Limits of every transfer. A connection that cannot be made in connectTimeout seconds, or a
// transfer that moves no byte for stallTimeout seconds, fails.
struct TransferOptions {
    long connectTimeout = 15;
    long stallTimeout = 30;
    long maxRedirects = 5;
    // Certificates of "https://" and "ftps://" peers are always checked; a test names the
    // authority of its own server here.
    std::string caFile;
};

// What came of one transfer. `error` is a German Windows-1252 text for the user when !ok.
struct TransferResult {
    bool ok = false;
    bool cancelled = false;  // the cancel flag ended it
    bool stopped = false;    // the receiver asked to stop
    int code = 0;            // the transport's own error number, 0 for none
    long status = 0;         // HTTP status code of the last response
    std::string error;
};

// Receives an HTTP body as it arrives. The status and the announced length (-1 when the
// response announced none) are those of the response the body belongs to.
class HttpReceiver {
public:
    virtual ~HttpReceiver() = default;
    // Before the first byte of the body.
    virtual void documentBegin(long status, std::int64_t announced) = 0;
    // False stops the transfer.
    virtual bool data(std::string_view block, long status, std::int64_t announced) = 0;
    virtual void documentEnd() = 0;
};

// The stages of an upload, in order; the failure of each has its own message.
enum class UploadStage { Connect, Login, ChangeDirectory, Upload };

struct UploadTarget {
    std::string scheme = "ftp"; // "ftp", "ftps" (TLS required) or "sftp"
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    std::string directory = "/"; // with a trailing "/"
    std::string remoteFile;
};

struct UploadResult : TransferResult {
    UploadStage failedStage = UploadStage::Connect; // where it failed, when !ok
};

// HTTP(S) download and FTP(S)/SFTP upload, blocking. A set cancel flag ends the transfer within
// a fraction of a second; the calls may run on any thread, one transfer per Transport at a time.
class Transport {
public:
    virtual ~Transport() = default;

    // GET of url. Fails when the request cannot be made, is cancelled or stopped, breaks off,
    // or ends with a status of 400 or more.
    virtual TransferResult get(const std::string &url, HttpReceiver &receiver, const std::atomic<bool> *cancel) = 0;

    using StageFn = std::function<void(UploadStage)>;
    using ProgressFn = std::function<void(std::int64_t sent)>;
    // Stores the local file under target's directory and file name as an image transfer.
    virtual UploadResult upload(const UploadTarget &target, const std::string &localFile, const StageFn &stage,
                                const ProgressFn &progress, const std::atomic<bool> *cancel) = 0;
};

} // namespace kiv::core
