#pragma once

#include "entryid.h"

#include <cstdint>
#include <string>

namespace kiv::core {

// One entry of a book: a title (also its term for automatic links) and a text in the topic markup.
class Entry {
public:
    virtual ~Entry() = default;

    // Whether the entry tree shows the entry at the top level.
    virtual bool isTopLevel() const { return !deleted; }
    // Copies title, text, the deleted and heading flags; never a parent.
    void assign(const Entry &source);

    std::string title;
    std::string text;
    bool deleted = false;
    bool isHeading = false;
};

// The entry class of a structured book.
class StructEntry : public Entry {
public:
    bool isTopLevel() const override { return !deleted && parent == 0; }

    EntryID parent = 0;       // parent entry of the same book, 0 at the top level
    bool hasChildren = false; // set by the entry tree; not stored
};

// Made only by the forum-text reader; its parent is a forum message number, not an EntryID.
class ForumEntry : public StructEntry {
public:
    std::int32_t messageId = 0;
    std::string author;
};

// The parent field of an entry, or nullptr for a plain entry (which is never anyone's child).
inline const StructEntry *asStruct(const Entry &e) { return dynamic_cast<const StructEntry *>(&e); }
inline StructEntry *asStruct(Entry &e) { return dynamic_cast<StructEntry *>(&e); }

} // namespace kiv::core
