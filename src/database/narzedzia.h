// The tools window TF_narzedzia: index statistics, backup and restore on demand, the automatic backup
// at closing, and the connection settings of setup.ini with a test of them.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kalvora::database
{

class TF_narzedzia : public QDialog
{
    Q_OBJECT
public:
    explicit TF_narzedzia(QWidget *parent = nullptr);

    // ARCHIWUM/Automatyczna of setup.ini, false when missing.
    static bool podaj_czy_wykonac_kopie();

    QTabWidget *zakladki;
    // "Konserwacja"
    QPushButton *B_optymalizacja;
    QPushButton *B_kopia;
    QPushButton *B_odtworzenie;
    QCheckBox *CBOX_kopia;
    QPushButton *B_zamknij;
    // "Użytkownik systemu"
    QCheckBox *CheckBox1;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *SpeedButton1;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QPushButton *B_test;
    QPushButton *B_zapisz;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void optymalizacja();
    void zmiana_kopii(bool zaznaczone);
    void wypelnij_polaczenie();
    void przelacz_lokalne(bool zaznaczone);
    void wybierz_baze();
    void test_polaczenia();
    void sprawdz_polaczenie();
    void zapisz();
};

} // namespace kalvora::database
