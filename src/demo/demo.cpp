/*
 * Fills an empty practice database with invented patients, visits, diagnoses, drugs, referrals and
 * prescription numbers. The command creates the database if there is none yet, or turns away one
 * that already holds patients, then upgrades the schema and only then writes the rows. The fill
 * runs in one transaction: the dictionaries and number pools go first, because visits refer to the
 * dictionary keys, then each patient is followed by the visits and their child rows. Keys come
 * from the database generators and are handed on in memory through lookup maps. Random choices in
 * the fill come from one seeded generator, while the account password comes from the system's
 * generator.
 */
#include "demo/demo.h"

#include "core/seams.h"
#include "core/zapytania.h"
#include "database/first_start.h"
#include "database/upgrade_run.h"
#include "demo/osoby_demo.h"
#include "demo/slowniki_demo.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/richtext/rtfwriter.h"
#include "prescriptions/recepta.h"

#include <QFont>
#include <QHash>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>

namespace kalvora::demo
{
namespace
{

// The narrow strings of the demonstration tables are read as UTF-8, so Polish letters, which take
// two bytes each, become single characters.
QString u8(const char *tekst)
{
    return QString::fromUtf8(tekst);
}

// Draws the next key by raising the generator by one. RDB$DATABASE has exactly one row, so the
// single fetch gives one value. Generators stand outside transaction control: a rollback does not
// give keys back, it only leaves a gap. The generator's name is pasted into the SQL because an
// identifier cannot be a parameter, so pass only names fixed in the code.
int nastepny_klucz(db::Transaction &t, const char *generator)
{
    db::Statement klucz(
        t, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(generator)));
    klucz.open();
    klucz.fetch();
    return klucz.field(0).toInt();
}

// The key of the first live row whose name starts with `poczatek`, else of the first live row.
int klucz_slownika(db::Transaction &t, const QString &tabela, const QString &kolumnaKlucza,
                   const QString &poczatek)
{
    // The CASE puts matching names first and the key breaks ties, so the lowest matching key wins;
    // without a match the lowest live key is taken. STARTING WITH is case-sensitive. Table and
    // column are pasted in as identifiers, and %1 is filled in both places. The result is 0 when
    // the table has no live row.
    db::Statement s(t, QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE STAN = 'OK' ORDER BY "
                                      "CASE WHEN NAZWA STARTING WITH :POCZATEK THEN 0 ELSE 1 END, %1")
                           .arg(kolumnaKlucza, tabela));
    s.param(QStringLiteral("POCZATEK")).setString(poczatek);
    s.open();
    return s.fetch() ? s.field(0).toInt() : 0;
}

// Builds the visit description as a formatted document, one paragraph per part with a bold heading
// and plain text after it, and turns it into RTF bytes for the OPIS blob.
QByteArray opis_rtf(const RodzajWizytyDemo &rodzaj)
{
    QTextDocument dokument;
    dokument.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor kursor(&dokument);
    QTextCharFormat zwykly;
    QTextCharFormat gruby;
    gruby.setFontWeight(QFont::Bold);
    const std::pair<const char *, const char *> czesci[] = {{"Wywiad: ", rodzaj.wywiad},
                                                            {"Badanie przedmiotowe: ", rodzaj.badanie},
                                                            {"Zalecenia: ", rodzaj.zalecenia}};
    // A new QTextDocument already has one empty block, so a block is inserted only between parts;
    // inserting one before the first part would open the text with a blank line.
    bool pierwsza = true;
    for (const auto &[naglowek, tresc] : czesci) {
        if (!pierwsza)
            kursor.insertBlock();
        pierwsza = false;
        kursor.insertText(u8(naglowek), gruby);
        // The plain format has to be passed explicitly: without it the cursor would go on in the
        // bold format of the heading just inserted.
        kursor.insertText(u8(tresc), zwykly);
    }
    return richtext::writeDocument(dokument);
}

