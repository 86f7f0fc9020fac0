#pragma once

// A long entry for the topic benchmarks: about 64 KB of markup in about 5,000 runs, with bold,
// italic, hand-made and entry links, bullets and alignment. The same every time.

#include <cstdint>
#include <string>

namespace kiv::bench {

inline std::string topicBenchEntry(std::size_t bytes = 64 * 1024)
{
    std::uint64_t state = 0x5EED;
    auto below = [&](std::uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    static const char *const words[] = {"Haus", "Baum", "\xfc" "ber", "Stra\xdf" "e", "und", "der", "die", "ist",
                                        "zu", "im", "Wort", "Buch", "Bild", "Weg", "lesen"};
    auto phrase = [&] {
        std::string out;
        for (std::uint64_t n = 1 + below(8) / 7; n > 0; --n)
            out += std::string(words[below(sizeof words / sizeof *words)]) + " ";
        return out;
    };
    std::string markup;
    while (markup.size() < bytes) {
        std::string paragraph;
        int previous = -1;
        for (std::uint64_t runs = 4 + below(12); runs > 0; --runs) {
            // Neighbours differ, so that every piece stays a run of its own on display.
            static const int kinds[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 4, 4, 4};
            int kind = kinds[below(16)];
            if (kind == previous)
                kind = (kind + 1) % 5;
            previous = kind;
            switch (kind) {
            case 0:
                paragraph += "<B>" + phrase() + "</B>";
                break;
            case 1:
                paragraph += "<I>" + phrase() + "</I>";
                break;
            case 2:
                paragraph += "<A HREF=\"" + std::to_string(1 + below(60000)) + "\">" + phrase() + "</A>";
                break;
            case 3:
                paragraph += "<B><A HREF=\"plan" + std::to_string(below(99)) + ".doc\">" + phrase() + "</A></B>";
                break;
            default:
                paragraph += phrase() + (below(8) == 0 ? "&amp; " : "");
                break;
            }
        }
        switch (below(8)) {
        case 0:
            markup += "<CENTER>" + paragraph + "</CENTER><br>";
            break;
        case 1:
        case 2:
            markup += "<LI>" + paragraph + "</LI><br>";
            break;
        case 3:
            markup += "<DIV ALIGN=RIGHT>" + paragraph + "</DIV><br>";
            break;
        default:
            markup += paragraph + "<br>";
            break;
        }
    }
    return markup;
}

// «<B>a</B>b» repeated up to `bytes` of markup: one paragraph of many short runs.
inline std::string oneParagraphOfRuns(std::size_t bytes)
{
    std::string markup;
    markup.reserve(bytes + 16);
    while (markup.size() < bytes)
        markup += "<B>a</B>b";
    return markup;
}

} // namespace kiv::bench
