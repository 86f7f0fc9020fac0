#pragma once

#include <cstdint>

namespace kiv::core {

// Names one entry of the running library: (slot shl 16) + index + 1; 0 means no entry.
// Valid for one run only and never written to a book file.
using EntryID = std::int32_t;

constexpr int kMaxEntriesPerBook = 65535;

constexpr int slotOfId(EntryID id) { return static_cast<int>(static_cast<std::uint32_t>(id) >> 16); }
constexpr std::int32_t idBaseOfSlot(int slot) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(slot) << 16); }

} // namespace kiv::core
