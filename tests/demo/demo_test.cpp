// The demonstration database: what --demo-data writes into an empty program folder (valid PESEL
// numbers, RTF descriptions, consistent dictionaries, pools, the eWUŚ account), its refusal of a
// database that holds patients, and the windows and printouts of the program opening on its data.
#include "administration/konfiguracja.h"
#include "core/baza.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "database/first_start.h"
#include "database/narzedzia.h"
#include "database/upgrade_steps.h"
#include "demo/demo.h"
#include "patients/pacjent.h"
#include "patients/pesel.h"
#include "patients/wizyta.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared.h"
#include "platform/report/printing.h"
#include "platform/richtext/rtfreader.h"
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/recepta.h"
#include "prescriptions/wizyta_prosta_recepta.h"
#include "program_folder_fixture.h"
#include "referrals/skierowanie_specjalista.h"
#include "reports/historia_wizyt.h"
#include "reports/karta_wizyty.h"
#include "support/gui.h"
#include "support/pdf_reader.h"
#include "support/qstring_print.h"
#include "visits/badanie.h"
#include "visits/opis.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace kalvora::test
{
namespace
{

// Runs each test in its own program folder with the program clock held at one moment. demoData()
// fills the database, and the tests then look at it in two ways: values() and the helpers built on
// it (rows(), scalar(), blob()) read it by SQL, while openProgramData() sets the global core::Baza
// before windows and printouts are opened. TearDown() undoes both the global and the clock.
class DemoDataTest : public ProgramFolderTest
{
protected:
    // The first test repeats this day in its SQL as DATE '2026-12-22', so the two must be changed
    // together.
    static QDate today() { return QDate(2026, 12, 22); }

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // setClock() hands back the handler it replaces; it is kept so that TearDown() can restore
        // it and later tests do not run on the fixed time.
        previousClock = core::setClock([] { return QDateTime(today(), QTime(9, 30)); });
    }
    void TearDown() override
    {
        // The global is cleared before the object it points at is destroyed, so that nothing run
        // during the teardown can reach a deleted TBaza.
        core::Baza = nullptr;
        baza.reset();
        core::setClock(previousClock);
        ProgramFolderTest::TearDown();
    }

    struct Run {
        // Neither of the codes the tests expect (0 for filled, 2 for refused), so a code that was
        // never set cannot pass for a result.
        int code = -1;
        QString out;
        QString err;
    };
    Run demoData()
    {
        Run r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.code = demo::demoDataHeadless({}, out, err);
        return r;
    }

    // Read from the connection settings on each call, not remembered, so it follows whatever
    // settings the folder has at that moment.
    QString databasePath() const { return core::wczytaj_ustawienia_polaczenia().baza_db; }

    // Rows of a select, each its columns' values, on a connection of its own.
    QList<QVariantList> values(const QString &select)
    {
        // A new connection and transaction for each call: the select sees everything committed
        // before it, including what demoData() has just written, and not the snapshot of an
        // earlier read.
        db::Connection c;
        core::ustaw_polaczenie(c);
        c.open();
        db::Transaction t(c);
        t.start();
        db::Statement s(t, select);
        s.open();
        QList<QVariantList> all;
        // A select without rows leaves the list empty, which scalar() and blob() turn into an
        // empty value.
        while (s.fetch()) {
            QVariantList row;
            for (int i = 0; i < s.fieldCount(); ++i)
                row << s.field(i).toVariant();
            all << row;
        }
        t.commit();
        return all;
    }
    // Rows of a select, each its columns as text.
    QList<QStringList> rows(const QString &select)
    {
        // NULL and an empty text both come out as an empty string here. Dates come out in ISO
        // form, which is why the PESEL check can parse them back with Qt::ISODate.
        QList<QStringList> all;
        for (const QVariantList &row : values(select)) {
            QStringList texts;
            for (const QVariant &value : row)
                texts << value.toString();
            all << texts;
        }
        return all;
    }
    QString scalar(const QString &select)
    {
        // No row gives a null string, and its toInt() is 0. The tests rely on this where they look
        // up an id: a missing visit shows as 0.
        const auto r = rows(select);
        return r.isEmpty() ? QString() : r.first().value(0);
    }
    QByteArray blob(const QString &select)
    {
        // Goes through values() and not rows(), because turning the bytes into text and back could
        // change a blob.
        const auto r = values(select);
        return r.isEmpty() ? QByteArray() : r.first().value(0).toByteArray();
    }

    void openProgramData()
    {
        // baza owns the object and core::Baza only points at it. The tests call this after
        // demoData(), when the filled database exists.
        baza = std::make_unique<core::TBaza>();
        core::Baza = baza.get();
    }

    std::unique_ptr<core::TBaza> baza;

private:
    core::ClockHandler previousClock;
};

// Several rules are checked by counting the rows that break them and expecting 0. An empty table
// would pass such a check too, so visits, open visits and the drugs of visits also get a lower
// bound.
TEST_F(DemoDataTest, FillsANewDatabaseWithConsistentInventedData)
{
    const Run run = demoData();
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(databasePath()));

    // The account it prints logs in.
    const QRegularExpression login(QStringLiteral("login: (\\S+)"));
    // \S+ stops at the first white space, so neither the login nor the password picks up the line
    // end that follows it.
    const QRegularExpression haslo(QStringLiteral("hasło: (\\S+)"));
    const auto l = login.match(run.out);
    const auto h = haslo.match(run.out);
    ASSERT_TRUE(l.hasMatch() && h.hasMatch()) << run.out.toStdString();
    openProgramData();
    EXPECT_TRUE(baza->autoryzacja(l.captured(1), h.captured(1)));
    // The same login with one character added to the password must fail; otherwise the success
    // above could come from a check that ignores the password.
    EXPECT_FALSE(baza->autoryzacja(l.captured(1), h.captured(1) + QStringLiteral("x")));

    // The module may have several rows in WERSJA; the highest number is the one that must equal
    // the program's current schema version.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NUMER_1) FROM WERSJA WHERE MODUL = 'BAZA'")),
              QString::number(database::currentSchemaVersion));

    // A few hundred patients, each PESEL valid, unique and agreeing with the birth date and sex.
    const auto patients = rows(QStringLiteral("SELECT PESEL, DATA_URODZENIA, PLEC FROM PACJENT"));
    EXPECT_GE(patients.size(), 200);
    QSet<QString> pesels;
    for (const QStringList &p : patients) {
        TPesel pesel(p[0]);
        // Stops the test at the first invalid number, since the date and sex read from it below
        // would mean nothing. Both are encoded in the digits of a PESEL, so they are taken from
        // the number and compared with the patient's own columns.
        ASSERT_TRUE(pesel.PeselValidator()) << p[0].toStdString();
        EXPECT_EQ(pesel.getdate(), QDate::fromString(p[1], Qt::ISODate)) << p[0].toStdString();
        EXPECT_EQ(QString::number(pesel.getPlec_integer()), p[2]) << p[0].toStdString();
        pesels.insert(p[0]);
    }
    // The set drops repeats, so equal sizes mean that no number occurs twice.
    EXPECT_EQ(pesels.size(), patients.size());

    // Visits with RTF descriptions; the open ones are today's only.
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA")).toInt(), patients.size());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE OPIS IS NULL")), QStringLiteral("0"));
    // The cast drops the time, so an open visit at any hour of the fixed day counts as today's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE STAN = 'NOWY' AND "
                                    "CAST(DATA_START AS DATE) <> DATE '2026-12-22'")),
              QStringLiteral("0"));
    // The printing test below also needs an open visit, one that has drugs.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE STAN = 'NOWY'")).toInt(), 0);
    const QByteArray opis = blob(QStringLiteral("SELECT FIRST 1 OPIS FROM WIZYTA"));
    // Must hold before plainTextOf() is of use, hence the assertion that stops the test. One visit
    // is taken as a sample.
    ASSERT_TRUE(richtext::isRtf(opis));
    EXPECT_TRUE(richtext::plainTextOf(opis).contains(QStringLiteral("Badanie przedmiotowe:")));

    // Every diagnosis and drug of a visit is in its dictionary.
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 20);
    // Both the id and the code must match, so a row that points at an existing diagnosis but
    // carries another one's code is counted as well. The drugs below are compared in the same way
    // by id and name.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_ROZPOZNANIE W WHERE NOT EXISTS (SELECT 1 FROM "
                              "ROZPOZNANIE R WHERE R.ID_ROZPOZNANIE = W.ROZPOZNANIE_ID AND R.KOD = W.KOD)")),
        QStringLiteral("0"));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI")).toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI W WHERE NOT EXISTS (SELECT 1 FROM LEKI L "
                              "WHERE L.ID_LEK = W.ID_LEK AND L.NAZWA = W.NAZWA)")),
        QStringLiteral("0"));

    // Referrals of all three kinds.
    const auto kinds =
        rows(QStringLiteral("SELECT DISTINCT SL_SKIEROWANIE_ID FROM WIZYTA_SKIEROWANIE ORDER BY 1"));
    // The whole list is compared, so a missing kind fails and so does a fourth one. The printing
    // test uses the same ids 1 to 3.
    EXPECT_EQ(kinds,
              (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}}));

    // One default pool whose numbers all carry their check digit, and a blocked one.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM V_RECEPTY_PULA WHERE DOMYSLNY = 'T' AND ZABLOKOWANA = "
                              "'N' AND ILE > 0")),
        QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RECEPTA_PULA WHERE ZABLOKOWANA = 'T'")),
              QStringLiteral("1"));
    // Not limited to the default pool: the numbers of the blocked one are checked too.
    for (const QStringList &n : rows(QStringLiteral("SELECT NUMER FROM RECEPTA")))
        ASSERT_TRUE(TRecepta::sprawdz_poprawnosc(n[0])) << n[0].toStdString();

    // The eWUŚ account is named, without a password.
    const auto ewus = rows(QStringLiteral("SELECT UZYTKOWNIK, HASLO FROM EWUS_DANE"));
    // Stops the test unless there is exactly one row, as the lines below index it.
    ASSERT_EQ(ewus.size(), 1);
    EXPECT_FALSE(ewus[0][0].isEmpty());
    EXPECT_TRUE(ewus[0][1].isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("error.txt"))));
}

