/*
 * Converts between a core::Book and the JSON that the tool prints and reads, and translates text
 * between UTF-8 and Windows-1252 on the way. bookToJson writes the header fields and then every
 * entry into an ordered object, giving each parent as the list position of its entry.
 * parseBookJson parses the input and tracks the keys of every open object, so a repeated key is an
 * error. bookFromJson copies header values into the book as it reads them. It checks every entry's
 * keys, types, ranges, parent positions and parent chains into EntryFields, and it adds entries to
 * the book only once all of those checks have passed. The argument helpers throw ToolError before
 * a command does any work.
 */
#include "bookjson.h"

#include "command.h"
#include "core/engine/book.h"
#include "core/engine/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace kiv::tool {

using core::Book;
using core::Entry;

std::string toUtf8(std::string_view cp1252) { return core::cp1252ToUtf8(cp1252); }

namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte, so a scan always moves on.
std::size_t sequenceLength(unsigned char lead)
{
    // Lead bytes 0xF0 and above give 4, 0xE0 to 0xEF give 3 and 0xC0 to 0xDF give 2. ASCII bytes
    // and continuation bytes 0x80 to 0xBF fall through to 1.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Describes the first character of `utf8` that has no Windows-1252 form, for the error message.
std::string firstUnencodable(std::string_view utf8)
{
    // Each sequence goes alone through the same converter that toCp1252 uses, so the first one
    // flagged here is the one that made the whole text lossy.
    for (std::size_t pos = 0; pos < utf8.size();) {
        // The min clamps a sequence that is cut off at the end. In a 5-byte text with lead 0xE2 at
        // position 4, the length 3 becomes 1, so substr never claims bytes past the end.
        std::size_t len = std::min(sequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
        std::string_view seq = utf8.substr(pos, len);
        bool lossless = true;
        core::utf8ToCp1252(seq, '?', &lossless);
        if (!lossless) {
            char buf[96];
            // %.*s prints exactly seq.size() bytes, because the view is not NUL-terminated. The
            // buffer holds the fixed words, at most 4 bytes of the sequence and the position.
            std::snprintf(buf, sizeof buf, "the character \"%.*s\" at byte %zu", static_cast<int>(seq.size()),
                          seq.data(), pos);
            // An invalid sequence cannot be quoted back as text.
            bool valid = len > 1 || static_cast<unsigned char>(seq[0]) < 0x80;
            // A lone byte of 0x80 or above, such as a stray continuation byte, arrives here with
            // len 1 and is reported by its position only.
            return valid ? std::string(buf) : "invalid UTF-8 at byte " + std::to_string(pos);
        }
        pos += len;
    }
    // Reached only when no single sequence is lossy on its own, so the caller's message still
    // reads as a sentence.
    return "a character";
}

// Builds the path that entry errors use. Index 3 and key "title" give entries[3].title.
std::string fieldName(std::size_t index, const char *key)
{
    return "entries[" + std::to_string(index) + "]." + key;
}

// Returns null when the key is absent, and callers treat that as keeping the default. Otherwise it
// returns a pointer into object that is valid for as long as object lives.
const Json *member(const Json &object, const char *key)
{
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The text is converted before the NUL check, so a character that cannot be encoded and an
// embedded NUL are both reported against field.
std::string stringOf(const Json &value, const std::string &field)
{
    if (!value.is_string())
        throw ToolError{field + ": expected a string, got " + value.type_name()};
    std::string text = toCp1252(value.get_ref<const std::string &>(), field);
    // Book files end every field with a NUL byte, so a NUL inside would cut the record apart.
    if (text.find('\0') != std::string::npos)
        throw ToolError{field + ": contains a NUL character, which a book file cannot hold"};
    return text;
}

// Only JSON true and false pass. A 0 or a "yes" fails rather than being converted.
bool boolOf(const Json &value, const std::string &field)
{
    if (!value.is_boolean())
        throw ToolError{field + ": expected true or false, got " + value.type_name()};
    return value.get<bool>();
}

// The value is returned only once it fits between low and high, so the callers' casts to int32
// cannot overflow for the ranges they pass.
std::int64_t intOf(const Json &value, const std::string &field, std::int64_t low, std::int64_t high)
{
    if (!value.is_number_integer())
        throw ToolError{field + ": expected an integer, got " + value.type_name()};
    // An unsigned value is compared as uint64 against high, so 18446744073709551615 is not read as
    // a negative int64. A signed value is checked against both bounds.
    bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                                              : value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
    if (!inRange)
        throw ToolError{field + ": " + value.dump() + " is outside " + std::to_string(low) + " to " +
                        std::to_string(high)};
    return value.get<std::int64_t>();
}

// where is prefixed as given, so callers pass "" at the top level or "entries[i]: " with its own
// separator. The first unknown key in object order is the one reported.
void rejectUnknownKeys(const Json &object, std::initializer_list<const char *> known, const std::string &where)
{
    for (const auto &item : object.items()) {
        bool found = false;
        for (const char *key : known)
            found = found || item.key() == key;
        if (!found)
            throw ToolError{where + "unknown key \"" + item.key() + "\""};
    }
}

// Holds the checked values of one entry between validation and building, so that every entry is
// checked before any is added. parent is a list position, not an entry id.
struct EntryFields {
    std::string title;
    std::string text;
    bool heading = false;
    bool deleted = false;
    std::optional<std::size_t> parent;
};

// A parent chain that returns to where it started would make the entry tree endless.
void rejectParentCycles(const std::vector<EntryFields> &fields)
{
    // Each entry's parent chain is walked at most once. OnPath marks the chain of the current walk
    // and Done marks entries whose chain is already known to end, so the check is linear in the
    // number of entries.
    enum : std::uint8_t { Unseen, OnPath, Done };
    std::vector<std::uint8_t> state(fields.size(), Unseen);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < fields.size(); ++start) {
        std::size_t at = start;
        path.clear();
        for (;;) {
            // Reaching a Done entry reuses an earlier walk, whose chain ended without a loop.
            if (state[at] == Done)
                break;
            // Meeting OnPath again means the chain closed on itself. Starting at 0 with the chain
            // 0→1→2→0, the error names entries[0].
            if (state[at] == OnPath)
                throw ToolError{fieldName(at, "parent") + ": the parent chain of this entry leads back to it"};
            state[at] = OnPath;
            path.push_back(at);
            if (!fields[at].parent)
                break;
            at = *fields[at].parent;
        }
        // The path is marked Done only after the walk ends. Marking it earlier would hide a loop
        // that leads back into it.
        for (std::size_t p : path)
            state[p] = Done;
    }
}

} // namespace

// '?' is used as the replacement only to learn whether the conversion is lossless. Any replacement
// turns the whole value into an error instead of a stored '?'.
std::string toCp1252(std::string_view utf8, std::string_view field)
{
    bool lossless = true;
    std::string bytes = core::utf8ToCp1252(utf8, '?', &lossless);
    if (!lossless)
        throw ToolError{std::string(field) + ": " + firstUnencodable(utf8) + " has no Windows-1252 form"};
    return bytes;
}

// keysOfOpenObjects holds one list of seen keys for each object that is currently open. A list is
// pushed at object_start and popped at object_end, so the same key in sibling or nested objects is
// not a duplicate.
Json parseBookJson(const std::string &input)
{
    std::vector<std::vector<std::string>> keysOfOpenObjects;
    std::string duplicate;
    bool found = false;
    auto watch = [&](int, Json::parse_event_t event, Json &parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            keysOfOpenObjects.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            if (!keysOfOpenObjects.empty())
                keysOfOpenObjects.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!keysOfOpenObjects.empty() && parsed.is_string()) {
                std::vector<std::string> &keys = keysOfOpenObjects.back();
                const std::string &key = parsed.get_ref<const std::string &>();
                // Only the first duplicate is remembered. Parsing still runs to the end, so a
                // syntax error later in the input takes precedence.
                if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                    if (!found)
                        duplicate = key;
                    found = true;
                } else {
                    keys.push_back(key);
                }
            }
            break;
        default:
            break;
        }
        // Returning true keeps every element, because the callback only observes.
        return true;
    };
    Json json;
    try {
        json = Json::parse(input, watch);
    } catch (const Json::parse_error &e) {
        throw ToolError{std::string("the input is not valid JSON: ") + e.what()};
    }
    // Checked only after a successful parse, so malformed JSON is reported before a duplicate key.
    if (found)
        throw ToolError{"duplicate key \"" + duplicate + "\": each key may appear only once in an object"};
    return json;
}

