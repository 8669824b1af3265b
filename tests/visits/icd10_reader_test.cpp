// The readers of published ICD-10 editions on small files of both formats: the same edition read from
// ClaML, from a UTF-8 tab list and from a Windows-1250 semicolon list gives the same entries; chapters,
// blocks and headings are passed over; a broken file gives an error and no entries.
#include "platform/text/win1250.h"
#include "support/fixtures.h"
#include "support/qstring_print.h"
#include "visits/icd10_odczyt.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kalvora::test
{
namespace
{

using visits::OdczytIcd10;

QString icd10(const QString &name)
{
    return sourceFile(QStringLiteral("visits/icd10/") + name);
}

// Only code and description are compared, in reading order; the error and the counters need their
// own checks. Joining them with a bar lets one list comparison cover all the entries.
QStringList asLines(const OdczytIcd10 &odczyt)
{
    QStringList lines;
    for (const auto &p : odczyt.pozycje)
        lines << p.kod + QLatin1Char('|') + p.opis;
    return lines;
}

OdczytIcd10 readText(const QString &text)
{
    return visits::czytaj_tekst_icd10(text.toUtf8());
}

TEST(Icd10Reader, ClamlGivesCategoriesWithThePolishPreferredLabel)
{
    const OdczytIcd10 odczyt = visits::czytaj_plik_icd10(icd10(QStringLiteral("probka.claml.xml")));
    ASSERT_EQ(odczyt.blad, QString());
    const QStringList lines = asLines(odczyt);
    // This has to be fatal, because the lines below index the list up to 6.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0],
              QStringLiteral("J06|Ostre zakażenia górnych dróg oddechowych o umiejscowieniu mnogim lub "
                             "nieokreślonym"));
    EXPECT_EQ(lines[1], QStringLiteral("J06.9|Ostre zakażenie górnych dróg oddechowych, nieokreślone"));
    EXPECT_EQ(lines[4], QStringLiteral("A15.0|Gruźlica płuc potwierdzona badaniem mikroskopowym plwociny z "
                                       "posiewem lub bez posiewu"));
    // The reader hands over a description longer than the limit in full; shortening is a separate
    // step, done by skroc_opis.
    EXPECT_GT(odczyt.pozycje[6].opis.size(), visits::najdluzszy_opis_icd10);
    EXPECT_EQ(odczyt.pominiete, 2); // the chapter and the block
    EXPECT_EQ(odczyt.odrzucone, 0);
}

TEST(Icd10Reader, BothTextFormsReadTheSameEditionAsClaml)
{
    // The ClaML result serves as the expected value for both lists, so a difference in order fails
    // as well as one in wording.
    const QStringList claml = asLines(visits::czytaj_plik_icd10(icd10(QStringLiteral("probka.claml.xml"))));
    for (const char *name : {"probka_utf8.txt", "probka_cp1250.csv"}) {
        SCOPED_TRACE(name);
        const OdczytIcd10 odczyt = visits::czytaj_plik_icd10(icd10(QString::fromLatin1(name)));
        EXPECT_EQ(odczyt.blad, QString());
        EXPECT_EQ(asLines(odczyt), claml);
        EXPECT_EQ(odczyt.pominiete, 3); // the heading, the chapter and the block
    }
}

TEST(Icd10Reader, TextLinesAreSplitAsTheirProducersWriteThem)
{
    struct Case {
        const char *name;
        QString text;
        QStringList expected;
    };
    // A semicolon line is split at its first semicolon: "K30;Niestrawność; dyspepsja;" gives K30
    // and the rest, less the closing semicolon. Inside quotes a doubled quote stands for one. When
    // a code comes twice the first description stays, so I10 keeps "Nadciśnienie" and the longer
    // second text is dropped.
    const Case cases[] = {
        {"doubled quotes inside a quoted description",
         QStringLiteral("J11.1;\"Grypa \"\"sezonowa\"\"; wirus\"\n"),
         {QStringLiteral("J11.1|Grypa \"sezonowa\"; wirus")}},
        {"semicolons in an unquoted description stay",
         QStringLiteral("K30;Niestrawność; dyspepsja;\n"),
         {QStringLiteral("K30|Niestrawność; dyspepsja")}},
        {"a tab list keeps semicolons of its descriptions",
         QStringLiteral("K30\tNiestrawność; dyspepsja\n"),
         {QStringLiteral("K30|Niestrawność; dyspepsja")}},
        {"asterisk and dagger marks are not part of the code",
         QStringLiteral("G01*\tZapalenie opon\nA17.0\u2020\tGruźlicze zapalenie opon\n"),
         {QStringLiteral("G01|Zapalenie opon"), QStringLiteral("A17.0|Gruźlicze zapalenie opon")}},
        {"a code given twice counts once",
         QStringLiteral("I10;Nadciśnienie\nI10;Nadciśnienie pierwotne\n"),
         {QStringLiteral("I10|Nadciśnienie")}},
        {"a title line without columns and empty lines are passed over",
         QStringLiteral("Klasyfikacja ICD-10\n\n\r\nI10;Nadciśnienie\r\n"),
         {QStringLiteral("I10|Nadciśnienie")}},
        {"spaces are collapsed",
         QStringLiteral("  I10 ;  Samoistne   nadciśnienie  \n"),
         {QStringLiteral("I10|Samoistne nadciśnienie")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OdczytIcd10 odczyt = readText(c.text);
        // Passing over titles, empty lines and repeated codes must not count as an error.
        EXPECT_EQ(odczyt.blad, QString());
        EXPECT_EQ(asLines(odczyt), c.expected);
    }
}

TEST(Icd10Reader, EncodingIsTakenFromTheBytes)
{
    const QString line = QStringLiteral("J10;Grypa wywołana zidentyfikowanym wirusem grypy, źródło żółć\n");
    // The same line as plain UTF-8, as UTF-8 with a byte order mark, and as Windows-1250. In the
    // last one "ł" is the single byte B3, which cannot follow an "o" in valid UTF-8, so the bytes
    // themselves rule that encoding out.
    const QByteArray forms[] = {line.toUtf8(), QByteArray("\xEF\xBB\xBF") + line.toUtf8(),
                                text::toWin1250(line)};
    for (const QByteArray &bytes : forms) {
        const OdczytIcd10 odczyt = visits::czytaj_tekst_icd10(bytes);
        ASSERT_EQ(odczyt.pozycje.size(), 1);
        // An exact match also shows that the encoding was not merely accepted but gave the right
        // letters.
        EXPECT_EQ(odczyt.pozycje[0].opis,
                  QStringLiteral("Grypa wywołana zidentyfikowanym wirusem grypy, źródło żółć"));
    }
}

TEST(Icd10Reader, BrokenFilesGiveAnErrorAndNoEntries)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *inError;
    };
    // Lines are counted from 1, and a good first line does not save the file: the entry for I10
    // must be gone too. "Pacjent" is an error because it is neither a code nor a heading, while
    // "I" and "A00-A09" are passed over and fail only because no code is left. The binary case
    // gives its length, 10, since a plain C string would end at the first zero byte.
    const Case cases[] = {
        {"a code without a description", QByteArray("I10;Nadciśnienie\nJ10;\n"), "Wiersz 2"},
        {"a quote left open", QByteArray("I10;\"Nadciśnienie\n"), "cudzysłów"},
        {"a line that is no code", QByteArray("I10;Nadciśnienie\nPacjent;Kowalski\n"), "Wiersz 2"},
        {"binary data", QByteArray("I10;Nad\0\0\x01", 10), "tekstowy"},
        {"nothing but chapters", QByteArray("I;Choroby zakaźne\nA00-A09;Choroby jelit\n"), "żadnego kodu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OdczytIcd10 odczyt = visits::czytaj_tekst_icd10(c.bytes);
        // The expected fragments hold Polish letters in UTF-8, so they are decoded before the
        // search.
        EXPECT_TRUE(odczyt.blad.contains(QString::fromUtf8(c.inError))) << odczyt.blad.toStdString();
        EXPECT_TRUE(odczyt.pozycje.isEmpty());
    }
}

TEST(Icd10Reader, BrokenClamlGivesAnErrorAndNoEntries)
{
    // The error has to come with an empty list, so that a caller cannot take part of an edition
    // for the whole.
    const OdczytIcd10 uciety = visits::czytaj_plik_icd10(icd10(QStringLiteral("uciety.claml.xml")));
    EXPECT_TRUE(uciety.blad.contains(QStringLiteral("Błąd w pliku XML"))) << uciety.blad.toStdString();
    EXPECT_TRUE(uciety.pozycje.isEmpty());

    // This is well-formed XML, so the parser has nothing to object to; the refusal has to come
    // from the elements not being those of ClaML.
    QByteArray inny("<?xml version=\"1.0\"?><html><body>J10</body></html>");
    // QBuffer works on the array it is pointed at and does not copy it, so `inny` has to outlive
    // the buffer.
    QBuffer bufor(&inny);
    bufor.open(QIODevice::ReadOnly);
    const OdczytIcd10 nieClaml = visits::czytaj_claml(bufor);
    EXPECT_TRUE(nieClaml.blad.contains(QStringLiteral("ClaML")));
    EXPECT_TRUE(nieClaml.pozycje.isEmpty());
}

TEST(Icd10Reader, ClamlInWindows1250IsDecoded)
{
    // The encoding named in the declaration has to agree with the conversion around it; changing
    // one without the other would garble the label.
    QByteArray dane = text::toWin1250(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<ClaML version=\"2.0.0\">"
                       "<Class code=\"K30\" kind=\"category\"><Rubric kind=\"preferred\"><Label>Niestrawność "
                       "czynnościowa</Label>"
                       "</Rubric></Class></ClaML>"));
    QBuffer bufor(&dane);
    bufor.open(QIODevice::ReadOnly);
    const OdczytIcd10 odczyt = visits::czytaj_claml(bufor);
    EXPECT_EQ(odczyt.blad, QString());
    EXPECT_EQ(asLines(odczyt), QStringList{QStringLiteral("K30|Niestrawność czynnościowa")});
}

TEST(Icd10Reader, FilesAreToldApartByTheirContent)
{
    const QString claml =
        QStringLiteral("<?xml version=\"1.0\"?>\n<ClaML><Class code=\"K30\" kind=\"category\">"
                       "<Rubric kind=\"preferred\"><Label>Niestrawność</Label></Rubric></Class></ClaML>");
    const QString text = QStringLiteral("K30\tNiestrawność\n");
    // utf16() gives code units in the byte order of the machine, two bytes each, and the FF FE
    // mark announces little-endian, so this helper presumes a little-endian machine.
    const auto utf16 = [](const QString &s) {
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ClaML in UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + claml.toUtf8()},
        {"ClaML in UTF-16", utf16(claml)},
        {"a list in UTF-16", utf16(text)},
        {"a list named like XML", text.toUtf8()},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is stored under the same .xml name, so the extension says nothing and even
        // the tab lists have to be recognised by their content.
        const QString path = dir.filePath(QStringLiteral("wydanie.xml"));
        QFile f(path);
        // Truncating matters because the path is reused: a short list written over a longer ClaML
        // file would otherwise keep the tail of it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the written bytes to disk before the reader opens the same path.
        f.close();
        const OdczytIcd10 odczyt = visits::czytaj_plik_icd10(path);
        EXPECT_EQ(odczyt.blad, QString());
        EXPECT_EQ(asLines(odczyt), QStringList{QStringLiteral("K30|Niestrawność")});
    }
}

