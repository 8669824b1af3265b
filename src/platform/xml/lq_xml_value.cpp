// Escaping, decoding and typed readings of XML values. Loading never decodes: a value is
// decoded only when someone asks for it, so the common case costs nothing.
#include "platform/xml/lq_xml_node.h"

#include <QLocale>

namespace lqxml
{
namespace
{

// `at` must lie within the text. The length test comes first because sliced() requires its whole
// range to exist.
bool startsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (text.size() - at < word.size())
        return false;
    return text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// One reference at `at` ("&" there), other than "&amp;": the named ones and "&#1;" ... "&#31;".
// Returns the length matched, 0 when none.
qsizetype decodeOne(QStringView raw, qsizetype at, QChar &out)
{
    static const struct {
        QLatin1StringView name;
        char16_t ch;
    } named[] = {{QLatin1StringView("&quot;"), u'"'},
                 {QLatin1StringView("&gt;"), u'>'},
                 {QLatin1StringView("&lt;"), u'<'},
                 {QLatin1StringView("&apos;"), u'\''}};
    for (const auto &n : named) {
        // The match ignores case, so "&LT;" decodes like "&lt;".
        if (startsWithNoCase(raw, at, n.name)) {
            out = QChar(n.ch);
            return n.name.size();
        }
    }
    // "&#%d;" for 1 ... 31: one or two digits, no leading zero.
    if (at + 3 < raw.size() && raw[at + 1] == u'#') {
        // The test above guarantees four characters, the length of the shortest form "&#9;", so
        // reading position at + 3 is in range; there it may be the semicolon rather than a second
        // digit.
        const QChar d1 = raw[at + 2];
        if (d1 >= u'1' && d1 <= u'9') {
            int code = d1.unicode() - u'0';
            qsizetype len = 3;
            const QChar d2 = raw[at + 3];
            // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
            // a wrong code; the limit of 128 leaves the ASCII ones.
            if (d2.isDigit() && d2.unicode() < 128) {
                code = code * 10 + (d2.unicode() - u'0');
                ++len;
            }
            // For "&#13;" the code is 13 and len is 4, the semicolon stands at position 4, and 5
            // is returned. "&#32;" gives code 32 and is not taken as a reference.
            if (code <= 31 && at + len < raw.size() && raw[at + len] == u';') {
                out = QChar(char16_t(code));
                return len + 1;
            }
        }
    }
    return 0;
}

} // namespace

// Works in two steps: find the first character that needs escaping, then build a new string from
// there on. Text without such a character is returned as it is. Tabs and line breaks are escaped
// too: a newline becomes "&#10;".
QString escapeValue(QStringView text)
{
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            break;
    }
    if (i == text.size())
        return text.toString();
    QString out;
    out.reserve(text.size() + 16);
    out.append(text.first(i));
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out.append(QLatin1StringView("&amp;"));
            break;
        case u'<':
            out.append(QLatin1StringView("&lt;"));
            break;
        case u'>':
            out.append(QLatin1StringView("&gt;"));
            break;
        case u'"':
            out.append(QLatin1StringView("&quot;"));
            break;
        case u'\'':
            out.append(QLatin1StringView("&apos;"));
            break;
        default:
            // A zero character stops the first scan but is copied unchanged here, matching
            // decodeOne, which knows just the codes 1 to 31.
            if (c >= 1 && c <= 31)
                out.append(QLatin1StringView("&#")).append(QString::number(int(c))).append(u';');
            else
                out.append(QChar(c));
        }
    }
    return out;
}

// Equal to decoding each reference by a replace-all in turn and "&amp;" last: a decoded
// character is never part of a reference, so one scan gives the same text.
QString decodeValue(const QString &raw)
{
    // Without an ampersand there is nothing to decode, and the returned QString shares its data
    // with `raw` instead of copying it.
    qsizetype amp = raw.indexOf(u'&');
    if (amp < 0)
        return raw;
    QString out;
    out.reserve(raw.size());
    out.append(QStringView(raw).first(amp));
    const QStringView view(raw);
    for (qsizetype i = amp; i < view.size();) {
        if (view[i] != u'&') {
            out.append(view[i]);
            ++i;
            continue;
        }
        QChar ch;
        // The index jumps past the whole reference, so decoded output is not scanned again:
        // "&amp;lt;" yields "&" and then the plain characters "lt;", which gives the text "&lt;".
        if (const qsizetype len = decodeOne(view, i, ch)) {
            out.append(ch);
            i += len;
        } else if (startsWithNoCase(view, i, QLatin1StringView("&amp;"))) {
            out.append(u'&');
            i += 5;
        } else {
            // An ampersand that starts no known reference is ordinary text, so "a & b" comes out
            // unchanged.
            out.append(u'&');
            ++i;
        }
    }
    return out;
}

// Accepts T, TRUE, F and FALSE in either case. Other text, such as an empty string, "1" or " T"
// with a space, gives the default `df`.
bool readBool(const QString &raw, bool df)
{
    if (raw.compare(QLatin1StringView("T"), Qt::CaseInsensitive) == 0 ||
        raw.compare(QLatin1StringView("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (raw.compare(QLatin1StringView("F"), Qt::CaseInsensitive) == 0 ||
        raw.compare(QLatin1StringView("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return df;
}

// Empty text, trailing characters and values beyond 32 bits, such as "3000000000", give the
// default.
int32_t readInt(const QString &raw, int32_t df)
{
    bool ok = false;
    const int v = raw.toInt(&ok, 10);
    return ok ? v : df;
}

// Takes either separator by turning the other one into the locale's own: under a comma locale
// "1.5" is read as "1,5". Text with both, such as "1.234,5", ends up with two decimal separators,
// fails to parse and gives the default.
double readExt(const QString &raw, double df)
{
    const QLocale locale;
    QString text = raw;
    if (locale.decimalPoint() == QLatin1StringView(","))
        text.replace(u'.', u',');
    else if (locale.decimalPoint() == QLatin1StringView("."))
        text.replace(u',', u'.');
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    return ok ? v : df;
}

// Writes the short forms that readBool accepts.
QString writeBool(bool v)
{
    return v ? QStringLiteral("T") : QStringLiteral("F");
}

QString writeInt(int32_t v)
{
    return QString::number(v);
}

// Fifteen digits drop binary rounding noise, so 0.1 + 0.2 is written "0.3". The decimal point is
// that of the current locale, which readExt accepts when it is a comma or a point.
QString writeExt(double v)
{
    QString text = QString::number(v, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1StringView("."))
        text.replace(QLatin1StringView("."), point);
    return text;
}

} // namespace lqxml
