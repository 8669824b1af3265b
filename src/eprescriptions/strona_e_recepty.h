// The configuration window's page "e-Recepta": the practice's identifiers for the documents (its root
// OID and registry codes, REGON, telephone, address), the logged-in doctor's profession, and this
// desk's settings (the schema folder, the certificate files, the service's address). No password.
#pragma once

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace kalvora::eprescriptions
{

class StronaERecepty : public QWidget
{
public:
    explicit StronaERecepty(QWidget *parent = nullptr);

    // Reads the practice's row, the doctor's and setup.ini's section; false (and the error shown) when
    // the database cannot be read.
    bool zaladuj();
    // "Zapisz": everything in one transaction and setup.ini; a value the documents would refuse is named.
    bool A_zapisz();

private:
    QLineEdit *pole(const char *nazwa, const QString &etykieta, QFormLayout *form);

    QLineEdit *E_oid, *E_ksiega, *E_kod_vii, *E_regon14, *E_telefon, *E_ulica, *E_nr_domu, *E_nr_lokalu,
        *E_kod_pocztowy, *E_miasto;
    QComboBox *CB_zawod;
    QLineEdit *E_schemat, *E_cert_podpisu, *E_cert_tls, *E_ca, *E_adres;
    QSpinBox *SE_limit;
};

} // namespace kalvora::eprescriptions
