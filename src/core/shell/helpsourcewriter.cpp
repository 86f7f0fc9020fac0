/*
 * Builds the RTF topic file of a book and writes it beside the book file. helpSource starts with a
 * fixed header, appends one topic per entry that is not deleted through appendTopic, and closes
 * the outer group. writeHelpSource derives the path, creates the folder, and writes through
 * SafeFileWriter, whose open, write and commit must all succeed, in that order.
 */
#include "helpsourcewriter.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/engine/safefilewriter.h"
#include "core/engine/systemerror.h"
#include "core/topic/rtfrenderer.h"

#include <filesystem>
#include <system_error>

namespace kiv::core {
namespace {

// The font and colour tables the topics refer to: \f0 for headings and \f1 for body text. The
// colour table starts with an empty entry, which RTF takes as the default colour.
constexpr std::string_view kHeader = "{\\rtf1\\ansi \\deff0\\deflang1024 \r\n"
                                     "{\\fonttbl \r\n"
                                     "{\\f0\\fswiss Arial;}\r\n"
                                     "{\\f1\\fswiss Arial;}\r\n"
                                     "}\r\n"
                                     "{\\colortbl; \r\n"
                                     "\\red0\\green0\\blue0;\r\n"
                                     "}\r\n";

// `position` is the entry's index among all entries, deleted ones included, so each entry keeps
// its own context number. For example, with entry 0 deleted, entries 1 and 2 give topics 1 and 2,
// and topic 1 gets no \page before it.
void appendTopic(std::string &out, const Entry &entry, int position, bool first)
{
    if (!first)
        out += "\\page\r\n";
    out += "#{\\footnote ";
    out += std::to_string(position);
    out += "}\r\n${\\footnote ";
    appendRtfText(out, entry.title);
    out += "}\r\n"
           "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n"
           "\\pard\\plain \\li20\\sb340\\sa120\\sl-320 \\f0\\fs28\\keepn\\b \r\n";
    appendRtfText(out, entry.title);
    // \b0 ends the bold of the heading, and the new \pard\plain resets paragraph and character
    // state for the body text.
    out += "\r\n\\b0 \\par \\pard\\plain \\li20 \\f1\\fs20 \r\n";
    // Size 10, no style, the default colour; without a request handler an entry-title tag
    // writes its digits.
    out += markupToRtf(entry.text, CharFormat{}, nullptr, {});
    out += "\r\n\\par\r\n";
}

} // namespace

std::string helpSourcePath(const std::string &bookFileName)
{
    // For an empty name, parent_path and filename would both be empty and give a bare "help.rtf";
    // the empty result lets writeHelpSource refuse the book instead.
    if (bookFileName.empty())
        return {};
    const std::filesystem::path book(bookFileName);
    return (book.parent_path() / ("help" + book.filename().string() + ".rtf")).string();
}

std::string helpSource(const Book &book)
{
    std::string out(kHeader);
    bool first = true;
    for (int i = 0; i < book.entryCount(); ++i) {
        const Entry &entry = *book.entryAt(i);
        if (entry.deleted)
            continue;
        appendTopic(out, entry, i, first);
        first = false;
    }
    out += "}\r\n";
    return out;
}

Status writeHelpSource(const Book &book)
{
    const std::string path = helpSourcePath(book.fileName);
    auto failure = [&](const std::string &why) {
        // File names are UTF-8 on this system; the message is Windows-1252 like every text.
        return Status::failure("Der Hilfe-Quelltext des Buches \"" + book.name + "\" konnte nicht nach \"" +
                               fileSystemText(path) + "\" geschrieben werden: " + why);
    };
    if (path.empty())
        return Status::failure("Das Buch \"" + book.name + "\" hat noch keine Datei; es muss zuerst gespeichert werden.");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no folder part, and then nothing is created.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return failure(systemErrorText(ec));
    }
    SafeFileWriter out(path);
    if (!out.open() || !out.write(helpSource(book)) || !out.commit())
        return failure(out.error());
    return {};
}

} // namespace kiv::core
