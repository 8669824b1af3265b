#include "platform/richtext/rtfreader.h"
#include "richtext_support.h"

#include <QBuffer>
#include <QImage>
#include <QTextList>

#include <gtest/gtest.h>

using namespace kalvora::richtext;
using namespace kalvora::richtext::test;

namespace
{

QTextDocument *read(QTextDocument &doc, QByteArrayView rtf)
{
    readDocument(rtf, doc);
    return &doc;
}

QString textOf(QByteArrayView rtf)
{
    QTextDocument doc;
    readDocument(rtf, doc);
    return rawText(doc);
}

struct SampleCase {
    const char *file;
    const char *expected;
    QColor warning; // the colour of "Uwaga:"
};

const SampleCase samples[] = {
    {"richedit-cp1250.rtf", "richedit-cp1250.expected.txt", QColor(255, 0, 0)},
    {"libreoffice-from-html.rtf", "libreoffice.expected.txt", QColor(192, 0, 0)},
    {"libreoffice-from-odt.rtf", "libreoffice.expected.txt", QColor(192, 0, 0)},
};

} // namespace

TEST(RtfReader, SamplesReadToTheirExactTextAndFormatting)
{
    for (const SampleCase &s : samples) {
        SCOPED_TRACE(s.file);
        QTextDocument doc;
        readDocument(sample(QString::fromLatin1(s.file)), doc);
        EXPECT_EQ((doc.toPlainText() + u'\n').toStdString(),
                  QString::fromUtf8(sample(QString::fromLatin1(s.expected))).toStdString());

        EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Wywiad:"))));
        EXPECT_FALSE(isBold(formatAt(doc, QStringLiteral(" b"))));

        const QTextCharFormat heading = formatAt(doc, QStringLiteral("Badanie przedmiotowe"));
        EXPECT_TRUE(heading.fontItalic());
        EXPECT_EQ(familyOf(heading), QStringLiteral("Times New Roman"));
        EXPECT_DOUBLE_EQ(heading.fontPointSize(), 14.0);
        EXPECT_EQ(blockFormatAt(doc, QStringLiteral("Badanie przedmiotowe")).alignment() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        EXPECT_FALSE(formatAt(doc, QStringLiteral("Wywiad:")).fontItalic());

        EXPECT_TRUE(formatAt(doc, QStringLiteral("Gardło przekrwione")).fontUnderline());
        EXPECT_FALSE(formatAt(doc, QStringLiteral(", migdałki")).fontUnderline());
        EXPECT_TRUE(formatAt(doc, QStringLiteral("bez nalotów")).fontStrikeOut());
        EXPECT_FALSE(formatAt(doc, QStringLiteral(" z nalotem")).fontStrikeOut());
        EXPECT_EQ(blockFormatAt(doc, QStringLiteral("Gardło")).alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);

        EXPECT_EQ(formatAt(doc, QStringLiteral("Uwaga:")).foreground().color(), s.warning);
        EXPECT_EQ(formatAt(doc, QStringLiteral(" uczulenie")).foreground().style(), Qt::NoBrush);
    }
}

TEST(RtfReader, RichEditSampleKeepsFontsAndSizes)
{
    QTextDocument doc;
    readDocument(sample(QStringLiteral("richedit-cp1250.rtf")), doc);
    // "Arial CE" is the legacy charset alias of Arial.
    EXPECT_EQ(familyOf(formatAt(doc, QStringLiteral("Wywiad"))), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(formatAt(doc, QStringLiteral("Wywiad")).fontPointSize(), 10.0);
    EXPECT_EQ(familyOf(formatAt(doc, QStringLiteral("Zażółć"))), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(formatAt(doc, QStringLiteral("Zażółć")).fontPointSize(), 8.0);
    EXPECT_EQ(formatAt(doc, QStringLiteral("€")).foreground().color(), QColor(0, 0, 255));
}

TEST(RtfReader, BytesDecodeByTheFontCharsetOrTheDocumentCodePage)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1250 \'b9\'e6\'9c\'9f})", u"ąćśź"},
        {R"({\rtf1\ansi\ansicpg1251 \'c0\'e1\'e2})", u"Абв"},
        {R"({\rtf1\ansi \'e0\'b9\'80})", u"à¹€"},
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 A;}{\f1\fcharset204 B;}{\f2\fcharset0 C;}{\f3\fcharset161 D;}})"
         R"(\f0\'b9\f1\'e0\f2\'e0\f3\'e1})",
         u"ąаàα"},
        // DEFAULT_CHARSET and unknown charsets follow \ansicpg.
        {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset1 A;}{\f1\fcharset99 B;}}\f0\'b3\f1\'b3})", u"łł"},
        {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset238 A;}}\deff0 \'a3{\f5\'a3}})", u"ŁŁ"},
        {R"({\rtf1\ansi\ansicpg1253 \'e1})", u"α"},
        {R"({\rtf1\ansi\ansicpg1254 \'fe})", u"ş"},
        {R"({\rtf1\ansi\ansicpg1257 \'e0})", u"ą"},
        {R"({\rtf1\pc \'82})", u"é"},
        {R"({\rtf1\mac \'8e})", u"é"},
        {R"({\rtf1\ansi\ansicpg932 \'82\'a0})", u"あ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(textOf(c.rtf), QString::fromUtf16(c.text));
    }
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallbacks)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    const Case cases[] = {
        {R"({\rtf1 \u322?a})", u"ła"},
        {R"({\rtf1 \u322\'3fa})", u"ła"},
        {R"({\rtf1\uc0 \u322 a})", u"ła"},
        {R"({\rtf1\uc2 \u322\'b3\'b3a})", u"ła"},
        {R"({\rtf1\uc2 \u322 xya})", u"ła"},
        {R"({\rtf1 \u-3913?})", u"\uF0B7"},
        {R"({\rtf1 \u-10179?\u-8694?})", u"\U0001F60A"},
        {R"({\rtf1\ansicpg1250 {\uc1\u8364}\'b9})", u"€ą"}, // the skip ends with the group
        {R"({\rtf1 {\uc3 a}\u261?b})", u"aąb"},             // \uc is scoped to its group
        {R"({\rtf1 \u261\par b})", u"ą\nb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(textOf(c.rtf), QString::fromUtf16(c.text));
    }
}

