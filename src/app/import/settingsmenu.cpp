/*
 * Builds the "Einstellungen" menu on the given button and rebuilds it each time it is about to
 * show, turning a chosen item into saveChosen or loadChosen. Each of items, write and read loads
 * the settings file afresh, so changes made to it meanwhile are seen, and each reports a file that
 * cannot be read or written through the message callback. write loads the whole file, puts the
 * setting into it and saves it back; read hands back the setting together with the file it was
 * loaded from.
 */
#include "settingsmenu.h"

#include "app/shell/qtcodec.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace kiv::app {

SettingsMenu::SettingsMenu(std::string iniPath, QPushButton *button, Message message, QObject *parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_message(std::move(message)), m_menu(new QMenu(button->window()))
{
    button->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &SettingsMenu::rebuild);
}

void SettingsMenu::rebuild()
{
    m_menu->clear();
    m_menu->addAction(QStringLiteral("Speichern"), this, &SettingsMenu::saveChosen);
    m_menu->addSeparator();
    for (const QString &name : items()) {
        // No accelerators: the caption is the name as saved.
        QString caption = name;
        // Qt takes a single "&" as an accelerator mark, so it is doubled: "A&B" then shows as
        // "A&B".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The lambda keeps the unescaped name, so loadChosen carries the name as saved, not the
        // caption.
        m_menu->addAction(caption, this, [this, name] { emit loadChosen(name); });
    }
    // A setting whose name was removed from the file by hand cannot be chosen; say so in its place.
    for (int number : m_namelessSettings)
        m_menu->addAction(QStringLiteral("(Einstellung %1 hat keine Bezeichnung)").arg(number))->setEnabled(false);
}

QStringList SettingsMenu::items()
{
    core::Status status;
    const auto ini = core::IniFile::load(m_iniPath, &status);
    QStringList names;
    // Cleared before any early return, so a failed read leaves no stale nameless entries for
    // rebuild().
    m_namelessSettings.clear();
    if (!ini) {
        m_message(QStringLiteral("Einstellungen"), toQString(status.message()));
        return names;
    }
    const core::SettingsDirectory dir = core::readSettingsDirectory(*ini);
    if (!dir.status) {
        m_message(QStringLiteral("Einstellungen"), toQString(dir.status.message()));
        return names;
    }
    for (const auto &item : dir.items) {
        if (item.name.empty()) // cannot be chosen; its number stays taken
            m_namelessSettings.push_back(item.number);
        else
            names << toQString(item.name);
    }
    return names;
}

void SettingsMenu::write(const QString &name, const core::ImportSetting &setting)
{
    core::Status status;
    auto ini = core::IniFile::load(m_iniPath, &status);
    if (ini)
        status = core::saveImportSetting(*ini, toCp1252(name), setting);
    // Saved only when both loading and storing the setting succeeded; one status carries whichever
    // step failed first into the message.
    if (ini && status)
        status = ini->save(m_iniPath);
    if (!status)
        m_message(QStringLiteral("Einstellungen"),
                  QStringLiteral("Die Einstellung wurde nicht gespeichert.\n") + toQString(status.message()));
}

std::optional<SettingsMenu::Loaded> SettingsMenu::read(const QString &name, int fieldCount)
{
    core::Status status;
    auto ini = core::IniFile::load(m_iniPath, &status);
    if (!ini) {
        m_message(QStringLiteral("Einstellungen"), toQString(status.message()));
        return std::nullopt;
    }
    core::LoadedSetting loaded = core::loadImportSetting(*ini, toCp1252(name), fieldCount);
    if (!loaded.status) {
        m_message(QStringLiteral("Einstellungen"), toQString(loaded.status.message()));
        return std::nullopt;
    }
    // A name not in the file is no error: nothing is said, nothing is returned.
    if (!loaded.found)
        return std::nullopt;
    return Loaded{std::move(*ini), std::move(loaded.setting)};
}

} // namespace kiv::app
