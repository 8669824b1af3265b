// The XML export on a real database: 21 files in their order, each well-formed for libxml2 with every row
// of its table, Polish letters, escaped markup, a control character and a picture that read back with
// the program's XML library into the values the database holds, and a file that cannot be written.
#include "administration/eksport_xml.h"
#include "core/seams.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/xml/lq_xml.h"
#include "support/schema_database.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <libxml/parser.h>

using namespace kalvora;

namespace
{

// Fills a test database, runs the export into a folder of its own and then judges the files from
// outside. They are read in two ways: libxml2 proves that they are well formed and gives the row
// counts, and the program's TlqXML gives the values that are compared with what was stored. The
// helpers rows and value form the second path, turning a table name into row nodes and a node into
// bytes. Rows have to be in the database before the export starts, and the files are read only
// after it returns.
class EksportXmlTest : public test::SchemaDatabaseTest
{
protected:
    QString katalog() const { return file(QStringLiteral("XML")); }
    int count(const QString &tabela)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }

    // The rows of one exported file, read with the program's own XML library.
    std::vector<TlqXMLNode *> rows(TlqXML &doc, const QString &tabela)
    {
        // The files are UTF-8 without a byte-order mark.
        QFile f(administration::plik_eksportu(katalog(), tabela));
        // EXPECT is used here because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a vector.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(doc.LoadFromString(QString::fromUtf8(f.readAll())));
        std::vector<TlqXMLNode *> out;
        // The table name is also part of the list element's name, so PACJENT is looked up as
        // LISTA_PACJENT.
        TlqXMLNode *list = doc.NodeByName(QStringLiteral("LISTA_") + tabela);
        EXPECT_NE(list, nullptr) << tabela.toStdString();
        // A missing list gives an empty vector, so the caller's size check fails instead of a null
        // pointer being followed. The caller owns doc, which therefore outlives the raw node
        // pointers returned here.
        for (int i = 0; list && i < list->Count(); ++i)
            out.push_back(list->NodeByIndex(i));
        return out;
    }
    // Gives a column's value as bytes, so that text and binary columns can be compared alike. A
    // column that is not in the row gives the marker <missing>, which shows up readably in the
    // failed comparison.
    static QByteArray value(TlqXMLNode *row, const char *column)
    {
        TlqXMLNode *n = row->NodeByName(QLatin1String(column));
        if (!n)
            return "<missing>";
        // Only a node marked kodowanie="base64" is decoded; without that attribute the empty
        // default is returned and the value is taken as plain text.
        if (n->Attr().AttrValueDf(QStringLiteral("kodowanie"), QString()) == QLatin1String("base64"))
            return QByteArray::fromBase64(n->Value().toLatin1());
        return n->Value().toUtf8();
    }
};

TEST_F(EksportXmlTest, EveryTableGoesToAWellFormedFileThatReadsBack)
{
    // The surname has letters outside ASCII and the first name has &, < and >, which would break
    // the file if they were written unescaped.
    const int jan = addPatient(QStringLiteral("ŻÓŁKIEWSKI"), QStringLiteral("JAN & <SYN>"), "85031512344",
                               QDate(1985, 3, 15));
    const int visit = addVisit(jan);
    const int second = addVisit(jan);
    // A description with a control character, and a picture, in the visits' blob column.
    const QByteArray rtf = QByteArray("{\\rtf1 Opis\x01 wizyty}\r\nlinia 2");
    // These bytes cannot go into XML as text: they include zero bytes, which XML forbids, and 0x89
    // cannot begin a UTF-8 character.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000");
    auto c = database->connect();
    {
        db::Transaction t(*c);
        t.start();
        db::Statement st(t, QStringLiteral("UPDATE WIZYTA SET OPIS = :OPIS WHERE ID_WIZYTA = :ID"));
        // The bytes are bound as a parameter, since a control character or a picture cannot be put
        // reliably into the SQL text.
        st.param(QStringLiteral("OPIS")).setBlob(rtf);
        st.param(QStringLiteral("ID")).setInt(visit);
        st.execute();
        db::Statement pic(t, QStringLiteral("UPDATE WIZYTA SET OPIS = :OPIS WHERE ID_WIZYTA = :ID"));
        pic.param(QStringLiteral("OPIS")).setBlob(png);
        pic.param(QStringLiteral("ID")).setInt(second);
        pic.execute();
        // The export reads through baza->IB_Baza and not through this transaction, so it sees the
        // two blobs only once they are committed.
        t.commit();
    }

    QStringList labels;
    administration::Postep postep;
    postep.etykieta = [&](const QString &t) { labels << t; };
    QString blad;
    QStringList skipped;
    ASSERT_TRUE(administration::eksportuj_xml(
        baza->IB_Baza, katalog(), postep, [&](const QString &t, const QString &) { skipped << t; }, &blad))
        << blad.toStdString();
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(',').toStdString();
    EXPECT_EQ(labels.last(), QStringLiteral("Export zakończony."));
    EXPECT_EQ(labels.first(), QStringLiteral("Export bazy: LEKI - generowanie pliku..."));

    const QStringList &tabele = administration::tabele_eksportu();
    // The loop below walks this same list and would not notice a table dropped from it, so the
    // number is pinned here.
    ASSERT_EQ(tabele.size(), 21);
    for (const QString &tabela : tabele) {
        const QString path = administration::plik_eksportu(katalog(), tabela);
        // The null encoding leaves libxml2 to follow the file's own XML declaration, and
        // XML_PARSE_NONET keeps the parser off the network.
        xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr) << "libxml2 cannot parse " << path.toStdString();
        int n = 0;
        xmlNodePtr root = xmlDocGetRootElement(doc);
        // Only element children count as rows; text between them is passed over. A document
        // without a root gives 0.
        for (xmlNodePtr r = root ? root->children : nullptr; r; r = r->next)
            n += r->type == XML_ELEMENT_NODE;
        xmlFreeDoc(doc);
        EXPECT_EQ(n, count(tabela)) << tabela.toStdString();
    }

    TlqXML pacjenci;
    const auto p = rows(pacjenci, QStringLiteral("PACJENT"));
    ASSERT_EQ(p.size(), 1u);
    // The row's key is an attribute of the row element, while the other columns are child nodes.
    EXPECT_EQ(p[0]->Attr().AttrValueDf(QStringLiteral("ID"), QString()), QString::number(jan));
    EXPECT_EQ(value(p[0], "NAZWISKO"), QStringLiteral("ŻÓŁKIEWSKI").toUtf8());
    EXPECT_EQ(value(p[0], "IMIE"), QByteArray("JAN & <SYN>"));

    TlqXML wizyty;
    const auto w = rows(wizyty, QStringLiteral("WIZYTA"));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(value(w[0], "OPIS"), rtf) << "a text with a control character goes as its bytes";
    EXPECT_EQ(value(w[1], "OPIS"), png);
    EXPECT_EQ(value(w[0], "STAN"), QByteArray("OK"));
}

