// Many documents written as files of their own through one PDF writer a batch: each file a sound PDF
// holding exactly its document's pages, paper and properties, across batch boundaries and changes of
// paper; a file that cannot be written stops the batch with the files before it written.
#include "platform/report/pdfbatch.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "support/pdf_check.h"
#include "support/pdf_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kalvora::report;
using kalvora::test::pdfDefects;
using kalvora::test::PdfReader;

namespace
{

const PdfProperties properties{QStringLiteral("PDF export - wizyty"), QStringLiteral("Temat wydruku"),
                               QStringLiteral("Łukasz Ślęzak"), QStringLiteral("Tavrel"),
                               QStringLiteral("Kalvora")};

QString pageText(int document, int page)
{
    return QStringLiteral("Dokument %1 strona %2").arg(document).arg(page);
}

// A document of `pages` pages, one row a page, each naming its document and page.
PreparedReport document(int number, int pages, const PageSetup &paper)
{
    MemoryRows rows({QStringLiteral("T")});
    for (int p = 1; p <= pages; ++p)
        rows.addRow({pageText(number, p)});
    Report report;
    report.setPage(paper);
    report.addDataSet(QStringLiteral("rows"), &rows);
    auto &band = report.addDataBand(QStringLiteral("rows"), QStringLiteral("band"),
                                    paper.printableMm().height() * 0.7);
    band.add<TextObject>(QStringLiteral("t"), QRectF(0, 0, 150, 8), QStringLiteral("[rows.\"T\"]"));
    return report.prepare();
}

class PdfBatch : public ::testing::Test
{
protected:
    QString path(int document) const { return dir_.filePath(QStringLiteral("dokument%1.pdf").arg(document)); }

    // The file is sound and holds the document's pages, in order, on its paper, with the properties.
    void expectDocument(int number, int pages, const PageSetup &paper, int documents)
    {
        SCOPED_TRACE(QStringLiteral("document %1").arg(number).toStdString());
        EXPECT_EQ(pdfDefects(path(number)), QStringList());
        const PdfReader reader(path(number));
        ASSERT_TRUE(reader.isOpen());
        ASSERT_EQ(reader.pageCount(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString text = reader.text(p);
            for (int other = 1; other <= documents; ++other)
                for (int otherPage = 1; otherPage <= 3; ++otherPage)
                    EXPECT_EQ(text.contains(pageText(other, otherPage)),
                              other == number && otherPage == p + 1)
                        << text.toStdString();
            EXPECT_NEAR(reader.pageSizeMm(p).width(), paper.sizeMm.width(), 0.5);
            EXPECT_NEAR(reader.pageSizeMm(p).height(), paper.sizeMm.height(), 0.5);
        }
        EXPECT_EQ(reader.info(QStringLiteral("Title")), properties.title);
        EXPECT_EQ(reader.info(QStringLiteral("Subject")), properties.subject);
        EXPECT_EQ(reader.info(QStringLiteral("Author")), properties.author);
        EXPECT_EQ(reader.info(QStringLiteral("Producer")), properties.producer);
        EXPECT_EQ(reader.info(QStringLiteral("Creator")), properties.creator);
        EXPECT_FALSE(reader.fonts().isEmpty());
        EXPECT_EQ(reader.embeddedFonts().size(), reader.fonts().size());
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(PdfBatch, EachFileHoldsItsOwnDocumentAcrossBatchesAndPapers)
{
    // Batches of at most three documents or four pages; the A5 sheets need a batch of their own.
    const struct {
        int pages;
        PageSetup paper;
    } documents[] = {
        {1, PageSetup::a4Portrait()},  {3, PageSetup::a4Portrait()},  {1, PageSetup::a4Portrait()},
        {2, PageSetup::a5Landscape()}, {1, PageSetup::a5Landscape()}, {1, PageSetup::a4Portrait()},
        {1, PageSetup::a4Portrait()},  {1, PageSetup::a4Portrait()},  {2, PageSetup::a4Portrait()},
    };
    const int count = int(std::size(documents));
    // An existing file is replaced.
    QFile old(path(1));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stary plik");
    old.close();

    PdfBatchWriter writer(properties, {3, 4});
    int pages = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(writer.add(document(i + 1, documents[i].pages, documents[i].paper), path(i + 1)))
            << writer.error().toStdString();
        pages += documents[i].pages;
    }
    EXPECT_LT(writer.filesWritten(), count) << "the last batch waits for flush()";
    ASSERT_TRUE(writer.flush()) << writer.error().toStdString();
    EXPECT_EQ(writer.filesWritten(), count);
    EXPECT_EQ(writer.pagesWritten(), pages);
    for (int i = 0; i < count; ++i)
        expectDocument(i + 1, documents[i].pages, documents[i].paper, count);
}

TEST_F(PdfBatch, UnwritableFileStopsTheBatchWithTheFilesBeforeItWritten)
{
    PdfBatchWriter writer(properties, {4, 300});
    const QString unwritable = dir_.filePath(QStringLiteral("brak/dokument3.pdf"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(
            writer.add(document(i, i == 2 ? 2 : 1, PageSetup::a4Portrait()), i == 3 ? unwritable : path(i)));
    // The full batch is cut and written beside the caller: its failure is told when the writer next
    // waits for it, and the documents queued meanwhile are not written.
    EXPECT_TRUE(writer.add(document(4, 1, PageSetup::a4Portrait()), path(4)));
    EXPECT_TRUE(writer.add(document(5, 1, PageSetup::a4Portrait()), path(5)));
    EXPECT_FALSE(writer.flush());
    EXPECT_FALSE(writer.flush()) << "a writer that failed writes nothing more";
    EXPECT_EQ(writer.failedPath(), unwritable);
    EXPECT_FALSE(writer.error().isEmpty());
    EXPECT_EQ(writer.filesWritten(), 2);
    EXPECT_EQ(writer.pagesWritten(), 3);
    expectDocument(1, 1, PageSetup::a4Portrait(), 4);
    expectDocument(2, 2, PageSetup::a4Portrait(), 4);
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_FALSE(QFile::exists(path(4)));
    EXPECT_FALSE(QFile::exists(path(5)));
}
