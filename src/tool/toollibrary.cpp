/*
 * Helpers shared by the commands: parsing a list position, reporting a kept damaged copy, refusing
 * to write while the program holds a folder, and loading a folder's library into a ToolLibrary.
 * loadToolLibrary checks the folder, lists its files into the Lexicon and marks every slot
 * readable. It then loads the books in slot order through a callback that clears the flag of each
 * unreadable book, sets status 2 and picks out the wanted book by file name. The Lexicon is
 * allocated in the constructor and is never deleted.
 */
#include "toollibrary.h"

#include "bookjson.h"
#include "command.h"

#include "core/engine/damagedcopy.h"
#include "core/engine/parallelbookloader.h"
#include "core/shell/librarylock.h"

#include <charconv>
#include <vector>
#include <filesystem>
#include <iostream>

namespace kiv::tool {

int parsePosition(const std::string &text)
{
    int position = -1;
    const char *end = text.data() + text.size();
    // The whole text must be consumed: "12" gives 12, "12a" stops at 'a' so stop != end, "-1"
    // parses but is negative, "+1" and "" fail inside from_chars, and a value beyond int range
    // sets ec.
    const auto [stop, ec] = std::from_chars(text.data(), end, position);
    if (text.empty() || ec != std::errc() || stop != end || position < 0)
        throw ToolError{"POSITION: \"" + text + "\" is not a list position (0, 1, 2, ...)"};
    return position;
}

void reportKeptDamagedCopy(core::Book &book, const std::string &command)
{
    if (book.keptDamagedCopy.empty())
        return;
    std::cerr << "kiv-tool " << command << ": " << toUtf8(core::keptDamagedCopyMessage(book)) << '\n';
    // Clearing the note makes a later call return early, so the message is printed once per kept
    // copy.
    book.keptDamagedCopy.clear();
}

void requireLibraryFree(const std::string &bookPath)
{
    if (core::Status status = core::checkLibraryFree(bookPath); !status)
        throw ToolError{toUtf8(status.message())};
}

// The reference member binds to a Lexicon that the destructor leaves alive.
ToolLibrary::ToolLibrary() : lexicon(*new core::Lexicon) {}

ToolLibrary::~ToolLibrary()
{
    // Still reachable, so that a leak checker sees it as kept on purpose.
    static auto *kept = new std::vector<core::Lexicon *>;
    // The static vector is never freed either; each destroyed ToolLibrary adds its Lexicon pointer
    // to it.
    kept->push_back(&lexicon);
}

void loadToolLibrary(ToolLibrary &library, const std::string &command, const std::string &folder,
                     const std::string &wantedFile)
{
    std::error_code ec;
    // With the error_code overload a path that cannot be checked counts as no folder instead of
    // throwing. This check also guarantees folder is non-empty before folder.back() below.
    if (!std::filesystem::is_directory(folder, ec))
        throw ToolError{folder + ": no such folder"};
    // Only the last path part is compared, so "x/B.kiv" and "B.kiv" name the same book; "dir/" has
    // an empty file name and fails the next check.
    const std::string wanted = wantedFile.empty() ? std::string() : std::filesystem::path(wantedFile).filename().string();
    if (!wantedFile.empty() && wanted.empty())
        throw ToolError{wantedFile + ": names no book file"};

    // A pipe would block the load and a device would never end: such names are only noted.
    for (const std::string &skipped : library.lexicon.loadFolder(folder.back() == '/' ? folder : folder + '/'))
        std::cerr << "kiv-tool " << command << ": " << skipped << ": not a regular file, skipped\n";
    // One flag per slot, true until the callback finds that slot's file unreadable.
    library.readable.assign(static_cast<std::size_t>(library.lexicon.bookCount()), true);
    core::ParallelLoadCallbacks load;
    // Captures library and wanted by reference; it is only used by loadBooksInSlotOrder below,
    // while both are alive.
    load.loaded = [&](int slot, const core::Status &status) {
        core::Book &book = *library.lexicon.book(slot);
        const bool isWanted = !wanted.empty() && std::filesystem::path(book.fileName).filename().string() == wanted;
        if (!status) {
            if (isWanted)
                throw ToolError{book.fileName + ": " + toUtf8(status.message())};
            // One unreadable file does not hide the rest of the library.
            std::cerr << "kiv-tool " << command << ": " << book.fileName << ": " << toUtf8(status.message()) << '\n';
            library.readable[static_cast<std::size_t>(slot)] = false;
            // Any unreadable book, other than the wanted one, makes the command end with status 2
            // even when the rest succeeds.
            library.status = 2;
        }
        // An unreadable wanted book threw above, so wanted is only ever set to a book that loaded.
        if (isWanted)
            library.wanted = &book;
    };
    core::loadBooksInSlotOrder(library.lexicon, 0, load);
    // A file was named, but no slot had that file name.
    if (!wanted.empty() && !library.wanted)
        throw ToolError{wanted + ": no such book in " + folder};
}

} // namespace kiv::tool
