// Reading and writing a 2 MB RTF description, beside pandoc's RTF reader turning
// the same file into plain text and beside building the document from its bare text;
// then a 1 MB description of result tables and nested lists, beside the same cells as plain text.
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include "support/rounds.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <malloc.h>

namespace
{

// A description the way the rich-edit control writes one: Windows-1250 bytes,
// bold headings, a coloured warning, a centred italic line, paragraph after paragraph.
QByteArray description(qsizetype size)
{
    // The colour table opens with an empty entry, index 0, the default colour; red is therefore
    // index 1, and the text goes to it with \cf1 and back with \cf0.
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
        "{\\f1\\froman\\fcharset238 Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1";
    // Whole blocks are added until the size is reached, so the result runs over by at most one
    // block and the closing brace.
    for (int i = 0; rtf.size() < size; ++i) {
        rtf +=
            "\\pard\\f0\\fs20\\b Wywiad " + QByteArray::number(i) +
            ":\\b0  pacjent zg\\'b3asza b\\'f3l gard\\'b3a od 3 dni, gor\\'b9czka do 38,5\\'b0C, kaszel "
            "suchy, "
            "bez duszno\\'9cci.\\par\r\n\\pard\\qc\\i\\f1\\fs28 Badanie przedmiotowe\\i0\\f0\\fs20\\par\r\n"
            "\\pard\\ul Gard\\'b3o przekrwione\\ulnone , migda\\'b3ki \\strike bez nalot\\'f3w\\strike0  z "
            "nalotem. \\cf1 Uwaga:\\cf0  uczulenie na penicylin\\'ea! \\u8364? \\lquote "
            "cytat\\rquote\\par\r\n";
    }
    return rtf + "}";
}

// Lab results the way LibreOffice writes them: a nested list of remarks and a
// table of three bordered cells a row, with raised digits, table after table.
QByteArray results(qsizetype size)
{
    // List 1 has numbers at level 0 (\levelnfc0) and bullets at level 1 (\levelnfc23). Paragraphs
    // reach it through the override, \ls1 to \listid1, so the three ids have to agree.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}"
                     "{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc23}\\listid1}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n";
    // Top, left, bottom and right border of one cell, each a single line of 15 twips, which is
    // 0.75 pt. It must stand before the \cellx that closes the cell's definition.
    const QByteArray cell = "\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15"
                            "\\clbrdrr\\brdrs\\brdrw15";
    for (int i = 0; rtf.size() < size; ++i) {
        rtf += "\\pard\\ls1\\ilvl0 Zalecenie " + QByteArray::number(i) +
               "\\par\\pard\\ls1\\ilvl1 kontrola morfologii\\par\\pard\\ls1\\ilvl1 dieta\\par\r\n";
        // One pass makes 3 list items, 60 cells in 20 rows and a closing line.
        for (int row = 0; row < 20; ++row) {
            // \cellx gives right edges, not widths: 3000, 5000 and 7000 make columns of 3000, 2000
            // and 2000 twips. Three edges need three \cell marks in the row.
            rtf += "\\trowd\\trgaph60" + cell + "\\cellx3000" + cell + "\\cellx5000" + cell +
                   "\\cellx7000\r\n\\pard\\intbl Erytrocyty\\cell\\pard\\intbl 4,5 \\u215? "
                   "10{\\super 12}/l\\cell\\pard\\intbl 4,2\\endash 5,4\\cell\\row\r\n";
        }
        // \pard without \intbl leaves the table, so the next pass starts a new one.
        rtf += "\\pard Koniec wynik\\'f3w.\\par\r\n";
    }
    return rtf + "}";
}

struct Timed {
    double ms = 0;
    std::size_t heap = 0;
};

// Large blocks that malloc maps on their own are missing from uordblks, so hblkhd is added;
// otherwise the biggest buffers would not show.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// f returns heapInUse() itself, because that value is taken while its local documents still exist.
// The clock is read after f has returned, so destroying those locals is part of ms.
template <typename F> Timed measure(F &&f)
{
    const std::size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    const std::size_t held = f();
    Timed t;
    t.ms = timer.nsecsElapsed() / 1e6;
    // The sizes are unsigned, so a heap that shrank would wrap to a huge number; it is reported as
    // 0 instead.
    t.heap = held > before ? held - before : 0;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor loads the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray rtf = description(2 * 1024 * 1024);
    QTemporaryDir dir;
    // The file is for pandoc alone; the reads below take the bytes from memory. Closing it flushes
    // the buffer, so pandoc finds the whole text.
    const QString path = dir.filePath(QStringLiteral("opis.rtf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(rtf);
    file.close();

    // Lives outside the lambda because writeDocument() below needs it filled. Its destruction is
    // therefore not in the read time.
    QTextDocument doc;
    const Timed read = measure([&] {
        kalvora::richtext::readDocument(rtf, doc);
        return heapInUse();
    });
    // Set by the next measurement and then used as the input of the bare runs, so that measurement
    // has to come first.
    QString text;
    const Timed readToText = measure([&] {
        QTextDocument d;
        kalvora::richtext::readDocument(rtf, d);
        text = d.toPlainText();
        return heapInUse();
    });
    QByteArray written;
    const Timed write = measure([&] {
        written = kalvora::richtext::writeDocument(doc);
        return heapInUse();
    });
    // The raw path: the same text put into a document with no RTF to parse.
    const Timed bare = measure([&] {
        QTextDocument d;
        d.setPlainText(text);
        return heapInUse();
    });

    std::printf("RTF description: %.2f MB, %d paragraphs, %lld characters of text\n", rtf.size() / 1048576.0,
                doc.blockCount(), static_cast<long long>(text.size()));
    std::printf("read  RTF -> document          %8.1f ms  (document holds %.1f MB)\n", read.ms,
                read.heap / 1048576.0);
    std::printf("read  RTF -> plain text        %8.1f ms\n", readToText.ms);
    std::printf("write document -> RTF          %8.1f ms  (%.2f MB of RTF)\n", write.ms,
                written.size() / 1048576.0);
    std::printf("bare  text -> document         %8.1f ms\n", bare.ms);
    std::printf("ratio read / bare text         %8.2f (first round alone)\n", read.ms / bare.ms);
    // Here both sides create and destroy their document inside the call, unlike the first read,
    // whose document outlives its measurement.
    kalvora::bench::printAtMost("read RTF / bare text, median of 5",
                                kalvora::bench::alternate(
                                    [&] {
                                        QTextDocument d;
                                        kalvora::richtext::readDocument(rtf, d);
                                    },
                                    [&] {
                                        QTextDocument d;
                                        d.setPlainText(text);
                                    }),
                                5.0);

    {
        // The scope releases the tables and their document before pandoc is started.
        const QByteArray tables = results(1024 * 1024);
        QTextDocument withTables;
        const Timed readTables = measure([&] {
            kalvora::richtext::readDocument(tables, withTables);
            return heapInUse();
        });
        QByteArray writtenTables;
        const Timed writeTables = measure([&] {
            writtenTables = kalvora::richtext::writeDocument(withTables);
            return heapInUse();
        });
        // toPlainText() turns cell boundaries into line breaks, so the bare side gets the same
        // words as simple paragraphs, without tables or lists.
        const QString cells = withTables.toPlainText();
        const Timed bareCells = measure([&] {
            QTextDocument d;
            d.setPlainText(cells);
            return heapInUse();
        });
        // Each table cell has at least one text block of its own, so blockCount() takes in the
        // cells too.
        std::printf("RTF results: %.2f MB, %d paragraphs and cells\n", tables.size() / 1048576.0,
                    withTables.blockCount());
        std::printf("read  tables and lists         %8.1f ms  (document holds %.1f MB)\n", readTables.ms,
                    readTables.heap / 1048576.0);
        std::printf("write tables and lists         %8.1f ms  (%.2f MB of RTF)\n", writeTables.ms,
                    writtenTables.size() / 1048576.0);
        std::printf("bare  cells as text            %8.1f ms\n", bareCells.ms);
        std::printf("ratio read tables / bare text  %8.2f\n", readTables.ms / bareCells.ms);
    }

    // An empty path means pandoc is not on the PATH. That is no failure: the figures so far stand
    // and the exit code is 0.
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) {
        std::printf("pandoc not installed: no comparison\n");
        return 0;
    }
    QProcess p;
    QElapsedTimer timer;
    // Started before the process, so pandoc's time includes its launch and its file reading and
    // writing, which our side does not have.
    timer.start();
    // The arguments go as a list with no shell between, so the path needs no quoting.
    p.start(pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                     QStringLiteral("plain"), QStringLiteral("--wrap=none"), path, QStringLiteral("-o"),
                     dir.filePath(QStringLiteral("opis.txt"))});
    // Waits up to ten minutes. A process that could not start also gives false here, and the exit
    // code is looked at only once it has finished.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::printf("pandoc failed: %s\n", p.readAllStandardError().constData());
        return 1;
    }
    const double pandocMs = timer.nsecsElapsed() / 1e6;
    std::printf("pandoc RTF -> plain text       %8.1f ms\n", pandocMs);
    // With 50 ms for ours and 2000 ms for pandoc this prints 0.025 and 40.0x. readToText is used
    // because it too ends in plain text.
    std::printf("ratio ours / pandoc (to text)  %8.3f  (pandoc takes %.1fx as long)\n",
                readToText.ms / pandocMs, pandocMs / readToText.ms);
    return 0;
}
