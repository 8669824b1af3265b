// Whether a PDF file is complete and sound on its own: the qpdf command's check when it is installed,
// otherwise the same walk through libqpdf (every object read, every stream decoded).
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::test
{

// What is wrong with the file; empty for a sound one.
QStringList pdfDefects(const QString &path);

} // namespace kalvora::test
