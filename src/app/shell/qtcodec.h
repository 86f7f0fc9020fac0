#pragma once

// Windows-1252 core text <-> QString, the one place where the shell crosses that boundary.

#include "core/engine/codec.h"

#include <QString>

#include <string>
#include <string_view>

namespace kiv::app {

inline QString toQString(std::string_view cp1252)
{
    const std::u16string utf16 = core::cp1252ToUtf16(cp1252);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline std::string toCp1252(const QString &text)
{
    return core::utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())));
}

} // namespace kiv::app
