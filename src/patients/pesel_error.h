// The one error of the patient register for a text that cannot be read as a
// PESEL number (a character that is not a digit, digits that are not a date).
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::patients
{

// what() is the message for the user, in Polish, naming the offending text;
// input() is that text as it was given.
class PeselError : public std::invalid_argument
{
public:
    PeselError(const QString &message, const QString &input);

    const QString &input() const noexcept { return input_; }
    const QString &message() const noexcept { return message_; }

    // The text as it can be shown: a character that cannot be printed (a
    // control character, a stray half of a surrogate pair) becomes <U+XXXX>.
    static QString printable(const QString &text);

private:
    QString message_;
    QString input_;
};

} // namespace kalvora::patients
