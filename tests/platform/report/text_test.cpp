// Template text: the formatting tags a memo honours and the expressions it
// fills from the current rows.
#include "platform/report/context.h"
#include "platform/report/richdrawable.h"
#include "platform/report/rowsource.h"
#include "platform/report/simplehtml.h"
#include "platform/report/textdrawable.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace kalvora::report;

namespace
{

struct HtmlCase {
    const char *html;
    const char *text; // '|' stands for a line break
    const char *bold; // the characters formatted bold, in order
};

// Joins the bold pieces in the order the parser lists its ranges, so the result is the same
// whether bold text comes as one range or is split where an italic part begins. Only a weight
// equal to QFont::Bold counts.
QString boldOf(const FormattedText &f)
{
    QString out;
    for (const auto &range : f.formats) {
        if (range.format.fontWeight() == QFont::Bold)
            out += f.text.mid(range.start, range.length);
    }
    return out;
}

} // namespace

TEST(SimpleHtml, TagsBecomeFormatsAndEverythingElsePrints)
{
    // Tags match in either case; an unknown tag, a bare < and an & print as they stand, and
    // leading spaces are kept. An unclosed bold tag runs to the end of the text, while a closing
    // tag with nothing open disappears and leaves the spaces on both sides of it.
    const HtmlCase cases[] = {
        {"<b>Kowalski</b> Jan", "Kowalski Jan", "Kowalski"},
        {"     <b>J45</b> Astma", "     J45 Astma", "J45"},
        {"Lekarz: <B>Nowak</b><br>Numer", "Lekarz: Nowak|Numer", "Nowak"},
        {"a<br/>b\r\nc\nd", "a|b|c|d", ""},
        {"<p>5 < 6 & 7</p>", "<p>5 < 6 & 7</p>", ""},
        {"<b>a<i>b</i></b>c", "abc", "ab"},
        {"<b>unclosed", "unclosed", "unclosed"},
        {"x </b> y", "x  y", ""},
    };
    for (const auto &c : cases) {
        const FormattedText f = parseSimpleHtml(QString::fromUtf8(c.html));
        QString text = f.text;
        // The parser turns a break tag, \r\n and \n each into one U+2028, swapped here for a
        // character that can be typed in the table.
        text.replace(QChar::LineSeparator, QLatin1Char('|'));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.html;
        EXPECT_EQ(boldOf(f), QString::fromUtf8(c.bold)) << c.html;
    }
}

TEST(SimpleHtml, ItalicAndUnderlineRanges)
{
    const FormattedText f = parseSimpleHtml(QStringLiteral("<i>ab</i><u>cd</u>"));
    // Offsets count characters of the printed text, without the tags: "ab" takes 0 and 1, so the
    // underlined "cd" starts at 2.
    ASSERT_EQ(f.formats.size(), 2);
    EXPECT_TRUE(f.formats[0].format.fontItalic());
    EXPECT_EQ(f.formats[0].start, 0);
    EXPECT_TRUE(f.formats[1].format.fontUnderline());
    EXPECT_EQ(f.formats[1].start, 2);
    EXPECT_EQ(f.formats[1].length, 2);
}

