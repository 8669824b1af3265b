/*
 * Paints prepared pages through Qt's PDF writer and saves the result to disk. exportPdf paints
 * into memory, has withDocumentInfo add the document properties, and hands the bytes to saveFile,
 * so a failure in the first two steps leaves the target file untouched. Painting one report is
 * painting a list of one.
 */
#include "platform/report/pdfexport.h"

#include "platform/report/pdfinfo.h"
#include "platform/report/render.h"
#include "platform/report/units.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace kalvora::report
{

QPageLayout pageLayoutFor(const PageSetup &page)
{
    // Landscape sheets are a portrait size turned, so a printer feeds its usual paper.
    const QSizeF size = page.sizeMm;
    // A 297 x 210 mm page becomes 210 x 297 turned to landscape; a square one stays portrait.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool writePdf(const PreparedReport &report, QIODevice &device, const QString &title,
              const PdfProgress &progress)
{
    const PreparedReport *const one[] = {&report};
    return writePdf(one, device, title, progress);
}

bool writePdf(std::span<const PreparedReport *const> reports, QIODevice &device, const QString &title,
              const PdfProgress &progress)
{
    // The first report's paper is used below, so an empty list has to stop here.
    if (reports.empty())
        return false;
    // Counted by the same rule as the loop below, so progress ends at its total: reports of 3, 0
    // and 2 pages give 6.
    int total = 0;
    for (const PreparedReport *report : reports)
        total += std::max(1, report->pageCount());
    QPdfWriter writer(&device);
    writer.setResolution(int(kLayoutDpi));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Kalvora"));
    writer.setPageLayout(pageLayoutFor(reports.front()->page));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    useMillimetres(painter, writer);
    int written = 0;
    for (const PreparedReport *report : reports) {
        for (int i = 0; i < std::max(1, report->pageCount()); ++i) {
            // The writer opens with its first page, so only later ones need newPage(); calling it
            // at once would put a blank page in front.
            if (written > 0)
                writer.newPage();
            if (i < report->pageCount())
                paintPage(painter, report->pages[i], Target::Paper);
            ++written;
            if (progress)
                progress(written, total);
        }
    }
    return painter.end();
}

bool exportPdf(const PreparedReport &report, const QString &path, const PdfProperties &properties,
               QString *error, const PdfProgress &progress)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QBuffer raw;
    raw.open(QIODevice::WriteOnly);
    if (!writePdf(report, raw, properties.title, progress))
        return fail(QStringLiteral("Nie można utworzyć dokumentu PDF."));

    QByteArray finished;
    QString why;
    if (!withDocumentInfo(raw.data(), properties, finished, why))
        return fail(why);

    return saveFile(path, finished, error);
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The old file stays until the new one is complete.
    QSaveFile file(path);
    // commit() is reached only after a full write; otherwise the temporary file is dropped when
    // the QSaveFile goes out of scope.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace kalvora::report
