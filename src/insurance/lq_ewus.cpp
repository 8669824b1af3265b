// Login, check and logout against eWUŚ. Answers are only ever read as data: values found
// by fixed paths, never executed, never used as a path or an address.
#include "insurance/lq_ewus.h"

#include "insurance/lq_ewus_templates.h"
#include "platform/net/https.h"
#include "platform/xml/lq_xml.h"

#include <QDateTime>

namespace
{

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when Kind gains a value. Other leaves the switch and becomes Inny, the kind whose wording
// in opis_bledu_ewus carries the exception's own text.
TEwusError::Rodzaj rodzajBledu(kalvora::net::ExchangeError::Kind kind)
{
    using Kind = kalvora::net::ExchangeError::Kind;
    switch (kind) {
    case Kind::NoConnection:
        return TEwusError::Rodzaj::BrakSieci;
    case Kind::HostNotFound:
        return TEwusError::Rodzaj::BrakSerwera;
    case Kind::Timeout:
        return TEwusError::Rodzaj::CzasMinal;
    case Kind::Certificate:
        return TEwusError::Rodzaj::Certyfikat;
    case Kind::Other:
        break;
    }
    return TEwusError::Rodzaj::Inny;
}

const QString AuthPath = QStringLiteral("/services/Auth");
// Used by Sprawdz, while Login and Logout use AuthPath. Both paths begin with a slash because post
// puts them straight after the host and the service folder.
const QString CheckPath = QStringLiteral("/services/ServiceBroker?wsdl");

// Takes ASCII digits only. QChar::isDigit also accepts the digits of other scripts, and
// subtracting u'0' from those would give a wrong value.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Appends one code point as UTF-16, as a surrogate pair above 0xFFFF. For U+1F600, v is 0xF600:
// its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. The caller must have
// refused zero, surrogates and values above 0x10FFFF.
void appendCode(QString &out, char32_t code)
{
    if (code > 0xFFFF) {
        const char32_t v = code - 0x10000;
        out += QChar(char16_t(0xD800 + (v >> 10)));
        out += QChar(char16_t(0xDC00 + (v & 0x3FF)));
    } else {
        out += QChar(char16_t(code));
    }
}

// "&#123;" or "&#x7B;" at `at`; returns the length matched, 0 when it is not a usable reference.
qsizetype numericReference(QStringView s, qsizetype at, char32_t &code)
{
    // Steps over "&#", which the caller has already matched; that is why neither character is
    // tested here.
    qsizetype i = at + 2;
    const bool hex = i < s.size() && (s[i] == u'x' || s[i] == u'X');
    if (hex)
        ++i;
    const qsizetype first = i;
    quint64 v = 0;
    // At most eight digits are read, so v cannot overflow. A ninth digit stops the loop in front
    // of something other than ";" and the whole reference is refused below.
    while (i < s.size() && i - first < 8) {
        const QChar c = s[i];
        int d;
        if (isDigit(c))
            d = c.unicode() - u'0';
        else if (hex && c.toLower() >= u'a' && c.toLower() <= u'f')
            d = c.toLower().unicode() - u'a' + 10;
        else
            break;
        v = v * (hex ? 16 : 10) + quint64(d);
        ++i;
    }
    if (i == first || i >= s.size() || s[i] != u';')
        return 0;
    // Zero, lone surrogate halves and numbers past the end of Unicode are not characters;
    // returning 0 makes zamien_ciag keep their text as it was.
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    code = char32_t(v);
    // Here i stands on the semicolon, so one is added to count it: for "&#123;" at position 0, i
    // is 5 and the result is 6.
    return i + 1 - at;
}

kalvora::net::ExchangeOptions exchangeOptions(const EwusSettings &s)
{
    kalvora::net::ExchangeOptions o;
    o.extraCaFile = s.caFile;
    o.connectTimeout = std::chrono::seconds(s.connectTimeoutSeconds);
    o.totalTimeout = std::chrono::seconds(s.totalTimeoutSeconds);
    return o;
}

// Neither lookup is checked for null: the function relies on both giving an object when called
// with true. Login counts on an absent id arriving as an empty string.
QString decodedAttr(TlqXMLNode *parent, const QString &child, const QString &attr)
{
    return parent->NodeByName(child, true)->Attr().AttrByName(attr, true)->Value();
}

} // namespace