TEST(RtfReader, SpecialCharactersDestinationsAndUnknownWords)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    const Case cases[] = {
        {R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  \endash  \emdash  \bullet })", u"‘a’ “b” – — •"},
        {R"({\rtf1 a\~b\_c\{\}\\})", u"a\u00A0b\u2011c{}\\"},
        {R"({\rtf1 a\tab b\line c})", u"a\tb\u2028c"},
        {R"({\rtf1 a\par b\par})", u"a\nb"},
        {R"({\rtf1 a\par\par b})", u"a\n\nb"},
        {"{\\rtf1 a\\\r\nb}", u"a\nb"},
        {"{\\rtf1 a\r\nb\n}", u"ab"},
        {R"({\rtf1 {\*\unknowndest hidden {\b more}}visible})", u"visible"},
        {R"({\rtf1 {\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\header H}X})", u"X"},
        {R"({\rtf1 \foo12 a\bar-3 b\zzz c})", u"abc"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}} end})", u"link end"},
        {R"({\rtf1 {\*\generator Msftedit;}{\pntext\f1\'b7\tab}item})", u"item"},
        {R"({\rtf1 a{\v hidden}b})", u"ab"},
        {R"({\rtf1 {\pict\wmetafile8 0102ff}x})", u"x"},
        {R"({\rtf1 a\bin3 {}\b})", u"ab"},
        {R"({\rtf1 text} after the document)", u"text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(textOf(c.rtf), QString::fromUtf16(c.text));
    }
}

TEST(RtfReader, InputThatIsNotRtfReadsAsPlainText)
{
    struct Case {
        QByteArray bytes;
        const char16_t *text;
    };
    const Case cases[] = {
        {QByteArray("Zażółć gęślą\r\njaźń\rkoniec"), u"Zażółć gęślą\njaźń\nkoniec"},
        {QByteArray("\xEF\xBB\xBFz BOM"), u"z BOM"},
        {QByteArray("Za\xbf\xf3\xb3\xe6 (Windows-1250)"), u"Zażółć (Windows-1250)"},
        {QByteArray("{\\rtx not rtf}"), u"{\\rtx not rtf}"},
        {QByteArray(), u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QTextDocument doc;
        readDocument(c.bytes, doc);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf16(c.text));
    }
    EXPECT_TRUE(isRtf("  \r\n{\\rtf1 x}"));
    EXPECT_FALSE(isRtf("{\\rt"));
}

