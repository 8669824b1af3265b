// The export of every patient's visit history to PDF files in one folder ("PDF/KOWALSKI_JAN_wizyty.pdf"),
// in the order of the patient list. Patients with the same name get files of their own: the second and
// later ones end in "_2", "_3", ... before ".pdf".
#pragma once

#include "administration/postep.h"
#include "platform/report/pdfbatch.h"

#include <QString>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::administration
{

struct WynikEksportuPdf {
    bool ok = true;
    int plikow = 0; // files written
    int stron = 0;  // pages in them
    QString powod;  // why the export stopped
};

// Writes the files into `katalog` (made when missing); stops at the first file that cannot be written.
// A patient whose visits cannot be read is passed over, logged in error.txt. The files are written in
// batches of `partia`, each batch's fonts embedded once.
WynikEksportuPdf eksportuj_pdf(db::Connection &baza, const QString &katalog, const Postep &postep,
                               const report::PdfBatchLimits &partia = {});

} // namespace kalvora::administration
