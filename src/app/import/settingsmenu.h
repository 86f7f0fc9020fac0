#pragma once

#include "core/import/importsettings.h"
#include "core/import/inifile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QPushButton;

namespace kiv::app {

// The menu of the wizard's "Einstellungen" button over the saved settings file: "Speichern",
// then one item per saved setting, rebuilt each time it opens. It reads and writes the file;
// what a setting holds is the wizard's business.
class SettingsMenu : public QObject {
    Q_OBJECT

public:
    using Message = std::function<void(const QString &caption, const QString &text)>;

    // `message` tells the user about a file that cannot be read or written.
    SettingsMenu(std::string iniPath, QPushButton *button, Message message, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    // The names of the saved settings as the menu lists them; reads the file.
    QStringList items();

    // Writes `setting` under `name`; says so when that fails.
    void write(const QString &name, const core::ImportSetting &setting);
    // The setting saved under `name`, read for `fieldCount` database fields, with the file it came
    // from; nothing when there is none or the file cannot be read (which is said).
    struct Loaded {
        core::IniFile ini;
        core::ImportSetting setting;
    };
    std::optional<Loaded> read(const QString &name, int fieldCount);

signals:
    void saveChosen();
    void loadChosen(const QString &name);

private:
    void rebuild();

    std::string m_iniPath;
    Message m_message;
    QMenu *m_menu;
    std::vector<int> m_namelessSettings;
};

} // namespace kiv::app