TEST(Icd10Reader, LongDescriptionsAreCutAtAWordBoundary)
{
    // Each word takes 10 characters with its space, so a cut after a whole word leaves 9, 19, and
    // so on up to 299. Asking for more than 240 therefore means at least 249, which keeps
    // skroc_opis from dropping more words than it must.
    const QString slowa = QStringLiteral("zapalenie ").repeated(30).trimmed(); // 299 characters
    const QString cut = visits::skroc_opis(slowa);
    EXPECT_LE(cut.size(), visits::najdluzszy_opis_icd10);
    EXPECT_GT(cut.size(), 240);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("zapalenie")));
    // A text within the limit comes back unchanged.
    EXPECT_EQ(visits::skroc_opis(QStringLiteral("krótki opis")), QStringLiteral("krótki opis"));
    // One word longer than the column has no boundary to cut at.
    EXPECT_EQ(visits::skroc_opis(QString(300, QLatin1Char('x'))).size(), visits::najdluzszy_opis_icd10);
}

TEST(Icd10Reader, CodesCompareWithoutDotsCaseAndMarks)
{
    // The key is in upper case, without dots, surrounding spaces or a dagger, so " j069 " and
    // "J06.9" both become J069. The digit after the dot stays in the key, which keeps J06.9 apart
    // from its category J06.
    EXPECT_EQ(visits::klucz_kodu(QStringLiteral("J06.9")), visits::klucz_kodu(QStringLiteral(" j069 ")));
    EXPECT_EQ(visits::klucz_kodu(QStringLiteral("A17.0\u2020")), QStringLiteral("A170"));
    EXPECT_NE(visits::klucz_kodu(QStringLiteral("J06.9")), visits::klucz_kodu(QStringLiteral("J06")));
}

} // namespace
} // namespace kalvora::test

