#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "richtext_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextList>

#include <gtest/gtest.h>

using namespace kalvora::richtext;
using namespace kalvora::richtext::test;

namespace
{

QTextCharFormat format(const char *family, double size, bool bold = false, bool italic = false,
                       bool underline = false, bool strike = false, QColor fg = {}, QColor bg = {})
{
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(family)});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strike);
    if (fg.isValid())
        f.setForeground(fg);
    if (bg.isValid())
        f.setBackground(bg);
    return f;
}

// Everything a round trip must keep, one line per run, so that a failure shows
// the whole difference at once.
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        out.append(QStringLiteral("block align=%1 li=%2 fi=%3 sb=%4 sa=%5 list=%6")
                       .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                       .arg(bf.leftMargin())
                       .arg(bf.textIndent())
                       .arg(bf.topMargin())
                       .arg(bf.bottomMargin())
                       .arg(b.textList() ? int(b.textList()->format().style()) : 0));
        QString text;
        QTextCharFormat last;
        auto flush = [&] {
            if (text.isEmpty())
                return;
            out.append(QStringLiteral("  [%1] %2 %3pt b=%4 i=%5 u=%6 s=%7 fg=%8 bg=%9")
                           .arg(text, familyOf(last))
                           .arg(last.fontPointSize())
                           .arg(isBold(last))
                           .arg(last.fontItalic())
                           .arg(last.fontUnderline())
                           .arg(last.fontStrikeOut())
                           .arg(last.foreground().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                         : last.foreground().color().name(),
                                last.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                         : last.background().color().name()));
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const bool same = familyOf(f) == familyOf(last) && f.fontPointSize() == last.fontPointSize() &&
                              isBold(f) == isBold(last) && f.fontItalic() == last.fontItalic() &&
                              f.fontUnderline() == last.fontUnderline() &&
                              f.fontStrikeOut() == last.fontStrikeOut() &&
                              f.foreground() == last.foreground() && f.background() == last.background();
            if (!same)
                flush();
            last = f;
            text += it.fragment().text();
        }
        flush();
    }
    return out;
}

void buildNote(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat left;
    c.setBlockFormat(left);
    c.insertText(QStringLiteral("Wywiad:"), format("Arial", 10, true));
    c.insertText(QStringLiteral(" ból gardła, gorączka 38,5°C; Zażółć gęślą jaźń."), format("Arial", 10));
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    centre.setTopMargin(8);
    centre.setBottomMargin(16);
    c.insertBlock(centre);
    c.insertText(QStringLiteral("Badanie przedmiotowe"), format("Times New Roman", 14, false, true));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(48);
    right.setTextIndent(-24);
    c.insertBlock(right);
    c.insertText(QStringLiteral("Gardło"), format("Arial", 9, false, false, true));
    c.insertText(QStringLiteral(" {nawiasy} \\ i "), format("Courier New", 20));
    c.insertText(QStringLiteral("skreślone"), format("Arial", 9, false, false, false, true));
    QTextBlockFormat justify;
    justify.setAlignment(Qt::AlignJustify);
    c.insertBlock(justify);
    c.insertText(QStringLiteral("Uwaga:"), format("Arial", 12, true, true, true, false, QColor(255, 0, 0)));
    c.insertText(QStringLiteral(" tło"),
                 format("Arial", 12, false, false, false, false, {}, QColor(255, 255, 0)));
    c.insertText(QStringLiteral(" Ж α € „cytat” – 😊\ttab"),
                 format("Tahoma", 11, false, false, false, false, QColor(0, 0, 255)));
    c.insertBlock(left);
    c.insertBlock(left);
    c.insertText(QStringLiteral("po pustym wierszu"), format("Arial", 10));
}

} // namespace

TEST(RtfWriter, RoundTripKeepsTextParagraphsAndFormats)
{
    QTextDocument original;
    buildNote(original);
    const QByteArray rtf = writeDocument(original);
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_EQ(copy.blockCount(), original.blockCount());
    EXPECT_EQ(describe(copy).join(u'\n').toStdString(), describe(original).join(u'\n').toStdString());
    // Writing again what we read gives the same bytes.
    EXPECT_EQ(writeDocument(copy), rtf);
}

TEST(RtfWriter, WritesWindows1250WithUnicodeEscapesForTheRest)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("ąŁ€ Ж😊"), format("Arial", 10));
    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    EXPECT_TRUE(rtf.contains("\\fcharset238 Arial;"));
    EXPECT_TRUE(rtf.contains("\\'b9\\'a3\\'80 \\u1046?\\u-10179?\\u-8694?"));
    EXPECT_TRUE(rtf.contains("\\uc1"));
    for (char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "RTF must be 7-bit";
}

TEST(RtfWriter, SamplesSurviveBeingWrittenAgain)
{
    for (const char *file : {"richedit-cp1250.rtf", "libreoffice-from-html.rtf"}) {
        SCOPED_TRACE(file);
        QTextDocument first;
        readDocument(sample(QString::fromLatin1(file)), first);
        QTextDocument second;
        readDocument(writeDocument(first), second);
        EXPECT_EQ(describe(second).join(u'\n').toStdString(), describe(first).join(u'\n').toStdString());
    }
}

