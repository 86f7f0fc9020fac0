#include "importwizard.h"
#include "wizardwidgets.h"

#include "fieldrows.h"
#include "textsteps.h"

#include "app/shell/qtcodec.h"

#include "core/database/tablereader.h"
#include "core/database/tablerecordsource.h"
#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/entryid.h"
#include "core/engine/lexicon.h"
#include "core/import/importsettings.h"
#include "core/import/textpreview.h"
#include "core/import/textrecordsource.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace kiv::app {
namespace {

constexpr int kClientWidth = 623;
constexpr int kClientHeight = 321;
constexpr int kPanelX = 150;

std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The picture strip: a few records flowing into a book.
QPixmap importPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 80, 150));
    sky.setColorAt(1, QColor(120, 170, 220));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QPen(QColor(30, 50, 90), 1));
    for (int i = 0; i < 3; ++i) {
        const QRectF sheet(18 + i * 12, 30 + i * 14, 60, 76);
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(sheet);
        p.setPen(QPen(QColor(150, 160, 180), 2));
        for (int line = 0; line < 5; ++line)
            p.drawLine(QPointF(sheet.left() + 8, sheet.top() + 14 + line * 11),
                       QPointF(sheet.right() - 8, sheet.top() + 14 + line * 11));
        p.setPen(QPen(QColor(30, 50, 90), 1));
    }
    QPainterPath arrow;
    arrow.moveTo(width / 2.0 - 10, 150);
    arrow.lineTo(width / 2.0 + 10, 150);
    arrow.lineTo(width / 2.0 + 10, 172);
    arrow.lineTo(width / 2.0 + 22, 172);
    arrow.lineTo(width / 2.0, 192);
    arrow.lineTo(width / 2.0 - 22, 172);
    arrow.lineTo(width / 2.0 - 10, 172);
    arrow.closeSubpath();
    p.setBrush(QColor(255, 210, 80));
    p.drawPath(arrow);
    const QRectF book(width / 2.0 - 38, 204, 76, 52);
    p.setBrush(QColor(170, 40, 40));
    p.drawRoundedRect(book, 4, 4);
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(book.adjusted(8, 6, -8, -30));
    return pixmap;
}

using wizard::label;

