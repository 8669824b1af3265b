// PDF export of prepared pages without a dialog, with the document properties
// (title, subject, author, producer, creator) set; no restrictions, no outline.
#pragma once

#include "platform/report/pdf_properties.h"
#include "platform/report/prepared.h"

#include <QString>
#include <functional>
#include <span>

class QIODevice;

namespace kalvora::report
{

// Told after each page is written (pages done, pages in all), for a progress bar.
using PdfProgress = std::function<void(int, int)>;

// Writes the pages as Qt paints them, nothing else (the raw PDF).
bool writePdf(const PreparedReport &report, QIODevice &device, const QString &title = {},
              const PdfProgress &progress = {});
// The pages of several reports one after another in one document, on the first one's paper; a report
// without pages takes one blank page, so that each report's pages are where their counts say.
bool writePdf(std::span<const PreparedReport *const> reports, QIODevice &device, const QString &title = {},
              const PdfProgress &progress = {});

// Replaces the file only when the whole document was written; an existing file
// is overwritten. Answers false (with the reason in *error) when it cannot be.
bool exportPdf(const PreparedReport &report, const QString &path, const PdfProperties &properties,
               QString *error = nullptr, const PdfProgress &progress = {});

// Writes the bytes to the file under a temporary name, then puts it in place of an
// existing one: a file that cannot be written never stays half-written under its name.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace kalvora::report
