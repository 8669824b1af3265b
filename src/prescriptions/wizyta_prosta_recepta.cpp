/*
 * Prepares two printouts for a visit, the prescription and the dosage sheet, from data sets read
 * in tran_leki. zaladuj_dane comes first, since the patient and drug lists it opens feed both
 * printouts, and sprawdz_wymiary then works on the patient it loaded. przygotuj_recepte and
 * przygotuj_dawkowanie both go through przygotuj, which reads the practice and the doctor, adds
 * computed bar code digits and lays out the pages. A numbered prescription also claims a number,
 * through losowanie or, without it, in tran_numer. ID_RECEPTA and NUMER carry that number between
 * the drawing, the layout and the caller.
 */
#include "prescriptions/wizyta_prosta_recepta.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/context.h"
#include "platform/report/report.h"
#include "reports/dataset_rows.h"
#include "reports/wydruk_recepty.h"

#include <array>

namespace kalvora::prescriptions
{

namespace
{

// The inner joins drop the patient when KASA_CHORYCH or UPRAWNIENIA_ID matches no dictionary row,
// and p_pacjent is then empty. LATA is a difference of calendar years: a patient born in December
// 2000 has 24 throughout 2024.
const QString selectPacjent = QStringLiteral(
    "SELECT a.ID_WIZYTA_PACJENT, a.WIZYTA_ID, a.ID_PACJENT, a.ID_ZAKLAD_OPIEKI, a.NR_KARTY, a.NAZWISKO, "
    "a.IMIE, a.PESEL, a.DATA_URODZENIA, a.MIEJSCE_URODZENIA, a.PLEC, a.ULICA, a.KOD_POCZTOWY, a.MIASTO, "
    "a.GRUPA_KRWI_ID, a.UBEZPIECZENIE_ID, a.UPRAWNIENIA_ID, a.ZAKLAD_OPIEKI, a.KASA_CHORYCH, a.DATA_DODANIA, "
    "a.OPIS, a.STAN, KS.KOD AS NFZ, UR.KOD AS UPRAWNIENIE,"
    "cast((extract(year from current_date)-extract(year from a.DATA_URODZENIA)) as varchar(4))as LATA\n"
    "FROM WIZYTA_PACJENT a\n"
    "INNER JOIN SL_KASA_CHORYCH KS ON (A.KASA_CHORYCH  = KS.ID_KASA_CHORYCH)\n"
    "INNER JOIN SL_PACJENT_UPRAWNIENIA UR ON (A.UPRAWNIENIA_ID = UR.ID_PACJENT_UPRAWNIENIA)\n"
    "where a.WIZYTA_ID = :WIZYTA");

// The DRUK = 1 filter lets zaladuj_dane take an empty result to mean that nothing is to be
// printed. In SQL one null part makes the whole joined opis_lek null.
const QString selectLeki = QStringLiteral(
    "SELECT a.ID_WIZYTA_LEKI, a.ID_WIZYTA, a.ID_LEK, a.LP, a.NAZWA, a.POSTAC, a.DAWKA, a.ILOSC_OP, a.ILOSC, "
    "a.DAWKOWANIE, a.REFUNDACJA, a.DATA_MODYFIKACJI, a.RECEPTA_ID, a.DRUK, a.OSOBA_ID, a.STAN, a.TYP_LEKU,\n"
    "(a.NAZWA || ' [postać]:' || a.POSTAC || ' [opakowanie]:' || a.ILOSC_OP || ' [dawka]: ' || a.DAWKA || "
    "' [ilość]:' || a.ILOSC || ' [ds.]' || a.DAWKOWANIE) as opis_lek\n"
    "FROM WIZYTA_LEKI a\n"
    "where a.ID_WIZYTA = :WIZYTA and A.DRUK = 1\n"
    "order by a.LP");

const QString selectKalvora =
    QStringLiteral("SELECT a.ID_KALVORA_NAZWA, a.NAZWA, a.NIP, a.REGON, a.DATA_DODANIA, a.DATA_MODYFIKACJI, "
                   "a.OSOBA_ID, a.STAN\nFROM KALVORA_NAZWA a");

const QString selectLekarz =
    QStringLiteral("SELECT a.ID_PERSONEL, a.ID_ZAKLAD_OPIEKI, a.NAZWA, a.NAZWISKO, a.IMIE, a.HASLO,  "
                   "a.NR_PRAWA_KOD,a.NR_PRAWA_WYKONYWANIA_ZAWODU, a.TYTUL, a.SPECJALISTA, a.STAN\n"
                   "FROM PERSONEL a\nwhere A.ID_PERSONEL = :ID");

const QString selectKalvoraRec = QStringLiteral("SELECT a.ID_KALVORA_WYDRUKI, a.NAZWA, a.TYP, a.MIEJSCE, "
                                                "a.STAN\nFROM KALVORA_WYDRUKI a where a.TYP = 'SKIER'");

// Reading this claims a number, so the statement belongs to tran_numer and not to the transaction
// of the printed lists.
const QString selectNumer = QStringLiteral("SELECT p.ID_RECEPTA, p.NUMER FROM SP_RECEPTA(:RODZAJ) p");

const QString selectKonfiguracja = QStringLiteral("SELECT a.OBIEKT, a.WARTOSC FROM KONFIGURACJA_RECEPTY a");

} // namespace

// The weights repeat every four digits. For 12345 the sum is 1*7 + 2*9 + 3*1 + 4*3 + 5*7 = 75, so
// 5 is appended and the result is 123455.
QString z_cyfra_kontrolna(const QString &cyfry)
{
    if (cyfry.isEmpty())
        return {};
    static constexpr std::array<int, 4> wagi{7, 9, 1, 3};
    int suma = 0;
    for (qsizetype i = 0; i < cyfry.size(); ++i) {
        const QChar c = cyfry.at(i);
        // A single space or dash empties the whole result, so no code is built from part of a
        // text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        suma += (c.unicode() - u'0') * wagi[std::size_t(i) % wagi.size()];
    }
    return cyfry + QChar(QLatin1Char(char('0' + suma % 10)));
}

// The initialisers dereference core::Baza, so it must be set before this object is made. Each
// transaction is declared ahead of the data sets or statement that use it, and so is built before
// them and destroyed after them.
TF_wizyta_prosta_recepta::TF_wizyta_prosta_recepta(QObject *parent)
    : QObject(parent), tran_leki(core::Baza->IB_Baza), p_pacjent(tran_leki, this), p_leki(tran_leki, this),
      p_kalvora(tran_leki, this), p_lekarz(tran_leki, this), p_kalvora_rec_a(tran_leki, this),
      p_konfiguracja(tran_leki, this), tran_numer(core::Baza->IB_Baza), p_nr_recepty(tran_numer, selectNumer),
      frxReport1(reports::wydruk_recepty()), rap_dawkowanie(reports::wydruk_dawkowania())
{
    setObjectName(QStringLiteral("F_wizyta_prosta_recepta"));
    // The printout only reads what the drugs window committed: a read-only read-committed transaction
    // spares each prescription the synchronous header write of a new snapshot.
    tran_leki.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    const std::array<std::pair<db::DataSet *, std::pair<const char *, QString>>, 6> zbiory{{
        {&p_pacjent, {"p_pacjent", selectPacjent}},
        {&p_leki, {"p_leki", selectLeki}},
        {&p_kalvora, {"p_kalvora", selectKalvora}},
        {&p_lekarz, {"p_lekarz", selectLekarz}},
        {&p_kalvora_rec_a, {"p_kalvora_rec_a", selectKalvoraRec}},
        {&p_konfiguracja, {"p_konfiguracja", selectKonfiguracja}},
    }};
    for (const auto &[zbior, opis] : zbiory) {
        zbior->setObjectName(QString::fromLatin1(opis.first));
        zbior->setSelectSql(opis.second);
    }
    frxReport1->setClock([] { return core::currentDateTime(); });
    rap_dawkowanie->setClock([] { return core::currentDateTime(); });
    // Without a database name losowanie stays null, and przygotuj_recepte draws its numbers
    // through wylosuj_numer.
    if (core::Baza && !core::Baza->IB_Baza.databaseName().isEmpty())
        losowanie = std::make_unique<LosowanieNumeru>(core::Baza->IB_Baza);
}

TF_wizyta_prosta_recepta::~TF_wizyta_prosta_recepta()
{
    core::zatwierdz_przy_zamknieciu({{"tran_leki", &tran_leki}, {"tran_numer", &tran_numer}});
}

// False stands both for a failed read and for a visit without drugs to print.
bool TF_wizyta_prosta_recepta::zaladuj_dane(int wizyta)
{
    WIZYTA_ID = wizyta;
    RECEPTA_ID = 0;
    if (!core::otworz_z_parametrem_w_transakcji(wizyta, p_pacjent) ||
        !core::otworz_z_parametrem_w_transakcji(wizyta, p_leki))
        return false;
    // Must follow the opening of p_pacjent, whose PESEL goes into the bar code.
    rodzaj_recepty(1);
    return !p_leki.isEmpty();
}

// Only an exact T in the last row for object 0 turns the code on; a missing row or a failed read
// leaves it off.
bool TF_wizyta_prosta_recepta::rodzaj_recepty(int)
{
    bool pesel = false;
    try {
        pesel = ustawienie(0, Wiersz::Ostatni) == QLatin1String("T");
    } catch (const db::DbError &e) {
        // Without the settings the code is left off, and the prescription still prints.
        core::dopisz_do_dziennika(QStringLiteral("rodzaj_recepty"), e.message());
    }
    auto *kod = frxReport1->find(QStringLiteral("PESELBC"));
    auto *pesel_kod = dynamic_cast<report::BarcodeObject *>(kod);
    if (pesel_kod) {
        if (pesel && p_pacjent.isOpen() && !p_pacjent.isEmpty())
            pesel_kod->setText(z_cyfra_kontrolna(p_pacjent.field(QStringLiteral("PESEL")).toString()));
        // Set in both directions on each call, because frxReport1 is kept between printouts and
        // would otherwise keep the state of the earlier one.
        pesel_kod->setVisible(pesel);
        pesel_kod->setPrintable(pesel);
    }
    return true;
}

// Needs the patient opened by zaladuj_dane and does nothing without one. przygotuj_recepte does
// not call it, so a caller runs it between the two.
void TF_wizyta_prosta_recepta::sprawdz_wymiary()
{
    auto *blok = frxReport1->find<report::TextObject>(QStringLiteral("PacjentPersonalia"));
    if (!blok || !p_pacjent.isOpen() || p_pacjent.isEmpty())
        return;
    const auto pole = [this](const char *nazwa) {
        return p_pacjent.field(QString::fromLatin1(nazwa)).toString();
    };
    blok->style().font.setPointSizeF(
        reports::czcionka_pacjenta(pole("NAZWISKO"), pole("IMIE"), pole("ULICA"), pole("MIASTO")));
}

// The added column comes last among both the names and the values, which keeps them in step. An
// empty data set gives the column names without a row.
report::MemoryRows TF_wizyta_prosta_recepta::z_polem(db::DataSet &zbior, const QString &pole,
                                                     const QString &wartosc)
{
    QStringList kolumny;
    QVariantList wiersz;
    for (int i = 0; i < zbior.fieldCount(); ++i)
        kolumny.append(zbior.fieldDef(i).name);
    kolumny.append(pole);
    report::MemoryRows wynik(kolumny);
    if (zbior.isEmpty())
        return wynik;
    for (int i = 0; i < zbior.fieldCount(); ++i)
        wiersz.append(zbior.field(i).toVariant());
    wiersz.append(wartosc);
    wynik.addRow(wiersz);
    return wynik;
}

// With rows (0, N), (3, T), (0, T), asking for object 0 and Ostatni reads to the end and gives T,
// while Pierwszy stops at the first row and gives N.
QString TF_wizyta_prosta_recepta::ustawienie(int obiekt, Wiersz ktory)
{
    // Opened in the printout's read-committed transaction: it sees every setting saved by now.
    p_konfiguracja.open();
    QString wartosc;
    for (bool jest = !p_konfiguracja.isEmpty(); jest; jest = p_konfiguracja.next()) {
        if (p_konfiguracja.field(QStringLiteral("OBIEKT")).toInt() != obiekt)
            continue;
        wartosc = p_konfiguracja.field(QStringLiteral("WARTOSC")).toString();
        if (ktory == Wiersz::Pierwszy)
            break;
    }
    return wartosc;
}

// Anything but T in the first row for object 3, a missing row included, means no numbering and a
// hidden bar code.
bool TF_wizyta_prosta_recepta::numerowane()
{
    const bool tak = ustawienie(3, Wiersz::Pierwszy) == QLatin1String("T");
    auto *kod = frxReport1->find(QStringLiteral("KodPaskowy"));
    if (kod) {
        kod->setVisible(tak);
        kod->setPrintable(tak);
    }
    return tak;
}

// The old number is cleared first, so a failed draw cannot leave the previous prescription's
// number behind.
bool TF_wizyta_prosta_recepta::wylosuj_numer()
{
    ID_RECEPTA = 0;
    NUMER.clear();
    try {
        // A transaction still open from before is ended, so that the draw and its commit stand
        // alone.
        if (tran_numer.isActive())
            tran_numer.commit();
        p_nr_recepty.param(QStringLiteral("RODZAJ")).setString(QStringLiteral("T"));
        p_nr_recepty.open();
        if (p_nr_recepty.fetch()) {
            ID_RECEPTA = p_nr_recepty.field(QStringLiteral("ID_RECEPTA")).toInt();
            NUMER = p_nr_recepty.field(QStringLiteral("NUMER")).toString();
        }
        p_nr_recepty.close();
        // The commit lies inside the try: if it fails, the fields just filled are cleared again.
        // Once it succeeds the number stays claimed even if the layout fails later.
        tran_numer.commit();
        return true;
    } catch (const db::DbError &e) {
        // Nothing was claimed: the drawing's transaction is rolled back with the failure.
        ID_RECEPTA = 0;
        NUMER.clear();
        core::zapisz_blad(QStringLiteral("p_nr_recepty"), e.message(), &tran_numer);
        return false;
    }
}

// Called by przygotuj after the data sets are read. odebrany_ is set before the result is known,
// so that dokoncz_zapis can tell that a failure was already reported here.
bool TF_wizyta_prosta_recepta::odbierz_numer()
{
    odebrany_ = true;
    const LosowanieNumeru::Numer numer = losowanie->numer();
    if (numer.bez_polaczenia) {
        // Drawn on the program's connection from now on; the reason stays in the log.
        core::dopisz_do_dziennika(QStringLiteral("p_nr_recepty"), numer.blad);
        // From here on losowanie is null, so dokoncz_zapis has nothing to wait for and later
        // prescriptions go straight to wylosuj_numer.
        losowanie.reset();
        return wylosuj_numer();
    }
    if (!numer.wylosowany) {
        core::zapisz_blad(QStringLiteral("p_nr_recepty"), numer.blad, nullptr);
        return false;
    }
    // Good enough for the layout, but not final until dokoncz_zapis has confirmed the commit.
    ID_RECEPTA = numer.id;
    NUMER = numer.numer;
    return true;
}

bool TF_wizyta_prosta_recepta::dokoncz_zapis()
{
    // Null here means that odbierz_numer fell back to wylosuj_numer, which has already committed
    // or reported its own failure.
    if (!losowanie)
        return true;
    const LosowanieNumeru::Numer numer = losowanie->numer();
    if (!numer.wylosowany) {
        // A failure the preparation did not get to is not shown over the one it did show.
        if (!odebrany_)
            core::dopisz_do_dziennika(QStringLiteral("p_nr_recepty"), numer.blad);
        return false;
    }
    // Repeated here because przygotuj may have failed before it reached odbierz_numer; the caller
    // must still learn which claimed number to give back.
    ID_RECEPTA = numer.id;
    NUMER = numer.numer;
    QString blad;
    if (losowanie->zapisany(blad))
        return true;
    // The claim was rolled back: the number stays free and nothing may print it.
    ID_RECEPTA = 0;
    NUMER.clear();
    core::zapisz_blad(QStringLiteral("p_nr_recepty"), blad, nullptr);
    return false;
}

bool TF_wizyta_prosta_recepta::przygotuj(report::Report &wydruk, report::PreparedReport &strony,
                                         const std::function<bool()> &numer_recepty)
{
    try {
        // The prescription carries the doctor who is logged in; with nobody logged in (a printout made
        // by the program's own jobs) the practice's first account, as before.
        const int lekarz_id = core::Baza && core::Baza->ID_login > 0 ? core::Baza->ID_login : 1;
        // An open p_lekarz belongs to the doctor it was opened for, so it is closed before another
        // ID is set.
        if (p_lekarz.isOpen() && p_lekarz.paramValue(QStringLiteral("ID")).toInt() != lekarz_id)
            p_lekarz.close();
        p_lekarz.setParam(QStringLiteral("ID"), lekarz_id);
        // Read again for every printout: the practice's and the doctor's data may have changed since.
        for (db::DataSet *zbior : {&p_kalvora, &p_lekarz, &p_kalvora_rec_a})
            zbior->open();
        // With no row the text is empty and the code comes from the fixed digits alone, but
        // z_polem then adds no row to carry it.
        const auto kolumna = [](db::DataSet &z, const char *pole) {
            return z.isEmpty() ? QString() : z.field(QString::fromLatin1(pole)).toString();
        };
        // For a REGON of 123456789 the text is 2123456789000, its weighted sum is 271, and the
        // column holds 21234567890001.
        report::MemoryRows kalvora = z_polem(
            p_kalvora, QStringLiteral("REGON_WERYFIKACJA"),
            z_cyfra_kontrolna(QLatin1Char('2') + kolumna(p_kalvora, "REGON") + QStringLiteral("000")));
        // For an NR_PRAWA_KOD of 1234567 the text is 301234567, the sum is 157, and the column
        // holds 3012345677.
        report::MemoryRows lekarz =
            z_polem(p_lekarz, QStringLiteral("NR_PRAWA_EAN"),
                    z_cyfra_kontrolna(QStringLiteral("30") + kolumna(p_lekarz, "NR_PRAWA_KOD")));
        report::MemoryRows numer({QStringLiteral("ID_RECEPTA"), QStringLiteral("NUMER")});
        // Asked only now, because the callback fills ID_RECEPTA and NUMER, which the row below
        // copies. Without a callback the set keeps its columns but has no row.
        if (numer_recepty) {
            if (!numer_recepty())
                return false;
            numer.addRow({ID_RECEPTA, NUMER});
        }
        // The report receives the addresses of these local objects, so prepare has to run before
        // this block ends.
        reports::DataSetRows pacjent(p_pacjent), leki(p_leki), kalvora_rec(p_kalvora_rec_a);
        wydruk.addDataSet(reports::zbiory_recepty::pacjent, &pacjent);
        wydruk.addDataSet(reports::zbiory_recepty::leki, &leki);
        wydruk.addDataSet(reports::zbiory_recepty::kalvora, &kalvora);
        wydruk.addDataSet(reports::zbiory_recepty::lekarz, &lekarz);
        wydruk.addDataSet(reports::zbiory_recepty::nr_recepty, &numer);
        wydruk.addDataSet(reports::zbiory_recepty::kalvora_rec, &kalvora_rec);
        strony = wydruk.prepare();
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(objectName(), e.message(), &tran_leki);
    } catch (const report::ReportError &e) {
        core::zapisz_blad(objectName(), QString::fromUtf8(e.what()), nullptr);
    }
    return false;
}

// Takes one of two ways: with losowanie the number is claimed alongside the reading and layout,
// otherwise it is drawn before przygotuj starts or, for an unnumbered prescription, not at all.
bool TF_wizyta_prosta_recepta::przygotuj_recepte(report::PreparedReport &strony)
{
    ID_RECEPTA = 0;
    NUMER.clear();
    // An unnumbered prescription takes no number: SP_RECEPTA would answer 0 and an empty number.
    const bool numerowana = numerowane();
    const bool w_tle = numerowana && losowanie;
    if (!w_tle) {
        if (numerowana && !wylosuj_numer())
            return false;
        // The number is settled by now, so the callback only agrees. An unnumbered prescription
        // gets a row with 0 and an empty number.
        return przygotuj(*frxReport1, strony, [] { return true; });
    }
    // The number is claimed while the data sets are read and committed while the page is laid out;
    // the prescription is ready only once the number is recorded as issued.
    odebrany_ = false;
    losowanie->zacznij();
    const bool gotowa = przygotuj(*frxReport1, strony, [this] { return odbierz_numer(); });
    // Runs even when przygotuj failed, because the drawing begun by zacznij must still be brought
    // to its end.
    if (!dokoncz_zapis()) {
        // The pages already carry a number that was not recorded as issued, so they are emptied
        // and cannot be printed.
        if (gotowa)
            strony = {};
        return false;
    }
    return gotowa;
}

// The empty callback makes przygotuj skip the number; ID_RECEPTA and NUMER keep what the last
// prescription left in them.
bool TF_wizyta_prosta_recepta::przygotuj_dawkowanie(report::PreparedReport &strony)
{
    return przygotuj(*rap_dawkowanie, strony, {});
}

} // namespace kalvora::prescriptions
