#pragma once

#include "core/engine/book.h"

#include <memory>
#include <string>

namespace kiv::test {

// Appends an entry of the book's class and returns it.
inline core::Entry &addEntry(core::Book &book, const std::string &title, const std::string &text = {},
                             core::EntryID parent = 0)
{
    auto entry = book.makeEntry();
    entry->title = title;
    entry->text = text;
    if (auto *s = core::asStruct(*entry))
        s->parent = parent;
    core::Entry &ref = *entry;
    (void)book.addEntry(std::move(entry));
    return ref;
}

} // namespace kiv::test
