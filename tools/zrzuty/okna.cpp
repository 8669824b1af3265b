/*
 * Builds the list of pictures as lambdas that run later, in the caller's loop. Most make a window
 * on the stack, load it with a record chosen by one of the selects, hand it to zrob and close it;
 * a failed load returns false and no picture is taken. The order matters: the login entry signs in
 * to core::Baza, and the windows after it rely on that. The main window is held by pointer and
 * must outlive the list's use, as must core::Baza.
 */
#include "okna.h"

#include "administration/konfiguracja.h"
#include "app/logowanie.h"
#include "core/baza.h"
#include "database/narzedzia.h"
#include "patients/pacjent.h"
#include "patients/wizyta.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "prescriptions/leki_wizyta.h"
#include "referrals/skierowanie_specjalista.h"
#include "visits/badanie.h"
#include "visits/opis.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QLineEdit>
#include <QTabWidget>
#include <optional>

namespace kalvora::zrzuty
{
namespace
{

// The first column of the first row, read through the data module's connection; `id`, when given, is
// bound to the select's :ID.
int liczba(const QString &select, std::optional<int> id = std::nullopt)
{
    // core::Baza is read when a picture is taken, not when the list is built, so it must be set by
    // then.
    db::Transaction t(core::Baza->IB_Baza);
    t.start();
    db::Statement s(t, select);
    if (id)
        s.param(QStringLiteral("ID")).setInt(*id);
    s.open();
    // No row gives 0, which the callers pass on as an id.
    const int wynik = s.fetch() ? s.field(0).toInt() : 0;
    // The value is already copied to wynik, since the cursor belongs to the transaction that ends
    // here.
    t.commit();
    return wynik;
}

// The patient with the most visits: the richest record and history.
int pacjent_z_historia()
{
    // Equal counts are settled by the lower PACJENT_ID, so the same data gives the same patient on
    // each run.
    return liczba(QStringLiteral("SELECT FIRST 1 PACJENT_ID FROM WIZYTA GROUP BY PACJENT_ID "
                                 "ORDER BY COUNT(*) DESC, PACJENT_ID"));
}

// Today's open visit, one with a referral and the most drugs first, so that the visit's windows have
// something to show.
int otwarta_wizyta()
{
    // A referral outweighs drugs: an open visit with a referral and one drug comes before one with
    // nine drugs and no referral. Ties go to the lowest ID_WIZYTA, so repeated calls on unchanged
    // data agree.
    return liczba(QStringLiteral(
        "SELECT FIRST 1 W.ID_WIZYTA FROM WIZYTA W WHERE W.STAN = 'NOWY' ORDER BY CASE WHEN EXISTS (SELECT 1 "
        "FROM WIZYTA_SKIEROWANIE S WHERE S.ID_WIZYTA = W.ID_WIZYTA) THEN 0 ELSE 1 END, (SELECT COUNT(*) FROM "
        "WIZYTA_LEKI L WHERE L.ID_WIZYTA = W.ID_WIZYTA) DESC, W.ID_WIZYTA"));
}

// A visit with a referral, an open one and a specialist's referral first.
int wizyta_ze_skierowaniem()
{
    // An open visit sorts first (0 against 1), then the lowest SL_SKIEROWANIE_ID, then the latest
    // DATA_START. A visit in another state is taken only when no open one has a referral.
    return liczba(
        QStringLiteral("SELECT FIRST 1 S.ID_WIZYTA FROM WIZYTA_SKIEROWANIE S JOIN WIZYTA W ON "
                       "W.ID_WIZYTA = S.ID_WIZYTA ORDER BY CASE W.STAN WHEN 'NOWY' THEN 0 ELSE 1 END, "
                       "S.SL_SKIEROWANIE_ID, W.DATA_START DESC"));
}

// Closes the window whether or not the picture came out, and returns the picture's result.
template <typename Okno> bool sfotografuj(Okno &okno, const Zdjecie &zrob, const QString &plik)
{
    const bool ok = zrob(&okno, plik);
    okno.close();
    return ok;
}

} // namespace

std::vector<Zrzut> zrzuty(QWidget *oknoGlowne, const QString &login, const QString &haslo)
{
    std::vector<Zrzut> lista;
    // The main window goes to zrob directly: sfotografuj() would close it, and it is the parent of
    // the windows that follow.
    lista.push_back({QStringLiteral("01_okno_glowne.png"), QStringLiteral("okno główne"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         return zrob(oknoGlowne, QStringLiteral("01_okno_glowne.png"));
                     }});
    // login and haslo are captured by value, because the references may be gone when the lambda
    // runs.
    lista.push_back({QStringLiteral("02_logowanie.png"), QStringLiteral("logowanie"),
                     [oknoGlowne, login, haslo](const Zdjecie &zrob) {
                         app::TF_logowanie okno(oknoGlowne);
                         okno.E_login->setText(login);
                         okno.E_haslo->setText(haslo);
                         // The dialog is only photographed, never accepted, so signing in is a
                         // separate call. It stands left of && and so runs even when the picture
                         // failed; the other way round, one bad picture would leave the later
                         // windows without a login.
                         const bool ok = sfotografuj(okno, zrob, QStringLiteral("02_logowanie.png"));
                         // The windows behind the login need a logged-in member of staff.
                         return core::Baza->autoryzacja(login, haslo) && ok;
                     }});
    lista.push_back({QStringLiteral("03_lista_pacjentow.png"), QStringLiteral("lista pacjentów"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         patients::TF_wizyta okno(oknoGlowne);
                         if (!okno.zaladuj_dane(pacjent_z_historia()))
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("03_lista_pacjentow.png"));
                     }});
    lista.push_back({QStringLiteral("04_karta_pacjenta.png"), QStringLiteral("karta pacjenta"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         patients::TF_pacjent okno(oknoGlowne);
                         if (!okno.zaladuj_dane(pacjent_z_historia()))
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("04_karta_pacjenta.png"));
                     }});
    lista.push_back({QStringLiteral("05_wizyta.png"), QStringLiteral("okno wizyty z kartą wizyty"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         visits::TF_badanie okno(oknoGlowne);
                         // This window is loaded by patient, so the visit chosen for the other
                         // pictures is turned into its patient first.
                         const int pacjent =
                             liczba(QStringLiteral("SELECT PACJENT_ID FROM WIZYTA WHERE ID_WIZYTA = :ID"),
                                    otwarta_wizyta());
                         if (!okno.zaladuj_dane(pacjent))
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("05_wizyta.png"));
                     }});
    lista.push_back({QStringLiteral("06_opis_wizyty.png"), QStringLiteral("opis wizyty"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         visits::TF_opis okno(oknoGlowne);
                         if (!okno.zaladuj_dane(otwarta_wizyta()))
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("06_opis_wizyty.png"));
                     }});
    lista.push_back({QStringLiteral("07_rozpoznania.png"), QStringLiteral("rozpoznania"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         visits::TF_rozpoznanie_wizyta okno(oknoGlowne);
                         if (!okno.zaladuj_dane(otwarta_wizyta()))
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("07_rozpoznania.png"));
                     }});
    lista.push_back(
        {QStringLiteral("08_leki.png"), QStringLiteral("leki na wizycie"), [oknoGlowne](const Zdjecie &zrob) {
             prescriptions::TF_leki_wizyta okno(oknoGlowne);
             if (!okno.zaladuj_dane(otwarta_wizyta()))
                 return false;
             return sfotografuj(okno, zrob, QStringLiteral("08_leki.png"));
         }});
    lista.push_back({QStringLiteral("09_dokumenty.png"), QStringLiteral("skierowania i druki"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         referrals::TF_skierowanie_specjalista okno(oknoGlowne);
                         if (!okno.zaladuj_dane(wizyta_ze_skierowaniem()))
                             return false;
                         // The first tab that lists something.
                         db::DataSet *listy[] = {&okno.p_skierowanie_wizyta, &okno.p_skierowanie_szpital,
                                                 &okno.p_s_pracownia};
                         // listy must follow the order of the tabs in PageControl1, as i indexes
                         // both. If all three are empty the tab stays as the window set it.
                         for (int i = 0; i < 3; ++i) {
                             if (!listy[i]->isEmpty()) {
                                 okno.PageControl1->setCurrentIndex(i);
                                 break;
                             }
                         }
                         return sfotografuj(okno, zrob, QStringLiteral("09_dokumenty.png"));
                     }});
    lista.push_back({QStringLiteral("10_konfiguracja.png"), QStringLiteral("konfiguracja"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         administration::TF_konfiguracja okno(oknoGlowne);
                         if (!okno.zaladuj_dane())
                             return false;
                         return sfotografuj(okno, zrob, QStringLiteral("10_konfiguracja.png"));
                     }});
    lista.push_back({QStringLiteral("11_narzedzia.png"), QStringLiteral("narzędzia: kopie bazy"),
                     [oknoGlowne](const Zdjecie &zrob) {
                         // No record is loaded into this window, so the result is that of the
                         // picture alone.
                         database::TF_narzedzia okno(oknoGlowne);
                         return sfotografuj(okno, zrob, QStringLiteral("11_narzedzia.png"));
                     }});
    return lista;
}

} // namespace kalvora::zrzuty
