// The description tests/reports/data/opis_z_edytora.rtf, as a word processor writes it (indents, a
// hanging first line, a right indent, tab stops, a first-line indent), and where its words must stand
// on a printout by the RTF's own measures.
#pragma once

#include "support/pdf_reader.h"

#include <QByteArray>

namespace kalvora::test
{

QByteArray pastedParagraphsRtf();

// Checks the words of the page against the RTF's positions: `textLeftMm` is where the description's
// lines start on the page (its box, its gap), `textWidthMm` the width they are laid out in.
void checkPastedParagraphs(const QVector<Word> &words, qreal textLeftMm, qreal textWidthMm);

} // namespace kalvora::test
