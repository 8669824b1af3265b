/*
 * Looks up report data by name and turns it into printed text. expand() finds the tokens in a
 * template's text and sends each field through text(), value() and formatValue(), so fields share
 * one set of formats. An unknown set or field raises ReportError, while a null value or a set past
 * its last row prints as nothing. Page tokens wait for expandPageTokens(). Row sources are held by
 * plain pointer and not deleted here, so they must outlive the context.
 */
#include "platform/report/context.h"

#include "platform/report/rowsource.h"

#include <QLocale>
#include <QRegularExpression>

namespace kalvora::report
{

QString formatValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        // A stamp at midnight is a plain date, as the desk's date format shows it.
        const QDateTime stamp = value.toDateTime();
        if (stamp.time() == QTime(0, 0))
            return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
        return stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale polish(QLocale::Polish, QLocale::Poland);
        // Without the separator 1234.5 prints as 1234,5; 15 significant digits hide binary noise,
        // so 0.1 + 0.2 prints as 0,3.
        polish.setNumberOptions(QLocale::OmitGroupSeparator);
        return polish.toString(value.toDouble(), 'g', 15);
    }
    default:
        return value.toString();
    }
}

void Context::addDataSet(const QString &name, RowSource *rows)
{
    // Names that differ only in case share one entry here, where the last one added wins;
    // exactNames_ keeps them apart.
    sets_.insert(name.toLower(), rows);
    exactNames_.insert(name, rows);
}

RowSource *Context::dataSet(const QString &name) const
{
    // A printout mostly asks by the name the set was given; any other case is found too.
    if (RowSource *rows = exactNames_.value(name, nullptr))
        return rows;
    return sets_.value(name.toLower(), nullptr);
}

QVariant Context::value(const QString &dataSet, const QString &field) const
{
    const RowSource *rows = this->dataSet(dataSet);
    if (!rows)
        throw ReportError(QStringLiteral("Nieznany zbiór danych w wydruku: %1").arg(dataSet));
    // Asked before atEnd(), so a misspelt field is reported even when the set has no rows.
    if (!rows->hasField(field))
        throw ReportError(QStringLiteral("Nieznane pole w wydruku: %1.%2").arg(dataSet, field));
    if (rows->atEnd())
        return {};
    return rows->value(field);
}

QString Context::text(const QString &dataSet, const QString &field) const
{
    return formatValue(value(dataSet, field));
}

bool Context::isEmpty(const QString &dataSet, const QString &field) const
{
    return text(dataSet, field).isEmpty();
}

QString Context::expand(const QString &text) const
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    // [Set."FIELD"] or [Set.FIELD]; anything else in brackets prints as written.
    static const QRegularExpression token(
        QStringLiteral(R"re(\[([^\[\]".]+)\.(?:"([^"]+)"|([A-Za-z0-9_]+))\]|\[(Date|Time)\])re"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Group 4 is filled only for [Date] and [Time]; otherwise the field is in group 2 when
        // quoted and in group 3 when bare.
        if (m.capturedLength(4)) {
            out += m.captured(4) == QLatin1String("Date") ? now_.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                          : now_.time().toString(QStringLiteral("hh:mm:ss"));
        } else {
            const QString field = m.capturedLength(2) ? m.captured(2) : m.captured(3);
            // The inserted text is not scanned again, so brackets inside a field's value are not
            // expanded here.
            out += this->text(m.captured(1).trimmed(), field);
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

bool hasPageTokens(const QString &text)
{
    // A prefix test only: [PageX] answers true as well, and expandPageTokens() then leaves it
    // unchanged.
    return text.contains(QLatin1String("[Page")) || text.contains(QLatin1String("[TotalPages"));
}

QString expandPageTokens(QString text, int page, int totalPages)
{
    const QString p = QString::number(page);
    const QString t = QString::number(totalPages);
    text.replace(QLatin1String("[Page#]"), p);
    text.replace(QLatin1String("[Page]"), p);
    text.replace(QLatin1String("[TotalPages#]"), t);
    text.replace(QLatin1String("[TotalPages]"), t);
    return text;
}

} // namespace kalvora::report
