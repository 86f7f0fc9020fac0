// Any bytes as a saved-settings file, as a separator in the wizard's notation, as a record cut
// into fields every way the import cuts them and as the lines of a sample the field separation is
// guessed from: nothing may crash, read outside its input or run away.
#include "fuzztarget.h"

#include "core/import/fieldsplitter.h"
#include "core/import/importsettings.h"
#include "core/import/sampleguess.h"
#include "core/import/separator.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace kiv::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    readImportSettingsBytes(bytes);

    // The first line is the separator as typed, the rest the record.
    const std::size_t nl = bytes.find('\n');
    const std::string_view typed = bytes.substr(0, nl);
    const std::string_view record = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
    const std::string separator = decodeSeparator(typed);
    std::vector<std::string> fields;
    splitSeparated(record, separator, fields);
    splitQuoted(record, separator, fields);
    endsInsideQuotes(record, separator);
    FieldWidths widths{};
    for (std::size_t i = 0; i < widths.size() && i < typed.size(); ++i)
        widths[i] = static_cast<signed char>(typed[i]);
    splitFixed(record, widths, fields);

    // The record's lines as the reader gives them: cut at CR and LF, empty ones skipped.
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < record.size();) {
        const std::size_t end = std::min(record.find_first_of("\r\n", pos), record.size());
        if (end > pos)
            lines.emplace_back(record.substr(pos, end - pos));
        pos = end + 1;
    }
    guessSampleFormat(lines, lines, !typed.empty() && typed[0] == '\t');
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return {"[ImportSettings]\nCount=1\n1=Adressen\n[ImportSettings1]\nSeparator=\";\"\nWidths=$14\n",
            ";\nM\xFCller;Hans;\"Berlin; Mitte\";030 123456;Kunde",
            "$09\nA\tB\t\"C\"\"D\"\tE",
            "^L\nTitel\x0CText",
            ";\n\"Eins\";\"Erster Absatz.\r\n\r\nZweiter \"\"Absatz\"\".\"\r\n\"Zwei\";\"Kurz\"\r\n\"offen",
            "\x14\x14\x14\x14\x14\nfeste Breiten ohne Trenner in einem Satz"};
}
