/*
 * Shared helpers for tests that run the built kiv-tool as a separate process and check what it
 * prints and writes. runKivTool runs it through the shell, with files in a temporary folder in
 * place of standard input and output. ToolRun holds the result and splits standard output into
 * lines. writeTestBook writes a book file from TestEntry values.
 */
#pragma once

#include "support/tempdir.h"

#include "core/engine/book.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kiv::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        // Only lines ended by a newline are returned: text after the last newline is dropped, and
        // empty output gives no lines.
        for (std::size_t pos = 0, nl; (nl = out.find('\n', pos)) != std::string::npos; pos = nl + 1)
            result.push_back(out.substr(pos, nl - pos));
        return result;
    }
};

// kiv-tool through the shell, output into files of the folder, input from `input` (nothing when
// empty). Arguments are single-quoted, so they must not hold a single quote themselves.
inline ToolRun runKivTool(const TempDir &dir, const std::vector<std::string> &args, const std::string &input = {})
{
    // The input file is written even when it is empty, so the redirect always finds a file and the
    // tool reads end of input at once.
    writeFile(dir.file("tool.in"), input);
    std::string command = std::string("'") + KIV_TOOL_PATH + "'";
    for (const std::string &a : args)
        command += " '" + a + "'";
    command += " <'" + dir.file("tool.in") + "'";
    command += " >'" + dir.file("tool.out") + "' 2>'" + dir.file("tool.err") + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    // A run killed by a signal reads as 128 plus the signal number, as in the shell.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(dir.file("tool.out"));
    run.err = readFile(dir.file("tool.err"));
    return run;
}

struct TestEntry {
    std::string title;
    std::string text;
    bool deleted = false;
};

// Writes a book file; texts are Windows-1252.
inline void writeTestBook(const std::string &path, const std::string &name, const std::string &category,
                          const std::vector<TestEntry> &entries)
{
    core::Book book;
    book.name = name;
    book.category = category;
    for (const TestEntry &e : entries) {
        auto entry = book.makeEntry();
        entry->title = e.title;
        entry->text = e.text;
        entry->deleted = e.deleted;
        ASSERT_TRUE(book.addEntry(std::move(entry)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

} // namespace kiv::test
