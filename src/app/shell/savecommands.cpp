#include "savecommands.h"

#include "backgroundsaver.h"
#include "entrycommands.h"
#include "qtcodec.h"
#include "shellparts.h"

#include "core/engine/book.h"
#include "core/engine/damagedcopy.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>

namespace kiv::app {

namespace {

QString fromPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace

SaveCommands::SaveCommands(ShellParts &parts) : m_parts(parts)
{
    m_saver = new BackgroundSaver(parts.window);
    m_saver->setFinishedHandler([this](const core::SaveAll::Result &result) { reportSaveResult(result); });
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &SaveCommands::autosaveTimerTimer);
}

// The worker belongs to the window and may outlive this object by a moment.
SaveCommands::~SaveCommands() { m_saver->setFinishedHandler({}); }

void SaveCommands::setAutoSave(bool on, int intervalMs)
{
    m_autoSaveOn = on;
    m_autoSaveTimer.setInterval(intervalMs);
}

void SaveCommands::applyAutoSave()
{
    // A period of zero means running but never firing, and is written back as it was.
    if (m_autoSaveOn && m_autoSaveTimer.interval() > 0)
        m_autoSaveTimer.start();
    else
        m_autoSaveTimer.stop();
}

core::SaveAll::Batch SaveCommands::prepareSaveAll()
{
    core::SaveAll::Hooks hooks;
    hooks.commitEdit = [this] { commitEntryBeingEdited(*m_parts.lexiconFrame); };
    hooks.askFileName = [this](const core::Book &, const std::string &title) -> std::optional<std::string> {
        QApplication::restoreOverrideCursor();
        const QString folder = fromPath(m_parts.libraryFolder);
        std::optional<QString> chosen;
        if (m_askSaveFileName) {
            chosen = m_askSaveFileName(toQString(title), folder);
        } else {
            QFileDialog dialog(m_parts.window, toQString(title), folder, QStringLiteral("KiV! Datenbank (*.kiv)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("kiv"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = dialog.selectedFiles().first();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        // Only ".kiv" files belong to the library: a book saved under another name would be
        // missing at the next start.
        QString path = *chosen;
        if (!path.endsWith(QStringLiteral(".kiv"), Qt::CaseInsensitive))
            path += QStringLiteral(".kiv");
        return toPath(path);
    };
    // Only the snapshots are taken here; they cost a copy of the changed books' texts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    core::SaveAll::Batch batch = m_saveAll.prepare(*m_parts.lexicon, hooks);
    QApplication::restoreOverrideCursor();
    return batch;
}

core::SaveAll::Result SaveCommands::fileSaveAll()
{
    // While the library loads, later books are still being read on other threads (a message box
    // about a damaged one keeps events running), and no book can have changes yet.
    if (!m_parts.lexicon || m_parts.loading)
        return {};
    core::SaveAll::Batch batch = prepareSaveAll();
    if (batch.early.skipped)
        return batch.early;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_saver->submit(std::move(batch));
    const core::SaveAll::Result result = m_saver->waitAndFinish();
    QApplication::restoreOverrideCursor();
    reportSaveResult(result);
    return result;
}

void SaveCommands::fileSaveAllInBackground()
{
    if (!m_parts.lexicon || m_parts.loading) // see fileSaveAll
        return;
    core::SaveAll::Batch batch = prepareSaveAll();
    if (batch.early.skipped)
        return;
    if (batch.jobs.empty()) { // nothing to write: only a name refused in the dialog to report
        reportSaveResult(core::SaveAll::finish(batch));
        return;
    }
    m_saver->submit(std::move(batch));
}

bool SaveCommands::finishSaves()
{
    if (!m_saver->busy())
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const core::SaveAll::Result result = m_saver->waitAndFinish();
    QApplication::restoreOverrideCursor();
    reportSaveResult(result);
    return result.ok();
}

void SaveCommands::reportSaveResult(const core::SaveAll::Result &result)
{
    const ShellPrompts &prompts = m_parts.prompts;
    if (!result.skipped && !result.ok())
        prompts.showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"),
                            messageText(result.message()));
    // A damaged book's file was kept beside it by its first save: said once, where it went.
    core::Lexicon *lexicon = m_parts.lexicon.get();
    for (int slot = 0; lexicon && slot < lexicon->bookCount(); ++slot) {
        core::Book *book = lexicon->book(slot);
        if (book->keptDamagedCopy.empty())
            continue;
        const std::string note = core::keptDamagedCopyMessage(*book);
        book->keptDamagedCopy.clear();
        prompts.showMessage(QMessageBox::Information, QStringLiteral("Beschädigte Datei aufbewahrt"),
                            messageText(note));
    }
}

void SaveCommands::autosaveTimerTimer() { fileSaveAllInBackground(); }

} // namespace kiv::app
