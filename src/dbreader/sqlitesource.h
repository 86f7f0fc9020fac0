#pragma once

#include "datasource.h"

#include <memory>

namespace kiv::dbreader {

// A SQLite database, opened read-only. Nothing when it cannot be opened.
std::unique_ptr<DataSource> openSqlite(const std::string &path, std::string &error);

} // namespace kiv::dbreader
