// The prescription service's package exchange; see usluga_recept.h.
#include "eprescriptions/usluga_recept.h"

#include "eprescriptions/podpis.h"
#include "eprescriptions/slowniki_recepty.h"
#include "eprescriptions/xml_drzewo.h"
#include "platform/net/https.h"

#include <QUuid>
#include <functional>
#include <optional>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

namespace kalvora::eprescriptions
{

namespace
{

// Builds signed SOAP requests that store a package of prescriptions or cancel one, posts them and
// turns the answers into a WynikWysylki. Each wyslij function first checks for an address, then
// has its koperta function fill a body inside podpisana_koperta, and passes the result to wymiana
// together with the czytaj function that understands the reply. Failures come back as text in
// blad, and doPonowienia marks those that a later try may cure. The body must be complete before
// it is signed, and no signed part may change afterwards.
const char *const nsSoap = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const nsWsse =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char *const nsWsu =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char *const nsWs = "http://csioz.gov.pl/p1/erecepta/ws/v20170510";
const char *const nsMt = "http://csioz.gov.pl/p1/erecepta/mt/v20170510";
const char *const nsKontekst = "http://csioz.gov.pl/p1/kontekst/mt/v20170510";
const char *const x509v3 =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";

// libxml2 and xmlsec take unsigned UTF-8 bytes ending in zero. The cast copies nothing, so the
// text must live through the call.
const xmlChar *x(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

void atrybut(xmlNode *kontekst, xmlNs *k, const char *nazwa, const QString &wartosc)
{
    xmlNode *a = xmlNewChild(kontekst, k, x("atrybut"), nullptr);
    xmlSetProp(a, x("nazwa"), x(nazwa));
    // xmlNewTextChild escapes characters such as & in the value, which xmlNewChild would read as
    // the start of an entity. The temporary UTF-8 bytes live until the call ends, and libxml2
    // copies them.
    xmlNewTextChild(a, k, x("wartosc"), x(wartosc.toUtf8().constData()));
}

// No DTD declares wsu:Id as an ID, so xmlAddID registers it by hand; without that the signature's
// "#..." references would find no element. An id may occur only once in the document.
xmlAttr *wsuId(xmlDoc *doc, xmlNode *node, xmlNs *wsu, const QByteArray &id)
{
    xmlAttr *a = xmlSetNsProp(node, wsu, x("Id"), x(id.constData()));
    xmlAddID(nullptr, doc, x(id.constData()), a);
    return a;
}

// The first element under `node` (itself included) with the local name, in any namespace.
xmlNode *znajdz(xmlNode *node, const char *nazwa)
{
    // The search is depth-first, and this loop also goes on to the siblings after `node`. To stay
    // within one element, a caller passes its children. A null `node` gives null, so lookups can
    // be nested without checks between them.
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, x(nazwa)))
            return n;
        if (xmlNode *w = znajdz(n->children, nazwa))
            return w;
    }
    return nullptr;
}

// A missing node reads as an empty string, the same as an empty element. The content is allocated
// by libxml2, so it is released with xmlFree once it has been copied.
QString tekst(xmlNode *node)
{
    if (!node)
        return {};
    xmlChar *t = xmlNodeGetContent(node);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(t)).trimmed();
    xmlFree(t);
    return s;
}

// Takes what follows the last colon: "a:b:bladZapisu" gives bladZapisu, and text without a colon
// comes back whole.
QString kod_bledu(const QString &urn)
{
    return urn.section(QLatin1Char(':'), -1);
}

