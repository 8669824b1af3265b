// The test harness itself: the application object exists and runs offscreen, and the PDF check tells a
// sound file from a cut or damaged one.
#include "support/fixtures.h"
#include "support/pdf_check.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The test main sets the platform only when QT_QPA_PLATFORM is empty, so running with another
// platform in the environment fails here.
TEST(TestHarness, RunsOnTheOffscreenPlatform)
{
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

TEST(TestHarness, FindsItsOwnSourceTree)
{
    EXPECT_TRUE(QFileInfo::exists(kalvora::test::sourceFile(QStringLiteral("CMakeLists.txt"))));
}

TEST(TestHarness, PdfCheckFindsCutAndDamagedFiles)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.pdf"));
    {
        // The inner scope ends the painter and then the writer, which completes the file before it
        // is read back.
        QPdfWriter writer(sound);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Zażółć gęślą jaźń"));
    }
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_EQ(kalvora::test::pdfDefects(sound), QStringList());

    QByteArray damagedStream = bytes;
    // Adding 7 skips "stream\n" itself, so the eight bytes overwritten are stream data. The length
    // stays the same, so the offsets in the cross-reference table still hold and only the decoding
    // can fail.
    const qsizetype stream = damagedStream.indexOf("stream\n") + 7;
    for (qsizetype i = stream; i < stream + 8; ++i)
        damagedStream[i] = 'x';
    // The cut copy stops before the first "xref" and so lacks the table and trailer that a reader
    // starts from.
    const struct {
        const char *name;
        QByteArray bytes;
    } broken[] = {
        {"cut.pdf", bytes.left(bytes.indexOf("xref"))},
        {"stream.pdf", damagedStream},
    };
    for (const auto &c : broken) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_FALSE(kalvora::test::pdfDefects(path).isEmpty()) << c.name;
    }
}
