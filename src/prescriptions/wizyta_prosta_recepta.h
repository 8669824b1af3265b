// The printouts of a visit's drugs with the data they print: the prescription, whose preparation
// draws its number from the pools, and the dosage sheet. Never shown; the drugs window prints them.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared.h"
#include "platform/report/rowsource.h"
#include "prescriptions/losowanie_numeru.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kalvora::report
{
class Report;
}

namespace kalvora::prescriptions
{

// A bar code's digits followed by their check digit (weights 7, 9, 1, 3 from the first digit, the
// weighted sum modulo 10); empty when the text is empty or holds anything but digits.
QString z_cyfra_kontrolna(const QString &cyfry);

// One object serves every printout of a window: its statements stay prepared, and each printout reads
// the data again.
class TF_wizyta_prosta_recepta : public QObject
{
    Q_OBJECT
public:
    explicit TF_wizyta_prosta_recepta(QObject *parent = nullptr);
    ~TF_wizyta_prosta_recepta() override;

    // Opens the patient and the visit's drugs marked for printing (DRUK = 1) and sets up the PESEL
    // code; true when there is a drug to print. A failure is already logged and shown.
    bool zaladuj_dane(int wizyta);
    // Shows or hides the PESEL code as KONFIGURACJA_RECEPTY says; the argument is not used.
    bool rodzaj_recepty(int typ);
    // Shrinks the patient block's font for long data.
    void sprawdz_wymiary();

    // Draws the prescription's number (committed at once, so no other desk can draw it) and lays the
    // prescription out. False after a failure already logged and shown; ID_RECEPTA then still names a
    // number drawn before the failure, which the caller gives back.
    bool przygotuj_recepte(report::PreparedReport &strony);
    // Lays the dosage sheet out; it draws no number.
    bool przygotuj_dawkowanie(report::PreparedReport &strony);

    int WIZYTA_ID = 0;
    int RECEPTA_ID = 0;
    // The number drawn by the last preparation of the prescription (0 and empty before one).
    int ID_RECEPTA = 0;
    QString NUMER;

    db::Transaction tran_leki;
    db::DataSet p_pacjent;
    db::DataSet p_leki;
    db::DataSet p_kalvora;
    db::DataSet p_lekarz;
    db::DataSet p_kalvora_rec_a;
    // KONFIGURACJA_RECEPTY, read again for every printout.
    db::DataSet p_konfiguracja;
    // The number is drawn and committed in a transaction of its own, apart from the lists printed: on
    // a connection of its own while the rest of the prescription is prepared, or on the program's one
    // when that connection cannot be opened.
    db::Transaction tran_numer;
    db::Statement p_nr_recepty;
    std::unique_ptr<LosowanieNumeru> losowanie;

    std::unique_ptr<report::Report> frxReport1;
    std::unique_ptr<report::Report> rap_dawkowanie;

private:
    // Reads the data sets, then asks `numer` for the prescription's number (none for the dosage sheet)
    // and lays the printout out.
    bool przygotuj(report::Report &wydruk, report::PreparedReport &strony,
                   const std::function<bool()> &numer);
    // Whether prescriptions are numbered; shows or hides the number's bar code accordingly.
    bool numerowane();
    // The number drawn on the program's connection.
    bool wylosuj_numer();
    // The number drawn on the drawing connection; falls back to wylosuj_numer without that connection.
    bool odbierz_numer();
    // Waits for the drawn number's commit; false (shown and logged) when it is not recorded as issued.
    bool dokoncz_zapis();
    bool odebrany_ = false;
    // WARTOSC of the settings' rows for `obiekt`: the first such row's, or the last's; empty when none.
    enum class Wiersz { Pierwszy, Ostatni };
    QString ustawienie(int obiekt, Wiersz ktory);
    // The current row of an open data set with one computed column more.
    static report::MemoryRows z_polem(db::DataSet &zbior, const QString &pole, const QString &wartosc);
};

} // namespace kalvora::prescriptions