TEST(Expressions, FieldsDatesAndPageNumbers)
{
    MemoryRows patient({QStringLiteral("NAZWISKO"), QStringLiteral("DATA_URODZENIA"), QStringLiteral("WAGA"),
                        QStringLiteral("TELEFON"), QStringLiteral("DATA_START"),
                        QStringLiteral("DATA_EWUS")});
    patient.addRow({QStringLiteral("Żółkiewska"), QDate(1985, 3, 7), 72.5, QVariant(),
                    QDateTime(QDate(2026, 12, 22), QTime(9, 15, 3)),
                    QDateTime(QDate(2026, 12, 21), QTime(0, 0))});
    patient.first();
    Context context;
    context.addDataSet(QStringLiteral("frx_pacjent"), &patient);
    context.setDate(QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));

    // Data set and field names match in any letter case, and the quotes round a field are
    // optional. 72.5 prints with a decimal comma, a null prints as nothing, and a time of midnight
    // is left out, so DATA_EWUS gives the date alone. Brackets that hold no field or known word
    // stay as written, and so do the page tokens, which expand() leaves for expandPageTokens().
    const struct {
        const char *templ;
        const char *expected;
    } cases[] = {
        {"Pacjent: [frx_pacjent.\"NAZWISKO\"]", "Pacjent: Żółkiewska"},
        {"[FRX_PACJENT.nazwisko]!", "Żółkiewska!"},
        {"ur. [frx_pacjent.\"DATA_URODZENIA\"]", "ur. 1985-03-07"},
        {"[frx_pacjent.\"WAGA\"] kg", "72,5 kg"},
        {"tel. [frx_pacjent.\"TELEFON\"].", "tel. ."},
        {"[frx_pacjent.\"DATA_START\"] / [frx_pacjent.\"DATA_EWUS\"]", "2026-12-22 09:15:03 / 2026-12-21"},
        {"Data wystawienia: [Date] [Time]", "Data wystawienia: 2026-12-22 09:05:07"},
        {" [postać]:[ilość]", " [postać]:[ilość]"},
        {"Strona: [Page]/[TotalPages#]", "Strona: [Page]/[TotalPages#]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(context.expand(QString::fromUtf8(c.templ)), QString::fromUtf8(c.expected)) << c.templ;

    // Page 2 of 3: the page number is passed first and the total second. Both tokens are known
    // with and without the trailing #.
    EXPECT_EQ(expandPageTokens(QStringLiteral("Strona: [Page]/[TotalPages#] [Page#] z [TotalPages]"), 2, 3),
              QStringLiteral("Strona: 2/3 2 z 3"));
}

TEST(Expressions, UnknownDataSetOrFieldIsAnError)
{
    // The set has a column but no rows, which tells an unknown field from an empty one: B throws,
    // while A expands to nothing.
    MemoryRows rows({QStringLiteral("A")});
    Context context;
    context.addDataSet(QStringLiteral("ds"), &rows);
    EXPECT_THROW(context.expand(QStringLiteral("[nie_ma.\"A\"]")), ReportError);
    EXPECT_THROW(context.expand(QStringLiteral("[ds.\"B\"]")), ReportError);
    // A set without rows prints its fields empty.
    EXPECT_EQ(context.expand(QStringLiteral("<[ds.\"A\"]>")), QStringLiteral("<>"));
}

TEST(MemoryRows, DetailFollowsTheMasterRow)
{
    MemoryRows visits({QStringLiteral("ID_WIZYTA")});
    for (int id : {10, 11, 12})
        visits.addRow({id});
    MemoryRows diagnoses({QStringLiteral("WIZYTA_ID"), QStringLiteral("KOD")});
    diagnoses.addRow({10, QStringLiteral("J45")});
    diagnoses.addRow({12, QStringLiteral("I10")});
    diagnoses.addRow({10, QStringLiteral("E11")});
    // The master's key column is named first, the detail's second. From here a walk over diagnoses
    // meets only the rows whose WIZYTA_ID equals the ID_WIZYTA of the current visit.
    diagnoses.linkTo(&visits, QStringLiteral("ID_WIZYTA"), QStringLiteral("WIZYTA_ID"));

    QStringList seen;
    for (visits.first(); !visits.atEnd(); visits.next()) {
        QStringList codes;
        // The detail is started again with first() for each visit. Visit 10 gets J45 and E11 in
        // the order they were added, though the row of visit 12 lies between them; visit 11
        // matches nothing and its loop ends at once.
        for (diagnoses.first(); !diagnoses.atEnd(); diagnoses.next())
            codes.append(diagnoses.value(QStringLiteral("KOD")).toString());
        seen.append(visits.value(QStringLiteral("ID_WIZYTA")).toString() + QLatin1Char(':') +
                    codes.join(QLatin1Char(',')));
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("10:J45,E11"), QStringLiteral("11:"), QStringLiteral("12:I10")}));
}

namespace
{

// Counts the lines of text a drawable hands to the painter.
class TextCounter : public QPaintDevice
{
public:
    // Draws nothing and keeps the string of each text item, so a test can tell which words reached
    // the device.
    class Engine : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        QStringList texts;
    };

    QPaintEngine *paintEngine() const override { return &engine; }
    // 600 dots an inch on a square of 4000 dots, about 169 mm a side, so the 30 mm box of the test
    // lies well inside the device.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }
    mutable Engine engine;
};

} // namespace

TEST(TextDrawable, AClippedBoxDrawsNoLineThatStartsBelowIt)
{
    auto style = std::make_shared<TextStyle>();
    style->font = font(QStringLiteral("Arial"), 11);
    const QString text = QStringLiteral("pierwsza linia druga linia trzecia linia");
    for (bool clip : {true, false}) {
        style->clip = clip;
        TextDrawable drawable(text, style, 30);
        // More than twice the 5 mm box painted below, so the last line starts under the bottom
        // edge of the box. If the text fitted, the clipped and the unclipped run could not differ.
        ASSERT_GT(drawable.contentHeight(), 10) << "the text wraps into several lines";
        TextCounter device;
        QPainter painter(&device);
        painter.scale(600 / 25.4, 600 / 25.4);
        drawable.paint(painter, QRectF(0, 0, 30, 5), 0, drawable.contentHeight());
        painter.end();
        const QString drawn = device.engine.texts.join(QLatin1Char(' '));
        EXPECT_TRUE(drawn.contains(QStringLiteral("pierwsza"))) << drawn.toStdString();
        EXPECT_EQ(drawn.contains(QStringLiteral("trzecia")), !clip) << drawn.toStdString();
    }
}

// A description read straight into the document laid out (its reader clears the document first)
// takes the same lines and cuts as the same description made apart and copied.
TEST(RichDrawable, TextWrittenStraightInLaysOutAsACopiedDocument)
{
    QString html;
    for (int p = 0; p < 12; ++p)
        html += QStringLiteral("<p><b>Akapit %1:</b> pacjent zgłasza bóle głowy od kilku dni, bez gorączki; "
                               "<span style=\"font-size:14pt\">osłuchowo</span> szmer prawidłowy.</p>")
                    .arg(p);
    QTextDocument source;
    source.setHtml(html);
    const QMarginsF gaps(0.5, 0.3, 0.5, 0.3);
    const RichDrawable copied(source, 80, gaps);
    // Takes a function that fills the document it is handed, in place of a finished one. Width and
    // gaps must equal those of the copy, since either would move the line breaks.
    const RichDrawable written(
        [&](QTextDocument &document) {
            document.clear();
            document.setHtml(html);
        },
        80, gaps);
    EXPECT_GT(copied.contentHeight(), 60) << "twelve paragraphs wrap at 80 mm";
    EXPECT_DOUBLE_EQ(written.contentHeight(), copied.contentHeight());
    EXPECT_EQ(written.breaks(), copied.breaks());
    EXPECT_EQ(written.text(), copied.text());
}
