/*
 * Edits one laboratory referral as a single row of WIZYTA_SKIEROWANIE. Loading opens the row and
 * the ICD dictionary, fills the two suggestion combos, and then either appends a row under a
 * freshly drawn key or puts the stored row into edit. The memo fields work on the dataset
 * directly, while the unit and the test are plain texts that reach the row only in A_zapisz. The
 * dialog closes with Accepted only after the save has succeeded, which is the caller's cue to
 * reread its list.
 */
#include "referrals/skierowanie_pracownia_diagnostyczna.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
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

const QString selectSkierowanie = QStringLiteral("SELECT WS.*\n"
                                                 "FROM WIZYTA_SKIEROWANIE WS\n"
                                                 "WHERE WS.ID_WIZYTA_SKIEROWANIE  = :WIZYTA");

const QString insertSkierowanie = QStringLiteral(
    "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, BADANIA_DODATKOWE, CEL, KOD_ICD10, "
    "NAZWA_PORADNI, RODZAJ_PORADY, ROZPOZNANIE, SKIEROWANIE_ID, SL_SKIEROWANIE_ID, STAN, UWAGI) VALUES "
    "(:ID_WIZYTA_SKIEROWANIE, :ID_WIZYTA, :BADANIA_DODATKOWE, :CEL, :KOD_ICD10, :NAZWA_PORADNI, "
    ":RODZAJ_PORADY, :ROZPOZNANIE, :SKIEROWANIE_ID, :SL_SKIEROWANIE_ID, :STAN, :UWAGI)");

// ID_WIZYTA is left out of the update, so a correction cannot move a referral to another visit.
// The row is found by the key it had when read.
const QString modifySkierowanie = QStringLiteral(
    "UPDATE WIZYTA_SKIEROWANIE SET BADANIA_DODATKOWE = :BADANIA_DODATKOWE, CEL = :CEL, "
    "KOD_ICD10 = :KOD_ICD10, NAZWA_PORADNI = :NAZWA_PORADNI, RODZAJ_PORADY = :RODZAJ_PORADY, "
    "ROZPOZNANIE = :ROZPOZNANIE, SKIEROWANIE_ID = :SKIEROWANIE_ID, SL_SKIEROWANIE_ID = :SL_SKIEROWANIE_ID, "
    "STAN = :STAN, UWAGI = :UWAGI WHERE ID_WIZYTA_SKIEROWANIE = :OLD_ID_WIZYTA_SKIEROWANIE");

} // namespace

TF_Skierowanie_pracownia_diagnostyczna::TF_Skierowanie_pracownia_diagnostyczna(QWidget *parent)
    : TF_edycja_skierowania(QStringLiteral("F_Skierowanie_pracownia_diagnostyczna"),
                            QStringLiteral("Skierowanie do pracowni diagnostycznej"), parent),
      p_skierowanie_wizyta_edycja(t_skierowanie, this)
{
    p_skierowanie_wizyta_edycja.setObjectName(QStringLiteral("p_skierowanie_wizyta_edycja"));
    p_skierowanie_wizyta_edycja.setSelectSql(selectSkierowanie);
    p_skierowanie_wizyta_edycja.setInsertSql(insertSkierowanie);
    p_skierowanie_wizyta_edycja.setModifySql(modifySkierowanie);
    przygotuj_slownik_icd(p_sl_rozpoznanie);

    auto *form = new QFormLayout;
    CB_jednostka = new PodpowiedziCombo(this);
    CB_jednostka->setObjectName(QStringLiteral("CB_jednostka"));
    form->addRow(QStringLiteral("Nazwa jednostki"), przed_plusem(CB_jednostka));
    auto *badanie = new QHBoxLayout;
    cb_diag = new PodpowiedziCombo(this);
    cb_diag->setObjectName(QStringLiteral("cb_diag"));
    B_dodaj_badanie = przycisk_dodaj(this);
    B_dodaj_badanie->setObjectName(QStringLiteral("B_dodaj_badanie"));
    connect(B_dodaj_badanie, &QPushButton::clicked, this, [this] { dodaj_badanie(); });
    badanie->addWidget(cb_diag, 1);
    badanie->addWidget(B_dodaj_badanie);
    form->addRow(QStringLiteral("Proszę o badanie"), badanie);
    CB_icd = new widgets::LookupCombo(this);
    CB_icd->setObjectName(QStringLiteral("CB_icd"));
    podlacz_wybor_icd(CB_icd, p_sl_rozpoznanie, p_skierowanie_wizyta_edycja);
    form->addRow(QStringLiteral("Kod ICD"), CB_icd);
    M_rozpoznanie = pole_opisu(p_skierowanie_wizyta_edycja, "M_rozpoznanie", "ROZPOZNANIE", 200);
    form->addRow(QStringLiteral("Rozpoznanie"), M_rozpoznanie);
    M_cel = pole_opisu(p_skierowanie_wizyta_edycja, "M_cel", "CEL", 200);
    form->addRow(QStringLiteral("Cel badania"), M_cel);
    M_badania = pole_opisu(p_skierowanie_wizyta_edycja, "M_badania", "BADANIA_DODATKOWE", 200);
    form->addRow(QStringLiteral("Badania wykonane "), M_badania);
    zbuduj(form);
    resize(640, 480);
    // The first callback puts the row's values back into the combos, the second supplies another
    // key. Both capture this dialog, so they must not be called once it is gone.
    przygotuj_zapis(
        p_skierowanie_wizyta_edycja,
        [this] {
            db::DataSet &w = p_skierowanie_wizyta_edycja;
            CB_jednostka->pokaz(w.field(QStringLiteral("NAZWA_PORADNI")).toString());
            cb_diag->pokaz(w.field(QStringLiteral("UWAGI")).toString());
            CB_icd->setKeyValue(w.value(QStringLiteral("KOD_ICD10")));
        },
        [this] { return nowy_klucz(); });
}

