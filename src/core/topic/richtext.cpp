#include "richtext.h"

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

int uniformRunEnd(RichText &doc, int start, int limit, AttributeMask mask)
{
    if (limit - start <= 1)
        return limit;
    // Most paragraphs are one run: try the whole stretch first.
    int end = limit;
    if (uniform(doc, start, end, limit, mask))
        return limit;
    // [start, good) is known uniform, [start, bad) known not. A window that overlaps the known
    // part by one character decides for the whole, and only looks at the new characters.
    int good = start + 1;
    int bad = limit;
    if (good < limit) {
        end = good;
        if (!uniform(doc, start, end, limit, mask))
            return good; // cannot happen: one character is always uniform
        good = end;
    }
    // A failed probe bounds the run at the probe asked for, a passed one at the end selected.
    for (int step = 1;; step *= 2) {
        const int probe = good + step;
        if (probe >= bad)
            break;
        int selected = probe;
        if (!uniform(doc, good - 1, selected, limit, mask)) {
            bad = probe;
            break;
        }
        good = selected;
    }
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        int selected = mid;
        if (uniform(doc, good - 1, selected, limit, mask))
            good = selected;
        else
            bad = mid;
    }
    return good;
}

} // namespace kiv::core
