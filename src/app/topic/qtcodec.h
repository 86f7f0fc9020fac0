#pragma once

// The one place where Windows-1252 text of the core meets QString.

#include "core/engine/codec.h"

#include <QString>

#include <string>
#include <string_view>

namespace kiv::app {

inline QString toQString(std::string_view cp1252)
{
    const std::u16string utf16 = core::cp1252ToUtf16(cp1252);
    return QString(reinterpret_cast<const QChar *>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

// Characters without a Windows-1252 form become `replacement`.
inline std::string toCp1252(const QString &text, char replacement = '?', bool *lossless = nullptr)
{
    return core::utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())),
        replacement, lossless);
}

} // namespace kiv::app
