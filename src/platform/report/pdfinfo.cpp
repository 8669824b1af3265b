/*
 * Puts document properties into a finished PDF and cuts a PDF into smaller ones. withDocumentInfo
 * first lets Tail append a new Info object to the bytes; when Tail meets a shape it does not read,
 * it answers nothing and the document is rewritten through qpdf instead. PdfSplitter keeps one
 * parsed document: open() must succeed before extract(), which can then take one page range after
 * another. Exceptions from qpdf become a message and a false answer.
 */
#include "platform/report/pdfinfo.h"

// qpdf 11 otherwise warns about its transition from PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

namespace kalvora::report
{

namespace
{

// Null and empty differ: a null value leaves the entry as it is, an empty one replaces it with an
// empty string.
void setInfo(QPDFObjectHandle &info, const char *key, const QString &value)
{
    if (value.isNull())
        return;
    info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

void setProperties(QPDFObjectHandle &info, const PdfProperties &properties)
{
    setInfo(info, "/Title", properties.title);
    setInfo(info, "/Subject", properties.subject);
    setInfo(info, "/Author", properties.author);
    setInfo(info, "/Producer", properties.producer);
    setInfo(info, "/Creator", properties.creator);
}

// Needs a writer already set to memory output. getBuffer() gives the buffer away, so it is owned
// here and freed once its bytes are copied.
QByteArray written(QPDFWriter &writer)
{
    writer.write();
    std::unique_ptr<Buffer> buffer(writer.getBuffer());
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// Qt's writer ends a document with one classic cross-reference table and a
// trailer naming its Info dictionary. Such a document gets the new properties
// as an incremental update: a new version of the Info object appended with a
// cross-reference section of its own, so nothing before it is read or written
// again (a rewrite through qpdf parses and copies every object, the fonts too).
class Tail
{
public:
    explicit Tail(const QByteArray &pdf) : pdf_(pdf) {}

    // Works from the end of the file: startxref gives the table's offset, the trailer names the
    // Info object, the table gives that object's offset. Every check comes before the output is
    // built, so a refusal costs little and the caller can turn to qpdf. Meant for one call per
    // Tail, as order_ is not cleared.
    std::optional<QByteArray> update(const PdfProperties &properties)
    {
        const qsizetype start = pdf_.lastIndexOf("startxref");
        const qsizetype trailer = pdf_.lastIndexOf("trailer", start);
        if (start < 0 || trailer < 0)
            return std::nullopt;
        pos_ = start + 9;
        const auto xref = integer();
        pos_ = trailer + 7;
        skipSpace();
        const auto entries = dictionary();
        if (!xref || !entries)
            return std::nullopt;
        const auto infoRef = reference(*entries, "/Info");
        // A /Prev entry means an older table may hold some of the objects, and offsetOf() does not
        // follow it; refusing it also keeps the /Prev added below the only one.
        if (!infoRef || *xref <= 0 || *xref >= pdf_.size() || entries->contains("/Prev"))
            return std::nullopt;
        const auto infoAt = offsetOf(*xref, *infoRef);
        if (!infoAt)
            return std::nullopt;
        pos_ = *infoAt;
        // The table must lead to the very object the trailer names, at generation 0, since the
        // replacement is written under the same number and generation.
        if (integer() != infoRef || integer() != 0 || !keyword("obj"))
            return std::nullopt;
        skipSpace();
        auto info = dictionary();
        if (!info)
            return std::nullopt;
        const std::pair<const char *, const QString *> keys[] = {{"/Title", &properties.title},
                                                                 {"/Subject", &properties.subject},
                                                                 {"/Author", &properties.author},
                                                                 {"/Producer", &properties.producer},
                                                                 {"/Creator", &properties.creator}};
        for (const auto &[key, value] : keys) {
            if (!value->isNull())
                info->insert(key, textString(*value));
        }

        QByteArray out = pdf_;
        if (!out.endsWith('\n'))
            out += '\n';
        const qsizetype objectAt = out.size();
        out += QByteArray::number(*infoRef) + " 0 obj\n<<\n";
        // order_ also holds the trailer's keys, read first; the test passes over those the Info
        // dictionary lacks. Old keys keep their order and new ones follow.
        for (const QByteArray &key : order_)
            if (info->contains(key))
                out += key + ' ' + info->value(key) + '\n';
        for (const auto &[key, value] : keys)
            if (!order_.contains(key) && info->contains(key))
                out += QByteArray(key) + ' ' + info->value(key) + '\n';
        out += ">>\nendobj\n";
        const qsizetype xrefAt = out.size();
        out += "xref\n" + QByteArray::number(*infoRef) + " 1\n";
        // Exactly 20 bytes, the size of a table entry: an offset of 1234 gives 0000001234, then
        // the generation, n, a space and a line feed.
        out += QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<<\n";
        // The trailer's entries are repeated as they were; /Size still fits because the update
        // reuses an object number.
        for (auto it = entries->cbegin(); it != entries->cend(); ++it)
            out += it.key() + ' ' + it.value() + '\n';
        out += "/Prev " + QByteArray::number(*xref) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
               "\n%%EOF\n";
        return out;
    }

private:
    static bool isSpace(char c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
    }
    static bool isDelimiter(char c) { return isSpace(c) || QByteArrayView("()<>[]{}/%").contains(c); }

    void skipSpace()
    {
        while (pos_ < pdf_.size() && isSpace(pdf_[pos_]))
            ++pos_;
    }

    // Reads digits only, no sign, and at most 12, well inside 64 bits. On failure pos_ may have
    // moved, so a caller that goes on must put it back itself.
    std::optional<qint64> integer()
    {
        skipSpace();
        const qsizetype from = pos_;
        while (pos_ < pdf_.size() && pdf_[pos_] >= '0' && pdf_[pos_] <= '9')
            ++pos_;
        if (pos_ == from || pos_ - from > 12)
            return std::nullopt;
        return pdf_.mid(from, pos_ - from).toLongLong();
    }

    bool keyword(const char *word)
    {
        skipSpace();
        const QByteArrayView w(word);
        if (!QByteArrayView(pdf_).sliced(pos_).startsWith(w))
            return false;
        pos_ += w.size();
        return true;
    }

    // The entries of a dictionary, each value as its source text; only the
    // kinds of values a trailer and an Info dictionary hold are read.
    std::optional<QHash<QByteArray, QByteArray>> dictionary()
    {
        if (!keyword("<<"))
            return std::nullopt;
        QHash<QByteArray, QByteArray> entries;
        for (;;) {
            skipSpace();
            if (pos_ >= pdf_.size())
                return std::nullopt;
            if (keyword(">>"))
                return entries;
            if (pdf_[pos_] != '/')
                return std::nullopt;
            const QByteArray key = name();
            skipSpace();
            const qsizetype from = pos_;
            if (!value())
                return std::nullopt;
            entries.insert(key, pdf_.mid(from, pos_ - from).trimmed());
            order_.append(key);
        }
    }

    QByteArray name()
    {
        const qsizetype from = pos_++;
        while (pos_ < pdf_.size() && !isDelimiter(pdf_[pos_]))
            ++pos_;
        return pdf_.mid(from, pos_ - from);
    }

    // Moves pos_ past one value. A dictionary, a negative number or a word such as true is
    // refused, which sends the document to qpdf.
    bool value()
    {
        if (pos_ >= pdf_.size())
            return false;
        const char c = pdf_[pos_];
        if (c == '(') {
            // Parentheses inside the string are counted and an escaped one is skipped: (a\)b(c))
            // goes through depths 1, 2, 1 and ends at 0.
            int depth = 0;
            for (; pos_ < pdf_.size(); ++pos_) {
                const char d = pdf_[pos_];
                if (d == '\\')
                    ++pos_;
                else if (d == '(')
                    ++depth;
                else if (d == ')' && --depth == 0) {
                    ++pos_;
                    return true;
                }
            }
            return false;
        }
        if (c == '<' || c == '[') {
            const char close = c == '<' ? '>' : ']';
            const qsizetype end = pdf_.indexOf(close, pos_);
            if (end < 0 || (c == '<' && pdf_.mid(pos_, 2) == "<<"))
                return false;
            pos_ = end + 1;
            return true;
        }
        if (c == '/') {
            name();
            return true;
        }
        // A number, or a reference "n g R".
        const qsizetype from = pos_;
        if (!integer())
            return false;
        // For 12 0 R the two calls below finish the reference. For 1.5 the second integer() fails,
        // pos_ returns to just after the 1 and the loop takes the rest.
        const qsizetype afterNumber = pos_;
        if (integer() && keyword("R"))
            return true;
        pos_ = afterNumber;
        while (pos_ < pdf_.size() && !isDelimiter(pdf_[pos_]))
            ++pos_;
        return pos_ > from;
    }

    static std::optional<qint64> reference(const QHash<QByteArray, QByteArray> &entries, const char *key)
    {
        const QList<QByteArray> parts = entries.value(key).simplified().split(' ');
        if (parts.size() != 3 || parts[2] != "R")
            return std::nullopt;
        bool ok = false;
        const qint64 n = parts[0].toLongLong(&ok);
        return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
    }

    // The offset of an object from the one table of the document.
    std::optional<qint64> offsetOf(qint64 xref, qint64 object)
    {
        pos_ = xref;
        if (!keyword("xref"))
            return std::nullopt;
        for (;;) {
            const auto first = integer();
            const auto count = integer();
            if (!first || !count)
                return std::nullopt;
            skipSpace();
            if (object >= *first && object < *first + *count) {
                // Entries are 20 bytes with the in-use mark at byte 17. In a section starting at
                // object 0, object 7 lies 140 bytes on.
                const qsizetype entry = pos_ + (object - *first) * 20;
                if (entry + 18 > pdf_.size() || pdf_[entry + 17] != 'n')
                    return std::nullopt;
                bool ok = false;
                const qint64 at = pdf_.mid(entry, 10).toLongLong(&ok);
                return ok && at > 0 && at < pdf_.size() ? std::optional<qint64>(at) : std::nullopt;
            }
            // On to the next section; after the last one integer() meets the word trailer and the
            // search ends with no answer.
            pos_ += *count * 20;
        }
    }

    // UTF-16 with its byte-order mark, in hex, as a PDF text string.
    static QByteArray textString(const QString &text)
    {
        // The letter A becomes FEFF0041 between angle brackets. A character beyond 16 bits comes
        // as two units, each written high byte first.
        QByteArray bytes("\xfe\xff", 2);
        for (QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xff);
        }
        return '<' + bytes.toHex().toUpper() + '>';
    }

    // Borrowed: the caller's bytes must outlive the Tail.
    const QByteArray &pdf_;
    qsizetype pos_ = 0;
    QList<QByteArray> order_;
};

bool rewrittenWithQpdf(const QByteArray &pdf, const PdfProperties &properties, QByteArray &out,
                       QString &error)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        // qpdf reads from these bytes without copying them, so pdf must last until the writer is
        // done.
        document.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = document.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // Without an Info dictionary a new one is made, indirect because the trailer has to refer
        // to it as an object of its own.
        if (!info.isDictionary()) {
            info = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        setProperties(info, properties);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        out = written(writer);
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace

bool withDocumentInfo(const QByteArray &pdf, const PdfProperties &properties, QByteArray &out, QString &error)
{
    if (auto updated = Tail(pdf).update(properties)) {
        out = std::move(*updated);
        return true;
    }
    return rewrittenWithQpdf(pdf, properties, out, error);
}

// Members are destroyed in reverse order: pages and document go before the bytes they rest on, so
// bytes must stay declared first.
struct PdfSplitter::Source {
    QByteArray bytes; // qpdf reads from it for as long as the document lives
    QPDF document;
    std::vector<QPDFPageObjectHelper> pages;
};

PdfSplitter::PdfSplitter() = default;
PdfSplitter::~PdfSplitter() = default;

bool PdfSplitter::open(const QByteArray &pdf, QString &error)
{
    // Dropped first and set again only once the pages were read, so after a failure pageCount() is
    // 0 and extract() refuses the range.
    source_.reset();
    try {
        auto source = std::make_unique<Source>();
        source->bytes = pdf;
        source->document.setSuppressWarnings(true);
        source->document.processMemoryFile("batch.pdf", source->bytes.constData(),
                                           size_t(source->bytes.size()));
        source->pages = QPDFPageDocumentHelper(source->document).getAllPages();
        source_ = std::move(source);
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

int PdfSplitter::pageCount() const
{
    return source_ ? int(source_->pages.size()) : 0;
}

// Pages count from 0 here and from 1 in the message: with 10 pages, first 8 and count 2 pass,
// while count 3 is refused as 9-11.
bool PdfSplitter::extract(int first, int count, const PdfProperties &properties, QByteArray &out,
                          QString &error)
{
    if (first < 0 || count < 1 || first + count > pageCount()) {
        error = QStringLiteral("Nie ma stron %1-%2 w dokumencie PDF.").arg(first + 1).arg(first + count);
        return false;
    }
    try {
        QPDF document;
        document.emptyPDF();
        QPDFPageDocumentHelper pages(document);
        // The false appends each page at the end, keeping the source order. Stream data may be
        // fetched from the source only during writing, so source_ must stay open until then.
        for (int i = first; i < first + count; ++i)
            pages.addPage(source_->pages[size_t(i)], false);
        // The source's Info keeps what the PDF writer put there (the creation date).
        QPDFObjectHandle sourceInfo = source_->document.getTrailer().getKey("/Info");
        // copyForeignObject() takes only indirect objects, so a direct or missing Info gets a new
        // dictionary. Each file has its own copy, so properties set on one do not reach the next.
        QPDFObjectHandle info = sourceInfo.isIndirect() && sourceInfo.isDictionary()
                                    ? document.copyForeignObject(sourceInfo)
                                    : document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        setProperties(info, properties);
        document.getTrailer().replaceKey("/Info", info);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setStreamDataMode(qpdf_s_preserve);
        out = written(writer);
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace kalvora::report
