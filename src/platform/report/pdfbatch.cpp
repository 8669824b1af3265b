#include "platform/report/pdfbatch.h"

#include "platform/report/pdfinfo.h"

#include <QBuffer>
#include <algorithm>

namespace kalvora::report
{

namespace
{

// A document takes a page even when it has none (the PDF writer always makes one).
int pagesOf(const PreparedReport &document)
{
    return std::max(1, document.pageCount());
}

} // namespace

PdfBatchWriter::PdfBatchWriter(PdfProperties properties, PdfBatchLimits limits)
    : properties_(std::move(properties)), limits_(limits)
{
}

bool PdfBatchWriter::add(PreparedReport document, const QString &path)
{
    // One PDF writer has one paper for all its pages.
    if (!queue_.empty() && queue_.front().document.page.sizeMm != document.page.sizeMm && !flush())
        return false;
    queuedPages_ += pagesOf(document);
    queue_.push_back({std::move(document), path});
    if (int(queue_.size()) >= limits_.documents || queuedPages_ >= limits_.pages)
        return flush();
    return true;
}

bool PdfBatchWriter::flush()
{
    if (queue_.empty())
        return true;
    const bool ok = writeBatch();
    queue_.clear();
    queuedPages_ = 0;
    return ok;
}

bool PdfBatchWriter::fail(const QString &path, const QString &why)
{
    failedPath_ = path;
    error_ = why;
    return false;
}

bool PdfBatchWriter::writeBatch()
{
    std::vector<const PreparedReport *> documents;
    documents.reserve(queue_.size());
    for (const Queued &queued : queue_)
        documents.push_back(&queued.document);
    // A failure before the cut is the first file's: none of the batch is written.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    try {
        if (!writePdf(documents, whole, properties_.title))
            return fail(queue_.front().path, QStringLiteral("Nie można utworzyć dokumentu PDF."));
    } catch (const std::exception &e) {
        return fail(queue_.front().path, QString::fromLocal8Bit(e.what()));
    }
    QString why;
    PdfSplitter splitter;
    if (!splitter.open(whole.data(), why))
        return fail(queue_.front().path, why);

    int first = 0;
    for (const Queued &queued : queue_) {
        const int pages = pagesOf(queued.document);
        QByteArray file;
        if (!splitter.extract(first, pages, properties_, file, why) || !saveFile(queued.path, file, &why))
            return fail(queued.path, why);
        first += pages;
        ++filesWritten_;
        pagesWritten_ += pages;
    }
    return true;
}

} // namespace kalvora::report
