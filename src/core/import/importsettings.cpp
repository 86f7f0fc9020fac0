/*
 * Stores named import settings in an IniFile and reads them back. A directory section maps decimal
 * numbers to setting names, and each setting has its own section named after the directory section
 * plus its number. Saving finds or allocates the number, erases that section and rewrites it.
 * Loading reads every key with a default, so a missing key gives the default rather than an error.
 * readImportSettingsBytes loads each setting listed in a parsed file. Key and value spellings such
 * as "Seperator" are compared literally when loading, so existing files depend on them.
 */
#include "importsettings.h"

#include "core/engine/asciicase.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace kiv::core {
namespace {

// Number 3 gives kImportSettingsSection followed by "3".
std::string sectionOf(int number) { return std::string(kImportSettingsSection) + std::to_string(number); }

// keyOf("ColsWidth", 2) gives "ColsWidth2"; the per-field keys are numbered from 1.
std::string keyOf(const char *key, int n) { return key + std::to_string(n); }

// The directory's keys are plain decimal numbers.
bool parseNumber(const std::string &text, int &number)
{
    // from_chars accepts no leading '+' or blank. "-1" parses but fails the sign check, "12a"
    // fails the end check, and values beyond int fail with result_out_of_range.
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size() && number >= 0;
}

} // namespace

const SettingsDirectory::Item *SettingsDirectory::find(std::string_view name) const
{
    // A name matches when its length is equal and compareTextAscii returns 0. With duplicate names
    // the first item wins.
    for (const Item &item : items)
        if (item.name.size() == name.size() && compareTextAscii(item.name, name) == 0)
            return &item;
    return nullptr;
}

SettingsDirectory readSettingsDirectory(const IniFile &ini)
{
    SettingsDirectory dir;
    // A single bad key voids the whole directory: the items are cleared, so save refuses to write
    // and load finds nothing.
    for (const auto &[key, value] : ini.entries(kImportSettingsSection)) {
        SettingsDirectory::Item item;
        if (!parseNumber(key, item.number)) {
            dir.status = Status::failure("Die gespeicherten Import-Einstellungen k\xF6nnen nicht gelesen werden: "
                                         "Im Abschnitt [ImportSettings] der Datei kiv.ini ist der Schl\xFCssel \"" +
                                         key + "\" keine Zahl.");
            dir.items.clear();
            return dir;
        }
        item.name = value;
        dir.items.push_back(std::move(item));
    }
    return dir;
}

Status saveImportSetting(IniFile &ini, const std::string &name, const ImportSetting &s)
{
    if (name.empty())
        return Status::failure("Eine Einstellung braucht eine Bezeichnung.");
    const SettingsDirectory dir = readSettingsDirectory(ini);
    if (!dir.status)
        return dir.status;
    int number = 0;
    // A known name keeps its number and so its section. A new one takes the smallest free number:
    // {0, 1, 3} gives 2.
    if (const auto *item = dir.find(name)) {
        number = item->number;
    } else {
        std::set<int> used;
        for (const auto &i : dir.items)
            used.insert(i.number);
        while (used.count(number))
            ++number;
    }
    ini.writeString(kImportSettingsSection, std::to_string(number), name);
    const std::string section = sectionOf(number);
    // Erasing first keeps keys from an earlier save, such as conditions or prefixes of fields now
    // empty, from being read back.
    ini.eraseSection(section);

    const TextFormat &f = s.format;
    // A database source stores only RowsMethod and Table here. A text source stores the record and
    // column rules, the quote flag and the charset.
    if (s.database) {
        ini.writeString(section, "RowsMethod", "ADO");
    } else {
        ini.writeString(section, "RowsMethod", f.keywordRecords ? "Keyword" : "Lines");
        if (f.keywordRecords)
            ini.writeString(section, "RowsKeyword", f.keyword);
        ini.writeFlag(section, "RowsIgnoreFirst", f.ignoreFirst);
    }
    if (s.database)
        ini.writeString(section, "Table", s.table);
    if (!s.database) {
        ini.writeString(section, "ColsMethod", f.fixedWidths ? "Fixed" : "Seperator");
        if (!f.fixedWidths)
            ini.writeString(section, "ColsSeperator", f.separator);
        else
            for (int n = 1; n <= kTextFieldCount; ++n)
                ini.writeInteger(section, keyOf("ColsWidth", n), f.widths[static_cast<std::size_t>(n - 1)]);
        // Written only when they differ from the defaults, so older settings read the same.
        if (f.quotes)
            ini.writeFlag(section, "ColsQuotes", true);
        // Automatic is left unwritten; loading reads the default "Auto" back into Automatic.
        if (f.charset != Charset::Automatic)
            ini.writeString(section, "Charset", charsetName(f.charset));
    }
    const ImportMapping &m = s.mapping;
    // A condition is written, for a discarded field too, only while conditions are on. A discarded
    // field gets no FieldsAdd key, and loading reads the missing key as 2, Discard. Its prefix,
    // suffix and format are not kept.
    for (int n = 1; n <= m.fieldCount(); ++n) {
        const FieldSetting &field = m.fields[static_cast<std::size_t>(n - 1)];
        if (m.conditionsOn && !field.condition.empty())
            ini.writeString(section, keyOf("SelectValue", n), field.condition);
        if (field.target == ImportTarget::Discard)
            continue;
        // The stored number is the enum value 0 or 1 here, since Discard was skipped.
        ini.writeInteger(section, keyOf("FieldsAdd", n), static_cast<int>(field.target));
        if (!field.prefix.empty())
            ini.writeString(section, keyOf("FieldsPrefix", n), field.prefix);
        if (!field.suffix.empty())
            ini.writeString(section, keyOf("FieldsSuffix", n), field.suffix);
        if (!field.format.empty())
            ini.writeString(section, keyOf("FieldsFormat", n), field.format);
    }
    return {};
}

