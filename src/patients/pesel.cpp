#include "patients/pesel.h"

using kalvora::patients::PeselError;

namespace
{

constexpr int kLength = 11;

// Weights of the first ten digits; the eleventh is the check digit.
constexpr std::array<int, 10> kWeights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};

// The month code carries the century: 20 is added per century after the
// 1900s, and the 1800s sit at 80. Tried in this order, bounds inclusive.
struct Century {
    int firstCode;
    int lastCode;
    int offset;
    int year;
};
constexpr std::array<Century, 5> kCenturies{{
    {81, 92, 80, 1800},
    {1, 12, 0, 1900},
    {21, 32, 20, 2000},
    {41, 52, 40, 2100},
    {61, 72, 60, 2200},
}};

const Century *centuryOf(int monthCode)
{
    for (const Century &c : kCenturies) {
        if (monthCode >= c.firstCode && monthCode <= c.lastCode)
            return &c;
    }
    return nullptr;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

// Only the ASCII digits count: a PESEL is typed and stored as plain digits,
// and other scripts' digits would make the same number look different.
bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TPesel::TPesel(const QString &numer) : PESELStr(numer) {}

bool TPesel::PeselValidator()
{
    if (PESELStr.size() != kLength)
        return false;

    // All characters are checked before any is stored: a refused text leaves
    // no half-read number behind for the getters.
    for (qsizetype i = 0; i < kLength; ++i) {
        const QChar c = PESELStr.at(i);
        if (!isDecimalDigit(c)) {
            throw PeselError(
                QStringLiteral("Błędny numer PESEL \"%1\": znak \"%2\" na pozycji %3 nie jest cyfrą.")
                    .arg(PeselError::printable(PESELStr), PeselError::printable(QString(c)),
                         QString::number(i + 1)),
                PESELStr);
        }
    }
    for (qsizetype i = 0; i < kLength; ++i)
        PESEL[static_cast<std::size_t>(i)] = PESELStr.at(i).unicode() - u'0';

    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size(); ++i)
        sum += kWeights[i] * PESEL[i];
    if ((10 - sum % 10) % 10 != PESEL[10])
        return false;

    const int month = getBirthMonth();
    if (month < 1 || month > 12)
        return false;

    const int day = getBirthDay();
    return day >= 1 && day <= daysInMonth(month, getBirthYear());
}

int TPesel::monthCode() const
{
    return PESEL[2] * 10 + PESEL[3];
}

int TPesel::twoDigitYear() const
{
    return PESEL[0] * 10 + PESEL[1];
}

int TPesel::getBirthDay() const
{
    return PESEL[4] * 10 + PESEL[5];
}

int TPesel::getBirthMonth() const
{
    const int code = monthCode();
    const Century *c = centuryOf(code);
    return c ? code - c->offset : code;
}

int TPesel::getBirthYear() const
{
    const Century *c = centuryOf(monthCode());
    return c ? c->year + twoDigitYear() : twoDigitYear();
}

QDate TPesel::getdate() const
{
    const int year = getBirthYear();
    const int month = getBirthMonth();
    const int day = getBirthDay();
    const QDate date(year, month, day);
    if (!date.isValid()) {
        throw PeselError(QStringLiteral("Numer PESEL \"%1\" nie zawiera prawidłowej daty urodzenia "
                                        "(rok %2, miesiąc %3, dzień %4).")
                             .arg(PeselError::printable(PESELStr), QString::number(year),
                                  QString::number(month), QString::number(day)),
                         PESELStr);
    }
    return date;
}

int TPesel::getPlec_integer() const
{
    return PESEL[9] % 2 == 1 ? 1 : 0;
}

QString TPesel::getSex() const
{
    return getPlec_integer() == 1 ? QStringLiteral("Mezczyzna") : QStringLiteral("Kobieta");
}