// The check is textual, so "books/" is rejected without looking at the file system.
void requireFileArgument(const std::string &value, const char *name, const char *usage)
{
    if (value.empty())
        throw ToolError{std::string(usage) + "\n" + name + " must not be empty"};
    if (value.back() == '/')
        throw ToolError{std::string(usage) + "\n" + name + ": \"" + value + "\" names a folder, not a file"};
}

void requireFolderArgument(const std::string &value, const char *name, const char *usage)
{
    if (value.empty())
        throw ToolError{std::string(usage) + "\n" + name + " must not be empty"};
}

// The error_code overload does not throw. Any failure to read the status gives a status that
// exists() rejects, so an unreadable path is also reported as "no such file".
void requireFile(const std::string &path)
{
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw ToolError{path + ": no such file"};
    if (!std::filesystem::is_regular_file(status))
        throw ToolError{path + ": not a regular file"};
}

Json bookToJson(const Book &book)
{
    // ordered_json keeps this insertion order in the output. Text fields are converted from
    // Windows-1252, while numbers and flags pass through unchanged.
    Json out = Json::object();
    out["name"] = toUtf8(book.name);
    out["category"] = toUtf8(book.category);
    out["updateUrl"] = toUtf8(book.updateUrl);
    out["publishTarget"] = toUtf8(book.publishTarget);
    out["symbol"] = book.symbol;
    out["version"] = book.version;
    out["formatVersion"] = book.formatVersion;
    out["linkIntra"] = book.linkIntra;
    out["linkIn"] = book.linkIn;
    out["linkOut"] = book.linkOut;
    out["authorCopy"] = book.authorCopy;
    out["mayExport"] = book.mayExport;
    out["mayChange"] = book.mayChange;
    out["mayCopy"] = book.mayCopy;
    out["spareFlag"] = book.spareFlag;
    out["structured"] = book.structured;
    out["damaged"] = book.damaged;

    Json entries = Json::array();
    for (const auto &entry : book.entries()) {
        Json e = Json::object();
        e["title"] = toUtf8(entry->title);
        e["text"] = toUtf8(entry->text);
        e["heading"] = entry->isHeading;
        const core::StructEntry *s = core::asStruct(*entry);
        // A parent id of 0 is written as null. A nonzero id in a structured book becomes a list
        // position through indexOfId, which is the form bookFromJson reads back.
        if (book.structured && s && s->parent != 0)
            e["parent"] = book.indexOfId(s->parent);
        else
            e["parent"] = nullptr;
        // The key appears only when the entry is deleted, and bookFromJson reads a missing key as
        // false.
        if (entry->deleted)
            e["deleted"] = true;
        entries.push_back(std::move(e));
    }
    out["entries"] = std::move(entries);
    return out;
}

