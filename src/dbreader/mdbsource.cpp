/*
 * Reads Access files through libmdb and turns their rows into the reader's values. openMdb sets
 * the library's text encoding, opens the file and reads its catalog, then hands the handle to
 * MdbSource, which owns it from then on. Tables are found by their catalog names after conversion
 * to Windows-1252. openCursor binds one text buffer per column, and nextRow lets the library fill
 * those buffers. It then finds the same row on its page again and cracks it for null flags and raw
 * bytes, which value decodes per column type. Memo and OLE values too long for a buffer are read
 * page by page in longValue.
 */
#include "mdbsource.h"

#include "core/engine/codec.h"

// libmdb's header needs glib's types first.
#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kiv::dbreader {
namespace {

// The library writes long values into the bound buffer in pieces of up to a page and converts
// text up to its bind size, so every buffer is at least that large.
constexpr std::size_t kMinBindSize = 16384;
// A long value whose chain of pages goes on beyond this is damaged, not data.
constexpr std::size_t kMaxLongValue = 256u * 1024 * 1024;
// Applied to the row start that mdb_find_row reports before that start is passed to mdb_crack_row.
constexpr int kOffsetMask = 0x1FFF;

// Memo values longer than the bind size are rare in test data; the tests can send every memo
// down the path that reads the stored value itself.
bool memoFromPages()
{
    // Read once, on the first call, so setting the variable later in the process changes nothing.
    static const bool always = std::getenv("KIV_DBREADER_MEMO_FROM_PAGES") != nullptr;
    return always;
}

std::string fromLibrary(const char *utf8)
{
    // A null pointer from the library becomes empty text, not a failure.
    return core::utf8ToCp1252(utf8 ? std::string_view(utf8) : std::string_view());
}

// German names shown for a column's type; any type not listed here shows as "Unbekannt".
std::string typeName(int type)
{
    switch (type) {
    case MDB_BOOL: return "Ja/Nein";
    case MDB_BYTE: return "Byte";
    case MDB_INT: return "Integer";
    case MDB_LONGINT: return "Long Integer";
    case MDB_MONEY: return "W\xE4hrung";
    case MDB_FLOAT: return "Single";
    case MDB_DOUBLE: return "Double";
    case MDB_DATETIME: return "Datum/Uhrzeit";
    case MDB_BINARY: return "Bin\xE4r";
    case MDB_TEXT: return "Text";
    case MDB_OLE: return "OLE-Objekt";
    case MDB_MEMO: return "Memo";
    case MDB_REPID: return "Replikations-ID";
    case MDB_NUMERIC: return "Dezimal";
    default: return "Unbekannt";
    }
}

// Yes/no, date, text, binary, memo and OLE columns count as not numeric.
bool isNumericType(int type)
{
    switch (type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return true;
    default:
        return false;
    }
}

// The top byte is widened to 32 bits before its shift, so that shifting it by 24 cannot go through
// a signed int. Bytes 01 02 03 04 give 0x04030201.
std::uint32_t le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The loop starts at the last byte, so p[0] ends up as the least significant byte.
std::int64_t le64(const unsigned char *p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

// The bits are copied into the double unchanged, so the stored value comes back exactly.
double leDouble(const unsigned char *p)
{
    double d;
    std::uint64_t v = static_cast<std::uint64_t>(le64(p));
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Jet 4 keeps text as UTF-16; "compressed" text starts with FF FE, and then a zero byte switches
// between one byte per character (the high byte being zero) and two.
std::u16string jet4Text(const unsigned char *p, std::size_t n)
{
    // Example: FF FE 41 00 42 01 gives 'A', then the zero switches to two-byte mode, and 42 01
    // gives U+0142. In two-byte mode a lone last byte ends the text.
    std::u16string out;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.push_back(p[i++]);
            } else if (i + 1 < n) {
                out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return out;
    }
    // Without the FF FE mark the bytes are plain little-endian pairs, and an odd last byte is
    // dropped.
    for (std::size_t i = 0; i + 1 < n; i += 2)
        out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    return out;
}

// A Jet 4 decimal: a sign byte, then a 128-bit magnitude as four little-endian 32-bit words,
// the most significant first. The result is exact decimal text with `scale` decimals.
std::string decimalText(const unsigned char *p, int scale)
{
    // words[0] is the most significant word, so each division pass carries its remainder down from
    // the top word.
    std::uint32_t words[4];
    for (int w = 0; w < 4; ++w)
        words[w] = le32(p + 1 + 4 * w);
    std::string digits;
    // Repeated division of the 128-bit magnitude by ten.
    for (;;) {
        bool zero = true;
        std::uint64_t remainder = 0;
        for (std::uint32_t &word : words) {
            const std::uint64_t cur = (remainder << 32) | word;
            word = static_cast<std::uint32_t>(cur / 10);
            remainder = cur % 10;
            if (word)
                zero = false;
        }
        // Digits come out least significant first and are put in front. A zero magnitude still
        // yields the single digit "0", because the check for zero comes after the digit is stored.
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        if (zero)
            break;
    }
    // A scale outside 0 to 38 is treated as 0, so the value shows as an integer.
    if (scale < 0 || scale > 38)
        scale = 0;
    // Pads with zeros so that at least one digit stays before the point. Magnitude 5 with scale 3
    // becomes "0005" and then "0.005"; magnitude 12345 with scale 2 becomes "123.45".
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    if (scale > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    // The sign is the high bit of the first byte. A negative zero therefore prints with a minus
    // sign.
    return (p[0] & 0x80 ? "-" : "") + digits;
}

// The cursor state (m_table, m_buffers, m_lengths, m_columnLimit, m_bindSize) belongs to the table
// opened by openCursor and lasts until closeCursor or the next openCursor.
class MdbSource : public DataSource {
public:
    // Takes ownership of the handle; the destructor closes it.
    explicit MdbSource(MdbHandle *mdb) : m_mdb(mdb) {}
    ~MdbSource() override
    {
        // The open table definition is freed before the handle that it came from is closed.
        closeCursor();
        mdb_close(m_mdb);
    }

    bool tables(std::vector<core::DbTable> &out, std::string &error) override
    {
        out.clear();
        // Lists only user tables. Each entry is marked as not a query, and this call never reports
        // a failure.
        for (MdbCatalogEntry *entry : userTables())
            out.push_back({fromLibrary(entry->object_name), false});
        return true;
    }

    bool tableInfo(const std::string &name, core::DbTableInfo &out, std::string &error) override
    {
        MdbTableDef *table = readTable(name, error);
        if (!table)
            return false;
        out = {};
        out.rowCount = table->num_rows;
        // Columns are reported in the library's column order, the same order that nextRow uses for
        // its values.
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            out.columns.push_back({fromLibrary(col->name), typeName(col->col_type), isNumericType(col->col_type)});
        }
        mdb_free_tabledef(table);
        return true;
    }

    bool openCursor(const std::string &name, std::size_t columnLimit, std::string &error) override
    {
        // Any earlier cursor is dropped first, so its bound buffers are released before new ones
        // are bound.
        closeCursor();
        m_table = readTable(name, error);
        if (!m_table)
            return false;
        m_columnLimit = std::min<std::size_t>(columnLimit, m_table->num_cols);
        // The buffers are at least kMinBindSize, or the library's bind size when that is larger.
        const std::size_t bindSize = std::max(kMinBindSize, m_mdb->bind_size);
        m_bindSize = bindSize;
        // The library keeps pointers into these buffers and their lengths. Neither vector may be
        // resized while the table is bound, so both are filled completely before any binding takes
        // place.
        m_buffers.assign(m_table->num_cols, std::string(bindSize + 1, '\0'));
        m_lengths.assign(m_table->num_cols, 0);
        for (unsigned i = 0; i < m_table->num_cols; ++i)
            mdb_bind_column(m_table, static_cast<int>(i + 1), m_buffers[i].data(), &m_lengths[i]);
        mdb_rewind_table(m_table);
        return true;
    }

    bool nextRow(core::DbRow &row, std::string &error) override
    {
        // Without a cursor the call reads as the end of the table, because error stays empty.
        if (!m_table)
            return false;
        if (!mdb_fetch_row(m_table))
            return false;
        // The bound text cannot tell NULL from empty text; the row's null flags can.
        MdbField fields[MDB_MAX_COLS];
        int start = 0;
        size_t size = 0;
        // The guards keep mdb_crack_row within the fields array and keep cur_row - 1 from going
        // below zero. The row that was just fetched is found again as cur_row - 1.
        if (m_table->num_cols > MDB_MAX_COLS || m_table->cur_row == 0 ||
            mdb_find_row(m_mdb, static_cast<int>(m_table->cur_row) - 1, &start, &size) != 0) {
            error = m_unreadable;
            return false;
        }
        const int count = mdb_crack_row(m_table, start & kOffsetMask, size, fields);
        // A row that cracks into fewer fields than the table has columns is treated as damaged,
        // and the whole fetch fails.
        if (count < static_cast<int>(m_table->num_cols)) {
            error = m_unreadable;
            return false;
        }
        // Values of columns beyond the cursor's limit are skipped. Any column that gets no value
        // keeps an empty DbValue.
        row.assign(m_columnLimit, core::DbValue{});
        for (int f = 0; f < count; ++f) {
            const int index = fields[f].colnum;
            if (index < 0 || static_cast<std::size_t>(index) >= m_columnLimit)
                continue;
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, static_cast<unsigned>(index)));
            if (!value(col, fields[f], static_cast<std::size_t>(index), row[static_cast<std::size_t>(index)], error))
                return false;
        }
        return true;
    }

