// The configuration window TF_konfiguracja: the practice's name block, the logged-in member of staff
// with the password, the eWUŚ account with its test and the automatic checks, numbered prescriptions
// with the pools window, and the bulk exports to XML and PDF.
#pragma once

#include "administration/postep.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;

namespace kalvora::widgets
{
class BoundLineEdit;
class BoundMemo;
class LookupCombo;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{
class ZapisWiersza;
}

namespace kalvora::administration
{

class TF_konfiguracja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_konfiguracja(QWidget *parent = nullptr);
    ~TF_konfiguracja() override;

    // Makes "Podstawowe dane" the page shown, which opens its data.
    bool zaladuj_dane();

    // The window's parts are found by their object names, the members' names.

    void ZakladkiChange(int strona);
    void AdvSmoothButton1Click();
    void AdvSmoothButton2Click();
    void AdvSmoothButton5Click();
    void AdvOfficeCheckBox1Click();
    void AdvSmoothButton3Click();
    void AdvSmoothButton4Click();
    void AdvSmoothButton9Click();

protected:
    bool eventFilter(QObject *obiekt, QEvent *zdarzenie) override;

private:
    db::Transaction tran_nazwa_kalvora;
    db::DataSet p_nazwa_kalvora;
    db::DataSet p_personel;
    db::DataSet p_ewus;
    db::DataSet p_kasa_chorych;

    QTabWidget *Zakladki;
    // "Podstawowe dane"
    widgets::BoundMemo *DBMemo1;
    widgets::BoundLineEdit *E_regon;
    widgets::BoundLineEdit *DBAdvEdit2;
    widgets::SmoothButton *AdvSmoothButton1;
    // "Użytkownik systemu"
    widgets::BoundLineEdit *E_imie;
    widgets::BoundLineEdit *E_login;
    widgets::BoundLineEdit *E_nazwisko;
    widgets::BoundLineEdit *E_nr_prawa;
    QLineEdit *E_haslo1;
    QLineEdit *E_haslo2;
    widgets::SmoothButton *AdvSmoothButton2;
    // "EWUŚ"
    widgets::BoundLineEdit *E_Ewus_login;
    widgets::BoundLineEdit *E_Ewus_zaklad;
    QLineEdit *E_haslo_3;
    QCheckBox *CHK_lekarz;
    widgets::LookupCombo *JvDBLookupCombo4;
    QCheckBox *CHK_AUTOMAT;
    widgets::SmoothButton *AdvSmoothButton5;
    // "Recepty"
    QCheckBox *AdvOfficeCheckBox1;
    widgets::SmoothButton *AdvSmoothButton3;
    widgets::SmoothButton *AdvSmoothButton6;
    // "Export danych"
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;
    widgets::SmoothButton *AdvSmoothButton4;
    widgets::SmoothButton *AdvSmoothButton9;
    widgets::SmoothButton *AdvSmoothButton7;

    void przygotuj_zapytania();
    QWidget *strona_podstawowe();
    QWidget *strona_uzytkownik();
    QWidget *strona_ewus();
    QWidget *strona_recepty();
    QWidget *strona_eksport();
    void zamknij_strone(int strona);
    void blokuj_eksport(bool trwa);
    // The label and both bars of "Export danych"; the window repaints every `coIle` rows.
    Postep postep_eksportu(int coIle);

    // The three rows the pages edit, each saved without writing over another desk's newer change.
    void przygotuj_zapisy();
    // Opens the row for editing and keeps its values as loaded.
    void otworz_wiersz(db::DataSet &zapytanie, core::ZapisWiersza &zapis);

    int m_strona = -1;
    std::unique_ptr<core::ZapisWiersza> zapis_nazwy;
    std::unique_ptr<core::ZapisWiersza> zapis_personelu;
    std::unique_ptr<core::ZapisWiersza> zapis_ewus;
};

} // namespace kalvora::administration
