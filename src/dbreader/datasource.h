#pragma once

#include "core/database/dbvalue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kiv::dbreader {

// One open database as the reader process serves it. Texts are Windows-1252. A failing call
// returns false and leaves a German message in `error`.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual bool tables(std::vector<core::DbTable> &out, std::string &error) = 0;
    virtual bool tableInfo(const std::string &table, core::DbTableInfo &out, std::string &error) = 0;
    // Starts reading a table from its first row; values of columns beyond `columnLimit` are left out.
    virtual bool openCursor(const std::string &table, std::size_t columnLimit, std::string &error) = 0;
    // The next row; false at the end (error empty) or on a failure (error set).
    virtual bool nextRow(core::DbRow &row, std::string &error) = 0;
    virtual void closeCursor() = 0;
};

// Texts of the reader's messages, shared by both kinds of database.
std::string tableUnreadableMessage(const std::string &table);

} // namespace kiv::dbreader
