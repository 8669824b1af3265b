#include "platform/report/richdrawable.h"

#include "platform/report/units.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace kalvora::report
{

RichDrawable::RichDrawable(const QTextDocument &document, qreal widthMm, QMarginsF gapsMm)
    : document_(document.clone()), gaps_(gapsMm)
{
    // Margins and width are set before the layout exists and the width once
    // more after it has its device, so the text is laid out once, not thrice.
    document_->setDocumentMargin(0);
    // Formats that name no hinting of their own take the document's.
    QFont base = document_->defaultFont();
    base.setHintingPreference(kLayoutHinting);
    document_->setDefaultFont(base);
    document_->setTextWidth(-1);
    document_->documentLayout()->setPaintDevice(layoutDevice());
    document_->setTextWidth(qMax<qreal>(1, mmToDots(widthMm - gaps_.left() - gaps_.right())));
    height_ = dotsToMm(document_->documentLayout()->documentSize().height()) + gaps_.top() + gaps_.bottom();
    collectBreaks();
}

RichDrawable::~RichDrawable() = default;

// A cut may fall only where no line (of any table cell either) is crossed.
void RichDrawable::collectBreaks()
{
    QVector<QPair<qreal, qreal>> lines;
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        if (!text || text->lineCount() == 0) {
            lines.append({box.top(), box.bottom()});
            continue;
        }
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const qreal top = box.top() - text->boundingRect().top() + line.y();
            lines.append({top, top + line.height()});
        }
    }
    std::sort(lines.begin(), lines.end());
    breaks_.clear();
    breaks_.append(0);
    qreal reach = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        reach = qMax(reach, lines[i].second);
        const bool last = i + 1 == lines.size();
        if (last || lines[i + 1].first >= reach - 0.01)
            breaks_.append(gaps_.top() + dotsToMm(reach));
    }
    breaks_.last() = height_;
}

void RichDrawable::paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.left() + gaps_.left(), rect.top() + gaps_.top() - from);
    painter.scale(25.4 / kLayoutDpi, 25.4 / kLayoutDpi);
    const qreal top = mmToDots(from - gaps_.top());
    const qreal bottom = mmToDots(to - gaps_.top());
    const qreal eps = 0.5;
    QAbstractTextDocumentLayout *layout = document_->documentLayout();

    // A paragraph cut at the top of this part: its lines below the cut are drawn
    // one by one. The layout's own drawing would also emit the line just above
    // its clip, and that line was printed on the previous page already.
    qreal restTop = top;
    if (top > eps) {
        restTop = std::numeric_limits<qreal>::max();
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
            const QRectF box = layout->blockBoundingRect(block);
            if (box.bottom() <= top + eps)
                continue;
            if (box.top() >= top - eps) {
                restTop = qMin(restTop, box.top());
                continue;
            }
            const QTextLayout *text = block.layout();
            if (!text)
                continue;
            // Lines are placed from the block's corner in the document (a table
            // cell's block has its position within the cell).
            const QPointF origin = box.topLeft() - text->boundingRect().topLeft();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const qreal lineTop = origin.y() + line.y();
                if (lineTop >= top - eps && lineTop + line.height() <= bottom + eps)
                    line.draw(&painter, origin);
            }
        }
    }
    if (restTop < bottom - eps) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(0, restTop + eps, document_->textWidth(), bottom - restTop - 2 * eps);
        layout->draw(&painter, context);
    }
    painter.restore();
}

QString RichDrawable::text() const
{
    return document_->toPlainText();
}

} // namespace kalvora::report
