#pragma once

#include "core/engine/lexicon.h"
#include "core/shell/settings.h"
#include "core/shell/settingsstore.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTreeWidget;

namespace kiv::app {

// The main window: reads the settings when it is built, loads the library once it is on screen,
// lists the books, and on closing saves every modified book and writes the settings back.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Shows one message and returns when the user has confirmed it. Tests put their own here
    // instead of a modal box.
    using MessageBoxFn = std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)>;

    explicit MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setMessageBoxHandler(MessageBoxFn handler) { m_showMessage = std::move(handler); }

    const core::Settings &settings() const { return m_settings; }
    // Absent until the library has been loaded after the first show.
    core::Lexicon *lexicon() const { return m_lexicon.get(); }
    bool isLibraryLoaded() const { return m_loaded; }
    QTreeWidget *bookList() const { return m_bookList; }

signals:
    void libraryLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void formCreate();
    void buildUi();
    // The deferred start-up step: runs from the event loop after every show, loads only once.
    void wmUser();
    void rebuildLibraryPane();
    void fileSaveAll();
    void formClose();
    void showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text);

    std::unique_ptr<core::SettingsStore> m_store;
    core::Settings m_settings;
    std::unique_ptr<core::Lexicon> m_lexicon;
    bool m_loaded = false;
    QString m_libraryFolder;
    QTimer m_autoSaveTimer;
    MessageBoxFn m_showMessage;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QTreeWidget *m_bookList = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
};

} // namespace kiv::app
