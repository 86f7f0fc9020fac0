#pragma once

#include "core/database/databaseclient.h"
#include "core/database/dbvalue.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QWidget;

namespace kiv::app {

// The wizard's step 1 for a database: the list of its tables and a grid with the first rows of
// the chosen one. Every change of the chosen table is reported as tableChanged(), after the grid
// shows it.
class DatabaseStep : public QObject {
    Q_OBJECT

public:
    DatabaseStep(QWidget *page, QObject *parent = nullptr);
    ~DatabaseStep() override;

    // Starts a reader process (`readerPath`, or the one beside the program when empty) on the
    // file and lists its tables; false when there is no reader. A database that cannot be read
    // still gives the step, which then says why it lists nothing.
    bool open(const std::string &file, const std::string &readerPath);
    // Ends the reader process; the next source may be a text file.
    void close() { m_database.reset(); }
    core::DatabaseClient *database() const { return m_database.get(); }

    QString chosenTable() const;
    // Whether the chosen table can be imported: it was read and has columns.
    bool tableReadable() const { return m_tableReadable; }
    // The columns of the chosen table as the grid shows them; none when it could not be read.
    const std::vector<core::DbColumn> &columns() const { return m_columns; }
    // Chooses a table by name (ignoring letter case), also a hidden one; false when there is none.
    bool selectTable(const QString &table);

    QCheckBox *showAllTables() const { return m_showAllTables; }
    QListWidget *listOfTables() const { return m_listOfTables; }
    QTableWidget *tableGrid() const { return m_grid; }
    QLabel *tableUnavailable() const { return m_tableUnavailable; }
    QLabel *columnNote() const { return m_columnNote; }

signals:
    void tableChanged();

private:
    void showAllTablesClick();
    void listOfTablesClick();

    // One reader process per opened database; it ends with the wizard or the next source.
    std::unique_ptr<core::DatabaseClient> m_database;
    std::vector<core::DbTable> m_tables;
    std::vector<core::DbColumn> m_columns;
    bool m_tableReadable = false;
    QCheckBox *m_showAllTables;
    QListWidget *m_listOfTables;
    QTableWidget *m_grid;
    QLabel *m_tableUnavailable;
    QLabel *m_columnNote;
};

} // namespace kiv::app
