// The SOAP texts sent to eWUŚ. With the one-time code off and check version 2.0 these are
// exactly the requests the service has always been sent.
#include "insurance/lq_ewus_templates.h"

namespace ewus
{
namespace
{

const QString Declaration = QStringLiteral(
    "<?xml version=\"1.0\"?> <SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");

// Builds one credential. The second argument is either a ${...} mark that fill() replaces later or
// a fixed text such as "LEK", which goes out as it is.
QString item(const char *name, const char *placeholder)
{
    return QStringLiteral("<item> <name>%1</name> <value> <stringValue>%2</stringValue> </value> </item>")
        .arg(QLatin1StringView(name), QLatin1StringView(placeholder));
}

// The session and token ids stay as marks here, so the header suits any open session; logout and
// check share it, while the login has none because no session exists yet.
QString header(const QString &root)
{
    const QString common = escapeText(root + QStringLiteral("/ws/common"));
    return QStringLiteral(" <SOAP-ENV:Header> <session xmlns=\"%1\" id=\"${SESSION_ID}\"/>"
                          " <authToken xmlns=\"%1\" id=\"${TOKEN_ID}\"/> </SOAP-ENV:Header>")
        .arg(common);
}

} // namespace

// Works one character at a time over the input, so the ampersands it writes are not escaped again:
// "a<b&c" becomes "a&lt;b&amp;c". Text that is already escaped would be escaped a second time, so
// callers pass raw values.
QString escapeText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1StringView("&amp;");
            break;
        case u'<':
            out += QLatin1StringView("&lt;");
            break;
        case u'>':
            out += QLatin1StringView("&gt;");
            break;
        case u'"':
            out += QLatin1StringView("&quot;");
            break;
        case u'\'':
            out += QLatin1StringView("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only the list of credentials differs between the variants; the envelope and the password element
// are common. Doctor and CareProvider add a type and an identifier, Plain sends neither.
QString loginTemplate(LoginVariant variant, const QString &root, bool totp)
{
    QStringList items;
    switch (variant) {
    case LoginVariant::Doctor:
        items << item("domain", "${DOMAIN}") << item("login", "${USERNAME}") << item("type", "LEK")
              << item("idntLek", "${IDNT}");
        break;
    case LoginVariant::CareProvider:
        // Here the login comes before the domain, unlike in the other two variants.
        items << item("login", "${USERNAME}") << item("domain", "${DOMAIN}") << item("type", "SWD")
              << item("idntSwd", "${IDNT}");
        break;
    case LoginVariant::Plain:
        items << item("domain", "${DOMAIN}") << item("login", "${USERNAME}");
        break;
    }
    // Added last, so that without the one-time code the other items keep their text and order.
    if (totp)
        items << item("mfaTotp", "${TOTP}");
    // The arg() call binds to the literal after the plus, not to the whole sum. Both values go in
    // together, so a "%2" inside the namespace would not be taken for a place to fill.
    return Declaration +
           QStringLiteral(" <SOAP-ENV:Body> <login xmlns=\"%1\"> <credentials> %2 </credentials>"
                          " <password>${PASSWORD}</password> </login> </SOAP-ENV:Body> </SOAP-ENV:Envelope>")
               .arg(escapeText(root + QStringLiteral("/ws/kaas/login_types")), items.join(u' '));
}

QString logoutTemplate(const QString &root)
{
    return Declaration + header(root) +
           QStringLiteral(" <SOAP-ENV:Body> <logout xmlns=\"%1\"/> </SOAP-ENV:Body> </SOAP-ENV:Envelope>")
               .arg(escapeText(root + QStringLiteral("/ws/kaas/login_types")));
}

QString checkTemplate(const QString &root, const QString &brokerNamespace, const QString &version)
{
    // One flag decides both the version element and the status namespace, so the two cannot
    // disagree; any version other than "5.0" is sent as "2.0".
    const bool v5 = version == QLatin1StringView("5.0");
    // A name, not an address: a proxy or the service's test environment is asked the same question.
    const QString statusNamespace =
        v5 ? QStringLiteral("https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v5")
           : QStringLiteral("https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v2");
    return Declaration + header(root) +
           QStringLiteral(
               " <SOAP-ENV:Body> <ns1:executeService xmlns:ns1=\"%1\"> <location xmlns=\"%2\">"
               " <namespace>%3</namespace> <localname>checkCWU</localname> <version>%4</version>"
               " <id>1</id> </location> <ns1:date/> <ns1:payload> <ns1:textload>"
               " <ewus:status_cwu_pyt xmlns:ewus=\"%5\"> <ewus:numer_pesel>${PESEL}</ewus:numer_pesel>"
               " <ewus:system_swiad nazwa=\"eWUS\" wersja=\"2012.07.1.0\"/> </ewus:status_cwu_pyt>"
               " </ns1:textload> </ns1:payload> </ns1:executeService> </SOAP-ENV:Body>"
               " </SOAP-ENV:Envelope>")
               .arg(escapeText(root + QStringLiteral("/ws/broker")),
                    escapeText(root + QStringLiteral("/ws/common")), escapeText(brokerNamespace),
                    v5 ? QStringLiteral("5.0") : QStringLiteral("2.0"), escapeText(statusNamespace));
}

// Each name must be given in full, with its "${" and "}", because it is compared with the template
// from the mark onwards. For the template "a${X}b" and the value "<" for "${X}", the mark is at 1,
// "a" and "&lt;" are written, i moves to 5 and the tail "b" follows.
QString fill(const QString &templ, const QList<QPair<QString, QString>> &values)
{
    QString out;
    out.reserve(templ.size() + 64);
    qsizetype i = 0;
    while (i < templ.size()) {
        const qsizetype mark = templ.indexOf(QLatin1StringView("${"), i);
        if (mark < 0)
            break;
        out += QStringView(templ).sliced(i, mark - i);
        bool replaced = false;
        for (const auto &[name, value] : values) {
            // The first pair that matches wins, so its place in the list matters if one name
            // begins another.
            if (QStringView(templ).sliced(mark).startsWith(name)) {
                out += escapeText(value);
                i = mark + name.size();
                replaced = true;
                break;
            }
        }
        // A mark with no value stays in the output. Stepping over just its two characters keeps
        // the loop moving and lets a mark that starts right after it still be found.
        if (!replaced) {
            out += QLatin1StringView("${");
            i = mark + 2;
        }
    }
    // Copies what follows the last mark; with no marks at all this is the whole template.
    out += QStringView(templ).sliced(i);
    return out;
}

} // namespace ewus
