// The objects a band holds, placed in millimetres from the band's top left:
// text memos, rich text, pictures, lines, rectangles and bar codes.
#pragma once

#include "platform/report/barcodedrawable.h"
#include "platform/report/drawable.h"
#include "platform/report/shapedrawables.h"
#include "platform/report/style.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QTextDocument;

namespace kalvora::report
{

class Context;

// How an object's height follows its content when the band is laid out.
enum class Stretch {
    None,           // keeps its height
    Content,        // grows to what its content needs
    BandHeight,     // grows to the bottom of the band (to the tallest object)
    ContentThenBand // grows to its content, then to the bottom of the band
};

class ReportObject
{
public:
    ReportObject(QString name, QRectF rectMm) : name_(std::move(name)), rect_(rectMm) {}
    virtual ~ReportObject() = default;

    const QString &name() const { return name_; }
    QRectF rect() const { return rect_; }
    void setRect(QRectF rectMm) { rect_ = rectMm; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // A not printable object shows in the preview but not on paper or in a PDF.
    bool isPrintable() const { return printable_; }
    void setPrintable(bool printable) { printable_ = printable; }

    Stretch stretch() const { return stretch_; }
    void setStretch(Stretch stretch) { stretch_ = stretch; }
    // Moves down with an object above it that grew (true unless turned off).
    bool shiftsDown() const { return shiftsDown_; }
    void setShiftsDown(bool shifts) { shiftsDown_ = shifts; }
    // Only content that can be cut between lines lets its band split.
    virtual bool canSplit() const { return false; }

    // The object for the current rows of the context.
    virtual DrawablePtr make(const Context &context) const = 0;

private:
    QString name_;
    QRectF rect_;
    bool visible_ = true;
    bool printable_ = true;
    Stretch stretch_ = Stretch::None;
    bool shiftsDown_ = true;
};

using TextFunction = std::function<QString(const Context &)>;

// A memo: its text may hold [Set."FIELD"], [Date], [Page], [TotalPages#]; or a
// function composes it from the current rows.
class TextObject : public ReportObject
{
public:
    TextObject(QString name, QRectF rectMm, QString text = {});

    void setText(QString text);
    void setText(TextFunction compose);
    TextStyle &style();
    const TextStyle &style() const { return *style_; }
    bool canSplit() const override { return true; }

    DrawablePtr make(const Context &context) const override;

private:
    QString text_;
    TextFunction compose_;
    std::shared_ptr<TextStyle> style_;
    // The text laid out last: a page header repeats it on every page, a heading on every card.
    struct Laid {
        QString text;
        std::shared_ptr<const TextStyle> style;
        qreal width = 0;
        qreal height = 0;
        DrawablePtr drawable;
    };
    mutable Laid last_;
};

using DocumentFunction = std::function<std::shared_ptr<const QTextDocument>(const Context &)>;
// Writes the current row's text into the (empty) document the object lays out.
using ContentFunction = std::function<void(const Context &, QTextDocument &)>;

// Rich text: a document, or one per row (a visit's description).
class RichTextObject : public ReportObject
{
public:
    RichTextObject(QString name, QRectF rectMm);

    void setDocument(std::shared_ptr<const QTextDocument> document);
    void setDocument(DocumentFunction document);
    // A text made for each row (read from the row's RTF, say) is better written straight into
    // the document laid out than made apart and copied there.
    void setContent(ContentFunction content);
    void setGaps(QMarginsF gapsMm) { gaps_ = gapsMm; }
    bool canSplit() const override { return true; }

    DrawablePtr make(const Context &context) const override;

private:
    DocumentFunction document_;
    ContentFunction content_;
    QMarginsF gaps_;
};

using ImageFunction = std::function<QImage(const Context &)>;

// An image file's bytes (PNG, BMP, JPEG, ...) as a picture field holds them.
QImage imageFromBytes(const QByteArray &bytes);

class PictureObject : public ReportObject
{
public:
    PictureObject(QString name, QRectF rectMm, QImage image = {});

    void setImage(QImage image);
    void setImage(ImageFunction image);
    // The picture from a field holding an image file's bytes (null or empty: none).
    void setField(QString dataSet, QString field);
    void setFit(PictureFit fit) { fit_ = fit; }

    DrawablePtr make(const Context &context) const override;

private:
    ImageFunction image_;
    PictureFit fit_ = PictureFit::KeepAspect;
};

// A line from the top left of its box to the bottom right: give a zero height
// for a horizontal line and a zero width for a vertical one.
class LineObject : public ReportObject
{
public:
    LineObject(QString name, QRectF rectMm, Frame pen = {});
    Frame &pen() { return pen_; }
    DrawablePtr make(const Context &context) const override;

private:
    Frame pen_;
};

class ShapeObject : public ReportObject
{
public:
    ShapeObject(QString name, QRectF rectMm, Frame frame = {}, QColor fill = {});
    Frame &frame() { return frame_; }
    void setFill(QColor fill) { fill_ = fill; }
    DrawablePtr make(const Context &context) const override;

private:
    Frame frame_;
    QColor fill_;
};

// A tick mark ("done", "printed") drawn as lines.
class TickObject : public ReportObject
{
public:
    TickObject(QString name, QRectF rectMm, QColor colour = Qt::black)
        : ReportObject(std::move(name), rectMm), colour_(std::move(colour))
    {
    }
    DrawablePtr make(const Context &context) const override;

private:
    QColor colour_;
};

// Interleaved 2 of 5 of the digits its text gives (expressions as in a memo).
class BarcodeObject : public ReportObject
{
public:
    BarcodeObject(QString name, QRectF rectMm, QString text = {});

    void setText(QString text);
    void setText(TextFunction compose);
    BarcodeStyle &style() { return style_; }

    DrawablePtr make(const Context &context) const override;

private:
    QString text_;
    TextFunction compose_;
    BarcodeStyle style_;
};

} // namespace kalvora::report
