#pragma once

#include "core/database/databaseclient.h"
#include "core/database/tablereader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kiv::test {

inline std::string mdbFixture(const std::string &name)
{
    return std::string(KIV_MDB_FIXTURES) + "/" + name;
}

// The Access files are shared test data beside the checkout; without them these tests say so.
#define KIV_REQUIRE_MDB_FIXTURE(name)                                                                                \
    do {                                                                                                             \
        if (!std::filesystem::exists(kiv::test::mdbFixture(name)))                                                   \
            GTEST_SKIP() << "Access fixture missing: " << kiv::test::mdbFixture(name)                                \
                         << " (the shared fixtures belong beside the checkout in ../shared/fixtures/mdb)";           \
    } while (0)

inline std::unique_ptr<core::DatabaseClient> openedClient(const std::string &path)
{
    auto client = std::make_unique<core::DatabaseClient>(KIV_DBREADER_PATH);
    const core::Status s = client->open(path);
    EXPECT_TRUE(s.ok()) << s.message();
    return client;
}

using Rows = std::vector<std::vector<std::string>>;

// Every field text of a table as the import gets it.
inline Rows readTable(core::DatabaseClient &client, const std::string &table, core::TableReader::Options options = {})
{
    core::TableReader reader(client, table, std::move(options));
    const core::Status s = reader.start();
    EXPECT_TRUE(s.ok()) << s.message();
    Rows rows;
    std::vector<std::string> fields;
    while (reader.next(fields))
        rows.push_back(fields);
    EXPECT_TRUE(reader.status().ok()) << reader.status().message();
    return rows;
}

// The rows of a two-column table whose first column names the row, by that name.
inline std::string valueOfRow(const Rows &rows, const std::string &name)
{
    for (const auto &r : rows)
        if (r.size() >= 2 && r[0] == name)
            return r[1];
    ADD_FAILURE() << "no row " << name;
    return {};
}

// Runs SQL (UTF-8) on a new SQLite file.
inline void writeSqlite(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace kiv::test
