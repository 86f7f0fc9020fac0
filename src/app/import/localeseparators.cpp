#include "localeseparators.h"

#include "app/shell/qtcodec.h"

#include <QLocale>

#include <string>

namespace kiv::app {
namespace {

// A separator of the locale in Windows-1252; the narrow no-break space of some locales becomes
// the no-break space, the nearest the code page has.
std::string separatorText(const QString &separator, const char *fallback)
{
    if (separator == QStringLiteral("\u202F"))
        return "\xA0";
    const std::string text = toCp1252(separator);
    return text.empty() || text.find('?') != std::string::npos ? fallback : text;
}

} // namespace

core::NumberSeparators localeSeparators()
{
    const QLocale locale;
    core::NumberSeparators separators;
    separators.decimal = separatorText(locale.decimalPoint(), ",");
    separators.thousands = separatorText(locale.groupSeparator(), ".");
    if (locale.numberOptions() & QLocale::OmitGroupSeparator)
        separators.thousands.clear();
    return separators;
}

} // namespace kiv::app
