// PDF export of prepared pages without a dialog, with the document properties
// (title, subject, author, producer, creator) set; no restrictions, no outline.
#pragma once

#include "platform/report/prepared.h"

#include <QString>
#include <functional>

class QIODevice;

namespace kalvora::report
{

struct PdfProperties {
    QString title;
    QString subject;
    QString author;
    QString producer;
    QString creator;
};

// Told after each page is written (pages done, pages in all), for a progress bar.
using PdfProgress = std::function<void(int, int)>;

// Writes the pages as Qt paints them, nothing else (the raw PDF).
bool writePdf(const PreparedReport &report, QIODevice &device, const QString &title = {},
              const PdfProgress &progress = {});

// Replaces the file only when the whole document was written; an existing file
// is overwritten. Answers false (with the reason in *error) when it cannot be.
bool exportPdf(const PreparedReport &report, const QString &path, const PdfProperties &properties,
               QString *error = nullptr, const PdfProgress &progress = {});

} // namespace kalvora::report
