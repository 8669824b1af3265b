#include "prescriptions/recepta.h"

#include <algorithm>
#include <array>

using kalvora::prescriptions::PrescriptionNumberError;

namespace
{

constexpr qsizetype kPrefixLength = 4;
constexpr qsizetype kCounterStart = 4;
constexpr qsizetype kCounterLength = 16;
constexpr qsizetype kFixedDigitIndex = 20;

constexpr std::array<int, 4> kWeights{7, 9, 1, 3};

// Only the ASCII digits count: the numbers are printed as bar codes and
// stored as text, and other scripts' digits would not survive either.
bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString shown(const QString &text)
{
    return PrescriptionNumberError::printable(text);
}

[[noreturn]] void throwNotDigit(const QString &numer, qsizetype index)
{
    throw PrescriptionNumberError(
        QStringLiteral("Błędny numer recepty \"%1\": znak \"%2\" na pozycji %3 nie jest cyfrą.")
            .arg(shown(numer), shown(QString(numer.at(index))), QString::number(index + 1)),
        numer);
}

// The check digit of text already known to hold only digits.
QChar checkDigitOfDigits(QStringView digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[i].unicode() - u'0') * kWeights[static_cast<std::size_t>(i) % kWeights.size()];
    return QLatin1Char(static_cast<char>('0' + sum % 10));
}

// The counter at positions 5-20: between one and sixteen digits (a shorter
// number leaves a shorter field), read as a whole number.
qint64 readCounter(const QString &numer)
{
    const QString field = numer.mid(kCounterStart, kCounterLength);
    bool digitsOnly = !field.isEmpty();
    for (const QChar c : field)
        digitsOnly = digitsOnly && isDecimalDigit(c);
    if (!digitsOnly) {
        throw PrescriptionNumberError(
            QStringLiteral("Błędny numer recepty \"%1\": licznik na pozycjach 5-20 (\"%2\") nie jest liczbą.")
                .arg(shown(numer), shown(field)),
            numer);
    }
    // At most sixteen digits: always below 2^63.
    return field.toLongLong();
}

} // namespace

TRecepta::TRecepta(const QString &numer_start, const QString &numer_stop)
    : NR_START(numer_start.left(numberLength)), NR_KONIEC(numer_stop.left(numberLength))
{
}

QString TRecepta::cyfra_kontrolna(const QString &numer)
{
    const QStringView checked = QStringView(numer).left(checkedLength);
    for (qsizetype i = 0; i < checked.size(); ++i) {
        if (!isDecimalDigit(checked.at(i)))
            throwNotDigit(numer, i);
    }
    if (checked.isEmpty())
        return QString();
    return QString(checkDigitOfDigits(checked));
}

bool TRecepta::sprawdz_poprawnosc(const QString &numer)
{
    if (numer.isEmpty())
        return false;
    return cyfra_kontrolna(numer) == numer.mid(checkedLength, 1);
}

TLista_recept TRecepta::podaj_numery_recepty() const
{
    // The prefix, the counter and the fixed digit of every number come from
    // the first one, so it must carry all 21 of them.
    if (NR_START.size() < checkedLength) {
        throw PrescriptionNumberError(
            QStringLiteral(
                "Błędny numer recepty \"%1\": pierwszy numer zakresu musi mieć co najmniej %2 cyfr.")
                .arg(shown(NR_START), QString::number(checkedLength)),
            NR_START);
    }
    for (qsizetype i = 0; i < checkedLength; ++i) {
        if (!isDecimalDigit(NR_START.at(i)))
            throwNotDigit(NR_START, i);
    }
    const qint64 first = readCounter(NR_START);
    const qint64 last = readCounter(NR_KONIEC);

    // Both counters lie in 0..10^16-1, so the difference cannot overflow.
    const qint64 count = last - first + 1;
    if (count < 0) {
        throw PrescriptionNumberError(
            QStringLiteral(
                "Błędny zakres recept od \"%1\" do \"%2\": licznik ostatniego numeru jest mniejszy "
                "od licznika pierwszego.")
                .arg(shown(NR_START), shown(NR_KONIEC)),
            NR_KONIEC);
    }
    if (count > maxRangeCount) {
        throw PrescriptionNumberError(
            QStringLiteral("Zakres recept od \"%1\" do \"%2\" obejmuje %3 numerów; jeden zakres może mieć "
                           "najwyżej %4 numerów.")
                .arg(shown(NR_START), shown(NR_KONIEC), QString::number(count),
                     QString::number(maxRangeCount)),
            NR_KONIEC);
    }

    const QStringView prefix = QStringView(NR_START).left(kPrefixLength);
    const QChar fixedDigit = NR_START.at(kFixedDigitIndex);

    TLista_recept numbers;
    numbers.reserve(static_cast<qsizetype>(count));
    for (qint64 k = 0; k < count; ++k) {
        QString number(numberLength, Qt::Uninitialized);
        QChar *out = number.data();
        std::copy(prefix.begin(), prefix.end(), out);
        qint64 counter = first + k;
        for (qsizetype i = kCounterStart + kCounterLength - 1; i >= kCounterStart; --i) {
            out[i] = QChar(static_cast<char16_t>(u'0' + counter % 10));
            counter /= 10;
        }
        out[kFixedDigitIndex] = fixedDigit;
        out[checkedLength] = checkDigitOfDigits(QStringView(out, checkedLength));
        numbers.append(std::move(number));
    }
    return numbers;
}
