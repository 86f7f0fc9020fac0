#pragma once

#include <string>
#include <vector>

namespace kiv::core {

class Entry;

// Where a field of a record goes; the numbers are stored in saved settings.
enum class ImportTarget { Title = 0, Text = 1, Discard = 2 };

// The wizard's per-field arrays hold 100 places.
inline constexpr int kMaxImportFields = 100;

struct FieldSetting {
    std::string condition; // the value the field must have; empty = no condition
    ImportTarget target = ImportTarget::Title;
    std::string prefix;
    std::string suffix;
    std::string format; // number format of a numeric database column; empty = none
};

// Which records are taken and how a record becomes an entry.
struct ImportMapping {
    bool conditionsOn = false;
    std::vector<FieldSetting> fields; // field n is fields[n - 1]

    int fieldCount() const { return static_cast<int>(fields.size()); }
    // Every non-empty condition equals its field exactly, byte for byte (when conditions are on).
    bool accepts(const std::vector<std::string> &values) const;
    // Title and text of the entry made of a record. Values go in verbatim, markup and all.
    void compose(const std::vector<std::string> &values, Entry &entry) const;
    // `count` fields, all to the title, no conditions: the rows as a source change leaves them.
    static ImportMapping allToTitle(int count);
};

} // namespace kiv::core