TEST(RtfReader, CharacterFormatsFollowGroupsAndResets)
{
    QTextDocument doc;
    read(doc, R"({\rtf1\ansi\deff1{\fonttbl{\f0 Courier New;}{\f1 Arial;}})"
              R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;\blue200;\;})"
              R"(\fs20 plain {\b bold {\i both}} \i it\i0 {\ul under\ulnone off} {\strike gone})"
              R"( {\f0\fs36 big} {\cf1 red} {\highlight2 lit} {\cb3 blue} {\cf4 auto} {\super up} {\sub dn})"
              R"( \b\i\cf1 x\plain y})");
    struct Check {
        const char16_t *text;
        bool bold, italic, underline, strike;
        const char *family;
        double size;
    };
    const Check checks[] = {
        {u"plain", false, false, false, false, "Arial", 10},
        {u"bold", true, false, false, false, "Arial", 10},
        {u"both", true, true, false, false, "Arial", 10},
        {u"it", false, true, false, false, "Arial", 10},
        {u"under", false, false, true, false, "Arial", 10},
        {u"off", false, false, false, false, "Arial", 10},
        {u"gone", false, false, false, true, "Arial", 10},
        {u"big", false, false, false, false, "Courier New", 18},
        {u"y", false, false, false, false, "Arial", 12},
    };
    for (const Check &c : checks) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QTextCharFormat f = formatAt(doc, text);
        EXPECT_EQ(isBold(f), c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
        EXPECT_EQ(f.fontUnderline(), c.underline);
        EXPECT_EQ(f.fontStrikeOut(), c.strike);
        EXPECT_EQ(familyOf(f), QLatin1String(c.family));
        EXPECT_DOUBLE_EQ(f.fontPointSize(), c.size);
    }
    EXPECT_EQ(formatAt(doc, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(doc, QStringLiteral("lit")).background().color(), QColor(0, 128, 0));
    EXPECT_EQ(formatAt(doc, QStringLiteral("blue")).background().color(), QColor(0, 0, 200));
    EXPECT_EQ(formatAt(doc, QStringLiteral("auto")).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(formatAt(doc, QStringLiteral("up")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatAt(doc, QStringLiteral("dn")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("x"))));
    EXPECT_EQ(formatAt(doc, QStringLiteral("y")).foreground().style(), Qt::NoBrush);
}

TEST(RtfReader, ParagraphFormats)
{
    QTextDocument doc;
    read(doc, R"({\rtf1 \ql left\par \qc centre\par \qr right\par \qj justified\par)"
              R"(\pard\li720\ri360\fi-360\sb120\sa240 indented\par)"
              R"(\pard\sl360\slmult1 spaced\par \pard\sl-300 exact\par)"
              R"(\pard\tx1440\tqr\tx5760 a\tab b\tab c\par \pard plain})");
    const auto align = [&](const char *text) {
        return blockFormatAt(doc, QString::fromLatin1(text)).alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align("left"), Qt::AlignLeft);
    EXPECT_EQ(align("centre"), Qt::AlignHCenter);
    EXPECT_EQ(align("right"), Qt::AlignRight);
    EXPECT_EQ(align("justified"), Qt::AlignJustify);
    EXPECT_EQ(align("plain"), Qt::AlignLeft);

    const QTextBlockFormat indented = blockFormatAt(doc, QStringLiteral("indented"));
    EXPECT_DOUBLE_EQ(indented.leftMargin(), 48);
    EXPECT_DOUBLE_EQ(indented.rightMargin(), 24);
    EXPECT_DOUBLE_EQ(indented.textIndent(), -24);
    EXPECT_DOUBLE_EQ(indented.topMargin(), 8);
    EXPECT_DOUBLE_EQ(indented.bottomMargin(), 16);
    EXPECT_DOUBLE_EQ(blockFormatAt(doc, QStringLiteral("plain")).leftMargin(), 0);

    const QTextBlockFormat spaced = blockFormatAt(doc, QStringLiteral("spaced"));
    EXPECT_EQ(spaced.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(spaced.lineHeight(), 150);
    EXPECT_EQ(blockFormatAt(doc, QStringLiteral("exact")).lineHeightType(), QTextBlockFormat::FixedHeight);

    const QList<QTextOption::Tab> tabs = blockFormatAt(doc, QStringLiteral("a\tb")).tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 384);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
}

TEST(RtfReader, SimpleListsInBothForms)
{
    // The rich-edit control's \pn form, then Word's list table.
    QTextDocument doc;
    read(
        doc,
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
        R"(\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-720\li720 one\par)"
        R"({\pntext\f1\'b7\tab}two\par)"
        R"(\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta.}}\fi-360\li720 first\par)"
        R"({\pntext 2.\tab}second\par)"
        R"(\pard after\par)"
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc4{\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
        R"({\listlevel\levelnfc0}{\listname ;}\listid77}})"
        R"({\*\listoverridetable{\listoverride\listid77\listoverridecount0\ls3}})"
        R"(\pard\ls3 {\listtext a.\tab}alpha\par {\listtext b.\tab}beta\par \pard end})");
    EXPECT_EQ(rawText(doc), QStringLiteral("one\ntwo\nfirst\nsecond\nafter\nalpha\nbeta\nend"));
    const auto listOf = [&](const char *text) {
        return find(doc, QString::fromLatin1(text)).block().textList();
    };
    ASSERT_NE(listOf("one"), nullptr);
    EXPECT_EQ(listOf("one"), listOf("two"));
    EXPECT_EQ(listOf("one")->format().style(), QTextListFormat::ListDisc);
    ASSERT_NE(listOf("first"), nullptr);
    EXPECT_EQ(listOf("first"), listOf("second"));
    EXPECT_EQ(listOf("first")->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(listOf("after"), nullptr);
    ASSERT_NE(listOf("alpha"), nullptr);
    EXPECT_EQ(listOf("alpha")->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(listOf("alpha")->count(), 2);
    EXPECT_EQ(listOf("end"), nullptr);
}

TEST(RtfReader, PngAndJpegPictures)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        const QByteArray blip = format == QByteArrayView("PNG") ? "\\pngblip" : "\\jpegblip";
        const QByteArray rtf = "{\\rtf1 a{\\*\\shppict{\\pict" + blip +
                               "\\picw8\\pich4\\picwgoal1500\\pichgoal600\r\n" + bytes.toHex() +
                               "}}{\\nonshppict{\\pict\\wmetafile8 00}}b{\\pict" + blip +
                               "\\picscalex50\\picscaley200 " + bytes.toHex() + "}{\\pict\\pngblip 00ff}}";
        QTextDocument doc;
        readDocument(rtf, doc);
        QList<QTextImageFormat> images;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        }
        ASSERT_EQ(images.size(), 2); // the undecodable third one is dropped
        EXPECT_DOUBLE_EQ(images[0].width(), 100);
        EXPECT_DOUBLE_EQ(images[0].height(), 40);
        EXPECT_DOUBLE_EQ(images[1].width(), 8); // no goal size: the bitmap's own
        const QImage stored =
            doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
        EXPECT_EQ(stored.size(), QSize(8, 4));
        EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("ab"));
    }
}

