// A database with a second member of staff ("rejestracja", password "druga") beside the first account,
// and one patient, for the tests of the access and change log.
#pragma once

#include "core/hasla.h"
#include "core/support/schema_database.h"

#include <QDate>

namespace kalvora::test
{

class DziennikFixture : public SchemaDatabaseTest
{
protected:
    int patient = 0;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(QStringLiteral(
                "INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, HASLO, STAN) "
                "VALUES (2, 1, 'rejestracja', 'NOWAK', 'ANNA', '%1', 'OK')")
                .arg(core::hashStaffPassword(QStringLiteral("druga"))));
        patient = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), QStringLiteral("44051401458"),
                             QDate(1944, 5, 14));
    }
};

} // namespace kalvora::test