// The service's fault codes (wyjatki.xsd) in the words the practice reads.
QString opis_bledu(const QString &major, const QString &minor)
{
    static const QMap<QString, QString> opisy{
        {QStringLiteral("bladPodpisuKomunikatu"), QStringLiteral("błędny podpis komunikatu")},
        {QStringLiteral("bladPodpisuKomunikatuWSS"), QStringLiteral("błędny podpis WS-Security komunikatu")},
        {QStringLiteral("bladUwierzytelnieniaWSS"), QStringLiteral("błąd uwierzytelnienia WS-Security")},
        {QStringLiteral("kontoZablokowane"), QStringLiteral("konto zablokowane")},
        {QStringLiteral("niepoprawnyKomunikat"), QStringLiteral("niepoprawny komunikat")},
        {QStringLiteral("bladUwierzytelnienia"), QStringLiteral("błąd uwierzytelnienia")},
        {QStringLiteral("bladAutoryzacji"), QStringLiteral("brak uprawnień")},
        {QStringLiteral("bladWewnetrzny"), QStringLiteral("błąd wewnętrzny usługi")},
        {QStringLiteral("przekroczonyCzas"), QStringLiteral("przekroczony czas operacji")},
        {QStringLiteral("certyfikatNiewazny"), QStringLiteral("certyfikat nieważny")},
        {QStringLiteral("brakCertyfikatu"), QStringLiteral("brak certyfikatu")},
        {QStringLiteral("bladKontekstu"), QStringLiteral("błędny kontekst wywołania")},
        {QStringLiteral("brakUprawnienPodmiotu"), QStringLiteral("brak uprawnień podmiotu")},
        {QStringLiteral("brakUprawnienPracownikaMedycznego"),
         QStringLiteral("brak uprawnień pracownika medycznego")},
        {QStringLiteral("bladZapisu"), QStringLiteral("błąd zapisu")},
        {QStringLiteral("kontoPodmiotuTymczasowoZablokowane"),
         QStringLiteral("konto podmiotu tymczasowo zablokowane")},
        {QStringLiteral("kontoPracownikaMedycznegoTymczasowoZablokowane"),
         QStringLiteral("konto pracownika medycznego tymczasowo zablokowane")},
    };
    // A code not in the table stands for itself. Major bladAutoryzacji with minor bladKontekstu
    // gives "brak uprawnień: błędny kontekst wywołania".
    QString s = opisy.value(kod_bledu(major), kod_bledu(major));
    if (!minor.isEmpty())
        s += QStringLiteral(": ") + opisy.value(kod_bledu(minor), kod_bledu(minor));
    return s;
}

