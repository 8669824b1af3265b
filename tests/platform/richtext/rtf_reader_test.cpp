/*
 * Checks how RTF bytes, or plain text given in their place, become a QTextDocument: its
 * characters, character and paragraph formats, lists, pictures and tables. Each test passes bytes
 * to readDocument() and then looks words up in the result, so the words in the inputs double as
 * search keys and have to be distinct enough to land on the right run. Inputs are short literals,
 * sample files written by other programs, and damaged or oversized data for which the reader must
 * still finish and keep the text. The table tests share tableOf() and cellText(), which find a
 * table by its place in the document and read one cell.
 */
#include "platform/richtext/rtfreader.h"
#include "richtext_support.h"

#include <QBuffer>
#include <QImage>
#include <QTextList>
#include <QTextTable>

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

// Compares through rawText() because QTextDocument::toPlainText() turns a no-break space into a
// plain space and U+2028 into a newline, and some cases below expect exactly those characters.
QString textOf(QByteArrayView rtf)
{
    QTextDocument doc;
    readDocument(rtf, doc);
    return rawText(doc);
}

// A sample file, the file with its exact text, and the one format in which the samples differ. The
// other expectations are written once in the test and hold for all of them.
struct SampleCase {
    const char *file;
    const char *expected;
    QColor warning; // the colour of "Uwaga:"
};

// Both LibreOffice files share one expected text: the route by which they were made must not show
// in the result. Their warning is a darker red than that of the rich-edit file.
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
        // The expected files end with a line break, which the last paragraph of a document does
        // not add to its plain text, so one is appended before comparing.
        EXPECT_EQ((doc.toPlainText() + u'\n').toStdString(),
                  QString::fromUtf8(sample(QString::fromLatin1(s.expected))).toStdString());

        EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Wywiad:"))));
        // The leading space ties the search to the run that follows the bold heading, which shows
        // that bold stops where it should. The pairs further down check the end of underline and
        // strike-out in the same way.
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
        // No brush means the file set no colour and the text follows the palette of whatever shows
        // it. An explicit black would pass by eye but fail here.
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
    // The euro sign must come through both as the right character and in the colour of its own
    // run; a wrongly decoded byte would leave nothing for this search to find.
    EXPECT_EQ(formatAt(doc, QStringLiteral("€")).foreground().color(), QColor(0, 0, 255));
}

TEST(RtfReader, BytesDecodeByTheFontCharsetOrTheDocumentCodePage)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    // The charset of the current font decides before \ansicpg: the same byte e0 is Cyrillic under
    // charset 204 and "à" under charset 0. Without \ansicpg, \ansi reads as Windows-1252, so e0 b9
    // 80 gives three characters, although together they would also be valid UTF-8 for a single
    // one. In code page 932 the two escapes 82 and a0 are one character, so bytes have to be
    // gathered before they are decoded.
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
        {"{\\rtf1\\uc2 \\u322 x\ty}", u"ły"},     // a tab is a fallback character too
        {"{\\rtf1\\uc2 \\u322 \x01xyz}", u"łz"},  // a control character is not
        {"{\\rtf1\\uc3 \\u322 x\r\nyzw}", u"łw"}, // nor a line break
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        // The text has to match as a whole, so a fallback that slips through and a real character
        // skipped by mistake both fail.
        EXPECT_EQ(textOf(c.rtf), QString::fromUtf16(c.text));
    }
}

TEST(RtfReader, SpecialCharactersDestinationsAndUnknownWords)
{
    struct Case {
        const char *rtf;
        const char16_t *text;
    };
    // A \par ends a paragraph, so the one before the closing brace adds no empty line, while two
    // in a row leave one between them. A backslash before a line break counts as \par, but a bare
    // line break in the file is no text. \bin3 takes the three bytes "{}\" as data, so the "b"
    // after them is an ordinary letter. Unknown words vanish with their number and one delimiting
    // space, and an unknown \* group vanishes with all it holds.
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
    // Without the RTF signature the bytes are taken as UTF-8 when they are valid as such and as
    // Windows-1250 otherwise: bf f3 b3 e6 cannot be UTF-8 and gives "żółć". A byte order mark is
    // dropped, and \r\n, \r and \n each make one paragraph break.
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
    // White space may stand before the signature. Input that ends inside the signature is not RTF,
    // and the check must not read past its end.
    EXPECT_TRUE(isRtf("  \r\n{\\rtf1 x}"));
    EXPECT_FALSE(isRtf("{\\rt"));
}

