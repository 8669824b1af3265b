// Units and colours of report templates: positions in millimetres, colours as
// the Windows BGR integers that the printout templates are written with.
#pragma once

#include <QColor>
#include <QFont>
#include <QtGlobal>

namespace kalvora::report
{

// Text and rich text are laid out at this resolution and scaled when painted,
// so a prepared page looks the same on a printer, in a PDF and in the preview.
inline constexpr qreal kLayoutDpi = 1200.0;

// A text document keeps its lengths (indents, spacing, tab stops) in pixels of 96 per inch.
inline constexpr qreal kDocumentDpi = 96.0;

// Hinting fits outlines to a screen's pixel grid; at 1200 dpi it moves nothing
// visibly, yet FreeType runs its hinter on every glyph it loads (for the layout
// and again for the widths a PDF embeds), so text is laid out unhinted.
inline constexpr QFont::HintingPreference kLayoutHinting = QFont::PreferNoHinting;

inline constexpr qreal mmToDots(qreal mm)
{
    return mm * kLayoutDpi / 25.4;
}
inline constexpr qreal dotsToMm(qreal dots)
{
    return dots * 25.4 / kLayoutDpi;
}
inline constexpr qreal mmToPoints(qreal mm)
{
    return mm * 72.0 / 25.4;
}
inline constexpr qreal pointsToMm(qreal pt)
{
    return pt * 25.4 / 72.0;
}

// Template designers pick colours as 0x00BBGGRR (16700346 is a light blue).
inline QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

} // namespace kalvora::report