Tlq_eWUS::Tlq_eWUS(EwusSettings settings) : FSettings(std::move(settings))
{
    while (FSettings.host.endsWith(u'/'))
        FSettings.host.chop(1);
    while (FSettings.servicePath.endsWith(u'/'))
        FSettings.servicePath.chop(1);
    // An empty folder stays empty, also when it was only "/", because the service path that
    // follows brings its own slash.
    if (!FSettings.servicePath.isEmpty() && !FSettings.servicePath.startsWith(u'/'))
        FSettings.servicePath.prepend(u'/');
}

// The details are used only for BladUslugi and Inny, each with a shorter sentence for when they
// are empty. The four connection kinds have fixed words, so technical text from the network layer
// does not reach the user through them.
QString opis_bledu_ewus(TEwusError::Rodzaj rodzaj, const QString &szczegoly)
{
    switch (rodzaj) {
    case TEwusError::Rodzaj::BrakSieci:
        return QStringLiteral(
            "Brak połączenia z serwerem eWUŚ: sprawdź, czy komputer jest podłączony do sieci.");
    case TEwusError::Rodzaj::BrakSerwera:
        return QStringLiteral(
            "Nie znaleziono serwera eWUŚ: jego nazwa nie daje się odszukać w sieci. Sprawdź "
            "połączenie z Internetem i adres serwera w ustawieniach.");
    case TEwusError::Rodzaj::CzasMinal:
        return QStringLiteral("Serwer eWUŚ nie odpowiedział w wyznaczonym czasie.");
    case TEwusError::Rodzaj::Certyfikat:
        return QStringLiteral("Certyfikat serwera eWUŚ został odrzucony: nie można potwierdzić, że to serwer "
                              "NFZ.");
    case TEwusError::Rodzaj::BladUslugi:
        if (szczegoly.isEmpty())
            return QStringLiteral("Usługa eWUŚ odmówiła logowania.");
        return QStringLiteral("Usługa eWUŚ zgłosiła błąd: %1").arg(szczegoly);
    case TEwusError::Rodzaj::Inny:
        break;
    }
    if (szczegoly.isEmpty())
        return QStringLiteral("Połączenie z systemem eWUŚ nie powiodło się.");
    return QStringLiteral("Połączenie z systemem eWUŚ nie powiodło się: %1").arg(szczegoly);
}

// Sends one request and returns the body as text. An ExchangeError is turned into a TEwusError
// here, so callers handle network failures and unexpected HTTP codes as one type and tell them
// apart by rodzaj().
QString Tlq_eWUS::post(const QString &path, const QString &request) const
{
    const QList<QByteArray> headers{QByteArrayLiteral("Content-Type: text/xml; charset=\"utf-8\""),
                                    QByteArrayLiteral("SOAPAction: \"\"")};
    kalvora::net::Response answer;
    try {
        // The body is encoded as UTF-8 to agree with the charset named in the header above; change
        // the two together.
        answer = kalvora::net::post(FSettings.host + FSettings.servicePath + path, request.toUtf8(), headers,
                                    exchangeOptions(FSettings));
    } catch (const kalvora::net::ExchangeError &e) {
        throw TEwusError(e.what(), rodzajBledu(e.kind()));
    }
    // A SOAP 1.1 fault comes with status 500 and is an answer to read like any other.
    if (answer.status != 200 && answer.status != 500)
        throw TEwusError("Serwer eWUŚ odpowiedział kodem HTTP " + std::to_string(answer.status),
                         TEwusError::Rodzaj::BladUslugi);
    return QString::fromUtf8(answer.body);
}

