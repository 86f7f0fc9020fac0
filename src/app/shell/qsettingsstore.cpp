/*
 * Maps the core settings-store interface onto QSettings: each section and name become one key, and
 * text is converted between Windows-1252 and QString at this boundary. Reads return nothing when
 * the key is absent or its value does not fit the asked type, writes go straight to QSettings, and
 * flush syncs them to storage.
 */
#include "qsettingsstore.h"

#include "qtcodec.h"

#include <QStringList>

#include <limits>

namespace kiv::app {

namespace {

// An empty section yields the bare name at the top level; otherwise the key is "section/name", so
// ("ToolBars", "Top") becomes "ToolBars/Top".
QString keyOf(const std::string &section, const std::string &name)
{
    const QString value = toQString(name);
    return section.empty() ? value : toQString(section) + QLatin1Char('/') + value;
}

} // namespace

QSettingsStore::QSettingsStore() : m_settings(QStringLiteral("Varn"), QStringLiteral("Kiv")) {}

std::optional<std::string> QSettingsStore::readString(const std::string &section, const std::string &name)
{
    const QVariant value = m_settings.value(keyOf(section, name));
    if (!value.isValid())
        return std::nullopt;
    // A hand-edited value with commas comes back from the INI file as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return toCp1252(value.toStringList().join(QStringLiteral(", ")));
    // A value that cannot become a string yields nothing rather than empty text.
    if (!value.canConvert<QString>())
        return std::nullopt;
    return toCp1252(value.toString());
}

std::optional<std::int32_t> QSettingsStore::readInteger(const std::string &section, const std::string &name)
{
    const QVariant value = m_settings.value(keyOf(section, name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // Stored text such as "12" converts here; a value outside the 32-bit range, such as
    // 3000000000, is rejected below rather than truncated.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

void QSettingsStore::writeString(const std::string &section, const std::string &name, const std::string &value)
{
    m_settings.setValue(keyOf(section, name), toQString(value));
}

void QSettingsStore::writeInteger(const std::string &section, const std::string &name, std::int32_t value)
{
    m_settings.setValue(keyOf(section, name), value);
}

void QSettingsStore::flush()
{
    m_settings.sync();
}

} // namespace kiv::app