// Keeps the drawn key in NOWY_ID as well as returning it, because loading reads the member and the
// save callback uses the result. A database error leaves here as an exception; zaladuj_dane
// catches it.
int TF_Skierowanie_pracownia_diagnostyczna::nowy_klucz()
{
    NOWY_ID = core::Baza->Nowe_ID(10);
    return NOWY_ID;
}

bool TF_Skierowanie_pracownia_diagnostyczna::zaladuj_dane(int zadanie, int ID, int wizyta)
{
    NOWY_ID = ID;
    if (!core::otworz_z_parametrem(ID, p_skierowanie_wizyta_edycja) ||
        !core::otworz_zapytanie(p_sl_rozpoznanie))
        return false;
    if (!CB_jednostka->wypelnij(4) || !cb_diag->wypelnij(5))
        return false;
    db::DataSet &w = p_skierowanie_wizyta_edycja;
    if (zadanie == nowe) {
        try {
            // The key is drawn before append, so a failure returns while no half-made row is
            // pending in the dataset.
            nowy_klucz();
        } catch (const db::DbError &e) {
            core::zapisz_blad(QStringLiteral("Nowe_ID"), e.message(), &core::Baza->IBTransaction1);
            return false;
        }
        w.append();
        w.setValue(QStringLiteral("ID_WIZYTA"), wizyta);
        w.setValue(QStringLiteral("ID_WIZYTA_SKIEROWANIE"), NOWY_ID);
    } else {
        // An empty result means that the referral to correct no longer exists, so there is nothing
        // to put into edit.
        if (w.isEmpty())
            return false;
        w.edit();
        // A unit or test typed freely is not among the suggestions; it is shown as stored all the same,
        // so that saving the referral unchanged keeps it.
        CB_jednostka->pokaz(w.field(QStringLiteral("NAZWA_PORADNI")).toString());
        cb_diag->pokaz(w.field(QStringLiteral("UWAGI")).toString());
    }
    // Comes last, when the row and the combos already hold their starting values.
    zapamietaj_wczytane();
    return true;
}

void TF_Skierowanie_pracownia_diagnostyczna::A_zapisz()
{
    db::DataSet &w = p_skierowanie_wizyta_edycja;
    if (!w_edycji(w))
        return;
    // An ICD-10 code ends up on a medical document: only one the doctor chose.
    if (!wybrano(CB_icd, w, QStringLiteral("KOD_ICD10"), QStringLiteral("Wybierz rozpoznanie !")))
        return;
    // The 3 equals the SL_SKIEROWANIE_ID by which the documents window selects its laboratory
    // list.
    wpisz_wspolne(w, 3, CB_jednostka->tekst(), CB_icd, M_rozpoznanie);
    // The requested test has no column of its own name: it is kept in UWAGI, which the laboratory
    // grid shows under "Proszę o badanie".
    w.setValue(QStringLiteral("UWAGI"), cb_diag->tekst());
    if (zapis->zapisz())
        accept();
}

// Takes the name out of the small dialog while it still exists, lets the block destroy it, then
// refills the suggestions so that they include the new test. The test is chosen by name and not by
// key, since the referral stores only text.
void TF_Skierowanie_pracownia_diagnostyczna::dodaj_badanie()
{
    QString nazwa;
    {
        TF_poradnia okno(this);
        if (!okno.zaladuj_dane(3, 0) || okno.exec() != QDialog::Accepted)
            return;
        nazwa = okno.Edit1->text();
    }
    if (cb_diag->wypelnij(5))
        cb_diag->pokaz(nazwa);
}

void TF_Skierowanie_pracownia_diagnostyczna::done(int result)
{
    // QDialog sends both accept and reject through done, so the dictionary is closed whichever way
    // the dialog ends.
    p_sl_rozpoznanie.close();
    TF_edycja_skierowania::done(result);
}

// These two texts are not in the row until A_zapisz writes them, so they are reported separately
// from the dataset.
QStringList TF_Skierowanie_pracownia_diagnostyczna::teksty_pol() const
{
    return {CB_jednostka->tekst(), cb_diag->tekst()};
}

} // namespace kalvora::referrals
