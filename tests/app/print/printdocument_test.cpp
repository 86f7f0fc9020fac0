/*
 * Builds print documents for a whole book and for one entry, writes them to PDF and reads the PDFs
 * back with the pdfinfo and pdftotext tools to check page count and text. SetUp skips every test
 * when either tool is missing. It then fills a structured book with two top-level entries, a child
 * of the first one and a deleted entry, and runs indexing to the end before any document is built.
 */
#include "app/print/printdocument.h"

#include "core/engine/booktestutil.h"
#include "core/engine/lexicon.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include <memory>

using namespace kiv;
using test::addEntry;

namespace {

// What poppler reads from a PDF: its page count and its text.
struct PdfFacts {
    int pages = 0;
    QString text;
};

// Each tool runs to its end before its output is read; without a "Pages:" line the count stays 0.
PdfFacts readPdf(const QString &file)
{
    PdfFacts facts;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    if (m.hasMatch())
        facts.pages = m.captured(1).toInt();
    QProcess text;
    // With -layout and "-" as the output, the text goes to standard output, with pages separated
    // by form feeds.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    text.waitForFinished();
    facts.text = QString::fromUtf8(text.readAllStandardOutput());
    return facts;
}

class PrintDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) are not installed";
        // The book's file path is never written; only its entries are printed.
        auto owned = std::make_unique<core::Book>("/x/Medizin.kiv");
        owned->name = "Medizin";
        // A structured book prints as a tree, so the child entry follows its parent.
        owned->structured = true;
        book = &lexicon.addBook(std::move(owned));
        std::string longText;
        // 120 lines make the Alpha entry long enough to span several pages.
        for (int i = 0; i < 120; ++i)
            longText += "Zeile " + std::to_string(i) + " \xFC" "ber die Lunge.\r\n";
        addEntry(*book, "Zeta", "Oben; siehe <B>Lunge</B>.");
        addEntry(*book, "Alpha", longText);
        // idOfIndex(0) is Zeta, the first entry added, so Kind becomes its child.
        addEntry(*book, "Kind", "Unter Zeta.", book->idOfIndex(0));
        addEntry(*book, "Weg", "gel\xF6scht").deleted = true;
        // Indexing runs in steps, and all of them must be done before printing.
        while (!lexicon.indexingDone())
            lexicon.indexStep();
    }
    QString pdf(const char *name) const { return QString::fromStdString(dir.file(name)); }

    core::Lexicon lexicon;
    core::Book *book = nullptr;
    test::TempDir dir;
};

TEST_F(PrintDocumentTest, aWholeBook_hasEveryTitleInTreeOrder_onNumberedPages)
{
    std::unique_ptr<QTextDocument> doc = app::PrintDocument::forBook(lexicon, *book);
    QString error;
    ASSERT_TRUE(app::PrintDocument::writePdf(*doc, pdf("buch.pdf"), QStringLiteral("Medizin"), &error)) << error.toStdString();
    const PdfFacts facts = readPdf(pdf("buch.pdf"));
    // Alpha's 120 lines alone push the book past two pages.
    EXPECT_GE(facts.pages, 3);
    // Tree order: the top level by title, each sub-entry after its parent; deleted ones never.
    const qsizetype alpha = facts.text.indexOf(QStringLiteral("Alpha"));
    const qsizetype zeta = facts.text.indexOf(QStringLiteral("Zeta"));
    const qsizetype kind = facts.text.indexOf(QStringLiteral("Kind"));
    EXPECT_TRUE(alpha >= 0 && alpha < zeta && zeta < kind) << facts.text.toStdString();
    EXPECT_FALSE(facts.text.contains(QStringLiteral("Weg")));
    EXPECT_TRUE(facts.text.contains(QStringLiteral("Zeile 119 über die Lunge.")));
    // The page number stands alone on the last line of each page.
    for (int page = 1; page <= facts.pages; ++page)
        EXPECT_TRUE(facts.text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s*\\n?\\f").arg(page))))
            << "page " << page;
}

TEST_F(PrintDocumentTest, oneEntry_isItsTitleAndText_only)
{
    std::unique_ptr<QTextDocument> doc = app::PrintDocument::forEntry(lexicon, *book, book->idOfIndex(0));
    // A null error pointer is allowed when no message is wanted.
    ASSERT_TRUE(app::PrintDocument::writePdf(*doc, pdf("eintrag.pdf"), QStringLiteral("Zeta"), nullptr));
    const PdfFacts facts = readPdf(pdf("eintrag.pdf"));
    EXPECT_EQ(facts.pages, 1);
    EXPECT_TRUE(facts.text.contains(QStringLiteral("Zeta")));
    // The bold tags are gone and only their text remains.
    EXPECT_TRUE(facts.text.contains(QStringLiteral("Oben; siehe Lunge.")));
    EXPECT_FALSE(facts.text.contains(QStringLiteral("Alpha")));
}

TEST_F(PrintDocumentTest, aFileThatCannotBeWritten_isReported)
{
    std::unique_ptr<QTextDocument> doc = app::PrintDocument::forEntry(lexicon, *book, book->idOfIndex(0));
    QString error;
    // The folder "fehlt" does not exist, so the file cannot be created.
    EXPECT_FALSE(app::PrintDocument::writePdf(*doc, pdf("fehlt/x.pdf"), QStringLiteral("Zeta"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.pdf"))) << error.toStdString();
}

} // namespace