QScrollArea *scrollArea(QWidget *parent, const QRect &geometry)
{
    auto *area = new QScrollArea(parent);
    area->setGeometry(geometry);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// The rows step 1 shows of a table.
constexpr std::uint64_t kPreviewRows = 31;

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

bool ImportWizard::isDatabaseFile(const std::string &path)
{
    const std::string ext = core::upperAscii(std::filesystem::path(path).extension().string());
    return ext == ".MDB" || ext == ".MDE" || ext == ".SQLITE" || ext == ".SQLITE3" || ext == ".DB";
}

core::NumberSeparators ImportWizard::localeSeparators()
{
    const QLocale locale;
    core::NumberSeparators separators;
    separators.decimal = separatorText(locale.decimalPoint(), ",");
    separators.thousands = separatorText(locale.groupSeparator(), ".");
    if (locale.numberOptions() & QLocale::OmitGroupSeparator)
        separators.thousands.clear();
    return separators;
}

ImportWizard::ImportWizard(core::Lexicon &lexicon, core::Book *currentBook, std::string iniPath, QWidget *parent)
    : QDialog(parent), m_lexicon(lexicon), m_iniPath(std::move(iniPath))
{
    setWindowTitle(QStringLiteral("Importieren"));
    setFixedSize(kClientWidth, kClientHeight);

    m_picture = new QLabel(this);
    m_picture->setGeometry(8, 8, 132, kClientHeight - 52);
    m_picture->setPixmap(importPicture(m_picture->width(), m_picture->height()));
    m_heading = label(QString(), this, kPanelX + 10, 10, true);
    m_heading->resize(kClientWidth - kPanelX - 20, 20);
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    m_heading->setFont(headingFont);

    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(kPanelX, 36, kClientWidth - kPanelX - 5, 250);
    for (QWidget **page : {&m_step0, &m_step1, &m_step1DB, &m_step2, &m_step3, &m_step4, &m_step5}) {
        *page = new QWidget;
        m_pages->addWidget(*page);
    }
    buildStep0(m_step0);
    m_text = new TextSteps(m_step1, m_step2, this);
    connect(m_text, &TextSteps::changed, this, &ImportWizard::separationChange);
    buildStep1DB(m_step1DB);
    buildStep3(m_step3);
    buildStep4(m_step4);
    buildStep5(m_step5);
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
    m_nextButton->setDefault(true);
    m_nextButton->setAutoDefault(true);
    m_settingsMenu = new QMenu(this);
    m_settingsButton->setMenu(m_settingsMenu);
    connect(m_settingsMenu, &QMenu::aboutToShow, this, &ImportWizard::rebuildSettingsMenu);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportWizard::cancelButtonClick);
    connect(m_prevButton, &QPushButton::clicked, this, &ImportWizard::prevButtonClick);
    connect(m_nextButton, &QPushButton::clicked, this, &ImportWizard::nextButtonClick);

    // On show: nothing chosen yet but the new-book mode and the current book in both lists.
    m_suppressPreview = true;
    fillBookLists(currentBook);
    showStep(0);
    updateNextButton();
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

void ImportWizard::buildStep0(QWidget *page)
{
    label(QStringLiteral("W\u00e4hlen Sie eine Datenquelle:"), page, 10, 0);
    m_editFilename = new QLineEdit(page);
    m_editFilename->setGeometry(10, 20, 410, 22);
    m_browse = new QToolButton(page);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setGeometry(425, 19, 30, 24);
    label(QStringLiteral("Was m\u00f6chten Sie tun?"), page, 10, 58);
    m_modeNew = new QRadioButton(QStringLiteral("Daten in ein neues Buch importieren"), page);
    m_modeNew->setGeometry(10, 80, 400, 20);
    m_modeAdd = new QRadioButton(QStringLiteral("Bestehendes Buch um weitere Daten erg\u00e4nzen"), page);
    m_modeAdd->setGeometry(10, 106, 400, 20);
    m_comboBox3 = new QComboBox(page);
    m_comboBox3->setGeometry(30, 128, 260, 22);
    m_modeReplace = new QRadioButton(QStringLiteral("Buchinhalt durch Import ersetzen"), page);
    m_modeReplace->setGeometry(10, 160, 400, 20);
    m_comboBox4 = new QComboBox(page);
    m_comboBox4->setGeometry(30, 182, 260, 22);
    auto *modes = new QButtonGroup(this);
    for (QRadioButton *b : {m_modeNew, m_modeAdd, m_modeReplace})
        modes->addButton(b);
    m_modeNew->setChecked(true);

    connect(m_editFilename, &QLineEdit::textChanged, this, &ImportWizard::updateNextButton);
    for (QRadioButton *b : {m_modeNew, m_modeAdd, m_modeReplace})
        connect(b, &QRadioButton::toggled, this, &ImportWizard::updateNextButton);
    connect(m_comboBox3, &QComboBox::currentIndexChanged, this, &ImportWizard::updateNextButton);
    connect(m_comboBox4, &QComboBox::currentIndexChanged, this, &ImportWizard::updateNextButton);
    connect(m_browse, &QToolButton::clicked, this, [this] {
        std::optional<QString> chosen;
        if (m_dialogs.openFile) {
            chosen = m_dialogs.openFile();
        } else {
            const QString path = QFileDialog::getOpenFileName(
                this, QString(), QString(),
                QStringLiteral("alle unterst\u00fctzten Formate (*.kiv *.txt *.csv *.mdb *.mde *.sqlite *.sqlite3 *.db);;"
                               "KiV! Datenbank (*.kiv);;Textdatei (*.txt);;CSV-Datei (*.csv);;"
                               "Microsoft Access Datenbank (*.mdb *.mde);;"
                               "SQLite-Datenbank (*.sqlite *.sqlite3 *.db)"));
            if (!path.isEmpty())
                chosen = path;
        }
        if (chosen)
            m_editFilename->setText(*chosen);
    });
}

void ImportWizard::buildStep1DB(QWidget *page)
{
    label(QStringLiteral("Welcher Tabelle/Abfrage entstammen die Daten ?"), page, 10, 0);
    m_showAllTables = new QCheckBox(QStringLiteral("alle Tabellen anzeigen"), page);
    m_showAllTables->setGeometry(10, 228, 260, 20);
    m_listOfTables = new QListWidget(page);
    m_listOfTables->setGeometry(10, 20, 150, 204);
    m_grid = new QTableWidget(page);
    m_grid->setGeometry(168, 20, 290, 204);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->setVisible(false);
    wizard::greyBackground(m_grid);
    m_grid->hide();
    m_tableUnavailable = new QLabel(page);
    m_tableUnavailable->setGeometry(168, 20, 290, 204);
    m_tableUnavailable->setWordWrap(true);
    m_tableUnavailable->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_columnNote = new QLabel(page);
    m_columnNote->setGeometry(168, 194, 290, 30); // under a shortened grid
    m_columnNote->setWordWrap(true);
    m_columnNote->hide();
    connect(m_showAllTables, &QCheckBox::toggled, this, &ImportWizard::showAllTablesClick);
    connect(m_listOfTables, &QListWidget::currentRowChanged, this, &ImportWizard::listOfTablesClick);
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

void ImportWizard::buildStep5(QWidget *page)
{
    m_progress = new QProgressBar(page);
    m_progress->setGeometry(10, 60, 445, 24);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_progressLabel = new QLabel(page);
    m_progressLabel->setGeometry(10, 92, 445, 40);
    m_progressLabel->setWordWrap(true);
}

void ImportWizard::showStep(int step)
{
    static const char *const headings[] = {"Import - Assistent", "Import - Assistent (Schritt 1 von 4)",
                                           "Import - Assistent (Schritt 2 von 4)",
                                           "Import - Assistent (Schritt 3 von 4)",
                                           "Import - Assistent (letzter Schritt)",
                                           "Import - Assistent (Import l\xC3\xA4uft...)"};
    QString heading = QString::fromUtf8(headings[step]);
    if (m_isDatabase && step == 1)
        heading = QStringLiteral("Import - Assistent (Schritt 1 von 3)");
    if (m_isDatabase && step == 3)
        heading = QStringLiteral("Import - Assistent (Schritt 2 von 3)");
    m_heading->setText(heading);
    QWidget *pages[] = {m_step0, m_isDatabase ? m_step1DB : m_step1, m_step2, m_step3, m_step4, m_step5};
    m_pages->setCurrentWidget(pages[step]);
    m_nextButton->setText(step >= 4 ? QStringLiteral("OK") : QStringLiteral("Weiter >"));
    m_prevButton->setVisible(step >= 1);
    m_settingsButton->setVisible(step >= 1);
    m_step = step;
}

void ImportWizard::updateNextButton()
{
    // One rule for both the file name and the mode, so that the wizard never reaches an import
    // without a target book.
    const bool target = m_modeNew->isChecked() || (m_modeAdd->isChecked() && chosenBook(m_comboBox3)) ||
                        (m_modeReplace->isChecked() && chosenBook(m_comboBox4));
    m_comboBox3->setEnabled(m_modeAdd->isChecked());
    m_comboBox4->setEnabled(m_modeReplace->isChecked());
    if (m_step == 0)
        m_nextButton->setEnabled(!m_editFilename->text().isEmpty() && target);
    else if (m_step == 1 && m_isDatabase)
        m_nextButton->setEnabled(m_tableReadable);
}

void ImportWizard::fillBookLists(core::Book *currentBook)
{
    std::vector<core::Book *> books;
    for (int slot = 0; slot < m_lexicon.bookCount(); ++slot)
        if (core::Book *b = m_lexicon.book(slot); b && !b->removed)
            books.push_back(b);
    std::stable_sort(books.begin(), books.end(),
                     [](const core::Book *a, const core::Book *b) { return core::compareTextAscii(a->name, b->name) < 0; });
    for (QComboBox *box : {m_comboBox3, m_comboBox4}) {
        box->clear();
        for (core::Book *b : books)
            box->addItem(toQString(b->name), QVariant::fromValue(static_cast<void *>(b)));
        box->setCurrentIndex(-1);
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).value<void *>() == currentBook)
                box->setCurrentIndex(i);
    }
}

