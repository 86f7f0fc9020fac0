#include "bookjson.h"
#include "cmd_import_options.h"
#include "command.h"
#include "toollibrary.h"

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
    "       [--ini FILE --load NAME] [--ini FILE --save NAME]";
constexpr const char *kImportUsage =
    "usage: kiv-tool import SOURCE (--new OUT.kiv | --add BOOK.kiv | --replace BOOK.kiv) [OPTIONS of import-preview]";

Json stringArray(const std::vector<std::string> &texts)
{
    Json out = Json::array();
    for (const std::string &t : texts)
        out.push_back(toUtf8(t));
    return out;
}

// The sample, the proposal and the two previews, as the wizard's steps 1 and 2 show them.
int runImportPreview(const std::vector<std::string> &args)
{
    ImportOptions o = parseImportOptions(args, false, kPreviewUsage);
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
                       {"separator", toUtf8(sample.proposal.separator)}};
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
    core::TextRecordSource source(o.source, o.setting.format, false);
    if (core::Status s = source.open(); !s)
        throw ToolError{toUtf8(s.message())};
    core::ImportJob job(source, o.setting.mapping, core::kMaxEntriesPerBook - book.entryCount(), book.structured);
    job.runToEnd();
    job.commit(book, o.mode);
    if (core::Status s = book.writeToFile(o.target); !s)
        throw ToolError{o.target + ": " + toUtf8(s.message())};
    std::cout << job.entryCount() << '\n';
    if (source.replacedCharacters() > 0)
        std::cerr << "kiv-tool import: " << source.replacedCharacters()
                  << " Zeichen ohne Windows-1252-Form wurden durch \"?\" ersetzt.\n";
    if (const std::string report = job.report(); !report.empty())
        std::cerr << "kiv-tool import: " << toUtf8(report) << '\n';
    return !job.readStatus() ? 2 : 0;
}

CommandRegistration previewReg("import-preview",
                               "SOURCE [--keyword TEXT] [--ignore-first] [--separator TEXT | --fixed W1,W2,W3,W4,W5] "
                               "[--quotes] [--charset NAME] [--where N=VALUE] [--text N] [--discard N] "
                               "[--prefix N=TEXT] [--suffix N=TEXT] [--ini FILE --load NAME | --save NAME]",
                               runImportPreview);
CommandRegistration importReg("import", "SOURCE (--new OUT.kiv | --add BOOK.kiv | --replace BOOK.kiv) [OPTIONS]",
                              runImport);

} // namespace
} // namespace kiv::tool
