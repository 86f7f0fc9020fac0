#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

// What a database cell holds, as the reader process found it. Only the kind's own member is set.
enum class DbValueKind : std::uint8_t {
    Null = 0,
    Text = 1,     // text: Windows-1252
    Integer = 2,  // integer
    Real = 3,     // real
    Currency = 4, // integer: ten-thousandths
    Decimal = 5,  // text: exact decimal digits with an optional "-" and a "." point
    Date = 6,     // real: days since 30.12.1899, the fraction being the time of day
    Boolean = 7,  // integer: 0 or 1
    Binary = 8,   // text: the raw bytes
};

struct DbValue {
    DbValueKind kind = DbValueKind::Null;
    std::string text;
    std::int64_t integer = 0;
    double real = 0;

    static DbValue null() { return {}; }
    static DbValue ofText(std::string t, DbValueKind k = DbValueKind::Text) { return {k, std::move(t), 0, 0}; }
    static DbValue ofInteger(std::int64_t v, DbValueKind k = DbValueKind::Integer) { return {k, {}, v, 0}; }
    static DbValue ofReal(double v, DbValueKind k = DbValueKind::Real) { return {k, {}, 0, v}; }
};

using DbRow = std::vector<DbValue>;

struct DbColumn {
    std::string name;     // Windows-1252
    std::string typeName; // the database's own name of the type, for display
    bool numeric = false; // may be given a number format
};

struct DbTable {
    std::string name; // Windows-1252
    bool query = false; // a query or a view rather than a stored table

    // Temporary objects of the database program; listed only when the user asks for all tables.
    bool hidden() const { return !name.empty() && name.front() == '~'; }
};

struct DbTableInfo {
    std::vector<DbColumn> columns;
    std::uint64_t rowCount = 0; // 0 when the database does not tell
};

} // namespace kiv::core