TEST(RtfReader, CharacterFormatsFollowGroupsAndResets)
{
    QTextDocument doc;
    // \fs counts half-points, so \fs20 is 10 pt. The third colour gives only \blue200, and its
    // missing parts count as 0. Each group has to hand back the format that was in force before
    // it, or the runs after it would inherit its settings.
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
    // "both" is bold only through the group around it. "y" follows \plain, which drops the \fs20
    // set at the start as well: the size returns to the default of 12 pt and the font to the one
    // named by \deff1.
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
    // \highlight and \cb both end up as the background, each looked up in the same colour table.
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
    // Lengths are in twips, 15 to a pixel at 96 pixels an inch. \tqr only sets the kind of the
    // next \tx, so the first stop stays a left one. \pard has to clear margins, spacing and tabs,
    // which "plain" at the end shows.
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
    // 720 / 15 = 48 for the left margin and 360 / 15 = 24 for the right. The first line hangs, so
    // its indent is negative and counts from the left margin.
    EXPECT_DOUBLE_EQ(indented.leftMargin(), 48);
    EXPECT_DOUBLE_EQ(indented.rightMargin(), 24);
    EXPECT_DOUBLE_EQ(indented.textIndent(), -24);
    EXPECT_DOUBLE_EQ(indented.topMargin(), 8);
    EXPECT_DOUBLE_EQ(indented.bottomMargin(), 16);
    EXPECT_DOUBLE_EQ(blockFormatAt(doc, QStringLiteral("plain")).leftMargin(), 0);

    const QTextBlockFormat spaced = blockFormatAt(doc, QStringLiteral("spaced"));
    EXPECT_EQ(spaced.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // With \slmult1 the value is in 240ths of a line: 360 / 240 = 150 per cent. The negative \sl
    // of "exact" asks for a fixed height instead.
    EXPECT_DOUBLE_EQ(spaced.lineHeight(), 150);
    EXPECT_EQ(blockFormatAt(doc, QStringLiteral("exact")).lineHeightType(), QTextBlockFormat::FixedHeight);

    const QList<QTextOption::Tab> tabs = blockFormatAt(doc, QStringLiteral("a\tb")).tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // 1440 / 15 = 96 and 5760 / 15 = 384.
    EXPECT_DOUBLE_EQ(tabs[0].position, 96);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 384);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
}

// A long description uses the same few formats again and again, and sometimes many more.
TEST(RtfReader, EveryParagraphAndRunKeepsItsOwnFormatAmongMany)
{
    // Paragraph i has a left margin of i pixels, as i * 15 twips, and a size of (i + 2) / 2
    // points, so each number checks its own formats. The semicolon after it ends the search key;
    // without it "w1" would also match "w10".
    QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})";
    constexpr int kinds = 100;
    for (int i = 0; i < kinds; ++i)
        rtf += "\\pard\\li" + QByteArray::number(i * 15) + "\\fs" + QByteArray::number(i + 2) + " w" +
               QByteArray::number(i) + ";\\par ";
    // The second pass runs backwards, so formats come back after very different distances: kind 99
    // at once, kind 0 only after the other 99 have each been used twice. The red run sits in a
    // group, and the text behind it has to return to no colour.
    for (int i = kinds - 1; i >= 0; --i)
        rtf += "\\pard\\li" + QByteArray::number(i * 15) + "\\fs" + QByteArray::number(i + 2) + " r" +
               QByteArray::number(i) + "; {\\cf1 red" + QByteArray::number(i) + ";} r" +
               QByteArray::number(i) + "again;\\par ";
    QTextDocument doc;
    read(doc, rtf + "}");
    for (int i = 0; i < kinds; ++i) {
        SCOPED_TRACE(i);
        const QString n = QString::number(i);
        const QStringList texts = {u'w' + n + u';', u'r' + n + u';', u'r' + n + QStringLiteral("again;")};
        for (const QString &text : texts) {
            EXPECT_DOUBLE_EQ(formatAt(doc, text).fontPointSize(), (i + 2) / 2.0);
            EXPECT_EQ(familyOf(formatAt(doc, text)), QStringLiteral("Arial"));
            EXPECT_EQ(formatAt(doc, text).foreground().style(), Qt::NoBrush);
            EXPECT_DOUBLE_EQ(blockFormatAt(doc, text).leftMargin(), i);
        }
        EXPECT_EQ(formatAt(doc, QStringLiteral("red") + n + u';').foreground().color(), QColor(255, 0, 0));
    }

    // A font table that comes late names the font of the text after it.
    read(doc, R"({\rtf1 \f0 before\par {\fonttbl{\f0 Arial;}}\b bold\b0  after})");
    // No \f follows the late table, so the font chosen by number before it was known has to be
    // looked up again. A format kept from "before" and reused here would lack the family.
    EXPECT_EQ(familyOf(formatAt(doc, QStringLiteral("bold"))), QStringLiteral("Arial"));
    EXPECT_EQ(familyOf(formatAt(doc, QStringLiteral("after"))), QStringLiteral("Arial"));
}

