#include "cmd_import_options.h"

#include "bookjson.h"
#include "command.h"

#include "core/database/tablerecordsource.h"
#include "core/engine/asciicase.h"
#include "core/import/textpreview.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

int fieldNumber(const std::string &text, const char *option, int limit)
{
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > limit)
        throw ToolError{std::string(option) + ": the field number must be 1 to " + std::to_string(limit) + ", got \"" +
                        text + "\""};
    return n;
}

// "N=TEXT": the field and its text in Windows-1252.
std::pair<int, std::string> fieldAndText(const std::string &arg, const char *option, int limit)
{
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos)
        throw ToolError{std::string(option) + ": expected N=TEXT, got \"" + arg + "\""};
    return {fieldNumber(arg.substr(0, eq), option, limit), toCp1252(arg.substr(eq + 1), option)};
}

core::FieldWidths parseWidths(const std::string &arg)
{
    core::FieldWidths widths{};
    std::size_t pos = 0;
    for (int n = 0; n < core::kTextFieldCount; ++n) {
        const std::size_t comma = arg.find(',', pos);
        if ((comma == std::string::npos) != (n == core::kTextFieldCount - 1))
            throw ToolError{"--fixed: expected five widths W1,W2,W3,W4,W5, got \"" + arg + "\""};
        const std::string part = arg.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int w = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), w);
        if (ec != std::errc() || end != part.data() + part.size())
            throw ToolError{"--fixed: \"" + part + "\" is not a whole number"};
        widths[static_cast<std::size_t>(n)] = w;
        pos = comma + 1;
    }
    return widths;
}

} // namespace

ImportOptions parseImportOptions(const std::vector<std::string> &args, bool withTarget, const char *usage)
{
    if (args.empty() || args[0].rfind("--", 0) == 0)
        throw ToolError{usage};
    ImportOptions o;
    o.source = args[0];
    requireFile(o.source);
    o.database = isDatabaseSource(o.source);
    o.setting.database = o.database;
    const int fieldLimit = o.database ? core::kMaxImportFields : core::kTextFieldCount;
    o.setting.mapping = o.database ? core::tableMapping(core::kMaxImportFields)
                                   : core::ImportMapping::allToTitle(core::kTextFieldCount);

    // A saved setting comes first, whatever its place; the other options override it.
    std::string loadName;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--ini")
            o.iniPath = args[i + 1];
        else if (args[i] == "--load")
            loadName = args[i + 1];
    }
    if (!loadName.empty() || std::find(args.begin(), args.end(), "--load") != args.end()) {
        if (o.iniPath.empty())
            throw ToolError{"--load needs --ini FILE"};
        core::Status status;
        const auto ini = core::IniFile::load(o.iniPath, &status);
        if (!ini)
            throw ToolError{toUtf8(status.message())};
        const core::LoadedSetting loaded =
            core::loadImportSetting(*ini, toCp1252(loadName, "--load"), core::kMaxImportFields);
        if (!loaded.status)
            throw ToolError{toUtf8(loaded.status.message())};
        if (!loaded.found)
            throw ToolError{"--load: " + o.iniPath + " holds no setting named \"" + loadName + "\""};
        if (loaded.setting.database != o.database)
            throw ToolError{"--load: \"" + loadName + "\" is a setting for " +
                            (loaded.setting.database ? "a database source" : "a text source")};
        o.setting = loaded.setting;
        o.separatorGiven = true;
    }

    core::TextFormat &f = o.setting.format;
    core::ImportMapping &m = o.setting.mapping;
    auto field = [&](int n) -> core::FieldSetting & {
        o.highestFieldGiven = std::max(o.highestFieldGiven, n);
        if (m.fields.size() < static_cast<std::size_t>(n))
            m.fields.resize(static_cast<std::size_t>(n), core::FieldSetting{{}, core::ImportTarget::Discard, {}, {}, {}});
        return m.fields[static_cast<std::size_t>(n - 1)];
    };
    auto textOnly = [&](const std::string &option) {
        if (o.database)
            throw ToolError{option + " is for text sources; a database source takes --table and --format"};
    };
    auto databaseOnly = [&](const std::string &option) {
        if (!o.database)
            throw ToolError{option + " is for database sources (.mdb, .mde, .sqlite, .sqlite3, .db)"};
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw ToolError{a + " needs a value"};
            return args[++i];
        };
        if (a == "--keyword") {
            textOnly(a);
            f.keywordRecords = true;
            f.keyword = toCp1252(value(), "--keyword");
        } else if (a == "--ignore-first") {
            textOnly(a);
            f.ignoreFirst = true;
        } else if (a == "--separator") {
            textOnly(a);
            f.fixedWidths = false;
            f.separator = toCp1252(value(), "--separator");
            o.separatorGiven = true;
        } else if (a == "--fixed") {
            textOnly(a);
            f.fixedWidths = true;
            f.widths = parseWidths(value());
            o.separatorGiven = true;
        } else if (a == "--quotes") {
            textOnly(a);
            f.quotes = true;
        } else if (a == "--charset") {
            textOnly(a);
            const std::string name = value();
            f.charset = core::charsetFromName(name);
            if (f.charset == core::Charset::Automatic && name != "Auto")
                throw ToolError{"--charset: expected Auto, Windows-1252, UTF-8, UTF-16LE or UTF-16BE, got \"" + name + "\""};
        } else if (a == "--where") {
            auto [n, text] = fieldAndText(value(), "--where", fieldLimit);
            field(n).condition = text;
            m.conditionsOn = true;
        } else if (a == "--text") {
            field(fieldNumber(value(), "--text", fieldLimit)).target = core::ImportTarget::Text;
        } else if (a == "--title") {
            field(fieldNumber(value(), "--title", fieldLimit)).target = core::ImportTarget::Title;
        } else if (a == "--discard") {
            field(fieldNumber(value(), "--discard", fieldLimit)).target = core::ImportTarget::Discard;
        } else if (a == "--prefix") {
            auto [n, text] = fieldAndText(value(), "--prefix", fieldLimit);
            field(n).prefix = text;
        } else if (a == "--suffix") {
            auto [n, text] = fieldAndText(value(), "--suffix", fieldLimit);
            field(n).suffix = text;
        } else if (a == "--table") {
            databaseOnly(a);
            o.setting.table = toCp1252(value(), "--table");
        } else if (a == "--format") {
            databaseOnly(a);
            auto [n, text] = fieldAndText(value(), "--format", fieldLimit);
            field(n).format = text;
        } else if (a == "--decimal") {
            databaseOnly(a);
            o.separators.decimal = toCp1252(value(), "--decimal");
        } else if (a == "--thousands") {
            databaseOnly(a);
            o.separators.thousands = toCp1252(value(), "--thousands");
        } else if (a == "--ini" || a == "--load") {
            value(); // taken above
        } else if (a == "--save") {
            o.saveName = value();
            if (o.saveName.empty())
                throw ToolError{"--save: a setting needs a name"};
        } else if (withTarget && (a == "--new" || a == "--add" || a == "--replace")) {
            if (o.targetGiven)
                throw ToolError{"only one of --new, --add and --replace may be given"};
            o.targetGiven = true;
            o.target = value();
            o.mode = a == "--new" ? core::ImportMode::NewBook
                                  : (a == "--add" ? core::ImportMode::Add : core::ImportMode::Replace);
        } else {
            throw ToolError{"unknown option \"" + a + "\"\n" + usage};
        }
    }
    if (!o.saveName.empty() && o.iniPath.empty())
        throw ToolError{"--save needs --ini FILE"};
    if (withTarget && !o.targetGiven)
        throw ToolError{usage};
    if (o.database && o.setting.table.empty())
        throw ToolError{"a database source needs --table NAME (kiv-tool db-tables FILE lists them)"};
    return o;
}

