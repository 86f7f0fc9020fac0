#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kiv::core {

// Finds one search text in many texts, ignoring letter case as upperSearch does: "haus" finds
// "Hausbau", "äpfel" finds "Äpfel". Made once per search; a scan neither copies nor allocates.
//
// The scan is bound by checking candidates, not by memory: it first looks for positions where
// the needle's first and last bytes both fit, 16 positions at a time with SSE2, and compares
// only those. German text fits common letters so often ("sch...e") that a third byte, the
// needle's rarest inner one, takes part in that first look too.
class CaseFinder {
public:
    explicit CaseFinder(std::string_view needle);

    // The needle upper-cased, as the topic panel marks it.
    const std::string &upperNeedle() const { return m_upper; }
    bool empty() const { return m_upper.empty(); }

    // The offset of the first occurrence, or npos. An empty needle occurs nowhere.
    std::size_t find(std::string_view text) const;
    bool occursIn(std::string_view text) const { return find(text) != std::string_view::npos; }

private:
    bool matchesAt(const char *at) const;
    std::size_t findScalar(const char *text, std::size_t from, std::size_t size) const;
    std::size_t findBlocks(const char *text, std::size_t size, std::size_t &from) const;

    std::string m_upper;
    // A byte b fits the first (last) needle byte when (b | mask) == value: for a letter the mask
    // holds the bits in which its two cases differ, which admits both.
    unsigned char m_firstMask = 0;
    unsigned char m_firstValue = 0;
    unsigned char m_lastMask = 0;
    unsigned char m_lastValue = 0;
    // The third byte of the first look; a needle of two bytes or fewer uses its first again.
    std::size_t m_rareOffset = 0;
    unsigned char m_rareMask = 0;
    unsigned char m_rareValue = 0;
    // The same fit for the needle's first 16 bytes, to check a candidate in one compare;
    // m_headBits has a bit for each of those bytes that the needle has.
    alignas(16) unsigned char m_headMask[16] = {};
    alignas(16) unsigned char m_headValue[16] = {};
    unsigned m_headBits = 0;
    // Every fit admits exactly the two cases (false with "ÿ" in the needle): a candidate that
    // passes the fits needs no byte-wise check of what they covered.
    bool m_exactFits = true;
};

} // namespace kiv::core