TEST(RtfReader, SimpleListsInBothForms)
{
    // The rich-edit control's \pn form, then Word's list table.
    QTextDocument doc;
    // The \pntext and \listtext groups hold markers for readers that know no lists and must not
    // become text. "two" and "second" have no \pard and so stay in the list of the paragraph
    // before. \ls3 is not a list itself: it leads through the override table to list id 77, whose
    // first level has number format 4, lower-case letters.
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
    // Comparing the pointers proves that both paragraphs belong to one list. Two separate lists of
    // the same style would look alike but would each start counting at one.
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
    // The sides differ, so width and height cannot be swapped unnoticed.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        // The view compares characters; two plain char pointers would compare addresses.
        const QByteArray blip = format == QByteArrayView("PNG") ? "\\pngblip" : "\\jpegblip";
        const QByteArray rtf = "{\\rtf1 a{\\*\\shppict{\\pict" + blip +
                               "\\picw8\\pich4\\picwgoal1500\\pichgoal600\r\n" + bytes.toHex() +
                               "}}{\\nonshppict{\\pict\\wmetafile8 00}}b{\\pict" + blip +
                               "\\picscalex50\\picscaley200 " + bytes.toHex() + "}{\\pict\\pngblip 00ff}}";
        QTextDocument doc;
        readDocument(rtf, doc);
        QList<QTextImageFormat> images;
        // Walks the fragments of the first paragraph only, which is enough because the input has
        // no \par and the pictures stand among its letters.
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        }
        ASSERT_EQ(images.size(), 2); // the undecodable third one is dropped
        // Goal sizes are twips like other lengths: 1500 / 15 = 100 and 600 / 15 = 40.
        EXPECT_DOUBLE_EQ(images[0].width(), 100);
        EXPECT_DOUBLE_EQ(images[0].height(), 40);
        EXPECT_DOUBLE_EQ(images[1].width(), 8); // no goal size: the bitmap's own
        // The goal size changes only how large the picture is shown. The image kept in the
        // document under the format's name still has its own 8 by 4 pixels.
        const QImage stored =
            doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
        EXPECT_EQ(stored.size(), QSize(8, 4));
        // Each picture takes one placeholder character in the text, removed here to leave the
        // letters around them.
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
        // Cut short because the trace of the nested case would otherwise print about 200000
        // braces.
        SCOPED_TRACE(c.rtf.left(80).toStdString());
        QTextDocument doc;
        readDocument(c.rtf, doc);
        EXPECT_TRUE(doc.toPlainText().contains(QLatin1String(c.mustContain)))
            << doc.toPlainText().toStdString();
    }
}