// The envelope of one operation: the call context and the body (filled by `tresc`) signed by
// WS-Security with the practice's certificate, named by its token.
QByteArray podpisana_koperta(const KontekstWywolania &kontekst, const Certyfikat &certyfikat,
                             const std::function<void(xmlNode *body)> &tresc, QString *blad)
{
    // xmlsec has to be started before the first template or key call below.
    przygotuj_xmlsec();
    XmlDoc doc(xmlNewDoc(x("1.0")));
    xmlNode *env = xmlNewDocNode(doc.get(), nullptr, x("Envelope"), nullptr);
    xmlDocSetRootElement(doc.get(), env);
    xmlNs *soap = xmlNewNs(env, x(nsSoap), x("soapenv"));
    xmlSetNs(env, soap);
    xmlNs *wsu = xmlNewNs(env, x(nsWsu), x("wsu"));
    xmlNode *header = xmlNewChild(env, soap, x("Header"), nullptr);
    // The element is made before its namespace, because the declaration hangs on it; until
    // xmlSetNs it carries its parent's. kontekstWywolania below is built the same way.
    xmlNode *security = xmlNewChild(header, nullptr, x("Security"), nullptr);
    xmlNs *wsse = xmlNewNs(security, x(nsWsse), x("wsse"));
    xmlSetNs(security, wsse);
    xmlSetNsProp(security, soap, x("mustUnderstand"), x("1"));
    // One uuid serves the three ids of a message, told apart by prefix. The prefix also makes them
    // begin with a letter, since an XML id must not begin with a digit and a uuid may.
    const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray idTokenu = "X509-" + uuid;
    const QByteArray idKontekstu = "kontekst-" + uuid;
    const QByteArray idTresci = "tresc-" + uuid;
    xmlNode *token =
        xmlNewTextChild(security, wsse, x("BinarySecurityToken"), x(certyfikat.der().toBase64().constData()));
    xmlSetProp(
        token, x("EncodingType"),
        x("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary"));
    xmlSetProp(token, x("ValueType"), x(x509v3));
    wsuId(doc.get(), token, wsu, idTokenu);

    xmlNode *kw = xmlNewChild(header, nullptr, x("kontekstWywolania"), nullptr);
    xmlNs *k = xmlNewNs(kw, x(nsKontekst), x("k"));
    xmlSetNs(kw, k);
    wsuId(doc.get(), kw, wsu, idKontekstu);
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idPodmiotuOidRoot",
            QStringLiteral("2.16.840.1.113883.3.4424.2.3.1"));
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idPodmiotuOidExt", kontekst.ksiegaRejestrowa);
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idUzytkownikaOidRoot",
            korzen_prawa_wykonywania_zawodu(kontekst.zawod));
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idUzytkownikaOidExt", kontekst.npwz);
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idMiejscaPracyOidRoot",
            QStringLiteral("2.16.840.1.113883.3.4424.2.3.2"));
    // Register number 000000123456 and part 001 give 000000123456-001.
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:idMiejscaPracyOidExt",
            kontekst.ksiegaRejestrowa + QLatin1Char('-') + kontekst.kodCzescVII);
    // The role must agree with the licence root set above: korzen_prawa_wykonywania_zawodu sets
    // the same two codes apart.
    const bool pielegniarka =
        kontekst.zawod == QLatin1String("PIEL") || kontekst.zawod == QLatin1String("POL");
    atrybut(kw, k, "urn:csioz:p1:erecepta:kontekst:rolaBiznesowa",
            pielegniarka ? QStringLiteral("PIELEGNIARKA_POLOZNA")
                         : QStringLiteral("LEKARZ_LEK_DENTYSTA_FELCZER"));

    xmlNode *body = xmlNewChild(env, soap, x("Body"), nullptr);
    wsuId(doc.get(), body, wsu, idTresci);
    // Runs at once, before the signature is computed below, since one of its digests covers the
    // body's content.
    tresc(body);

    // The signature over the call context and the body, its key named by the token.
    xmlNode *sig = xmlSecTmplSignatureCreateNsPref(doc.get(), xmlSecTransformExclC14NId,
                                                   EVP_PKEY_base_id(certyfikat.klucz()) == EVP_PKEY_EC
                                                       ? xmlSecOpenSSLTransformEcdsaSha256Id
                                                       : xmlSecOpenSSLTransformRsaSha256Id,
                                                   nullptr, x("ds"));
    // Placed inside Security before the key reference is built, so the wsse prefix declared there
    // is in scope for it.
    xmlAddChild(security, sig);
    // The digests cover just these two elements, which is why both carry an id registered by
    // wsuId. Exclusive canonicalization leaves out namespaces that a part does not use itself,
    // which keeps its digest independent of the envelope's other declarations.
    for (const QByteArray &id : {idKontekstu, idTresci}) {
        const QByteArray uri = "#" + id;
        xmlNode *ref = xmlSecTmplSignatureAddReference(sig, xmlSecOpenSSLTransformSha256Id, nullptr,
                                                       x(uri.constData()), nullptr);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformExclC14NId);
    }
    // KeyInfo carries no certificate itself but points at the BinarySecurityToken by its id, so
    // the URI has to match idTokenu.
    xmlNode *keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    xmlNode *str = xmlNewChild(keyInfo, wsse, x("SecurityTokenReference"), nullptr);
    xmlNode *ref = xmlNewChild(str, wsse, x("Reference"), nullptr);
    xmlSetProp(ref, x("URI"), x(("#" + idTokenu).constData()));
    xmlSetProp(ref, x("ValueType"), x(x509v3));

    EVP_PKEY *kopia = certyfikat.klucz();
    // The certificate keeps its own hold on the key, while xmlSecOpenSSLEvpKeyAdopt takes over a
    // reference and frees it later. Without the extra count the certificate's key would be
    // released along with the signature context.
    EVP_PKEY_up_ref(kopia);
    xmlSecKeyDataPtr dane = xmlSecOpenSSLEvpKeyAdopt(kopia);
    xmlSecKeyPtr key = dane ? xmlSecKeyCreate() : nullptr;
    if (!dane || !key || xmlSecKeySetValue(key, dane) < 0) {
        if (dane && !key)
            xmlSecKeyDataDestroy(dane);
        // A failed adoption leaves the added reference here to be given back.
        if (!dane)
            EVP_PKEY_free(kopia);
        if (key)
            xmlSecKeyDestroy(key);
        if (blad)
            *blad = QStringLiteral("Nie można użyć klucza certyfikatu podmiotu.");
        return {};
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context owns the key from here, and xmlSecDSigCtxDestroy releases it; destroying it
    // separately would free it twice.
    ctx->signKey = key;
    const int wynik = xmlSecDSigCtxSign(ctx, sig);
    xmlSecDSigCtxDestroy(ctx);
    if (wynik < 0) {
        if (blad)
            *blad = QStringLiteral("Podpisanie komunikatu do usługi e-recept nie powiodło się.");
        return {};
    }
    return zapisz_xml(doc.get());
}