// Makes a twelve-character password from the system's random source, not from the seeded generator
// of the fill, whose sequence repeats from run to run.
QString haslo_demo()
{
    static const char znaki[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString haslo;
    for (int i = 0; i < 12; ++i)
        haslo += QLatin1Char(znaki[QRandomGenerator::system()->bounded(int(sizeof znaki) - 1)]);
    return haslo;
}

// The statements the fill repeats, prepared once on its transaction.
class Zapis
{
public:
    // Each statement names its parameters, and the fill sets them before every execute. Patient
    // and visit keys are passed in because child rows need them afterwards; a referral's key is
    // drawn inside its INSERT since nothing refers to it later. Visits are all written with
    // PERSONEL_ID and MIEJSCE_BADANIA_ID 1.
    explicit Zapis(db::Transaction &t)
        : t(t),
          pacjent(
              t,
              QStringLiteral(
                  "INSERT INTO PACJENT (ID_PACJENT, NR_KARTY, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, "
                  "ULICA, KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, "
                  "KASA_CHORYCH, DATA_DODANIA, TELEFON, STAN) VALUES (:ID, :NR_KARTY, :NAZWISKO, :IMIE, "
                  ":PESEL, :DATA_URODZENIA, :PLEC, :ULICA, :KOD, :MIASTO, :GRUPA, 1, 1, :KASA, :DODANY, "
                  ":TELEFON, 'OK')")),
          wizyta(t,
                 QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, MIEJSCE_BADANIA_ID, "
                                "DATA_START, DATA_STOP, OPIS, STAN) VALUES (:ID, :PACJENT, 1, 1, :START, "
                                ":STOP, :OPIS, :STAN)")),
          rozpoznanie(
              t, QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID, LP, KOD, OPIS, "
                                "STAN) VALUES (:WIZYTA, :ROZPOZNANIE, :LP, :KOD, :OPIS, 'OK')")),
          lek(t, QStringLiteral(
                     "INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, LP, NAZWA, POSTAC, DAWKA, ILOSC_OP, "
                     "ILOSC, DAWKOWANIE, REFUNDACJA, DRUK, OSOBA_ID, STAN, TYP_LEKU) VALUES (:WIZYTA, "
                     ":LEK, :LP, :NAZWA, :POSTAC, :DAWKA, :ILOSC_OP, '1', :DAWKOWANIE, :REFUNDACJA, 0, "
                     "1, 'OK', 0)")),
          skierowanie(
              t, QStringLiteral(
                     "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, SL_SKIEROWANIE_ID, "
                     "SKIEROWANIE_ID, NAZWA_PORADNI, RODZAJ_PORADY, KOD_ICD10, ROZPOZNANIE, CEL, "
                     "BADANIA_DODATKOWE, UWAGI, DATA_WYSTAWIENIA, DRUK, STAN, PORADNIA_ID, ADRES) VALUES "
                     "(GEN_ID(GEN_WIZYTA_SKIEROWANIE, 1), :WIZYTA, :RODZAJ, 1, :JEDNOSTKA, 0, :KOD, "
                     ":ROZPOZNANIE, :CEL, :BADANIA, :UWAGI, :DATA, :DRUK, 'OK', :PORADNIA, :ADRES)"))
    {
    }

    // Held by reference: the transaction belongs to the caller and has to outlive this object and
    // its statements.
    db::Transaction &t;
    db::Statement pacjent;
    db::Statement wizyta;
    db::Statement rozpoznanie;
    db::Statement lek;
    db::Statement skierowanie;
};

// The keys given to the dictionary rows, kept so that the visits can be written without querying
// the dictionaries again. A lookup with value() gives 0 or an empty text for a missing entry, and
// a repeated code or name keeps only the last one inserted.
struct Slowniki {
    QHash<QString, int> rozpoznania; // KOD -> ID_ROZPOZNANIE
    QHash<QString, int> leki;        // NAZWA -> ID_LEK
    QHash<QString, QString> opisy;   // KOD -> OPIS
};