// The number of the NFZ branch decides which login template is filled. The doctor flag matters
// only for the first group: branch 4 gives Doctor or CareProvider, while branch 7 gives Plain
// whatever the flag says. A number outside 1 to 16 gives an empty text.
QString Tlq_eWUS::loginRequest(int branch, bool doctor, const QString &user, const QString &password,
                               const QString &identifier, const QString &domain) const
{
    using ewus::LoginVariant;
    LoginVariant variant;
    switch (branch) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
        variant = doctor ? LoginVariant::Doctor : LoginVariant::CareProvider;
        break;
    case 2:
    case 3:
    case 7:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
        variant = LoginVariant::Plain;
        break;
    default:
        return {};
    }
    // One flag both picks the template with the one-time code and adds its value, so the
    // placeholder and the value come or stay away together.
    const bool totp = !FSettings.totpSecret.isEmpty();
    QList<QPair<QString, QString>> values{{QStringLiteral("${DOMAIN}"), domain},
                                          {QStringLiteral("${USERNAME}"), user},
                                          {QStringLiteral("${PASSWORD}"), password},
                                          {QStringLiteral("${IDNT}"), identifier}};
    if (totp) {
        // The code is worked out while the request is being built, since it holds only for its
        // 30-second step. A clock set in the settings replaces the system time.
        const qint64 now = FSettings.clock ? FSettings.clock() : QDateTime::currentSecsSinceEpoch();
        values.append({QStringLiteral("${TOTP}"), ewusTotpCode(FSettings.totpSecret, now)});
    }
    // Values go in through fill, which escapes them; a password containing "&" or "<" therefore
    // leaves the XML well formed.
    return ewus::fill(ewus::loginTemplate(variant, FSettings.namespaceRoot, totp), values);
}

// Returns true only when the answer gave both a session and a token. On false, the reason is in
// FLoginErrMsg and its kind in FLoginErrRodzaj; the message may be empty when the service gave
// none.
bool Tlq_eWUS::Login(const QString &AUserName, const QString &APassword, const QString &AIdentyfikator,
                     bool ALekarz, const QString &AOddzialNFZ)
{
    // Nothing of the previous login's answer may stand for this one's.
    FLoginErrMsg.clear();
    FLoginErrRodzaj = TEwusError::Rodzaj::Inny;
    FSessionID.clear();
    FTokenID.clear();
    FZwrot.clear();

    bool isNumber = false;
    // The number only selects the template. The text itself is sent as the domain, so "07" selects
    // branch 7 and still goes out as "07".
    const int branch = AOddzialNFZ.toInt(&isNumber, 10);
    if (!isNumber) {
        // The kind stays Inny, as set above, so that opis_bledu_ewus shows this message along with
        // its general sentence.
        FLoginErrMsg = QStringLiteral("Kod oddziału NFZ \"%1\" nie jest liczbą.").arg(AOddzialNFZ);
        return false;
    }
    // A secret that gives no code would only earn a refusal from the service; say why instead.
    if (!FSettings.totpSecret.isEmpty() && ewusTotpCode(FSettings.totpSecret, 0).isEmpty()) {
        FLoginErrMsg = QStringLiteral("Klucz kodów jednorazowych eWUŚ jest nieprawidłowy.");
        return false;
    }
    QString answer;
    try {
        answer =
            post(AuthPath, loginRequest(branch, ALekarz, AUserName, APassword, AIdentyfikator, AOddzialNFZ));
    } catch (const TEwusError &e) {
        FLoginErrMsg = QString::fromStdString(e.what());
        FLoginErrRodzaj = e.rodzaj();
        return false;
    }

    TlqXML doc;
    doc.LoadFromString(answer, true);
    // The return text is kept whatever follows. aktywny() looks for "[000]" at its start and
    // Informacja() drops the first six characters, so "[000] abc" is shown as "abc".
    if (TlqXMLNode *body = doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Body")))
        FZwrot = body->NodeByName(QStringLiteral("ns1:loginReturn"), true)->Value();
    if (TlqXMLNode *fault =
            doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Body\\soapenv:Fault\\faultstring"))) {
        // The general fault text is taken first and then replaced by the one in the detail
        // element, if there is one.
        FLoginErrMsg = fault->Value();
        FLoginErrRodzaj = TEwusError::Rodzaj::BladUslugi;
        if (TlqXMLNode *detail =
                doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Body\\soapenv:Fault\\detail\\ns2:"
                                              "authenticationError\\ns2:faultstring")))
            FLoginErrMsg = detail->Value();
    } else if (TlqXMLNode *header = doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Header"))) {
        // The ids are read only when there is no fault, so after a fault both stay empty and
        // Zalogowany() is false.
        FSessionID = decodedAttr(header, QStringLiteral("ns1:session"), QStringLiteral("id"));
        FTokenID = decodedAttr(header, QStringLiteral("ns1:authToken"), QStringLiteral("id"));
    }
    // An answer without a session is the service's refusal even when it gives no reason.
    if (!Zalogowany())
        FLoginErrRodzaj = TEwusError::Rodzaj::BladUslugi;
    return Zalogowany();
}

