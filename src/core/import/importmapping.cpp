/*
 * Applies an ImportMapping to one record's values: accepts() checks the conditions and compose()
 * builds the entry's title and text. Values are read through valueAt(), so a record shorter than
 * the mapping supplies empty strings. Values beyond the mapping's field count are ignored.
 */
#include "importmapping.h"

#include "core/engine/entry.h"

namespace kiv::core {
namespace {

const std::string &valueAt(const std::vector<std::string> &values, std::size_t i)
{
    // A static empty string, so that a reference can be returned for a missing value.
    static const std::string empty;
    return i < values.size() ? values[i] : empty;
}

} // namespace

bool ImportMapping::accepts(const std::vector<std::string> &values) const
{
    if (!conditionsOn)
        return true;
    // Empty conditions are skipped. Any other condition must match exactly, with no trimming or
    // case folding.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].condition.empty() && fields[i].condition != valueAt(values, i))
            return false;
    return true;
}

void ImportMapping::compose(const std::vector<std::string> &values, Entry &entry) const
{
    entry.title.clear();
    entry.text.clear();
    // One allocation per string: the sizes are known before anything is appended.
    std::size_t titleSize = 0;
    std::size_t textSize = 0;
    // The title reserves length + 1 per field for its blank. The text reserves prefix, value and
    // suffix plus 4 bytes for "<BR>", and only for non-empty values, as the second pass appends
    // them.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t length = valueAt(values, i).size();
        if (fields[i].target == ImportTarget::Title)
            titleSize += length + 1;
        else if (fields[i].target == ImportTarget::Text && length > 0)
            textSize += fields[i].prefix.size() + length + fields[i].suffix.size() + 4;
    }
    entry.title.reserve(titleSize);
    entry.text.reserve(textSize);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSetting &f = fields[i];
        const std::string &value = valueAt(values, i);
        switch (f.target) {
        // Example: title values "A", "", "B" give "A  B". A leading empty value adds no blank,
        // since the title is still empty.
        case ImportTarget::Title:
            // An empty value after a title still adds its blank.
            if (!entry.title.empty())
                entry.title += ' ';
            entry.title += value;
            break;
        case ImportTarget::Text:
            // An empty value leaves out its prefix and suffix as well. Prefix "<b>", value "x" and
            // suffix "</b>" give "<b>x</b><BR>".
            if (!value.empty()) {
                entry.text += f.prefix;
                entry.text += value;
                entry.text += f.suffix;
                entry.text += "<BR>";
            }
            break;
        case ImportTarget::Discard: break;
        }
    }
}

ImportMapping ImportMapping::allToTitle(int count)
{
    ImportMapping m;
    // Default FieldSetting values supply the Title target and the empty conditions.
    m.fields.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    return m;
}

} // namespace kiv::core
