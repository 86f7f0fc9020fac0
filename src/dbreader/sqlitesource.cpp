/*
 * Reads SQLite files opened read-only through the sqlite3 library. tables lists the tables and
 * views of the schema in rowid order and remembers each name both in Windows-1252 and in its
 * original UTF-8. lookUp uses those pairs to turn a requested name back into UTF-8 for the
 * queries, and fills them by calling tables first if they are empty. tableInfo prepares a SELECT *
 * to read the column names and declared types, and runs count(*) for the row count. openCursor
 * keeps such a statement in m_cursor, nextRow steps it one row at a time, and closeCursor
 * finalizes it.
 */
#include "sqlitesource.h"

#include "core/engine/codec.h"

#include <sqlite3.h>

#include <string_view>

namespace kiv::dbreader {
namespace {

std::string fromUtf8(const unsigned char *text, int bytes)
{
    // A null text becomes empty. The byte count is used so that text containing zero bytes is kept
    // whole.
    if (!text)
        return {};
    return core::utf8ToCp1252(std::string_view(reinterpret_cast<const char *>(text), static_cast<std::size_t>(bytes)));
}

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
std::string quoted(const std::string &utf8Name)
{
    std::string out = "\"";
    for (const char c : utf8Name) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    return out + "\"";
}

std::string upper(std::string_view s)
{
    // Only ASCII letters are changed; other bytes pass through untouched.
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// SQLite's own rules for the affinity of a declared type: INTEGER, REAL and NUMERIC affinity
// hold numbers, TEXT and BLOB do not.
bool numericAffinity(const char *declared)
{
    // The checks run in order, so "INT" wins even inside other words: "POINT" counts as numeric,
    // "VARCHAR" does not. An empty type is not numeric, while one like "DATE" falls through to
    // numeric.
    const std::string t = upper(declared ? declared : "");
    if (t.find("INT") != std::string::npos)
        return true;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return false;
    if (t.empty() || t.find("BLOB") != std::string::npos)
        return false;
    return true;
}

// Owns one prepared statement for the scope it lives in. When preparing fails, get() returns null.
class Statement {
public:
    Statement(sqlite3 *db, const std::string &sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    // sqlite3_finalize does nothing when given a null statement, so a failed prepare needs no
    // special case.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteSource : public DataSource {
public:
    explicit SqliteSource(sqlite3 *db) : m_db(db) {}
    ~SqliteSource() override
    {
        closeCursor();
        sqlite3_close(m_db);
    }

    bool tables(std::vector<core::DbTable> &out, std::string &error) override
    {
        out.clear();
        // The name pairs are rebuilt on every listing, so lookUp sees the latest schema.
        m_names.clear();
        Statement s(m_db, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        if (!s.get()) {
            error = "Die Datenbank kann nicht gelesen werden: " + core::utf8ToCp1252(sqlite3_errmsg(m_db));
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const auto *name = sqlite3_column_text(s.get(), 0);
            const std::string utf8 = name ? reinterpret_cast<const char *>(name) : "";
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1));
            // Only entries of type "view" are marked as queries.
            core::DbTable t{core::utf8ToCp1252(utf8), type && std::string_view(type) == "view"};
            m_names.emplace_back(t.name, utf8);
            out.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) {
            error = "Die Datenbank kann nicht gelesen werden: " + core::utf8ToCp1252(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    bool tableInfo(const std::string &name, core::DbTableInfo &out, std::string &error) override
    {
        out = {};
        std::string utf8;
        if (!lookUp(name, utf8, error))
            return false;
        Statement s(m_db, "SELECT * FROM " + quoted(utf8));
        if (!s.get()) {
            error = tableUnreadableMessage(name);
            return false;
        }
        const int n = sqlite3_column_count(s.get());
        for (int i = 0; i < n; ++i) {
            const char *declared = sqlite3_column_decltype(s.get(), i);
            const char *colName = sqlite3_column_name(s.get(), i);
            // A column without a declared type, such as an expression in a view, gets an empty
            // type name and counts as not numeric.
            out.columns.push_back({core::utf8ToCp1252(colName ? colName : ""), declared ? core::utf8ToCp1252(declared) : "",
                                   numericAffinity(declared)});
        }
        Statement count(m_db, "SELECT count(*) FROM " + quoted(utf8));
        // If the count fails, rowCount stays 0 and the call still succeeds.
        if (count.get() && sqlite3_step(count.get()) == SQLITE_ROW)
            out.rowCount = static_cast<std::uint64_t>(sqlite3_column_int64(count.get(), 0));
        return true;
    }

    bool openCursor(const std::string &name, std::size_t columnLimit, std::string &error) override
    {
        closeCursor();
        std::string utf8;
        if (!lookUp(name, utf8, error))
            return false;
        const std::string sql = "SELECT * FROM " + quoted(utf8);
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &m_cursor, nullptr) != SQLITE_OK) {
            // Preparing can fail and still leave a statement behind; finalizing it here releases
            // that statement, and it does nothing when there is none.
            sqlite3_finalize(m_cursor);
            m_cursor = nullptr;
            error = tableUnreadableMessage(name);
            return false;
        }
        m_unreadable = tableUnreadableMessage(name);
        // The limit can never exceed the statement's column count, so nextRow asks only for
        // columns that exist.
        m_columnLimit = std::min<std::size_t>(columnLimit, static_cast<std::size_t>(sqlite3_column_count(m_cursor)));
        return true;
    }

    bool nextRow(core::DbRow &row, std::string &error) override
    {
        if (!m_cursor)
            return false;
        const int rc = sqlite3_step(m_cursor);
        // The end of the table returns false with error left empty, which the server treats as the
        // end rather than a failure.
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW) {
            error = m_unreadable;
            return false;
        }
        // NULL values and any other type fall to the default case and keep the empty DbValue.
        row.assign(m_columnLimit, core::DbValue{});
        for (std::size_t i = 0; i < m_columnLimit; ++i) {
            const int c = static_cast<int>(i);
            switch (sqlite3_column_type(m_cursor, c)) {
            case SQLITE_INTEGER:
                row[i] = core::DbValue::ofInteger(sqlite3_column_int64(m_cursor, c));
                break;
            case SQLITE_FLOAT:
                row[i] = core::DbValue::ofReal(sqlite3_column_double(m_cursor, c));
                break;
            case SQLITE_TEXT: {
                // The text is fetched before its byte count is asked for, so the count matches the
                // UTF-8 form that was returned.
                const unsigned char *text = sqlite3_column_text(m_cursor, c);
                row[i] = core::DbValue::ofText(fromUtf8(text, sqlite3_column_bytes(m_cursor, c)));
                break;
            }
            case SQLITE_BLOB: {
                const void *blob = sqlite3_column_blob(m_cursor, c);
                const int bytes = sqlite3_column_bytes(m_cursor, c);
                // An empty blob can come back as a null pointer, which gives an empty binary
                // value.
                row[i] = core::DbValue::ofText(
                    blob ? std::string(static_cast<const char *>(blob), static_cast<std::size_t>(bytes)) : std::string(),
                    core::DbValueKind::Binary);
                break;
            }
            default:
                break;
            }
        }
        return true;
    }

    void closeCursor() override
    {
        // Finalizing a null cursor does nothing, so this can be called at any time.
        sqlite3_finalize(m_cursor);
        m_cursor = nullptr;
    }

private:
    // Names travel as Windows-1252; the query needs the database's own UTF-8.
    bool lookUp(const std::string &name, std::string &utf8, std::string &error)
    {
        // The pairs are filled on first use only. For a database with no tables they stay empty,
        // so the schema is listed again on every lookup.
        if (m_names.empty()) {
            std::vector<core::DbTable> ignored;
            if (!tables(ignored, error))
                return false;
        }
        // The first pair with a matching Windows-1252 name wins.
        for (const auto &[cp1252, original] : m_names)
            if (cp1252 == name) {
                utf8 = original;
                return true;
            }
        error = tableUnreadableMessage(name);
        return false;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_cursor = nullptr;
    std::size_t m_columnLimit = 0;
    std::vector<std::pair<std::string, std::string>> m_names;
    std::string m_unreadable;
};

} // namespace

std::unique_ptr<DataSource> openSqlite(const std::string &path, std::string &error)
{
    sqlite3 *db = nullptr;
    // Read-only: nothing done through this reader can write to the file.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Opening is lazy; reading the schema proves that the file is a database.
    if (rc == SQLITE_OK && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        return std::make_unique<SqliteSource>(db);
    // If opening failed before a handle existed, a fixed UTF-8 message stands in for the library's
    // message and is converted like it. sqlite3_close then does nothing when given null.
    error = "Die Datenbank kann nicht gelesen werden: " +
            core::utf8ToCp1252(db ? sqlite3_errmsg(db) : "Die SQLite-Datei kann nicht ge\xC3\xB6" "ffnet werden.");
    sqlite3_close(db);
    return nullptr;
}

} // namespace kiv::dbreader
