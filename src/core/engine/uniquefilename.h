#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kiv::core {

// A path for a new book: folder + name (only "-", "_", digits and ASCII letters kept) +
// extension, with 1, 2, 3, ... before the extension until no file of that path exists.
// `taken` may name further paths to avoid (books of the library not yet written).
// The file name, number and extension included, is at most kMaxFileNameBytes long.
constexpr std::size_t kMaxFileNameBytes = 200;
std::string makeUniqueFileName(std::string_view folder, std::string_view name, std::string_view extension,
                               const std::function<bool(const std::string &)> &taken = {});

} // namespace kiv::core
