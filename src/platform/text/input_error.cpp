/*
 * Builds the exception for unreadable typed input, keeping the message as UTF-8 for what() and as
 * a QString for message().
 */
#include "platform/text/input_error.h"

#include <QList>

namespace kalvora::text
{

InputError::InputError(const QString &message, const QString &input)
    : std::invalid_argument(message.toStdString()), message_(message), input_(input)
{
}

QString InputError::printable(const QString &text)
{
    QString shown;
    // Split into whole code points, so that a surrogate pair is tested as one character; an escape
    // character comes out as <U+001B>.
    const QList<uint> codePoints = text.toUcs4();
    for (const char32_t c : codePoints) {
        if (QChar::isPrint(c))
            shown += QString::fromUcs4(&c, 1);
        else
            shown += QStringLiteral("<U+%1>").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

} // namespace kalvora::text
