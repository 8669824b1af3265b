// The visit card: a one-page summary of one visit (A5 landscape) with its header, insurance check,
// description, diagnoses, drugs and documents, and the data sets it prints, loaded for one visit.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared.h"
#include "platform/report/rowsource.h"
#include "reports/dataset_rows.h"

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::report
{
class Report;
}

namespace kalvora::reports
{

// The names of the data sets the card's template prints.
namespace zbiory_karty
{
inline const QString wizyta = QStringLiteral("frxDBDataset1");      // p_wizyta: the visit's header
inline const QString rozpoznanie = QStringLiteral("frxDBDataset2"); // p_rozpoznanie
inline const QString leki = QStringLiteral("frxDBDataset_wizyta");  // p_leki_wizyta
inline const QString opis = QStringLiteral("frxDBDataset_opis");    // p_opis: only a stored description
inline const QString ewus = QStringLiteral("dane_ewus");            // p_ewus_dane: the newest check
inline const QString skierowanie = QStringLiteral("frx_skierowanie_karta"); // p_skierowanie_wizyta_karta
inline const QString kalvora = QStringLiteral("ds_p_kalvora_wizyta");       // p_kalvora: the practice's name
} // namespace zbiory_karty

// The headings of the card's lists, printed only over a list that has rows.
namespace naglowki_karty
{
inline const QString opis = QStringLiteral("Wywiad, bad. przedmiotowe, bad. dodatkowe, uwagi, etc.");
inline const QString rozpoznanie = QStringLiteral("Rozpoznanie");
inline const QString leki = QStringLiteral("Leki");
inline const QString druki = QStringLiteral("Druki");
} // namespace naglowki_karty

// The template (frxReport1): A5 landscape, 10 mm margins; the caller adds the data sets.
std::unique_ptr<report::Report> szablon_karty_wizyty();

// The card of one visit with its data sets in transactions of its own on the program's connection:
// the visit window shows and prints it, other printouts and exports use it without the window.
//
//     reports::KartaWizyty karta(core::Baza->IB_Baza);
//     if (karta.zaladuj(idPacjenta, idWizyty))
//         report::exportPdf(karta.przygotuj(), plik, wlasciwosci);
class KartaWizyty : public QObject
{
    Q_OBJECT
public:
    explicit KartaWizyty(db::Connection &baza, QObject *parent = nullptr);
    // Commits whatever transaction of the card is still active.
    ~KartaWizyty() override;

    // Reopens every data set for the visit, each through the query routines: a failure is logged and
    // shown there, and the card then prints what could be read. True when every set opened.
    bool zaladuj(int idPacjenta, int idWizyty);

    // The loaded visit (0 before loading).
    int wizyta() const { return idWizyty_; }

    // The card laid out afresh over the loaded data sets.
    report::PreparedReport przygotuj() const;

    // Prepares the card, shows the print dialog (the print seam) and prints on the printer
    // podaj_drukarke gives for "KARTA"; true when it was printed.
    bool drukuj(QWidget *parent = nullptr) const;

    // Every data set of the card but the insurance check's: read only and read committed, ended and
    // started again at each loading.
    db::Transaction tr_wizyta;
    // The window's transaction for insurance data: a check stores its row here, and reopening
    // p_ewus_dane commits it.
    db::Transaction IBT_ewus;

    db::DataSet p_wizyta;
    db::DataSet p_rozpoznanie;
    db::DataSet p_leki_wizyta;
    db::DataSet p_opis;
    db::DataSet p_ewus_dane;
    db::DataSet p_skierowanie_wizyta_karta;
    db::DataSet p_kalvora;

private:
    void przygotuj_zapytania();

    int idWizyty_ = 0;
    DataSetRows wiersze_wizyta_, wiersze_rozpoznanie_, wiersze_leki_, wiersze_ewus_, wiersze_skierowanie_,
        wiersze_kalvora_;
    // The description copied once from p_opis: the template asks for it several times a preparation,
    // and each reading of the large object would go to the database again.
    report::MemoryRows wiersze_opis_;
    std::unique_ptr<report::Report> frxReport1;
};

} // namespace kalvora::reports