// Writes the diagnoses and drugs within the caller's transaction and does not commit, so they
// become permanent only together with the patients.
Slowniki zapisz_slowniki(db::Transaction &t)
{
    Slowniki s;
    db::Statement rozpoznanie(
        t, QStringLiteral(
               "INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS, STAN) VALUES (:ID, :KOD, :OPIS, 'OK')"));
    for (const RozpoznanieDemo &r : rozpoznania_demo()) {
        // The key is drawn before the insert because both the row and the lookup map need it.
        const int id = nastepny_klucz(t, "GEN_ROZPOZNANIE");
        rozpoznanie.param(QStringLiteral("ID")).setInt(id);
        rozpoznanie.param(QStringLiteral("KOD")).setString(u8(r.kod));
        rozpoznanie.param(QStringLiteral("OPIS")).setString(u8(r.opis));
        rozpoznanie.execute();
        s.rozpoznania.insert(u8(r.kod), id);
        s.opisy.insert(u8(r.kod), u8(r.opis));
    }
    db::Statement lek(t,
                      QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, "
                                     "REFUNDACJA, OSOBA_ID, STAN, TYP, ULUBIONY, IMPORT_ID) VALUES (:ID, "
                                     ":NAZWA, :POSTAC, :DAWKA, :ILOSC_OP, :DAWKOWANIE, :REFUNDACJA, 1, "
                                     "'OK', 0, 0, 0)"));
    for (const LekDemo &l : leki_demo()) {
        const int id = nastepny_klucz(t, "GEN_LEKI");
        lek.param(QStringLiteral("ID")).setInt(id);
        lek.param(QStringLiteral("NAZWA")).setString(u8(l.nazwa));
        lek.param(QStringLiteral("POSTAC")).setString(u8(l.postac));
        lek.param(QStringLiteral("DAWKA")).setString(u8(l.dawka));
        lek.param(QStringLiteral("ILOSC_OP")).setString(u8(l.ilosc_op));
        lek.param(QStringLiteral("DAWKOWANIE")).setString(u8(l.dawkowanie));
        lek.param(QStringLiteral("REFUNDACJA")).setString(u8(l.refundacja));
        lek.execute();
        s.leki.insert(u8(l.nazwa), id);
    }
    return s;
}

// A pool of numbers with the prefix 9990 and the fixed digit 5, made as the pool window makes them.
int zapisz_pule(db::Transaction &t, const QString &nazwa, qint64 odLicznika, int ile, bool domyslna,
                bool zablokowana)
{
    auto numer = [](qint64 licznik) {
        const QString bez = QStringLiteral("9990%15").arg(licznik, 16, 10, QLatin1Char('0'));
        return bez + TRecepta::cyfra_kontrolna(bez);
    };
    // Both ends belong to the range, hence the minus one: start 1 with 150 numbers uses the
    // counters 1 and 150, start 1001 with 20 uses 1001 and 1020.
    const TRecepta zakres(numer(odLicznika), numer(odLicznika + ile - 1));
    const TLista_recept numery = zakres.podaj_numery_recepty();
    // Drawn ahead of the insert, as every number row below carries the pool's key.
    const int pula = nastepny_klucz(t, "GEN_RECEPTA_PULA");
    db::Statement insert(
        t, QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, "
                          "ZAKRES_DO, DOMYSLNY, ZABLOKOWANA, OSOBA_ID, STAN) VALUES (:ID, 1, "
                          ":NAZWA, :OD, :DO, :DOMYSLNY, :ZABLOKOWANA, 1, 'OK')"));
    insert.param(QStringLiteral("ID")).setInt(pula);
    insert.param(QStringLiteral("NAZWA")).setString(nazwa);
    insert.param(QStringLiteral("OD")).setString(zakres.start());
    insert.param(QStringLiteral("DO")).setString(zakres.stop());
    insert.param(QStringLiteral("DOMYSLNY")).setString(domyslna ? QStringLiteral("T") : QStringLiteral("N"));
    insert.param(QStringLiteral("ZABLOKOWANA"))
        .setString(zablokowana ? QStringLiteral("T") : QStringLiteral("N"));
    insert.execute();
    // A blocked pool is marked only on its own row; its single numbers are still written with
    // ZABLOKOWANA 'N'.
    db::Statement recepta(
        t, QStringLiteral("INSERT INTO RECEPTA (RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, "
                          "OSOBA_ID, STAN) VALUES (:PULA, :NUMER, 'N', 'N', 1, 'OK')"));
    for (const QString &n : numery) {
        recepta.param(QStringLiteral("PULA")).setInt(pula);
        recepta.param(QStringLiteral("NUMER")).setString(n);
        recepta.execute();
    }
    // Returns how many numbers were actually listed and written, which the caller adds to its
    // total.
    return int(numery.size());
}

