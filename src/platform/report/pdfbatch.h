// Many small documents written as PDF files of their own: a batch of them is painted through one PDF
// writer, so that each font is embedded once a batch rather than once a file, then cut into the files.
#pragma once

#include "platform/report/pdfexport.h"
#include "platform/report/prepared.h"

#include <QString>
#include <vector>

namespace kalvora::report
{

// A batch is written once it holds this many documents or pages, so memory stays bounded.
struct PdfBatchLimits {
    int documents = 64;
    int pages = 300;
};

class PdfBatchWriter
{
public:
    explicit PdfBatchWriter(PdfProperties properties, PdfBatchLimits limits = {});

    // Queues the document for the file at `path` (its folder must exist). A batch of another paper is
    // written first, a full one after. False when a file of a batch written then could not be.
    bool add(PreparedReport document, const QString &path);
    // Writes the queued documents, each to its file, in the order they were queued; stops at the first
    // file that cannot be written, leaving the files before it written and nothing of the others. The
    // documents still queued when the writer goes are dropped.
    bool flush();

    int filesWritten() const { return filesWritten_; }
    int pagesWritten() const { return pagesWritten_; }
    // After a false answer: the file that could not be written, and why.
    const QString &failedPath() const { return failedPath_; }
    const QString &error() const { return error_; }

private:
    struct Queued {
        PreparedReport document;
        QString path;
    };

    bool fail(const QString &path, const QString &why);
    bool writeBatch();

    PdfProperties properties_;
    PdfBatchLimits limits_;
    std::vector<Queued> queue_;
    int queuedPages_ = 0;
    int filesWritten_ = 0;
    int pagesWritten_ = 0;
    QString failedPath_;
    QString error_;
};

} // namespace kalvora::report
