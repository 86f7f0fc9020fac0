#pragma once

// A generated library of books in the topic markup, written as book files into a temporary
// folder, for the benchmarks that load or show a whole library.

#include "benchdata.h"

#include "core/engine/book.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace kiv::bench {

[[noreturn]] inline void fail(const std::string &what)
{
    std::fprintf(stderr, "benchmark: %s\n", what.c_str());
    std::exit(1);
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Running text in the topic markup: German words, a tag every few words, paragraphs, now and
// then a bullet list or a web link, and about every twelfth noun the title of an entry.
inline std::string entryText(Rng &rng, const std::vector<std::string> &terms, std::size_t target)
{
    std::string text;
    text.reserve(target + 200);
    if (rng.percent(30))
        text += "<H1>" + germanTitle(rng) + "</H1>";
    int wordsInSentence = 0;
    int sentenceLength = 6 + static_cast<int>(rng.below(10));
    int listItems = 0;
    while (text.size() < target) {
        if (listItems > 0) {
            text += "<LI>" + germanNoun(rng) + " " + germanTextWord(rng, terms, 8) +
                    "</LI><BR>";
            if (--listItems == 0)
                text += "<BR>";
            continue;
        }
        std::string word = germanTextWord(rng, terms, 8);
        if (wordsInSentence == 0 && word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 32);
        const std::size_t kind = rng.below(100);
        if (kind < 7)
            text += "<B>" + word + "</B>";
        else if (kind < 11)
            text += "<I>" + word + "</I>";
        else if (kind < 12)
            text += "<A HREF=\"http://www.example.org/" + std::to_string(rng.below(100000)) + "\">" + word + "</A>";
        else
            text += word;
        if (++wordsInSentence < sentenceLength) {
            text += ' ';
            continue;
        }
        text += '.';
        wordsInSentence = 0;
        sentenceLength = 6 + static_cast<int>(rng.below(10));
        const std::size_t end = rng.below(100);
        if (end < 15)
            text += "<BR><BR>";
        else if (end < 18) {
            text += "<BR>";
            listItems = 2 + static_cast<int>(rng.below(4));
        } else
            text += ' ';
    }
    return text;
}

// Fills a book with `count` entries whose texts average `meanText` bytes.
inline void fillBook(kiv::core::Book &book, Rng &rng, const std::vector<std::string> &titles,
              const std::vector<std::string> &terms, std::size_t meanText)
{
    for (const std::string &title : titles) {
        std::unique_ptr<kiv::core::Entry> entry = book.makeEntry();
        entry->title = title;
        entry->text = entryText(rng, terms, meanText / 5 + rng.below(meanText * 8 / 5));
        entry->isHeading = rng.percent(3);
        if (kiv::core::Status st = book.addEntry(std::move(entry)); !st)
            fail(st.message());
    }
}

inline std::uint32_t dataLengthOf(const std::string &fileBytes)
{
    const auto *u = reinterpret_cast<const unsigned char *>(fileBytes.data());
    return static_cast<std::uint32_t>(u[4]) | (static_cast<std::uint32_t>(u[5]) << 8) |
           (static_cast<std::uint32_t>(u[6]) << 16) | (static_cast<std::uint32_t>(u[7]) << 24);
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A library written into a temporary folder, removed again with the object.
struct GeneratedLibrary {
    std::string folder;
    std::vector<std::string> files;
    std::uint64_t dataBytes = 0; // record data of all books, decompressed
    std::uint64_t fileBytes = 0;

    // `books` books of `entriesPerBook` entries with texts of about 1,000 bytes; `who` names the
    // benchmark in the line that reports the library.
    GeneratedLibrary(const char *who, int books, int entriesPerBook)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kiv-bench-library-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            fail("no temporary folder");
        folder = pattern + "/";

        Rng rng(19970412);
        std::vector<std::vector<std::string>> titles(static_cast<std::size_t>(books));
        std::vector<std::string> allTitles;
        for (auto &book : titles) {
            for (int i = 0; i < entriesPerBook; ++i)
                book.push_back(germanTitle(rng));
            allTitles.insert(allTitles.end(), book.begin(), book.end());
        }
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < books; ++b) {
            kiv::core::Book book;
            book.name = "Band " + std::to_string(b + 1);
            book.category = "Lexika";
            book.version = 256 + b;
            // Mostly terms of the same book, some of the whole library, as cross-book links do.
            std::vector<std::string> terms = titles[static_cast<std::size_t>(b)];
            for (int i = 0; i < entriesPerBook / 4; ++i)
                terms.push_back(allTitles[rng.below(allTitles.size())]);
            fillBook(book, rng, titles[static_cast<std::size_t>(b)], terms, 1000);
            char name[32];
            std::snprintf(name, sizeof name, "band%02d.kiv", b + 1);
            files.push_back(folder + name);
            if (kiv::core::Status st = book.writeToFile(files.back()); !st)
                fail(st.message());
            const std::string bytes = readFile(files.back());
            dataBytes += dataLengthOf(bytes);
            fileBytes += bytes.size();
        }
        std::fprintf(stderr, "%s: library of %d books, %.1f MB of record data, %.1f MB of files, written in %.1f s\n",
                     who, books, static_cast<double>(dataBytes) / 1e6, static_cast<double>(fileBytes) / 1e6,
                     secondsSince(start));
    }

    ~GeneratedLibrary()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace kiv::bench
