/*
 * Turns text with a few formatting tags into plain text and format ranges in one pass. Text
 * between tags goes through appendBreaks(), and each tag goes to applyTag(), which updates the
 * nesting depths. When a depth changes, the run so far is closed with the state it was written in,
 * and a new run starts at the current end of the text.
 */
#include "platform/report/simplehtml.h"

#include <QTextCharFormat>

namespace kalvora::report
{

namespace
{

struct State {
    // Nesting depths, not flags: after two opening b tags and one closing, the text is still bold.
    int bold = 0;
    int italic = 0;
    int underline = 0;
};

QTextCharFormat formatOf(const State &s)
{
    QTextCharFormat f;
    if (s.bold > 0)
        f.setFontWeight(QFont::Bold);
    if (s.italic > 0)
        f.setFontItalic(true);
    if (s.underline > 0)
        f.setFontUnderline(true);
    return f;
}

void appendBreaks(QString &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A carriage return with its line feed counts as one break, so the second character is
        // skipped.
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QChar::LineSeparator;
        } else if (c == QLatin1Char('\n')) {
            out += QChar::LineSeparator;
        } else {
            out += c;
        }
    }
}

// Changes the state for a known tag and answers true; unknown tags print.
bool applyTag(QStringView tag, State &s, QString &out)
{
    // Case and spaces are dropped before comparing, so "BR /" matches "br/"; a tag with attributes
    // matches nothing and prints.
    QString t;
    t.reserve(tag.size());
    for (const QChar c : tag) {
        if (!c.isSpace())
            t += c.toLower();
    }
    if (t == QLatin1String("br") || t == QLatin1String("br/")) {
        out += QChar::LineSeparator;
        return true;
    }
    const bool closing = t.startsWith(QLatin1Char('/'));
    const QString name = closing ? t.mid(1) : t;
    int *counter = name == QLatin1String("b")   ? &s.bold
                   : name == QLatin1String("i") ? &s.italic
                   : name == QLatin1String("u") ? &s.underline
                                                : nullptr;
    if (!counter)
        return false;
    *counter = closing ? qMax(0, *counter - 1) : *counter + 1;
    return true;
}

} // namespace

FormattedText parseSimpleHtml(const QString &html)
{
    FormattedText result;
    State state;
    int runStart = 0;
    State runState;
    auto closeRun = [&] {
        const int length = int(result.text.size()) - runStart;
        // An unformatted run gets no range. For "a" followed by a bold "b", the first run adds
        // nothing and the second adds start 1, length 1.
        if (length > 0 && (runState.bold || runState.italic || runState.underline))
            result.formats.append({runStart, length, formatOf(runState)});
        runStart = int(result.text.size());
        runState = state;
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            appendBreaks(result.text, QStringView(html).mid(i));
            break;
        }
        appendBreaks(result.text, QStringView(html).mid(i, open - i));
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            appendBreaks(result.text, QStringView(html).mid(open));
            break;
        }
        QString tagOut;
        if (applyTag(QStringView(html).mid(open + 1, close - open - 1), state, tagOut)) {
            if (runState.bold != state.bold || runState.italic != state.italic ||
                runState.underline != state.underline)
                closeRun();
            result.text += tagOut;
            i = close + 1;
        } else {
            // Only the bracket is printed and the scan resumes right after it, so a lone less-than
            // sign does not swallow a real tag further on.
            result.text += QLatin1Char('<');
            i = open + 1;
        }
    }
    // The last run has no tag after it to close it, and a tag left open formats up to the end.
    closeRun();
    return result;
}

FormattedText plainText(const QString &text)
{
    FormattedText result;
    appendBreaks(result.text, text);
    return result;
}

} // namespace kalvora::report