core::Book *ImportWizard::chosenBook(const QComboBox *box) const
{
    return box->currentIndex() < 0 ? nullptr : static_cast<core::Book *>(box->currentData().value<void *>());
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
    if (m_running || !m_nextButton->isEnabled())
        return;
    switch (m_step) {
    case 0: {
        const std::string path = toPath(m_editFilename->text());
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            m_nextButton->setEnabled(false);
            return;
        }
        m_sourceFile = path;
        m_isDatabase = isDatabaseFile(path);
        if (!(m_isDatabase ? openDatabase() : openSource()))
            return;
        m_suppressPreview = false;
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
    if (m_running)
        return;
    switch (m_step) {
    case 1:
        showStep(0);
        m_isDatabase = false; // the next source may be a text file
        m_database.reset();
        m_suppressPreview = true;
        updateNextButton();
        return;
    case 2: showStep(1); return;
    case 3:
        showStep(m_isDatabase ? 1 : 2);
        updateNextButton();
        return;
    case 4: showStep(3); return;
    default: return;
    }
}

void ImportWizard::cancelButtonClick()
{
    if (m_running) {
        m_cancelRequested = true; // the import loop asks what to keep
        return;
    }
    QDialog::reject();
}

void ImportWizard::reject()
{
    // Escape and the window's close button mean "Abbrechen".
    cancelButtonClick();
}

void ImportWizard::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancelRequested = true;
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
    m_fieldCount = core::kTextFieldCount;
    m_suppressPreview = true; // the proposal's own change must not read the file yet
    m_text->applyProposal(sample.proposal);
    return true;
}