TEST_F(EksportXmlTest, ATextBlobKeepsItsLinesAndAnEmptyTableHasAnEmptyList)
{
    const int jan =
        addPatient(QStringLiteral("NOWAK"), QStringLiteral("JAN"), "85031512344", QDate(1985, 3, 15));
    const int visit = addVisit(jan);
    // ASCII_CHAR(10) stores a bare line feed between the words, which an SQL literal has no escape
    // for.
    sql(QStringLiteral(
            "UPDATE WIZYTA SET OPIS = 'pierwsza' || ASCII_CHAR(10) || 'druga' WHERE ID_WIZYTA = %1")
            .arg(visit));
    QString blad;
    // The empty progress object and the empty skip callback must be accepted, since neither is
    // required for an export.
    ASSERT_TRUE(administration::eksportuj_xml(baza->IB_Baza, katalog(), {}, {}, &blad));
    TlqXML wizyty;
    const auto w = rows(wizyty, QStringLiteral("WIZYTA"));
    ASSERT_EQ(w.size(), 1u);
    // One line feed was stored and CR LF comes back: line ends in text are normalised, whereas the
    // base64 values in the test above return byte for byte.
    EXPECT_EQ(value(w[0], "OPIS"), QByteArray("pierwsza\r\ndruga"));

    QFile empty(administration::plik_eksportu(katalog(), QStringLiteral("WIZYTA_EWUS")));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    const QByteArray text = empty.readAll();
    // The raw bytes are compared at both ends only, because the generation time between them
    // changes from run to run.
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LISTA_WIZYTA_EWUS DATA_WYGENEROWANIA=\""));
    EXPECT_TRUE(text.endsWith("\"></LISTA_WIZYTA_EWUS>"));
}

TEST_F(EksportXmlTest, DatesAreWrittenAsAPolishSystemWritesThemWhateverTheLocale)
{
    // Day, month, hour, minute and second are all single digits, so a missing leading zero or a
    // swapped day and month would show.
    const auto previous = core::setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(8, 5, 9)); });
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        QString blad;
        // Each round exports into the same folder, so the files of the round before must be
        // replaced.
        ASSERT_TRUE(administration::eksportuj_xml(baza->IB_Baza, katalog(), {}, {}, &blad));
        QFile plik(administration::plik_eksportu(katalog(), QStringLiteral("WIZYTA_EWUS")));
        ASSERT_TRUE(plik.open(QIODevice::ReadOnly));
        EXPECT_TRUE(plik.readAll().contains("DATA_WYGENEROWANIA=\"2027-01-02 08:05:09\""));
    }
    // The default locale and the clock belong to the whole process, and later tests would inherit
    // them.
    QLocale::setDefault(QLocale::system());
    core::setClock(previous);
}

TEST_F(EksportXmlTest, AFileThatCannotBeWrittenStopsTheExportAndLeavesNoHalfFile)
{
    ASSERT_TRUE(QDir().mkpath(katalog()));
    // A folder where the third file should go: it can never be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(administration::plik_eksportu(katalog(), QStringLiteral("WIZYTA"))));
    QString blad;
    EXPECT_FALSE(administration::eksportuj_xml(baza->IB_Baza, katalog(), {}, {}, &blad));
    EXPECT_TRUE(blad.contains(QStringLiteral("ListaWIZYTA.xml"))) << blad.toStdString();
    EXPECT_TRUE(QFile::exists(administration::plik_eksportu(katalog(), QStringLiteral("RECEPTA_PULA"))));
    // PACJENT comes after WIZYTA in the export order, so its file must not have been started.
    EXPECT_FALSE(QFile::exists(administration::plik_eksportu(katalog(), QStringLiteral("PACJENT"))))
        << "the export ends at the table that failed";
    // QDir::Files leaves out the blocking folder, and QDir::Hidden would reveal a temporary file
    // with a leading dot. The names come sorted, so the expected list is in alphabetical order.
    const QStringList leftovers = QDir(katalog()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers, (QStringList{"ListaLEKI.xml", "ListaRECEPTA_PULA.xml"}));
}

} // namespace