void zapisz_gabinet(db::Transaction &t)
{
    // There is no WHERE, so every row of the table gets these values. It is an update only: a
    // table without a row stays empty.
    db::Statement gabinet(t, QStringLiteral("UPDATE KALVORA_NAZWA SET NAZWA = :NAZWA, NIP = '', REGON = '', "
                                            "LINIA1 = :MIEJSCE, LINIA2 = :ADRES, LINIA3 = :TELEFON"));
    gabinet.param(QStringLiteral("NAZWA"))
        .setString(QStringLiteral("Gabinet Lekarski (dane demonstracyjne)"));
    gabinet.param(QStringLiteral("MIEJSCE")).setString(QStringLiteral("Kalwory"));
    gabinet.param(QStringLiteral("ADRES")).setString(QStringLiteral("ul. Lipowa 1, 99-301 Kalwory"));
    gabinet.param(QStringLiteral("TELEFON")).setString(QStringLiteral("tel. 500 000 000"));
    gabinet.execute();
    // Prescriptions take their numbers from the demonstration pool.
    db::Statement numerowane(
        t, QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'T' WHERE OBIEKT = 3"));
    numerowane.execute();
    // The eWUŚ account is named but its password is left for the practice to type in the configuration;
    // automatic checks stay off, so no login tries to reach the service.
    db::Statement ewus(t, QStringLiteral("UPDATE EWUS_DANE SET UZYTKOWNIK = :UZYTKOWNIK, HASLO = '', "
                                         "ZAKLAD_OPIEKI = :ZAKLAD, AUTOMAT = 0 WHERE ID_EWUS_DANE = 1"));
    ewus.param(QStringLiteral("UZYTKOWNIK")).setString(QStringLiteral("demo"));
    ewus.param(QStringLiteral("ZAKLAD")).setString(QStringLiteral("000000000"));
    ewus.execute();
}

} // namespace

// Opens the connection when needed and leaves it open for the caller. The count runs in a short
// transaction of its own, ended before the upgrade starts.
int liczba_pacjentow(db::Connection &baza)
{
    if (!baza.isOpen())
        baza.open();
    db::Transaction t(baza);
    t.start();
    // IS DISTINCT FROM treats NULL as an ordinary value, so a patient without a STAN is counted
    // too; with <> such a row would be dropped and the database could pass for empty.
    db::Statement s(t, QStringLiteral("SELECT COUNT(*) FROM PACJENT WHERE STAN IS DISTINCT FROM 'USUN'"));
    s.open();
    const int ile = s.fetch() ? s.field(0).toInt() : 0;
    t.commit();
    return ile;
}

