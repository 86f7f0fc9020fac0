#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/codec.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

// File names are the system's bytes; one that is not UTF-8 is taken as Windows-1252,
// so that the output stays UTF-8 throughout.
std::string printableFileName(const std::string &path)
{
    std::string name = std::filesystem::path(path).filename().string();
    bool lossless = true;
    core::utf8ToCp1252(name, '?', &lossless);
    return lossless ? name : toUtf8(name);
}

int runList(const std::vector<std::string> &args)
{
    constexpr const char *kUsage = "usage: kiv-tool list FOLDER";
    if (args.size() != 1)
        throw ToolError{kUsage};
    requireFolderArgument(args[0], "FOLDER", kUsage);
    ToolLibrary library;
    loadToolLibrary(library, "list", args[0]);
    for (int slot = 0; slot < library.lexicon.bookCount(); ++slot) {
        if (!library.readable[static_cast<std::size_t>(slot)])
            continue;
        const core::Book &book = *library.lexicon.book(slot);
        std::cout << printableFileName(book.fileName) << '\t' << toUtf8(book.name) << '\t'
                  << toUtf8(book.category) << '\t' << book.versionText() << '\t' << book.entryCount() << '\t'
                  << (book.damaged ? "damaged" : "ok") << '\n';
    }
    return library.status;
}

CommandRegistration reg("list", "FOLDER", runList);

} // namespace
} // namespace kiv::tool
