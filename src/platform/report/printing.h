// Printing prepared pages through the print dialog onto a named printer
// ("Default" is the system's default). Whatever printer or file the user picks
// there, the pages go on the report's own paper size and orientation. The whole
// print and the dialog step alone are replaceable for tests.
#pragma once

#include "platform/report/prepared.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace kalvora::report
{

inline const QString kDefaultPrinter = QStringLiteral("Default");

struct PrintRequest {
    QString printerName = kDefaultPrinter;
    QString documentName;
    bool showDialog = true;
    QWidget *parent = nullptr;
};

// Answers whether the pages went to the printer (false: cancelled or failed).
using PrintHandler = std::function<bool(const PreparedReport &, const PrintRequest &)>;

bool print(const PreparedReport &report, const PrintRequest &request = {});

// Replaces how print() reaches a printer; an empty handler brings back the
// print dialog. Answers the handler it replaced.
PrintHandler setPrintHandler(PrintHandler handler);

// The dialog-free handler for tests and batch runs: prints to a PDF file, and
// remembers the request it got.
PrintHandler printToPdfFile(const QString &path, PrintRequest *lastRequest = nullptr);

// The print dialog over a set-up printer: the user may pick another printer or
// "Print to File", a page range and copies there, and the dialog may put its own
// paper on the printer. Answers whether the user chose to print.
using PrintDialogHandler = std::function<bool(QPrinter &, const PrintRequest &, int pageCount)>;

// The system's print dialog, modal over request.parent.
bool showPrintDialog(QPrinter &printer, const PrintRequest &request, int pageCount);

// Replaces the dialog step of print() (with no print handler installed); an
// empty handler brings back the real dialog. Answers the handler it replaced.
PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler);

// The printer a request names, set up for the report's paper.
void setUpPrinter(QPrinter &printer, const PreparedReport &report, const PrintRequest &request);
// Paints pages first..last (1-based, 0 for all) onto a set-up printer, putting
// the report's paper size and orientation on it first (a dialog may have changed
// them).
bool printOn(QPrinter &printer, const PreparedReport &report, int firstPage = 0, int lastPage = 0);

} // namespace kalvora::report