// Writes everything in one transaction that is committed after the last patient, so an exception
// on the way leaves before the commit. With zero patients the dictionaries, practice data and
// pools are still written.
ZawartoscDemo wypelnij_baze_demo(db::Connection &baza, const QDate &dzis, int pacjentow, quint32 ziarno,
                                 const std::function<void(const QString &)> &postep)
{
    // The progress callback is optional, and calling an empty std::function would throw.
    auto powiedz = [&](const QString &linia) {
        if (postep)
            postep(linia);
    };
    // The people, dates, visit kinds and other choices all draw from this one sequence, so adding,
    // removing or reordering a draw changes everything that follows it for the same seed.
    QRandomGenerator los(ziarno);
    ZawartoscDemo wynik;
    db::Transaction t(baza);
    t.start();

    powiedz(QStringLiteral("Słowniki: rozpoznania ICD-10, leki, dane gabinetu"));
    const Slowniki slowniki = zapisz_slowniki(t);
    zapisz_gabinet(t);

    powiedz(QStringLiteral("Pule numerów recept"));
    wynik.numerowRecept += zapisz_pule(t, QStringLiteral("Pula demonstracyjna"), 1, 150, true, false);
    wynik.numerowRecept += zapisz_pule(t, QStringLiteral("Pula zablokowana"), 1001, 20, false, true);

    const auto &rodzaje = rodzaje_wizyt_demo();
    // Dictionary keys of the referral units, looked up once here instead of at every referral.
    // Kind 1 is searched in SL_PORADNIA and kind 2 in SL_ODDZIAL; other kinds have no entry.
    QHash<QString, int> jednostki;
    for (const RodzajWizytyDemo &r : rodzaje) {
        const QString nazwa = u8(r.skierowanie.jednostka);
        if (r.skierowanie.rodzaj == 1)
            jednostki.insert(nazwa, klucz_slownika(t, QStringLiteral("SL_PORADNIA"),
                                                   QStringLiteral("ID_PORADNIA"), nazwa));
        else if (r.skierowanie.rodzaj == 2)
            jednostki.insert(
                nazwa, klucz_slownika(t, QStringLiteral("SL_ODDZIAL"), QStringLiteral("ID_ODDZIAL"), nazwa));
    }
    // Pointers into `rodzaje`, valid as long as that list is. At least one chronic kind is needed,
    // because an index into this vector is drawn below.
    std::vector<const RodzajWizytyDemo *> przewlekle;
    for (const RodzajWizytyDemo &r : rodzaje)
        if (r.przewlekla)
            przewlekle.push_back(&r);

    Zapis zapis(t);
    // Lives outside the loop so that one set is shared by all the calls of osoba_demo.
    QSet<QString> pesele;
    // With fewer than six patients all of them wait today. With 300 it is those with p from 294 to
    // 299.
    const int otwartych = std::min(6, pacjentow);
    for (int p = 0; p < pacjentow; ++p) {
        const OsobaDemo o = osoba_demo(los, dzis, pesele);
        const int idPacjenta = nastepny_klucz(t, "GEN_PACJENT");
        // The last few patients are in the waiting room today, each with a visit still open.
        const bool dzisiaj = p >= pacjentow - otwartych;
        // A patient waiting today gets 1 to 3 visits, since the last one is turned into today's
        // and terminy.back() needs an element; the others get 0 to 4.
        const int ileWizyt = dzisiaj ? 1 + int(los.bounded(3)) : int(los.bounded(5));
        std::vector<QDateTime> terminy;
        for (int w = 0; w < ileWizyt; ++w) {
            // Goes back 1 to 730 days, never to today, with starts on the quarter hour from 8:00
            // to 15:45.
            const QDate dzien = dzis.addDays(-1 - qint64(los.bounded(730)));
            terminy.emplace_back(dzien, QTime(8 + int(los.bounded(8)), 15 * int(los.bounded(4))));
        }
        // Sorting has to come before the last date is replaced. The other visits all lie before
        // today, so the list stays in order, its front is the earliest visit and its back the open
        // one.
        std::sort(terminy.begin(), terminy.end());
        if (dzisiaj)
            terminy.back() = QDateTime(dzis, QTime(8 + p % 8, 30));
        // A patient is added on the day of the first visit, so no visit comes before the
        // registration; without visits it is a random day up to 729 days back.
        const QDate dodany =
            terminy.empty() ? dzis.addDays(-qint64(los.bounded(730))) : terminy.front().date();

        db::Statement &s = zapis.pacjent;
        s.param(QStringLiteral("ID")).setInt(idPacjenta);
        // Padded to at least four digits: the first patient gets D0001 and the three hundredth
        // D0300. Longer numbers are not cut, so the ten thousandth would get D10000.
        s.param(QStringLiteral("NR_KARTY"))
            .setString(QStringLiteral("D%1").arg(p + 1, 4, 10, QLatin1Char('0')));
        s.param(QStringLiteral("NAZWISKO")).setString(o.nazwisko);
        s.param(QStringLiteral("IMIE")).setString(o.imie);
        s.param(QStringLiteral("PESEL")).setString(o.pesel);
        s.param(QStringLiteral("DATA_URODZENIA")).setDate(o.urodzona);
        s.param(QStringLiteral("PLEC")).setInt(o.plec);
        s.param(QStringLiteral("ULICA")).setString(o.ulica);
        s.param(QStringLiteral("KOD")).setString(o.kod_pocztowy);
        s.param(QStringLiteral("MIASTO")).setString(o.miasto);
        s.param(QStringLiteral("GRUPA")).setInt(1 + int(los.bounded(9)));
        s.param(QStringLiteral("KASA")).setInt(9);
        s.param(QStringLiteral("DODANY")).setDate(dodany);
        s.param(QStringLiteral("TELEFON")).setString(o.telefon);
        s.execute();
        ++wynik.pacjentow;

        // Leap days are ignored: 55 times 365 is 20075 days, so a patient counts as older a little
        // under two weeks before the 55th birthday.
        const bool starszy = o.urodzona.daysTo(dzis) > qint64(55) * 365;
        for (size_t w = 0; w < terminy.size(); ++w) {
            // Only the last visit of a patient waiting today is open; this flag decides its
            // missing end, its state and its unprinted referral.
            const bool otwarta = dzisiaj && w + 1 == terminy.size();
            // An older patient's visit is of a chronic kind half the time; otherwise the kind is
            // drawn from the whole list, where chronic ones can come up again. The extra draw is
            // made only for older patients.
            const RodzajWizytyDemo &rodzaj = starszy && los.bounded(2) == 0
                                                 ? *przewlekle[los.bounded(int(przewlekle.size()))]
                                                 : rodzaje[los.bounded(int(rodzaje.size()))];
            const int idWizyty = nastepny_klucz(t, "GEN_WIZYTA");
            db::Statement &v = zapis.wizyta;
            v.param(QStringLiteral("ID")).setInt(idWizyty);
            v.param(QStringLiteral("PACJENT")).setInt(idPacjenta);
            v.param(QStringLiteral("START")).setDateTime(terminy[w]);
            // An open visit has no end yet. A finished one lasts 15 to 34 minutes, as bounded(20)
            // gives 0 to 19.
            if (otwarta)
                v.param(QStringLiteral("STOP")).setNull();
            else
                v.param(QStringLiteral("STOP"))
                    .setDateTime(terminy[w].addSecs(qint64(60) * (15 + los.bounded(20))));
            v.param(QStringLiteral("OPIS")).setBlob(opis_rtf(rodzaj));
            v.param(QStringLiteral("STAN"))
                .setString(otwarta ? QStringLiteral("NOWY") : QStringLiteral("OK"));
            v.execute();
            ++wynik.wizyt;

            // The visit's own code comes first and so gets LP 1. A third of the older patients'
            // visits that are not chronic carry a chronic disease as a second diagnosis.
            QStringList kody{u8(rodzaj.kod)};
            if (starszy && !rodzaj.przewlekla && los.bounded(3) == 0)
                kody << u8(przewlekle[los.bounded(int(przewlekle.size()))]->kod);
            for (int lp = 0; lp < kody.size(); ++lp) {
                db::Statement &r = zapis.rozpoznanie;
                r.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
                // Every code used by a visit kind must also be in rozpoznania_demo: for an unknown
                // code the lookups give key 0 and an empty description.
                r.param(QStringLiteral("ROZPOZNANIE")).setInt(slowniki.rozpoznania.value(kody[lp]));
                r.param(QStringLiteral("LP")).setInt(lp + 1);
                r.param(QStringLiteral("KOD")).setString(kody[lp]);
                r.param(QStringLiteral("OPIS")).setString(slowniki.opisy.value(kody[lp]));
                r.execute();
                ++wynik.rozpoznan;
            }

            // Raised only when a drug is really written, so a skipped name leaves no gap in the
            // numbering.
            int lp = 0;
            for (const char *nazwa : rodzaj.leki) {
                const auto &leki = leki_demo();
                // Visit kinds name their drugs by text, so the characters are compared, not the
                // pointers. A name that is not in the drug list is passed over without a message.
                const auto l = std::find_if(leki.begin(), leki.end(),
                                            [&](const LekDemo &d) { return qstrcmp(d.nazwa, nazwa) == 0; });
                if (l == leki.end())
                    continue;
                db::Statement &d = zapis.lek;
                d.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
                d.param(QStringLiteral("LEK")).setInt(slowniki.leki.value(u8(nazwa)));
                d.param(QStringLiteral("LP")).setInt(++lp);
                d.param(QStringLiteral("NAZWA")).setString(u8(l->nazwa));
                d.param(QStringLiteral("POSTAC")).setString(u8(l->postac));
                d.param(QStringLiteral("DAWKA")).setString(u8(l->dawka));
                d.param(QStringLiteral("ILOSC_OP")).setString(u8(l->ilosc_op));
                d.param(QStringLiteral("DAWKOWANIE")).setString(u8(l->dawkowanie));
                d.param(QStringLiteral("REFUNDACJA")).setString(u8(l->refundacja));
                d.execute();
                ++wynik.lekow;
            }

            const SkierowanieDemo &sk = rodzaj.skierowanie;
            // Kind 0 means no referral. An open visit always gets the referral its kind provides,
            // a finished one half the time.
            if (sk.rodzaj != 0 && (otwarta || los.bounded(2) == 0)) {
                db::Statement &k = zapis.skierowanie;
                // The dictionary name serves only to find the key for PORADNIA; the unit's name
                // written on the referral is one of the invented ones below.
                const QString nazwa = u8(sk.jednostka);
                QString jednostka;
                QString adres;
                if (sk.rodzaj == 1) {
                    jednostka = QStringLiteral("Poradnia specjalistyczna w Kalworach");
                } else if (sk.rodzaj == 2) {
                    jednostka = QStringLiteral("Szpital Powiatowy w Kalworach");
                    adres = QStringLiteral("ul. Szpitalna 1, 99-301 Kalwory");
                } else {
                    jednostka = QStringLiteral("Laboratorium Analityczne w Kalworach");
                }
                k.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
                k.param(QStringLiteral("RODZAJ")).setInt(sk.rodzaj);
                k.param(QStringLiteral("JEDNOSTKA")).setString(jednostka);
                k.param(QStringLiteral("KOD")).setString(u8(rodzaj.kod));
                k.param(QStringLiteral("ROZPOZNANIE")).setString(slowniki.opisy.value(u8(rodzaj.kod)));
                k.param(QStringLiteral("CEL")).setString(u8(sk.cel));
                k.param(QStringLiteral("BADANIA")).setString(u8(sk.badania));
                k.param(QStringLiteral("UWAGI")).setString(u8(sk.uwagi));
                k.param(QStringLiteral("DATA")).setDate(terminy[w].date());
                // Referrals of finished visits were printed then; today's are still to be printed.
                k.param(QStringLiteral("DRUK")).setInt(otwarta ? 0 : 1);
                // Kind 3, the laboratory, has no dictionary key and gets NULL. For the other kinds
                // the key found before the loop is used, which is 0 if that dictionary had no live
                // row.
                if (sk.rodzaj == 3)
                    k.param(QStringLiteral("PORADNIA")).setNull();
                else
                    k.param(QStringLiteral("PORADNIA")).setInt(jednostki.value(nazwa));
                k.param(QStringLiteral("ADRES")).setString(adres);
                k.execute();
                ++wynik.skierowan;
            }
        }
        // Reports after every fiftieth patient and after the last: 120 patients give messages at
        // 50, 100 and 120, and 300 give a single closing one.
        if ((p + 1) % 50 == 0 || p + 1 == pacjentow)
            powiedz(
                QStringLiteral("Pacjenci: %1 z %2, wizyt: %3").arg(p + 1).arg(pacjentow).arg(wynik.wizyt));
    }
    t.commit();
    return wynik;
}

