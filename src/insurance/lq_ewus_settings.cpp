// Reading the eWUŚ client's own section of setup.ini.
#include "insurance/lq_ewus_settings.h"

#include "platform/text/ini.h"

namespace
{

constexpr QByteArrayView Section = "EWUS";

// A value outside 1 to 600 is replaced by the fallback, not clamped to the nearer end: with a
// fallback of 10, both 0 and 601 give 10, while 600 is kept.
int seconds(const QString &ini, QByteArrayView key, int fallback)
{
    const int v = kalvora::text::readIniInt(ini, Section, key, fallback);
    // A limit of zero would mean "wait forever" to the transport: keep the default instead.
    return v >= 1 && v <= 600 ? v : fallback;
}

} // namespace

EwusSettings readEwusSettings(const QString &setupIni,
                              const std::function<QString(const QString &)> &decipher)
{
    using kalvora::text::readIniString;
    // The struct's initialisers supply the defaults; the reads below that need a fallback pass the
    // field's current value, so a default is changed in the header alone.
    EwusSettings s;
    s.host = readIniString(setupIni, Section, "Serwer", s.host).trimmed();
    s.servicePath = readIniString(setupIni, Section, "Sciezka", s.servicePath).trimmed();
    s.namespaceRoot = readIniString(setupIni, Section, "Przestrzen_nazw", s.namespaceRoot).trimmed();
    s.brokerNamespace = readIniString(setupIni, Section, "Broker", s.brokerNamespace).trimmed();
    s.caFile = readIniString(setupIni, Section, "Certyfikaty_CA").trimmed();
    s.connectTimeoutSeconds = seconds(setupIni, "Czas_polaczenia", s.connectTimeoutSeconds);
    s.totalTimeoutSeconds = seconds(setupIni, "Czas_odpowiedzi", s.totalTimeoutSeconds);
    const QString version = readIniString(setupIni, Section, "Wersja_weryfikacji", s.checkVersion).trimmed();
    // Only the exact text "5.0" selects the newer check; "5" or "5.00" ends as "2.0".
    s.checkVersion = version == QLatin1StringView("5.0") ? version : QStringLiteral("2.0");
    // Without a decipher function the stored key is ignored and totpSecret stays empty, so
    // enciphered text is never taken for a secret.
    const QString secret = readIniString(setupIni, Section, "Klucz_TOTP").trimmed();
    if (!secret.isEmpty() && decipher)
        s.totpSecret = decipher(secret);
    return s;
}