// May be called in any state: without an open session nothing is sent. A TEwusError is swallowed,
// but other exceptions pass through and leave the ids uncleared. FZwrot and the error kind are
// kept until the next Login.
void Tlq_eWUS::Logout()
{
    if (Zalogowany()) {
        const QString request = ewus::fill(
            ewus::logoutTemplate(FSettings.namespaceRoot),
            {{QStringLiteral("${SESSION_ID}"), FSessionID}, {QStringLiteral("${TOKEN_ID}"), FTokenID}});
        try {
            post(AuthPath, request);
        } catch (const TEwusError &) {
            // The session ends on the service's side by itself; nothing here depends on it.
        }
    }
    FLoginErrMsg.clear();
    FSessionID.clear();
    FTokenID.clear();
}

// Needs a successful Login first, because the ids go into the request unchecked. The answer is
// parsed twice: once to cut the status element out of the SOAP envelope, once to read that element
// by itself. The result keeps dcrBlad when an expected element is missing.
TDanePacjenta Tlq_eWUS::Sprawdz(const QString &Pesel, QString &rawStr)
{
    TDanePacjenta result;
    const QString request = ewus::fill(
        ewus::checkTemplate(FSettings.namespaceRoot, FSettings.brokerNamespace, FSettings.checkVersion),
        {{QStringLiteral("${SESSION_ID}"), FSessionID},
         {QStringLiteral("${TOKEN_ID}"), FTokenID},
         {QStringLiteral("${PESEL}"), Pesel}});
    QString answer = post(CheckPath, request);
    // Cleared only after post has returned, so a failed exchange leaves the caller's text
    // untouched.
    rawStr.clear();

    {
        // This tree lives only in the inner block; what survives it is the text saved from the
        // node.
        TlqXML doc;
        doc.LoadFromString(answer, true);
        // With no such element, as in a fault, answer stays the whole response. It is then handed
        // out in rawStr, and the second parse finds no status in it.
        if (TlqXMLNode *status =
                doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Body\\ns3:executeServiceReturn"
                                              "\\ns3:payload\\ns3:textload\\ns2:status_cwu_odp")))
            answer = status->SaveToString(doc.BuildConfig(), QString());
    }
    rawStr = answer;

    TlqXML doc;
    doc.LoadFromString(answer, true);
    TlqXMLNode *status = doc.NodeByPath(QStringLiteral("ns2:status_cwu_odp\\ns2:status_cwu"));
    if (!status)
        return result;
    // Zero means that the person is not in the register; the name, number and operation fields
    // stay empty.
    if (status->ValueInt() == 0) {
        result.res = dcrBrakWCWU;
        return result;
    }
    TlqXMLNode *answerNode = doc.NodeByPath(QStringLiteral("ns2:status_cwu_odp"));
    // Looked up without true, so a missing patient comes back as null and is tested.
    TlqXMLNode *patient = answerNode->NodeByName(QStringLiteral("ns2:pacjent"));
    if (!patient)
        return result;
    result.imie = patient->NodeByName(QStringLiteral("ns2:imie"), true)->Value();
    result.nazwisko = patient->NodeByName(QStringLiteral("ns2:nazwisko"), true)->Value();
    // Only the value 1 counts as insured; any other number gives dcrNieUbezpieczony.
    result.res = patient->NodeByName(QStringLiteral("ns2:status_ubezp"), true)->ValueInt() == 1
                     ? dcrOK
                     : dcrNieUbezpieczony;
    if (TlqXMLNode *pesel = answerNode->NodeByName(QStringLiteral("ns2:numer_pesel")))
        result.pesel = pesel->Value();
    // The operation's id and time are attributes of the outer element, not of the patient, and are
    // kept as the service wrote them.
    result.stepel = answerNode->Attr().AttrByName(QStringLiteral("id_operacji"), true)->Value();
    result.data = answerNode->Attr().AttrByName(QStringLiteral("data_czas_operacji"), true)->Value();
    return result;
}

