/*
 * Copies the content fields shared by every entry class and leaves subclass fields untouched.
 */
#include "entry.h"

namespace kiv::core {

void Entry::assign(const Entry &source)
{
    title = source.title;
    text = source.text;
    deleted = source.deleted;
    isHeading = source.isHeading;
}

} // namespace kiv::core
