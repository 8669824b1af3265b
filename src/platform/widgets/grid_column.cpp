/*
 * Turns a field's value into the text a grid cell shows. The variant's type picks the branch:
 * dates and times use the display format or an ISO-like default, floating-point numbers a fixed
 * count of decimals, and other types their plain text, whatever the format.
 */
#include "platform/widgets/grid_column.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace kalvora::widgets
{

namespace
{

int decimalsOf(const QString &format)
{
    // Counts the characters after the first dot: "0.00" has size 4 and its dot at 1, so 4 - 1 - 1
    // = 2.
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

} // namespace

QString formatGridValue(const QVariant &value, const QString &displayFormat, int scale)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd")
                                                               : displayFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                                   : displayFormat);
    case QMetaType::QTime:
        return value.toTime().toString(displayFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : displayFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        if (!displayFormat.isEmpty())
            return QString::number(value.toDouble(), 'f', decimalsOf(displayFormat));
        // An explicit format wins over the scale; with neither, 15 significant digits hide binary
        // rounding noise.
        if (scale > 0)
            return QString::number(value.toDouble(), 'f', scale);
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace kalvora::widgets