TEST(RtfReader, MalformedInputNeverBreaksTheReader)
{
    struct Case {
        QByteArray rtf;
        const char *mustContain;
    };
    const Case cases[] = {
        {"{\\rtf1 {\\b truncated", "truncated"},
        {"{\\rtf1 text}}}}}{\\b more}", "text"},
        {"{\\rtf1 a}}}{{{", "a"},
        {"{\\rtf1 \\fs99999999999999999999 big\\fs-5 neg\\f2147483647 font}", "bigneg"},
        {"{\\rtf1 \\u99999999999?x\\u-99999999?y}", "xy"},
        {"{\\rtf1 \\uc999999999 \\u261 abcdefghijklmnopqrstuvwxyz0123456789}", "0123456789"},
        {"{\\rtf1 a\\bin999999999999", "a"},
        {"{\\rtf1 a\\bin-5 b}", "b"},
        {"{\\rtf1 a\\'", "a"},
        {"{\\rtf1 a\\'zzb}", "zzb"},
        {"{\\rtf1 a\\", "a"},
        {"{\\rtf1 {\\fonttbl{\\f0\\fcharset238 unterminated", ""},
        {"{\\rtf1 {\\colortbl\\red999\\green-1;}\\cf1 c\\cf999 d}", "cd"},
        {"{\\rtf1 {\\pict\\pngblip\\picwgoal999999999 89504e47}x}", "x"},
        {"{\\rtf1 \\ls99\\ilvl999 item\\par\\tx-5\\tx99999999999 t}", "item"},
        {"{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " after}", "deep after"},
        {"{\\rtf1 " + QByteArray("\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz1 long word") + "}",
         "word"},
        {QByteArray("{\\rtf1 nul\0byte}", 16), "byte"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.left(80).toStdString());
        QTextDocument doc;
        readDocument(c.rtf, doc);
        EXPECT_TRUE(doc.toPlainText().contains(QLatin1String(c.mustContain)))
            << doc.toPlainText().toStdString();
    }
}
