/*
 * Reads a finished PDF back with three tools: Poppler for words, fonts, properties and page
 * images, the pdfinfo command for page sizes, and zbar for bar codes. PdfReader loads the document
 * once in its constructor, and its methods answer with an empty value, zero or false when the
 * document did not load. Bar codes are read from an image, such as one made by render(), and both
 * decoders share one scanning routine that differs only in the symbology and the shortest length.
 */
#include "support/pdf_reader.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <poppler/qt6/poppler-qt6.h>
#include <zbar.h>

namespace kalvora::test
{

namespace
{
// A PDF point is 1/72 inch, so a width of 595.28 points becomes 210 mm.
constexpr qreal kPointMm = 25.4 / 72.0;
}

PdfReader::PdfReader(const QString &path) : document_(Poppler::Document::load(path)) {}

// Defined here because the header only declares Poppler::Document, and unique_ptr needs the
// complete type to delete it.
PdfReader::~PdfReader() = default;

int PdfReader::pageCount() const
{
    return document_ ? document_->numPages() : 0;
}

QVector<Word> PdfReader::words(int page) const
{
    QVector<Word> result;
    if (!document_)
        return result;
    // Pages count from 0; an index outside the document gives null and so an empty list.
    const auto p = document_->page(page);
    if (!p)
        return result;
    for (const auto &box : p->textList()) {
        const QRectF b = box->boundingBox();
        result.append({box->text(), QRectF(b.x() * kPointMm, b.y() * kPointMm, b.width() * kPointMm,
                                           b.height() * kPointMm)});
    }
    return result;
}

QString PdfReader::text(int page) const
{
    if (!document_)
        return {};
    const auto p = document_->page(page);
    // A null rectangle asks Poppler for the text of the whole page.
    return p ? p->text(QRectF()) : QString();
}

QString PdfReader::info(const QString &key) const
{
    return document_ ? document_->info(key) : QString();
}

QStringList PdfReader::embeddedFonts() const
{
    QStringList names;
    if (!document_)
        return names;
    for (const auto &f : document_->fonts()) {
        if (f.isEmbedded())
            names.append(f.name());
    }
    return names;
}

QStringList PdfReader::fonts() const
{
    QStringList names;
    if (!document_)
        return names;
    for (const auto &f : document_->fonts())
        names.append(f.name());
    return names;
}

bool PdfReader::hasOutline() const
{
    return document_ && !document_->outline().isEmpty();
}

bool PdfReader::isEncrypted() const
{
    return document_ && document_->isEncrypted();
}

QImage PdfReader::render(int page, qreal dpi) const
{
    if (!document_)
        return {};
    const auto p = document_->page(page);
    return p ? p->renderToImage(dpi, dpi) : QImage();
}

QSizeF PdfReader::pageSizeMm(int page) const
{
    if (!document_)
        return {};
    const auto p = document_->page(page);
    return p ? p->pageSizeF() * kPointMm : QSizeF();
}

QVector<QSizeF> pdfinfoPageSizes(const QString &path)
{
    QProcess pdfinfo;
    // Without a page range pdfinfo prints a single "Page size" line; with -f and -l it prints one
    // numbered line for each page, which the pattern below expects.
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("9999"), path});
    // False both when the command could not be started and when it ran longer than 30 seconds.
    if (!pdfinfo.waitForFinished(30000)) {
        ADD_FAILURE() << "pdfinfo did not run: " << pdfinfo.errorString().toStdString();
        return {};
    }
    QVector<QSizeF> sizes;
    const QRegularExpression line(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = line.globalMatch(QString::fromUtf8(pdfinfo.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kPointMm);
    }
    if (sizes.isEmpty())
        ADD_FAILURE() << "pdfinfo read no page of " << path.toStdString() << ": "
                      << pdfinfo.readAllStandardError().toStdString();
    return sizes;
}

const Word *findWord(const QVector<Word> &words, const QString &text)
{
    for (const auto &w : words) {
        // The pointer leads into the caller's vector, so it holds only while that vector lives
        // unchanged.
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

namespace
{

// Every code of the one symbology zbar finds in the image; `minimumLength` 0 leaves zbar's own.
QStringList decodeSymbology(const QImage &image, zbar::zbar_symbol_type_t symbology, int minimumLength)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(gray.width() * gray.height());
    // QImage pads each scan line to a multiple of 4 bytes, while zbar reads rows without gaps: an
    // image 101 pixels wide has lines of 104 bytes, of which 101 are copied.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());

    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    // ZBAR_NONE addresses all symbologies, so this switches every one off; it has to come before
    // the one wanted is switched on.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, symbology, zbar::ZBAR_CFG_ENABLE, 1);
    if (minimumLength > 0)
        zbar::zbar_image_scanner_set_config(scanner, symbology, zbar::ZBAR_CFG_MIN_LEN, minimumLength);
    zbar::zbar_image_t *img = zbar::zbar_image_create();
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, unsigned(gray.width()), unsigned(gray.height()));
    // With no cleanup handler zbar does not free the data; `pixels` keeps it and must outlive the
    // image.
    zbar::zbar_image_set_data(img, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar::zbar_scan_image(scanner, img);
    QStringList codes;
    for (auto *s = zbar::zbar_image_first_symbol(img); s; s = zbar::zbar_symbol_next(s))
        codes.append(QString::fromLatin1(zbar::zbar_symbol_get_data(s)));
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return codes;
}

} // namespace

QStringList decodeBarcodes(const QImage &image)
{
    // Interleaved 2 of 5 encodes digits in pairs, so 2 admits even a code of one pair.
    return decodeSymbology(image, zbar::ZBAR_I25, 2);
}

QStringList decodeCode128(const QImage &image)
{
    return decodeSymbology(image, zbar::ZBAR_CODE128, 0);
}

} // namespace kalvora::test