bool isDatabaseSource(const std::string &path)
{
    const std::string ext = core::upperAscii(std::filesystem::path(path).extension().string());
    return ext == ".MDB" || ext == ".MDE" || ext == ".SQLITE" || ext == ".SQLITE3" || ext == ".DB";
}

void fitDatabaseFields(ImportOptions &o, std::size_t columnCount)
{
    if (o.highestFieldGiven > static_cast<int>(columnCount))
        throw ToolError{"field " + std::to_string(o.highestFieldGiven) + " was given, but the table has only " +
                        std::to_string(columnCount) + " fields"};
    o.setting.mapping.fields.resize(columnCount);
}

void finishImportOptions(ImportOptions &o, const std::string &command)
{
    if (!o.database && !o.separatorGiven) {
        const core::TextSample sample = core::takeSample(o.source, o.setting.format.charset);
        if (!sample.status)
            throw ToolError{toUtf8(sample.status.message())};
        o.setting.format.fixedWidths = sample.proposal.fixedWidths;
        if (!sample.proposal.fixedWidths)
            o.setting.format.separator = sample.proposal.separator;
        // --quotes asks for quotes; the proposal only adds them.
        o.setting.format.quotes = o.setting.format.quotes || sample.proposal.quotes;
    }
    if (o.saveName.empty())
        return;
    // The import runs even when its setting cannot be kept.
    core::Status status;
    auto ini = core::IniFile::load(o.iniPath, &status);
    if (ini)
        status = core::saveImportSetting(*ini, toCp1252(o.saveName, "--save"), o.setting);
    if (ini && status)
        status = ini->save(o.iniPath);
    if (!status)
        std::cerr << "kiv-tool " << command << ": " << toUtf8(status.message()) << '\n';
}

} // namespace kiv::tool
