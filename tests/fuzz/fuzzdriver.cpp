// Runs a fuzz target as an ordinary test where libFuzzer is not at hand: every file of its seed
// corpus, its seeds from code, then a fixed number of deterministic mutations of them
// (KIV_FUZZ_RUNS, 5000 unless set).
#include "fuzztarget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::string mutate(const std::vector<std::string> &seeds, std::mt19937 &rng)
{
    std::string s = seeds[rng() % seeds.size()];
    const int steps = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < steps; ++k) {
        const std::size_t n = s.size();
        switch (rng() % 7) {
        case 0: // flip a bit
            if (n)
                s[rng() % n] ^= static_cast<char>(1u << (rng() % 8));
            break;
        case 1: // set an interesting byte
            if (n) {
                static const unsigned char bytes[] = {0, 1, 0x7f, 0x80, 0xff, '<', '>', '&', ';', '\r', '\n', '"'};
                s[rng() % n] = static_cast<char>(bytes[rng() % sizeof bytes]);
            }
            break;
        case 2: // cut
            if (n)
                s.resize(rng() % n);
            break;
        case 3: // insert random bytes
            s.insert(n ? rng() % n : 0, std::string(1 + rng() % 8, static_cast<char>(rng())));
            break;
        case 4: // duplicate a chunk
            if (n) {
                const std::size_t at = rng() % n;
                s.insert(at, s.substr(at, 1 + rng() % 64));
            }
            break;
        case 5: // splice another seed
            s += seeds[rng() % seeds.size()].substr(0, 1 + rng() % 256);
            break;
        default: // erase a chunk
            if (n) {
                const std::size_t at = rng() % n;
                s.erase(at, 1 + rng() % 32);
            }
            break;
        }
    }
    return s;
}

void feed(const std::string &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

} // namespace

TEST(Fuzz, corpusSeedsAndMutations)
{
    std::vector<std::string> seeds = fuzzSeeds();
    std::error_code ec;
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(KIV_FUZZ_CORPUS, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back(bytes.str());
        ++files;
    }
    EXPECT_GT(files, 0) << "no seed corpus in " << KIV_FUZZ_CORPUS;
    ASSERT_FALSE(seeds.empty());
    for (const std::string &seed : seeds)
        feed(seed);
    long runs = 5000;
    if (const char *env = std::getenv("KIV_FUZZ_RUNS"))
        runs = std::atol(env);
    std::mt19937 rng(20261212);
    for (long i = 0; i < runs; ++i)
        feed(mutate(seeds, rng));
}
