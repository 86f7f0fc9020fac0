#pragma once

#include <string>
#include <system_error>

namespace kiv::core {

// The German text (Windows-1252) for a system error number, for messages the user reads: the
// C library would answer in whatever language the system is set to, usually English.
std::string systemErrorText(int errorNumber);
// The same for an error code of the file system library; a code from another category keeps
// its own text.
std::string systemErrorText(const std::error_code &error);

} // namespace kiv::core