bool ImportWizard::openDatabase()
{
    // One reader process per opened database; it ends with the wizard or the next source.
    m_database = m_readerPath.empty() ? std::make_unique<core::DatabaseClient>()
                                      : std::make_unique<core::DatabaseClient>(m_readerPath);
    if (!m_database->readerAvailable()) {
        m_database.reset();
        showMessage(QString(), toQString(core::DatabaseClient::kProviderMissingMessage));
        return false;
    }
    m_tables.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    core::Status status = m_database->open(m_sourceFile);
    if (status)
        status = m_database->tables(m_tables);
    QApplication::restoreOverrideCursor();
    if (!status)
        m_tables.clear();
    {
        const QSignalBlocker block(m_showAllTables);
        m_showAllTables->setChecked(false);
    }
    showAllTablesClick();
    // The wizard stays usable: step 1 tells why there is nothing to choose.
    if (!status)
        m_tableUnavailable->setText(toQString(status.message()));
    return true;
}

void ImportWizard::showAllTablesClick()
{
    const QSignalBlocker block(m_listOfTables);
    m_listOfTables->clear();
    for (const core::DbTable &t : m_tables)
        if (m_showAllTables->isChecked() || !t.hidden())
            m_listOfTables->addItem(toQString(t.name));
    if (m_listOfTables->count() > 0)
        m_listOfTables->setCurrentRow(0);
    listOfTablesClick();
}

QString ImportWizard::chosenTable() const
{
    const QListWidgetItem *item = m_listOfTables->currentItem();
    return item ? item->text() : QString();
}

void ImportWizard::listOfTablesClick()
{
    m_rows->clear();
    m_fieldCount = 0;
    m_tableReadable = false;
    m_grid->hide();
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    m_columnNote->hide();
    m_tableUnavailable->setText(m_tables.empty() ? QStringLiteral("Die Datenbank enth\u00e4lt keine Tabellen.")
                                                 : QString());
    if (m_database && !chosenTable().isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        core::TableReader::Options options;
        options.rowLimit = kPreviewRows;
        options.separators = localeSeparators();
        core::TableReader reader(*m_database, toCp1252(chosenTable()), options);
        core::Status status = reader.start();
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> fields;
        while (status && reader.next(fields))
            rows.push_back(fields);
        if (status)
            status = reader.status();
        QApplication::restoreOverrideCursor();
        if (!status) {
            m_tableUnavailable->setText(toQString(status.message()));
        } else {
            const auto &columns = reader.columns();
            m_grid->setColumnCount(static_cast<int>(columns.size()));
            QStringList titles;
            for (const core::DbColumn &c : columns)
                titles << toQString(c.name);
            m_grid->setHorizontalHeaderLabels(titles);
            m_grid->setRowCount(static_cast<int>(rows.size()));
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows[r].size() && c < columns.size(); ++c)
                    m_grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(toQString(rows[r][c])));
            m_grid->show();
            m_fieldCount = static_cast<int>(columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i)
                m_rows->addFieldRow(static_cast<int>(i) + 1, toQString(columns[i].name), static_cast<int>(i),
                                    columns[i].numeric);
            const bool cut = reader.columnsLeftOut() > 0;
            m_grid->resize(m_grid->width(), cut ? 172 : 204);
            if (cut) {
                m_columnNote->setText(toQString(core::columnLimitMessage(columns.size() + reader.columnsLeftOut())));
                m_columnNote->show();
            }
            // A table without columns gives nothing to import.
            m_tableReadable = !columns.empty();
        }
    }
    m_tableUnavailable->setVisible(m_grid->isHidden());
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
    for (int n = 1; n <= m_fieldCount; ++n)
        m_rows->addFieldRow(n, QStringLiteral("Feld%1").arg(n), static_cast<int>(core::ImportTarget::Title), false);
}

