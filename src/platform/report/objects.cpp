/*
 * Turns a template's objects into drawables for the rows the context currently stands on. Setters
 * store either a fixed value or a function, and make() later resolves that source against the
 * context and hands the result, with the box width or the styling, to a drawable. Nothing is read
 * from a data set before make() runs, so one object can serve many rows. Where two sources could
 * compete, make() tests them in a fixed order, and the setters clear the one that would otherwise
 * win.
 */
#include "platform/report/objects.h"

#include "platform/report/context.h"
#include "platform/report/richdrawable.h"
#include "platform/report/textdrawable.h"

#include <QTextDocument>

namespace kalvora::report
{

TextObject::TextObject(QString name, QRectF rectMm, QString text)
    : ReportObject(std::move(name), rectMm), text_(std::move(text)), style_(std::make_shared<TextStyle>())
{
}

// make() prefers the function, so a fixed text takes effect only once the function is cleared.
void TextObject::setText(QString text)
{
    text_ = std::move(text);
    compose_ = nullptr;
}

void TextObject::setText(TextFunction compose)
{
    compose_ = std::move(compose);
}

// After make(), last_ shares the style, so the next call here clones it. The new pointer also
// tells make() that its kept layout is out of date. Call this again for changes after a make()
// instead of holding on to the reference.
TextStyle &TextObject::style()
{
    // Drawables made earlier keep the style they were made with.
    if (style_.use_count() > 1)
        style_ = std::make_shared<TextStyle>(*style_);
    return *style_;
}

// Although const, this writes last_, so one object must not be laid out from two threads at once.
DrawablePtr TextObject::make(const Context &context) const
{
    // A composed text is used as returned: [Set."FIELD"] inside it is not expanded.
    QString text = compose_ ? compose_(context) : context.expand(text_);
    // A fitted text of a box that does not grow with its content keeps within the box's height.
    const bool grows = stretch() == Stretch::Content || stretch() == Stretch::ContentThenBand;
    // With minPointSize 6, a box 10 mm high passes 10 under Stretch::None but 0 under
    // Stretch::Content.
    const qreal height = style_->minPointSize > 0 && !grows ? rect().height() : 0;
    // A drawable never changes once made, so the same text in the same style and box is shared.
    if (!last_.drawable || last_.text != text || last_.style != style_ || last_.width != rect().width() ||
        last_.height != height)
        last_ = {text, style_, rect().width(), height,
                 std::make_shared<TextDrawable>(text, style_, rect().width(), height)};
    return last_.drawable;
}

RichTextObject::RichTextObject(QString name, QRectF rectMm)
    : ReportObject(std::move(name), rectMm),
      gaps_(2 * kReportUnitMm, 1 * kReportUnitMm, 2 * kReportUnitMm, 1 * kReportUnitMm)
{
    // Rich text grows by default; a caller can still set another stretch afterwards.
    setStretch(Stretch::Content);
}

void RichTextObject::setDocument(std::shared_ptr<const QTextDocument> document)
{
    // The lambda shares ownership, so the document lives as long as this source is set.
    setDocument([document](const Context &) { return document; });
}

void RichTextObject::setDocument(DocumentFunction document)
{
    document_ = std::move(document);
    // make() looks at content_ first, so leaving it set would hide the document.
    content_ = nullptr;
}

void RichTextObject::setContent(ContentFunction content)
{
    content_ = std::move(content);
    document_ = nullptr;
}

DrawablePtr RichTextObject::make(const Context &context) const
{
    if (content_) {
        return std::make_shared<RichDrawable>([&](QTextDocument &document) { content_(context, document); },
                                              rect().width(), gaps_);
    }
    const auto document = document_ ? document_(context) : nullptr;
    // A row without a document still yields a drawable, laid out from a blank one.
    if (!document) {
        static const QTextDocument empty;
        return std::make_shared<RichDrawable>(empty, rect().width(), gaps_);
    }
    return std::make_shared<RichDrawable>(*document, rect().width(), gaps_);
}

QImage imageFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image = QImage::fromData(bytes);
    // Pictures saved through a graphic-class stream start with the class name
    // as a short string ("\x07TBitmap..."): the image file follows it.
    if (image.isNull() && bytes.size() > 2) {
        // For "\x07TBitmap" the length is 7, so the image is read from offset 8. The size test
        // requires at least one byte after the name.
        const int length = quint8(bytes[0]);
        if (length > 1 && length < 64 && bytes.size() > length + 1 && bytes[1] == 'T')
            image = QImage::fromData(bytes.mid(length + 1));
    }
    return image;
}

PictureObject::PictureObject(QString name, QRectF rectMm, QImage image)
    : ReportObject(std::move(name), rectMm)
{
    setImage(std::move(image));
}

void PictureObject::setImage(QImage image)
{
    image_ = [image](const Context &) { return image; };
}

void PictureObject::setImage(ImageFunction image)
{
    image_ = std::move(image);
}

void PictureObject::setField(QString dataSet, QString field)
{
    // The names are looked up at make(), so an unknown one throws ReportError during layout, not
    // here.
    image_ = [dataSet, field](const Context &context) {
        const QVariant value = context.value(dataSet, field);
        if (value.typeId() == QMetaType::QImage)
            return value.value<QImage>();
        return imageFromBytes(value.toByteArray());
    };
}

DrawablePtr PictureObject::make(const Context &context) const
{
    return std::make_shared<PictureDrawable>(image_ ? image_(context) : QImage(), fit_);
}

LineObject::LineObject(QString name, QRectF rectMm, Frame pen)
    : ReportObject(std::move(name), rectMm), pen_(pen)
{
}

DrawablePtr LineObject::make(const Context &) const
{
    return std::make_shared<LineDrawable>(pen_);
}

ShapeObject::ShapeObject(QString name, QRectF rectMm, Frame frame, QColor fill)
    : ReportObject(std::move(name), rectMm), frame_(frame), fill_(fill)
{
}

DrawablePtr ShapeObject::make(const Context &) const
{
    return std::make_shared<RectDrawable>(frame_, fill_);
}

DrawablePtr TickObject::make(const Context &) const
{
    return std::make_shared<TickDrawable>(colour_);
}

BarcodeObject::BarcodeObject(QString name, QRectF rectMm, QString text)
    : ReportObject(std::move(name), rectMm), text_(std::move(text))
{
    style_.font = font(QStringLiteral("Arial"), 7);
}

void BarcodeObject::setText(QString text)
{
    text_ = std::move(text);
    compose_ = nullptr;
}

void BarcodeObject::setText(TextFunction compose)
{
    compose_ = std::move(compose);
}

DrawablePtr BarcodeObject::make(const Context &context) const
{
    const QString digits = compose_ ? compose_(context) : context.expand(text_);
    // The style is passed by value, so later changes through style() affect only bar codes made
    // afterwards.
    return std::make_shared<BarcodeDrawable>(digits, style_, rect().width());
}

} // namespace kalvora::report
