#pragma once

#include "databasestep.h"
#include "runningimport.h"
#include "settingsmenu.h"
#include "sourcestep.h"

#include "core/database/numberformat.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/import/fieldsplitter.h"
#include "core/import/importmapping.h"
#include "core/import/importsettings.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;

namespace kiv::app {

class FieldRows;
class TextSteps;

// "Importieren": the modal wizard that turns the records of a text file into entries of a new
// book, or adds them to a book of the library, or replaces its content with them.
//
// Use: make one, exec() it, then take the result: takeNewBook() for a new book (the caller shows
// the book dialog and adds the book to the library), or changedBook() for the book that received
// the entries. The library and its books change only when the import has run to its end (or the
// user chose to keep what a cancelled import had read).
class ImportWizard : public QDialog {
    Q_OBJECT

public:
    // The wizard's own questions and messages; tests replace them.
    struct Dialogs {
        std::function<void(const QString &caption, const QString &text)> message;
        std::function<bool(const QString &caption, const QString &text)> question;
        std::function<std::optional<QString>(const QString &caption, const QString &prompt)> askName;
        std::function<std::optional<QString>()> openFile;
    };

    // `currentBook` is the book the book view shows (or none); `iniPath` the saved settings file.
    ImportWizard(core::Lexicon &lexicon, core::Book *currentBook, std::string iniPath, QWidget *parent = nullptr);
    ~ImportWizard() override;

    void setDialogs(Dialogs dialogs);
    // The database reader process to start (tests name the one they built); by default the one
    // beside the program.
    void setDatabaseReader(std::string path) { m_readerPath = std::move(path); }

    // Whether a file is read as a database (by its name) and the separators of the user's locale
    // as numbers are written into entries.
    static bool isDatabaseFile(const std::string &path);
    static core::NumberSeparators localeSeparators();

    std::unique_ptr<core::Book> takeNewBook() { return std::move(m_newBook); }
    core::Book *changedBook() const { return m_changedBook; }

    int step() const { return m_step; }
    // The buttons below the panels.
    void nextButtonClick();
    void prevButtonClick();
    void cancelButtonClick();

    // Saved settings: "Speichern" and the item of a saved setting.
    void saveSettings();
    void loadSettings(const QString &name);
    // The names the settings menu lists now (rebuilt as it opens).
    QStringList settingsMenuItems() { return m_settings->items(); }
    QMenu *settingsMenu() const { return m_settings->menu(); }

    // The controls, for tests.
    QLabel *heading() const { return m_heading; }
    QLineEdit *editFilename() const { return m_source->editFilename(); }
    QRadioButton *modeNew() const { return m_source->modeNew(); }
    QRadioButton *modeAdd() const { return m_source->modeAdd(); }
    QRadioButton *modeReplace() const { return m_source->modeReplace(); }
    QComboBox *comboBox3() const { return m_source->comboBox3(); }
    QComboBox *comboBox4() const { return m_source->comboBox4(); }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *prevButton() const { return m_prevButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *settingsButton() const { return m_settingsButton; }
    QRadioButton *allRecords() const { return m_allRecords; }
    QRadioButton *conditionRecords() const { return m_conditionRecords; }
    QProgressBar *progressBar() const { return m_run->progressBar(); }
    QLabel *progressLabel() const { return m_run->progressLabel(); }
    TextSteps *textSteps() const { return m_text; }
    FieldRows *fieldRows() const { return m_rows; }
    QCheckBox *showAllTables() const { return m_db->showAllTables(); }
    QListWidget *listOfTables() const { return m_db->listOfTables(); }
    QTableWidget *tableGrid() const { return m_db->tableGrid(); }
    QLabel *tableUnavailable() const { return m_db->tableUnavailable(); }
    QLabel *columnNote() const { return m_db->columnNote(); }
    int fieldCount() const { return m_fieldCount; }
    // Called between portions of a running import (tests cancel from here).
    std::function<void()> onImportProgress;
    // How often a running import lets the window handle its events.
    void setEventInterval(int milliseconds) { m_run->setEventInterval(milliseconds); }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildStep3(QWidget *page);
    void buildStep4(QWidget *page);
    void showStep(int step);
    void updateNextButton();
    void setNavigationEnabled(bool enabled);
    bool openSource();
    bool openDatabase();
    void tableChanged();
    void separationChange();
    void rebuildFieldRows();
    void refreshPreview();
    core::ImportMapping collectFieldSettings() const;
    void runImport();
    void loadDatabaseSettings(const core::IniFile &ini, const QString &name, const core::ImportSetting &setting);
    void showMessage(const QString &caption, const QString &text);
    bool askQuestion(const QString &caption, const QString &text);

    Dialogs m_dialogs;

    std::string m_sourceFile;
    bool m_isDatabase = false;
    int m_step = 0;
    bool m_suppressPreview = true;
    int m_fieldCount = core::kTextFieldCount;
    std::string m_readerPath;

    std::unique_ptr<core::Book> m_newBook;
    core::Book *m_changedBook = nullptr;

    QLabel *m_picture = nullptr;
    QLabel *m_heading = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_step0 = nullptr;
    QWidget *m_step1 = nullptr;
    QWidget *m_step1DB = nullptr;
    QWidget *m_step2 = nullptr;
    QWidget *m_step3 = nullptr;
    QWidget *m_step4 = nullptr;
    QWidget *m_step5 = nullptr;
    SourceStep *m_source = nullptr;
    TextSteps *m_text = nullptr;
    DatabaseStep *m_db = nullptr;
    QRadioButton *m_allRecords = nullptr;
    QRadioButton *m_conditionRecords = nullptr;
    QScrollArea *m_conditionArea = nullptr;
    QScrollArea *m_targetArea = nullptr;
    FieldRows *m_rows = nullptr;
    RunningImport *m_run = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    SettingsMenu *m_settings = nullptr;
};

} // namespace kiv::app
