#include "platform/report/pdfexport.h"

#include "platform/report/render.h"
#include "platform/report/units.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

// qpdf 11 otherwise warns about its transition from PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace kalvora::report
{

namespace
{

void setInfo(QPDFObjectHandle &info, const char *key, const QString &value)
{
    if (value.isNull())
        return;
    info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

} // namespace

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
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray &bytes = raw.data();
        pdf.processMemoryFile(path.toStdString().c_str(), bytes.constData(), size_t(bytes.size()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        setInfo(info, "/Title", properties.title);
        setInfo(info, "/Subject", properties.subject);
        setInfo(info, "/Author", properties.author);
        setInfo(info, "/Producer", properties.producer);
        setInfo(info, "/Creator", properties.creator);
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.write();
        std::unique_ptr<Buffer> out(writer.getBuffer());
        finished = QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }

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