// A child element of no namespace: the service's schema leaves its local elements unqualified
// (xmlNewChild would give the child its parent's namespace).
xmlNode *niekwalifikowany(xmlNode *rodzic, const char *nazwa)
{
    return xmlAddChild(rodzic, xmlNewDocNode(rodzic->doc, nullptr, x(nazwa), nullptr));
}

// The request element of the body in the service's namespace, the message types' one declared as r.
xmlNode *zadanie_uslugi(xmlNode *body, const char *nazwa, xmlNs **r)
{
    xmlNode *req = xmlNewChild(body, nullptr, x(nazwa), nullptr);
    // The prefix is needed: with a default namespace, the children that niekwalifikowany writes
    // without a prefix would be read as belonging to it.
    xmlSetNs(req, xmlNewNs(req, x(nsWs), x("ns")));
    *r = xmlNewNs(req, x(nsMt), x("r"));
    return req;
}

// A SOAP fault of the answer in the practice's words (`co`: what the service refused), or nothing.
std::optional<QString> blad_uslugi(xmlNode *root, const QString &co, bool *doPonowienia)
{
    // `doPonowienia` must not be null and is written only when a fault is found.
    xmlNode *fault = znajdz(root, "Fault");
    if (!fault)
        return std::nullopt;
    const QString major = tekst(znajdz(fault, "kodBleduMajor"));
    const QString minor = tekst(znajdz(fault, "kodBleduMinor"));
    const QString opis = tekst(znajdz(fault, "opis"));
    // An answer with no major code falls back to the standard faultstring. Both texts go into one
    // arg call, so a %1 in the service's words is not taken as a placeholder. For "pakiet", major
    // kontoZablokowane, no minor and opis "X" the result is "Usługa e-recept odrzuciła pakiet:
    // konto zablokowane (X).".
    QString b =
        QStringLiteral("Usługa e-recept odrzuciła %1: %2")
            .arg(co, major.isEmpty() ? tekst(znajdz(fault, "faultstring")) : opis_bledu(major, minor));
    if (!opis.isEmpty())
        b += QStringLiteral(" (%1)").arg(opis);
    b += QLatin1Char('.');
    // Only the service's own trouble is worth a later try; a refused message must be corrected.
    *doPonowienia = kod_bledu(major) == QLatin1String("bladWewnetrzny") ||
                    kod_bledu(major) == QLatin1String("przekroczonyCzas");
    return b;
}

// One exchange with the service, blocking until the settings' deadline; `czytaj` reads the answer.
WynikWysylki wymiana(const QByteArray &koperta, const char *soapAction, const Certyfikat &certyfikat,
                     const UstawieniaRecepty &ustawienia,
                     const std::function<WynikWysylki(long, const QByteArray &)> &czytaj)
{
    net::ExchangeOptions opcje;
    opcje.extraCaFile = ustawienia.zaufaneCa;
    opcje.totalTimeout = std::chrono::seconds(ustawienia.limitSekund);
    // A connect limit longer than the whole exchange would have no meaning, so it is cut to the
    // total: with limitSekund 5 it is at most 5 seconds.
    opcje.connectTimeout = std::min(opcje.connectTimeout, opcje.totalTimeout);
    // The certificate that signed the envelope also identifies the practice in the TLS handshake.
    opcje.clientCertificatePem = certyfikat.pemCertyfikatu();
    opcje.clientKeyPem = certyfikat.pemKlucza();
    try {
        const net::Response r = net::post(
            ustawienia.adresUslugi, koperta,
            {QByteArrayLiteral("Content-Type: text/xml; charset=utf-8"),
             QByteArrayLiteral("SOAPAction: \"") + QByteArray(soapAction) + QByteArrayLiteral("\"")},
            opcje);
        return czytaj(r.status, r.body);
    } catch (const net::ExchangeError &e) {
        // A timeout can strike after the request went out, so this result does not prove that the
        // service did nothing with it.
        WynikWysylki w;
        w.blad = QStringLiteral("Brak połączenia z usługą e-recept: %1").arg(QString::fromUtf8(e.what()));
        w.doPonowienia = true;
        return w;
    }
}

