/*
 * Runs the import as a sequence of pages in a stacked widget: source and target (step 0), table or
 * text steps (1 and 2), conditions (3), targets (4) and the running import (5). Helper objects own
 * the page contents and report back through signals and callbacks. The wizard keeps the shared
 * state (m_step, m_isDatabase, m_sourceFile, m_fieldCount) and decides which page comes next; for
 * a database, Next and Back jump straight between steps 1 and 3. m_suppressPreview stops
 * refreshPreview() from reading the file while no source is open or while a setting is being
 * applied.
 */
#include "importwizard.h"
#include "wizardwidgets.h"

#include "fieldrows.h"
#include "importpicture.h"
#include "localeseparators.h"
#include "textsteps.h"

#include "app/shell/qtcodec.h"

#include "core/engine/asciicase.h"
#include "core/import/textpreview.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <filesystem>

namespace kiv::app {
namespace {

constexpr int kClientWidth = 623;
constexpr int kClientHeight = 321;
// Left edge of the page area; the picture strip fills the space to its left.
constexpr int kPanelX = 150;

// The path is converted with the local file-name encoding for std::filesystem and the readers.
std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

using wizard::label;

QScrollArea *scrollArea(QWidget *parent, const QRect &geometry)
{
    auto *area = new QScrollArea(parent);
    area->setGeometry(geometry);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

bool ImportWizard::isDatabaseFile(const std::string &path)
{
    // The extension is uppercased so letter case does not matter, e.g. "a.Sqlite3" gives
    // ".SQLITE3". A file without an extension gives an empty string and is treated as text.
    const std::string ext = core::upperAscii(std::filesystem::path(path).extension().string());
    return ext == ".MDB" || ext == ".MDE" || ext == ".SQLITE" || ext == ".SQLITE3" || ext == ".DB";
}

core::NumberSeparators ImportWizard::localeSeparators()
{
    return app::localeSeparators();
}

ImportWizard::ImportWizard(core::Lexicon &lexicon, core::Book *currentBook, std::string iniPath, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Importieren"));
    setFixedSize(kClientWidth, kClientHeight);

    m_picture = new QLabel(this);
    // The picture is 321 - 52 = 269 pixels high, ending above the button row.
    m_picture->setGeometry(8, 8, 132, kClientHeight - 52);
    m_picture->setPixmap(importPicture(m_picture->width(), m_picture->height()));
    m_heading = label(QString(), this, kPanelX + 10, 10, true);
    m_heading->resize(kClientWidth - kPanelX - 20, 20);
    QFont headingFont = m_heading->font();
    // The heading is drawn 15 percent larger than the label's default font.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    m_heading->setFont(headingFont);

    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(kPanelX, 36, kClientWidth - kPanelX - 5, 250);
    // showStep selects pages by widget, not by index, so this order does not have to match the
    // step numbers.
    for (QWidget **page : {&m_step0, &m_step1, &m_step1DB, &m_step2, &m_step3, &m_step4, &m_step5}) {
        *page = new QWidget;
        m_pages->addWidget(*page);
    }
    m_source = new SourceStep(m_step0, this);
    connect(m_source, &SourceStep::changed, this, &ImportWizard::updateNextButton);
    m_text = new TextSteps(m_step1, m_step2, this);
    connect(m_text, &TextSteps::changed, this, &ImportWizard::separationChange);
    m_db = new DatabaseStep(m_step1DB, this);
    connect(m_db, &DatabaseStep::tableChanged, this, &ImportWizard::tableChanged);
    buildStep3(m_step3);
    buildStep4(m_step4);
    m_run = new RunningImport(m_step5, this);
    // RunningImport's questions go through askQuestion, so a replacement set with setDialogs also
    // answers them.
    m_run->question = [this](const QString &caption, const QString &text) { return askQuestion(caption, text); };
    m_run->onProgress = [this] {
        if (onImportProgress)
            onImportProgress();
    };
    // This must come after buildStep3 and buildStep4, which create the two scroll areas it fills.
    m_rows = new FieldRows(m_conditionArea, m_targetArea, this);

    m_cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_prevButton = new QPushButton(QStringLiteral("< Zur\u00fcck"), this);
    m_nextButton = new QPushButton(QStringLiteral("Weiter >"), this);
    m_settingsButton = new QPushButton(QStringLiteral("Einstellungen"), this);
    const int y = kClientHeight - 35;
    m_cancelButton->setGeometry(200, y, 95, 25);
    m_prevButton->setGeometry(305, y, 95, 25);
    m_nextButton->setGeometry(405, y, 95, 25);
    m_settingsButton->setGeometry(515, y, 100, 25);
    // Return triggers Next on every step.
    m_nextButton->setDefault(true);
    m_nextButton->setAutoDefault(true);
    m_settings = new SettingsMenu(
        std::move(iniPath), m_settingsButton,
        [this](const QString &caption, const QString &text) { showMessage(caption, text); }, this);
    connect(m_settings, &SettingsMenu::saveChosen, this, &ImportWizard::saveSettings);
    connect(m_settings, &SettingsMenu::loadChosen, this, &ImportWizard::loadSettings);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportWizard::cancelButtonClick);
    connect(m_prevButton, &QPushButton::clicked, this, &ImportWizard::prevButtonClick);
    connect(m_nextButton, &QPushButton::clicked, this, &ImportWizard::nextButtonClick);

    // On show: nothing chosen yet but the new-book mode and the current book in both lists.
    m_suppressPreview = true;
    m_source->fillBookLists(lexicon, currentBook);
    showStep(0);
    updateNextButton();
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
    // The source step's file dialog is replaced together with the wizard's own dialogs.
    m_source->setOpenFile(m_dialogs.openFile);
}

void ImportWizard::buildStep3(QWidget *page)
{
    label(QStringLiteral("Welche Daten m\u00f6chten Sie importieren?"), page, 10, 0);
    m_allRecords = new QRadioButton(QStringLiteral("Alle Datens\u00e4tze"), page);
    m_allRecords->setGeometry(10, 22, 400, 20);
    m_conditionRecords = new QRadioButton(QStringLiteral("die Daten, die folgende Bedingungen erf\u00fcllen:"), page);
    m_conditionRecords->setGeometry(10, 44, 400, 20);
    auto *group = new QButtonGroup(this);
    group->addButton(m_allRecords);
    group->addButton(m_conditionRecords);
    m_allRecords->setChecked(true);
    m_conditionArea = scrollArea(page, QRect(10, 70, 450, 178));
}

void ImportWizard::buildStep4(QWidget *page)
{
    label(QStringLiteral("Wohin sollen die Daten gespeichert werden?"), page, 10, 0);
    label(QStringLiteral("Feld"), page, 20, 26);
    label(QStringLiteral("Ziel"), page, 120, 26);
    label(QStringLiteral("Text voranstellen"), page, 237, 26);
    m_targetArea = scrollArea(page, QRect(10, 44, 450, 204));
}

void ImportWizard::showStep(int step)
{
    static const char *const headings[] = {"Import - Assistent", "Import - Assistent (Schritt 1 von 4)",
                                           "Import - Assistent (Schritt 2 von 4)",
                                           "Import - Assistent (Schritt 3 von 4)",
                                           "Import - Assistent (letzter Schritt)",
                                           "Import - Assistent (Import l\xC3\xA4uft...)"};
    QString heading = QString::fromUtf8(headings[step]);
    // A database import has three steps, so steps 1 and 3 get their own headings; step 2 is never
    // shown for a database.
    if (m_isDatabase && step == 1)
        heading = QStringLiteral("Import - Assistent (Schritt 1 von 3)");
    if (m_isDatabase && step == 3)
        heading = QStringLiteral("Import - Assistent (Schritt 2 von 3)");
    m_heading->setText(heading);
    // Six entries, one for each step, with the database page replacing the text page at step 1.
    QWidget *pages[] = {m_step0, m_isDatabase ? m_step1DB : m_step1, m_step2, m_step3, m_step4, m_step5};
    m_pages->setCurrentWidget(pages[step]);
    // On step 4 Next runs the import, so it reads "OK".
    m_nextButton->setText(step >= 4 ? QStringLiteral("OK") : QStringLiteral("Weiter >"));
    // Step 0 has no Back button and no settings menu.
    m_prevButton->setVisible(step >= 1);
    m_settingsButton->setVisible(step >= 1);
    m_step = step;
}

void ImportWizard::updateNextButton()
{
    // One rule for both the file name and the mode, so that the wizard never reaches an import
    // without a target book.
    const bool target = m_source->hasTarget();
    m_source->enableBookLists();
    // Only step 0 and a database's step 1 decide Next here; the other steps keep whatever state it
    // already has.
    if (m_step == 0)
        m_nextButton->setEnabled(!m_source->editFilename()->text().isEmpty() && target);
    else if (m_step == 1 && m_isDatabase)
        m_nextButton->setEnabled(m_db->tableReadable());
}

void ImportWizard::setNavigationEnabled(bool enabled)
{
    for (QPushButton *b : {m_prevButton, m_nextButton, m_settingsButton})
        b->setEnabled(enabled);
}

void ImportWizard::showMessage(const QString &caption, const QString &text)
{
    if (m_dialogs.message)
        m_dialogs.message(caption, text);
    else
        QMessageBox::information(this, caption, text);
}

bool ImportWizard::askQuestion(const QString &caption, const QString &text)
{
    if (m_dialogs.question)
        return m_dialogs.question(caption, text);
    return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ImportWizard::nextButtonClick()
{
    // A click during an import, or a direct call while Next is disabled, does nothing.
    if (m_run->running() || !m_nextButton->isEnabled())
        return;
    switch (m_step) {
    case 0: {
        const std::string path = toPath(m_source->editFilename()->text());
        std::error_code ec;
        // The path is checked again here. A missing or non-regular file disables Next and stays on
        // step 0; the error_code form keeps the check from throwing.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            m_nextButton->setEnabled(false);
            return;
        }
        m_sourceFile = path;
        m_isDatabase = isDatabaseFile(path);
        // On failure the wizard stays on step 0, and the open function has already shown why.
        if (!(m_isDatabase ? openDatabase() : openSource()))
            return;
        m_suppressPreview = false;
        // For a text source the rows are built and the preview is read once, now that suppression
        // is lifted.
        if (!m_isDatabase)
            separationChange();
        showStep(1);
        updateNextButton();
        return;
    }
    case 1: showStep(m_isDatabase ? 3 : 2); return;
    case 2: showStep(3); return;
    case 3: showStep(4); return;
    case 4: runImport(); return;
    default: return;
    }
}

void ImportWizard::prevButtonClick()
{
    if (m_run->running())
        return;
    switch (m_step) {
    case 1:
        showStep(0);
        m_isDatabase = false; // the next source may be a text file
        // The reader process ends here, and the preview stays suppressed until the next source is
        // opened.
        m_db->close();
        m_suppressPreview = true;
        updateNextButton();
        return;
    case 2: showStep(1); return;
    case 3:
        // Back from step 3 skips step 2 for a database. updateNextButton then re-checks Next
        // against the chosen table.
        showStep(m_isDatabase ? 1 : 2);
        updateNextButton();
        return;
    case 4: showStep(3); return;
    default: return;
    }
}

void ImportWizard::cancelButtonClick()
{
    if (m_run->running()) {
        m_run->requestCancel(); // the import loop asks what to keep
        return;
    }
    // This calls the base reject directly because the overridden reject() leads back here.
    QDialog::reject();
}

void ImportWizard::reject()
{
    // Escape and the window's close button mean "Abbrechen".
    cancelButtonClick();
}

void ImportWizard::closeEvent(QCloseEvent *event)
{
    if (m_run->running()) {
        // Closing the window during an import only requests cancellation; the window stays open.
        m_run->requestCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ImportWizard::openSource()
{
    const core::TextSample sample = core::takeSample(m_sourceFile, m_text->format().charset);
    if (!sample.status) {
        showMessage(QStringLiteral("Importieren"), toQString(sample.status.message()));
        return false;
    }
    // Text sources always have the fixed field count kTextFieldCount.
    m_fieldCount = core::kTextFieldCount;
    m_suppressPreview = true; // the proposal's own change must not read the file yet
    m_text->applyProposal(sample.proposal);
    return true;
}

bool ImportWizard::openDatabase()
{
    if (!m_db->open(m_sourceFile, m_readerPath)) {
        // open() returns false only when no reader exists. An unreadable database still opens the
        // step, which explains itself there.
        showMessage(QString(), toQString(core::DatabaseClient::kProviderMissingMessage));
        return false;
    }
    return true;
}

void ImportWizard::tableChanged()
{
    // The rows follow the chosen table's columns; conditions and mapping start afresh.
    m_rows->clear();
    const std::vector<core::DbColumn> &columns = m_db->columns();
    // The field count follows the chosen table and is 0 when the table could not be read.
    m_fieldCount = static_cast<int>(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        m_rows->addFieldRow(static_cast<int>(i) + 1, toQString(columns[i].name), static_cast<int>(i),
                            columns[i].numeric);
    updateNextButton();
}

void ImportWizard::separationChange()
{
    // Every change of steps 1 and 2 resets the conditions and the mapping; the rows are rebuilt
    // first so that the field preview shows what an import would take now.
    rebuildFieldRows();
    refreshPreview();
}

void ImportWizard::rebuildFieldRows()
{
    m_rows->clear();
    // Text fields are captioned Feld1, Feld2 and so on, and all default to Title.
    for (int n = 1; n <= m_fieldCount; ++n)
        m_rows->addFieldRow(n, QStringLiteral("Feld%1").arg(n), static_cast<int>(core::ImportTarget::Title), false);
}

core::ImportMapping ImportWizard::collectFieldSettings() const
{
    return m_rows->collect(m_fieldCount, m_conditionRecords->isChecked());
}

void ImportWizard::refreshPreview()
{
    // There is no preview for a database, before a source is open, or while suppressed.
    if (m_suppressPreview || m_isDatabase || m_sourceFile.empty())
        return;
    m_text->showPreview(core::readTextPreview(m_sourceFile, m_text->format(), collectFieldSettings()));
}

void ImportWizard::runImport()
{
    RunningImport::Request request;
    request.mapping = collectFieldSettings();
    request.mode = m_source->mode();
    // The new book stays owned here and is freed on failure or drop; only a committed import keeps
    // it.
    std::unique_ptr<core::Book> fresh;
    if (request.mode == core::ImportMode::NewBook) {
        fresh = std::make_unique<core::Book>();
        request.target = fresh.get();
    } else {
        request.target = m_source->targetBook();
    }
    if (!request.target)
        return; // step 0 lets no one get here without a book; stay on the last step all the same
    request.sourceFile = m_sourceFile;
    request.format = m_text->format();
    if (m_isDatabase) {
        request.database = m_db->database();
        request.table = toCp1252(m_db->chosenTable());
    }

    // The import runs while the dialog shows step 5. Cancel stays enabled because
    // setNavigationEnabled leaves it out.
    showStep(5);
    setNavigationEnabled(false);
    const RunningImport::Result result = m_run->run(request);
    switch (result.outcome) {
    // A failure returns to step 4 with the navigation enabled again and shows the message.
    case RunningImport::Outcome::Failed:
        setNavigationEnabled(true);
        showStep(4);
        showMessage(QStringLiteral("Importieren"), result.message);
        return;
    case RunningImport::Outcome::Dropped:
        // A dropped import closes the wizard as cancelled.
        QDialog::reject();
        return;
    case RunningImport::Outcome::Committed:
        break;
    }
    if (!result.message.isEmpty())
        showMessage(QStringLiteral("Importieren"), result.message);
    // A new book moves to m_newBook; an existing target is recorded in m_changedBook before the
    // dialog is accepted.
    if (fresh)
        m_newBook = std::move(fresh);
    else
        m_changedBook = request.target;
    accept();
}

void ImportWizard::saveSettings()
{
    refreshPreview();
    if (m_isDatabase && m_db->chosenTable().isEmpty()) {
        // Without a table the setting could not be loaded again.
        showMessage(QStringLiteral("Einstellungen"),
                    QStringLiteral("Die Einstellung wurde nicht gespeichert: Es ist keine Tabelle gew\u00e4hlt."));
        return;
    }
    core::ImportSetting setting;
    setting.database = m_isDatabase;
    if (m_isDatabase)
        setting.table = toCp1252(m_db->chosenTable());
    setting.format = m_text->format();
    setting.mapping = collectFieldSettings();
    std::optional<QString> name;
    const QString caption = QStringLiteral("Import-Einstellungen speichern");
    const QString prompt = QStringLiteral("Bezeichnung f\u00fcr diese Einstellung");
    // A replacement set through setDialogs supplies the name; otherwise the standard input dialog
    // is used, where Cancel leaves no name.
    if (m_dialogs.askName) {
        name = m_dialogs.askName(caption, prompt);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        if (ok)
            name = text;
    }
    // No name or an empty one saves nothing.
    if (!name || name->isEmpty())
        return;
    m_settings->write(*name, setting);
}

void ImportWizard::loadSettings(const QString &name)
{
    // The setting is read for the current field count; nothing happens when nothing was loaded.
    const std::optional<SettingsMenu::Loaded> loaded = m_settings->read(name, m_fieldCount);
    if (!loaded)
        return;
    if (m_isDatabase) {
        loadDatabaseSettings(loaded->ini, name, loaded->setting);
        return;
    }
    if (loaded->setting.database) {
        // A text source has no tables.
        showMessage(QString(), QStringLiteral("Table ") + toQString(loaded->setting.table) + QStringLiteral(" not found"));
        return;
    }
    // setFormat rebuilds the rows through TextSteps::changed. Suppression keeps that from reading
    // the file, so the file is read once, at the end.
    m_suppressPreview = true;
    m_fieldCount = core::kTextFieldCount;
    m_text->setFormat(loaded->setting.format); // rebuilds the rows
    (loaded->setting.mapping.conditionsOn ? m_conditionRecords : m_allRecords)->setChecked(true);
    // The values are applied only after the rebuild, which would otherwise reset them.
    m_rows->apply(loaded->setting.mapping);
    m_suppressPreview = false;
    refreshPreview();
}

void ImportWizard::loadDatabaseSettings(const core::IniFile &ini, const QString &name, const core::ImportSetting &setting)
{
    // A text setting on a database keeps the chosen table and sets the rows as far as they go.
    if (setting.database) {
        const QString table = toQString(setting.table);
        // Choosing another table rebuilds the rows for its columns.
        if (!m_db->selectTable(table)) {
            showMessage(QString(), QStringLiteral("Table ") + table + QStringLiteral(" not found"));
            return;
        }
    }
    // The setting is loaded again with the field count of the table now chosen.
    const core::LoadedSetting loaded = core::loadImportSetting(ini, toCp1252(name), m_fieldCount);
    // A failed or missing setting changes nothing further, though a table chosen above stays
    // chosen.
    if (!loaded.status || !loaded.found)
        return;
    core::ImportMapping mapping = loaded.setting.mapping;
    // The mapping is fitted to the current field count: extra fields are dropped, and missing ones
    // are added as default FieldSetting values.
    mapping.fields.resize(static_cast<std::size_t>(m_fieldCount));
    (mapping.conditionsOn ? m_conditionRecords : m_allRecords)->setChecked(true);
    m_rows->apply(mapping);
}

} // namespace kiv::app
