// Patients' visit histories laid out for PDF files: the "Export PDF" of the patient list writes one
// through zapisz_historie_wizyt, the bulk export of the configuration window prepares many with one
// HistoriaWizyt; each patient is read in a read-only snapshot of its own.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::report
{
class Report;
struct PreparedReport;
struct PdfProperties;
} // namespace kalvora::report

namespace kalvora::reports
{

// The PDF file of a patient's visit history inside `folder`: NAZWISKO_IMIE_wizyty.pdf with every
// character that could leave the folder or that a file name cannot hold replaced by '_'.
QString plik_pdf_wizyt(const QString &folder, const QString &nazwisko, const QString &imie);

struct OpcjeHistorii {
    // The date printed as "Data wystawienia"; the current time when unset.
    std::function<QDateTime()> zegar;
    // Told after each step (steps done, steps in all): reading, then every page written.
    std::function<void(int, int)> postep;
};

// Why a history was not written. A database failure names the data set that failed, as the error log
// names it; any other failure (the printout, the file) is the file's, and its reason names the file.
struct BladHistorii {
    bool bladBazy = false;
    QString zbior;
    QString powod;
};

// A patient's visits (:PACJENT, any STAN), oldest first: the history prints them, the visit window
// steps through them.
extern const QString select_wizyt_pacjenta;

// Why the file `plik` could not be written.
BladHistorii bladPliku(const QString &plik, const QString &powod);

// The document properties of a history file.
report::PdfProperties wlasciwosci_historii();

// The printouts of many patients, one after another, over data sets and a template made once: the
// statements are prepared for the first patient and only reopened for the others.
class HistoriaWizyt
{
public:
    // `zegar` gives the date printed as "Data wystawienia"; the current time when unset.
    explicit HistoriaWizyt(db::Connection &baza, std::function<QDateTime()> zegar = {});
    ~HistoriaWizyt();
    HistoriaWizyt(const HistoriaWizyt &) = delete;
    HistoriaWizyt &operator=(const HistoriaWizyt &) = delete;

    // Lays out every visit of the patient `idPacjenta` (any STAN, oldest first) with its check,
    // diagnoses, drugs and documents into *strony, for the file `plik` (a failure of the printout is
    // that file's). Nothing on success; the failure and its reason otherwise. Throws nothing.
    std::optional<BladHistorii> przygotuj(int idPacjenta, const QString &plik,
                                          report::PreparedReport &strony);

private:
    struct Zbiory;
    std::unique_ptr<Zbiory> zbiory_;
    std::unique_ptr<report::Report> wydruk_;
};

// Writes every visit of the patient `idPacjenta` (any STAN, oldest first) with its check, diagnoses,
// drugs and documents to `plik`, replacing an existing file only once the new one is complete. The
// folder must exist. Nothing on success; the failure and its reason otherwise. Throws nothing.
std::optional<BladHistorii> zapisz_historie_wizyt(db::Connection &baza, int idPacjenta, const QString &plik,
                                                  const OpcjeHistorii &opcje = {});

} // namespace kalvora::reports
