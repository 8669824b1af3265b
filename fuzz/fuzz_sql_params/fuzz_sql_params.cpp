// Feeds arbitrary statement texts to the named-parameter translation: it must
// not crash, and its output must hold exactly the placeholders it reports.
#include "platform/db/sql_params.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const kalvora::db::ParsedSql parsed = kalvora::db::parseNamedParams(sql);
    for (const int index : parsed.positionIndex) {
        if (index < 0 || index >= parsed.names.size())
            std::abort();
    }
    // Translating the output again finds the same places, now all bare.
    const kalvora::db::ParsedSql again = kalvora::db::parseNamedParams(parsed.sql);
    if (again.positionIndex.size() != parsed.positionIndex.size())
        std::abort();
    for (const QString &name : again.names) {
        if (!name.isEmpty())
            std::abort();
    }
    return 0;
}
