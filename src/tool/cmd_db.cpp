/*
 * Provides the db-tables and db-rows commands, which open a database file through DatabaseClient
 * and show what the import sees. db-tables prints each table or query with its kind. db-rows first
 * turns its options into TableReader options and opens the file only after they are valid. It then
 * reads rows with next and prints the columns, the total, the rows and any read error as one JSON
 * object. Text goes from UTF-8 arguments to Windows-1252 for the reader and back to UTF-8 for
 * output.
 */
#include "bookjson.h"
#include "command.h"

#include "core/database/databaseclient.h"
#include "core/database/tablereader.h"

#include <cstdlib>
#include <iostream>

namespace kiv::tool {
namespace {

// requireFile runs first, so a missing path gets the tool's own message before the client is
// asked.
void openDatabase(core::DatabaseClient &client, const std::string &path)
{
    requireFile(path);
    if (core::Status s = client.open(path); !s)
        throw ToolError{toUtf8(s.message())};
}

int runDbTables(const std::vector<std::string> &args)
{
    if (args.size() != 1)
        throw ToolError{"usage: kiv-tool db-tables FILE"};
    core::DatabaseClient client;
    openDatabase(client, args[0]);
    std::vector<core::DbTable> tables;
    if (core::Status s = client.tables(tables); !s)
        throw ToolError{toUtf8(s.message())};
    for (const core::DbTable &t : tables)
        std::cout << toUtf8(t.name) << '\t' << (t.query ? "query" : "table") << '\n';
    return 0;
}

// The extra checks reject empty text, trailing characters and a leading minus that strtoull would
// otherwise wrap. For example, "12x" and "-3" both fail.
std::uint64_t parseCount(const std::string &text, const char *option)
{
    char *end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end || text[0] == '-')
        throw ToolError{std::string(option) + " needs a number, not \"" + text + "\""};
    return n;
}

// db-rows FILE TABLE [--limit N] [--format N=FORMAT]... [--decimal SEP] [--thousands SEP]
// prints the table's fields as the import sees them, as one JSON object.
int runDbRows(const std::vector<std::string> &args)
{
    if (args.size() < 2)
        throw ToolError{"usage: kiv-tool db-rows FILE TABLE [--limit N] [--format N=FORMAT] "
                        "[--decimal SEP] [--thousands SEP]"};
    core::TableReader::Options options;
    // Options come in pairs after FILE and TABLE. Each option takes the next argument as its
    // value, even if that argument looks like an option.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string &option = args[i];
        if (i + 1 >= args.size())
            throw ToolError{option + " needs a value"};
        const std::string &value = args[++i];
        if (option == "--limit") {
            options.rowLimit = parseCount(value, "--limit");
        } else if (option == "--format") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos)
                throw ToolError{"--format needs N=FORMAT"};
            const std::uint64_t field = parseCount(value.substr(0, eq), "--format");
            // Field numbers are 1-based. "--format 3=X" grows formats to at least 3 slots and
            // fills index 2, and any slots in between stay default.
            if (field < 1 || field > core::kMaxImportColumns)
                throw ToolError{"--format: the field number runs from 1 to 100"};
            if (options.formats.size() < field)
                options.formats.resize(field);
            options.formats[field - 1] = toCp1252(value.substr(eq + 1), "--format");
        } else if (option == "--decimal") {
            options.separators.decimal = toCp1252(value, "--decimal");
        } else if (option == "--thousands") {
            options.separators.thousands = toCp1252(value, "--thousands");
        } else {
            throw ToolError{"unknown option " + option};
        }
    }
    core::DatabaseClient client;
    openDatabase(client, args[0]);
    // The table name is converted to Windows-1252, like the other text the reader receives.
    core::TableReader reader(client, toCp1252(args[1], "TABLE"), options);
    if (core::Status s = reader.start(); !s)
        throw ToolError{toUtf8(s.message())};

    Json out;
    Json columns = Json::array();
    for (const core::DbColumn &c : reader.columns())
        columns.push_back({{"name", toUtf8(c.name)}, {"type", toUtf8(c.typeName)}, {"numeric", c.numeric}});
    out["columns"] = columns;
    // columnLimitMessage receives the full column count: the columns shown plus those left out.
    if (reader.columnsLeftOut() > 0)
        out["columnsLeftOut"] = toUtf8(core::columnLimitMessage(reader.columns().size() + reader.columnsLeftOut()));
    out["total"] = reader.total();
    Json rows = Json::array();
    std::vector<std::string> fields;
    // Rows are read until next returns false. status tells afterwards whether that was the end of
    // the table or an error, and rows read before an error are still printed.
    while (reader.next(fields)) {
        Json row = Json::array();
        for (const std::string &f : fields)
            row.push_back(toUtf8(f));
        rows.push_back(std::move(row));
    }
    out["rows"] = rows;
    if (!reader.status())
        out["error"] = toUtf8(reader.status().message());
    std::cout << out.dump(1) << '\n';
    // Exit code 1 marks a read error, even though the JSON with its error key has already been
    // printed.
    return reader.status() ? 0 : 1;
}

CommandRegistration tables("db-tables", "FILE", runDbTables);
CommandRegistration rows("db-rows", "FILE TABLE [--limit N] [--format N=FORMAT] [--decimal SEP] [--thousands SEP]",
                         runDbRows);

} // namespace
} // namespace kiv::tool
