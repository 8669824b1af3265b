// The visit's documents window "Skierowania, Druki, Zaświadczenia": the referrals of one visit to a
// specialist, a hospital and a laboratory on three tabs, added, corrected, removed and printed there.
// A referral whose print was confirmed is locked against correction and removal.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QString>

class QTabWidget;

namespace kalvora::widgets
{
class ActionList;
class DataGrid;
} // namespace kalvora::widgets

namespace kalvora::referrals
{

class TF_edycja_skierowania;

class TF_skierowanie_specjalista : public QDialog
{
    Q_OBJECT
public:
    // The tabs, in order, and the referral kind (SL_SKIEROWANIE_ID) each lists.
    enum Zakladka { specjalista = 0, szpital = 1, pracownia = 2 };

    explicit TF_skierowanie_specjalista(QWidget *parent = nullptr);
    ~TF_skierowanie_specjalista() override;

    // Opens the visit's three lists and shows the specialist tab.
    bool zaladuj_dane(int wizyta_id);

    int ID_WIZYTA = 0;

    db::Transaction t_specjalista;
    db::Transaction t_szpital;
    db::Transaction t_pracownia;
    db::Transaction t_usun;
    db::DataSet p_skierowanie_wizyta;
    db::DataSet p_skierowanie_szpital;
    db::DataSet p_s_pracownia;
    db::DataSet p_pacjent;
    db::DataSet p_kalvora;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet_specjalista = nullptr;
    QWidget *TabSheet_szpital = nullptr;
    QWidget *TabSheet_pracownia = nullptr;
    widgets::DataGrid *S_08 = nullptr;
    widgets::DataGrid *S_09 = nullptr;
    widgets::DataGrid *S_10 = nullptr;

    void A_dodaj_icd();
    void A_popraw();
    void A_usun_z_wizyty();
    void A_wydruk();
    void A_koniec();

    // The list of the tab shown.
    db::DataSet &lista_zakladki();

    // The printer name each kind of referral asks podaj_drukarke for.
    static QString rodzaj_wydruku(Zakladka zakladka);

protected:
    void done(int result) override;

private:
    void przygotuj_zapytania();
    void zbuduj_okno();
    Zakladka zakladka() const;
    bool otworz_liste(db::DataSet &lista);
    // Null for a tab without an editor (none).
    std::unique_ptr<TF_edycja_skierowania> edytor(Zakladka zakladka);
    bool zablokowane(db::DataSet &lista);
    bool drukuj(db::DataSet &lista);

    widgets::ActionList *akcje = nullptr;
    bool siatki_zapisane = false;
};

} // namespace kalvora::referrals
