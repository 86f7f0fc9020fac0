/*
 * Builds the rows of linking entries for one target. The index gives the source entries, and each
 * source's text is scanned again until the first word that links to the target. A plain-text
 * excerpt is then cut around that word. The linker is thread_local, so each calling thread keeps
 * its own across calls. A source whose book or entry is no longer found is skipped. A source in
 * which the scan meets no mention still gets a row, with the word and excerpt left empty.
 */
#include "backlinkrows.h"

#include "backlinkindex.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "core/topic/entities.h"

#include <cctype>

namespace kiv::core {
namespace {

constexpr std::size_t kContext = 40; // characters of plain text on either side of the word

// Only the tag name counts: up to eight letters after an optional slash, compared in upper case.
// So <b>, </B> and <Font color=...> are all inline.
bool isInlineTag(std::string_view markup, std::size_t lt)
{
    std::size_t at = lt + 1;
    if (at < markup.size() && markup[at] == '/')
        ++at;
    std::string name;
    while (at < markup.size() && name.size() < 8 && std::isalpha(static_cast<unsigned char>(markup[at])))
        name += upperAscii(markup[at++]);
    return name == "B" || name == "I" || name == "U" || name == "A" || name == "FONT";
}

// The text between tags, entities decoded, every run of white space one blank.
std::string plainText(std::string_view markup)
{
    std::string text;
    bool inTag = false;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            // Inline tags run on within the words; any other tag (line break, heading, list item,
            // paragraph) parts them.
            if (!isInlineTag(markup, i) && (text.empty() || text.back() != ' '))
                text += ' ';
            continue;
        }
        char decoded = 0;
        if (c == '&') {
            if (const std::size_t length = entityAt(markup, i, &decoded)) {
                // A decoded non-breaking space becomes a plain blank.
                text += decoded == '\xA0' ? ' ' : decoded;
                // The loop's own increment steps past the entity's last character.
                i += length - 1;
                continue;
            }
        }
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            // A blank at either end stays: it parts the excerpt from the marked word.
            if (text.empty() || text.back() != ' ')
                text += ' ';
        } else {
            text += c;
        }
    }
    return text;
}

// The scan callback fills this in. start stays npos when the target is not met in the text.
struct FirstMention {
    EntryID target;
    std::size_t start = std::string_view::npos;
    std::size_t end = 0;
};

} // namespace

std::vector<BacklinkRow> backlinkRows(const Lexicon &lexicon, const BacklinkIndex &index, EntryID target)
{
    std::vector<BacklinkRow> rows;
    thread_local AutoLinker linker(AutoLinker::IndexUse::Always);
    for (const EntryID source : index.sourcesOf(target)) {
        const Book *book = lexicon.bookOf(source);
        const Entry *entry = book ? book->entryById(source) : nullptr;
        if (!entry)
            continue;
        BacklinkRow row;
        row.source = source;
        row.symbol = book->symbol;
        row.bookName = book->name;
        row.title = entry->title;
        FirstMention first{target};
        linker.scan(
            lexicon, *book, source, entry->text,
            [](void *context, std::size_t start, std::size_t end, EntryID found) {
                auto &f = *static_cast<FirstMention *>(context);
                if (found != f.target)
                    return true;
                f.start = start;
                f.end = end;
                // Unlike the true returned for other targets, false here is returned at the first
                // hit, so start and end keep the first mention.
                return false;
            },
            &first);
        if (first.start != std::string_view::npos) {
            const std::string_view text = entry->text;
            row.word = text.substr(first.start, first.end - first.start);
            // A window of markup wide enough for the context once the tags are gone.
            const std::size_t from = first.start > kContext * 4 ? first.start - kContext * 4 : 0;
            std::string before = plainText(text.substr(from, first.start - from));
            std::string after = plainText(text.substr(first.end, kContext * 4));
            // Example: a 55-character before keeps its last 40 characters. It then drops
            // everything up to its first blank so that it starts on a whole word, and gets a
            // leading "...". The word cut is skipped when the only blank is the last character,
            // since that blank parts the excerpt from the word.
            if (before.size() > kContext) {
                before.erase(0, before.size() - kContext);
                const std::size_t blank = before.find(' ');
                if (blank != std::string::npos && blank + 1 < before.size())
                    before.erase(0, blank + 1);
                before.insert(0, "...");
            }
            if (after.size() > kContext) {
                after.resize(kContext);
                // after is cut to 40 characters and then back to its last blank, so it ends on a
                // whole word. A blank at position 0 is left alone, because it parts the word from
                // the excerpt.
                const std::size_t blank = after.rfind(' ');
                if (blank != std::string::npos && blank > 0)
                    after.resize(blank);
                after += "...";
            }
            row.before = std::move(before);
            row.after = std::move(after);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace kiv::core
