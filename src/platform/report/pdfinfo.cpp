#include "platform/report/pdfinfo.h"

// qpdf 11 otherwise warns about its transition from PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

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

bool withDocumentInfo(const QByteArray &pdf, const PdfProperties &properties, QByteArray &out, QString &error)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = document.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        setInfo(info, "/Title", properties.title);
        setInfo(info, "/Subject", properties.subject);
        setInfo(info, "/Author", properties.author);
        setInfo(info, "/Producer", properties.producer);
        setInfo(info, "/Creator", properties.creator);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        out = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace kalvora::report
