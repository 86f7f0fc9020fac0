/*
 * Tests turning records into Book entries through ImportMapping and ImportJob. ListSource serves
 * records from memory and can throw a read error at a chosen position. The job reads records
 * through the mapping and collects the accepted ones as entries of its own; only commit puts them
 * into a Book, in the chosen ImportMode. The cases cover how title and text are composed,
 * condition filtering, naming a new book, replace mode, the entry limit, read failures and
 * structured books.
 */
#include "core/import/importjob.h"

#include "core/engine/book.h"
#include "core/engine/entryid.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kiv::core;
using Fields = std::vector<std::string>;

// Records from memory; throws after `failAfter` records when that is set.
class ListSource : public RecordSource {
public:
    // failAfter -1 means the source never throws.
    explicit ListSource(std::vector<Fields> records, int failAfter = -1)
        : m_records(std::move(records)), m_failAfter(failAfter)
    {
    }
    bool next(Fields &fields) override
    {
        // Throws before handing out the record at index failAfter, so exactly failAfter records
        // are delivered before the error.
        if (m_failAfter >= 0 && m_pos == static_cast<std::size_t>(m_failAfter))
            throw std::runtime_error("Die Datei \"x.csv\" kann nicht gelesen werden: Eingabe-/Ausgabefehler");
        if (m_pos >= m_records.size())
            return false;
        fields = m_records[m_pos++];
        return true;
    }
    // Both position and total are counted in records.
    std::uint64_t position() const override { return m_pos; }
    std::uint64_t total() const override { return m_records.size(); }

private:
    std::vector<Fields> m_records;
    std::size_t m_pos = 0;
    int m_failAfter;
};

struct ComposeCase {
    const char *name;
    Fields values;
    std::vector<ImportTarget> targets;
    std::string prefix2;
    std::string title;
    std::string text;
};

// Test names in ctest's list show the case, not its bytes.
void PrintTo(const ComposeCase &c, std::ostream *os) { *os << c.name; }

class ComposeEntry : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeEntry, buildsTitleAndText)
{
    const ComposeCase &c = GetParam();
    // One FieldSetting per target. Only the second field gets a prefix, so every case needs at
    // least two targets.
    ImportMapping m;
    for (ImportTarget t : c.targets)
        m.fields.push_back(FieldSetting{"", t, "", "", ""});
    m.fields[1].prefix = c.prefix2;
    Entry e;
    m.compose(c.values, e);
    EXPECT_EQ(e.title, c.title);
    EXPECT_EQ(e.text, c.text);
}

constexpr auto T = ImportTarget::Title;
constexpr auto X = ImportTarget::Text;
constexpr auto D = ImportTarget::Discard;

