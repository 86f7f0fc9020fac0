#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

class Lexicon;

// The index behind "Erwähnt in" kept in a file from one run to the next. What a book's texts
// link to depends on those texts and on the titles and link options of the whole library, so a
// book read from the very same file as last time gives the same mentions as long as no title
// changed anywhere: at the next start only the books that changed are read again.

// Everything but the texts that decides what the texts link to: the books in slot order with
// their files and link options, and every entry's title in order, deleted ones marked.
std::uint64_t linkFingerprint(const Lexicon &lexicon);

// What a file holds for this library, per slot: the mentions (target << 32 | source) whose
// source is in that book, sorted. A slot not known must be read again; without a usable file
// (none, another library, damage of any kind) no slot is known.
struct StoredMentions {
    std::vector<bool> known;
    std::vector<std::vector<std::uint64_t>> bySlot;
};
StoredMentions readStoredMentions(const std::string &path, const Lexicon &lexicon);

// Writes the mentions, sorted, for the books whose entries are what their file holds: read
// from it, not changed since, and the file still the one that was read. Written to a temporary
// name first, so that a broken write never leaves half a file. False when it cannot be written.
bool writeStoredMentions(const std::string &path, const Lexicon &lexicon, const std::vector<std::uint64_t> &mentions);

} // namespace kiv::core
