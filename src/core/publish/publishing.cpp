/*
 * Produces a reader's copy of the author's book and records the publishing choice on the author's
 * book. openingChoice fills the choice from the book's stored target, version and permissions;
 * makePublishedCopy builds the copy with the chosen version, update address and protection level;
 * publishBook writes that copy to a local file, or to a temporary file that the Transport uploads.
 * applyPublishSettings then stores the target and settings on the source and marks it modified,
 * which happens only after success or after an upload got past its login. Upload stages are also
 * turned into German status and failure texts.
 */
#include "publishing.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"

#include <cstdlib>
#include <filesystem>

namespace kiv::core {

// Indexed by protection level 0 to 3, the same levels setPermissions applies.
const std::array<ProtectionLevel, 4> kProtectionLevels{{
    {"Stufe 0: - kein Schutz -", "Abonenten des Buches k\xF6nnen damit arbeiten, wie mit eigenen B\xFC" "chern"},
    {"Stufe 1: Publikationsschutz", "Abonenten des Buches k\xF6nnen es weder exportieren noch publizieren"},
    {"Stufe 2: \xC4nderungsschutz",
     "Abonenten des Buches k\xF6nnen es nicht ver\xE4ndern.   (Empfohlen f\xFCr Update-f\xE4hige B\xFC" "cher !)"},
    {"Stufe 3: Textschutz",
     "Abonenten des Buches k\xF6nnen den Text weder markieren, noch in die Zwischenablage kopieren"},
}};

namespace {

bool isUploadScheme(const std::string &scheme) { return scheme == "ftp" || scheme == "ftps" || scheme == "sftp"; }

// Each level takes away one more right: level 2 gives mayExport false, mayChange false and mayCopy
// true.
void setPermissions(Book &book, int level)
{
    book.mayExport = level < 1;
    book.mayChange = level < 2;
    book.mayCopy = level < 3;
}

// Empty paths never match. equivalent needs both files to exist; the comparison of weakly
// canonical paths also covers a target that does not exist yet. Errors go into `ec` instead of
// throwing.
bool samePath(const std::string &a, const std::string &b)
{
    std::error_code ec;
    if (a.empty() || b.empty())
        return false;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

} // namespace

// The major number sits above the low 8 bits and the minor in them, and the next minor is
// proposed: 0x0105 gives 1.6, 0x0263 (2.99) rolls over to 3.0, and 0 gives 1.0.
VersionPair proposeVersion(std::int32_t version)
{
    if (version == 0)
        return {1, 0};
    VersionPair v{static_cast<int>(static_cast<std::uint32_t>(version) >> 8), (version & 255) + 1};
    if (v.minor > 99) {
        v.minor = 0;
        ++v.major;
    }
    return v;
}

int proposeLevel(const Book &book)
{
    // A book never published is offered the strongest level, 3.
    if (book.publishTarget.empty())
        return 3;
    // The permissions themselves, as the author's copy flag would lift them all.
    if (book.mayExport)
        return 0;
    if (book.mayChange)
        return 1;
    if (book.mayCopy)
        return 2;
    return 3;
}

std::string PublishChoice::publishTarget() const { return ftp ? scheme + "://" + address : fileName; }

UploadTarget PublishChoice::uploadTarget(const std::string &bookFileName) const
{
    const FtpAddress a = splitFtpAddress(address, bookFileName);
    UploadTarget t;
    // Any scheme other than ftp, ftps or sftp uploads as ftp.
    t.scheme = isUploadScheme(scheme) ? scheme : "ftp";
    t.host = a.host;
    t.port = a.port;
    // Port 22 is set only when the address contains no ":" at all; "host:2222/dir" keeps 2222 from
    // the split.
    if (t.scheme == "sftp" && address.find(':') == std::string::npos)
        t.port = 22;
    // User and password come from the choice's own fields, not from the address.
    t.user = user;
    t.password = password;
    t.directory = a.directory;
    t.remoteFile = a.remoteFile;
    return t;
}

PublishChoice openingChoice(const Book &book)
{
    PublishChoice c;
    c.updateAddress = book.updateUrl.empty() ? "http://" : book.updateUrl;
    c.internetUpdate = !book.updateUrl.empty();
    const std::filesystem::path file(book.fileName);
    // The default target is a "publish" folder beside the book: "/b/x.kiv" gives
    // "/b/publish/x.kiv".
    c.fileName = (file.parent_path() / "publish" / file.filename()).string();
    const std::string &target = book.publishTarget;
    const std::size_t sep = target.find("://");
    const std::string scheme = sep == std::string::npos ? std::string() : target.substr(0, sep);
    if (isUploadScheme(scheme)) {
        c.ftp = true;
        c.scheme = scheme;
        c.address = target.substr(sep + 3);
    } else if (!target.empty() && target.compare(0, 7, "http://") != 0) {
        c.fileName = target;
    }
    const VersionPair v = proposeVersion(book.version);
    c.major = v.major;
    c.minor = v.minor;
    c.level = proposeLevel(book);
    return c;
}

std::unique_ptr<Book> makePublishedCopy(Book &source, const PublishChoice &choice)
{
    auto copy = std::make_unique<Book>();
    // Copying marks the source modified; that waits until the settings are really applied.
    const bool wasModified = source.modified;
    copy->assign(source);
    // Restores the source's flag, which assign changes.
    source.modified = wasModified;
    copy->updateUrl = choice.internetUpdate ? choice.updateAddress : std::string();
    copy->version = choice.version();
    setPermissions(*copy, choice.level);
    // The copy is a reader's book: no author flag and no stored target.
    copy->authorCopy = false;
    copy->publishTarget.clear();
    return copy;
}

void applyPublishSettings(Book &source, const PublishChoice &choice)
{
    source.updateUrl = choice.internetUpdate ? choice.updateAddress : std::string();
    // The author's book keeps its author flag and remembers the target for the next run.
    source.authorCopy = true;
    source.publishTarget = choice.publishTarget();
    source.version = choice.version();
    setPermissions(source, choice.level);
    source.markModified();
}

std::string uploadStageStatus(UploadStage stage, const UploadTarget &target)
{
    switch (stage) {
    case UploadStage::Connect: return "Verbinde mit " + target.host;
    case UploadStage::Login: return "Anmelden an " + target.host;
    case UploadStage::ChangeDirectory: return "Verzeichnis wechseln nach " + target.directory;
    case UploadStage::Upload: return "Hochladen...";
    }
    return {};
}

std::string uploadFailureMessage(UploadStage stage)
{
    switch (stage) {
    case UploadStage::Connect: return "Verbindung (CONNECT) fehlgeschlagen.";
    case UploadStage::Login: return "Authentisierung fehlgeschlagen.";
    case UploadStage::ChangeDirectory: return "Wechseln des Verzeichnisses fehlgeschlagen.";
    case UploadStage::Upload: return "Hochladen fehlgeschlagen.";
    }
    return {};
}

PublishOutcome publishBook(Book &source, const PublishChoice &choice, Transport &transport, const PublishHooks &hooks,
                           const std::atomic<bool> *cancel)
{
    PublishOutcome out;
    // Work runs through hooks.offThread when set, else inline; its results are read right after
    // `run`, so offThread must have run the work by the time it returns.
    auto run = [&](const std::function<void()> &work) { hooks.offThread ? hooks.offThread(work) : work(); };
    std::unique_ptr<Book> copy = makePublishedCopy(source, choice);

    if (!choice.ftp) {
        out.caption = kPublishCaption;
        // The reader's copy written over the author's own file would lose the author's copy.
        if (samePath(choice.fileName, source.fileName)) {
            out.message = "Die Publikationsdatei darf nicht die Datei des Buches selbst sein.";
            return out;
        }
        Status written;
        run([&] {
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::path(choice.fileName).parent_path();
            // A failure to create the folder is ignored here; the write then reports it.
            if (!folder.empty())
                std::filesystem::create_directories(folder, ec);
            written = copy->writeToFile(choice.fileName);
        });
        if (!written) {
            out.message = written.message();
            return out;
        }
        // The source is changed only after the file was written.
        applyPublishSettings(source, choice);
        out.done = out.settingsApplied = true;
        out.caption = "Publikationsdatei erstellt";
        out.message = "Fertig.";
        return out;
    }

    const UploadTarget target = choice.uploadTarget(source.fileName);
    Status written;
    UploadResult uploaded;
    bool loggedIn = false;
    run([&] {
        // Written outside the library folder, so that it never turns up as a book of its own.
        std::string folder = (std::filesystem::temp_directory_path() / "kiv-publish-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
        if (!mkdtemp(folder.data())) {
            written = Status::failure("Kein tempor\xE4rer Ordner f\xFCr die Publikationskopie");
            return;
        }
        const std::string tmp = folder + "/_publishing_temp.kiv";
        written = copy->writeToFile(tmp);
        if (written) {
            const std::int64_t size = copy->fileSize;
            uploaded = transport.upload(
                target, tmp,
                [&](UploadStage stage) {
                    // Stays true once any stage after Login was reached.
                    loggedIn = loggedIn || stage > UploadStage::Login;
                    if (hooks.status)
                        hooks.status(uploadStageStatus(stage, target));
                },
                [&](std::int64_t sent) {
                    if (hooks.progress)
                        hooks.progress(size > 0 ? static_cast<int>(sent * 100 / size) : 100);
                },
                cancel);
        }
        std::error_code ec;
        // The temporary folder is removed whether the upload worked or not.
        std::filesystem::remove_all(folder, ec);
    });
    if (!written) {
        out.caption = kPublishCaption;
        out.message = written.message();
        return out;
    }
    if (uploaded.ok) {
        applyPublishSettings(source, choice);
        out.done = out.settingsApplied = true;
        out.statusText = "Beendet";
        out.caption = "Fertig.";
        out.message = "Buch wurde publiziert";
        return out;
    }
    out.detail = uploaded.error;
    out.statusText = "Abgebrochen";
    // A cancel gets no stage message; the detail holds the cancel text.
    if (!uploaded.cancelled)
        out.message = uploadFailureMessage(uploaded.failedStage);
    // Once the server accepted the login, the target and settings are stored on the source even
    // though the upload failed.
    if (loggedIn) {
        applyPublishSettings(source, choice);
        out.settingsApplied = true;
    }
    return out;
}

} // namespace kiv::core
