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

PdfBatchWriter::~PdfBatchWriter()
{
    if (writing_.valid())
        writing_.wait();
}

bool PdfBatchWriter::add(PreparedReport document, const QString &path)
{
    // One PDF writer has one paper for all its pages.
    if (!queue_.empty() && queue_.front().document.page.sizeMm != document.page.sizeMm && !startBatch())
        return false;
    queuedPages_ += pagesOf(document);
    queue_.push_back({std::move(document), path});
    if (int(queue_.size()) >= limits_.documents || queuedPages_ >= limits_.pages)
        return startBatch();
    return true;
}

bool PdfBatchWriter::flush()
{
    return startBatch() && finishWriting();
}

bool PdfBatchWriter::fail(const QString &path, const QString &why)
{
    failedPath_ = path;
    error_ = why;
    return false;
}

bool PdfBatchWriter::startBatch()
{
    // Batches are written in order: the one before is done first, and when it failed this one goes.
    const bool before = finishWriting();
    std::vector<Queued> queue = std::move(queue_);
    queue_.clear();
    queuedPages_ = 0;
    if (!before || queue.empty())
        return before;

    std::vector<const PreparedReport *> documents;
    std::vector<Cut> cuts;
    int first = 0;
    for (const Queued &queued : queue) {
        documents.push_back(&queued.document);
        cuts.push_back({queued.path, first, pagesOf(queued.document)});
        first += cuts.back().pages;
    }
    // Painting goes through Qt's fonts and text layouts, so it stays on this thread. A failure before
    // the cut is the first file's: none of the batch is written.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    try {
        if (!writePdf(documents, whole, properties_.title))
            return fail(queue.front().path, QStringLiteral("Nie można utworzyć dokumentu PDF."));
    } catch (const std::exception &e) {
        return fail(queue.front().path, QString::fromLocal8Bit(e.what()));
    }
    writing_ = std::async(std::launch::async, cutAndSave, whole.data(), std::move(cuts), properties_);
    return true;
}

bool PdfBatchWriter::finishWriting()
{
    if (!writing_.valid())
        return failedPath_.isEmpty();
    const Written written = writing_.get();
    filesWritten_ += written.files;
    pagesWritten_ += written.pages;
    if (!written.failedPath.isEmpty())
        return fail(written.failedPath, written.error);
    return true;
}

PdfBatchWriter::Written PdfBatchWriter::cutAndSave(QByteArray whole, std::vector<Cut> cuts,
                                                   PdfProperties properties)
{
    Written written;
    QString why;
    PdfSplitter splitter;
    if (!splitter.open(whole, why)) {
        written.failedPath = cuts.front().path;
        written.error = why;
        return written;
    }
    for (const Cut &cut : cuts) {
        QByteArray file;
        if (!splitter.extract(cut.first, cut.pages, properties, file, why) ||
            !saveFile(cut.path, file, &why)) {
            written.failedPath = cut.path;
            written.error = why;
            return written;
        }
        ++written.files;
        written.pages += cut.pages;
    }
    return written;
}

} // namespace kalvora::report
