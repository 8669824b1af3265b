// The patient record dialog "Karta pacjenta": adds a patient or edits one, checks the PESEL as it is
// typed, proposes the city of a known postal code and saves the row in a transaction of its own.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QTabWidget;

namespace kalvora::widgets
{
class ActionList;
class BoundDateEdit;
class BoundLineEdit;
class BoundMemo;
class LookupCombo;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{
class ZapisWiersza;
}

namespace kalvora::patients
{

class TF_pacjent : public QDialog
{
    Q_OBJECT
public:
    // Light green of a PESEL completed while it was being typed.
    static constexpr QRgb kolorPeselPoprawny = 0xBBFFBB;
    static constexpr QRgb kolorPeselNiepelny = 0xFFFF00;

    explicit TF_pacjent(QWidget *parent = nullptr);
    ~TF_pacjent() override;

    // 0 adds a patient, anything else edits the patient with that ID_PACJENT. True when the record
    // query is open (failures are already logged and shown).
    bool zaladuj_dane(int ID);

    // The ID given to zaladuj_dane, then the key of the row being saved (NOWY_ID): the caller's list
    // goes there.
    int nowy_id() const { return NOWY_ID; }
    // The record's transaction (t_pacjet). The window's parts are found by their object names, the
    // members' names.
    db::Transaction &transakcja() { return t_pacjet; }

    void A_zapisz();
    void A_Anuluj();

    // Escape and the close box: a changed record is never dropped without "Pytanie..." (save, discard
    // or go back to it). "Anuluj" drops it.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The ID given to zaladuj_dane, then the key of the row being saved: the caller's list goes there.
    int NOWY_ID = 0;

    db::Transaction t_pacjet;
    db::DataSet p_pacjent;
    db::DataSet p_uprawnienia;
    db::DataSet p_kasa_chorych;
    db::DataSet p_miasto;

    widgets::BoundLineEdit *E_nazwisko = nullptr;
    widgets::BoundLineEdit *E_imie = nullptr;
    widgets::BoundLineEdit *E_pesel = nullptr;
    widgets::BoundDateEdit *E_data_urodzenia = nullptr;
    QComboBox *CB_plec = nullptr;
    widgets::BoundLineEdit *E_ulica = nullptr;
    widgets::BoundLineEdit *E_kod_pocztowy = nullptr;
    widgets::BoundLineEdit *E_miasto = nullptr;
    widgets::BoundLineEdit *E_telefon = nullptr;
    widgets::LookupCombo *CB_uprawnienia = nullptr;
    widgets::LookupCombo *CB_kasa_chorych = nullptr;
    widgets::BoundMemo *M_info = nullptr;
    QTabWidget *PageControl1 = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    void zbuduj_okno();
    void przygotuj_zapytania();
    void pesel_zmiana(const QString &tekst);
    void kod_pocztowy_zmiana(const QString &tekst);
    void przed_zapisem(db::DataSet &zapytanie);

    widgets::ActionList *akcje = nullptr;
    std::unique_ptr<core::ZapisWiersza> zapis;
    int plec_wczytana = 0;
};

} // namespace kalvora::patients
