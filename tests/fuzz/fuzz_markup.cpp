// Any bytes as topic markup, through the parser and both renderers: the display renderer into
// the memory document and the RTF renderer.
#include "fuzztarget.h"

#include "core/topic/linklist.h"
#include "core/topic/memorydocument.h"
#include "core/topic/rtfrenderer.h"
#include "core/topic/topicrenderer.h"

using namespace kiv::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view markup(reinterpret_cast<const char *>(data), size);
    const CharFormat base{{}, 10, kBlack};
    MemoryDocument doc;
    LinkList links;
    // A request handler that answers every entry-title tag, so that path is taken too.
    const TopicRequestProc request = [](EntryID, std::string &caption, std::string &text) {
        caption = "Titel <B>";
        text = "Text";
    };
    renderTopic(markup, base, doc, &links, request);
    LinkList rtfLinks;
    const std::string rtf = markupToRtf(markup, base, &rtfLinks, request);
    (void)rtf;
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return {"<B>fett</B> und <I>kursiv</I><BR>", "<LI>Punkt</LI><LI>zwei</LI>",
            "<CENTER>Mitte</CENTER><DIV ALIGN=RIGHT>rechts</DIV>",
            "<A HREF=\"http://example.org/\">Netz</A> &amp; &lt; &gt; &quot; &#65;",
            "<H1>Titel</H1><SMALL>klein</SMALL><FOCUS>", "<A HREF=\"12\">Eintrag</A> <B><I>tief</B></I>"};
}
