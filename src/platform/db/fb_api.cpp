#include "platform/db/fb_api.h"

#include "platform/db/local_engine.h"
#include "platform/text/win1250.h"

#include <QFile>
#include <atomic>
#include <dlfcn.h>

#include <ibase.h>

namespace kalvora::db::detail
{

Firebird::IMaster *master()
{
    static Firebird::IMaster *const instance = Firebird::fb_get_master_interface();
    return instance;
}

void keepEngineLoaded()
{
    // The engine's stop at the end of the program unloads its module while one of its threads (a service
    // that has just ended) may still be running in it; that thread would then jump into memory that is
    // gone. Once the engine has loaded its module, the module stays for the life of the process.
    static std::atomic<bool> kept{false};
    if (kept.load())
        return;
    const QString folder = systemEngineFolder();
    for (const QString &module :
         {folder + QStringLiteral("/plugins/libEngine12.so"), QStringLiteral("libEngine12.so")})
        if (::dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
            kept = true;
            return;
        }
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

namespace
{

// An entry is a kind and a value, except a counted string, which is kind, length and pointer; a
// step of 2 there would take the pointer for a kind.
std::vector<std::intptr_t> gdsCodesOf(const std::intptr_t *v)
{
    std::vector<std::intptr_t> codes;
    while (v && *v != isc_arg_end) {
        const std::intptr_t kind = v[0];
        if (kind == isc_arg_gds)
            codes.push_back(v[1]);
        v += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

} // namespace

DbError errorFromStatus(const Firebird::IStatus *status)
{
    const std::intptr_t *errors = status->getErrors();
    std::vector<ISC_STATUS> vector;
    for (const std::intptr_t *v = errors; v && *v != isc_arg_end;) {
        const int width = v[0] == isc_arg_cstring ? 3 : 2;
        vector.insert(vector.end(), v, v + width);
        v += width;
    }
    vector.push_back(isc_arg_end);

    // The engine's texts come in the connection's character set (user
    // exceptions, names of constraints), which is WIN1250 for this program.
    QString message;
    char line[1024];
    // fb_interpret moves this cursor on by one message per call, so the SQLSTATE and SQL code
    // below start again from the vector itself.
    const ISC_STATUS *cursor = vector.data();
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        message += kalvora::text::fromWin1250(QByteArrayView(line));
    }
    if (message.isEmpty())
        message = QStringLiteral("database error");

    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector.data());
    const int sqlCode = isc_sqlcode(vector.data());
    return DbError(message, sqlCode, QString::fromLatin1(state), gdsCodesOf(errors));
}

} // namespace kalvora::db::detail
