#include "platform/report/pdfexport.h"

#include "platform/report/pdfinfo.h"
#include "platform/report/render.h"
#include "platform/report/units.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kalvora::report
{

QPageLayout pageLayoutFor(const PageSetup &page)
{
    // Landscape sheets are a portrait size turned, so a printer feeds its usual paper.
    const QSizeF size = page.sizeMm;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool writePdf(const PreparedReport &report, QIODevice &device, const QString &title,
              const PdfProgress &progress)
{
    QPdfWriter writer(&device);
    writer.setResolution(int(kLayoutDpi));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Kalvora"));
    writer.setPageLayout(pageLayoutFor(report.page));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    useMillimetres(painter, writer);
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, report.pages[i], Target::Paper);
        if (progress)
            progress(i + 1, report.pageCount());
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

    // The old file stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(finished) != finished.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace kalvora::report
