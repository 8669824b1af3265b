// The exports without a window: "kalvora --export-xml [DIR]" and "kalvora --export-pdf [DIR]", on the
// database setup.ini names, into DIR or the program's XML/ and PDF/ folders, with progress as lines.
#pragma once

#include <QStringList>

class QTextStream;

namespace kalvora::administration
{

// 0 when every file was written, 1 otherwise.
int eksportXmlHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err);
int eksportPdfHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err);

} // namespace kalvora::administration
