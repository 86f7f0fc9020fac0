#pragma once

#include "datasource.h"

#include <memory>

namespace kiv::dbreader {

// An Access file (.mdb, .mde; Jet 3 and Jet 4) through libmdb. Nothing when it cannot be opened.
std::unique_ptr<DataSource> openMdb(const std::string &path, std::string &error);

} // namespace kiv::dbreader