// Runs demoData() twice on one database. The first run finds an account but no patients and fills
// it; the second finds the patients of the first and must refuse without adding any.
TEST_F(DemoDataTest, RefusesADatabaseThatHoldsPatientsAndFillsOneThatHoldsNone)
{
    // A database made by the first start, without patients, is filled; no account is invented for it.
    ASSERT_TRUE(core::utworz_setup_ini());
    // This account exists before the demonstration data, so the first run has no password to
    // print.
    database::FirstAccount konto{QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("anowak"),
                                 QStringLiteral("tajne-haslo")};
    QString blad;
    ASSERT_TRUE(database::createDeliveredDatabase(databasePath(), konto, &blad)) << blad.toStdString();
    const Run first = demoData();
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_FALSE(first.out.contains(QStringLiteral("hasło")));
    // Kept from after the first run: an equal count after the refusal shows that the second run
    // added no patients.
    const QString patients = scalar(QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
    EXPECT_GT(patients.toInt(), 0);

    const Run second = demoData();
    EXPECT_EQ(second.code, 2);
    EXPECT_TRUE(second.err.contains(QStringLiteral("zawiera już pacjentów"))) << second.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PACJENT")), patients);
}

TEST_F(DemoDataTest, WindowsAndPrintoutsOpenOnTheDemoData)
{
    ASSERT_EQ(demoData().code, 0);
    openProgramData();

    patients::TF_wizyta lista;
    ASSERT_TRUE(lista.zaladuj_dane(0));
    EXPECT_FALSE(named<db::DataSet>(lista, "p_lista_pacjentow")->isEmpty());

    // The patient id settles ties: if patients 3 and 7 both have the most visits, 3 is taken, so
    // the choice does not vary between runs.
    const int pacjent = scalar(QStringLiteral("SELECT FIRST 1 PACJENT_ID FROM WIZYTA GROUP BY PACJENT_ID "
                                              "ORDER BY COUNT(*) DESC, PACJENT_ID"))
                            .toInt();
    patients::TF_pacjent karta;
    EXPECT_TRUE(karta.zaladuj_dane(pacjent));

    administration::TF_konfiguracja konfiguracja;
    EXPECT_TRUE(konfiguracja.zaladuj_dane());
    database::TF_narzedzia narzedzia;
    narzedzia.show();
    // Lets the event loop run briefly, so that events posted by show() are handled while the
    // window still exists.
    QTest::qWait(1);

    // The visit history of the patient with the most visits prints without an error.
    const QString historia = file(QStringLiteral("historia.pdf"));
    // An empty optional means success; the reason is read only when there is a value.
    const auto bladHistorii = reports::zapisz_historie_wizyt(baza->IB_Baza, pacjent, historia);
    EXPECT_FALSE(bladHistorii.has_value())
        << (bladHistorii ? bladHistorii->powod.toStdString() : std::string());
    PdfReader historiaPdf(historia);
    ASSERT_TRUE(historiaPdf.isOpen());
    EXPECT_GE(historiaPdf.pageCount(), 1);

    // A referral of each kind is listed in the documents window and prints on its form.
    const QString wydruk = file(QStringLiteral("skierowanie.pdf"));
    int prints = 0;
    // Sends every print to the same PDF file and counts it. The lambda holds prints and wydruk by
    // reference, so the previous handler has to be back in place before this test's variables are
    // gone.
    const report::PrintHandler previous =
        report::setPrintHandler([&](const report::PreparedReport &pages, const report::PrintRequest &r) {
            ++prints;
            return report::printToPdfFile(wydruk)(pages, r);
        });
    // kind serves as the SL_SKIEROWANIE_ID and, less one, as the index of both the list and the
    // tab. For kind 2 this is lists[1], p_skierowanie_szpital, on tab 1, so the order of the array
    // must follow the order of the tabs.
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        const int wizyta =
            scalar(QStringLiteral(
                       "SELECT FIRST 1 ID_WIZYTA FROM WIZYTA_SKIEROWANIE WHERE SL_SKIEROWANIE_ID = %1")
                       .arg(kind))
                .toInt();
        referrals::TF_skierowanie_specjalista dokumenty;
        ASSERT_TRUE(dokumenty.zaladuj_dane(wizyta));
        db::DataSet *lists[] = {&dokumenty.p_skierowanie_wizyta, &dokumenty.p_skierowanie_szpital,
                                &dokumenty.p_s_pracownia};
        EXPECT_FALSE(lists[kind - 1]->isEmpty());
        named<QTabWidget>(dokumenty, "PageControl1")->setCurrentIndex(kind - 1);
        dokumenty.show();
        // The key press below is meant for the active window, so the test waits until this one is
        // active.
        QApplication::setActiveWindow(&dokumenty);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dokumenty));
        // Removes the page left by the previous kind; otherwise a print that wrote nothing would
        // pass on the old file.
        QFile::remove(wydruk);
        const int before = prints;
        QTest::keyClick(&dokumenty, Qt::Key_F8);
        // One F8 must give exactly one print, neither none nor a repeat.
        EXPECT_EQ(prints, before + 1);
        PdfReader pdf(wydruk);
        ASSERT_TRUE(pdf.isOpen());
        EXPECT_GE(pdf.pageCount(), 1);
    }
    report::setPrintHandler(previous);

    // Today's open visit: its window and card, description, diagnoses and drugs, and its prescription, whose
    // number comes from the demonstration pool.
    const int otwarta =
        scalar(QStringLiteral("SELECT FIRST 1 W.ID_WIZYTA FROM WIZYTA W WHERE W.STAN = 'NOWY' AND "
                              "EXISTS (SELECT 1 FROM WIZYTA_LEKI L WHERE L.ID_WIZYTA = W.ID_WIZYTA)"))
            .toInt();
    ASSERT_GT(otwarta, 0);
    const int jejPacjent =
        scalar(QStringLiteral("SELECT PACJENT_ID FROM WIZYTA WHERE ID_WIZYTA = %1").arg(otwarta)).toInt();
    visits::TF_badanie badanie;
    EXPECT_TRUE(badanie.zaladuj_dane(jejPacjent));
    reports::KartaWizyty karta_wizyty(baza->IB_Baza);
    ASSERT_TRUE(karta_wizyty.zaladuj(jejPacjent, otwarta));
    EXPECT_GE(karta_wizyty.przygotuj().pageCount(), 1);
    visits::TF_opis opis;
    EXPECT_TRUE(opis.zaladuj_dane(otwarta));
    visits::TF_rozpoznanie_wizyta rozpoznania;
    EXPECT_TRUE(rozpoznania.zaladuj_dane(otwarta));
    prescriptions::TF_leki_wizyta leki;
    EXPECT_TRUE(leki.zaladuj_dane(otwarta));
    {
        auto c = std::make_unique<db::Connection>();
        core::ustaw_polaczenie(*c);
        c->open();
        db::Transaction t(*c);
        t.start();
        // Sets DRUK on every drug of the visit. It is committed before the prescription window
        // loads its data, as another connection does not see uncommitted changes.
        db::Statement zaznacz(t, QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE ID_WIZYTA = :W"));
        zaznacz.param(QStringLiteral("W")).setInt(otwarta);
        zaznacz.execute();
        t.commit();
    }
    prescriptions::TF_wizyta_prosta_recepta recepta;
    ASSERT_TRUE(recepta.zaladuj_dane(otwarta));
    report::PreparedReport strony;
    ASSERT_TRUE(recepta.przygotuj_recepte(strony));
    EXPECT_GE(strony.pageCount(), 1);
    // Read only after przygotuj_recepte() has succeeded, so it is the number of the prepared
    // prescription that is checked.
    EXPECT_TRUE(TRecepta::sprawdz_poprawnosc(recepta.NUMER)) << recepta.NUMER.toStdString();
    report::PreparedReport dawkowanie;
    EXPECT_TRUE(recepta.przygotuj_dawkowanie(dawkowanie));

    // The question whether the printout is correct is the one message allowed. Any other box fails
    // here and its caption is shown; no boxes at all passes.
    for (const core::MessageRequest &m : boxes.shown)
        EXPECT_EQ(m.text, QStringLiteral("Wydruk prawidłowy ?")) << m.caption.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("error.txt"))))
        << bytesOf(QStringLiteral("error.txt")).toStdString();
}

} // namespace
} // namespace kalvora::test