// Returns 0 when the data was written, 1 when an upgrade step failed or an exception was caught,
// and 2 when the database already has patients.
int demoDataHeadless(const QStringList &, QTextStream &out, QTextStream &err)
{
    db::Connection baza;
    core::ustaw_polaczenie(baza);
    const QString nazwa = baza.databaseName();
    // Stays empty unless a new database is created; the end of the command relies on this to know
    // whether there is an account to announce.
    QString haslo;
    try {
        if (database::needsFirstStart(nazwa)) {
            database::FirstAccount konto;
            konto.surname = QStringLiteral("Demonstracyjny");
            konto.firstName = QStringLiteral("Lekarz");
            konto.login = QString::fromLatin1(loginDemo);
            konto.password = haslo = haslo_demo();
            out << "Tworzę bazę " << nazwa << Qt::endl;
            database::createDeliveredDatabase(baza, konto);
        } else {
            // Checked before the upgrade, so a database that already has patients is turned away
            // without its schema being changed.
            const int ile = liczba_pacjentow(baza);
            if (ile > 0) {
                err << "Baza " << nazwa << " zawiera już pacjentów (" << ile
                    << "): dane demonstracyjne wpisuje się tylko do nowej, pustej bazy." << Qt::endl;
                return 2;
            }
        }
        database::UpgradeRun aktualizacja(baza);
        aktualizacja.setPauseMilliseconds(0);
        database::UpgradeObserver obserwator;
        QStringList bledy;
        // The run's result gives only the number of the failed step; its message arrives through
        // this callback. The list is captured by reference and has to exist for as long as run()
        // is working.
        obserwator.stepFailed = [&](int krok, const QString &tresc, const QString &) {
            bledy << QStringLiteral("krok %1: %2").arg(krok).arg(tresc);
        };
        aktualizacja.setObserver(std::move(obserwator));
        out << "Aktualizuję strukturę bazy" << Qt::endl;
        // The upgrade has to precede the fill, whose inserts expect the current schema. A step's
        // failure comes back in the result, while an error in reading the version, or too long a
        // wait for another desk, arrives as DbError and is caught below.
        const database::UpgradeResult po = aktualizacja.run();
        if (!po.failedSteps.empty()) {
            err << "Nie udało się zaktualizować bazy: " << bledy.join(QStringLiteral("; ")) << Qt::endl;
            return 1;
        }
        // The upgrade run closes and reopens the connection after script steps, so its state is
        // checked again here.
        if (!baza.isOpen())
            baza.open();
        // The seed is fixed, but the dates are counted back from the current day, so the visits
        // move with the day the command is run.
        const ZawartoscDemo z = wypelnij_baze_demo(baza, core::currentDate(), 300, 20240307,
                                                   [&](const QString &linia) { out << linia << Qt::endl; });
        out << "Zapisano: pacjentów " << z.pacjentow << ", wizyt " << z.wizyt << ", rozpoznań " << z.rozpoznan
            << ", leków na wizytach " << z.lekow << ", skierowań " << z.skierowan << ", numerów recept "
            << z.numerowRecept << "." << Qt::endl;
    } catch (const db::DbError &e) {
        err << "Nie udało się wpisać danych demonstracyjnych: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err << "Nie udało się wpisać danych demonstracyjnych: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    // An existing database without patients keeps its own accounts and gets no new one, so there
    // is no password to show.
    if (!haslo.isEmpty()) {
        out << "Konto demonstracyjne - login: " << loginDemo << Qt::endl;
        out << "Konto demonstracyjne - hasło: " << haslo << Qt::endl;
    }
    return 0;
}

} // namespace kalvora::demo
