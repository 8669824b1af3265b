// Look of template objects: fonts, alignment, frame lines and fill, as the
// printout templates describe them.
#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QPen>

namespace kalvora::report
{

enum class Side { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
Q_DECLARE_FLAGS(Sides, Side)
Q_DECLARE_OPERATORS_FOR_FLAGS(Sides)

enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot };

// A report pixel (96 per inch): frame widths, gaps and character spacing of
// templates are given in these.
inline constexpr qreal kReportUnitMm = 25.4 / 96.0;

struct Frame {
    Sides sides = Side::None;
    LineStyle style = LineStyle::Solid;
    qreal widthMm = kReportUnitMm;
    QColor colour = Qt::black;
};

enum class VAlign { Top, Center, Bottom };

struct TextStyle {
    QFont font = defaultFont();
    Qt::Alignment align = Qt::AlignLeft;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    // Clips what does not fit; otherwise text may run past its box.
    bool clip = true;
    // <b> <i> <u> <br> in the text are formatting, not characters.
    bool html = false;
    // Each '…' (U+2026) becomes dots filling its line to the box's right edge,
    // shared out when a line has several (a form's "Adres: ......" lines).
    bool dotLeaders = false;
    // Above 0: the text fits its box, every character printed. Lines break at a word that fits; where a
    // word alone is wider than the box, or the lines are more than a box that keeps its height holds,
    // the type shrinks in half points down to this size. A text that does not fit even then is cut by
    // its box and says so (Drawable::overflows), so that the print can ask before going on.
    qreal minPointSize = 0;
    qreal charSpacingMm = 0;
    qreal lineSpacingMm = 2 * kReportUnitMm;
    qreal gapXMm = 2 * kReportUnitMm;
    qreal gapYMm = 1 * kReportUnitMm;
    QColor colour = Qt::black;
    QColor fill; // invalid: transparent
    Frame frame;

    static QFont defaultFont();
};

QFont font(const QString &family, qreal pointSize, bool bold = false, bool italic = false,
           bool underline = false);

// A pen whose width is in mm, for a painter that works in mm.
QPen pen(const QColor &colour, qreal widthMm, LineStyle style);
void paintFrame(QPainter &painter, const QRectF &rect, const Frame &frame);

} // namespace kalvora::report
