// One patient's visit history written to a PDF file: the "Export PDF" of the patient list and the bulk
// export of the configuration window both write it through this, reading in a transaction of its own.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace kalvora::db
{
class Connection;
}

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

// Writes every visit of the patient `idPacjenta` (any STAN, oldest first) with its check, diagnoses,
// drugs and documents to `plik`, replacing an existing file only once the new one is complete. The
// folder must exist. Nothing on success; the failure and its reason otherwise. Throws nothing.
std::optional<BladHistorii> zapisz_historie_wizyt(db::Connection &baza, int idPacjenta, const QString &plik,
                                                  const OpcjeHistorii &opcje = {});

} // namespace kalvora::reports
