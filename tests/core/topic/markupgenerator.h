/*
 * Builds random topic markup for tests. Rng turns a seed into a repeatable sequence of 64-bit
 * values. below maps each value to a range, pick uses it to choose a token, and randomMarkup joins
 * the chosen tokens.
 */
#pragma once

// Generated topic markup for the tests: well-formed and broken alike, always the same for a seed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::topictest {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // The state advances by a fixed step on each call and is then scrambled by shifts and
        // multiplies. As a result, equal seeds give equal sequences.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns a value from 0 to n-1. Here n must not be zero, since it is used as a divisor.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N> &from)
    {
        // N is taken from the array's type, so a table of any size can be passed.
        return from[below(N)];
    }

private:
    std::uint64_t m_state;
};

// Well-formed and broken markup alike.
inline constexpr std::array<std::string_view, 58> kMarkupTokens = {
    "<B>", "</B>", "<b>", "</b>", "<I>", "</I>", "<SMALL>", "</SMALL>", "<CENTER>", "</CENTER>", "<LI>",
    "</LI>", "<DIV ALIGN=RIGHT>", "</DIV>", "<H1>", "</H1>", "<A HREF=\"x.txt\">", "<A HREF=\"5\">",
    "<a href=\"http://k\">", "</A>", "<BR>", "<br>", "<FOCUS>", "<12>", "<3 b>", "<HR>", "<BIG>",
    "<IMG src=y>", "<", ">", "<B", "<A", "<H1", "&nbsp;", "&lt;", "&GT;", "&amp;", "&", ";", "&x;", "\r\n",
    "\n", "\r", "word", " ", "\xe4", "x", "http://a.de", "{", "\\", "lt;", "<0>", "</", "<BRIDGE>",
    "<DIV ALIGN=\"RIGHT\">", "&lt;B&gt;", "&amp;lt;", "mailto:m@n"};

inline std::string randomMarkup(Rng &rng)
{
    std::string out;
    // Draws 0 to 29 tokens, so the markup may be empty.
    const std::size_t tokens = rng.below(30);
    for (std::size_t i = 0; i < tokens; ++i)
        out += rng.pick(kMarkupTokens);
    return out;
}

} // namespace kiv::topictest
