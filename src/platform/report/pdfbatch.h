// Many small documents written as PDF files of their own: a batch of them is painted through one PDF
// writer, so that each font is embedded once a batch rather than once a file, then cut into the files.
// The cutting and writing of one batch goes on beside the caller preparing the next.
#pragma once

#include "platform/report/pdfexport.h"
#include "platform/report/prepared.h"

#include <QString>
#include <future>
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
    // Waits for a batch still being written.
    ~PdfBatchWriter();
    PdfBatchWriter(const PdfBatchWriter &) = delete;
    PdfBatchWriter &operator=(const PdfBatchWriter &) = delete;

    // Queues the document for the file at `path` (its folder must exist). A batch of another paper is
    // started first, a full one after. False when a file of a batch written earlier could not be.
    bool add(PreparedReport document, const QString &path);
    // Writes the queued documents, each to its file, in the order they were queued, and waits until
    // every batch is written; stops at the first file that cannot be written, leaving the files before
    // it written and nothing of the others. Documents still queued when the writer goes are dropped.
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
    // The files a painted batch is cut into, from its first page.
    struct Cut {
        QString path;
        int first = 0;
        int pages = 0;
    };
    struct Written {
        int files = 0;
        int pages = 0;
        QString failedPath; // empty when every file was written
        QString error;
    };

    bool fail(const QString &path, const QString &why);
    // Paints the queue into one PDF and has it cut and written beside the caller.
    bool startBatch();
    // Waits for the batch being written; false when one of its files could not be.
    bool finishWriting();
    static Written cutAndSave(QByteArray whole, std::vector<Cut> cuts, PdfProperties properties);

    PdfProperties properties_;
    PdfBatchLimits limits_;
    std::vector<Queued> queue_;
    int queuedPages_ = 0;
    std::future<Written> writing_;
    int filesWritten_ = 0;
    int pagesWritten_ = 0;
    QString failedPath_;
    QString error_;
};

} // namespace kalvora::report
