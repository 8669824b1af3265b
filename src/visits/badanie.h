// TF_badanie "Wizyta", the doctor's desk during a visit: the visit card of the viewed visit, the
// patient's earlier visits, a new visit, the editors of the open visit, copying and printing.
#pragma once

#include "core/weryfikacja_ubezpieczenia.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/karta_wizyty.h"

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QToolButton;

namespace kalvora::report
{
class PreviewWidget;
}

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::visits
{

using core::OsobaEwus;

class TF_badanie : public QDialog
{
    Q_OBJECT
public:
    // The pause after each history move, in which presses of the keys are swallowed; 700 ms.
    using Pauza = std::function<void(int ms)>;
    static Pauza ustaw_pauze(Pauza pauza);
    static constexpr int pauza_historii_ms = 700;

    explicit TF_badanie(QWidget *parent = nullptr);
    ~TF_badanie() override;

    // Loads the window for a patient: the newest visit on the card, the open visit remembered.
    bool zaladuj_dane(int ID_pacjent);

    // Reloads the card's data sets for the viewed visit and shows the card.
    void pokaz_karte_wizyty();

    // The viewed visit (0 when the patient has none), its patient and PESEL.
    int biezaca_wizyta() const;
    int biezacy_pacjent() const;
    QString biezacy_pesel() const;

    // Starts the insurance check (core/okna.h), as SpeedButton1 and "Nowa wizyta" do: it is given
    // osoba, the viewed visit's PESEL and patient, NOWA_WIZYTA and karta.IBT_ewus for its row, and
    // its outcome comes back to zastosuj_weryfikacje. Not installed: no check is made.
    void uruchom_weryfikacje();

    // The loaded patient, the patient's open visit (NOWA_WIZYTA, 0 when there is none), the practice's
    // eWUŚ account and the visit card. The window's parts are found by their object names, the
    // members' names.
    int pacjent() const { return PACJENT_ID; }
    int otwarta_wizyta() const { return NOWA_WIZYTA; }
    const OsobaEwus &konto_ewus() const { return osoba; }
    reports::KartaWizyty &karta_wizyty() { return karta; }

    // Whether the history actions are suspended (during a move and its pause).
    bool historia_wstrzymana() const { return wstrzymane; }

private:
    int PACJENT_ID = 0;
    // The patient's open visit, 0 when there is none.
    int NOWA_WIZYTA = 0;
    OsobaEwus osoba;

    db::Transaction tr_wizyty;
    db::DataSet p_wizyty;
    // The card of the viewed visit and its data sets (p_wizyta, p_rozpoznanie, ..., IBT_ewus).
    reports::KartaWizyty karta;
    db::Transaction TR_dopisanie;
    db::Statement p_dodaj;

    widgets::ActionList *akcje = nullptr;
    QAction *A_nowa_wizyta = nullptr;
    QAction *A_opis = nullptr;
    QAction *A_rozpoznanie = nullptr;
    QAction *A_leki = nullptr;
    QAction *A_skierowania = nullptr;
    QAction *A_poprzednia = nullptr;
    QAction *A_Next = nullptr;
    QAction *A_last = nullptr;
    QAction *A_P_Opis = nullptr;
    QAction *A_P_rozpoznainie = nullptr;
    QAction *A_P_leki = nullptr;
    QAction *A_Wydruki = nullptr;
    QAction *A_zamknij = nullptr;

    QGroupBox *G_wizyty = nullptr;
    QGroupBox *G_czynnosci = nullptr;
    QGroupBox *G_historia = nullptr;
    QGroupBox *G_kopiuj = nullptr;
    QGroupBox *G_podsumowanie = nullptr;
    widgets::SmoothButton *B_nowa_wizyta = nullptr;
    widgets::SmoothButton *B_Next = nullptr;
    widgets::SmoothButton *B_last = nullptr;
    // The insurance check's button and the state of the open visit's check; the label stays hidden,
    // the button reads it.
    QToolButton *SpeedButton1 = nullptr;
    QLabel *l_ewus = nullptr;
    report::PreviewWidget *frxPreview1 = nullptr;

    // The window's actions: their keys, and the conditions under which they act.
    void zbuduj_akcje();
    void zbuduj_okno();
    QGroupBox *grupa(const QString &tytul, const QString &nazwa);
    widgets::SmoothButton *przycisk(QGroupBox *grupa, QAction *akcja, const QString &nazwa);

    void nowa_wizyta();
    void opis();
    void rozpoznanie();
    void leki();
    void skierowania();
    void poprzednia();
    void nastepna();
    void ostatnia();
    void wydruki();
    void SpeedButton1Click();

    // The three history moves: a suspended action list, the move, the pause, the swallowed input.
    void ruch_w_historii(const std::function<void()> &ruch);
    bool otworz_wizyty_na_ostatniej();
    bool na_koncu() const;
    void ustaw_grupy();
    void przenies(int typ);
    bool przenies_do_wizyty(int idPoprzedniej, int typ);
    void czytaj_ewus();
    void czytaj_osobe();
    void zastosuj_weryfikacje(const core::WynikWeryfikacjiWizyty &wynik);

    bool wstrzymane = false;
};

} // namespace kalvora::visits
