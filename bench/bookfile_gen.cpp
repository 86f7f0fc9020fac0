// Writes the book files that bench/reader_memory.sh loads under GNU time: hostile ones (a zlib
// bomb, a false length claim) and legal ones (a book written by the program, the largest book
// the format allows). Not a timed benchmark: the script measures peak memory per file.
//
//   bookfile_gen FOLDER [written|bomb|claim|largest]...

#include "librarydata.h"

#include "core/engine/book.h"

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using kiv::bench::fail;

std::string u32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

std::string record(std::uint32_t count, const std::string &payload)
{
    return u32(count) + u32(static_cast<std::uint32_t>(payload.size() + 12)) + u32(0) + payload;
}

// Header and a zlib stream of what `next` produces until it returns an empty piece; level 1,
// so that gigabytes take seconds.
void writeStream(const std::string &path, std::uint32_t claimed, const std::function<std::string()> &next)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot write " + path);
    const std::string header = "VZLC" + u32(claimed) + u32(256) + u32(0);
    std::fwrite(header.data(), 1, header.size(), f);
    z_stream zs{};
    deflateInit(&zs, 1);
    std::string out(1 << 20, '\0');
    for (bool last = false; !last;) {
        std::string in = next();
        last = in.empty();
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            std::fwrite(out.data(), 1, out.size() - zs.avail_out, f);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    std::fclose(f);
}

std::string headerRecord(const std::string &name)
{
    std::string p = name + '\0' + "Test" + '\0' + '\0' + '\0' + "0" + '\0' + "1.00" + '\0' + "1.00" + '\0';
    for (int k = 0; k < 9; ++k)
        p += k == 8 ? std::string("0", 1) + '\0' : std::string("1", 1) + '\0';
    return record(16, p);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        fail("usage: bookfile_gen FOLDER [written|bomb|claim|largest]...");
    const std::string folder = std::string(argv[1]) + "/";
    for (int i = 2; i < argc; ++i) {
        const std::string what = argv[i];
        if (what == "written") {
            // A book as the program writes it: 100 MB of generated markup in 50,000 entries.
            kiv::core::Book book;
            book.name = "Geschrieben";
            kiv::bench::Rng rng(7);
            std::vector<std::string> titles;
            for (int k = 0; k < 50000; ++k)
                titles.push_back(kiv::bench::germanTitle(rng));
            kiv::bench::fillBook(book, rng, titles, titles, 2000);
            if (kiv::core::Status st = book.writeToFile(folder + "written.kiv"); !st)
                fail(st.message());
        } else if (what == "bomb") {
            // 4 GB of zeros in about 4 MB, claiming all of it.
            int pieces = 4095;
            const std::string zeros(1 << 20, '\0');
            writeStream(folder + "bomb.kiv", 0xFFF00000u, [&] { return pieces-- > 0 ? zeros : std::string(); });
        } else if (what == "claim") {
            // About 1 MB of file whose header claims 1 GB: a small real book behind a false length.
            kiv::bench::Rng rng(11);
            int left = 300;
            bool headerDone = false;
            writeStream(folder + "claim.kiv", 1u << 30, [&]() -> std::string {
                if (!headerDone)
                    return headerDone = true, headerRecord("Behauptung");
                if (left-- <= 0)
                    return {};
                std::string text(6000, ' ');
                for (char &c : text)
                    c = static_cast<char>('a' + rng.below(26));
                return record(4, "t" + std::string(1, '\0') + text + '\0' + '\0' + "0" + '\0');
            });
        } else if (what == "largest") {
            // 65,000 entries of 65,530 bytes: the largest legal book, 4.26 GB of record data.
            const std::string title = "Eintrag";
            const std::string text(65530 - title.size() - 5 - 12, 'x');
            const std::string entry = record(4, title + '\0' + text + '\0' + '\0' + "0" + '\0');
            const std::string header = headerRecord("Gr\xF6\xDFtes");
            int left = 65000;
            bool headerDone = false;
            const std::uint64_t length = header.size() + std::uint64_t{65000} * entry.size();
            writeStream(folder + "largest.kiv", static_cast<std::uint32_t>(length), [&]() -> std::string {
                if (!headerDone)
                    return headerDone = true, header;
                return left-- > 0 ? entry : std::string();
            });
        } else {
            fail("unknown kind " + what);
        }
        std::fprintf(stderr, "bookfile_gen: %s written\n", what.c_str());
    }
    return 0;
}
