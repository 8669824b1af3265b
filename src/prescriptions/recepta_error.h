// The one error of prescription numbering for input that cannot be read as a
// prescription number or a range of them (a stray character, an unbounded range).
#pragma once

#include "platform/text/input_error.h"

namespace kalvora::prescriptions
{

class PrescriptionNumberError : public text::InputError
{
public:
    using InputError::InputError;
};

} // namespace kalvora::prescriptions