core::ImportMapping ImportWizard::collectFieldSettings() const
{
    return m_rows->collect(m_fieldCount, m_conditionRecords->isChecked());
}

void ImportWizard::refreshPreview()
{
    if (m_suppressPreview || m_isDatabase || m_sourceFile.empty())
        return;
    m_text->showPreview(core::readTextPreview(m_sourceFile, m_text->format(), collectFieldSettings()));
}

void ImportWizard::runImport()
{
    const core::ImportMapping mapping = collectFieldSettings();
    core::ImportMode mode = core::ImportMode::NewBook;
    core::Book *target = nullptr;
    std::unique_ptr<core::Book> fresh;
    if (m_modeAdd->isChecked()) {
        mode = core::ImportMode::Add;
        target = chosenBook(m_comboBox3);
    } else if (m_modeReplace->isChecked()) {
        mode = core::ImportMode::Replace;
        target = chosenBook(m_comboBox4);
    } else {
        fresh = std::make_unique<core::Book>();
        target = fresh.get();
    }
    if (!target)
        return; // step 0 lets no one get here without a book; stay on the last step all the same

    showStep(5);
    m_progress->setValue(0);
    m_progressLabel->clear();
    m_running = true;
    m_cancelRequested = false;
    for (QPushButton *b : {m_prevButton, m_nextButton, m_settingsButton})
        b->setEnabled(false);
    auto stopRunning = [this](int step) {
        m_running = false;
        for (QPushButton *b : {m_prevButton, m_nextButton, m_settingsButton})
            b->setEnabled(true);
        showStep(step);
    };

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    std::unique_ptr<core::TableReader> tableReader;
    std::unique_ptr<core::TableRecordSource> tableSource;
    if (m_isDatabase) {
        core::TableReader::Options options;
        for (const core::FieldSetting &f : mapping.fields)
            options.formats.push_back(f.format);
        options.separators = localeSeparators();
        tableReader = std::make_unique<core::TableReader>(*m_database, toCp1252(chosenTable()), options);
        if (const core::Status started = tableReader->start(); !started) {
            stopRunning(4);
            showMessage(QStringLiteral("Importieren"), toQString(started.message()));
            return;
        }
        tableSource = std::make_unique<core::TableRecordSource>(*tableReader);
        // While the reader process works on a batch the window still paints and hears
        // "Abbrechen", which ends the process at once.
        m_database->setCancelCheck([this] {
            QApplication::processEvents();
            return m_cancelRequested;
        });
    }
    // A source in another character set is converted first; that takes a while for a big file.
    core::TextRecordSource textSource(m_sourceFile, m_text->format(), false);
    const core::Status opened = m_isDatabase ? core::Status() : textSource.open([&](std::uint64_t done, std::uint64_t total) {
        if (sinceEvents.elapsed() >= m_eventInterval) {
            m_progress->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 0);
            m_progressLabel->setText(QStringLiteral("Die Datei wird in den Zeichensatz Windows-1252 umgewandelt..."));
            QApplication::processEvents();
            if (onImportProgress)
                onImportProgress();
            sinceEvents.restart();
        }
        return !m_cancelRequested;
    });
    if (textSource.cancelled()) {
        m_running = false;
        QDialog::reject(); // nothing was read, so there is nothing to keep
        return;
    }
    if (!opened) {
        stopRunning(4);
        showMessage(QStringLiteral("Importieren"), toQString(opened.message()));
        return;
    }
    m_progress->setValue(0);
    m_progressLabel->clear();

    core::RecordSource &source = tableSource ? static_cast<core::RecordSource &>(*tableSource) : textSource;
    core::ImportJob job(source, mapping, core::kMaxEntriesPerBook - target->entryCount(), target->structured);
    sinceEvents.restart();
    // Portions of records, with the window's events in between, so that it never freezes and
    // "Abbrechen" is heard. A table row costs more than a line, so its portions are smaller.
    while (job.step(m_isDatabase ? 32 : 512)) {
        if (sinceEvents.elapsed() < m_eventInterval)
            continue;
        const std::uint64_t total = job.total();
        m_progress->setValue(total > 0 ? static_cast<int>((job.position() * 100 + total / 2) / total) : 0);
        QString progress = m_isDatabase && total > 0
                               ? QStringLiteral("Zeile %1 von %2, %3 Eintr\u00e4ge gelesen")
                                     .arg(job.position())
                                     .arg(total)
                                     .arg(job.entryCount())
                               : QStringLiteral("%1 Eintr\u00e4ge gelesen").arg(job.entryCount());
        if (job.recordsLeftOut() > 0)
            progress += QStringLiteral("; das Buch ist voll, %1 weitere Datens\u00e4tze finden keinen Platz")
                            .arg(job.recordsLeftOut());
        m_progressLabel->setText(progress);
        QApplication::processEvents();
        if (onImportProgress)
            onImportProgress();
        sinceEvents.restart();
        if (m_cancelRequested)
            break;
    }
    m_running = false;
    if (m_database)
        m_database->setCancelCheck({});
    // A cancel heard inside the reader ends the run as a failed read; it is still the user's cancel.
    const bool cancelled = m_cancelRequested && (!job.finished() || !job.readStatus());
    if (tableReader && cancelled)
        tableReader->cancel();
    bool keep = true;
    if (cancelled) {
        keep = askQuestion(QStringLiteral("Import abgebrochen"),
                           QStringLiteral("Der Import wurde abgebrochen. Sollen die %1 bisher gelesenen Eintr\u00e4ge "
                                          "\u00fcbernommen werden?")
                               .arg(job.entryCount()));
    }
    if (!keep) {
        QDialog::reject();
        return;
    }
    m_progress->setValue(100);
    job.commit(*target, mode);
    QString report = cancelled && !job.readStatus() ? QString() : toQString(job.report());
    if (textSource.replacedCharacters() > 0)
        report += QStringLiteral("%1%2 Zeichen ohne Windows-1252-Form wurden durch \"?\" ersetzt.")
                      .arg(report.isEmpty() ? QString() : QStringLiteral("\n"))
                      .arg(textSource.replacedCharacters());
    if (!report.isEmpty())
        showMessage(QStringLiteral("Importieren"), report);
    if (fresh)
        m_newBook = std::move(fresh);
    else
        m_changedBook = target;
    accept();
}

