#include "editmerge.h"

#include "linklist.h"
#include "markupconverter.h"
#include "memorydocument.h"
#include "topicrenderer.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kiv::core {
namespace {

// Any size does: the converter only compares sizes with the base size.
constexpr CharFormat kFont{{}, 10, kBlack};

// A text as the display shows it, seen through the converter: the markup of every paragraph.
struct Shown {
    std::string markup;
    std::vector<std::size_t> ends; // per paragraph, the end of its markup
    std::vector<MarkupCut> cuts;   // of the text shown, when asked for

    std::size_t count() const { return ends.size(); }
    std::size_t start(std::size_t paragraph) const { return paragraph == 0 ? 0 : ends[paragraph - 1]; }
    std::string_view paragraph(std::size_t i) const
    {
        return std::string_view(markup).substr(start(i), ends[i] - start(i));
    }
};

Shown show(std::string_view markup, const TopicRequestProc &request, bool withCuts)
{
    Shown shown;
    MemoryDocument doc(kFont);
    LinkList links;
    renderTopic(markup, kFont, doc, &links, request, withCuts ? &shown.cuts : nullptr);
    shown.markup = richTextToMarkup(doc, kFont.size, &links, &shown.ends);
    return shown;
}

} // namespace

std::string mergeEdit(std::string_view stored, std::string_view edited, const TopicRequestProc &request)
{
    if (stored == edited)
        return std::string(stored);
    const Shown before = show(stored, request, true);
    const Shown after = show(edited, request, false);
    if (before.markup == after.markup)
        return std::string(stored); // nothing the display shows has changed

    // The paragraphs the edit left alone, at the start and at the end.
    const std::size_t n0 = before.count();
    const std::size_t n1 = after.count();
    std::size_t same = 0;
    while (same < n0 && same < n1 && before.paragraph(same) == after.paragraph(same))
        ++same;
    std::size_t sameEnd = 0;
    while (sameEnd < n0 - same && sameEnd < n1 - same
           && before.paragraph(n0 - 1 - sameEnd) == after.paragraph(n1 - 1 - sameEnd))
        ++sameEnd;

    // The stored text can only be cut at its breaks outside every element: the last one within
    // the untouched start, the first one that opens the untouched end.
    const std::vector<MarkupCut> &cuts = before.cuts;
    const MarkupCut *head = nullptr;
    std::size_t tail = cuts.size();
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const auto paragraph = static_cast<std::size_t>(cuts[i].paragraph);
        if (paragraph <= same)
            head = &cuts[i];
        if (tail == cuts.size() && paragraph + sameEnd >= n0 && paragraph >= same)
            tail = i;
    }
    const std::size_t headParagraph = head ? static_cast<std::size_t>(head->paragraph) : 0;
    const std::string_view headText = stored.substr(0, head ? head->end : 0);
    // The paragraph of the edited text that a stored cut opens.
    const auto editedParagraph = [&](const MarkupCut &cut) {
        return n1 - (n0 - static_cast<std::size_t>(cut.paragraph));
    };

    // Each candidate is rendered and converted again; the first that shows as the edit does is
    // stored. They keep as much of the stored text as they can.
    std::string candidate;
    const auto showsAsEdited = [&] { return show(candidate, request, false).markup == after.markup; };
    // A heading brings a break of its own unless a raw line break follows it, so next to one the
    // stored spelling of a break, or even of the empty paragraph after it, may have to give way.
    for (std::size_t t = tail; t < cuts.size() && t < tail + 2; ++t) {
        const std::size_t from = after.start(headParagraph);
        const std::string_view middle =
            std::string_view(after.markup).substr(from, after.start(editedParagraph(cuts[t])) - from);
        if (!middle.empty()) {
            // The break that ends the edited part keeps its stored spelling too.
            const std::string_view withoutBreak =
                middle.ends_with("<br>") ? middle.substr(0, middle.size() - 4) : middle;
            candidate = std::string(headText) + std::string(withoutBreak) + std::string(stored.substr(cuts[t].begin));
            if (showsAsEdited())
                return candidate;
        }
        candidate = std::string(headText) + std::string(middle) + std::string(stored.substr(cuts[t].end));
        if (showsAsEdited())
            return candidate;
    }
    if (head) {
        candidate = std::string(headText) + after.markup.substr(after.start(headParagraph));
        if (showsAsEdited())
            return candidate;
    }
    if (tail < cuts.size()) {
        candidate = after.markup.substr(0, after.start(editedParagraph(cuts[tail])))
                    + std::string(stored.substr(cuts[tail].end));
        if (showsAsEdited())
            return candidate;
    }
    return std::string(edited);
}

} // namespace kiv::core