TEST(RtfReader, RaisedAndLoweredText)
{
    using VA = QTextCharFormat::VerticalAlignment;
    struct Case {
        const char *rtf;
        VA shifted; // the format of "X"
    };
    const Case cases[] = {
        {R"({\rtf1 przed{\super X}po})", VA::AlignSuperScript},
        {R"({\rtf1 przed{\sub X}po})", VA::AlignSubScript},
        // LibreOffice: a position in half-points with its proportion beside it.
        {R"({\rtf1 przed{\*\updnprop5801}\up9 X\up0 po})", VA::AlignSuperScript},
        {R"({\rtf1 przed{\*\updnprop5801}\dn4 X\dn0 po})", VA::AlignSubScript},
        {R"({\rtf1 przed\up X\nosupersub po})", VA::AlignSuperScript},
        {R"({\rtf1 przed\dn-3 X\plain po})", VA::AlignSuperScript},
        {R"({\rtf1 przed\up-3 X{\nosupersub po}})", VA::AlignSubScript},
        {R"({\rtf1 przed\super\nosupersub X po})", VA::AlignNormal},
        {R"({\rtf1 przed\up0 X po})", VA::AlignNormal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        readDocument(c.rtf, doc);
        // One case has a real space between X and "po", so spaces are removed to let one expected
        // text serve them all.
        EXPECT_EQ(doc.toPlainText().remove(u' '), QStringLiteral("przedXpo"));
        EXPECT_EQ(formatAt(doc, QStringLiteral("X")).verticalAlignment(), c.shifted);
        EXPECT_EQ(formatAt(doc, QStringLiteral("przed")).verticalAlignment(), VA::AlignNormal);
        EXPECT_EQ(formatAt(doc, QStringLiteral("po")).verticalAlignment(), VA::AlignNormal);
    }
}

TEST(RtfReader, NestedListsTakeEachLevelFromTheListTable)
{
    QTextDocument doc;
    // \ls1 leads to list 10 with three levels, numbers, bullets and letters, and \ls2 to list 20
    // with small Roman numerals. \ilvl picks the level, counted from 0. In the last paragraph it
    // stands before \ls1, so the order of the two words must not matter.
    read(doc, R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}})"
              R"({\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}}{\listlevel\levelnfcn4\levelnfc4}\listid10})"
              R"({\list\listsimple1{\listlevel\levelnfc2}\listid20}})"
              R"({\*\listoverridetable{\listoverride\listid10\listoverridecount0\ls1})"
              R"({\listoverride\listid20\listoverridecount0\ls2}})"
              R"(\pard{\listtext 1.\tab}\ls1\ilvl0 jeden\par)"
              R"(\pard{\listtext\'95\tab}\ls1\ilvl1 a1\par)"
              R"(\pard\ls1\ilvl2 g1\par)"
              R"(\pard\ls1\ilvl1 a2\par)"
              R"(\pard\ls1\ilvl0 dwa\par)"
              R"(\pard\ls1\ilvl1 b1\par)"
              R"(\pard tekst\par)"
              R"(\pard\ls1\ilvl0 trzy\par)"
              R"(\pard\ls2 rzymskie\par)"
              R"(\pard\ilvl1\ls1 po\par})");
    EXPECT_EQ(rawText(doc), QStringLiteral("jeden\na1\ng1\na2\ndwa\nb1\ntekst\ntrzy\nrzymskie\npo"));
    struct Item {
        const char *text;
        QTextListFormat::Style style;
        int indent;
        int number; // place in its list
    };
    // The indent is the level plus one. "a2" is number 1 in the list of "a1" because the deeper
    // "g1" between them does not end it, while "b1" is 0 again because "dwa" does. "trzy" is
    // number 2, as the outer count runs on past "tekst".
    const Item items[] = {
        {"jeden", QTextListFormat::ListDecimal, 1, 0}, {"a1", QTextListFormat::ListDisc, 2, 0},
        {"g1", QTextListFormat::ListLowerAlpha, 3, 0}, {"a2", QTextListFormat::ListDisc, 2, 1},
        {"dwa", QTextListFormat::ListDecimal, 1, 1},   {"b1", QTextListFormat::ListDisc, 2, 0},
        {"trzy", QTextListFormat::ListDecimal, 1, 2},  {"rzymskie", QTextListFormat::ListLowerRoman, 1, 0},
        {"po", QTextListFormat::ListDisc, 2, 0},
    };
    const auto blockOf = [&](const char *text) { return find(doc, QString::fromLatin1(text)).block(); };
    for (const Item &i : items) {
        SCOPED_TRACE(i.text);
        const QTextList *list = blockOf(i.text).textList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->format().style(), i.style);
        EXPECT_EQ(list->format().indent(), i.indent);
        EXPECT_EQ(list->itemNumber(blockOf(i.text)), i.number);
    }
    EXPECT_EQ(blockOf("tekst").textList(), nullptr);
    // The outer list runs on across the inner items and the plain paragraph.
    EXPECT_EQ(blockOf("jeden").textList(), blockOf("trzy").textList());
    // An inner level starts again after an outer item.
    EXPECT_NE(blockOf("a1").textList(), blockOf("b1").textList());
}