void ImportWizard::rebuildSettingsMenu()
{
    m_settingsMenu->clear();
    m_settingsMenu->addAction(QStringLiteral("Speichern"), this, &ImportWizard::saveSettings);
    m_settingsMenu->addSeparator();
    for (const QString &name : settingsMenuItems()) {
        // No accelerators: the caption is the name as saved.
        QString caption = name;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_settingsMenu->addAction(caption, this, [this, name] { loadSettings(name); });
    }
    // A setting whose name was removed from the file by hand cannot be chosen; say so in its place.
    for (int number : m_namelessSettings)
        m_settingsMenu->addAction(QStringLiteral("(Einstellung %1 hat keine Bezeichnung)").arg(number))->setEnabled(false);
}

QStringList ImportWizard::settingsMenuItems()
{
    core::Status status;
    const auto ini = core::IniFile::load(m_iniPath, &status);
    QStringList names;
    m_namelessSettings.clear();
    if (!ini) {
        showMessage(QStringLiteral("Einstellungen"), toQString(status.message()));
        return names;
    }
    const core::SettingsDirectory dir = core::readSettingsDirectory(*ini);
    if (!dir.status) {
        showMessage(QStringLiteral("Einstellungen"), toQString(dir.status.message()));
        return names;
    }
    m_namelessSettings.clear();
    for (const auto &item : dir.items) {
        if (item.name.empty()) // cannot be chosen; its number stays taken
            m_namelessSettings.push_back(item.number);
        else
            names << toQString(item.name);
    }
    return names;
}

