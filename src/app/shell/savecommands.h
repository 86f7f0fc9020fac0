#pragma once

#include "core/shell/saveall.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace kiv::app {

class BackgroundSaver;
struct ShellParts;

// Saving every modified book: "Speichern" and the autosave tick write on a worker thread,
// closing, publishing and the help export wait for the files. A book without a file asks for
// a name first; failures and kept copies of damaged files are told to the user.
class SaveCommands : public QObject {
    Q_OBJECT

public:
    // The save dialog for a book without a file: the chosen path, or nothing when cancelled.
    using SaveFileNameFn = std::function<std::optional<QString>(const QString &title, const QString &folder)>;

    explicit SaveCommands(ShellParts &parts);
    ~SaveCommands() override;

    // Tests put their own save dialog here.
    void setSaveFileNameHandler(SaveFileNameFn handler) { m_askSaveFileName = std::move(handler); }

    // Save all and wait until every book is written.
    core::SaveAll::Result fileSaveAll();
    // Snapshots taken here, files written on a worker thread; a failure is shown when it comes back.
    void fileSaveAllInBackground();
    void autosaveTimerTimer();
    // Waits for saves under way and shows their failures; true when all went well.
    bool finishSaves();
    BackgroundSaver *saver() const { return m_saver; }

    // Autosave: switched on or off, and its period; a period of zero means running but never firing.
    void setAutoSave(bool on, int intervalMs);
    bool autoSaveRunning() const { return m_autoSaveOn; }
    QTimer &autoSaveTimer() { return m_autoSaveTimer; }
    // Starts or stops the timer as the setting says.
    void applyAutoSave();

private:
    core::SaveAll::Batch prepareSaveAll();
    void reportSaveResult(const core::SaveAll::Result &result);

    ShellParts &m_parts;
    core::SaveAll m_saveAll;
    BackgroundSaver *m_saver = nullptr;
    SaveFileNameFn m_askSaveFileName;
    QTimer m_autoSaveTimer;
    bool m_autoSaveOn = true;
};

} // namespace kiv::app
