// The drug dictionary editor "Definicja leku": adds an entry to the practice's drug dictionary or
// edits one, with its reimbursement level chosen from the five printed on prescriptions.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QLabel;

namespace kalvora::widgets
{
class ActionList;
class BoundLineEdit;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{
class ZapisWiersza;
}

namespace kalvora::prescriptions
{

// The reimbursement levels a prescription may carry, in the order the lists offer them.
const QStringList &poziomy_refundacji();

class TF_lek_edycja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_lek_edycja(QWidget *parent = nullptr);
    ~TF_lek_edycja() override;

    // 0 adds an entry, anything else edits the entry with that ID_LEK. True when the row is open.
    bool zaladuj_dane(int ID);

    // The entry's key (the new one after adding) and its name as saved.
    int NOWY_ID = 0;
    QString NAZWA;

    db::Transaction tr_lek;
    db::DataSet p_lek;

    QLabel *L_naglowek = nullptr;
    widgets::BoundLineEdit *E_nazwa = nullptr;
    widgets::BoundLineEdit *E_postac = nullptr;
    widgets::BoundLineEdit *E_dawka = nullptr;
    QComboBox *CB_refundacja = nullptr;
    widgets::BoundLineEdit *E_opakowanie = nullptr;
    widgets::BoundLineEdit *E_dawkowanie = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    void A_zapisz();
    void A_Anuluj();

    // Escape and the close box: a changed entry is never dropped without "Pytanie..." (save, discard
    // or go back to it). "Anuluj" drops it.
    void reject() override;

private:
    void zbuduj_okno();
    void przed_zapisem(db::DataSet &q);

    widgets::ActionList *akcje = nullptr;
    std::unique_ptr<core::ZapisWiersza> zapis;
    int refundacja_wczytana = 0;
};

} // namespace kalvora::prescriptions
