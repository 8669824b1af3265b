/*
 * Sends prepared pages to a QPrinter, either a real printer or a PDF file. print() hands the job
 * to an installed handler if there is one; otherwise it sets up a printer, lets the dialog step
 * change it and paints the chosen pages. Both routes here go through setUpPrinter() and then
 * printOn(). The two handlers are process-wide state, so a replacement stays in force until the
 * next one is set.
 */
#include "platform/report/printing.h"

#include "platform/report/render.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kalvora::report
{

namespace
{

PrintDialogHandler &dialogHandler()
{
    static PrintDialogHandler current;
    return current;
}

bool printWithDialog(const PreparedReport &report, const PrintRequest &request)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, report, request);
    if (request.showDialog) {
        const PrintDialogHandler &dialog = dialogHandler();
        if (!(dialog ? dialog(printer, request, report.pageCount())
                     : showPrintDialog(printer, request, report.pageCount())))
            return false;
    }
    int first = 0;
    int last = 0;
    // Without a chosen range both ends stay 0, which printOn() takes as the whole report.
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    return printOn(printer, report, first, last);
}

PrintHandler &handler()
{
    static PrintHandler current;
    return current;
}

// The report's paper on whatever printer or file was chosen. A custom size such as the prescription's
// 99 x 210 mm is not among a dialog's papers: the dialog puts the printer's default there (Letter or
// A4), and the page would be drawn in a corner of it.
void putPaper(QPrinter &printer, const PreparedReport &report)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(report.page));
}

} // namespace

bool showPrintDialog(QPrinter &printer, const PrintRequest &request, int pageCount)
{
    QPrintDialog dialog(&printer, request.parent);
    // An empty report still gives the dialog a valid range, 1 to 1.
    dialog.setMinMax(1, qMax(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

void setUpPrinter(QPrinter &printer, const PreparedReport &report, const PrintRequest &request)
{
    // Naming a valid printer switches QPrinter to native output, so one already set to write PDF
    // must skip this.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const bool named = !request.printerName.isEmpty() && request.printerName != kDefaultPrinter;
        const QString name = named ? request.printerName : QPrinterInfo::defaultPrinterName();
        // An empty name would switch QPrinter to PDF output, so without a default printer the name
        // is left alone.
        if (!name.isEmpty())
            printer.setPrinterName(name);
    }
    printer.setDocName(request.documentName);
    putPaper(printer, report);
}

bool printOn(QPrinter &printer, const PreparedReport &report, int firstPage, int lastPage)
{
    const int count = report.pageCount();
    // Pages past the end are clamped: of 3 pages, 2 to 9 prints 2 and 3, and 5 to 9 prints page 3
    // alone.
    const int first = firstPage > 0 ? qMin(firstPage, count) : 1;
    const int last = lastPage > 0 ? qMin(lastPage, count) : count;
    if (count == 0)
        return false;
    putPaper(printer, report);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    useMillimetres(painter, printer);
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so three pages take two newPage() calls.
        if (page > first && !printer.newPage())
            return false;
        paintPage(painter, report.pages[page - 1], Target::Paper);
    }
    return painter.end();
}

bool print(const PreparedReport &report, const PrintRequest &request)
{
    if (handler())
        return handler()(report, request);
    return printWithDialog(report, request);
}

PrintHandler setPrintHandler(PrintHandler replacement)
{
    PrintHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler replacement)
{
    PrintDialogHandler previous = std::move(dialogHandler());
    dialogHandler() = std::move(replacement);
    return previous;
}

PrintHandler printToPdfFile(const QString &path, PrintRequest *lastRequest)
{
    // The path is copied, but lastRequest is kept as a bare pointer: its target must outlive the
    // handler.
    return [path, lastRequest](const PreparedReport &report, const PrintRequest &request) {
        if (lastRequest)
            *lastRequest = request;
        QPrinter printer(QPrinter::HighResolution);
        // Comes before setUpPrinter(), which picks a printer by name while the format is still
        // native.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        setUpPrinter(printer, report, request);
        return printOn(printer, report);
    };
}

} // namespace kalvora::report
