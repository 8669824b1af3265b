/*
 * Puts the data of a visit card into the test database, prints the card to a file, and converts
 * descriptions between RTF and plain text. The helpers that write rows through a statement open
 * their own connection and commit before they return, because other connections see only committed
 * rows. SetUp has to run first: it supplies the patient and the practice name the card tests rely
 * on. A description usually goes from rtfOf through setDescription into the visit, and comes back
 * through storedDescription and plainTextOf.
 */
#include "visit_card_fixture.h"

#include "core/baza.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared.h"
#include "platform/report/printing.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "reports/karta_wizyty.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

namespace kalvora::test
{

// True only when the card was both loaded and printed. core::Baza must be set before the call.
// When loading fails, printing is skipped and no file is left at `path`.
bool printVisitCard(int pacjent, int wizyta, const QString &path)
{
    reports::KartaWizyty karta(core::Baza->IB_Baza);
    const bool loaded = karta.zaladuj(pacjent, wizyta);
    // A card that did not print must not be read from an earlier file.
    QFile::remove(path);
    const auto previous = report::setPrintHandler(report::printToPdfFile(path));
    const bool printed = loaded && karta.drukuj();
    // Put back after a failed print too, so that later prints do not end up in this file.
    report::setPrintHandler(previous);
    return printed;
}

void VisitCardTest::SetUp()
{
    SchemaDatabaseTest::SetUp();
    kowalski = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), pesel, QDate(1985, 3, 15));
    // Works whether or not row 1 exists already. The name is placed straight between the quotes,
    // so it must not contain an apostrophe.
    sql(QStringLiteral("UPDATE OR INSERT INTO KALVORA_NAZWA (ID_KALVORA_NAZWA, NAZWA) VALUES (1, '%1') "
                       "MATCHING (ID_KALVORA_NAZWA)")
            .arg(practice));
}

// Adds a new dictionary entry on every call, even for a code used before, and ties it to the
// visit.
void VisitCardTest::addDiagnosis(int wizyta, const QString &kod, const QString &opis)
{
    // A generator value of 12 gives the id 9012. Firebird generators stand outside transactions,
    // so no two calls get the same number.
    const int id =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_ROZPOZNANIE, 1) + 9000 FROM RDB$DATABASE")).toInt();
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement r(t, QStringLiteral("INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS, STAN) "
                                      "VALUES (:ID, :KOD, :OPIS, 'OK')"));
    r.param(QStringLiteral("ID")).setInt(id);
    r.param(QStringLiteral("KOD")).setString(kod);
    r.param(QStringLiteral("OPIS")).setString(opis);
    r.execute();
    // Both rows go in within one transaction: the link is never visible without the entry it
    // points to.
    db::Statement w(
        t, QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID) VALUES (:W, :R)"));
    w.param(QStringLiteral("W")).setInt(wizyta);
    w.param(QStringLiteral("R")).setInt(id);
    w.execute();
    t.commit();
}

// Form, dose, pack and payment are the same for every drug; only the name and the tie to a
// prescription vary.
void VisitCardTest::addDrug(int wizyta, const QString &nazwa, bool prescribed)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(
        t, QStringLiteral("INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, POSTAC, DAWKA, "
                          "ILOSC_OP, DAWKOWANIE, REFUNDACJA, RECEPTA_ID, STAN) VALUES (:W, 1, "
                          ":NAZWA, 'tabl.', '500 mg', '20 szt.', '3 x 1', '100%', :RECEPTA, 'OK')"));
    st.param(QStringLiteral("W")).setInt(wizyta);
    st.param(QStringLiteral("NAZWA")).setString(nazwa);
    // A prescribed drug points to prescription 1, any other has NULL there.
    if (prescribed)
        st.param(QStringLiteral("RECEPTA")).setInt(1);
    else
        st.param(QStringLiteral("RECEPTA")).setNull();
    st.execute();
    t.commit();
}

// The name of the test is stored in UWAGI. The id comes from the generator inside the INSERT, so
// the caller does not learn it.
void VisitCardTest::addDocument(int wizyta, const QString &test, const QString &kod)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t, QStringLiteral("INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, "
                                       "SL_SKIEROWANIE_ID, SKIEROWANIE_ID, UWAGI, KOD_ICD10) VALUES "
                                       "(GEN_ID(GEN_WIZYTA_SKIEROWANIE, 1), :W, 3, 1, :UWAGI, :KOD)"));
    st.param(QStringLiteral("W")).setInt(wizyta);
    st.param(QStringLiteral("UWAGI")).setString(test);
    st.param(QStringLiteral("KOD")).setString(kod);
    st.execute();
    t.commit();
}

