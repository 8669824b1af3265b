// The login dialog: a member of staff types a login and password; a right pair runs the post-login
// tasks and closes the dialog, a wrong one only empties the fields.
#pragma once

#include <QDialog>

class QLineEdit;
class QAction;

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
class RoundedPanel;
} // namespace kalvora::widgets

namespace kalvora::app
{

class TF_logowanie : public QDialog
{
    Q_OBJECT
public:
    explicit TF_logowanie(QWidget *parent = nullptr);

    QLineEdit *E_login = nullptr;
    QLineEdit *E_haslo = nullptr;
    QAction *A_zapisz = nullptr;
    QAction *A_Anuluj = nullptr;
    widgets::SmoothButton *B_zaloguj = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    // Esc does what "Anuluj" does.
    void reject() override;

private:
    void zaloguj();
    void anuluj();

    widgets::ActionList *akcje = nullptr;
};

} // namespace kalvora::app
