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
    const MarkupCut *head = nullptr;
    const MarkupCut *tail = nullptr;
    for (const MarkupCut &cut : before.cuts) {
        const auto paragraph = static_cast<std::size_t>(cut.paragraph);
        if (paragraph <= same)
            head = &cut;
        if (!tail && paragraph + sameEnd >= n0 && paragraph >= same)
            tail = &cut;
    }
    const std::size_t headParagraph = head ? static_cast<std::size_t>(head->paragraph) : 0;
    const std::string_view headText = stored.substr(0, head ? head->end : 0);

    // Each candidate is rendered and converted again; the first that shows as the edit does is
    // stored. Candidates keep as much of the stored text as they can.
    std::vector<std::string> candidates;
    if (tail) {
        const std::size_t tailParagraph = n1 - (n0 - static_cast<std::size_t>(tail->paragraph));
        const std::string_view middle = std::string_view(after.markup)
                                            .substr(after.start(headParagraph),
                                                    after.start(tailParagraph) - after.start(headParagraph));
        // The break that ends the edited part keeps its stored spelling too.
        if (middle.ends_with("<br>"))
            candidates.push_back(std::string(headText) + std::string(middle.substr(0, middle.size() - 4))
                                 + std::string(stored.substr(tail->begin)));
        candidates.push_back(std::string(headText) + std::string(middle) + std::string(stored.substr(tail->end)));
        if (head)
            candidates.push_back(std::string(headText) + after.markup.substr(after.start(headParagraph)));
        candidates.push_back(after.markup.substr(0, after.start(tailParagraph)) + std::string(stored.substr(tail->end)));
    } else if (head) {
        candidates.push_back(std::string(headText) + after.markup.substr(after.start(headParagraph)));
    }
    for (std::string &candidate : candidates) {
        if (show(candidate, request, false).markup == after.markup)
            return std::move(candidate);
    }
    return std::string(edited);
}

} // namespace kiv::core
