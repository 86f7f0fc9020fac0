#include "casefinder.h"

#include "searchcase.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kiv::core {
namespace {

// (b | mask) == value admits both cases of a letter, and only the byte itself otherwise. The two
// cases of most letters differ in one bit and the fit is exact; "ÿ" and "Ÿ" differ in two, so
// their fit also admits two other bytes and returns false for "exact".
bool fitOf(unsigned char c, unsigned char &mask, unsigned char &value)
{
    mask = static_cast<unsigned char>(c ^ static_cast<unsigned char>(otherCase(static_cast<char>(c))));
    value = static_cast<unsigned char>(c | mask);
    return (mask & (mask - 1)) == 0;
}

// How common a byte is in German text, higher is more common: letters by their usual order of
// frequency, the blank above all; digits, punctuation and umlauts count as rare.
int commonness(unsigned char c)
{
    constexpr std::string_view kLettersByFrequency = "QXYJVPZKFWBOMGCLUHDTARSINE";
    if (c == ' ')
        return 100;
    const std::size_t rank = kLettersByFrequency.find(upperSearch(static_cast<char>(c)));
    return rank == std::string_view::npos ? 0 : static_cast<int>(rank) + 1;
}

} // namespace

CaseFinder::CaseFinder(std::string_view needle) : m_upper(upperSearch(needle))
{
    if (m_upper.empty())
        return;
    for (char c : m_upper) {
        unsigned char mask = 0;
        unsigned char value = 0;
        m_exactFits = fitOf(static_cast<unsigned char>(c), mask, value) && m_exactFits;
    }
    fitOf(static_cast<unsigned char>(m_upper.front()), m_firstMask, m_firstValue);
    fitOf(static_cast<unsigned char>(m_upper.back()), m_lastMask, m_lastValue);
    const std::size_t head = std::min<std::size_t>(m_upper.size(), 16);
    for (std::size_t k = 0; k < head; ++k)
        fitOf(static_cast<unsigned char>(m_upper[k]), m_headMask[k], m_headValue[k]);
    m_headBits = head == 16 ? 0xFFFFu : (1u << head) - 1;
    for (std::size_t k = 1; k + 1 < m_upper.size(); ++k) {
        if (m_rareOffset == 0 || commonness(static_cast<unsigned char>(m_upper[k])) <
                                     commonness(static_cast<unsigned char>(m_upper[m_rareOffset])))
            m_rareOffset = k;
    }
    fitOf(static_cast<unsigned char>(m_upper[m_rareOffset]), m_rareMask, m_rareValue);
}

// The first and last bytes have been checked already when their fits are exact; a needle of one
// or two bytes is then complete.
bool CaseFinder::matchesAt(const char *at) const
{
    const std::size_t last = m_upper.size() - 1;
    const std::size_t from = m_exactFits ? 1 : 0;
    const std::size_t to = m_exactFits ? last : last + 1;
    for (std::size_t k = from; k < to; ++k) {
        if (upperSearch(at[k]) != m_upper[k])
            return false;
    }
    return true;
}

std::size_t CaseFinder::findScalar(const char *text, std::size_t from, std::size_t size) const
{
    const std::size_t last = m_upper.size() - 1;
    for (std::size_t i = from; i + last < size; ++i) {
        if ((static_cast<unsigned char>(text[i]) | m_firstMask) == m_firstValue &&
            (static_cast<unsigned char>(text[i + last]) | m_lastMask) == m_lastValue && matchesAt(text + i))
            return i;
    }
    return std::string_view::npos;
}

#ifdef __SSE2__
// Positions from `from` on, as far as 16-byte loads stay inside the text; `from` is left at the
// first position not yet looked at.
std::size_t CaseFinder::findBlocks(const char *p, std::size_t size, std::size_t &from) const
{
    const std::size_t last = m_upper.size() - 1;
    // A candidate is checked with a 16-byte load at its own position, so a block that starts at
    // i may look at bytes up to i + reach + 15 for a block of 16, i + reach + 63 for one of 64.
    const std::size_t reach = std::max<std::size_t>(last, 15);
    const std::size_t rare = m_rareOffset;
    const __m128i firstMask = _mm_set1_epi8(static_cast<char>(m_firstMask));
    const __m128i firstValue = _mm_set1_epi8(static_cast<char>(m_firstValue));
    const __m128i lastMask = _mm_set1_epi8(static_cast<char>(m_lastMask));
    const __m128i lastValue = _mm_set1_epi8(static_cast<char>(m_lastValue));
    const __m128i rareMask = _mm_set1_epi8(static_cast<char>(m_rareMask));
    const __m128i rareValue = _mm_set1_epi8(static_cast<char>(m_rareValue));
    const __m128i headMask = _mm_load_si128(reinterpret_cast<const __m128i *>(m_headMask));
    const __m128i headValue = _mm_load_si128(reinterpret_cast<const __m128i *>(m_headValue));
    auto fits = [&](const char *at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + last));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + rare));
        return _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMask), firstValue),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, lastMask), lastValue)),
                             _mm_cmpeq_epi8(_mm_or_si128(r, rareMask), rareValue));
    };
    // One compare of 16 bytes settles a candidate without a branch per byte.
    auto check = [&](std::uint64_t bits, std::size_t base) {
        while (bits) {
            const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(bits));
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
            const auto same =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, headMask), headValue)));
            if ((same & m_headBits) == m_headBits && ((m_exactFits && last < 16) || matchesAt(p + at)))
                return at;
            bits &= bits - 1;
        }
        return std::string_view::npos;
    };
    std::size_t i = from;
    // 64 positions per round; most rounds have no candidate and cost one test.
    for (; i + reach + 64 <= size; i += 64) {
        const __m128i m0 = fits(p + i);
        const __m128i m1 = fits(p + i + 16);
        const __m128i m2 = fits(p + i + 32);
        const __m128i m3 = fits(p + i + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0)
            continue;
        const auto word = [](__m128i m) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
        };
        const std::uint64_t bits = word(m0) | word(m1) << 16 | word(m2) << 32 | word(m3) << 48;
        if (const std::size_t at = check(bits, i); at != std::string_view::npos)
            return at;
    }
    for (; i + reach + 16 <= size; i += 16) {
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(fits(p + i)));
        if (bits == 0)
            continue;
        if (const std::size_t at = check(bits, i); at != std::string_view::npos)
            return at;
    }
    from = i;
    return std::string_view::npos;
}
#else
std::size_t CaseFinder::findBlocks(const char *, std::size_t, std::size_t &) const
{
    return std::string_view::npos;
}
#endif

std::size_t CaseFinder::find(std::string_view text) const
{
    const std::size_t size = text.size();
    if (m_upper.empty() || m_upper.size() > size)
        return std::string_view::npos;
    std::size_t from = 0;
    if (const std::size_t at = findBlocks(text.data(), size, from); at != std::string_view::npos)
        return at;
    return findScalar(text.data(), from, size);
}

} // namespace kiv::core
