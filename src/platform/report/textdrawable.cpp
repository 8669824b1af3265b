#include "platform/report/textdrawable.h"

#include "platform/report/context.h"
#include "platform/report/simplehtml.h"
#include "platform/report/units.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <optional>

namespace kalvora::report
{

namespace
{

// Replaces the leader characters by as many dots as fill each line.
void fillLeaders(FormattedText &formatted, const QFont &font, qreal lineWidth)
{
    const QChar leader(0x2026);
    if (!formatted.text.contains(leader))
        return;
    const QFontMetricsF metrics(font, layoutDevice());
    const qreal dot = metrics.horizontalAdvance(QLatin1Char('.'));
    if (dot <= 0)
        return;
    // Natural widths of the lines as they will be drawn, formats included.
    QTextLayout probe(formatted.text, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setUseDesignMetrics(true);
    probe.setTextOption(option);
    probe.setFormats(formatted.formats);
    QVector<qreal> widths;
    probe.beginLayout();
    for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
        line.setLineWidth(1e9);
        widths.append(line.naturalTextWidth());
    }
    probe.endLayout();
    const qreal leaderWidth = metrics.horizontalAdvance(leader);

    QString out;
    QVector<int> shift(formatted.text.size() + 1, 0); // old index -> new index
    const QStringList lines = formatted.text.split(QChar::LineSeparator);
    int old = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QString &line = lines[l];
        const int leaders = int(line.count(leader));
        int total = 0;
        if (leaders > 0) {
            const qreal natural = l < widths.size() ? widths[l] - leaders * leaderWidth : lineWidth;
            // Half a dot to spare keeps rounding from pushing a dot onto a new line.
            const qreal room = lineWidth - natural - dot / 2;
            total = qMax(0, int(room / dot));
        }
        int seen = 0;
        for (QChar c : line) {
            shift[old++] = int(out.size());
            if (c == leader) {
                // The first leaders take the dots that do not share out evenly.
                const int dots = total / leaders + (seen < total % leaders ? 1 : 0);
                out += QString(dots, QLatin1Char('.'));
                ++seen;
            } else {
                out += c;
            }
        }
        if (l + 1 < lines.size()) {
            shift[old++] = int(out.size());
            out += QChar::LineSeparator;
        }
    }
    shift[old] = int(out.size());
    for (auto &range : formatted.formats) {
        const int end = shift[range.start + range.length];
        range.start = shift[range.start];
        range.length = end - range.start;
    }
    formatted.text = out;
}

// The style's font as the layout device resolves it, the spacing scaled from report pixels (96 per
// inch) with it. Neighbouring texts mostly share a style: the last font is kept, so that their
// layouts share one resolved font and its engine instead of each looking it up again.
const QFont &layoutFont(const TextStyle &s)
{
    thread_local QFont lastStyleFont;
    thread_local qreal lastSpacing = 0;
    thread_local std::optional<QFont> resolved;
    if (!resolved || lastSpacing != s.charSpacingMm || !(lastStyleFont == s.font)) {
        QFont f(s.font);
        f.setHintingPreference(kLayoutHinting);
        if (s.charSpacingMm != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, s.charSpacingMm / kReportUnitMm);
        resolved.emplace(f, layoutDevice());
        lastStyleFont = s.font;
        lastSpacing = s.charSpacingMm;
    }
    return *resolved;
}

} // namespace

FirstLine splitFirstLine(const QString &text, const TextStyle &style, qreal widthMm)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString shown = plain;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, layoutFont(style), layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qsizetype length = plain.size();
    if (line.isValid()) {
        line.setLineWidth(qMax<qreal>(1, mmToDots(widthMm - 2 * style.gapXMm)));
        length = line.textLength();
    }
    layout.endLayout();
    QString first = plain.left(length);
    QString rest = plain.mid(length);
    if (first.endsWith(QLatin1Char('\n')))
        first.chop(1);
    else if (rest.startsWith(QLatin1Char('\n')))
        rest.remove(0, 1);
    return {first, rest};
}

TextDrawable::TextDrawable(QString text, std::shared_ptr<const TextStyle> style, qreal widthMm,
                           qreal boxHeightMm)
    : source_(std::move(text)), style_(std::move(style)), widthMm_(widthMm), boxHeightMm_(boxHeightMm)
{
    if (style_->minPointSize > 0)
        fit(source_, boxHeightMm);
    else
        layOut(*style_, source_, true);
}

