// The main window: large buttons leading to the visits, the appointment book, the configuration, the
// tools and the end of the program; the first three ask for a login first.
#pragma once

#include <QWidget>

class QLabel;

namespace kalvora::widgets
{
class SmoothButton;
}

namespace kalvora::app
{

class TF_MG : public QWidget
{
    Q_OBJECT
public:
    explicit TF_MG(QWidget *parent = nullptr);

    widgets::SmoothButton *AdvSmoothButton6 = nullptr; // "Przejdź do wizyty"
    widgets::SmoothButton *AdvSmoothButton1 = nullptr; // "Konfiguracja"
    widgets::SmoothButton *AdvSmoothButton2 = nullptr; // "Narzędzia"
    widgets::SmoothButton *AdvSmoothButton3 = nullptr; // "Koniec"
    widgets::SmoothButton *B_terminarz = nullptr;      // "Terminarz", F4
    // Who is logged in ("Zalogowany: ..."), or "Nikt nie jest zalogowany".
    QLabel *L_zalogowany = nullptr;

    // Shows the login dialog modally; true when somebody logged in.
    bool pokaz_logowanie();

protected:
    // Makes the backup copy first when setup.ini asks for it; closes whatever its result.
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void przejdz_do_wizyty();
    void konfiguracja();
    void narzedzia();
    void terminarz();
    bool zalogowany() const;
    void pokaz_zalogowanego();
};

// The one main window while the program runs.
extern TF_MG *F_MG;

} // namespace kalvora::app
