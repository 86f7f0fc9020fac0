#pragma once

#include "core/engine/book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace kiv::test {

// A small plain book with entries "Eintrag 1" ... written to path.
inline void writeVersionedBook(const std::string &path, std::int32_t version, int entries = 3,
                               const std::string &name = "Garten", const std::string &updateUrl = {})
{
    core::Book book;
    book.name = name;
    book.category = "Hobby";
    book.version = version;
    book.updateUrl = updateUrl;
    for (int i = 1; i <= entries; ++i) {
        auto entry = book.makeEntry();
        entry->title = "Eintrag " + std::to_string(i);
        entry->text = "Text von Version " + std::to_string(version);
        ASSERT_TRUE(book.addEntry(std::move(entry)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

// A file with the book magic and a version, whose stream does not inflate.
inline void writeBadBook(const std::string &path)
{
    std::string bytes("VZLC\x40\x00\x00\x00\x04\x01\x00\x00\x00\x00\x00\x00", 16);
    bytes += std::string(200, 'x');
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::unique_ptr<core::Book> loadBook(const std::string &path)
{
    auto book = std::make_unique<core::Book>(path);
    EXPECT_TRUE(book->load().ok());
    return book;
}

} // namespace kiv::test
