// "Dziennik": both logs of one patient's record in time order (who changed or read what, when, at
// which desk), narrowed to a member of staff and a span of days, and saved as CSV.
#pragma once

#include "audit/dziennik.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace kalvora::widgets
{
class ActionList;
}

namespace kalvora::audit
{

class TF_dziennik : public QDialog
{
    Q_OBJECT
public:
    explicit TF_dziennik(QWidget *parent = nullptr);

    // Shows the logs of the patient; false (the failure told and logged) when they cannot be read.
    bool zaladuj_dane(int idPacjenta);

    void A_odswiez();
    void A_eksport();

    QComboBox *CB_osoba = nullptr;
    QCheckBox *CH_od = nullptr;
    QDateEdit *E_od = nullptr;
    QCheckBox *CH_do = nullptr;
    QDateEdit *E_do = nullptr;
    QTableWidget *S_01 = nullptr;
    QLabel *L_pacjent = nullptr;
    widgets::ActionList *akcje = nullptr;

    const std::vector<WpisDziennika> &wpisy() const { return m_wpisy; }

private:
    FiltrDziennika filtr() const;
    void wczytaj_osoby();
    void pokaz();

    int m_idPacjenta = 0;
    std::vector<WpisDziennika> m_wpisy;
};

} // namespace kalvora::audit
