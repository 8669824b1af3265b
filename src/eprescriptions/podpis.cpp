// The XAdES-BES signature; see podpis.h.
#include "eprescriptions/podpis.h"

#include <QCryptographicHash>
#include <QUuid>
#include <mutex>
#include <openssl/evp.h>
#include <xmlsec/app.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace kalvora::eprescriptions
{

namespace
{

// Puts an enveloped XAdES-BES signature into an XML document, using xmlsec with OpenSSL.
// podpisz_dokument prepares the library, attaches a signature template to the root, fills in the
// signed properties, lets xmlsec compute the digests and the signature value, and adds the
// certificate last. The properties must be complete before signing, because one of the two
// references covers them. The failure paths after the template is attached remove it again. The
// key comes from klucz_xmlsec, which keeps the parsed form in the Certyfikat object.
const xmlChar *x(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

const char *const nsDs = "http://www.w3.org/2000/09/xmldsig#";

// The key of the certificate as xmlsec holds it: made once from the key's PEM (the library's own
// reader), then copied for every signature. The certificate stays out of it: copying a certificate
// costs as much as the signature itself, and KeyInfo is written here.
xmlSecKeyPtr klucz_xmlsec(const Certyfikat &c)
{
    if (!c.kluczXmlsec()) {
        const QByteArray pem = c.pemKlucza();
        xmlSecKeyPtr key = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(pem.constData()),
                                                        static_cast<xmlSecSize>(pem.size()),
                                                        xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
        if (!key)
            return nullptr;
        c.ustawKluczXmlsec(std::shared_ptr<_xmlSecKey>(key, xmlSecKeyDestroy));
    }
    // The signing context destroys the key it is given, so it gets a duplicate; the cached key
    // itself would be freed after the first signature while the certificate still pointed to it.
    return xmlSecKeyDuplicate(c.kluczXmlsec());
}

} // namespace

void przygotuj_xmlsec()
{
    static std::once_flag raz;
    // Threads arriving together wait here until the first has finished, so none signs with a
    // half-initialised library.
    std::call_once(raz, [] {
        xmlSecInit();
        xmlSecOpenSSLAppInit(nullptr);
        xmlSecOpenSSLInit();
    });
}

bool podpisz_dokument(xmlDoc *doc, const Certyfikat &certyfikat, const QDateTime &czas, QString *blad)
{
    przygotuj_xmlsec();
    const auto nie = [&](const char *powod) {
        if (blad)
            *blad = QStringLiteral("Podpisanie dokumentu nie powiodło się: %1.").arg(QLatin1String(powod));
        return false;
    };
    xmlNode *root = xmlDocGetRootElement(doc);
    if (!root)
        return nie("pusty dokument");
    // Only EC keys are told apart; any other kind is treated as RSA.
    const bool ec = EVP_PKEY_base_id(certyfikat.klucz()) == EVP_PKEY_EC;
    // An XML ID may not begin with a digit, as a UUID can, hence the prefix. The fresh UUID keeps
    // the ids of separate signatures apart.
    const QByteArray id = "sig-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray idWlasciwosci = id + "-signedprops";
    xmlNode *sig = xmlSecTmplSignatureCreateNsPref(doc, xmlSecTransformInclC14NId,
                                                   ec ? xmlSecOpenSSLTransformEcdsaSha256Id
                                                      : xmlSecOpenSSLTransformRsaSha256Id,
                                                   x(id.constData()), x("ds"));
    if (!sig)
        return nie("szablon podpisu");
    // From here the document owns sig, so a failure must unlink the node before freeing it.
    xmlAddChild(root, sig);
    // The whole document: with an empty URI the node set keeps the processing instructions.
    xmlNode *ref =
        xmlSecTmplSignatureAddReference(sig, xmlSecOpenSSLTransformSha256Id, nullptr, x(""), nullptr);
    // Leaves the signature element out of the document's digest; otherwise writing the digest and
    // signature values would change the very content they were computed from.
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    const QByteArray uriWlasciwosci = "#" + idWlasciwosci;
    xmlNode *refProps = xmlSecTmplSignatureAddReference(sig, xmlSecOpenSSLTransformSha256Id, nullptr,
                                                        x(uriWlasciwosci.constData()),
                                                        x("http://uri.etsi.org/01903#SignedProperties"));
    // Inclusive canonicalisation takes in the namespaces declared on the ancestors, so a
    // declaration added to the root after signing would break this digest.
    xmlSecTmplReferenceAddTransform(refProps, xmlSecTransformInclC14NId);

    // The qualifying properties: the signing time and the digest of the signing certificate.
    xmlNode *object = xmlSecTmplSignatureAddObject(sig, nullptr, nullptr, nullptr);
    xmlNode *qp = xmlNewChild(object, nullptr, x("QualifyingProperties"), nullptr);
    xmlNs *xades = xmlNewNs(qp, x(nsXades), x("xades"));
    // qp took the ds namespace from its parent Object when it was created. The xades one is
    // declared on qp itself and can only be set afterwards.
    xmlSetNs(qp, xades);
    xmlSetProp(qp, x("Target"), x(("#" + id).constData()));
    xmlNode *sp = xmlNewChild(qp, xades, x("SignedProperties"), nullptr);
    xmlAttr *spId = xmlSetProp(sp, x("Id"), x(idWlasciwosci.constData()));
    // Without a DTD libxml2 does not know that Id is an identifier. Unless it is registered here,
    // the reference to "#...-signedprops" finds no node when signing.
    xmlAddID(nullptr, doc, x(idWlasciwosci.constData()), spId);
    xmlNode *ssp = xmlNewChild(sp, xades, x("SignedSignatureProperties"), nullptr);
    xmlNewTextChild(ssp, xades, x("SigningTime"), x(czas.toString(Qt::ISODateWithMs).toUtf8().constData()));
    xmlNode *cert =
        xmlNewChild(xmlNewChild(ssp, xades, x("SigningCertificate"), nullptr), xades, x("Cert"), nullptr);
    xmlNode *digest = xmlNewChild(cert, xades, x("CertDigest"), nullptr);
    // The digest and issuer details are ds elements inside xades parents, so they reuse the
    // namespace declared on the signature.
    xmlNs *ds = xmlSearchNsByHref(doc, sig, x(nsDs));
    xmlSetProp(xmlNewChild(digest, ds, x("DigestMethod"), nullptr), x("Algorithm"),
               x("http://www.w3.org/2001/04/xmlenc#sha256"));
    const QByteArray skrot =
        QCryptographicHash::hash(certyfikat.der(), QCryptographicHash::Sha256).toBase64();
    xmlNewTextChild(digest, ds, x("DigestValue"), x(skrot.constData()));
    xmlNode *issuer = xmlNewChild(cert, xades, x("IssuerSerial"), nullptr);
    // xmlNewTextChild escapes special characters, which xmlNewChild does not; an issuer name may
    // contain "&".
    xmlNewTextChild(issuer, ds, x("X509IssuerName"), x(certyfikat.wystawca().toUtf8().constData()));
    xmlNewTextChild(issuer, ds, x("X509SerialNumber"), x(certyfikat.numerSeryjny().toLatin1().constData()));

    xmlSecKeyPtr key = klucz_xmlsec(certyfikat);
    if (!key) {
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        return nie("klucz certyfikatu");
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = key;
    const int wynik = xmlSecDSigCtxSign(ctx, sig);
    // This frees the key as well, so there is no separate call for it on either path.
    xmlSecDSigCtxDestroy(ctx);
    if (wynik < 0) {
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        return nie("biblioteka podpisu odmówiła");
    }
    // KeyInfo (outside what is signed) after SignatureValue: the signing certificate.
    xmlNode *wartosc = xmlSecFindChild(sig, xmlSecNodeSignatureValue, xmlSecDSigNs);
    xmlNode *keyInfo = xmlNewNode(ds, x("KeyInfo"));
    xmlNewTextChild(xmlNewChild(keyInfo, ds, x("X509Data"), nullptr), ds, x("X509Certificate"),
                    x(certyfikat.derBase64().constData()));
    if (!wartosc || !xmlAddNextSibling(wartosc, keyInfo)) {
        // keyInfo has not been attached to the tree at this point, so freeing sig would not free
        // it.
        xmlFreeNode(keyInfo);
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        return nie("KeyInfo");
    }
    return true;
}

} // namespace kalvora::eprescriptions
