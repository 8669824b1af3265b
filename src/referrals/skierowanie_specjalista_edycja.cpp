/*
 * Edits one specialist referral as a row of WIZYTA_SKIEROWANIE. The dialog opens the row together
 * with the ICD and clinic dictionaries, then appends or edits. The clinic combo is bound to
 * PORADNIA_ID, but the choice between advice and treatment lives in two radio buttons and is
 * copied to the row only in A_zapisz. Saving is refused without a clinic, and the dialog accepts
 * only when the write has succeeded. A missing clinic can be added from here and is then selected
 * by its key.
 */
#include "referrals/skierowanie_specjalista_edycja.h"

#include "core/funkcje.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"
#include "referrals/poradnia_edycja.h"
#include "referrals/wspolne.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace kalvora::referrals
{

namespace
{

const QString selectSkierowanie = QStringLiteral("SELECT WS.*\n"
                                                 "FROM WIZYTA_SKIEROWANIE WS\n"
                                                 "WHERE WS.ID_WIZYTA_SKIEROWANIE  = :WIZYTA");

// SKIEROWANIE_ID, SL_SKIEROWANIE_ID and STAN are fixed in the statement as 1, 1 and 'OK', so a new
// row needs no values for them. The second 1 is what places the referral on the specialist tab.
const QString insertSkierowanie = QStringLiteral(
    "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, BADANIA_DODATKOWE, CEL, KOD_ICD10, "
    "NAZWA_PORADNI, RODZAJ_PORADY, ROZPOZNANIE, SKIEROWANIE_ID, SL_SKIEROWANIE_ID, STAN, UWAGI, ID_WIZYTA, "
    "PORADNIA_ID) VALUES (:ID_WIZYTA_SKIEROWANIE, :BADANIA_DODATKOWE, :CEL, :KOD_ICD10, :NAZWA_PORADNI, "
    ":RODZAJ_PORADY, :ROZPOZNANIE, 1, 1, 'OK', :UWAGI, :ID_WIZYTA, :PORADNIA_ID)");

// Unlike the insert, this writes the kind and state from the row, so a correction keeps what was
// read. ID_WIZYTA is not updated, and the referral stays with its visit.
const QString modifySkierowanie = QStringLiteral(
    "UPDATE WIZYTA_SKIEROWANIE SET BADANIA_DODATKOWE = :BADANIA_DODATKOWE, CEL = :CEL, "
    "KOD_ICD10 = :KOD_ICD10, NAZWA_PORADNI = :NAZWA_PORADNI, RODZAJ_PORADY = :RODZAJ_PORADY, "
    "ROZPOZNANIE = :ROZPOZNANIE, SKIEROWANIE_ID = :SKIEROWANIE_ID, SL_SKIEROWANIE_ID = :SL_SKIEROWANIE_ID, "
    "STAN = :STAN, UWAGI = :UWAGI, PORADNIA_ID = :PORADNIA_ID "
    "WHERE ID_WIZYTA_SKIEROWANIE = :OLD_ID_WIZYTA_SKIEROWANIE");

// Only clinics in state 'OK' are offered.
const QString selectPoradnia = QStringLiteral("SELECT a.ID_PORADNIA, a.NAZWA, a.STAN\n"
                                              "FROM SL_PORADNIA a\n"
                                              "where a.STAN='OK'\n"
                                              "order by a.NAZWA");

} // namespace

TF_Skierowanie_specjalista_edycja::TF_Skierowanie_specjalista_edycja(QWidget *parent)
    : TF_edycja_skierowania(QStringLiteral("F_Skierowanie_specjalista_edycja"),
                            QStringLiteral("Skierowanie do specjalisty"), parent),
      p_skierowanie_wizyta_edycja(t_skierowanie, this), p_sl_poradnia(t_slowniki, this)
{
    p_skierowanie_wizyta_edycja.setObjectName(QStringLiteral("p_skierowanie_wizyta_edycja"));
    p_skierowanie_wizyta_edycja.setSelectSql(selectSkierowanie);
    p_skierowanie_wizyta_edycja.setInsertSql(insertSkierowanie);
    p_skierowanie_wizyta_edycja.setModifySql(modifySkierowanie);
    // The key is drawn from the generator as soon as a record is appended, so it is already in the
    // row when A_zapisz reads it, before the insert.
    p_skierowanie_wizyta_edycja.setGeneratorField(QStringLiteral("ID_WIZYTA_SKIEROWANIE"),
                                                  QStringLiteral("GEN_WIZYTA_SKIEROWANIE"),
                                                  db::DataSet::GeneratorApply::OnNewRecord);
    przygotuj_slownik_icd(p_sl_rozpoznanie);
    p_sl_poradnia.setObjectName(QStringLiteral("p_sl_poradnia"));
    p_sl_poradnia.setSelectSql(selectPoradnia);

    auto *form = new QFormLayout;
    auto *poradnia = new QHBoxLayout;
    CB_poradnia = new widgets::LookupCombo(this);
    CB_poradnia->setObjectName(QStringLiteral("CB_poradnia"));
    CB_poradnia->setListSource(&p_sl_poradnia, QStringLiteral("ID_PORADNIA"), {QStringLiteral("NAZWA")});
    // The bound combo puts the chosen key into the row, which is why A_zapisz tests the field and
    // not the combo.
    CB_poradnia->bind(&p_skierowanie_wizyta_edycja, QStringLiteral("PORADNIA_ID"));
    CB_poradnia->setDropDownRows(16);
    B_dodaj_poradnie = przycisk_dodaj(this);
    B_dodaj_poradnie->setObjectName(QStringLiteral("B_dodaj_poradnie"));
    connect(B_dodaj_poradnie, &QPushButton::clicked, this, [this] { dodaj_poradnie(); });
    poradnia->addWidget(CB_poradnia, 1);
    poradnia->addWidget(B_dodaj_poradnie);
    form->addRow(QStringLiteral("Nazwa poradni"), poradnia);

    auto *prosba = new QHBoxLayout;
    RB_porada = new QRadioButton(QStringLiteral("poradę specjalistyczną"), this);
    RB_porada->setObjectName(QStringLiteral("RB_porada"));
    RB_leczenie = new QRadioButton(QStringLiteral("objęcie leczeniem specjalistycznym"), this);
    RB_leczenie->setObjectName(QStringLiteral("RB_leczenie"));
    // The ids follow RODZAJ_PORADY: 0 for advice, 1 for treatment.
    auto *grupa = new QButtonGroup(this);
    grupa->addButton(RB_porada, 0);
    grupa->addButton(RB_leczenie, 1);
    prosba->addWidget(RB_porada);
    prosba->addWidget(RB_leczenie);
    prosba->addStretch();
    form->addRow(QStringLiteral("Prośba o"), prosba);

    CB_icd = new widgets::LookupCombo(this);
    CB_icd->setObjectName(QStringLiteral("CB_icd"));
    podlacz_wybor_icd(CB_icd, p_sl_rozpoznanie, p_skierowanie_wizyta_edycja);
    form->addRow(QStringLiteral("Kod ICD10"), CB_icd);
    M_rozpoznanie = pole_opisu(p_skierowanie_wizyta_edycja, "M_rozpoznanie", "ROZPOZNANIE", 140);
    form->addRow(QStringLiteral("Rozpoznanie"), M_rozpoznanie);
    M_cel = pole_opisu(p_skierowanie_wizyta_edycja, "M_cel", "CEL", 140);
    form->addRow(QStringLiteral("Cel porady"), M_cel);
    M_badania = pole_opisu(p_skierowanie_wizyta_edycja, "M_badania", "BADANIA_DODATKOWE", 140);
    form->addRow(QStringLiteral("Badania wykonane "), M_badania);
    zbuduj(form);
    resize(640, 480);
    // Shows the row in the controls again. The radio buttons are not bound to the dataset and have
    // to be set by hand from RODZAJ_PORADY.
    przygotuj_zapis(p_skierowanie_wizyta_edycja, [this] {
        db::DataSet &w = p_skierowanie_wizyta_edycja;
        (w.field(QStringLiteral("RODZAJ_PORADY")).toInt() == 0 ? RB_porada : RB_leczenie)->setChecked(true);
        CB_poradnia->setKeyValue(w.value(QStringLiteral("PORADNIA_ID")));
        CB_icd->setKeyValue(w.value(QStringLiteral("KOD_ICD10")));
    });
}

// Opens the row and both dictionaries before anything is appended or edited, so a failed opening
// leaves no change pending. For a new referral NOWY_ID holds the passed key, 0 from the documents
// window, until A_zapisz takes the generated one.
bool TF_Skierowanie_specjalista_edycja::zaladuj_dane(int zadanie, int ID, int wizyta)
{
    NOWY_ID = ID;
    if (!core::otworz_z_parametrem(ID, p_skierowanie_wizyta_edycja))
        return false;
    if (!core::otworz_zapytanie(p_sl_rozpoznanie) || !otworz_slownik(p_sl_poradnia))
        return false;
    if (zadanie == nowe) {
        p_skierowanie_wizyta_edycja.append();
        p_skierowanie_wizyta_edycja.setValue(QStringLiteral("ID_WIZYTA"), wizyta);
        // A new referral starts as treatment, so one of the two buttons is checked from the
        // beginning and A_zapisz has a definite choice to store.
        RB_leczenie->setChecked(true);
    } else {
        // Another desk may have removed the referral since the list was read.
        if (p_skierowanie_wizyta_edycja.isEmpty())
            return false;
        p_skierowanie_wizyta_edycja.edit();
        (p_skierowanie_wizyta_edycja.field(QStringLiteral("RODZAJ_PORADY")).toInt() == 0 ? RB_porada
                                                                                         : RB_leczenie)
            ->setChecked(true);
    }
    // Comes after the radio buttons are set, so the remembered state is the one the user first
    // sees.
    zapamietaj_wczytane();
    return true;
}

void TF_Skierowanie_specjalista_edycja::A_zapisz()
{
    db::DataSet &wiersz = p_skierowanie_wizyta_edycja;
    if (!w_edycji(wiersz))
        return;
    // The documents window lists only referrals whose clinic it finds; one without would be lost.
    if (wiersz.value(QStringLiteral("PORADNIA_ID")).isNull()) {
        core::komunikat(QStringLiteral("Wybierz poradnię !"), QStringLiteral("I"));
        CB_poradnia->setFocus();
        return;
    }
    // Advice is stored as 0 and treatment as 1, the same values the list query turns into words.
    wiersz.setValue(QStringLiteral("RODZAJ_PORADY"), RB_porada->isChecked() ? 0 : 1);
    // Taken from the row before saving, so NOWY_ID names the referral for both a new and a
    // corrected one.
    NOWY_ID = wiersz.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
    if (zapis->zapisz())
        accept();
}

// Copies the new clinic's key before the block destroys the dialog. The dictionary is reread first
// so that it contains the added clinic, and only then is the key selected; if rereading fails, the
// choice is left alone.
void TF_Skierowanie_specjalista_edycja::dodaj_poradnie()
{
    int nowa = 0;
    {
        TF_poradnia okno(this);
        if (!okno.zaladuj_dane(1, 0) || okno.exec() != QDialog::Accepted)
            return;
        nowa = okno.NOWY_ID;
    }
    if (otworz_slownik(p_sl_poradnia))
        CB_poradnia->setKeyValue(nowa);
}

// The two words merely tell the button states apart; the row gets 0 or 1. They are needed because
// a click on a radio button does not change the dataset.
QStringList TF_Skierowanie_specjalista_edycja::teksty_pol() const
{
    return {RB_porada->isChecked() ? QStringLiteral("porada") : QStringLiteral("leczenie")};
}

} // namespace kalvora::referrals
