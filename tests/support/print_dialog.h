// Printing as a user does: the system's print dialog opens over the printout, the user picks "Print to
// File" with a file name and presses Print. The dialog puts its own paper on the printer as it does for
// a person; nothing reaches a real printer.
#pragma once

#include "platform/report/printing.h"
#include "support/gui.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kalvora::test
{

// Installs the dialog step for as long as it lives; `accepted` tells whether the dialog was shown.
class PrintDialogToFile
{
public:
    explicit PrintDialogToFile(const QString &path)
    {
        previous_ = report::setPrintDialogHandler(
            [this, path](QPrinter &printer, const report::PrintRequest &request, int pageCount) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                shown_ = whenModal<QPrintDialog>([](QPrintDialog &dialog) { dialog.accept(); });
                return report::showPrintDialog(printer, request, pageCount);
            });
    }
    ~PrintDialogToFile() { report::setPrintDialogHandler(std::move(previous_)); }
    PrintDialogToFile(const PrintDialogToFile &) = delete;
    PrintDialogToFile &operator=(const PrintDialogToFile &) = delete;

    bool shown() const { return shown_ && *shown_; }

private:
    report::PrintDialogHandler previous_;
    std::shared_ptr<bool> shown_;
};

} // namespace kalvora::test
