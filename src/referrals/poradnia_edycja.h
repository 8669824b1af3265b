// The small dialog that adds one name to a dictionary of the referral editors: a specialist clinic, a
// hospital ward or a laboratory test, under a key drawn when the dialog is loaded.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::referrals
{

class TF_poradnia : public QDialog
{
    Q_OBJECT
public:
    // The procedure's name parameter holds this many characters.
    static constexpr int najdluzszaNazwa = 50;

    explicit TF_poradnia(QWidget *parent = nullptr);

    // co: 1 clinic, 2 ward, 3 laboratory test. Draws the new entry's key into NOWY_ID and sets the
    // heading; false for another task or when no key could be drawn (already logged and shown).
    bool zaladuj_dane(qint16 co, int ID);

    qint16 ZADANIE = 0;
    int NOWY_ID = 0;

    QLabel *L_naglowek = nullptr;
    QLineEdit *Edit1 = nullptr;
    // Says so when a name would grow past what the dictionary holds.
    QLabel *L_uwaga = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    // Closes with OK once the name is stored, with Abort when the procedure failed.
    void A_zapisz();
    void A_Anuluj();

    // The dialog's result when the name could not be stored.
    static constexpr int Abort = 3;

protected:
    void showEvent(QShowEvent *event) override;

private:
    widgets::ActionList *akcje = nullptr;
};

} // namespace kalvora::referrals
