// kiv-tool render, rtf and roundtrip: the topic markup renderers and the converter back to
// markup, on markup read from stdin as Windows-1252 bytes.

#include "command.h"

#include "core/engine/codec.h"
#include "core/topic/linklist.h"
#include "core/topic/markupconverter.h"
#include "core/topic/memorydocument.h"
#include "core/topic/rtfrenderer.h"
#include "core/topic/topicrenderer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace kiv::tool {
namespace {

using core::CharFormat;
using core::LinkList;
using core::MemoryDocument;

constexpr int kMinSize = 1;
constexpr int kMaxSize = 1638; // what a rich-text widget accepts as a point size

std::string readStdin()
{
    std::ios::sync_with_stdio(false);
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

void writeStdout(const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

// Parses "[--size N]"; the default is the panel's usual 10 points.
int parseSize(const std::vector<std::string> &args)
{
    int size = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--size")
            throw ToolError{"unknown argument: " + args[i]};
        if (i + 1 >= args.size())
            throw ToolError{"--size needs a number"};
        const std::string &value = args[++i];
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (ec != std::errc() || end != value.data() + value.size() || size < kMinSize || size > kMaxSize)
            throw ToolError{"--size must be a whole number from " + std::to_string(kMinSize) + " to "
                            + std::to_string(kMaxSize)};
    }
    return size;
}

// As the topic panel shows an entry: no request handler, plain black text of the given size.
void render(const std::string &markup, int size, MemoryDocument &doc, LinkList &links)
{
    renderTopic(markup, CharFormat{{}, size, core::kBlack}, doc, &links, nullptr);
}

std::string hexColor(core::Color c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buf;
}

const char *alignmentName(core::Alignment a)
{
    switch (a) {
    case core::Alignment::Center:
        return "center";
    case core::Alignment::Right:
        return "right";
    default:
        return "left";
    }
}

int runRender(const std::vector<std::string> &args)
{
    const int size = parseSize(args);
    MemoryDocument doc;
    LinkList links;
    render(readStdin(), size, doc, links);

    nlohmann::json out;
    const std::string text = doc.text();
    out["text"] = core::cp1252ToUtf8(text);

    nlohmann::json linkArray = nlohmann::json::array();
    for (const core::Link &l : links.links())
        linkArray.push_back({{"start", l.start}, {"length", l.length}, {"target", core::cp1252ToUtf8(l.target)}});
    out["links"] = std::move(linkArray);

    nlohmann::json runs = nlohmann::json::array();
    const int n = doc.length();
    for (int pos = 0; pos < n;) {
        const int end = core::uniformRunEnd(doc, pos, n, core::AttributeMask{});
        const CharFormat f = doc.formatAt(pos);
        runs.push_back({{"start", pos},
                        {"length", end - pos},
                        {"bold", f.style.bold},
                        {"italic", f.style.italic},
                        {"underline", f.style.underline},
                        {"size", f.size},
                        {"color", hexColor(f.color)}});
        pos = end;
    }
    out["runs"] = std::move(runs);

    nlohmann::json paragraphs = nlohmann::json::array();
    for (int i = 0; i < doc.lineCount(); ++i) {
        doc.setSelection(doc.lineStart(i), 0);
        const core::ParagraphFormat p = doc.paragraphFormat();
        paragraphs.push_back(
            {{"alignment", alignmentName(p.alignment)}, {"bullet", p.numbering == core::Numbering::Bullet}});
    }
    out["paragraphs"] = std::move(paragraphs);

    std::cout << out.dump(2) << '\n';
    return 0;
}

int runRtf(const std::vector<std::string> &args)
{
    if (!args.empty())
        throw ToolError{"rtf takes no arguments"};
    writeStdout(core::markupToRtf(readStdin(), CharFormat{{}, 10, core::kBlack}, nullptr, nullptr));
    return 0;
}

int runRoundtrip(const std::vector<std::string> &args)
{
    const int size = parseSize(args);
    MemoryDocument doc;
    LinkList links;
    render(readStdin(), size, doc, links);
    writeStdout(core::richTextToMarkup(doc, size, &links));
    return 0;
}

CommandRegistration regRender("render", "[--size N] < markup", runRender);
CommandRegistration regRtf("rtf", "< markup", runRtf);
CommandRegistration regRoundtrip("roundtrip", "[--size N] < markup", runRoundtrip);

} // namespace
} // namespace kiv::tool
