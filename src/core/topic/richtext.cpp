#include "richtext.h"

namespace kiv::core {
namespace {

bool uniform(RichText &doc, int start, int end, const AttributeMask &mask)
{
    doc.setSelection(start, end - start);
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
    if (uniform(doc, start, limit, mask))
        return limit;
    // [start, good) is known uniform, [start, bad) known not. A window that overlaps the known
    // part by one character decides for the whole, and only looks at the new characters.
    int good = start + 1;
    int bad = limit;
    for (int step = 1;; step *= 2) {
        const int probe = good + step;
        if (probe >= bad)
            break;
        if (!uniform(doc, good - 1, probe, mask)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        if (uniform(doc, good - 1, mid, mask))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

} // namespace kiv::core
