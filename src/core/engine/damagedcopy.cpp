#include "damagedcopy.h"

#include "book.h"
#include "codec.h"
#include "systemerror.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

// A hard link where the file system has them, else a copy that never replaces anything.
bool linkOrCopy(const std::string &from, const std::string &to, int &error)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    error = errno;
    if (error == EEXIST)
        return false;
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::none, ec))
        return true;
    error = ec.value();
    return false;
}

// path + suffix, with the file name cut (between characters) where the two would not fit into
// one name of the folder: a book whose name is just short enough must still be kept.
std::string withSuffix(const std::string &path, const std::string &suffix)
{
    constexpr std::size_t kMaxName = 255;
    const fs::path p(path);
    std::string name = p.filename().string();
    if (name.size() + suffix.size() <= kMaxName)
        return path + suffix;
    std::size_t cut = kMaxName - suffix.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 character
    name.resize(cut);
    return (p.parent_path() / (name + suffix)).string();
}

} // namespace

Status keepDamagedFile(const std::string &path, std::string &kept)
{
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = withSuffix(path, ".defekt" + (n == 1 ? std::string() : std::to_string(n)));
        int error = 0;
        if (linkOrCopy(path, candidate, error)) {
            kept = candidate;
            return {};
        }
        if (error != EEXIST)
            return Status::failure("Die besch\xE4" "digte Datei konnte nicht als \"" +
                                   fileSystemText(fs::path(candidate).filename().string()) +
                                   "\" aufbewahrt werden: " + systemErrorText(error) +
                                   ". Sie wird nicht \xFC" "berschrieben.");
    }
    return Status::failure("Die besch\xE4" "digte Datei konnte nicht aufbewahrt werden: zu viele \xE4ltere Kopien. "
                           "Sie wird nicht \xFC" "berschrieben.");
}

void discardKeptCopy(const std::string &kept)
{
    if (!kept.empty())
        ::unlink(kept.c_str());
}

bool sameFile(const std::string &a, const std::string &b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

std::string keptDamagedCopyMessage(const Book &book)
{
    const fs::path kept(book.keptDamagedCopy);
    const std::string shown =
        book.name.empty() ? fileSystemText(fs::path(book.fileName).filename().string()) : book.name;
    return "Das Buch \"" + shown + "\" war beim Laden besch\xE4" "digt. Die besch\xE4" "digte Datei ist vor dem "
           "Speichern als \"" + fileSystemText(kept.filename().string()) + "\" im Ordner \"" +
           fileSystemText(kept.parent_path().string()) + "\" aufbewahrt worden.";
}

} // namespace kiv::core