namespace
{

// Finds a table by its place in the document, counted from 0. Neighbouring blocks of one table
// count once because the last table seen is remembered. The result is null when there are not that
// many, so asking for number 1 and getting null proves that there is only one.
const QTextTable *tableOf(const QTextDocument &doc, int which = 0)
{
    const QTextTable *previous = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextTable *t = QTextCursor(b).currentTable();
        if (t && t != previous) {
            if (which-- == 0)
                return t;
            previous = t;
        }
    }
    return nullptr;
}

// Selects from the first to the last position in the cell. A selection separates paragraphs with
// U+2029, turned into a newline so that a cell of several paragraphs can be compared with a plain
// literal.
QString cellText(const QTextTable &table, int row, int column)
{
    QTextCursor c = table.cellAt(row, column).firstCursorPosition();
    c.setPosition(table.cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

TEST(RtfReader, TablesReadIntoRowsCellsWidthsAndBorders)
{
    QTextDocument doc;
    // The rows differ in their number of cells: two, then three. The table takes the larger
    // number, and the first row gets an empty third cell, the blank line in the text expected
    // below. \cellx gives right edges, so a width is the difference of two neighbours: (4500 -
    // 1500) / 15 = 200.
    read(
        doc,
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red200\green200\blue200;})"
        R"(przed\par)"
        R"(\trowd\trgaph60\trleft0\trhdr\clbrdrt\brdrs\brdrw15\clbrdrb\brdrdb\brdrw30\brdrcf1\clcbpat2\cellx1500)"
        R"(\clbrdrl\brdrdot\clvertalc\cellx4500)"
        R"(\pard\intbl {\b Badanie}\cell\pard\intbl Wynik\par druga linia\cell\row)"
        R"(\trowd\trgaph60\cellx1500\cellx4500\clbrdrr\trbrdrt\brdrs\cellx6000)"
        R"(\pard\intbl Hb\cell\pard\intbl 13,5\cell\pard\intbl\qr ok\cell\row)"
        R"(\pard po\par})");
    EXPECT_EQ(rawText(doc), QStringLiteral("przed\nBadanie\nWynik\ndruga linia\n\nHb\n13,5\nok\npo"));
    const QTextTable *table = tableOf(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(tableOf(doc, 1), nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(cellText(*table, 0, 1), QStringLiteral("Wynik\ndruga linia"));
    EXPECT_EQ(cellText(*table, 1, 2), QStringLiteral("ok"));
    EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Badanie"))));
    EXPECT_EQ(blockFormatAt(doc, QStringLiteral("ok")).alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(cellOf(find(doc, QStringLiteral("przed")).block()), QString());
    EXPECT_EQ(cellOf(find(doc, QStringLiteral("po")).block()), QString());
    // \trgaph60 becomes the padding: 60 / 15 = 4.
    EXPECT_DOUBLE_EQ(table->format().cellPadding(), 4);
    const QStringList described = describeTables(doc);
    // A border reads as width, Qt style number and colour: \brdrw30 with \brdrdb and \brdrcf1
    // gives 2, double, red. The dotted border names no width and gets 1. Shading 2 is the grey of
    // the colour table, 200 = c8.
    const QStringList expected = {
        QStringLiteral("table 2x3 widths=1:100 1:200 1:100 heading=1"),
        QStringLiteral("  cell 0,0 span=1x1 bg=#c8c8c8 va=0 t=1/3/#000000 l=- b=2/4/#ff0000 r=-"),
        QStringLiteral("  cell 0,1 span=1x1 bg=- va=3 t=- l=1/1/#000000 b=- r=-"),
        QStringLiteral("  cell 0,2 span=1x1 bg=- va=0 t=- l=- b=- r=-"),
        QStringLiteral("  cell 1,0 span=1x1 bg=- va=0 t=- l=- b=- r=-"),
        QStringLiteral("  cell 1,1 span=1x1 bg=- va=0 t=- l=- b=- r=-"),
        QStringLiteral("  cell 1,2 span=1x1 bg=- va=0 t=- l=- b=- r=-"), // the row's border is no cell's
    };
    EXPECT_EQ(described.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST(RtfReader, MalformedTablesKeepEveryWord)
{
    // One row of 10000 cells, far more columns than the 63 a table is given here. The words past
    // column 63 must still turn up in the text.
    QByteArray wide = "{\\rtf1\\trowd";
    QByteArray cells;
    for (int i = 0; i < 10000; ++i) {
        wide += "\\cellx" + QByteArray::number(100 * (i + 1));
        cells += "c" + QByteArray::number(i) + "\\cell ";
    }
    wide += "\\pard\\intbl " + cells + "\\row}";
    // Rows of 63 cells, past the cells a table may hold: the rest become lines of text.
    QByteArray tall = "{\\rtf1\\trowd";
    for (int i = 0; i < 63; ++i)
        tall += "\\cellx" + QByteArray::number(100 * (i + 1));
    // Each row fills two of its 63 cells, but all 63 count towards the size: 793 rows make 49959
    // cells, and one more would make 50022, over the 50000 checked below. So r792 is the last row
    // in the table.
    for (int i = 0; i < 1000; ++i)
        tall += "\\pard\\intbl r" + QByteArray::number(i) + "\\cell x\\cell\\row\r\n";
    // A paragraph and a fresh table after the overflow show that reading recovers and later words
    // are kept.
    tall += "\\pard po\\par\\trowd\\cellx100\\pard\\intbl nowa\\cell\\row}";
    struct Case {
        QByteArray rtf;
        QStringList words;
        int rows; // 0: no table
        int columns;
    };
    // Text that no longer fits becomes lines, with a tab for each \cell and a line break for each
    // \row, hence "r793", tab, "x", tab, newline. The same happens to \cell and \row outside a
    // table. \row with no cells before it adds no row, a row left open at the end of the input
    // still counts, and \intbl without any \trowd is enough to start a table.
    const Case cases[] = {
        {tall,
         {QStringLiteral("r0"), QStringLiteral("r792"), QStringLiteral("r793\tx\t\nr794"),
          QStringLiteral("nowa")},
         793,
         63},
        {wide,
         {QStringLiteral("c0"), QStringLiteral("c62"), QStringLiteral("c63"), QStringLiteral("c9999")},
         1,
         63},
        {R"({\rtf1\trowd\cellx99999999999\cellx-99999999999\pard\intbl a\cell b\cell\row})",
         {QStringLiteral("a"), QStringLiteral("b")},
         1,
         2},
        {R"({\rtf1 przed\row\row\pard\intbl b\cell\row\row\row\pard c})",
         {QStringLiteral("przed"), QStringLiteral("b"), QStringLiteral("c")},
         1,
         1},
        {R"({\rtf1 a\cell b\row c})", {QStringLiteral("a\tb\nc")}, 0, 0},
        {R"({\rtf1\trowd\cellx100\cellx200\pard\intbl a\cell b})",
         {QStringLiteral("a"), QStringLiteral("b")},
         1,
         2},
        {R"({\rtf1\pard\intbl a\cell b\cell\row\intbl c\cell\row})",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         2,
         2},
        // A table in a cell is read into the outer cell; the text for readers without nesting is not.
        {R"({\rtf1\trowd\cellx3000\pard\intbl x\par\pard\intbl\itap2 n1\nestcell n2\nestcell)"
         R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables zbędne\par}\pard\intbl y\cell\row})",
         {QStringLiteral("x\nn1\tn2\t\ny")},
         1,
         1},
        {R"({\rtf1\trowd\cellx100)" + QByteArray(600, '{') + R"(\intbl deep\cell)" + QByteArray(600, '}') +
             R"(\row after})",
         {QStringLiteral("deep"), QStringLiteral("after")},
         1,
         1},
        // A later row of more cells widens the table; every column keeps a width.
        {R"({\rtf1\trowd\cellx1000\pard\intbl a\cell\row\trowd\cellx1000\cellx2000\cellx3000\pard\intbl b\cell c\cell d\cell)"
         R"(\row\trowd\cellx500\pard\intbl e\cell f\cell g\cell h\cell\row})",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("h")},
         3,
         4},
        {R"({\rtf1\trowd\clbrdrt\brdrw999999999\brdrcf-5\brdrs\clcbpat999\cellx100\pard\intbl a\cell\row})",
         {QStringLiteral("a")},
         1,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.left(120).toStdString());
        QTextDocument doc;
        readDocument(c.rtf, doc);
        const QString text = rawText(doc);
        EXPECT_FALSE(text.contains(QStringLiteral("zbędne")));
        for (const QString &word : c.words)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.left(200).toStdString();
        const QTextTable *table = tableOf(doc);
        // Cases without a table stop here, as the checks below need one.
        if (c.rows == 0) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows(), c.rows);
        EXPECT_EQ(table->columns(), c.columns);
        EXPECT_LE(table->rows() * table->columns(), 50000);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        // Either no widths are given or there is one for each column; a list of another length
        // would leave some columns without a width.
        EXPECT_TRUE(widths.isEmpty() || widths.size() == c.columns);
        for (const QTextLength &width : widths) {
            // Edges such as \cellx99999999999 must be held to a limit. 2112 pixels are 31680
            // twips.
            EXPECT_LE(width.rawValue(), 2112); // no wider than the widest page
            EXPECT_TRUE(width.type() == QTextLength::FixedLength ||
                        width.type() == QTextLength::VariableLength);
        }
    }
}