void ImportWizard::saveSettings()
{
    refreshPreview();
    if (m_isDatabase && chosenTable().isEmpty()) {
        // Without a table the setting could not be loaded again.
        showMessage(QStringLiteral("Einstellungen"),
                    QStringLiteral("Die Einstellung wurde nicht gespeichert: Es ist keine Tabelle gew\u00e4hlt."));
        return;
    }
    core::ImportSetting setting;
    setting.database = m_isDatabase;
    if (m_isDatabase)
        setting.table = toCp1252(chosenTable());
    setting.format = m_text->format();
    setting.mapping = collectFieldSettings();
    std::optional<QString> name;
    const QString caption = QStringLiteral("Import-Einstellungen speichern");
    const QString prompt = QStringLiteral("Bezeichnung f\u00fcr diese Einstellung");
    if (m_dialogs.askName) {
        name = m_dialogs.askName(caption, prompt);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        if (ok)
            name = text;
    }
    if (!name || name->isEmpty())
        return;
    core::Status status;
    auto ini = core::IniFile::load(m_iniPath, &status);
    if (ini)
        status = core::saveImportSetting(*ini, toCp1252(*name), setting);
    if (ini && status)
        status = ini->save(m_iniPath);
    if (!status)
        showMessage(QStringLiteral("Einstellungen"),
                    QStringLiteral("Die Einstellung wurde nicht gespeichert.\n") + toQString(status.message()));
}

void ImportWizard::loadSettings(const QString &name)
{
    core::Status status;
    const auto ini = core::IniFile::load(m_iniPath, &status);
    if (!ini) {
        showMessage(QStringLiteral("Einstellungen"), toQString(status.message()));
        return;
    }
    const core::LoadedSetting loaded = core::loadImportSetting(*ini, toCp1252(name), m_fieldCount);
    if (!loaded.status) {
        showMessage(QStringLiteral("Einstellungen"), toQString(loaded.status.message()));
        return;
    }
    if (!loaded.found)
        return;
    if (m_isDatabase) {
        loadDatabaseSettings(*ini, name, loaded.setting);
        return;
    }
    if (loaded.setting.database) {
        // A text source has no tables.
        showMessage(QString(), QStringLiteral("Table ") + toQString(loaded.setting.table) + QStringLiteral(" not found"));
        return;
    }
    m_suppressPreview = true;
    m_fieldCount = core::kTextFieldCount;
    m_text->setFormat(loaded.setting.format); // rebuilds the rows
    (loaded.setting.mapping.conditionsOn ? m_conditionRecords : m_allRecords)->setChecked(true);
    m_rows->apply(loaded.setting.mapping);
    m_suppressPreview = false;
    refreshPreview();
}

void ImportWizard::loadDatabaseSettings(const core::IniFile &ini, const QString &name, const core::ImportSetting &setting)
{
    // A text setting on a database keeps the chosen table and sets the rows as far as they go.
    if (setting.database) {
        const QString table = toQString(setting.table);
        auto find = [&] {
            for (int i = 0; i < m_listOfTables->count(); ++i)
                if (m_listOfTables->item(i)->text().compare(table, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        int row = find();
        if (row < 0 && table.startsWith(QLatin1Char('~'))) {
            m_showAllTables->setChecked(true); // a hidden table the user saved deliberately
            row = find();
        }
        if (row < 0) {
            showMessage(QString(), QStringLiteral("Table ") + table + QStringLiteral(" not found"));
            return;
        }
        if (row != m_listOfTables->currentRow())
            m_listOfTables->setCurrentRow(row); // rebuilds the rows for the table's columns
    }
    const core::LoadedSetting loaded = core::loadImportSetting(ini, toCp1252(name), m_fieldCount);
    if (!loaded.status || !loaded.found)
        return;
    core::ImportMapping mapping = loaded.setting.mapping;
    mapping.fields.resize(static_cast<std::size_t>(m_fieldCount));
    (mapping.conditionsOn ? m_conditionRecords : m_allRecords)->setChecked(true);
    m_rows->apply(mapping);
}

} // namespace kiv::app
