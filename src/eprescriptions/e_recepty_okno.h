// "e-Recepta" of the drugs window: the ticked drugs issued as e-prescriptions (the doctor's certificate
// password asked, the documents signed and stored, the package sent with the practice's certificate),
// and the window of the visit's e-prescriptions with their state ("oczekuje na wysłanie" until the
// service has taken them), sending again, cancelling a sent one and the patient's printout.
#pragma once

#include <QDialog>
#include <QList>

class QTableWidget;
class QLabel;

namespace kalvora::widgets
{
class ActionList;
}

namespace kalvora::eprescriptions
{

// The whole path for the drugs `leki` of the visit; true when something was issued or stored to wait.
bool wystaw_e_recepty(QWidget *parent, int idWizyty, const QList<int> &leki);

// Sends the waiting documents of every visit (asks the practice's certificate password once); for the
// post-login tasks. Silent when nothing waits; a failure goes to error.txt and leaves them waiting.
void wyslij_wszystkie_oczekujace(QWidget *parent);

class TF_e_recepty : public QDialog
{
    Q_OBJECT

public:
    TF_e_recepty(int idWizyty, QWidget *parent = nullptr);

    void odswiez();
    // "Wyślij": the visit's waiting documents.
    void A_wyslij();
    // "Informacja dla pacjenta": the printout of the sent ones.
    void A_informacja();
    // "Anuluj receptę": the current row's sent prescription, with a reason and a confirmation.
    void A_anuluj();
    // The current row's prescription can be cancelled.
    bool anulowanie_dozwolone() const;

    QTableWidget *lista() const { return m_lista; }

private:
    QString stan_biezacej() const;

    int m_wizyta;
    QTableWidget *m_lista;
    widgets::ActionList *m_akcje;
    QLabel *m_stan;
};

} // namespace kalvora::eprescriptions