TEST(RtfReader, LibreOfficeResultsKeepRaisedDigitsNestedListsAndTheTable)
{
    // tests/platform/richtext/data/wyniki.html converted by LibreOffice 7.4:
    // soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf wyniki.html
    QTextDocument doc;
    readDocument(sample(QStringLiteral("libreoffice-wyniki.rtf")), doc);
    // A format is looked up at the first character of the key, so each key begins exactly at the
    // raised or lowered digit.
    EXPECT_EQ(formatAt(doc, QStringLiteral("12/l,")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatAt(doc, QStringLiteral("1c 6,1%")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formatAt(doc, QStringLiteral("2 40 mmHg")).verticalAlignment(),
              QTextCharFormat::AlignSubScript);
    // Starts one character after the lowered "1" of the earlier key and finds normal text: only
    // the digit is lowered, not the "c" behind it.
    EXPECT_EQ(formatAt(doc, QStringLiteral("c 6,1%")).verticalAlignment(), QTextCharFormat::AlignNormal);

    const auto listOf = [&](const char *text) {
        return find(doc, QString::fromUtf8(text)).block().textList();
    };
    ASSERT_NE(listOf("Zalecenia"), nullptr);
    ASSERT_NE(listOf("dieta"), nullptr);
    ASSERT_NE(listOf("morfologia"), nullptr);
    EXPECT_EQ(listOf("Zalecenia")->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(listOf("Zalecenia")->format().indent(), 1);
    EXPECT_EQ(listOf("dieta")->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(listOf("dieta")->format().indent(), 2);
    // One shared list object, not two bullet lists that happen to look the same.
    EXPECT_EQ(listOf("dieta"), listOf("kontrola za 2"));
    EXPECT_EQ(listOf("morfologia")->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(listOf("morfologia")->format().indent(), 3);
    EXPECT_EQ(listOf("Zalecenia"), listOf("Leki bez zmian"));
    // Item numbers count from 0, so this is the second entry of the outer list. The deeper lists
    // have not restarted its count.
    EXPECT_EQ(listOf("Leki")->itemNumber(find(doc, QStringLiteral("Leki")).block()), 1);

    const QTextTable *table = tableOf(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 5);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(cellText(*table, 0, 2), QStringLiteral("Norma"));
    // Merged cells: LibreOffice writes one wider cell across, a first and a continued cell down.
    EXPECT_EQ(cellText(*table, 3, 0), QStringLiteral("Ocena ogólna"));
    // The wide cell covers columns 0 and 1, so the next one written must land in column 2. That
    // one reaches down over rows 3 and 4, which leaves only columns 0 and 1 of row 4 for new text.
    EXPECT_EQ(table->cellAt(3, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(*table, 3, 2), QStringLiteral("kontrola"));
    EXPECT_EQ(table->cellAt(3, 2).rowSpan(), 2);
    EXPECT_EQ(cellText(*table, 4, 0), QStringLiteral("Leukocyty"));
    // The raised 9 is an ordinary digit with a format, so the power reads as "109" in plain text.
    EXPECT_EQ(cellText(*table, 4, 1), QStringLiteral("6,2 × 109/l"));
    EXPECT_EQ(cellText(*table, 1, 1), QStringLiteral("4,5 × 1012/l"));
    EXPECT_EQ(cellText(*table, 2, 0), QStringLiteral("Hemoglobina"));
    EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Badanie"))));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_NEAR(widths[0].rawValue(), 200, 5); // 200, 100 and 150 pixels in the page written
    EXPECT_NEAR(widths[1].rawValue(), 100, 5);
    EXPECT_NEAR(widths[2].rawValue(), 150, 5);
    EXPECT_NEAR(table->format().cellPadding(), 60 / 15.0, 0.01); // \clpadl60: the page's cellpadding="4"
    const QTextTableCellFormat cell = table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_GT(cell.leftBorder(), 0);
    EXPECT_NE(cell.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);
    // An empty answer means that the paragraph lies in no cell: the table has to close before the
    // text that follows it.
    EXPECT_EQ(cellOf(find(doc, QStringLiteral("Koniec opisu.")).block()), QString());
}

TEST(RtfReader, PandocResultsKeepRaisedDigitsIndentsAndTheTable)
{
    // tests/platform/richtext/data/wyniki.md by pandoc 2.17: pandoc -s -t rtf wyniki.md
    // Pandoc writes a list as paragraphs with their numbers as text, indented by level.
    QTextDocument doc;
    readDocument(sample(QStringLiteral("pandoc-wyniki.rtf")), doc);
    EXPECT_EQ(formatAt(doc, QStringLiteral("12/l,")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatAt(doc, QStringLiteral("1c 6,1%")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // Only the order of the three margins is checked, as the levels are visible here through
    // indentation alone and their exact steps are the writer's choice.
    const double outer = blockFormatAt(doc, QStringLiteral("Zalecenia")).leftMargin();
    const double inner = blockFormatAt(doc, QStringLiteral("dieta")).leftMargin();
    const double innermost = blockFormatAt(doc, QStringLiteral("morfologia")).leftMargin();
    EXPECT_LT(outer, inner);
    EXPECT_LT(inner, innermost);
    // The number and its tab are kept as typed characters, because here they are the only trace of
    // the list.
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("2.\tLeki bez zmian")));

    const QTextTable *table = tableOf(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    // Pandoc ends each cell's paragraph with \par before \cell: an empty paragraph
    // follows it, as LibreOffice and Word read it too.
    EXPECT_EQ(cellText(*table, 1, 1), QStringLiteral("4,5 × 1012/l\n"));
    QTextCursor raised = table->cellAt(1, 1).firstCursorPosition();
    // A cursor reports the format of the character before it. In "4,5 × 1012/l" the "1" of the
    // raised "12" is at offset 8, so position 9 reads its format.
    raised.setPosition(raised.position() + 9); // just after the "1" of "12"
    EXPECT_EQ(raised.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // A rule under the header row only.
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().bottomBorderStyle(),
              QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(table->cellAt(1, 0).format().toTableCellFormat().bottomBorderStyle(),
              QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(cellOf(find(doc, QStringLiteral("Koniec opisu.")).block()), QString());
}
