// The small dialog of the first start that names the first member of staff: surname, first name,
// login and the password typed twice.
#pragma once

#include "database/first_start.h"

#include <QDialog>

class QLineEdit;
class QAction;

namespace kalvora::database
{

class TF_pierwsze_konto : public QDialog
{
    Q_OBJECT
public:
    explicit TF_pierwsze_konto(QWidget *parent = nullptr);

    // What was typed (the password from the first of its two fields).
    FirstAccount konto() const;

    QLineEdit *E_nazwisko;
    QLineEdit *E_imie;
    QLineEdit *E_login;
    QLineEdit *E_haslo;
    QLineEdit *E_haslo2;
    QAction *A_zapisz;
    QAction *A_Anuluj;

private:
    void zapisz();
};

} // namespace kalvora::database
