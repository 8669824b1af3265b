#include "platform/report/richdrawable.h"

#include "platform/report/units.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kalvora::report
{

namespace
{

// The pictures a document draws, copied as resources into another one.
void copyImages(const QTextDocument &from, QTextDocument &to)
{
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QVariant image = from.resource(QTextDocument::ImageResource, name);
            if (image.isValid() && !to.resource(QTextDocument::ImageResource, name).isValid())
                to.addResource(QTextDocument::ImageResource, name, image);
        }
    }
}

// An empty document whose layout draws on the layout device at the given width. The layout is
// made while the document is still empty: a layout made over a text lays it out at once, at screen
// resolution and without a width, and the text would be laid out again after.
std::unique_ptr<QTextDocument> emptyAtWidth(qreal widthDots, const QTextDocument *settingsOf)
{
    auto document = std::make_unique<QTextDocument>();
    QFont base;
    if (settingsOf) {
        document->rootFrame()->setFrameFormat(settingsOf->rootFrame()->frameFormat());
        document->setDefaultTextOption(settingsOf->defaultTextOption());
        document->setIndentWidth(settingsOf->indentWidth());
        document->setDefaultStyleSheet(settingsOf->defaultStyleSheet());
        base = settingsOf->defaultFont();
    }
    document->setDocumentMargin(0);
    // Formats that name no hinting of their own take the document's.
    base.setHintingPreference(kLayoutHinting);
    document->setDefaultFont(base);
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setTextWidth(widthDots);
    return document;
}

// A copy of the document's text and settings.
std::unique_ptr<QTextDocument> copyAtWidth(const QTextDocument &source, qreal widthDots)
{
    auto copy = emptyAtWidth(widthDots, &source);
    if (source.isEmpty()) {
        // An empty description still takes one line in its own font.
        const QTextCursor from(const_cast<QTextDocument *>(&source));
        QTextCursor to(copy.get());
        to.setBlockFormat(from.blockFormat());
        to.setBlockCharFormat(from.blockCharFormat());
    } else {
        copyImages(source, *copy);
        QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(&source));
    }
    return copy;
}

// The tab stops of a paragraph's first line, as the layout measures them: from the start of the line,
// where RTF measures them from the text's left edge. Past the paragraph's own stops come the word
// processor's default ones, every half inch from the left edge; a hanging first line (a negative
// first-line indent, "1.<tab>text") has a stop at the left indent. All in document pixels.
QList<QTextOption::Tab> stopsFromLineStart(const QTextBlockFormat &f, qreal textWidth)
{
    constexpr qreal defaultStop = kDocumentDpi / 2;
    const qreal start = f.leftMargin() + f.textIndent();
    QList<QTextOption::Tab> stops;
    if (f.textIndent() < 0)
        stops.append(QTextOption::Tab(-f.textIndent(), QTextOption::LeftTab));
    qreal last = 0;
    for (const QTextOption::Tab &t : f.tabPositions()) {
        if (t.position > start)
            stops.append(QTextOption::Tab(t.position - start, t.type, t.delimiter));
        last = qMax(last, t.position);
    }
    for (qreal at = (std::floor(qMax(last, start) / defaultStop) + 1) * defaultStop;
         at < textWidth + defaultStop; at += defaultStop)
        stops.append(QTextOption::Tab(at - start, QTextOption::LeftTab));
    std::sort(stops.begin(), stops.end(),
              [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
    return stops;
}

// The layout draws at kLayoutDpi and scales most lengths of the document from its pixels itself (space
// above and below, tables, pictures, list indents, tab stops), but not a paragraph's left, right and
// first-line indents: a 1 cm indent (\li567) would print 12.5 times too narrow. Those are scaled here,
// and tab stops put where the layout looks for them. Paragraphs with none of these stay untouched.
void useLayoutUnits(QTextDocument &document)
{
    constexpr qreal scale = kLayoutDpi / kDocumentDpi;
    std::vector<QTextBlock> changed;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        if (f.leftMargin() != 0 || f.rightMargin() != 0 || f.textIndent() != 0 ||
            block.text().contains(QLatin1Char('\t')))
            changed.push_back(block);
    }
    if (changed.empty())
        return;
    const qreal textWidth = document.textWidth() / scale;
    // One change for the layout to follow, not one for each paragraph.
    QTextCursor all(&document);
    all.beginEditBlock();
    for (const QTextBlock &block : changed) {
        const QTextBlockFormat f = block.blockFormat();
        QTextBlockFormat scaled = f;
        scaled.setLeftMargin(f.leftMargin() * scale);
        scaled.setRightMargin(f.rightMargin() * scale);
        scaled.setTextIndent(f.textIndent() * scale);
        if (block.text().contains(QLatin1Char('\t')))
            scaled.setTabPositions(stopsFromLineStart(f, textWidth));
        QTextCursor(block).setBlockFormat(scaled);
    }
    all.endEditBlock();
}

qreal widthInDots(qreal widthMm, QMarginsF gapsMm)
{
    return qMax<qreal>(1, mmToDots(widthMm - gapsMm.left() - gapsMm.right()));
}

} // namespace

RichDrawable::RichDrawable(const QTextDocument &document, qreal widthMm, QMarginsF gapsMm)
    : document_(copyAtWidth(document, widthInDots(widthMm, gapsMm))), gaps_(gapsMm)
{
    useLayoutUnits(*document_);
    measure();
}

RichDrawable::RichDrawable(const DocumentFill &fill, qreal widthMm, QMarginsF gapsMm)
    : document_(emptyAtWidth(widthInDots(widthMm, gapsMm), nullptr)), gaps_(gapsMm)
{
    fill(*document_);
    useLayoutUnits(*document_);
    measure();
}

void RichDrawable::measure()
{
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
