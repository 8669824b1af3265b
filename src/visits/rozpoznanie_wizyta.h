// "Rozpoznanie": the ICD-10 diagnoses of a visit in their order, and the practice's ICD-10 dictionary
// below them, searched by typing and sorted by column, from which entries are added to the visit.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QSplitter;

namespace kalvora::widgets
{
class ActionList;
class DataGrid;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::visits
{

class TF_rozpoznanie_wizyta : public QDialog
{
    Q_OBJECT
public:
    // The halves of the window never get smaller than this while the divider is dragged.
    static constexpr int najmniejsza_gora = 230;
    static constexpr int najmniejszy_slownik = 290;

    explicit TF_rozpoznanie_wizyta(QWidget *parent = nullptr);
    ~TF_rozpoznanie_wizyta() override;

    // Opens the visit's diagnoses and the whole dictionary sorted by code; the caller shows the
    // window whatever the result.
    bool zaladuj_dane(int wizyta_id);

    int ID_WIZYTA = 0;
    QString sortowanie;
    // The search text is what Label1 shows; nothing else keeps it.
    QString tekst_szukania() const;
    // The SQL the dictionary opens with for the current search and sort; :SZUKAJ holds the pattern.
    QString zapytanie_slownika() const;

    db::Transaction tr_roz;
    db::DataSet p_rozpoznanie;
    // Removing an entry from the dictionary writes here; the dictionary list reads in tr_sl_rozp, a
    // read-committed transaction kept between openings.
    db::Transaction tr_baza_rozp;
    db::Transaction tr_sl_rozp;
    db::DataSet p_sl_rozpoznanie;

    QSplitter *Splitter1 = nullptr;
    QGroupBox *GB_wizyta = nullptr;
    QGroupBox *GB_baza = nullptr;
    widgets::DataGrid *S_04 = nullptr;
    widgets::DataGrid *S_05 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    widgets::ActionList *akcje = nullptr;

    void A_gora();
    void A_dol();
    void A_usun_z_wizyty();
    void A_dopisz();
    void A_dodaj_icd();
    void A_edycja_icd();
    void A_usun_z_bazy();
    void A_import();
    void A_odswiez();
    void A_koniec();

    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void przygotuj_zapytania();
    void zbuduj_okno();
    void zbuduj_gore();
    void zbuduj_slownik();
    widgets::SmoothButton *przycisk(QWidget *rodzic, QAction *akcja);
    void przebuduj_zapytanie();
    bool otworz_slownik();
    void szukaj_ponownie();
    bool klawisz_szukania(QChar znak);
    void naglowek_klik(int kolumna);
    void przesun(int kierunek);
    void pokaz_wpis(const QString &kod);
    int biezacy_wpis() const;
    void po_zapisie_wizyty();

    bool malejaco = false;
};

} // namespace kalvora::visits