    void closeCursor() override
    {
        // m_table is cleared, so a second call frees nothing twice.
        if (m_table)
            mdb_free_tabledef(m_table);
        m_table = nullptr;
        m_buffers.clear();
        m_lengths.clear();
    }

private:
    std::vector<MdbCatalogEntry *> userTables()
    {
        std::vector<MdbCatalogEntry *> result;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            // Only catalog entries of table type that the library counts as user tables are
            // listed, which leaves out its system tables.
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                result.push_back(entry);
        }
        return result;
    }

    MdbTableDef *readTable(const std::string &name, std::string &error)
    {
        // Set before the lookup, so both this call's error and later row errors from nextRow name
        // this table.
        m_unreadable = tableUnreadableMessage(name);
        for (MdbCatalogEntry *entry : userTables()) {
            // The first entry whose converted name matches is used; any later entry with the same
            // name is never tried.
            if (fromLibrary(entry->object_name) != name)
                continue;
            MdbTableDef *table = mdb_read_table(entry);
            if (table && mdb_read_columns(table))
                return table;
            if (table)
                mdb_free_tabledef(table);
            break;
        }
        error = m_unreadable;
        return nullptr;
    }

    // A memo or OLE value in full, however many pages it spans.
    bool longValue(MdbColumn *col, const MdbField &field, std::size_t index, std::string &out)
    {
        out.clear();
        // A field too short to hold the long-value header gives an empty value.
        if (field.siz < MDB_MEMO_OVERHEAD)
            return true;
        char header[MDB_MEMO_OVERHEAD];
        std::memcpy(header, m_mdb->pg_buf + field.start, MDB_MEMO_OVERHEAD);
        // The low 30 bits of the header's first word give the length that the value claims to
        // have.
        const std::size_t expected = le32(reinterpret_cast<const unsigned char *>(header)) & 0x3FFFFFFF;
        col->cur_value_start = field.start;
        col->cur_value_len = field.siz;
        std::size_t n = mdb_ole_read(m_mdb, col, header, m_bindSize);
        while (n > 0) {
            // Each read leaves its piece in this column's bound buffer, and a piece is cut to the
            // bind size. With 20000 bytes expected and a bind size of 16384, reading fails once
            // more than 36384 bytes have been collected.
            out.append(m_buffers[index].data(), std::min(n, m_bindSize));
            if (out.size() > kMaxLongValue || out.size() > expected + m_bindSize)
                return false;
            n = mdb_ole_read_next(m_mdb, col, header);
        }
        return true;
    }

    bool value(MdbColumn *col, const MdbField &field, std::size_t index, core::DbValue &v, std::string &error)
    {
        // p points into the library's current page at the start of this field. inPage checks that
        // the whole field lies inside that page buffer before any of its bytes are read.
        const auto *p = static_cast<const unsigned char *>(static_cast<const void *>(m_mdb->pg_buf)) + field.start;
        const bool inPage = field.start >= 0 && field.siz >= 0 &&
                            static_cast<std::size_t>(field.start) + static_cast<std::size_t>(field.siz) <= sizeof m_mdb->pg_buf;
        // Handled before the null check, because for yes/no columns the null flag is the value
        // itself.
        if (col->col_type == MDB_BOOL) {
            // A yes/no value lives in the null flags: set means yes.
            v = core::DbValue::ofInteger(field.is_null ? 0 : 1, core::DbValueKind::Boolean);
            return true;
        }
        if (field.is_null) {
            v = core::DbValue::null();
            return true;
        }
        if (!inPage) {
            error = m_unreadable;
            return false;
        }
        // A field shorter than its type's size leaves v as the empty DbValue that nextRow put
        // there.
        auto fixed = [&](int size) { return field.siz >= size; };
        switch (col->col_type) {
        case MDB_BYTE:
            if (fixed(1))
                v = core::DbValue::ofInteger(p[0]);
            return true;
        case MDB_INT:
            if (fixed(2))
                v = core::DbValue::ofInteger(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
            return true;
        case MDB_LONGINT:
            if (fixed(4))
                v = core::DbValue::ofInteger(static_cast<std::int32_t>(le32(p)));
            return true;
        case MDB_MONEY:
            if (fixed(8))
                v = core::DbValue::ofInteger(le64(p), core::DbValueKind::Currency);
            return true;
        case MDB_FLOAT:
            if (fixed(4)) {
                float f;
                const std::uint32_t bits = le32(p);
                std::memcpy(&f, &bits, sizeof f);
                // A single holds seven digits; more would show the binary noise of its widening.
                char buf[40];
                // For example, 0.1f gives "0.1" rather than the longer digits that its double
                // widening would print.
                std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
                v = core::DbValue::ofText(buf, core::DbValueKind::Decimal);
            }
            return true;
        case MDB_DOUBLE:
            if (fixed(8))
                v = core::DbValue::ofReal(leDouble(p));
            return true;
        case MDB_DATETIME:
            // The raw day count is passed on unchanged, marked as a date.
            if (fixed(8))
                v = core::DbValue::ofReal(leDouble(p), core::DbValueKind::Date);
            return true;
        case MDB_NUMERIC:
            // The library reports precision and scale of decimal columns the other way round.
            if (fixed(17))
                v = core::DbValue::ofText(decimalText(p, col->col_prec), core::DbValueKind::Decimal);
            return true;
        case MDB_BINARY:
            // Binary values are copied straight from the page, and inPage has already checked
            // their size.
            v = core::DbValue::ofText(std::string(reinterpret_cast<const char *>(p), static_cast<std::size_t>(field.siz)),
                                      core::DbValueKind::Binary);
            return true;
        case MDB_OLE: {
            std::string bytes;
            if (!longValue(col, field, index, bytes)) {
                error = m_unreadable;
                return false;
            }
            v = core::DbValue::ofText(std::move(bytes), core::DbValueKind::Binary);
            return true;
        }
        case MDB_MEMO: {
            const std::size_t bound = static_cast<std::size_t>(std::max(m_lengths[index], 0));
            // If the bound text plus its terminator fits below the bind size, the library
            // delivered the whole value. With a bind size of 16384, a bound length of 16383 goes
            // on to the page path instead.
            if (bound + 1 < m_bindSize && !memoFromPages()) {
                v = core::DbValue::ofText(core::utf8ToCp1252(std::string_view(m_buffers[index].data(), bound)));
                return true;
            }
            // The bound text stops at the bind size: read the stored value itself.
            std::string raw;
            if (!longValue(col, field, index, raw)) {
                error = m_unreadable;
                return false;
            }
            // Jet 3 bytes are passed on without conversion, while Jet 4 text is decoded from
            // UTF-16.
            if (m_mdb->f->jet_version == MDB_VER_JET3)
                v = core::DbValue::ofText(std::move(raw));
            else
                v = core::DbValue::ofText(
                    core::utf16ToCp1252(jet4Text(reinterpret_cast<const unsigned char *>(raw.data()), raw.size())));
            return true;
        }
        default: {
            // Other types take the library's text as bound, cut to the bind size and converted
            // from UTF-8.
            const std::size_t bound = static_cast<std::size_t>(std::max(m_lengths[index], 0));
            v = core::DbValue::ofText(
                core::utf8ToCp1252(std::string_view(m_buffers[index].data(), std::min(bound, m_bindSize))));
            return true;
        }
        }
    }

    // Owned: closed by the destructor.
    MdbHandle *m_mdb;
    MdbTableDef *m_table = nullptr;
    std::size_t m_columnLimit = 0;
    std::size_t m_bindSize = kMinBindSize;
    std::vector<std::string> m_buffers;
    // Written by the library as each row is fetched. A negative value is treated as 0.
    std::vector<int> m_lengths;
    // The message for the table that readTable last looked up, used for every failure while
    // reading rows.
    std::string m_unreadable;
};

} // namespace

std::unique_ptr<DataSource> openMdb(const std::string &path, std::string &error)
{
    // Text in UTF-8, which the codec turns into Windows-1252; read before mdb_open only.
    ::setenv("MDBICONV", "UTF-8", 1);
    // On failure the handle is closed again and only the German message is returned.
    MdbHandle *mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_ANY)) {
        if (mdb)
            mdb_close(mdb);
        error = "Die Datenbank kann nicht gelesen werden: Die Access-Datei ist besch\xE4" "digt oder hat ein unbekanntes Format.";
        return nullptr;
    }
    return std::make_unique<MdbSource>(mdb);
}

} // namespace kiv::dbreader
