// kiv-dbreader FD: serves one database file over the socket FD for the program, one request at a
// time (see core/database/dbprotocol.h). It ends when the program closes its end.

#include "mdbsource.h"
#include "sqlitesource.h"

#include "core/database/dbprotocol.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace kiv::dbreader {

std::string tableUnreadableMessage(const std::string &table)
{
    return "Die Datenbank kann nicht gelesen werden: Die Tabelle \x84" + table + "\x93 kann nicht gelesen werden.";
}

namespace {

using core::dbwire::Reply;
using core::dbwire::Request;
using core::dbwire::Writer;

// A batch of rows stops growing here, so that one reply never holds a whole large table.
constexpr std::size_t kBatchBytes = 4u * 1024 * 1024;

enum class FileKind { Unknown, Access, Sqlite };

FileKind sniff(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    char head[32] = {};
    in.read(head, sizeof head);
    const std::string h(head, static_cast<std::size_t>(in.gcount()));
    if (h.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0)
        return FileKind::Sqlite;
    if (h.size() >= 19 && (h.compare(4, 15, "Standard Jet DB") == 0 || h.compare(4, 15, "Standard ACE DB") == 0))
        return FileKind::Access;
    return FileKind::Unknown;
}

// For the tests of the program's guard: KIV_DBREADER_FAULT=hang-REQUEST or crash-REQUEST, the
// request being open, tables, columns or fetch.
void injectedFault(const char *request)
{
    static const char *fault = std::getenv("KIV_DBREADER_FAULT");
    if (!fault)
        return;
    const std::string f = fault;
    if (f == std::string("hang-") + request)
        for (;;)
            ::pause();
    if (f == std::string("crash-") + request)
        ::raise(SIGSEGV);
}

std::string error(const std::string &message)
{
    return Writer(static_cast<std::uint8_t>(Reply::Error)).str(message).framed();
}

std::string ok()
{
    return Writer(static_cast<std::uint8_t>(Reply::Ok)).framed();
}

class Server {
public:
    std::string handle(const std::string &payload)
    {
        core::dbwire::Reader in(std::string_view(payload).substr(1));
        switch (static_cast<Request>(payload[0])) {
        case Request::Open: {
            injectedFault("open");
            const std::string path = in.str();
            m_source.reset();
            std::string message;
            switch (sniff(path)) {
            case FileKind::Access:
                m_source = openMdb(path, message);
                break;
            case FileKind::Sqlite:
                m_source = openSqlite(path, message);
                break;
            case FileKind::Unknown:
                if (::access(path.c_str(), R_OK) != 0)
                    message = "Die Datenbank kann nicht gelesen werden: Die Datei kann nicht ge\xF6" "ffnet werden.";
                else
                    message = "Die Datenbank kann nicht gelesen werden: Die Datei ist weder eine Access- noch eine "
                              "SQLite-Datenbank.";
                break;
            }
            return m_source ? ok() : error(message);
        }
        case Request::Tables: {
            injectedFault("tables");
            if (!m_source)
                return error(notOpen());
            std::vector<core::DbTable> tables;
            std::string message;
            if (!m_source->tables(tables, message))
                return error(message);
            Writer w(static_cast<std::uint8_t>(Reply::Tables));
            w.u32(static_cast<std::uint32_t>(tables.size()));
            for (const core::DbTable &t : tables)
                w.str(t.name).u8(t.query ? 1 : 0);
            return w.framed();
        }
        case Request::Columns: {
            injectedFault("columns");
            if (!m_source)
                return error(notOpen());
            core::DbTableInfo info;
            std::string message;
            if (!m_source->tableInfo(in.str(), info, message))
                return error(message);
            Writer w(static_cast<std::uint8_t>(Reply::Columns));
            w.u64(info.rowCount).u32(static_cast<std::uint32_t>(info.columns.size()));
            for (const core::DbColumn &c : info.columns)
                w.str(c.name).str(c.typeName).u8(c.numeric ? 1 : 0);
            return w.framed();
        }
        case Request::OpenCursor: {
            if (!m_source)
                return error(notOpen());
            const std::string table = in.str();
            const std::uint32_t limit = in.u32();
            std::string message;
            return m_source->openCursor(table, limit, message) ? ok() : error(message);
        }
        case Request::Fetch: {
            injectedFault("fetch");
            if (!m_source)
                return error(notOpen());
            const std::uint32_t maxRows = in.u32();
            Writer rows(0);
            std::uint32_t count = 0;
            bool atEnd = false;
            core::DbRow row;
            std::string message;
            while (count < maxRows && rows.size() < kBatchBytes) {
                if (!m_source->nextRow(row, message)) {
                    if (!message.empty()) {
                        m_source->closeCursor();
                        return error(message);
                    }
                    atEnd = true;
                    break;
                }
                rows.u32(static_cast<std::uint32_t>(row.size()));
                for (const core::DbValue &v : row)
                    rows.value(v);
                ++count;
            }
            if (atEnd)
                m_source->closeCursor();
            // The rows were gathered behind a placeholder byte; the reply puts its head in front.
            std::string body = rows.framed().substr(5);
            Writer head(static_cast<std::uint8_t>(Reply::Rows));
            head.u8(atEnd ? 1 : 0).u32(count);
            std::string reply = head.framed();
            const auto total = static_cast<std::uint32_t>(reply.size() - 4 + body.size());
            for (int i = 0; i < 4; ++i)
                reply[static_cast<std::size_t>(i)] = static_cast<char>((total >> (8 * i)) & 0xFF);
            return reply + body;
        }
        case Request::CloseCursor:
            if (m_source)
                m_source->closeCursor();
            return ok();
        }
        return error("Die Datenbank kann nicht gelesen werden: Unbekannte Anfrage.");
    }

private:
    static std::string notOpen() { return "Die Datenbank kann nicht gelesen werden: Die Datenbank ist nicht ge\xF6" "ffnet."; }

    std::unique_ptr<DataSource> m_source;
};

} // namespace
} // namespace kiv::dbreader

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const int fd = std::atoi(argv[1]);
    kiv::dbreader::Server server;
    std::string payload;
    while (kiv::core::dbwire::receiveMessage(fd, payload)) {
        if (!kiv::core::dbwire::sendAll(fd, server.handle(payload)))
            break;
    }
    return 0;
}
