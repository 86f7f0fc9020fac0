/*
 * Writes book files for the publish and update tests and loads them again. It can write a
 * well-formed book with a chosen version, entry count, name and update address. It can also write
 * a file whose compressed stream does not inflate, and one whose stream inflates to records that
 * cannot be read.
 */
#pragma once

#include "core/engine/book.h"

#include <gtest/gtest.h>

#include <zlib.h>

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
        // In a void helper, ASSERT ends only the helper on failure; the calling test goes on.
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

// A file whose stream inflates to its stated length, but to records that do not read.
inline void writeBookWithBadRecords(const std::string &path, std::int32_t version)
{
    const std::string records(40, 'x');
    // compressBound gives the largest possible packed size. compress2 at level 9 then lowers size
    // to the real length, which the resize keeps.
    uLongf size = compressBound(records.size());
    std::string packed(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                        reinterpret_cast<const Bytef *>(records.data()), records.size(), 9),
              Z_OK);
    packed.resize(size);
    std::string bytes = "VZLC";
    // After the magic come three 32-bit fields, each written least significant byte first: the
    // unpacked length 40, the version, and 0.
    for (std::uint32_t v : {static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(version), 0u})
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
    bytes += packed;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::unique_ptr<core::Book> loadBook(const std::string &path)
{
    auto book = std::make_unique<core::Book>(path);
    // This uses EXPECT because ASSERT works only in functions returning void. A failed load still
    // returns the book.
    EXPECT_TRUE(book->load().ok());
    return book;
}

} // namespace kiv::test
