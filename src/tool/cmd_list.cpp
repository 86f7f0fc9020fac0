#include "bookjson.h"
#include "command.h"

#include "core/engine/codec.h"
#include "core/engine/lexicon.h"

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
    if (args.size() != 1)
        throw ToolError{"usage: kiv-tool list FOLDER"};
    std::error_code ec;
    if (!std::filesystem::is_directory(args[0], ec))
        throw ToolError{args[0] + ": no such folder"};
    std::string folder = args[0];
    if (folder.back() != '/')
        folder += '/';

    core::Lexicon lexicon;
    lexicon.loadFolder(folder);
    int result = 0;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        core::Book &book = *lexicon.book(slot);
        if (core::Status status = book.load(); !status) {
            // One unreadable file does not hide the rest of the library.
            std::cerr << "kiv-tool list: " << book.fileName << ": " << toUtf8(status.message()) << '\n';
            result = 2;
            continue;
        }
        std::cout << printableFileName(book.fileName) << '\t' << toUtf8(book.name) << '\t'
                  << toUtf8(book.category) << '\t' << book.versionText() << '\t' << book.entryCount() << '\t'
                  << (book.damaged ? "damaged" : "ok") << '\n';
    }
    return result;
}

CommandRegistration reg("list", "FOLDER", runList);

} // namespace
} // namespace kiv::tool
