#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every fuzz target defines both: the entry point (libFuzzer's) and a few valid inputs that the
// built-in mutation driver starts from when libFuzzer is not available.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
std::vector<std::string> fuzzSeeds();