TEST(RtfWriter, RoundTripKeepsListsSpacingTabsAndPictures)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("przed"));
    c.insertBlock();
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    c.insertText(QStringLiteral("•"), format("Symbol", 12)); // text in the font the bullets use
    c.insertText(QStringLiteral("jeden"));
    c.insertBlock();
    c.insertText(QStringLiteral("dwa"));
    QTextBlockFormat plain;
    c.insertBlock(plain);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbers);
    c.insertText(QStringLiteral("pierwszy"));
    c.insertBlock();
    c.insertText(QStringLiteral("drugi"));
    QTextBlockFormat spaced;
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    spaced.setTabPositions(
        {QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(384, QTextOption::RightTab)});
    c.insertBlock(spaced);
    c.insertText(QStringLiteral("a\tb"));
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obraz")), image);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("obraz"));
    picture.setWidth(60);
    picture.setHeight(30);
    c.insertImage(picture);

    QTextDocument copy;
    readDocument(writeDocument(doc), copy);
    EXPECT_EQ(rawText(copy), rawText(doc));
    const auto listOf = [&](const char *text) {
        return find(copy, QString::fromLatin1(text)).block().textList();
    };
    EXPECT_EQ(listOf("przed"), nullptr);
    ASSERT_NE(listOf("jeden"), nullptr);
    EXPECT_EQ(listOf("jeden"), listOf("dwa"));
    EXPECT_EQ(listOf("jeden")->format().style(), QTextListFormat::ListDisc);
    ASSERT_NE(listOf("pierwszy"), nullptr);
    EXPECT_EQ(listOf("pierwszy"), listOf("drugi"));
    EXPECT_EQ(listOf("pierwszy")->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(listOf("a\tb"), nullptr);

    const QTextBlockFormat bf = blockFormatAt(copy, QStringLiteral("a\tb"));
    EXPECT_EQ(bf.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(bf.lineHeight(), 150);
    ASSERT_EQ(bf.tabPositions().size(), 2);
    EXPECT_EQ(bf.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_DOUBLE_EQ(bf.tabPositions()[1].position, 384);

    QTextImageFormat read;
    for (auto it = copy.lastBlock().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            read = it.fragment().charFormat().toImageFormat();
    }
    ASSERT_TRUE(read.isValid());
    EXPECT_DOUBLE_EQ(read.width(), 60);
    EXPECT_DOUBLE_EQ(read.height(), 30);
    const QImage back = copy.resource(QTextDocument::ImageResource, QUrl(read.name())).value<QImage>();
    EXPECT_EQ(back.size(), QSize(6, 3));
    EXPECT_EQ(back.pixelColor(2, 1), QColor(Qt::blue));
}

TEST(RtfWriter, EmptyDocumentWritesAValidDocument)
{
    QTextDocument doc;
    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(isRtf(rtf));
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.blockCount(), 1);
}

namespace
{

// Has LibreOffice convert our RTF (to "txt:Text (encoded):UTF8" or "rtf") and
// gives back the converted file; empty when the conversion failed.
QByteArray convertWithLibreOffice(const QString &soffice, const QTemporaryDir &dir, const QString &name,
                                  const QByteArray &rtf, const QString &target)
{
    const QString in = dir.filePath(name + QStringLiteral(".rtf"));
    QFile out(in);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(rtf);
    out.close();
    const QString outDir = dir.filePath(QStringLiteral("out-") + name);
    QDir().mkpath(outDir);
    QProcess lo;
    // Its own profile folder, so that parallel runs do not share one.
    lo.start(soffice,
             {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), target,
              QStringLiteral("--outdir"), outDir, in});
    if (!lo.waitForFinished(180000))
        return {};
    const QString extension = target.section(u':', 0, 0);
    QFile converted(QDir(outDir).filePath(name + u'.' + extension));
    if (!converted.open(QIODevice::ReadOnly))
        return {};
    return converted.readAll();
}

} // namespace

TEST(RtfWriter, LibreOfficeReadsWhatWeWrite)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTextDocument note;
    buildNote(note);
    QTextDocument fromSample;
    readDocument(sample(QStringLiteral("richedit-cp1250.rtf")), fromSample);
    struct Case {
        const char *name;
        QByteArray rtf;
        QString expected;
    };
    const Case cases[] = {
        {"note", writeDocument(note), note.toPlainText()},
        {"sample", writeDocument(fromSample),
         QString::fromUtf8(sample(QStringLiteral("richedit-cp1250.expected.txt")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray txt = convertWithLibreOffice(soffice, dir, QString::fromLatin1(c.name), c.rtf,
                                                      QStringLiteral("txt:Text (encoded):UTF8"));
        ASSERT_FALSE(txt.isEmpty());
        QString text = QString::fromUtf8(txt);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(text.trimmed().toStdString(), c.expected.trimmed().toStdString());
    }

    // LibreOffice's own RTF of our note reads back with the formats we wrote.
    const QByteArray again = convertWithLibreOffice(soffice, dir, QStringLiteral("again"),
                                                    writeDocument(note), QStringLiteral("rtf"));
    ASSERT_TRUE(isRtf(again));
    QTextDocument back;
    readDocument(again, back);
    EXPECT_EQ(describe(back).join(u'\n').toStdString(), describe(note).join(u'\n').toStdString());
}
