#pragma once

#include "ftpaddress.h"
#include "transport.h"

#include "core/engine/status.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kiv::core {

class Book;

// German texts are Windows-1252.
inline constexpr const char *kPublishCaption = "Publikations-Assistent";

struct ProtectionLevel {
    const char *choice;
    const char *explanation;
};
// Level 0 to 3: what readers of the published copy may no longer do.
extern const std::array<ProtectionLevel, 4> kProtectionLevels;
inline constexpr const char *kProtectionQuestion =
    "M\xF6" "chten Sie das Buch vor Ver\xE4nderungen oder Wiederver\xF6" "ffentlichung durch Dritte sch\xFCtzen?";

struct VersionPair {
    int major = 1;
    int minor = 0;
};
// The next version after the book's: 1.00 for an unversioned book, minor + 1 with a carry at 99.
VersionPair proposeVersion(std::int32_t version);
// 3, or for a book published before the level its permissions show.
int proposeLevel(const Book &book);

// Everything the wizard asks for.
struct PublishChoice {
    bool ftp = false;
    // FTP: the scheme ("ftp", "ftps" or "sftp"), the address field without scheme and password,
    // the user and the password (never stored anywhere).
    std::string scheme = "ftp";
    std::string address;
    std::string user;
    std::string password;
    // File: where the published copy is written.
    std::string fileName;
    bool internetUpdate = false;
    std::string updateAddress = "http://";
    int major = 1;
    int minor = 0;
    int level = 3;

    std::int32_t version() const { return major * 256 + minor; }
    // "ftp://" + address for FTP (no user or password in it), else the file name.
    std::string publishTarget() const;
    // The upload target of an FTP choice; `bookFileName` names the remote file when the
    // address names none.
    UploadTarget uploadTarget(const std::string &bookFileName) const;
};

// The wizard's first proposal for a book: update address and choice, file name (the book's
// folder, "publish", its file name), a previous target, the version and the protection level.
PublishChoice openingChoice(const Book &book);

// The published copy: the book's entries as a plain book with the chosen settings, not an
// author's copy and without a publishing target. The author's book is left as it was.
std::unique_ptr<Book> makePublishedCopy(Book &source, const PublishChoice &choice);
// Stamps the author's book: update address, target, version, permissions, author's copy.
void applyPublishSettings(Book &source, const PublishChoice &choice);

// Status and messages of the upload.
std::string uploadStageStatus(UploadStage stage, const UploadTarget &target);
std::string uploadFailureMessage(UploadStage stage);

// How publishing went.
struct PublishOutcome {
    bool done = false;            // the copy was written or uploaded completely
    bool settingsApplied = false; // the author's book now carries the new settings
    std::string statusText;       // the last status ("Beendet", "Abgebrochen", ...)
    std::string caption;          // message to show, when `message` is not empty
    std::string message;
    std::string detail;           // the transport's own reason, for a failure
};

struct PublishHooks {
    // Runs the file and network work; the default runs it in place. The Qt layer hands it to a
    // worker thread and keeps the window alive meanwhile.
    std::function<void(const std::function<void()> &)> offThread;
    // Called from the work, so maybe from another thread.
    std::function<void(const std::string &status)> status;
    std::function<void(int percent)> progress;
};

// "Publizieren": writes the published copy (to the file, or to a temporary file outside the
// library that is uploaded and removed again) and stamps the author's book once the copy is
// on its way: after writing the file, or once the FTP login has succeeded. A copy that cannot be
// written, or an upload that fails at connect or login or is cancelled before, leaves the
// author's book untouched.
PublishOutcome publishBook(Book &source, const PublishChoice &choice, Transport &transport, const PublishHooks &hooks,
                           const std::atomic<bool> *cancel);

} // namespace kiv::core
