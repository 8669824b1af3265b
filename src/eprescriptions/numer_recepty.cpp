// The document counter; see numer_recepty.h.
#include "eprescriptions/numer_recepty.h"

#include "platform/db/generator.h"

#include <QString>

namespace kalvora::eprescriptions
{

qint64 nastepny_numer_dokumentu(db::Transaction &t)
{
    return db::nextGeneratorValue(t, QStringLiteral("GEN_E_RECEPTA_NUMER"));
}

} // namespace kalvora::eprescriptions