// `data` is the time of the check as text. The validity date is the server's current day, whatever
// time is passed in.
void VisitCardTest::addCheck(int wizyta, int pacjent, const QString &info, const QString &data,
                             const QString &operacja)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(
        t, QStringLiteral("INSERT INTO WIZYTA_EWUS (WIZYTA_ID, PACJENT_ID, DATA_WAZNOSCI, INFO, "
                          "DATA_EWUS, ID_OPERACJI) VALUES (:W, :P, CURRENT_DATE, :INFO, :DATA, :OP)"));
    st.param(QStringLiteral("W")).setInt(wizyta);
    st.param(QStringLiteral("P")).setInt(pacjent);
    st.param(QStringLiteral("INFO")).setString(info);
    st.param(QStringLiteral("DATA")).setString(data);
    st.param(QStringLiteral("OP")).setString(operacja);
    st.execute();
    t.commit();
}

void VisitCardTest::setDescription(int wizyta, const QByteArray &rtf)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t, QStringLiteral("UPDATE WIZYTA SET OPIS = :OPIS WHERE ID_WIZYTA = :W"));
    // Keeps apart a visit without a description (null array, NULL) and one with an empty
    // description (blob of no bytes).
    if (rtf.isNull())
        st.param(QStringLiteral("OPIS")).setNull();
    else
        st.param(QStringLiteral("OPIS")).setBlob(rtf);
    st.param(QStringLiteral("W")).setInt(wizyta);
    st.execute();
    t.commit();
}

// An unknown visit gives a null array.
QByteArray VisitCardTest::storedDescription(int wizyta)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT OPIS FROM WIZYTA WHERE ID_WIZYTA = :W"));
    st.param(QStringLiteral("W")).setInt(wizyta);
    st.open();
    if (!st.fetch())
        return {};
    // The bytes are taken out before the commit, which closes the cursor they are read from.
    const QByteArray bytes = st.field(0).toBytes();
    t.commit();
    return bytes;
}

int VisitCardTest::addTemplate(const QString &nazwa, const QByteArray &rtf)
{
    // Fetched ahead of the INSERT because the caller gets the id back.
    const int id =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_SZABLON_ROZPOZNANIE, 1) FROM RDB$DATABASE")).toInt();
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t,
                     QStringLiteral("INSERT INTO SZABLON_ROZPOZNANIE (ID_SZABLON_ROZPOZNANIE, NAZWA, OPIS, "
                                    "PERSONEL_ID, STAN) VALUES (:ID, :NAZWA, :OPIS, 1, 'OK')"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.param(QStringLiteral("NAZWA")).setString(nazwa);
    st.param(QStringLiteral("OPIS")).setBlob(rtf);
    st.execute();
    t.commit();
    return id;
}

int VisitCardTest::countRows(const QString &table, const QString &visitColumn, int wizyta)
{
    // Table and column names cannot be statement parameters, so they are put into the text and
    // must be plain identifiers.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, visitColumn).arg(wizyta))
        .toInt();
}

QByteArray VisitCardTest::rtfOf(const QStringList &paragraphs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int i = 0; i < paragraphs.size(); ++i) {
        // A new QTextDocument already holds one empty block, so breaks go only between paragraphs:
        // three paragraphs need two. An unconditional break would put an empty line at the top.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(paragraphs[i]);
    }
    return richtext::writeDocument(document);
}

// The way back from rtfOf: paragraphs come out separated by line feeds, and formatting is dropped.
QString VisitCardTest::plainTextOf(const QByteArray &rtf)
{
    QTextDocument document;
    richtext::readDocument(rtf, document);
    return document.toPlainText();
}

// Reads the prepared report directly, without a PDF. Pages count from zero, and each item's text
// starts a new line, in the order the page holds them.
QString VisitCardTest::pageText(const report::PreparedReport &report, int page)
{
    QStringList texts;
    for (const auto &item : report.pages.at(page).items)
        texts << item.text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace kalvora::test
