#pragma once

#include "core/engine/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv::core {

// An ini file of 8-bit text, read and written by the rules of the classic profile-file functions:
// section and key names match ignoring the case of "a" to "z"; values lose their surrounding
// blanks and one pair of enclosing quotes and are read up to 2,047 bytes; a key written again
// keeps its line; new keys go to the end of their section, new sections to the end of the file.
// Lines this class does not understand are kept as they are.
class IniFile {
public:
    static constexpr std::size_t kMaxValue = 2047;

    // Never fails: anything that is not a section or a key line is carried along untouched.
    static IniFile parse(std::string_view bytes);
    // A missing file is an empty one.
    static std::optional<IniFile> load(const std::string &path, Status *status);
    Status save(const std::string &path) const;
    std::string serialize() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Decimal, or hexadecimal after "$" or "0x"; any other text gives the fallback.
    std::int64_t readInteger(std::string_view section, std::string_view key, std::int64_t fallback) const;
    bool readFlag(std::string_view section, std::string_view key, bool fallback) const;
    // The keys of a section with their values, in file order.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int64_t value);
    void writeFlag(std::string_view section, std::string_view key, bool value);
    void eraseSection(std::string_view section);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        std::string name; // section or key name, trimmed
        std::string text; // the whole line as in the file
    };
    // [first, end) of a section's lines after its header; nullopt when there is no such section.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view section) const;
    static Line parseLine(std::string text);
    static std::string valueOf(const Line &line);

    std::vector<Line> m_lines;
};

} // namespace kiv::core
