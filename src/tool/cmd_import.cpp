#include "bookjson.h"
#include "cmd_import_options.h"
#include "command.h"
#include "toollibrary.h"

#include "core/database/databaseclient.h"
#include "core/database/tablerecordsource.h"
#include "core/engine/book.h"
#include "core/engine/entryid.h"
#include "core/import/importjob.h"
#include "core/import/textpreview.h"
#include "core/import/textrecordsource.h"

#include <filesystem>
#include <iostream>

namespace kiv::tool {
namespace {

constexpr const char *kPreviewUsage =
    "usage: kiv-tool import-preview SOURCE [--keyword TEXT] [--ignore-first] [--separator TEXT | --fixed W1,W2,W3,W4,W5]\n"
    "       [--quotes] [--charset NAME] [--where N=VALUE]... [--text N] [--discard N] [--prefix N=TEXT] [--suffix N=TEXT]\n"
    "       [--ini FILE --load NAME] [--ini FILE --save NAME]\n"
    "       kiv-tool import-preview DATABASE --table NAME [--format N=FORMAT]... [--decimal SEP] [--thousands SEP]\n"
    "       [--where N=VALUE]... [--title N] [--text N] [--discard N] [--prefix N=TEXT] [--suffix N=TEXT] [--ini ...]";
constexpr const char *kImportUsage =
    "usage: kiv-tool import SOURCE (--new OUT.kiv | --add BOOK.kiv | --replace BOOK.kiv) [OPTIONS of import-preview]\n"
    "       (a database source, .mdb .mde .sqlite .sqlite3 .db, needs --table NAME)";

Json stringArray(const std::vector<std::string> &texts)
{
    Json out = Json::array();
    for (const std::string &t : texts)
        out.push_back(toUtf8(t));
    return out;
}

// The table's reader, opened, with the formats of the options; the mapping fitted to its columns.
struct OpenedTable {
    core::DatabaseClient client;
    std::unique_ptr<core::TableReader> reader;
};

void openTable(OpenedTable &t, ImportOptions &o, std::uint64_t rowLimit)
{
    if (core::Status s = t.client.open(o.source); !s)
        throw ToolError{toUtf8(s.message())};
    core::DbTableInfo info;
    if (core::Status s = t.client.tableInfo(o.setting.table, info); !s)
        throw ToolError{toUtf8(s.message())};
    fitDatabaseFields(o, std::min(info.columns.size(), core::kMaxImportColumns));
    core::TableReader::Options options;
    for (const core::FieldSetting &f : o.setting.mapping.fields)
        options.formats.push_back(f.format);
    options.separators = o.separators;
    options.rowLimit = rowLimit;
    t.reader = std::make_unique<core::TableReader>(t.client, o.setting.table, options);
    if (core::Status s = t.reader->start(); !s)
        throw ToolError{toUtf8(s.message())};
    if (t.reader->columnsLeftOut() > 0)
        std::cerr << "kiv-tool: "
                  << toUtf8(core::columnLimitMessage(t.reader->columns().size() + t.reader->columnsLeftOut())) << '\n';
}

// The columns and the first 31 rows as the wizard's step 1 shows them, and the entries they make.
int runDatabasePreview(ImportOptions &o)
{
    OpenedTable t;
    openTable(t, o, 31);
    finishImportOptions(o, "import-preview");
    Json out = Json::object();
    out["table"] = toUtf8(o.setting.table);
    Json columns = Json::array();
    for (const core::DbColumn &c : t.reader->columns())
        columns.push_back({{"name", toUtf8(c.name)}, {"numeric", c.numeric}});
    out["columns"] = columns;
    Json rows = Json::array();
    Json entries = Json::array();
    std::vector<std::string> fields;
    while (t.reader->next(fields)) {
        rows.push_back(stringArray(fields));
        if (o.setting.mapping.accepts(fields)) {
            core::Entry entry;
            o.setting.mapping.compose(fields, entry);
            entries.push_back({{"title", toUtf8(entry.title)}, {"text", toUtf8(entry.text)}});
        }
    }
    if (!t.reader->status())
        throw ToolError{toUtf8(t.reader->status().message())};
    out["rows"] = rows;
    out["entries"] = entries;
    std::cout << out.dump(2) << '\n';
    return std::cout.flush() ? 0 : 2;
}

// The sample, the proposal and the two previews, as the wizard's steps 1 and 2 show them.
int runImportPreview(const std::vector<std::string> &args)
{
    ImportOptions o = parseImportOptions(args, false, kPreviewUsage);
    if (o.database)
        return runDatabasePreview(o);
    const core::TextSample sample = core::takeSample(o.source, o.setting.format.charset);
    if (!sample.status)
        throw ToolError{toUtf8(sample.status.message())};
    finishImportOptions(o, "import-preview");
    const core::TextPreview preview = core::readTextPreview(o.source, o.setting.format, o.setting.mapping);
    if (!preview.status)
        throw ToolError{toUtf8(preview.status.message())};
    Json out = Json::object();
    out["sample"] = stringArray(sample.pieces);
    out["proposal"] = {{"fields", sample.proposal.fixedWidths ? "fixed" : "separator"},
                       {"separator", toUtf8(sample.proposal.separator)},
                       {"quotes", sample.proposal.quotes}};
    out["charset"] = core::charsetName(preview.charset);
    out["records"] = stringArray(preview.records);
    Json rows = Json::array();
    for (const auto &row : preview.rows)
        rows.push_back(stringArray(row));
    out["rows"] = rows;
    std::cout << out.dump(2) << '\n';
    return std::cout.flush() ? 0 : 2;
}

int runImport(const std::vector<std::string> &args)
{
    ImportOptions o = parseImportOptions(args, true, kImportUsage);
    // A database table is opened before anything else, so that a wrong name changes no book.
    OpenedTable table;
    if (o.database)
        openTable(table, o, 0);
    finishImportOptions(o, "import");
    requireLibraryFree(o.target);
    core::Book book(o.target);
    if (o.mode != core::ImportMode::NewBook) {
        requireFile(o.target);
        if (core::Status s = book.load(); !s)
            throw ToolError{o.target + ": " + toUtf8(s.message())};
        if (book.damaged)
            throw ToolError{o.target + ": the book is damaged (" + toUtf8(book.damageDetail) + ")"};
    }
    core::TextRecordSource textSource(o.source, o.setting.format, false);
    std::unique_ptr<core::TableRecordSource> tableSource;
    if (o.database) {
        tableSource = std::make_unique<core::TableRecordSource>(*table.reader);
    } else if (core::Status s = textSource.open(); !s) {
        throw ToolError{toUtf8(s.message())};
    }
    core::RecordSource &source = tableSource ? static_cast<core::RecordSource &>(*tableSource) : textSource;
    core::ImportJob job(source, o.setting.mapping, core::kMaxEntriesPerBook - book.entryCount(), book.structured);
    job.runToEnd();
    job.commit(book, o.mode);
    if (core::Status s = book.writeToFile(o.target); !s)
        throw ToolError{o.target + ": " + toUtf8(s.message())};
    std::cout << job.entryCount() << '\n';
    if (textSource.replacedCharacters() > 0)
        std::cerr << "kiv-tool import: " << textSource.replacedCharacters()
                  << " Zeichen ohne Windows-1252-Form wurden durch \"?\" ersetzt.\n";
    if (const std::string report = job.report(); !report.empty())
        std::cerr << "kiv-tool import: " << toUtf8(report) << '\n';
    return !job.readStatus() ? 2 : 0;
}

CommandRegistration previewReg("import-preview",
                               "SOURCE [--keyword TEXT] [--ignore-first] [--separator TEXT | --fixed W1,W2,W3,W4,W5] "
                               "[--quotes] [--charset NAME] [--where N=VALUE] [--text N] [--discard N] "
                               "[--prefix N=TEXT] [--suffix N=TEXT] [--ini FILE --load NAME | --save NAME]; "
                               "a database source: --table NAME [--format N=FORMAT] [--decimal SEP] [--thousands SEP]",
                               runImportPreview);
CommandRegistration importReg("import",
                              "SOURCE (--new OUT.kiv | --add BOOK.kiv | --replace BOOK.kiv) [OPTIONS] "
                              "[--table NAME --format N=FORMAT]",
                              runImport);

} // namespace
} // namespace kiv::tool
