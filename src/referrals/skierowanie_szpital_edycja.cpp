/*
 * Edits one WIZYTA_SKIEROWANIE row as a hospital referral. The constructor sets up the statements
 * and controls, zaladuj_dane opens the stored row or appends a new one, and A_zapisz checks the
 * choices, copies them into the row and saves through zapis. The ward, the ICD-10 code and the
 * date are bound to p_skier_szpital, but the unit and address boxes are not, so their texts are
 * copied by hand in both directions. The ward's key is kept in PORADNIA_ID and the unit's name in
 * NAZWA_PORADNI.
 */
#include "referrals/skierowanie_szpital_edycja.h"

#include "core/funkcje.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"
#include "referrals/poradnia_edycja.h"
#include "referrals/wspolne.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace kalvora::referrals
{

namespace
{

// Despite its name, :WIZYTA takes the referral's key, not the visit's: it is compared with
// ID_WIZYTA_SKIEROWANIE, and zaladuj_dane fills it from ID.
const QString selectSkierowanie = QStringLiteral(
    "SELECT first 1 a.ID_WIZYTA_SKIEROWANIE, a.ID_WIZYTA, a.SL_SKIEROWANIE_ID, a.SKIEROWANIE_ID, "
    "a.NAZWA_PORADNI, a.RODZAJ_PORADY, a.KOD_ICD10, a.ROZPOZNANIE, a.CEL, a.BADANIA_DODATKOWE, a.UWAGI, "
    "a.DATA_WYSTAWIENIA, a.DRUK, a.STAN,a.PORADNIA_ID,A.ADRES\n"
    "FROM WIZYTA_SKIEROWANIE a\n"
    "where a.ID_WIZYTA_SKIEROWANIE = :WIZYTA");

const QString insertSkierowanie = QStringLiteral(
    "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, SL_SKIEROWANIE_ID, SKIEROWANIE_ID, "
    "NAZWA_PORADNI, RODZAJ_PORADY, KOD_ICD10, ROZPOZNANIE, CEL, BADANIA_DODATKOWE, UWAGI, DATA_WYSTAWIENIA, "
    "DRUK, STAN, PORADNIA_ID, ADRES) VALUES (:ID_WIZYTA_SKIEROWANIE, :ID_WIZYTA, :SL_SKIEROWANIE_ID, "
    ":SKIEROWANIE_ID, :NAZWA_PORADNI, :RODZAJ_PORADY, :KOD_ICD10, :ROZPOZNANIE, :CEL, :BADANIA_DODATKOWE, "
    ":UWAGI, :DATA_WYSTAWIENIA, :DRUK, :STAN, :PORADNIA_ID, :ADRES)");

const QString modifySkierowanie = QStringLiteral(
    "UPDATE WIZYTA_SKIEROWANIE SET ID_WIZYTA_SKIEROWANIE = :ID_WIZYTA_SKIEROWANIE, ID_WIZYTA = :ID_WIZYTA, "
    "SL_SKIEROWANIE_ID = :SL_SKIEROWANIE_ID, SKIEROWANIE_ID = :SKIEROWANIE_ID, NAZWA_PORADNI = "
    ":NAZWA_PORADNI, "
    "RODZAJ_PORADY = :RODZAJ_PORADY, KOD_ICD10 = :KOD_ICD10, ROZPOZNANIE = :ROZPOZNANIE, CEL = :CEL, "
    "BADANIA_DODATKOWE = :BADANIA_DODATKOWE, UWAGI = :UWAGI, DATA_WYSTAWIENIA = :DATA_WYSTAWIENIA, "
    "DRUK = :DRUK, STAN = :STAN, PORADNIA_ID = :PORADNIA_ID, ADRES = :ADRES "
    "WHERE ID_WIZYTA_SKIEROWANIE = :OLD_ID_WIZYTA_SKIEROWANIE");

// Only wards whose STAN is 'OK' are offered, so an older referral may hold a ward that is no
// longer in this list.
const QString selectOddzial = QStringLiteral("SELECT a.ID_ODDZIAL, a.NAZWA, a.STAN\n"
                                             "FROM SL_ODDZIAL a where a.STAN='OK'\n"
                                             "order by a.NAZWA ");

} // namespace

TF_Skierowanie_szpital_edycja::TF_Skierowanie_szpital_edycja(QWidget *parent)
    : TF_edycja_skierowania(QStringLiteral("F_Skierowanie_szpital_edycja"),
                            QStringLiteral("Skierowanie do szpitala"), parent),
      p_skier_szpital(t_skierowanie, this), p_oddzial(t_slowniki, this)
{
    p_skier_szpital.setObjectName(QStringLiteral("p_skier_szpital"));
    p_skier_szpital.setSelectSql(selectSkierowanie);
    p_skier_szpital.setInsertSql(insertSkierowanie);
    p_skier_szpital.setModifySql(modifySkierowanie);
    // The key is drawn when the record is appended, which lets A_zapisz read it into NOWY_ID
    // before the row is saved.
    p_skier_szpital.setGeneratorField(QStringLiteral("ID_WIZYTA_SKIEROWANIE"),
                                      QStringLiteral("GEN_WIZYTA_SKIEROWANIE"),
                                      db::DataSet::GeneratorApply::OnNewRecord);
    przygotuj_slownik_icd(p_sl_rozpoznanie);
    p_oddzial.setObjectName(QStringLiteral("p_oddzial"));
    p_oddzial.setSelectSql(selectOddzial);

    auto *form = new QFormLayout;
    CB_jednostka = new PodpowiedziCombo(this);
    CB_jednostka->setObjectName(QStringLiteral("CB_jednostka"));
    form->addRow(QStringLiteral("Nazwa jednostki"), przed_plusem(CB_jednostka));
    CB_adres = new PodpowiedziCombo(this);
    CB_adres->setObjectName(QStringLiteral("CB_adres"));
    form->addRow(QStringLiteral("Adres"), przed_plusem(CB_adres));

    auto *oddzial = new QHBoxLayout;
    CB_oddzial = new widgets::LookupCombo(this);
    CB_oddzial->setObjectName(QStringLiteral("CB_oddzial"));
    CB_oddzial->setListSource(&p_oddzial, QStringLiteral("ID_ODDZIAL"), {QStringLiteral("NAZWA")});
    CB_oddzial->bind(&p_skier_szpital, QStringLiteral("PORADNIA_ID"));
    CB_oddzial->setDropDownRows(16);
    B_dodaj_oddzial = przycisk_dodaj(this);
    B_dodaj_oddzial->setObjectName(QStringLiteral("B_dodaj_oddzial"));
    connect(B_dodaj_oddzial, &QPushButton::clicked, this, [this] { dodaj_oddzial(); });
    oddzial->addWidget(CB_oddzial, 1);
    oddzial->addWidget(B_dodaj_oddzial);
    form->addRow(QStringLiteral("Oddział"), oddzial);

    CB_icd = new widgets::LookupCombo(this);
    CB_icd->setObjectName(QStringLiteral("CB_icd"));
    podlacz_wybor_icd(CB_icd, p_sl_rozpoznanie, p_skier_szpital);
    form->addRow(QStringLiteral("Kod ICD10"), CB_icd);
    M_rozpoznanie = pole_opisu(p_skier_szpital, "M_rozpoznanie", "ROZPOZNANIE", 200, 80);
    form->addRow(QStringLiteral("Rozpoznanie"), M_rozpoznanie);
    E_data = new widgets::BoundDateEdit(this);
    E_data->setObjectName(QStringLiteral("E_data"));
    // The date labelled as the admission date is stored in DATA_WYSTAWIENIA.
    E_data->bind(&p_skier_szpital, QStringLiteral("DATA_WYSTAWIENIA"));
    form->addRow(QStringLiteral("Data przyjęcia"), E_data);
    zbuduj(form);
    resize(640, 440);
    // The callback shows the row's values in the combos again. The unit and address depend on it
    // because no binding refreshes them.
    przygotuj_zapis(p_skier_szpital, [this] {
        CB_jednostka->pokaz(p_skier_szpital.field(QStringLiteral("NAZWA_PORADNI")).toString());
        CB_adres->pokaz(p_skier_szpital.field(QStringLiteral("ADRES")).toString());
        CB_oddzial->setKeyValue(p_skier_szpital.value(QStringLiteral("PORADNIA_ID")));
        CB_icd->setKeyValue(p_skier_szpital.value(QStringLiteral("KOD_ICD10")));
    });
}

// Any task other than `nowe` edits the stored row with key ID; a new row takes `wizyta` as its
// visit instead. False means that a query or a suggestion list failed, or that the referral to
// edit does not exist.
bool TF_Skierowanie_szpital_edycja::zaladuj_dane(int zadanie, int ID, int wizyta)
{
    NOWY_ID = ID;
    // Closed first, so that the opening below runs the query with the new key rather than keeping
    // the previous referral.
    p_skier_szpital.close();
    p_skier_szpital.setParam(QStringLiteral("WIZYTA"), ID);
    if (!core::otworz_zapytanie(p_skier_szpital) || !core::otworz_zapytanie(p_sl_rozpoznanie) ||
        !otworz_slownik(p_oddzial))
        return false;
    // List 1 feeds the unit box and list 2 the address box. Both are filled before the stored
    // texts are shown, because pokaz looks its text up among the items.
    if (!CB_jednostka->wypelnij(1) || !CB_adres->wypelnij(2))
        return false;
    if (zadanie == nowe) {
        p_skier_szpital.append();
        p_skier_szpital.setValue(QStringLiteral("ID_WIZYTA"), wizyta);
        E_data->setBoundDate(core::currentDate());
    } else {
        if (p_skier_szpital.isEmpty())
            return false;
        // A stored unit or address that is not among the suggestions is shown all the same, so that
        // saving the referral unchanged keeps it.
        CB_jednostka->pokaz(p_skier_szpital.field(QStringLiteral("NAZWA_PORADNI")).toString());
        CB_adres->pokaz(p_skier_szpital.field(QStringLiteral("ADRES")).toString());
        p_skier_szpital.edit();
    }
    // Comes last, once the row and both text boxes hold what was loaded.
    zapamietaj_wczytane();
    return true;
}

// Nothing is written into the row until both the ward and the code pass their checks. The dialog
// closes only when the save succeeds; after a failure it stays open with what the user entered.
void TF_Skierowanie_szpital_edycja::A_zapisz()
{
    db::DataSet &w = p_skier_szpital;
    if (!w_edycji(w))
        return;
    // A ward and an ICD-10 code end up on a medical document: only those the doctor chose.
    if (!wybrano(CB_oddzial, w, QStringLiteral("PORADNIA_ID"), QStringLiteral("Wybierz oddział !")) ||
        !wybrano(CB_icd, w, QStringLiteral("KOD_ICD10"), QStringLiteral("Wybierz rozpoznanie !")))
        return;
    wpisz_wspolne(w, 2, CB_jednostka->tekst(), CB_icd, M_rozpoznanie);
    w.setValue(QStringLiteral("ADRES"), CB_adres->tekst());
    // This form has no box for additional tests, so saving overwrites whatever the row held in
    // this field.
    w.setValue(QStringLiteral("BADANIA_DODATKOWE"), QString());
    // If the combo gives no key, the row's own ward is written back instead of null.
    w.setValue(QStringLiteral("PORADNIA_ID"), klucz_wyboru(CB_oddzial, w, QStringLiteral("PORADNIA_ID")));
    NOWY_ID = w.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
    if (zapis->zapisz())
        accept();
}

// The pending edit or new record is dropped before the dialog closes. The qualified call goes
// straight to QDialog's reject, past any override.
void TF_Skierowanie_szpital_edycja::A_Anuluj()
{
    if (w_edycji(p_skier_szpital))
        p_skier_szpital.cancel();
    QDialog::reject();
}

// Leaves the ward list and the current choice untouched if the dictionary dialog cannot load or is
// not accepted.
void TF_Skierowanie_szpital_edycja::dodaj_oddzial()
{
    int nowy = 0;
    {
        TF_poradnia okno(this);
        if (!okno.zaladuj_dane(2, 0) || okno.exec() != QDialog::Accepted)
            return;
        // The key is copied out because the dialog is destroyed at the end of this block, before
        // the list is read again.
        nowy = okno.NOWY_ID;
    }
    // The list is reopened first so that it contains the new ward by the time its key is selected.
    if (otworz_slownik(p_oddzial))
        CB_oddzial->setKeyValue(nowy);
}

// These two texts live outside the data set until A_zapisz copies them, so a change in them cannot
// be seen from the row alone.
QStringList TF_Skierowanie_szpital_edycja::teksty_pol() const
{
    return {CB_jednostka->tekst(), CB_adres->tekst()};
}

} // namespace kalvora::referrals