LoadedSetting loadImportSetting(const IniFile &ini, const std::string &name, int databaseFieldCount)
{
    LoadedSetting loaded;
    const SettingsDirectory dir = readSettingsDirectory(ini);
    // A directory failure is passed on. An unknown name gives found = false with a successful
    // status.
    if (!dir.status) {
        loaded.status = dir.status;
        return loaded;
    }
    const auto *item = dir.find(name);
    if (!item)
        return loaded;
    loaded.found = true;
    const std::string section = sectionOf(item->number);
    ImportSetting &s = loaded.setting;
    TextFormat &f = s.format;
    const std::string rows = ini.readString(section, "RowsMethod", "Lines");
    int fieldCount = kTextFieldCount;
    // A database setting takes its field count from the caller, clamped to 0 to 100. A text
    // setting always has five fields.
    if (rows == "ADO") {
        s.database = true;
        s.table = ini.readString(section, "Table", "");
        fieldCount = std::clamp(databaseFieldCount, 0, kMaxImportFields);
    } else if (rows == "Keyword") {
        f.keywordRecords = true;
        // Without a stored keyword, ";" is used.
        f.keyword = ini.readString(section, "RowsKeyword", ";");
    } else {
        f.keywordRecords = false;
        f.keyword.clear();
    }
    f.ignoreFirst = ini.readFlag(section, "RowsIgnoreFirst", false);
    // Any ColsMethod other than exactly "Seperator" means fixed widths. In that mode the separator
    // is reset to ";".
    if (ini.readString(section, "ColsMethod", "Seperator") != "Seperator") {
        f.fixedWidths = true;
        f.separator = ";";
        for (int n = 1; n <= kTextFieldCount; ++n) {
            // A missing width is 20. One outside the int range becomes 0, which splitFixed reads
            // as an empty field.
            const std::int64_t w = ini.readInteger(section, keyOf("ColsWidth", n), 20);
            f.widths[static_cast<std::size_t>(n - 1)] =
                w < INT32_MIN || w > INT32_MAX ? 0 : static_cast<int>(w);
        }
    } else {
        f.fixedWidths = false;
        f.separator = ini.readString(section, "ColsSeperator", ";");
        // In separator mode the widths are not read; all are set to 20.
        f.widths.fill(20);
    }
    f.quotes = ini.readFlag(section, "ColsQuotes", false);
    f.charset = charsetFromName(ini.readString(section, "Charset", "Auto"));

    ImportMapping &m = s.mapping;
    // Every field starts as a title field without a condition and is then overwritten from its
    // keys. conditionsOn is not stored: it turns on when any field has a condition.
    m = ImportMapping::allToTitle(fieldCount);
    for (int n = 1; n <= fieldCount; ++n) {
        FieldSetting &field = m.fields[static_cast<std::size_t>(n - 1)];
        field.condition = ini.readString(section, keyOf("SelectValue", n), "");
        if (!field.condition.empty())
            m.conditionsOn = true;
        // A number outside the target list means "- verwerfen -", as the target box shows it.
        const std::int64_t target = ini.readInteger(section, keyOf("FieldsAdd", n), 2);
        // A stored 7 or -1 also becomes Discard.
        field.target = target >= 0 && target <= 2 ? static_cast<ImportTarget>(target) : ImportTarget::Discard;
        field.prefix = ini.readString(section, keyOf("FieldsPrefix", n), "");
        field.suffix = ini.readString(section, keyOf("FieldsSuffix", n), "");
        field.format = ini.readString(section, keyOf("FieldsFormat", n), "");
    }
    return loaded;
}

SettingsFileContents readImportSettingsBytes(std::string_view bytes)
{
    // Every setting is loaded with 100 database fields, so a database setting gets 100 field slots
    // here. If the directory fails, no settings are loaded and the failure stays in
    // `directory.status`.
    const IniFile ini = IniFile::parse(bytes);
    SettingsFileContents contents;
    contents.directory = readSettingsDirectory(ini);
    for (const auto &item : contents.directory.items)
        contents.settings.push_back(loadImportSetting(ini, item.name, kMaxImportFields));
    return contents;
}

// The folder is joined as it is, so it must end in a path separator: "/opt/kiv/" gives
// "/opt/kiv/kiv.ini".
std::string importSettingsPath(const std::string &programFolder) { return programFolder + "kiv.ini"; }

} // namespace kiv::core
