/*
 * Cuts one record into exactly kTextFieldCount strings in the caller's vector, by fixed widths, by
 * a literal separator, or by a separator with spreadsheet-style double quotes. The vector is
 * resized and each slot is overwritten, so its strings keep their buffers from record to record.
 * splitQuoted and endsInsideQuotes walk a record with the same readQuoted scan. A caller can
 * therefore ask whether a line break falls inside quotes and get the same answer that splitting
 * would give.
 */
#include "fieldsplitter.h"

namespace kiv::core {

void splitFixed(std::string_view record, const FieldWidths &widths, std::vector<std::string> &fields)
{
    fields.resize(kTextFieldCount);
    // Kept signed and wide, so that negative widths can pull the start back without unsigned
    // wrap-around. Example: widths {5, -2, 3, …} on "abcdefgh" give "abcde", then "" with start
    // going back to 3, then "def".
    long long start = 0; // 0-based
    for (int n = 0; n < kTextFieldCount; ++n) {
        const long long width = widths[static_cast<std::size_t>(n)];
        const long long from = start < 0 ? 0 : start;
        std::string &field = fields[static_cast<std::size_t>(n)];
        field.clear();
        // A start past the end gives an empty field, and substr clips a width that runs beyond the
        // record.
        if (width > 0 && from < static_cast<long long>(record.size()))
            field.assign(record.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(width)));
        start += width;
    }
}

void splitSeparated(std::string_view record, std::string_view separator, std::vector<std::string> &fields)
{
    fields.resize(kTextFieldCount);
    std::string_view rest = record;
    for (int n = 0; n < kTextFieldCount; ++n) {
        std::string &field = fields[static_cast<std::size_t>(n)];
        // With no separator, field 1 takes the whole record. Once `rest` is used up, every later
        // field is assigned empty.
        const std::size_t p = separator.empty() ? std::string_view::npos : rest.find(separator);
        if (p == std::string_view::npos) {
            field.assign(rest);
            rest = {};
        } else {
            field.assign(rest.substr(0, p));
            // In the fifth field, whatever follows its separator is left in `rest` and dropped:
            // "a;b;c;d;e;f" ends with "e".
            rest.remove_prefix(p + separator.size());
        }
    }
}

namespace {

// Reads one field from `pos` on; returns the position after its closing quote, or npos when the
// quotes never close. `value` receives the unquoted text.
std::size_t readQuoted(std::string_view record, std::size_t pos, std::string *value)
{
    ++pos; // the opening quote
    // Each quote found either ends the field or, when doubled, adds one quote and skips both. For
    // example, "a""b" yields a"b and returns the position after the last quote.
    while (pos < record.size()) {
        const std::size_t q = record.find('"', pos);
        if (q == std::string_view::npos)
            break;
        if (value)
            value->append(record.substr(pos, q - pos));
        if (q + 1 < record.size() && record[q + 1] == '"') {
            if (value)
                *value += '"';
            pos = q + 2;
            continue;
        }
        return q + 1;
    }
    // With unclosed quotes, the value takes the rest of the record, including any separators and
    // line breaks in it.
    if (value && pos < record.size())
        value->append(record.substr(pos));
    return std::string_view::npos;
}

} // namespace

void splitQuoted(std::string_view record, std::string_view separator, std::vector<std::string> &fields)
{
    fields.resize(kTextFieldCount);
    std::size_t pos = 0;
    bool more = true;
    for (int n = 0; n < kTextFieldCount; ++n) {
        std::string &field = fields[static_cast<std::size_t>(n)];
        field.clear();
        // After the last field, the remaining slots are only cleared.
        if (!more)
            continue;
        // A quote opens a quoted field only as the very first byte of that field.
        if (pos < record.size() && record[pos] == '"') {
            pos = readQuoted(record, pos, &field);
            // An unclosed quote ends the record: this field holds everything after it and the
            // later fields stay empty.
            if (pos == std::string_view::npos) {
                more = false;
                continue;
            }
        }
        // Bytes between a closing quote and the separator stay, as typed.
        const std::size_t p = separator.empty() ? std::string_view::npos : record.find(separator, pos);
        if (p == std::string_view::npos) {
            field.append(record.substr(pos));
            more = false;
        } else {
            field.append(record.substr(pos, p - pos));
            pos = p + separator.size();
        }
    }
}

// Walks the fields as splitQuoted does, without keeping values. It is true only when some field's
// opening quote never closes, and false as soon as no separator follows. Example with ";": a;"b is
// true and a;"b" is false.
bool endsInsideQuotes(std::string_view record, std::string_view separator)
{
    std::size_t pos = 0;
    for (;;) {
        if (pos < record.size() && record[pos] == '"') {
            pos = readQuoted(record, pos, nullptr);
            if (pos == std::string_view::npos)
                return true;
        }
        const std::size_t p = separator.empty() ? std::string_view::npos : record.find(separator, pos);
        if (p == std::string_view::npos)
            return false;
        pos = p + separator.size();
    }
}

} // namespace kiv::core
