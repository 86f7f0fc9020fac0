/*
 * Keeps an ini file as a list of lines. parseLine classifies each line once as a section header, a
 * key line or other text, and keeps its raw text, so serialize writes every line back as read
 * apart from the line ending. Reads go through findSection, which gives the line range after the
 * first matching header, and valueOf, which cuts the value out of the raw text on each call.
 * Writes build a new line with the same parseLine and either replace the first matching key line
 * or insert it into the section. load and save wrap parse and serialize with file access.
 */
#include "inifile.h"

#include "core/engine/asciicase.h"
#include "core/engine/codec.h"
#include "core/engine/safefilewriter.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kiv::core {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are stripped; other control bytes stay part of a name or value.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && compareTextAscii(a, b) == 0; }

// A line break inside a value would end the line and make the rest a line of its own.
std::string oneLine(std::string_view value)
{
    std::string out(value);
    for (char &c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// A sign may come before the "$" or "0x" prefix: "-$10" sets negative, then base 16, reads v = 16
// and returns -16.
std::optional<std::int64_t> parseInteger(std::string_view text)
{
    int base = 10;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // A bare sign or prefix such as "-", "$" or "0x" has no digits and gives nullopt.
    if (text.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    // The whole text must be digits of the base: "12abc", " 5" and a second sign ("--5") all give
    // nullopt.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Hexadecimal values may be written as the 32-bit pattern of a negative number.
    if (base == 16 && v <= 0xFFFFFFFFull && v > 0x7FFFFFFFull)
        return negative ? -static_cast<std::int64_t>(static_cast<std::int32_t>(v))
                        : static_cast<std::int64_t>(static_cast<std::int32_t>(v));
    // Reached by decimal values and by hex values outside 0x80000000..0xFFFFFFFF: "$FFFFFFFF" gave
    // -1 above, while "4294967295" stays 4294967295; "-9223372036854775808" exceeds INT64_MAX and
    // gives nullopt.
    if (v > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

} // namespace

// A line starting with "[" is a section even without "]", its name then running to the end; text
// after "]" is dropped from the name. A ";" line or a line without "=" stays Other and never
// matches a key.
IniFile::Line IniFile::parseLine(std::string text)
{
    Line line;
    const std::string_view body = trim(text);
    if (!body.empty() && body.front() == '[') {
        const std::size_t close = body.find(']');
        line.kind = Kind::Section;
        // The length is close - 1 because the name starts at 1: "[ A ]x" has close = 4, takes " A
        // " and trims it to "A".
        line.name = std::string(trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!body.empty() && body.front() != ';') {
        const std::size_t eq = body.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::Key;
            line.name = std::string(trim(body.substr(0, eq)));
        }
    }
    line.text = std::move(text);
    return line;
}

// Only called for key lines, so an "=" is always there; the value starts after the first one, so
// "a=b=c" gives "b=c". One pair of quotes goes only when both ends hold the same quote; the cut to
// kMaxValue comes last.
std::string IniFile::valueOf(const Line &line)
{
    std::string_view v = line.text;
    v.remove_prefix(v.find('=') + 1);
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, kMaxValue));
}

// A CR, LF or CRLF ends a line; "\n\r" counts as two breaks with an empty line between, and a
// break at the very end adds no empty line.
IniFile IniFile::parse(std::string_view bytes)
{
    IniFile ini;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        ini.m_lines.push_back(parseLine(std::string(bytes.substr(pos, end - pos))));
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return ini;
}

// The status is reset first so that a missing or read file leaves success; an open failure whose
// errno is ENOENT gives an empty IniFile.
std::optional<IniFile> IniFile::load(const std::string &path, Status *status)
{
    if (status)
        *status = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return IniFile{};
        if (status)
            *status = Status::failure("Die Datei \"" + fileSystemText(path) + "\" kann nicht gelesen werden: " + std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Catches read errors while the whole file is copied into memory.
    if (in.bad()) {
        if (status)
            *status = Status::failure("Die Datei \"" + fileSystemText(path) + "\" kann nicht gelesen werden.");
        return std::nullopt;
    }
    return parse(bytes.str());
}

// Every line, the last one too, gets CRLF, whatever breaks the file had.
std::string IniFile::serialize() const
{
    std::string out;
    for (const Line &line : m_lines) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}

Status IniFile::save(const std::string &path) const
{
    SafeFileWriter writer(path);
    // The steps short-circuit, so error() reports the first one that failed.
    if (!writer.open() || !writer.write(serialize()) || !writer.commit())
        return Status::failure("Die Datei \"" + fileSystemText(path) + "\" kann nicht geschrieben werden: " + writer.error());
    return {};
}

// Only the first matching header counts, so a later section of the same name is invisible to
// value, entries and writeString; lines before any header belong to no section.
std::optional<std::pair<std::size_t, std::size_t>> IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section || !sameName(m_lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    // The first matching key wins; later duplicates are ignored.
    for (std::size_t i = range->first; i < range->second; ++i)
        if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, key))
            return valueOf(m_lines[i]);
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    if (auto v = value(section, key))
        return *v;
    return std::string(fallback);
}

std::int64_t IniFile::readInteger(std::string_view section, std::string_view key, std::int64_t fallback) const
{
    const auto v = value(section, key);
    if (!v)
        return fallback;
    // A value that is present but not a number gives the fallback, just as a missing key does.
    return parseInteger(*v).value_or(fallback);
}

bool IniFile::readFlag(std::string_view section, std::string_view key, bool fallback) const
{
    // Any non-zero number is true; text such as "yes" gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    const auto range = findSection(section);
    if (!range)
        return out;
    // Duplicate keys are all listed, with their names as trimmed in the file.
    for (std::size_t i = range->first; i < range->second; ++i)
        if (m_lines[i].kind == Kind::Key)
            out.emplace_back(m_lines[i].name, valueOf(m_lines[i]));
    return out;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // Names are trimmed and freed of line breaks; the value is not trimmed, so reading it back
    // loses its blanks and one pair of quotes, and only its first kMaxValue bytes come back.
    const std::string keyName = oneLine(trim(key));
    Line line = parseLine(keyName + "=" + oneLine(value));
    const auto range = findSection(section);
    if (!range) {
        m_lines.push_back(parseLine("[" + oneLine(trim(section)) + "]"));
        m_lines.push_back(std::move(line));
        return;
    }
    // Starting at the first line puts a key of an empty or all-blank section right after the
    // header. With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, insertAt
    // ends at 2, so the new key goes before the blank line.
    std::size_t insertAt = range->first;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, keyName)) {
            // Only the first matching line is replaced, and it takes the key name as typed now.
            m_lines[i] = std::move(line);
            return;
        }
        // After the last line of the section that is not blank.
        if (!trim(m_lines[i].text).empty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeFlag(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(std::string_view section)
{
    // Repeats because findSection finds only the first match; first - 1 is the header, and its
    // comments and blank lines go with it.
    while (const auto range = findSection(section))
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(range->second));
}

} // namespace kiv::core
