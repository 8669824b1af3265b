/*
 * Collects the defects of a PDF as a list of messages, where an empty list means none were found.
 * The qpdf command does the work when it is on the PATH; otherwise libqpdf walks the file in this
 * process.
 */
#include "support/pdf_check.h"

// Must stand before the first qpdf header, since those headers read it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace kalvora::test
{

namespace
{

QStringList checkedByCommand(const QString &qpdf, const QString &path)
{
    QProcess check;
    // Warnings and errors go to stderr, so both channels are merged into one report.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(qpdf, {QStringLiteral("--check"), path});
    if (!check.waitForFinished(60000))
        return {QStringLiteral("qpdf --check did not finish")};
    // qpdf leaves with a code other than 0 for warnings too, so a file it merely had to repair
    // counts as defective.
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
        return {};
    return QString::fromLocal8Bit(check.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList checkedByLibrary(const QString &path)
{
    QStringList defects;
    try {
        QPDF pdf;
        // Keeps warnings off stderr; getWarnings() below still returns them.
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        if (!pdf.getRoot().isDictionary() || pdf.getRoot().getKey("/Type").getName() != "/Catalog")
            defects << QStringLiteral("no document catalog");
        if (QPDFPageDocumentHelper(pdf).getAllPages().empty())
            defects << QStringLiteral("no pages");
        for (QPDFObjectHandle object : pdf.getAllObjects()) {
            if (!object.isStream())
                continue;
            // The decoded bytes are thrown away; only whether decoding succeeds matters.
            Pl_Discard discard;
            if (!object.pipeStreamData(&discard, nullptr, 0, qpdf_dl_all))
                defects << QStringLiteral("stream %1 cannot be decoded").arg(object.getObjectID());
        }
        // A damaged cross-reference table or a broken object is read past with a warning.
        for (const QPDFExc &warning : pdf.getWarnings())
            defects << QString::fromStdString(warning.what());
    } catch (const std::exception &e) {
        // An exception ends the walk, but the defects found before it are kept.
        defects << QString::fromLocal8Bit(e.what());
    }
    return defects;
}

} // namespace

QStringList pdfDefects(const QString &path)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    return qpdf.isEmpty() ? checkedByLibrary(path) : checkedByCommand(qpdf, path);
}

} // namespace kalvora::test
