// The few formatting tags a template's text may carry (<b> <i> <u> <br>),
// turned into plain text with format ranges; every other character prints as is.
#pragma once

#include <QString>
#include <QTextLayout>
#include <QVector>

namespace kalvora::report
{

struct FormattedText {
    QString text; // line breaks as QChar::LineSeparator
    QVector<QTextLayout::FormatRange> formats;
};

// Spaces are kept as typed (unlike HTML): templates indent with them.
FormattedText parseSimpleHtml(const QString &html);
// Plain text with its line breaks made into line separators.
FormattedText plainText(const QString &text);

} // namespace kalvora::report
