// Any bytes as topic markup, shown in the memory document and converted back to markup, twice:
// the converter must cope with whatever the renderer makes of hostile markup.
#include "fuzztarget.h"

#include "core/topic/linklist.h"
#include "core/topic/markupconverter.h"
#include "core/topic/memorydocument.h"
#include "core/topic/topicrenderer.h"

using namespace kiv::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string markup(reinterpret_cast<const char *>(data), size);
    for (int round = 0; round < 2; ++round) {
        MemoryDocument doc;
        LinkList links;
        renderTopic(markup, CharFormat{{}, 10, kBlack}, doc, &links, nullptr);
        markup = richTextToMarkup(doc, 10, &links);
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return {"<B>a</B>b<B>a</B>b", "<LI>siehe <A HREF=\"7\">Fischer</A></LI>",
            "<CENTER><B>Mitte</B></CENTER><BR><DIV ALIGN=RIGHT><I>rechts</I></DIV>",
            "<H1>Kopf</H1>Text<SMALL>klein</SMALL>", "a &lt;b &amp; c&gt;d <U>unter</U>"};
}
