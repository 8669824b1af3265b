// The error raised for a typed text that cannot be read as the number or code
// it should be; each register derives its own kind so callers can tell them apart.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::text
{

// what() is the message for the user, in Polish, naming the offending text;
// input() is that text as it was given.
class InputError : public std::invalid_argument
{
public:
    InputError(const QString &message, const QString &input);

    const QString &input() const noexcept { return input_; }
    const QString &message() const noexcept { return message_; }

    // The text as it can be shown: a character that cannot be printed (a
    // control character, a stray half of a surrogate pair) becomes <U+XXXX>.
    static QString printable(const QString &text);

private:
    QString message_;
    QString input_;
};

} // namespace kalvora::text