void bookFromJson(const Json &json, Book &book)
{
    if (!json.is_object())
        throw ToolError{std::string("expected a JSON object for the book, got ") + json.type_name()};
    // The prefix is empty because top-level keys carry no path.
    rejectUnknownKeys(json,
                      {"name", "category", "updateUrl", "publishTarget", "symbol", "version", "formatVersion",
                       "linkIntra", "linkIn", "linkOut", "authorCopy", "mayExport", "mayChange", "mayCopy",
                       "spareFlag", "structured", "damaged", "entries"},
                      "");

    // These lambdas change a field only when its key is present, and they use the key itself as
    // the field name in errors.
    auto text = [&](const char *key, std::string &field) {
        if (const Json *v = member(json, key))
            field = stringOf(*v, key);
    };
    auto flag = [&](const char *key, bool &field) {
        if (const Json *v = member(json, key))
            field = boolOf(*v, key);
    };
    text("name", book.name);
    text("category", book.category);
    text("updateUrl", book.updateUrl);
    text("publishTarget", book.publishTarget);
    // The library pane has pictures for the symbols 0 to 5 only.
    if (const Json *v = member(json, "symbol"))
        book.symbol = static_cast<std::int32_t>(intOf(*v, "symbol", 0, 5));
    // Major and minor must each fit a byte to survive the version text of the book file.
    if (const Json *v = member(json, "version"))
        book.version = static_cast<std::int32_t>(intOf(*v, "version", 0, 0xFFFF));
    // The writer always stores format 1.00 and the damaged flag belongs to a read; both are accepted
    // so that a dump can be fed back, and checked only for their type.
    if (const Json *v = member(json, "formatVersion"))
        intOf(*v, "formatVersion", 0, std::numeric_limits<std::int32_t>::max());
    if (const Json *v = member(json, "damaged"))
        boolOf(*v, "damaged");
    flag("linkIntra", book.linkIntra);
    flag("linkIn", book.linkIn);
    flag("linkOut", book.linkOut);
    flag("authorCopy", book.authorCopy);
    flag("mayExport", book.mayExport);
    flag("mayChange", book.mayChange);
    flag("mayCopy", book.mayCopy);
    flag("spareFlag", book.spareFlag);
    flag("structured", book.structured);

    // A missing entries key adds no entries. A null or any other non-list value is an error.
    const Json *list = member(json, "entries");
    if (!list)
        return;
    if (!list->is_array())
        throw ToolError{std::string("entries: expected a list, got ") + list->type_name()};
    // Checked before fields is allocated, so a list that is too long fails before anything is
    // built.
    if (list->size() > static_cast<std::size_t>(core::kMaxEntriesPerBook))
        throw ToolError{"entries: " + std::to_string(list->size()) + " entries, a book holds at most " +
                        std::to_string(core::kMaxEntriesPerBook)};

    // fields has one slot per list item with the same index, so a parent position indexes fields
    // directly.
    std::vector<EntryFields> fields(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json &item = (*list)[i];
        std::string where = "entries[" + std::to_string(i) + "]";
        if (!item.is_object())
            throw ToolError{where + ": expected an object, got " + item.type_name()};
        rejectUnknownKeys(item, {"title", "text", "heading", "parent", "deleted"}, where + ": ");
        EntryFields &out = fields[i];
        if (const Json *v = member(item, "title"))
            out.title = stringOf(*v, fieldName(i, "title"));
        if (const Json *v = member(item, "text"))
            out.text = stringOf(*v, fieldName(i, "text"));
        if (const Json *v = member(item, "heading"))
            out.heading = boolOf(*v, fieldName(i, "heading"));
        if (const Json *v = member(item, "deleted"))
            out.deleted = boolOf(*v, fieldName(i, "deleted"));
        // An absent key and null both mean no parent.
        if (const Json *v = member(item, "parent"); v && !v->is_null()) {
            std::string field = fieldName(i, "parent");
            // This uses book.structured as it was set from the header above, so parents are
            // accepted only if the book is structured at this point.
            if (!book.structured)
                throw ToolError{field + ": only the entries of a structured book have parents"};
            if (!v->is_number_integer())
                throw ToolError{field + ": expected a list position or null, got " + v->type_name()};
            // Signed and unsigned values are checked separately, so -1 fails before any size
            // comparison. With 4 entries, positions 0 to 3 pass and 4 fails.
            if (v->is_number_unsigned() ? v->get<std::uint64_t>() >= list->size()
                                        : v->get<std::int64_t>() < 0 ||
                                              static_cast<std::uint64_t>(v->get<std::int64_t>()) >= list->size())
                throw ToolError{field + ": " + v->dump() + " is not a position in the list of " +
                                std::to_string(list->size()) + " entries"};
            out.parent = v->get<std::size_t>();
            // A direct self-parent gets its own message here, and longer loops are left to
            // rejectParentCycles.
            if (*out.parent == i)
                throw ToolError{field + ": an entry cannot be its own parent"};
        }
    }
    // This runs after every item has been read, because a parent may come later in the list than
    // its child.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The writer stores a parent by its position among the written entries; a deleted parent has none.
        if (fields[i].parent && !fields[i].deleted && fields[*fields[i].parent].deleted)
            throw ToolError{fieldName(i, "parent") + ": the parent entry " + std::to_string(*fields[i].parent) +
                            " is deleted but this entry is not"};
    }
    // Runs once every parent is known to be in range, because the walk indexes fields by parent.
    rejectParentCycles(fields);

    // Entries are built in list order only after every check has passed. The parent position
    // becomes an id through idOfIndex.
    for (EntryFields &item : fields) {
        std::unique_ptr<Entry> entry = book.makeEntry();
        entry->title = std::move(item.title);
        entry->text = std::move(item.text);
        entry->isHeading = item.heading;
        entry->deleted = item.deleted;
        if (item.parent)
            core::asStruct(*entry)->parent = book.idOfIndex(static_cast<int>(*item.parent));
        // A refusal from the book ends the fill and its Windows-1252 message is converted for the
        // error. Entries added before it stay in the book.
        if (core::Status status = book.addEntry(std::move(entry)); !status)
            throw ToolError{toUtf8(status.message())};
    }
}

} // namespace kiv::tool
