/*
 * Runs the tasks that follow a login, one after another, each in its own step() so that an
 * exception in one is shown and the next still runs. Work that belongs to other folders comes
 * through hooks() and is passed over when nothing is installed. The database work here uses the
 * shared core::Baza, which must exist by then.
 */
#include "app/po_logowaniu.h"

#include "app/aplikacja.h"
#include "app/hooks.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/hasla.h"
#include "core/zapytania.h"

namespace kalvora::app
{

using namespace kalvora::core;

void ostrzez_o_puli_recept()
{
    QString nazwa;
    int ile = 0;
    {
        // The inner block ends the life of the query before the commit below.
        const auto q = Baza->select_baza(QStringLiteral("SELECT a.NAZWA,a.ILE FROM V_RECEPTY_PULA a "
                                                        "where a.DOMYSLNY = 'T' and a.ZABLOKOWANA = 'N'"));
        // Without a default pool that is not blocked there is nothing to count, so no warning
        // appears.
        if (q->isEmpty())
            return;
        nazwa = q->field(QStringLiteral("NAZWA")).toString();
        ile = q->field(QStringLiteral("ILE")).toInt();
    }
    // Committed before the message, so this transaction does not stay open while the box waits for
    // the user.
    if (Baza->IBTransaction2.isActive())
        Baza->IBTransaction2.commit();
    // 9 left gives the warning, 10 does not.
    if (ile < 10)
        showMessage({QStringLiteral("Kalvora"),
                     QStringLiteral("UWAGA: Mała ilość dostępnych recept !\rNazwa recept: ") + nazwa +
                         QStringLiteral("\r") + QStringLiteral("Ilość: ") + QString::number(ile) +
                         QStringLiteral("\r") +
                         QStringLiteral("Proszę w module konfiguracji dodać nowe recepty !"),
                     QMessageBox::NoIcon, QMessageBox::Ok});
}

void testuj_konto_ewus()
{
    // Checked first, so the password is not read or deciphered when nobody will use it.
    if (!hooks().testKontaEwus)
        return;
    KontoEwus konto;
    {
        // Fields are read by position below, so the column order matters. The inner join gives no
        // row for an account without a matching KOD, and the test is then left out.
        const auto q = Baza->select_baza(QStringLiteral(
            "SELECT a.UZYTKOWNIK, a.HASLO, a.ZAKLAD_OPIEKI, a.CZY_LEKARZ, k.KOD "
            "FROM EWUS_DANE a JOIN SL_KASA_CHORYCH k ON a.KASA_CHORYCH_ID = k.ID_KASA_CHORYCH"));
        if (q->isEmpty())
            return;
        konto.uzytkownik = q->field(0).toString();
        konto.haslo = odszyfruj_haslo(q->field(1).toString());
        konto.zaklad_opieki = q->field(2).toString();
        konto.czy_lekarz = q->field(3).toInt() == 1;
        konto.kod_oddzialu = q->field(4).toString();
    }
    const WynikTestuEwus wynik = hooks().testKontaEwus(konto);
    // A failed login shows nothing here; only an account that logs in but is not active is
    // reported.
    if (wynik.zalogowany && !wynik.aktywny)
        komunikat(QStringLiteral("SYSTEM EWUŚ\r") + wynik.informacja, QStringLiteral("I"));
}

namespace
{

// One task's error is shown and the sequence goes on with the next.
template <typename Task> void step(Task &&task)
{
    try {
        task();
    } catch (const std::exception &e) {
        pokaz_wyjatek(e);
    }
}

} // namespace

void uruchom_zadania_po_logowaniu()
{
    // Stands first so that the later steps query a schema that is already upgraded.
    step([] {
        if (hooks().aktualizacjaBazy)
            hooks().aktualizacjaBazy();
    });
    step([] {
        if (czy_recepty_numerowane())
            ostrzez_o_puli_recept();
    });
    step([] {
        if (czy_weryfikacja_ewus())
            testuj_konto_ewus();
    });
    step([] { Baza->zapisz_stare_wizyty(); });
    step([] {
        if (hooks().wyslijOczekujaceERecepty)
            hooks().wyslijOczekujaceERecepty();
    });
    step([] {
        if (hooks().nowszaWersja)
            hooks().nowszaWersja(QString::fromLatin1(wersjaProgramu), numerWersji);
    });
}

} // namespace kalvora::app
