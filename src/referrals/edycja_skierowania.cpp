/*
 * Supplies the shared frame of the referral editors: dialog layout, field helpers, dictionary
 * opening, saving and the question asked on closing. A derived editor passes its controls to
 * zbuduj, sets up the row's save with przygotuj_zapis and, once the controls are filled, calls
 * zapamietaj_wczytane. From then on zmieniony compares the row and the unbound texts with that
 * state, and reject uses the answer. The row and the dictionaries work in separate transactions,
 * so an error in one does not disturb the other.
 */
#include "referrals/edycja_skierowania.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_dialogu.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/smooth_button.h"
#include "referrals/wspolne.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvora::referrals
{

namespace
{
// Shared by the "+" button and the empty place in przed_plusem; boxes in rows with and without a
// button line up only while both use the same width.
constexpr int przycisk_dodaj_szerokosc = 28;
}

// Makes no controls: the heading and button pointers stay null until the derived editor calls
// zbuduj.
TF_edycja_skierowania::TF_edycja_skierowania(const QString &nazwa, const QString &tytul, QWidget *parent)
    : QDialog(parent), t_skierowanie(core::Baza->IB_Baza), t_slowniki(core::Baza->IB_Baza),
      p_sl_rozpoznanie(t_slowniki, this)
{
    t_slowniki.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    setObjectName(nazwa);
    setWindowTitle(tytul);
    setModal(true);
}

TF_edycja_skierowania::~TF_edycja_skierowania()
{
    // The derived editor's own members are already destroyed when this runs, so only members of
    // this class may be used here.
    core::zatwierdz_przy_zamknieciu({{"t_skierowanie", &t_skierowanie}, {"t_slowniki", &t_slowniki}});
}

void TF_edycja_skierowania::zbuduj(QLayout *tresc)
{
    auto *layout = new QVBoxLayout(this);
    L_naglowek = core::utworz_naglowek(this, QStringLiteral("Definicja skierowania"));
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    layout->addWidget(L_naglowek);
    layout->addLayout(tresc);

    // The lambdas call virtual methods at the time of the click, so the buttons reach the derived
    // editor's A_zapisz and any A_Anuluj of its own.
    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
}

QPushButton *TF_edycja_skierowania::przycisk_dodaj(QWidget *parent)
{
    auto *plus = new QPushButton(QStringLiteral("+"), parent);
    plus->setToolTip(QStringLiteral("Dodaj do bazy kod ICD"));
    plus->setFixedWidth(przycisk_dodaj_szerokosc);
    // Tab passes over the button, and a click on it leaves the focus in the field being filled.
    plus->setFocusPolicy(Qt::NoFocus);
    return plus;
}

// The returned row has no parent yet; the caller must add it to a layout, which then owns it.
QLayout *TF_edycja_skierowania::przed_plusem(QWidget *pole)
{
    auto *rzad = new QHBoxLayout;
    rzad->setContentsMargins(0, 0, 0, 0);
    rzad->addWidget(pole, 1);
    // An empty place as wide as the "+" keeps the same spacing as the rows that have one.
    auto *miejsce = new QWidget(this);
    miejsce->setFixedWidth(przycisk_dodaj_szerokosc);
    rzad->addWidget(miejsce);
    return rzad;
}

widgets::BoundMemo *TF_edycja_skierowania::pole_opisu(db::DataSet &wiersz, const char *nazwa,
                                                      const char *pole, int dlugosc, int wysokosc)
{
    auto *m = new widgets::BoundMemo(this);
    m->setObjectName(QLatin1String(nazwa));
    m->setMaxLength(dlugosc);
    m->setFixedHeight(wysokosc);
    m->bind(&wiersz, QLatin1String(pole));
    return m;
}

// Closing first makes open run the query again, which brings in an entry added since. A failure
// involves t_slowniki alone and leaves the referral's row as it was.
bool TF_edycja_skierowania::otworz_slownik(db::DataSet &slownik)
{
    try {
        slownik.close();
        slownik.open();
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(slownik.objectName(), e.message(), &t_slowniki);
        return false;
    }
}

bool TF_edycja_skierowania::w_edycji(const db::DataSet &wiersz)
{
    return wiersz.state() == db::DataSet::State::Insert || wiersz.state() == db::DataSet::State::Edit;
}

// Looks the key up through klucz_wyboru just as wpisz_wspolne does for KOD_ICD10, so a choice
// accepted here for that column is the one stored there.
bool TF_edycja_skierowania::wybrano(widgets::LookupCombo *combo, db::DataSet &wiersz, const QString &pole,
                                    const QString &komunikat)
{
    if (!klucz_wyboru(combo, wiersz, pole).isNull())
        return true;
    core::komunikat(komunikat, QStringLiteral("I"));
    combo->setFocus();
    return false;
}

// Fills the row without saving it, so the row must already be in insert or edit state. DRUK goes
// back to 0 each time, so a corrected referral counts as not printed again.
void TF_edycja_skierowania::wpisz_wspolne(db::DataSet &wiersz, int rodzaj, const QString &jednostka,
                                          const widgets::LookupCombo *icd,
                                          const widgets::BoundMemo *rozpoznanie)
{
    wiersz.setValue(QStringLiteral("SL_SKIEROWANIE_ID"), rodzaj);
    wiersz.setValue(QStringLiteral("SKIEROWANIE_ID"), 1);
    wiersz.setValue(QStringLiteral("NAZWA_PORADNI"), jednostka);
    wiersz.setValue(QStringLiteral("RODZAJ_PORADY"), 0);
    wiersz.setValue(QStringLiteral("KOD_ICD10"), klucz_wyboru(icd, wiersz, QStringLiteral("KOD_ICD10")));
    wiersz.setValue(QStringLiteral("ROZPOZNANIE"), rozpoznanie->toPlainText());
    wiersz.setValue(QStringLiteral("DRUK"), 0);
    wiersz.setValue(QStringLiteral("STAN"), QStringLiteral("OK"));
}

void TF_edycja_skierowania::przygotuj_zapis(db::DataSet &wiersz, std::function<void()> po_odczycie,
                                            std::function<int()> nowy_klucz)
{
    core::ZapisWiersza::Ustawienia ustawienia;
    ustawienia.klucz = QStringLiteral("ID_WIZYTA_SKIEROWANIE");
    ustawienia.otworz = core::ZapisWiersza::otworz_lub_dopisz(wiersz);
    ustawienia.podpisy = {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("Nazwa jednostki")},
                          {QStringLiteral("ADRES"), QStringLiteral("Adres")},
                          {QStringLiteral("PORADNIA_ID"), QStringLiteral("Poradnia / oddział")},
                          {QStringLiteral("KOD_ICD10"), QStringLiteral("Kod ICD10")},
                          {QStringLiteral("ROZPOZNANIE"), QStringLiteral("Rozpoznanie")},
                          {QStringLiteral("CEL"), QStringLiteral("Cel porady")},
                          {QStringLiteral("BADANIA_DODATKOWE"), QStringLiteral("Badania wykonane")},
                          {QStringLiteral("UWAGI"), QStringLiteral("Badanie")},
                          {QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("Data")},
                          {QStringLiteral("RODZAJ_PORADY"), QStringLiteral("Rodzaj porady")},
                          {QStringLiteral("DRUK"), QStringLiteral("Wydruk")},
                          {QStringLiteral("STAN"), QStringLiteral("Stan")}};
    ustawienia.po_odczycie = std::move(po_odczycie);
    // Wrapped only when given: a lambda around an empty function would itself look set, and
    // calling it would throw std::bad_function_call.
    if (nowy_klucz)
        ustawienia.nowy_klucz = [nowy_klucz] { return QVariant(nowy_klucz()); };
    zapis = std::make_unique<core::ZapisWiersza>(wiersz, std::move(ustawienia));
}

// Needs zapis from przygotuj_zapis. Called before the unbound controls are filled, it would make
// an untouched referral look changed.
void TF_edycja_skierowania::zapamietaj_wczytane()
{
    zapis->zapamietaj();
    teksty_wczytane = teksty_pol();
}

// Without zapis nothing has been loaded, so the dialog closes without a question. A change in a
// bound field or in one unbound text is enough to ask.
bool TF_edycja_skierowania::zmieniony() const
{
    return zapis && (zapis->zmieniony() || teksty_pol() != teksty_wczytane);
}

void TF_edycja_skierowania::A_Anuluj()
{
    // Names the base method on purpose: a plain reject() would reach the override below and ask
    // about the changes.
    QDialog::reject();
}

// Qt routes Escape and the close box here. The last callback calls QDialog::reject for the same
// reason as A_Anuluj, since the override would put the question again.
void TF_edycja_skierowania::reject()
{
    core::zamknij_po_pytaniu(
        zmieniony(), QStringLiteral("Skierowanie zostało zmienione. Zapisać zmiany ?"),
        [this] { A_zapisz(); }, [this] { QDialog::reject(); });
}

} // namespace kalvora::referrals
