// Issuing and sending; see wystawianie.h.
#include "eprescriptions/wystawianie.h"

#include "eprescriptions/dane_recepty.h"
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/kontrola_recepty.h"
#include "eprescriptions/numer_recepty.h"
#include "eprescriptions/podpis.h"
#include "eprescriptions/schemat_cda.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kalvora::eprescriptions
{

namespace
{

// Carries prescriptions through two steps joined only by the STAN column of E_RECEPTA.
// podpisz_i_zapisz turns the chosen drugs into signed documents stored as PODPISANA;
// wyslij_oczekujace reads those rows, sends their bytes as stored and moves them to WYSLANA with
// the keys from the answer. Nothing passes in memory between the two, so sending can happen in a
// later run, and wizyty_z_oczekujacymi finds the visits where it is still due.
const char *const wstaw = "INSERT INTO E_RECEPTA (ID_E_RECEPTA, ID_WIZYTA, ID_WIZYTA_LEKI, NUMER_DOKUMENTU, "
                          "DATA_WYSTAWIENIA, STAN, "
                          "DOKUMENT, OSOBA_ID) VALUES (GEN_ID(GEN_E_RECEPTA, 1), :WIZYTA, :LEK, :NUMER, "
                          ":CZAS, :STAN, :DOKUMENT, 1)";

// The order matters beyond display: a row's place here is its position in the package, under which
// its key comes back.
const char *const oczekujace =
    "SELECT e.ID_E_RECEPTA, e.DOKUMENT FROM E_RECEPTA e WHERE e.ID_WIZYTA = :WIZYTA AND e.STAN = :STAN "
    "ORDER BY e.ID_E_RECEPTA";

// The condition on STAN lets the update touch only rows still waiting, so a row whose state
// changed during the exchange keeps what it has.
const char *const wyslana =
    "UPDATE E_RECEPTA SET STAN = :STAN, KLUCZ_RECEPTY = :KLUCZ, KLUCZ_PAKIETU = :PAKIET, KOD_DOSTEPU = :KOD, "
    "DATA_MODYFIKACJI = CURRENT_TIMESTAMP WHERE ID_E_RECEPTA = :ID AND STAN = :OCZEKUJE";

} // namespace

KontekstWywolania kontekst_wizyty(db::Transaction &t, int idWizyty)
{
    KontekstWywolania kontekst;
    // CROSS JOIN pairs the visit's doctor with the rows of KALVORA_NAZWA, and FIRST 1 with the
    // ordering picks the lowest ID_KALVORA_NAZWA. A visit without a matching doctor yields no row,
    // and the context goes back with empty strings.
    db::Statement lekarz(t, QStringLiteral("SELECT FIRST 1 k.E_KSIEGA_REJESTROWA, k.E_KOD_CZESC_VII, "
                                           "o.NR_PRAWA_WYKONYWANIA_ZAWODU, o.E_ZAWOD FROM WIZYTA w "
                                           "JOIN PERSONEL o ON o.ID_PERSONEL = w.PERSONEL_ID "
                                           "CROSS JOIN KALVORA_NAZWA k WHERE w.ID_WIZYTA = :WIZYTA "
                                           "ORDER BY k.ID_KALVORA_NAZWA"));
    lekarz.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
    lekarz.open();
    if (lekarz.fetch()) {
        kontekst.ksiegaRejestrowa = lekarz.field(0).toString().trimmed();
        kontekst.kodCzescVII = lekarz.field(1).toString().trimmed();
        kontekst.npwz = lekarz.field(2).toString().trimmed();
        kontekst.zawod = lekarz.field(3).toString().trimmed();
    }
    lekarz.close();
    return kontekst;
}

WynikPodpisania podpisz_i_zapisz(db::Connection &baza, int idWizyty, const QList<int> &leki,
                                 const Certyfikat &lekarza, const UstawieniaRecepty &ustawienia,
                                 const QDateTime &teraz)
{
    WynikPodpisania w;
    if (leki.isEmpty()) {
        w.blad = QStringLiteral("Zaznacz leki do wystawienia e-recepty.");
        return w;
    }
    std::shared_ptr<const SchematCda> schemat;
    if (!SchematCda::wczytaj_jesli_podany(ustawienia.folderSchematu, schemat, &w.blad))
        return w;
    try {
        db::Transaction t(baza);
        t.start();
        std::vector<DaneRecepty> recepty = dane_wizyty(t, idWizyty, {}, teraz);
        // Only drugs still free of any prescription may be issued; the others are named.
        for (int id : leki) {
            // Without this test the erase_if below would drop an unknown ID silently and the
            // remaining drugs would still be issued.
            const bool wolny = std::any_of(recepty.begin(), recepty.end(),
                                           [&](const DaneRecepty &d) { return d.lek.idWizytaLeki == id; });
            if (!wolny) {
                w.blad = QStringLiteral("Lek ma już wystawioną receptę albo nie należy do tej wizyty.");
                return w;
            }
        }
        // recepty can also hold free drugs nobody asked for, so it is cut to the requested ones.
        // With free drugs 4, 5 and 6 and leki 5, 5, only drug 5 remains: a repeated ID adds
        // nothing.
        std::erase_if(recepty, [&](const DaneRecepty &d) { return !leki.contains(d.lek.idWizytaLeki); });
        // The data of all drugs is checked before the first number is taken, so a fault in the
        // last drug is found before any document is built.
        for (const DaneRecepty &d : recepty) {
            const QStringList bledy = sprawdz_dane(d);
            if (!bledy.isEmpty()) {
                w.blad = bledy.first();
                return w;
            }
        }
        db::Statement insert(t, QString::fromLatin1(wstaw));
        for (DaneRecepty &d : recepty) {
            // The number is set before building because the document is made from d, and the same
            // value goes into the row.
            d.numerDokumentu = nastepny_numer_dokumentu(t);
            XmlDoc doc = zbuduj_dokument(d);
            if (schemat) {
                // The schema sees the document before the signature is added; zapisz_xml runs
                // after signing, so the stored bytes include it.
                const QStringList bledy = schemat->sprawdz(doc.get());
                if (!bledy.isEmpty()) {
                    w.blad = QStringLiteral("Dokument leku „%1” jest niezgodny ze schematem: %2")
                                 .arg(d.lek.nazwa, bledy.first());
                    return w;
                }
            }
            if (!podpisz_dokument(doc.get(), lekarza, teraz, &w.blad))
                return w;
            insert.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
            insert.param(QStringLiteral("LEK")).setInt(d.lek.idWizytaLeki);
            insert.param(QStringLiteral("NUMER")).setInt64(d.numerDokumentu);
            insert.param(QStringLiteral("CZAS")).setDateTime(teraz);
            insert.param(QStringLiteral("STAN")).setString(QLatin1String(stanOczekuje));
            insert.param(QStringLiteral("DOKUMENT")).setBlob(zapisz_xml(doc.get()));
            insert.execute();
        }
        t.commit();
        w.zapisano = true;
        w.ile = int(recepty.size());
    } catch (const db::DbError &e) {
        w.blad = QStringLiteral("Zapis e-recept nie powiódł się: %1").arg(e.message());
    }
    return w;
}

WynikWysylki wyslij_oczekujace(db::Connection &baza, int idWizyty, const Certyfikat &podmiotu,
                               const UstawieniaRecepty &ustawienia)
{
    WynikWysylki w;
    QList<int> id;
    QList<QByteArray> dokumenty;
    KontekstWywolania kontekst;
    try {
        db::Transaction t(baza);
        t.start();
        db::Statement s(t, QString::fromLatin1(oczekujace));
        s.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
        s.param(QStringLiteral("STAN")).setString(QLatin1String(stanOczekuje));
        s.open();
        while (s.fetch()) {
            id << s.field(0).toInt();
            dokumenty << s.field(1).toBytes();
        }
        s.close();
        // Reading is committed before the exchange, so no transaction stays open while
        // wyslij_pakiet blocks on the service.
        t.commit();
        if (id.isEmpty()) {
            w.blad = QStringLiteral("Wizyta nie ma e-recept oczekujących na wysłanie.");
            return w;
        }
        db::Transaction t2(baza);
        t2.start();
        kontekst = kontekst_wizyty(t2, idWizyty);
        t2.commit();
    } catch (const db::DbError &e) {
        w.blad = e.message();
        return w;
    }
    // Replaces w whole; when the package is not taken, the rows keep PODPISANA and the next call
    // selects them again.
    w = wyslij_pakiet(dokumenty, kontekst, podmiotu, ustawienia);
    if (!w.zapisany)
        return w;
    try {
        db::Transaction t(baza);
        t.start();
        db::Statement u(t, QString::fromLatin1(wyslana));
        for (int i = 0; i < id.size(); ++i) {
            u.param(QStringLiteral("STAN")).setString(QLatin1String(stanWyslana));
            // Positions in the answer start at 1 while id starts at 0: id[0] takes key 1 and id[2]
            // takes key 3.
            u.param(QStringLiteral("KLUCZ")).setString(w.kluczeRecept.value(i + 1));
            u.param(QStringLiteral("PAKIET")).setString(w.kluczPakietu);
            u.param(QStringLiteral("KOD")).setString(w.kodDostepu);
            u.param(QStringLiteral("ID")).setInt(id[i]);
            u.param(QStringLiteral("OCZEKUJE")).setString(QLatin1String(stanOczekuje));
            u.execute();
        }
        t.commit();
    } catch (const db::DbError &e) {
        // The service has the package: the keys must not be lost silently.
        w.zapisany = false;
        w.blad =
            QStringLiteral("Usługa przyjęła pakiet (klucz %1, kod %2), ale zapis w bazie nie powiódł się: %3")
                .arg(w.kluczPakietu, w.kodDostepu, e.message());
    }
    return w;
}

// Each visit comes once, placed by its earliest waiting document: if visit 7 has documents 12 and
// 15 and visit 3 has 13, the result is 7, 3. A DbError is not caught here and reaches the caller.
QList<int> wizyty_z_oczekujacymi(db::Connection &baza)
{
    QList<int> wynik;
    db::Transaction t(baza);
    t.start();
    db::Statement s(t, QStringLiteral("SELECT ID_WIZYTA FROM E_RECEPTA WHERE STAN = :STAN GROUP BY ID_WIZYTA "
                                      "ORDER BY MIN(ID_E_RECEPTA)"));
    s.param(QStringLiteral("STAN")).setString(QLatin1String(stanOczekuje));
    s.open();
    while (s.fetch())
        wynik << s.field(0).toInt();
    t.commit();
    return wynik;
}

} // namespace kalvora::eprescriptions
