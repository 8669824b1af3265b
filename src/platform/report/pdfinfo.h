// The document properties of a finished PDF, appended to what Qt wrote (its writer
// sets only the title and creator).
#pragma once

#include "platform/report/pdfexport.h"

#include <QByteArray>
#include <QString>

namespace kalvora::report
{

// The same document with its Info dictionary set; false with the reason when
// the input cannot be read as a PDF.
bool withDocumentInfo(const QByteArray &pdf, const PdfProperties &properties, QByteArray &out,
                      QString &error);

} // namespace kalvora::report
