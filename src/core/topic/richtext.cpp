#include "richtext.h"

#include <algorithm>

namespace kiv::core {
namespace {

// Selects [start, end) and tells whether the masked attributes are equal over it. An end
// inside a paragraph break would be moved back to its CR; the break is taken whole instead, so
// `end` may grow by one. (CR and LF always share their attributes.)
bool uniform(RichText &doc, int start, int &end, int limit, const AttributeMask &mask)
{
    doc.setSelection(start, end - start);
    if (doc.selectionStart() + doc.selectionLength() < end && end < limit) {
        ++end;
        doc.setSelection(start, end - start);
    }
    const SelectionFormat f = doc.selectionFormat();
    return (!mask.bold || f.boldUniform) && (!mask.italic || f.italicUniform)
           && (!mask.underline || f.underlineUniform) && (!mask.size || f.sizeUniform)
           && (!mask.color || f.colorUniform);
}

} // namespace

bool sameMasked(const CharFormat &a, const CharFormat &b, const AttributeMask &mask)
{
    return (!mask.bold || a.style.bold == b.style.bold) && (!mask.italic || a.style.italic == b.style.italic)
           && (!mask.underline || a.style.underline == b.style.underline) && (!mask.size || a.size == b.size)
           && (!mask.color || a.color == b.color);
}

int RichText::runEnd(int start, int limit, AttributeMask mask)
{
    if (limit - start <= 1)
        return limit;
    // [start, good) is known uniform, [start, bad) known not. A window that overlaps the known
    // part by one character decides for the whole, and only looks at the new characters; the
    // windows grow from the start, so that no query looks much past the run's end.
    int good = start + 1;
    int bad = limit + 1;
    int end = good;
    if (!uniform(*this, start, end, limit, mask))
        return good; // cannot happen: one character is always uniform
    good = end;
    // A failed probe bounds the run at the probe asked for, a passed one at the end selected.
    for (int step = 1; good < limit; step *= 2) {
        const int probe = std::min(good + step, limit);
        int selected = probe;
        if (!uniform(*this, good - 1, selected, limit, mask)) {
            bad = probe;
            break;
        }
        good = selected;
    }
    if (good >= limit)
        return limit;
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        int selected = mid;
        if (uniform(*this, good - 1, selected, limit, mask))
            good = selected;
        else
            bad = mid;
    }
    return good;
}

int uniformRunEnd(RichText &doc, int start, int limit, AttributeMask mask)
{
    return doc.runEnd(start, limit, mask);
}

} // namespace kiv::core