WynikWysylki bez_adresu()
{
    WynikWysylki w;
    w.blad = QStringLiteral("Nie podano adresu usługi e-recept (Konfiguracja, e-Recepta).");
    // The message itself is not at fault and can go out once the address is entered.
    w.doPonowienia = true;
    return w;
}

} // namespace

QByteArray koperta_zapisu_pakietu(const QList<QByteArray> &dokumenty, const KontekstWywolania &kontekst,
                                  const Certyfikat &certyfikat, QString *blad)
{
    return podpisana_koperta(
        kontekst, certyfikat,
        [&](xmlNode *body) {
            xmlNs *r = nullptr;
            xmlNode *req = zadanie_uslugi(body, "ZapisPakietuReceptRequest", &r);
            xmlNode *pakiet = niekwalifikowany(req, "pakietRecept");
            xmlNode *recepty = xmlNewChild(pakiet, r, x("recepty"), nullptr);
            // Positions count from 1: dokumenty[0] goes out as "1". czytaj_odpowiedz_zapisu files
            // the keys under the position the service returns and drops 0, so the count must not
            // start there.
            for (int i = 0; i < dokumenty.size(); ++i) {
                xmlNode *recepta = xmlNewChild(recepty, r, x("recepta"), nullptr);
                xmlNewTextChild(recepta, r, x("identyfikatorDokumentuWPakiecie"),
                                x(QByteArray::number(i + 1).constData()));
                xmlNewTextChild(recepta, r, x("tresc"), x(dokumenty[i].toBase64().constData()));
            }
        },
        blad);
}

QByteArray koperta_anulowania(const QString &kluczRecepty, const QByteArray &dokument,
                              const KontekstWywolania &kontekst, const Certyfikat &certyfikat, QString *blad)
{
    return podpisana_koperta(
        kontekst, certyfikat,
        [&](xmlNode *body) {
            xmlNs *r = nullptr;
            xmlNode *req = zadanie_uslugi(body, "ZapisDokumentuAnulowaniaReceptyRequest", &r);
            // Two elements share the name kluczRecepty: the outer one has no namespace, the inner
            // one is in r and holds the text.
            xmlNode *klucz = niekwalifikowany(req, "kluczRecepty");
            xmlNewTextChild(klucz, r, x("kluczRecepty"), x(kluczRecepty.toUtf8().constData()));
            xmlNode *anulowanie = niekwalifikowany(req, "dokumentAnulowaniaRecepty");
            xmlNewTextChild(anulowanie, r, x("tresc"), x(dokument.toBase64().constData()));
        },
        blad);
}

