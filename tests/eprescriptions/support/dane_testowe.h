// The values of a conforming e-prescription (a practice in Rzeszów, a doctor, a patient with PESEL and
// one reimbursed drug), for the tests to vary one thing at a time.
#pragma once

#include "eprescriptions/recepta_dane.h"

namespace kalvora::test
{

eprescriptions::DaneRecepty dane_recepty();

// A foreign patient without PESEL, identified by a passport.
void bez_peselu(eprescriptions::DaneRecepty &d);

} // namespace kalvora::test