bool TextDrawable::layOut(const TextStyle &s, const QString &text, bool breakAnywhere)
{
    FormattedText formatted = s.html ? parseSimpleHtml(text) : plainText(text);
    const QFont &f = layoutFont(s);

    const qreal lineWidth = qMax<qreal>(1, mmToDots(widthMm_ - 2 * s.gapXMm));
    if (s.dotLeaders)
        fillLeaders(formatted, f, lineWidth);

    layout_ = std::make_unique<QTextLayout>(formatted.text, f, layoutDevice());
    QTextOption option;
    option.setAlignment(s.align & Qt::AlignHorizontal_Mask);
    if (!s.wordWrap)
        option.setWrapMode(QTextOption::ManualWrap);
    else
        option.setWrapMode(breakAnywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout_->setTextOption(option);
    layout_->setFormats(formatted.formats);
    layout_->setCacheEnabled(true);

    const qreal spacing = mmToDots(s.lineSpacingMm);
    qreal y = 0;
    bool withinWidth = true;
    breaks_.clear();
    breaks_.append(0);
    layout_->beginLayout();
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        // A word wider than the line runs past its end: the box would cut it.
        if (line.naturalTextWidth() > lineWidth + 0.5)
            withinWidth = false;
        y += line.height() + spacing;
        breaks_.append(s.gapYMm + dotsToMm(y));
    }
    layout_->endLayout();
    height_ = dotsToMm(y) + 2 * s.gapYMm;
    if (!breaks_.isEmpty())
        breaks_.last() = height_;
    return withinWidth;
}

// Half a point smaller at a time, from the style's size down to its smallest, until the words keep within
// the width and the lines within the height. At the smallest size a word still too long breaks where it
// must; what then does not fit is cut by the box, and told.
void TextDrawable::fit(const QString &text, qreal boxHeightMm)
{
    const auto linesFit = [this, boxHeightMm] {
        if (boxHeightMm <= 0 || layout_->lineCount() == 0)
            return true;
        // The spacing under the last line is not needed inside the box.
        const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
        return style_->gapYMm + dotsToMm(last.y() + last.height()) <= boxHeightMm + 0.05;
    };
    const qreal nominal = style_->font.pointSizeF();
    const qreal smallest = qMin(nominal, style_->minPointSize);
    for (qreal size = nominal;; size = qMax(smallest, size - 0.5)) {
        if (size < nominal) {
            auto smaller = std::make_shared<TextStyle>(*style_);
            smaller->font.setPointSizeF(size);
            style_ = std::move(smaller);
        }
        if (layOut(*style_, text, false) && linesFit())
            return;
        if (size <= smallest)
            break;
    }
    const bool withinWidth = layOut(*style_, text, true);
    overflows_ = !linesFit() || (!style_->wordWrap && !withinWidth);
}

void TextDrawable::paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const
{
    const TextStyle &s = *style_;
    if (s.fill.isValid())
        painter.fillRect(rect, s.fill);

    qreal offset = 0;
    const qreal free = rect.height() - height_;
    if (from == 0 && free > 0) {
        if (s.valign == VAlign::Center)
            offset = free / 2;
        else if (s.valign == VAlign::Bottom)
            offset = free;
    }
    const bool fragment = from > 0 || to < height_;

    painter.save();
    if (s.clip || fragment)
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(s.colour);
    painter.translate(rect.left() + s.gapXMm, rect.top() + offset + s.gapYMm - from);
    painter.scale(25.4 / kLayoutDpi, 25.4 / kLayoutDpi);
    // Only the lines inside the window are drawn, so a text cut between two
    // pages prints each line once (a clip alone would still emit the text).
    // Cuts fall between lines; a line the window takes only a part of is one
    // that its box is too low for, and it shows clipped, as the box says.
    const qreal top = mmToDots(from - s.gapYMm) - 0.5;
    const qreal bottom = mmToDots(to - s.gapYMm) + 0.5;
    // A clipped box cut its text off: the lines that start below it are not drawn at all, so that
    // they are not in the page's text either (a PDF reader would still find clipped words).
    const qreal boxBottom = mmToDots(rect.height() - offset - s.gapYMm + from);
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        if (s.clip && !fragment && line.y() >= boxBottom)
            continue;
        const bool inside = line.y() >= top && line.y() + line.height() <= bottom;
        const bool clipped = line.y() < bottom - 1 && line.y() + line.height() > top + 1;
        if (!fragment || inside || clipped)
            line.draw(&painter, QPointF(0, 0));
    }
    painter.restore();

    paintFrame(painter, rect, s.frame);
}

QString TextDrawable::text() const
{
    return layout_->text();
}

bool TextDrawable::hasPageTokens() const
{
    return report::hasPageTokens(source_);
}

DrawablePtr TextDrawable::withPageNumbers(int page, int totalPages) const
{
    return std::make_shared<TextDrawable>(expandPageTokens(source_, page, totalPages), style_, widthMm_,
                                          boxHeightMm_);
}

} // namespace kalvora::report
