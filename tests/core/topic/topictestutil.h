#pragma once

// Readable pictures of a rendered document for the topic tests.

#include "core/topic/linklist.h"
#include "core/topic/markupconverter.h"
#include "core/topic/memorydocument.h"
#include "core/topic/topicrenderer.h"

#include <string>

namespace kiv::topictest {

inline constexpr core::CharFormat kBaseFont{{}, 10, core::kBlack};

// The text with each change of character format marked as {b,i,u,+2,blue}; "{}" marks the
// return to the base format. Paragraph breaks show as "|".
inline std::string annotate(const core::MemoryDocument &doc)
{
    const std::string text = doc.text();
    std::string out;
    std::string current;
    for (int i = 0; i < doc.length(); ++i) {
        const core::CharFormat f = doc.formatAt(i);
        std::string key;
        auto add = [&](const std::string &part) { key += (key.empty() ? "" : ",") + part; };
        if (f.style.bold)
            add("b");
        if (f.style.italic)
            add("i");
        if (f.style.underline)
            add("u");
        if (f.size != kBaseFont.size)
            add((f.size > kBaseFont.size ? "+" : "") + std::to_string(f.size - kBaseFont.size));
        if (f.color == core::kBlue)
            add("blue");
        else if (f.color == core::kRed)
            add("red");
        else if (!(f.color == core::kBlack))
            add("color");
        if (key != current)
            out += "{" + key + "}";
        current = key;
        if (text[i] == '\r' && i + 1 < doc.length() && text[i + 1] == '\n') {
            out += '|';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One letter per paragraph, L, C or R, with "*" for a bullet: "L C* L".
inline std::string paragraphs(core::MemoryDocument &doc)
{
    std::string out;
    for (int i = 0; i < doc.lineCount(); ++i) {
        doc.setSelection(doc.lineStart(i), 0);
        const core::ParagraphFormat p = doc.paragraphFormat();
        if (!out.empty())
            out += ' ';
        out += p.alignment == core::Alignment::Center ? 'C' : p.alignment == core::Alignment::Right ? 'R' : 'L';
        if (p.numbering == core::Numbering::Bullet)
            out += '*';
    }
    return out;
}

// As the topic panel shows an entry.
inline void show(core::MemoryDocument &doc, const std::string &markup, core::LinkList *links = nullptr,
                 const core::TopicRequestProc &request = nullptr)
{
    core::renderTopic(markup, kBaseFont, doc, links, request);
}

// Render as the panel does, then convert back.
inline std::string roundTrip(const std::string &markup, const core::TopicRequestProc &request = nullptr)
{
    core::MemoryDocument doc;
    core::LinkList links;
    show(doc, markup, &links, request);
    return core::richTextToMarkup(doc, kBaseFont.size, &links);
}

} // namespace kiv::topictest