// Decodes in two passes, because some texts arrive escaped twice: "&amp;#322;" becomes "&#322;" in
// the first pass and "ł" in the second. The second pass takes only three-digit numeric references,
// so "&amp;lt;" ends as "&lt;" and is not decoded further.
QString Tlq_eWUS::zamien_ciag(const QString &str)
{
    // 1. The references HTML defines for these four characters, and numeric references.
    QString once;
    once.reserve(str.size());
    const QStringView s(str);
    static const struct {
        QLatin1StringView name;
        char16_t ch;
    } named[] = {{QLatin1StringView("&amp;"), u'&'},
                 {QLatin1StringView("&lt;"), u'<'},
                 {QLatin1StringView("&gt;"), u'>'},
                 {QLatin1StringView("&quot;"), u'"'}};
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] != u'&') {
            once += s[i++];
            continue;
        }
        qsizetype used = 0;
        for (const auto &n : named) {
            if (s.sliced(i).startsWith(n.name)) {
                once += QChar(n.ch);
                used = n.name.size();
                break;
            }
        }
        char32_t code = 0;
        // The assignment inside the condition is intended: a length of 0 leaves used at 0, and the
        // block below then copies the "&" alone.
        if (!used && i + 1 < s.size() && s[i + 1] == u'#' && (used = numericReference(s, i, code)))
            appendCode(once, code);
        if (!used) {
            // A stray "&" stays as it stands.
            once += s[i];
            used = 1;
        }
        i += used;
    }

    // 2. References that came doubly escaped: "&#" and three digits, which covers every Polish letter.
    QString out;
    out.reserve(once.size());
    const QStringView t(once);
    for (qsizetype i = 0; i < t.size();) {
        // The length test comes before the characters are read and guarantees all six of them; the
        // order of these conditions matters.
        if (t[i] == u'&' && i + 5 < t.size() && t[i + 1] == u'#' && isDigit(t[i + 2]) && isDigit(t[i + 3]) &&
            isDigit(t[i + 4]) && t[i + 5] == u';') {
            // For "&#243;" this is 200 + 40 + 3, the letter "ó". Three digits reach 999 at most,
            // so a single UTF-16 unit is enough. "&#000;" is left as text.
            const int code = (t[i + 2].unicode() - u'0') * 100 + (t[i + 3].unicode() - u'0') * 10 +
                             (t[i + 4].unicode() - u'0');
            if (code > 0) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += t[i++];
    }
    return out;
}
