// The drugs of a visit "Leki": the visit's drugs above, the practice's drug dictionary below with a
// type-ahead filter; adds, orders and removes the visit's drugs and prints them on a prescription
// (numbered from the default pool or not) or on a dosage sheet.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QSet>
#include <memory>

class QLabel;
class QSplitter;

namespace kalvora::widgets
{
class ActionList;
class DataGrid;
} // namespace kalvora::widgets

namespace kalvora::prescriptions
{

class TF_wizyta_prosta_recepta;

class TF_leki_wizyta : public QDialog
{
    Q_OBJECT
public:
    // The background of a drug ticked for the printout, the text of one already on a prescription.
    static constexpr QRgb kolorDruku = 0x0080FF;
    static constexpr QRgb kolorWydrukowanego = 0x0000FF;
    // At most this many drugs go on one prescription.
    static constexpr int najwiecejLekow = 5;

    // Columns of the visit grid S_02.
    enum KolumnaWizyty {
        kWskaznik,
        kWydruk,
        kDruk,
        kNazwa,
        kPostac,
        kDawka,
        kRefundacja,
        kIlosc,
        kDawkowanie
    };

    explicit TF_leki_wizyta(QWidget *parent = nullptr);
    ~TF_leki_wizyta() override;

    // Opens the visit's drugs and the dictionary and shows the pool's state. True when both lists
    // could be read (failures are already logged and shown).
    bool zaladuj_dane(int wizyta_id);

    int ID_WIZYTA = 0;
    QString sortowanie;
    int ILE_RECEPT = 0;

    db::Transaction tran_leki_wizyta;
    db::DataSet p_leki_wizyta;
    db::Statement p_dodaj_do_recepty;
    // Removing a drug from the dictionary writes here; the dictionary list reads in tran_sl_leki, a
    // read-committed transaction kept between openings.
    db::Transaction tran_leki;
    db::Transaction tran_sl_leki;
    db::DataSet p_sl_leki;

    QLabel *L_naglowek = nullptr;
    QLabel *Panel3 = nullptr;
    widgets::DataGrid *S_02 = nullptr;
    widgets::DataGrid *S_03 = nullptr;
    QSplitter *Splitter1 = nullptr;
    widgets::ActionList *akcje = nullptr;

    void A_gora();
    void A_dol();
    void A_usun_z_wizyty();
    void A_wydruk();
    void A_e_recepta();
    void A_dawkowanie();
    void A_dodaj_icd();
    void A_edycja_icd();
    void A_usun_z_bazy();
    void A_dopisz();
    void A_koniec();
    void A_odswiez();

    // Marks the ticked drugs DRUK = 1 for a prescription (1) or a dosage sheet (2); true when the
    // printout must not go ahead.
    bool oznacz_do_druku(int tryb);
    void pokaz_stan_puli();
    // False once the pool ran dry: the prescription action stays off for the life of the window.
    bool wydruk_dozwolony() const { return !brak_recept; }

    // The SQL the dictionary opens with for the current filter and sort; :SZUKAJ holds the pattern.
    QString zapytanie_slownika() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void zbuduj_okno();
    void przygotuj_zapytania();
    // Reopens the visit's drugs on the row `idWiersza` with the ticks of `ticki` (row keys) set again.
    bool otworz_wizyte(int idWiersza = 0, const QSet<int> &ticki = {});
    bool otworz_slownik();
    bool klawisz_filtra(QChar znak);
    void naglowek_klik(int kolumna);
    void komorka_zmieniona(int wiersz, int kolumna);
    bool wiersz_wydrukowany(int wiersz) const;
    int biezacy_lek_wizyty() const;
    void przesun(int kierunek);
    void edytuj_slownik(int ID);
    bool uruchom_recepta_leki(int zadanie, int recepta);
    QSet<int> zaznaczone() const;
    void zaznacz(const QSet<int> &id);
    bool numerowane();
    // The printouts' object, made at the first printout and kept for the next ones.
    TF_wizyta_prosta_recepta &wydruk();
    std::unique_ptr<TF_wizyta_prosta_recepta> m_wydruk;

    bool malejaco = false;
    bool brak_recept = false;
};

} // namespace kalvora::prescriptions
