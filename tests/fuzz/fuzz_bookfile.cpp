// Any bytes as a book file: loading must never crash or read outside its buffers.
#include "fuzztarget.h"

#include "core/engine/book.h"
#include "core/engine/bookformat.h"

#include <zlib.h>

using namespace kiv::core;

// The same bytes go through two paths: the whole-file reader, with the book marked as loading, and
// the record parser directly. The second path lets arbitrary bytes reach the parser without first
// having to be valid compressed data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Book book;
    book.loading = true;
    book.readFromBytes(std::string_view(reinterpret_cast<const char *>(data), size));
    // The inner record parser also on raw, uncompressed bytes.
    Book raw;
    std::string detail;
    // detail receives the parser's message; the result is dropped because only crashes and bad
    // reads matter here.
    bookformat::parseRecordData(raw, std::string_view(reinterpret_cast<const char *>(data), size), detail);
    return 0;
}

namespace {

// Builds a seed file: a four-character tag, then three 32-bit words written low byte first, the
// uncompressed record size first, then the records compressed at level 9.
std::string fileOf(const Book &book)
{
    std::string records;
    bookformat::buildRecordData(book, records);
    uLongf n = compressBound(records.size());
    std::string z(n, '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(records.data()),
              records.size(), 9);
    // compress2 sets n to the compressed size, so the buffer sized by compressBound is cut down to
    // it.
    z.resize(n);
    std::string header = "VZLC";
    for (std::uint32_t v : {static_cast<std::uint32_t>(records.size()), 261u, 0u})
        for (int k = 0; k < 4; ++k)
            header += static_cast<char>((v >> (8 * k)) & 0xFF);
    return header + z;
}

} // namespace

// Two books, flat and structured, each as a whole file and as bare record data: four seeds. In the
// structured book each entry after the first gets the one before it as parent, forming a chain.
std::vector<std::string> fuzzSeeds()
{
    std::vector<std::string> seeds;
    for (bool structured : {false, true}) {
        Book book;
        book.name = "Saat";
        book.structured = structured;
        for (int i = 0; i < 6; ++i) {
            auto e = book.makeEntry();
            e->title = "Eintrag " + std::to_string(i);
            e->text = "Text <B>" + std::to_string(i) + "</B>";
            if (auto *s = asStruct(*e); s && i > 0)
                s->parent = book.idOfIndex(i - 1);
            (void)book.addEntry(std::move(e));
        }
        seeds.push_back(fileOf(book));
        std::string records;
        bookformat::buildRecordData(book, records);
        seeds.push_back(records);
    }
    return seeds;
}
