// Reads back what a report wrote: the words of a PDF with their positions in
// millimetres, its properties and fonts, pages rendered and their bar codes.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace Poppler
{
class Document;
}

namespace kalvora::test
{

struct Word {
    QString text;
    QRectF boxMm;
};

class PdfReader
{
public:
    explicit PdfReader(const QString &path);
    ~PdfReader();

    bool isOpen() const { return document_ != nullptr; }
    int pageCount() const;
    QVector<Word> words(int page) const;
    // The page's words joined with spaces, lines by newlines.
    QString text(int page) const;
    QString info(const QString &key) const;
    QStringList embeddedFonts() const;
    QStringList fonts() const;
    bool hasOutline() const;
    bool isEncrypted() const;
    QImage render(int page, qreal dpi) const;
    QSizeF pageSizeMm(int page) const;

private:
    std::unique_ptr<Poppler::Document> document_;
};

// The first word equal to text on the page, or nullptr.
const Word *findWord(const QVector<Word> &words, const QString &text);

// The page sizes the pdfinfo command reads from a file, in millimetres (a failure is the test's).
QVector<QSizeF> pdfinfoPageSizes(const QString &path);

// Every Interleaved 2 of 5 code zbar finds in the image.
QStringList decodeBarcodes(const QImage &image);

// Every Code 128 code zbar finds in the image.
QStringList decodeCode128(const QImage &image);

} // namespace kalvora::test
