/*
 * Lets the user pick a table of a database through a reader process and previews the table's first
 * rows. open() creates the DatabaseClient, fetches the table names into m_tables and fills the
 * list through showAllTablesClick(). Each change of the list's current row runs
 * listOfTablesClick(), which reads up to kPreviewRows rows of the chosen table into the grid,
 * stores its columns and whether it can be imported, and emits tableChanged(). The grid and the
 * m_tableUnavailable label share one spot on the page, and after each listOfTablesClick() exactly
 * one of them is visible.
 */
#include "databasestep.h"
#include "localeseparators.h"
#include "wizardwidgets.h"

#include "app/shell/qtcodec.h"

#include "core/database/tablereader.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidget>

namespace kiv::app {
namespace {

// The rows step 1 shows of a table.
constexpr std::uint64_t kPreviewRows = 31;

} // namespace

DatabaseStep::DatabaseStep(QWidget *page, QObject *parent) : QObject(parent)
{
    wizard::label(QStringLiteral("Welcher Tabelle/Abfrage entstammen die Daten ?"), page, 10, 0);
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
    // The grid stays hidden until a table has been read successfully.
    m_grid->hide();
    m_tableUnavailable = new QLabel(page);
    m_tableUnavailable->setGeometry(168, 20, 290, 204);
    m_tableUnavailable->setWordWrap(true);
    m_tableUnavailable->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_columnNote = new QLabel(page);
    m_columnNote->setGeometry(168, 194, 290, 30); // under a shortened grid
    m_columnNote->setWordWrap(true);
    m_columnNote->hide();
    connect(m_showAllTables, &QCheckBox::toggled, this, &DatabaseStep::showAllTablesClick);
    connect(m_listOfTables, &QListWidget::currentRowChanged, this, &DatabaseStep::listOfTablesClick);
}

DatabaseStep::~DatabaseStep() = default;

bool DatabaseStep::open(const std::string &file, const std::string &readerPath)
{
    // An empty readerPath uses the client's default constructor instead of a given reader path.
    m_database = readerPath.empty() ? std::make_unique<core::DatabaseClient>()
                                    : std::make_unique<core::DatabaseClient>(readerPath);
    if (!m_database->readerAvailable()) {
        // Without a reader the client is dropped, so database() returns null and listOfTablesClick
        // reads nothing.
        m_database.reset();
        return false;
    }
    // Cleared before opening, so a failed open or table query leaves no names from an earlier
    // database.
    m_tables.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    core::Status status = m_database->open(file);
    if (status)
        status = m_database->tables(m_tables);
    QApplication::restoreOverrideCursor();
    if (!status)
        m_tables.clear();
    {
        // The blocker keeps setChecked from running showAllTablesClick through toggled. The list
        // is then filled once, by the explicit call below.
        const QSignalBlocker block(m_showAllTables);
        m_showAllTables->setChecked(false);
    }
    showAllTablesClick();
    // The wizard stays usable: the step tells why there is nothing to choose.
    if (!status)
        m_tableUnavailable->setText(toQString(status.message()));
    return true;
}

void DatabaseStep::showAllTablesClick()
{
    // Blocking the list's signals keeps clear() and setCurrentRow() from each running
    // listOfTablesClick. The explicit call at the end runs it exactly once.
    const QSignalBlocker block(m_listOfTables);
    m_listOfTables->clear();
    for (const core::DbTable &t : m_tables)
        if (m_showAllTables->isChecked() || !t.hidden())
            m_listOfTables->addItem(toQString(t.name));
    if (m_listOfTables->count() > 0)
        m_listOfTables->setCurrentRow(0);
    // This also runs on an empty list, so the grid is cleared and tableChanged() still reaches the
    // wizard.
    listOfTablesClick();
}

QString DatabaseStep::chosenTable() const
{
    const QListWidgetItem *item = m_listOfTables->currentItem();
    return item ? item->text() : QString();
}

bool DatabaseStep::selectTable(const QString &table)
{
    auto find = [&] {
        for (int i = 0; i < m_listOfTables->count(); ++i)
            if (m_listOfTables->item(i)->text().compare(table, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    int row = find();
    // Only names starting with '~' make the hidden tables visible. Checking the box refills the
    // list through toggled and selects row 0, then the search runs again.
    if (row < 0 && table.startsWith(QLatin1Char('~'))) {
        m_showAllTables->setChecked(true); // a hidden table the user saved deliberately
        row = find();
    }
    if (row < 0)
        return false;
    // Choosing the row that is already current emits no currentRowChanged, so the table is not
    // read again and tableChanged() is not emitted. Any other row runs listOfTablesClick through
    // the signal.
    if (row != m_listOfTables->currentRow())
        m_listOfTables->setCurrentRow(row);
    return true;
}

void DatabaseStep::listOfTablesClick()
{
    // Everything is reset first, so a failed read leaves no columns and tableReadable() false.
    m_columns.clear();
    m_tableReadable = false;
    m_grid->hide();
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    m_columnNote->hide();
    m_tableUnavailable->setText(m_tables.empty() ? QStringLiteral("Die Datenbank enth\u00e4lt keine Tabellen.")
                                                 : QString());
    // The database is null after close() or when no reader was found; then there is nothing to
    // read.
    if (m_database && !chosenTable().isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        core::TableReader::Options options;
        options.rowLimit = kPreviewRows;
        options.separators = localeSeparators();
        core::TableReader reader(*m_database, toCp1252(chosenTable()), options);
        core::Status status = reader.start();
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> fields;
        // The loop ends at the first false from next(). reader.status() then tells a normal end
        // from a failure.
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
            m_columns = columns;
            const bool cut = reader.columnsLeftOut() > 0;
            // Example: a shortened grid starting at y 20 ends at 192 instead of 224, leaving 194
            // to 224 for the note.
            m_grid->resize(m_grid->width(), cut ? 172 : 204);
            if (cut) {
                // The message gets the table's full column count, e.g. 3 shown plus 2 left out
                // gives 5.
                m_columnNote->setText(toQString(core::columnLimitMessage(columns.size() + reader.columnsLeftOut())));
                m_columnNote->show();
            }
            // A table without columns gives nothing to import.
            m_tableReadable = !columns.empty();
        }
    }
    m_tableUnavailable->setVisible(m_grid->isHidden());
    // The wizard builds the field rows for the columns and updates its buttons.
    emit tableChanged();
}

} // namespace kiv::app
