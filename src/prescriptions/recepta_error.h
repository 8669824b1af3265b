// The one error of prescription numbering for input that cannot be read as a
// prescription number or a range of them (a stray character, an unbounded range).
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::prescriptions
{

// what() is the message for the user, in Polish, naming the offending text;
// input() is that text as it was given.
class PrescriptionNumberError : public std::invalid_argument
{
public:
    PrescriptionNumberError(const QString &message, const QString &input);

    const QString &input() const noexcept { return input_; }
    const QString &message() const noexcept { return message_; }

    // The text as it can be shown: a character that cannot be printed (a
    // control character, a stray half of a surrogate pair) becomes <U+XXXX>.
    static QString printable(const QString &text);

private:
    QString message_;
    QString input_;
};

} // namespace kalvora::prescriptions
