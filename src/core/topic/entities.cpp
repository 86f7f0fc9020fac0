/*
 * Recognises the four named entities at a given "&" in any letter case, and decodes a whole string
 * by replacing each one it finds; any other "&" sequence is left as it stands.
 */
#include "entities.h"

#include "core/engine/asciicase.h"

namespace kiv::core {
namespace {

struct Entity {
    std::string_view name; // upper case, with the closing ";"
    char character;
};

constexpr Entity kEntities[] = {{"NBSP;", ' '}, {"LT;", '<'}, {"GT;", '>'}, {"AMP;", '&'}};

} // namespace

std::size_t entityAt(std::string_view text, std::size_t pos, char *decoded)
{
    if (pos >= text.size() || text[pos] != '&')
        return 0;
    const std::string_view rest = text.substr(pos + 1);
    for (const Entity &e : kEntities) {
        if (rest.size() < e.name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; same && i < e.name.size(); ++i)
            same = upperAscii(rest[i]) == e.name[i];
        if (same) {
            if (decoded)
                *decoded = e.character;
            return e.name.size() + 1;
        }
    }
    return 0;
}

std::string decodeEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        char c = 0;
        const std::size_t len = entityAt(text, amp, &c);
        if (len == 0)
            continue;
        out.append(text.substr(done, amp - done));
        out += c;
        done = amp + len;
        // The search resumes right after the entity, so decoded output is never read again:
        // "&amp;lt;" becomes "&lt;", not "<".
        amp = done - 1;
    }
    out.append(text.substr(done));
    return out;
}

} // namespace kiv::core
