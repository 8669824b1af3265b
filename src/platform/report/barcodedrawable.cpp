/*
 * Turns digits into a row of wide and narrow elements once, at construction, and draws that row at
 * whatever size paint() is given. encode() lets zint lay out the symbol and reads the widths back;
 * paint() alternates bars and spaces from that list and puts the caption below them. If encoding
 * fails the list stays empty: isValid() is false, text() gives back the input and paint() draws
 * nothing.
 */
#include "platform/report/barcodedrawable.h"

#include "platform/report/textdrawable.h"
#include "platform/report/units.h"

#include <QPainter>
#include <algorithm>
#include <zint.h>

namespace kalvora::report
{

namespace
{

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// zint draws the code at its fixed ratio of three; reading back which elements
// are wide lets us draw them at any ratio the template asks for.
QVector<bool> encode(const QByteArray &digits, QString &humanReadable)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_C25INTER;
    symbol->show_hrt = 1;
    // Codes below ZINT_ERROR are warnings; the symbol is still usable.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(digits.constData()),
                        int(digits.size())) >= ZINT_ERROR)
        return {};
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        return {};
    humanReadable = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));

    QVector<QPair<float, float>> bars; // x, width
    for (auto *r = symbol->vector->rectangles; r; r = r->next)
        bars.append({r->x, r->width});
    if (bars.isEmpty())
        return {};
    // Sorted by x, because each gap runs from the end of one bar to the start of the next.
    std::sort(bars.begin(), bars.end());
    QVector<float> widths;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (i > 0)
            widths.append(bars[i].first - (bars[i - 1].first + bars[i - 1].second));
        widths.append(bars[i].second);
    }
    const float narrow = *std::min_element(widths.begin(), widths.end());
    if (narrow <= 0)
        return {};
    QVector<bool> elements;
    elements.reserve(widths.size());
    // Bars at 0 and 4 with widths 2 and 6 give 2, 2, 6; over the narrowest that is 1, 1, 3, so
    // only the last is wide.
    for (float w : widths)
        elements.append(w / narrow > 2.0f);
    return elements;
}

} // namespace

BarcodeDrawable::BarcodeDrawable(const QString &digits, BarcodeStyle style, qreal widthMm)
    : text_(digits), style_(std::move(style))
{
    QString humanReadable;
    elements_ = encode(digits.trimmed().toLatin1(), humanReadable);
    if (!elements_.isEmpty())
        text_ = humanReadable;
    if (style_.ratio < 1.0)
        style_.ratio = 1.0;
    if (style_.showText && !elements_.isEmpty()) {
        auto caption = std::make_shared<TextStyle>();
        caption->font = style_.font;
        caption->align = Qt::AlignHCenter;
        caption->wordWrap = false;
        caption->gapXMm = caption->gapYMm = caption->lineSpacingMm = 0;
        caption_ = std::make_shared<TextDrawable>(text_, caption, widthMm);
    }
}

void BarcodeDrawable::paint(QPainter &painter, const QRectF &rect, qreal, qreal) const
{
    if (elements_.isEmpty() || rect.isEmpty())
        return;
    qreal units = 0;
    for (bool wide : elements_)
        units += wide ? style_.ratio : 1.0;
    // With ratio 2, three narrow elements and a wide one make 5 units, so a 50 mm rect gives a 10
    // mm module.
    const qreal module = rect.width() / units;

    qreal barHeight = rect.height();
    // The caption gets at most the lower half, however tall its font is.
    if (caption_)
        barHeight = qMax<qreal>(rect.height() * 0.5, rect.height() - caption_->contentHeight());

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    qreal x = rect.left();
    for (qsizetype i = 0; i < elements_.size(); ++i) {
        const qreal w = (elements_[i] ? style_.ratio : 1.0) * module;
        // Even indexes are bars, since the list starts with one; spaces only move x.
        if (i % 2 == 0)
            painter.drawRect(QRectF(x, rect.top(), w, barHeight));
        x += w;
    }
    painter.restore();
    if (caption_) {
        const QRectF below(rect.left(), rect.top() + barHeight, rect.width(),
                           rect.bottom() - rect.top() - barHeight);
        caption_->paint(painter, below, 0, caption_->contentHeight());
    }
}

} // namespace kalvora::report
