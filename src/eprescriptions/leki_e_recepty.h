// Before the documents are made: the ticked drugs with what only an e-prescription says, each drug's
// payment level, the number of packages and the date from which it may be dispensed, stored on the
// visit's drug (WIZYTA_LEKI) when the doctor goes on.
#pragma once

#include <QDialog>
#include <QList>

class QTableWidget;

namespace kalvora::eprescriptions
{

class TF_leki_e_recepty : public QDialog
{
    Q_OBJECT

public:
    TF_leki_e_recepty(int idWizyty, const QList<int> &leki, QWidget *parent = nullptr);

    // False (the error shown) when the drugs cannot be read.
    bool zaladuj();
    // "Wystaw": the values stored, then accepted; a date that cannot be read is named.
    void A_wystaw();

    QTableWidget *lista() const { return m_lista; }

private:
    int m_wizyta;
    QList<int> m_leki;
    QTableWidget *m_lista;
};

} // namespace kalvora::eprescriptions