// The cases show the rules. Title fields are joined by a space; an empty first field adds no
// space, but an empty last field leaves a trailing one ("Meier "). A text field is written as its
// prefix, the value and <BR>, and an empty value adds nothing, prefix included. Values, markup
// included, are copied as they are. Fields past the end of the record count as empty, so {"A"}
// with T, T, X gives "A ".
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeEntry,
    testing::Values(ComposeCase{"titleOfTwoFields", {"Meier", "x", "Hans"}, {T, D, T}, "", "Meier Hans", ""},
                    ComposeCase{"emptyFirstTitleField", {"", "x", "Hans"}, {T, D, T}, "", "Hans", ""},
                    ComposeCase{"emptyLastTitleFieldKeepsBlank", {"Meier", "x", ""}, {T, D, T}, "", "Meier ", ""},
                    ComposeCase{"textWithPrefix", {"A", "0815"}, {T, X}, "Tel.: ", "A", "Tel.: 0815<BR>"},
                    ComposeCase{"emptyTextValueAddsNothing", {"A", ""}, {T, X}, "Tel.: ", "A", ""},
                    ComposeCase{"markupGoesInVerbatim", {"<B>&", "a\r\nb"}, {T, X}, "", "<B>&", "a\r\nb<BR>"},
                    ComposeCase{"missingValuesAreEmpty", {"A"}, {T, T, X}, "", "A ", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImportMapping, conditionsCompareExactlyAndEmptyMeansNone)
{
    ImportMapping m = ImportMapping::allToTitle(3);
    m.fields[1].condition = "Berlin";
    // Conditions are ignored until conditionsOn is set.
    EXPECT_TRUE(m.accepts({"a", "Hamburg", "c"})) << "conditions are off";
    m.conditionsOn = true;
    EXPECT_TRUE(m.accepts({"a", "Berlin", "c"}));
    // The comparison is exact: case and trailing spaces both matter.
    EXPECT_FALSE(m.accepts({"a", "berlin", "c"}));
    EXPECT_FALSE(m.accepts({"a", "Berlin ", "c"}));
    m.fields[1].condition.clear();
    // An empty condition accepts any value.
    EXPECT_TRUE(m.accepts({"a", "irgendwas", "c"}));
}

TEST(ImportJob, newBookIsNamedOnlyWhenEntriesCameIn)
{
    ListSource source({{"A", "1"}, {"B", "2"}});
    ImportJob job(source, ImportMapping::allToTitle(2), kMaxEntriesPerBook);
    job.runToEnd();
    Book book;
    job.commit(book, ImportMode::NewBook);
    ASSERT_EQ(book.entryCount(), 2);
    EXPECT_EQ(book.entryAt(1)->title, "B 2");
    // A new book gets a default name and category only when entries came in; the empty import
    // below leaves both empty.
    EXPECT_EQ(book.name, "importiertes Buch");
    EXPECT_EQ(book.category, "Import");

    ListSource none({});
    ImportJob empty(none, ImportMapping::allToTitle(2), kMaxEntriesPerBook);
    empty.runToEnd();
    Book other;
    empty.commit(other, ImportMode::NewBook);
    EXPECT_TRUE(other.name.empty());
    EXPECT_TRUE(other.category.empty());
}

TEST(ImportJob, replaceDeletesOldEntriesEvenWhenNothingCameIn)
{
    Book book;
    book.name = "Alt";
    for (const char *t : {"x", "y"}) {
        auto e = book.makeEntry();
        e->title = t;
        ASSERT_TRUE(book.addEntry(std::move(e)).ok());
    }
    book.modified = false;
    ListSource none({});
    // The limit is the room left in the book.
    ImportJob job(none, ImportMapping::allToTitle(5), kMaxEntriesPerBook - book.entryCount());
    job.runToEnd();
    job.commit(book, ImportMode::Replace);
    // Replace marks the old entries deleted and marks the book modified even though nothing came
    // in; the book's name is kept.
    EXPECT_TRUE(book.modified);
    EXPECT_TRUE(book.entryAt(0)->deleted);
    EXPECT_TRUE(book.entryAt(1)->deleted);
    EXPECT_EQ(book.name, "Alt");
}

TEST(ImportJob, collectsApartUntilCommitted)
{
    Book book;
    ListSource source({{"A"}, {"B"}});
    ImportJob job(source, ImportMapping::allToTitle(1), kMaxEntriesPerBook);
    // step(1) handles a single record, which goes into the job's own list and not into the book.
    job.step(1);
    EXPECT_EQ(job.entryCount(), 1);
    EXPECT_EQ(book.entryCount(), 0) << "a cancelled run must leave the book as it was";
    EXPECT_FALSE(book.modified);
}

TEST(ImportJob, fullBookKeepsWhatCameInAndCountsTheRest)
{
    std::vector<Fields> records;
    // Odd values of i give "ja", so 5 of the 10 records pass the condition.
    for (int i = 0; i < 10; ++i)
        records.push_back({std::to_string(i), i % 2 ? "ja" : "nein"});
    ListSource source(records);
    ImportMapping m = ImportMapping::allToTitle(2);
    m.conditionsOn = true;
    m.fields[1].condition = "ja";
    ImportJob job(source, m, 2);
    job.runToEnd();
    EXPECT_EQ(job.entryCount(), 2);
    // With a limit of 2, two entries are kept and the other 3 accepted records count as left out.
    // The 5 rejected ones are not counted.
    EXPECT_EQ(job.recordsLeftOut(), 3u) << "only records the conditions take are missing";
    EXPECT_NE(job.report().find("65535"), std::string::npos) << job.report();
    EXPECT_NE(job.report().find("3 Datens\xE4tze wurden nicht importiert"), std::string::npos) << job.report();
}

TEST(ImportJob, readFailureKeepsEntriesBeforeIt)
{
    // The source throws on the third record, after delivering A and B.
    ListSource source({{"A"}, {"B"}, {"C"}}, 2);
    ImportJob job(source, ImportMapping::allToTitle(1), kMaxEntriesPerBook);
    job.runToEnd();
    // The read error is kept in readStatus, and commit still adds the 2 entries read before it.
    EXPECT_FALSE(job.readStatus().ok());
    Book book;
    job.commit(book, ImportMode::NewBook);
    EXPECT_EQ(book.entryCount(), 2);
    EXPECT_NE(job.report().find("kann nicht gelesen werden"), std::string::npos);
    EXPECT_NE(job.report().find("2 Eintr\xE4ge bleiben erhalten"), std::string::npos) << job.report();
}

TEST(ImportJob, structuredBookGetsItsEntryClassAtTopLevel)
{
    Book book;
    book.structured = true;
    ListSource source({{"A"}});
    // The job is told that the book is structured, so it makes entries that asStruct accepts,
    // placed at top level.
    ImportJob job(source, ImportMapping::allToTitle(1), kMaxEntriesPerBook, book.structured);
    job.runToEnd();
    job.commit(book, ImportMode::Add);
    ASSERT_NE(asStruct(*book.entryAt(0)), nullptr);
    EXPECT_TRUE(book.entryAt(0)->isTopLevel());
}

} // namespace
