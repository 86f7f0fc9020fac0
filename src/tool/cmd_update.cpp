/*
 * Runs the library's update check or update load over a folder from the command line: it reads the
 * options, refuses a load while the program runs on that folder's library, and loads every book.
 * It then collects the rows of books with an update source and notes each one's installed version
 * before runUpdate works on them. Afterwards it saves all books and prints one tab-separated line
 * per row (file name, installed version, available, size), with each row's detail on stderr. The
 * exit status starts as the library's status and becomes 1 when a row's available text begins with
 * '['.
 */
#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/codec.h"
#include "core/publish/curltransport.h"
#include "core/publish/update.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

// Used both in the usage error, after "usage: kiv-tool update ", and as the registered usage line
// that main prints after the command name.
const char *kUsage = "FOLDER [--check] [--forum-host HOST]";

// The update dialog's run over a library folder: one line per book with an update source.
int runUpdate(const std::vector<std::string> &args)
{
    if (args.empty())
        throw ToolError{std::string("usage: kiv-tool update ") + kUsage};
    core::UpdateMode mode = core::UpdateMode::Load;
    core::UpdateOptions options;
    // args[0] is the folder, so options start at index 1 and may come in any order. A trailing
    // "--forum-host" with no value fails the i + 1 check and gives the usage error: {"lib",
    // "--forum-host"} has i = 1 and 1 + 1 < 2 is false.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--check")
            mode = core::UpdateMode::Check;
        else if (args[i] == "--forum-host" && i + 1 < args.size())
            options.forumHost = args[++i];
        else
            throw ToolError{std::string("usage: kiv-tool update ") + kUsage};
    }
    // A load replaces book files of the folder.
    if (mode != core::UpdateMode::Check)
        requireLibraryFree((std::filesystem::path(args[0]) / "update.kiv").string());
    ToolLibrary library;
    loadToolLibrary(library, "update", args[0]);
    std::vector<core::UpdateRow> rows = core::updatableRows(library.lexicon);
    // Versions are read before runUpdate, so installed[i] keeps the text from before this run and
    // stays aligned with rows[i].
    std::vector<std::string> installed;
    for (const core::UpdateRow &row : rows)
        installed.push_back(row.book->versionText());

    core::CurlTransport transport;
    // The loop below reads each row's available, size and detail after this call.
    core::runUpdate(rows, mode, transport, options, {}, nullptr);
    // What a load brought in is kept, as closing the window would.
    if (core::Status st = library.lexicon.saveAll(); !st)
        throw ToolError{toUtf8(st.message())};

    // A row flagged with '[' below sets the status to 1.
    int status = library.status;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const core::UpdateRow &row = rows[i];
        std::cout << std::filesystem::path(row.book->fileName).filename().string() << '\t' << installed[i] << '\t'
                  << toUtf8(row.available) << '\t' << toUtf8(row.size) << '\n';
        if (!row.detail.empty())
            std::cerr << "kiv-tool update: " << std::filesystem::path(row.book->fileName).filename().string() << ": "
                      << toUtf8(row.detail) << '\n';
        if (row.available.front() == '[')
            status = 1;
    }
    return status;
}

// A static object: its constructor enters "update" in main's registry before main runs.
CommandRegistration reg("update", kUsage, runUpdate);

} // namespace
} // namespace kiv::tool
