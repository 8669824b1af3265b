/*
 * Rewrites SQL in one pass from left to right, copying everything except named parameters, which
 * become '?'. At each position literals and comments are tried first, then whole words, and only
 * then parameter marks, so a colon counts only in plain SQL. The first words of the statement
 * decide beforehand whether it is scanned at all. The result keeps each distinct name once and,
 * for each '?', the index of its name, so one value can serve several places.
 */
#include "platform/db/sql_params.h"

namespace kalvora::db
{

namespace
{

// ASCII letters only: an accented letter neither starts nor continues a name.
bool isIdentStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

// Length of a literal, quoted name or comment starting at i, 0 when none starts there.
qsizetype skippable(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    // A doubled quote is part of the text: 'it''s' is one literal of length 7.
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // A literal without its closing quote runs to the end of the text.
        return n - i;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        // The line end itself is not counted and is left to the caller.
        qsizetype j = s.indexOf(QLatin1Char('\n'), i);
        return (j < 0 ? n : j) - i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
        return (j < 0 ? n : j + 2) - i;
    }
    // q'{...}' strings: the quote closes only after the closing delimiter.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'') &&
        (i == 0 || !isIdentChar(s[i - 1]))) {
        // In q'{it's}' the inner quote does not follow '}', so the scan goes on to j = 7 and
        // returns a length of 9. A delimiter other than the four brackets closes with itself.
        const QChar open = s[i + 2];
        QChar close = open;
        if (open == QLatin1Char('('))
            close = QLatin1Char(')');
        else if (open == QLatin1Char('['))
            close = QLatin1Char(']');
        else if (open == QLatin1Char('{'))
            close = QLatin1Char('}');
        else if (open == QLatin1Char('<'))
            close = QLatin1Char('>');
        for (qsizetype j = i + 3; j + 1 < n; ++j) {
            if (s[j] == close && s[j + 1] == QLatin1Char('\''))
                return j + 2 - i;
        }
        return n - i;
    }
    return 0;
}

// The words the statement starts with, upper-cased, skipping blanks and comments.
QStringList leadingWords(const QString &s, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && words.size() < count) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skip = skippable(s, i);
        // Only comments are passed over; a quoted text ends the search, as no keyword can follow
        // it.
        if (skip > 0 && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/'))) {
            i += skip;
            continue;
        }
        if (!isIdentStart(s[i]))
            break;
        qsizetype j = i;
        while (j < n && isIdentChar(s[j]))
            ++j;
        words << s.mid(i, j - i).toUpper();
        i = j;
    }
    return words;
}

} // namespace

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    const QStringList head = leadingWords(sql, 2);
    // value() gives an empty string when there are fewer words, which matches no keyword below.
    const QString first = head.value(0);
    // DDL has no parameters; the colons of a PSQL body name its variables.
    if (first == QLatin1String("CREATE") || first == QLatin1String("ALTER") ||
        first == QLatin1String("RECREATE") || first == QLatin1String("DECLARE")) {
        out.sql = sql;
        return out;
    }
    // EXECUTE BLOCK takes parameters only in its header, before AS.
    const bool block = first == QLatin1String("EXECUTE") && head.value(1) == QLatin1String("BLOCK");

    const qsizetype n = sql.size();
    out.sql.reserve(n);
    // Counts open parentheses, so that the AS of a CAST inside the header is not taken for the end
    // of the header.
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (const qsizetype skip = skippable(sql, i)) {
            out.sql += QStringView(sql).mid(i, skip);
            i += skip;
            continue;
        }
        if (isIdentStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            // Taking whole words keeps the AS test from matching inside a longer name such as
            // BASE.
            const QStringView word = QStringView(sql).mid(i, j - i);
            out.sql += word;
            i = j;
            if (block && depth == 0 && word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                out.sql += QStringView(sql).mid(i);
                break;
            }
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // A colon before a digit or blank is copied, and so are both colons of "::".
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1]) &&
            (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            // "A = :ID OR B = :id OR C = :X" gives the names ID and X and the positions 0, 0, 1.
            qsizetype index = out.names.indexOf(name);
            if (index < 0) {
                index = out.names.size();
                out.names << name;
            }
            out.positionIndex << int(index);
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            // Each bare '?' gets an entry of its own, so two of them never share a value.
            out.positionIndex << int(out.names.size());
            out.names << QString();
        }
        out.sql += c;
        ++i;
    }
    return out;
}

} // namespace kalvora::db