WynikWysylki czytaj_odpowiedz_anulowania(long status, const QByteArray &odpowiedz)
{
    WynikWysylki w;
    XmlDoc doc = wczytaj_xml(odpowiedz);
    if (!doc) {
        w.blad = QStringLiteral("Odpowiedź usługi e-recept nie jest dokumentem XML (HTTP %1).").arg(status);
        w.doPonowienia = true;
        return w;
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    // A fault is looked for before the status is judged, since SOAP faults come with an HTTP error
    // status and say more than the number.
    if (auto b = blad_uslugi(root, QStringLiteral("anulowanie recepty"), &w.doPonowienia)) {
        w.blad = *b;
        return w;
    }
    xmlNode *odp = znajdz(root, "ZapisDokumentuAnulowaniaReceptyResponse");
    const QString major = odp ? tekst(znajdz(znajdz(odp, "wynik"), "major")) : QString();
    const QString weryfikacja = tekst(znajdz(odp, "wynikWeryfikacji"));
    // Success needs HTTP 200, the response element, a major code ending in Sukces and a
    // verification result not ending in blad; a missing verification result passes.
    if (status != 200 || !odp || kod_bledu(major) != QLatin1String("Sukces") ||
        kod_bledu(weryfikacja) == QLatin1String("blad")) {
        w.blad = odp ? QStringLiteral("Usługa e-recept nie przyjęła dokumentu anulowania: dokument nie "
                                      "przeszedł weryfikacji.")
                     : QStringLiteral("Odpowiedź usługi e-recept nie potwierdza anulowania recepty.");
        return w;
    }
    w.zapisany = true;
    return w;
}

WynikWysylki wyslij_anulowanie(const QString &kluczRecepty, const QByteArray &dokument,
                               const KontekstWywolania &kontekst, const Certyfikat &certyfikat,
                               const UstawieniaRecepty &ustawienia)
{
    if (ustawienia.adresUslugi.isEmpty())
        return bez_adresu();
    WynikWysylki w;
    const QByteArray koperta = koperta_anulowania(kluczRecepty, dokument, kontekst, certyfikat, &w.blad);
    // An empty envelope means that signing failed, and w.blad already holds the reason.
    if (koperta.isEmpty())
        return w;
    return wymiana(
        koperta, "urn:zapisDokumentuAnulowaniaRecepty", certyfikat, ustawienia,
        [](long status, const QByteArray &body) { return czytaj_odpowiedz_anulowania(status, body); });
}

WynikWysylki czytaj_odpowiedz_zapisu(long status, const QByteArray &odpowiedz, int ileDokumentow)
{
    WynikWysylki w;
    QString bladXml;
    XmlDoc doc = wczytaj_xml(odpowiedz, &bladXml);
    if (!doc) {
        w.blad = QStringLiteral("Odpowiedź usługi e-recept nie jest dokumentem XML (HTTP %1).").arg(status);
        w.doPonowienia = true;
        return w;
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    if (auto b = blad_uslugi(root, QStringLiteral("pakiet"), &w.doPonowienia)) {
        w.blad = *b;
        return w;
    }
    xmlNode *wynikZapisu = znajdz(root, "wynikZapisuPakietuRecept");
    w.kluczPakietu = tekst(znajdz(wynikZapisu, "kluczPakietuRecept"));
    const QString kod = tekst(znajdz(wynikZapisu, "kodPakietuRecept"));
    if (xmlNode *wer = znajdz(wynikZapisu, "wynikWeryfikacji")) {
        for (xmlNode *n = wer->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, x("weryfikowanaRecepta")))
                continue;
            // The search starts at the entry's children, not at the entry: from the entry itself
            // it would run on into the next ones and could lend this prescription another's number
            // or key.
            const int pozycja = tekst(znajdz(n->children, "numerReceptyWPakiecie")).toInt();
            const QString klucz = tekst(znajdz(n->children, "kluczRecepty"));
            // toInt gives 0 for missing or non-numeric text, so such an entry is dropped and shows
            // up in the count below.
            if (pozycja > 0 && !klucz.isEmpty())
                w.kluczeRecept.insert(pozycja, klucz);
        }
    }
    // The answer is taken whole or not at all: it must bring the package key, a code of at least 4
    // characters and as many prescription keys as documents sent. With 3 documents and 2 keys it
    // is reported as incomplete, and the keys already read are cleared.
    if (status != 200 || w.kluczPakietu.isEmpty() || kod.size() < 4 ||
        w.kluczeRecept.size() != ileDokumentow) {
        w.blad =
            w.kluczPakietu.isEmpty()
                ? QStringLiteral("Usługa e-recept nie zapisała pakietu: recepty nie przeszły weryfikacji.")
                : QStringLiteral("Odpowiedź usługi e-recept jest niepełna (brak klucza lub kodu).");
        w.kluczeRecept.clear();
        w.kluczPakietu.clear();
        return w;
    }
    // A code "12345678" gives "1234"; the size check above ensures that 4 characters are there.
    w.kodDostepu = kod.left(4);
    w.zapisany = true;
    return w;
}

WynikWysylki wyslij_pakiet(const QList<QByteArray> &dokumenty, const KontekstWywolania &kontekst,
                           const Certyfikat &certyfikat, const UstawieniaRecepty &ustawienia)
{
    if (ustawienia.adresUslugi.isEmpty())
        return bez_adresu();
    WynikWysylki w;
    const QByteArray koperta = koperta_zapisu_pakietu(dokumenty, kontekst, certyfikat, &w.blad);
    if (koperta.isEmpty())
        return w;
    const int ile = int(dokumenty.size());
    return wymiana(
        koperta, "urn:zapisPakietuRecept", certyfikat, ustawienia,
        [ile](long status, const QByteArray &body) { return czytaj_odpowiedz_zapisu(status, body, ile); });
}

} // namespace kalvora::eprescriptions