namespace kalvora::test
{
namespace
{

// Many lines, the Polish letters only far past the first block of the reader.
QString longList(int lines)
{
    QString text = QStringLiteral("Kod;Opis\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("A%1.%2;Choroba numer %3 bez znaków\n")
                    .arg(i / 10 % 100, 2, 10, QLatin1Char('0'))
                    .arg(i % 10)
                    .arg(i);
    text += QStringLiteral(
        "Z99.9;Zależność od urządzeń podtrzymujących życie, gdzie indziej niesklasyfikowana\n");
    return text;
}

TEST(Icd10Reader, FilesLargerThanOneBlockReadTheSameInEveryEncoding)
{
    const QString text = longList(4000); // about 150 KB
    // A shorter list would let the test pass without reaching a later block, so the size is
    // checked before anything is read.
    ASSERT_GT(text.toUtf8().size(), 2 * 64 * 1024);
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    QByteArray asUtf16("\xFF\xFE", 2);
    asUtf16 += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The UTF-8 reading becomes the measure for the other encodings, so its size and last entry
    // are checked on their own first; otherwise all the readings could agree on a wrong result.
    const QStringList expected = asLines(visits::czytaj_tekst_icd10(text.toUtf8()));
    ASSERT_EQ(expected.size(), 1001) << "1000 distinct codes and Z99.9";
    EXPECT_EQ(expected.last(),
              QStringLiteral("Z99.9|Zależność od urządzeń podtrzymujących życie, gdzie indziej "
                             "niesklasyfikowana"));
    EXPECT_EQ(asLines(visits::czytaj_tekst_icd10(text::toWin1250(text))), expected)
        << "read again as Windows-1250";
    EXPECT_EQ(asLines(visits::czytaj_tekst_icd10(asUtf16)), expected);
    // A UTF-8 letter cut by every block boundary there may be.
    QString shifted = text;
    // Each pass adds one more byte at the front, moving the text by 1, 2 and then 3 bytes against
    // the block boundaries. The added empty lines are passed over, so the entries stay the same.
    for (int pad = 0; pad < 3; ++pad) {
        shifted.prepend(QLatin1Char('\n'));
        EXPECT_EQ(asLines(visits::czytaj_tekst_icd10(shifted.toUtf8())), expected) << pad;
    }

    QString claml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<ClaML>\n");
    // Here the codes do not repeat: the width of 2 is only a minimum, so 5 gives B00.5 and 1499
    // gives B149.9. Each class therefore has to come back as an entry of its own.
    for (int i = 0; i < 1500; ++i)
        claml += QStringLiteral("<Class code=\"B%1.%2\" kind=\"category\"><Rubric kind=\"preferred\"><Label "
                                "xml:lang=\"pl\">Zakażenie %3</Label></Rubric></Class>\n")
                     .arg(i / 10, 2, 10, QLatin1Char('0'))
                     .arg(i % 10)
                     .arg(i);
    claml += QStringLiteral("</ClaML>\n");
    QBuffer bufor;
    // setData copies the bytes into the buffer, so the temporary array may go away.
    bufor.setData(text::toWin1250(claml));
    bufor.open(QIODevice::ReadOnly);
    ASSERT_GT(bufor.size(), 2 * 64 * 1024);
    const OdczytIcd10 odczyt = visits::czytaj_claml(bufor);
    EXPECT_TRUE(odczyt.blad.isEmpty()) << odczyt.blad.toStdString();
    ASSERT_EQ(odczyt.pozycje.size(), 1500);
    EXPECT_EQ(odczyt.pozycje.last().opis, QStringLiteral("Zakażenie 1499"));
}

// The peak of the process's resident memory, in KiB, since the last reset.
long peakKiB()
{
    // Linux reports the peak in a line such as "VmHWM:  5120 kB", from which 5120 is taken. The
    // result is -1 where the file or that line does not exist, and the caller skips the test then.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool resetPeak()
{
    // On Linux, writing 5 here sets the peak back to the memory resident now, so a later peakKiB
    // covers only what came after.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

TEST(Icd10Reader, AFileIsReadAsAStreamSoMemoryDoesNotGrowWithItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed blocks in its quarantine";
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("duzy.txt"));
    {
        // The inner scope closes the file, so the buffered tail is written before the size is
        // checked and the file is read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A line is 2012 bytes: 11 for the code and "Opis ", 2000 for the filler and one for the
        // line end. 40000 of them make 80,480,000 bytes, just over the size asserted below.
        const QByteArray opis(2000, 'x');
        for (int i = 0; i < 40000; ++i) // 80 MB, the same hundred codes again and again
            f.write(QByteArrayLiteral("A") + QByteArray::number(10 + i % 90) + ".1;Opis " + opis + '\n');
    }
    ASSERT_GT(QFileInfo(path).size(), 80'000'000);
    // The reset comes first, and a peak that cannot be read skips the test, since -1 would make
    // the difference below meaningless.
    if (!resetPeak() || peakKiB() < 0)
        GTEST_SKIP() << "the kernel does not let the process reset its memory peak";
    // Just after the reset the peak is close to the current use, so the difference taken after
    // reading is what the reader added at its highest point.
    const long before = peakKiB();
    const OdczytIcd10 odczyt = visits::czytaj_plik_icd10(path);
    const long grown = peakKiB() - before;
    EXPECT_TRUE(odczyt.blad.isEmpty()) << odczyt.blad.toStdString();
    // The codes run from A10.1 to A99.1, so 90 entries stay and the other 39910 lines are counted
    // as repeats. The kept descriptions take well under 1 MB, which leaves the limit below to
    // measure the reading itself.
    EXPECT_EQ(odczyt.pozycje.size(), 90);
    EXPECT_EQ(odczyt.powtorzone, 40000 - 90);
    // Reading the whole file at once would take several times its 80 MB.
    EXPECT_LT(grown, 30 * 1024) << "KiB grown while reading: " << grown;
#endif
}

} // namespace
} // namespace kalvora::test
