// The one error of the patient register for a text that cannot be read as a
// PESEL number (a character that is not a digit, digits that are not a date).
#pragma once

#include "platform/text/input_error.h"

namespace kalvora::patients
{

class PeselError : public text::InputError
{
public:
    using InputError::InputError;
};

} // namespace kalvora::patients
