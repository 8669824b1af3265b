// The document properties of a finished PDF, appended to what Qt wrote (its writer
// sets only the title and creator), and a PDF of several documents cut into one per document.
#pragma once

#include "platform/report/pdf_properties.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kalvora::report
{

// The same document with its Info dictionary set; false with the reason when
// the input cannot be read as a PDF.
bool withDocumentInfo(const QByteArray &pdf, const PdfProperties &properties, QByteArray &out,
                      QString &error);

// A PDF holding several documents one after another, read once, from which each
// document's pages are taken into a PDF of its own.
class PdfSplitter
{
public:
    PdfSplitter();
    ~PdfSplitter();
    PdfSplitter(const PdfSplitter &) = delete;
    PdfSplitter &operator=(const PdfSplitter &) = delete;

    // False with the reason when the input cannot be read as a PDF.
    bool open(const QByteArray &pdf, QString &error);
    int pageCount() const;
    // The pages [first, first + count) as a complete document with the properties
    // set; the page contents and fonts are copied as they are, never decoded.
    bool extract(int first, int count, const PdfProperties &properties, QByteArray &out, QString &error);

private:
    struct Source;
    std::unique_ptr<Source> source_;
};

} // namespace kalvora::report
