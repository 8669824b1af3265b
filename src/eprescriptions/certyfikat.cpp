// Opening a PKCS#12 certificate; see certyfikat.h.
#include "eprescriptions/certyfikat.h"

#include <QCryptographicHash>
#include <QFile>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace kalvora::eprescriptions
{

namespace
{

// Turns a password-protected PKCS#12 file into a checked key and certificate, and gives out their
// names, serial number and PEM text. The factory otworz is the way in: it parses, runs its checks
// and works out the DER, its base64, the digest and the issuer once. Text that OpenSSL writes goes
// to a memory BIO, which this helper copies out and frees, so a caller must not use the BIO
// afterwards.
QByteArray z_bio(BIO *bio)
{
    char *dane = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes must be copied before the BIO is
    // freed.
    const long n = BIO_get_mem_data(bio, &dane);
    QByteArray wynik(dane, int(n));
    BIO_free(bio);
    return wynik;
}

QString nazwa(const X509_NAME *n)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // Clearing ESC_MSB keeps non-ASCII letters as UTF-8; with it set, "ł" would come out as the
    // escape \C5\82.
    X509_NAME_print_ex(bio, n, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return QString::fromUtf8(z_bio(bio));
}

} // namespace

std::unique_ptr<Certyfikat> Certyfikat::otworz(const QString &plik, const QString &haslo,
                                               const QDateTime &teraz, QString *blad)
{
    const auto odmowa = [&](const QString &powod) {
        if (blad)
            *blad = powod;
        return nullptr;
    };
    QFile f(plik);
    if (plik.isEmpty() || !f.open(QIODevice::ReadOnly))
        return odmowa(QStringLiteral("Nie można odczytać pliku certyfikatu %1.").arg(plik));
    const QByteArray bajty = f.readAll();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bajty.constData());
    // The call advances the pointer it is given, hence the separate p; bajty stays in place and
    // owns the data.
    PKCS12 *p12 = d2i_PKCS12(nullptr, &p, long(bajty.size()));
    if (!p12)
        return odmowa(QStringLiteral("Plik %1 nie jest certyfikatem PKCS#12.").arg(plik));
    // Created before parsing, so that the key and certificate are written straight into its
    // members and its destructor frees them on each refusal below.
    std::unique_ptr<Certyfikat> c(new Certyfikat);
    STACK_OF(X509) *ca = nullptr;
    const QByteArray h = haslo.toUtf8();
    const int ok = PKCS12_parse(p12, h.constData(), &c->m_klucz, &c->m_x509, &ca);
    PKCS12_free(p12);
    sk_X509_pop_free(ca, X509_free);
    // OpenSSL keeps errors in a queue per thread; entries left here could be taken by a later call
    // for its own.
    ERR_clear_error();
    if (!ok)
        return odmowa(QStringLiteral("Błędne hasło certyfikatu."));
    if (!c->m_klucz || !c->m_x509 || X509_check_private_key(c->m_x509, c->m_klucz) != 1) {
        ERR_clear_error();
        return odmowa(QStringLiteral("Klucz prywatny w pliku certyfikatu nie pasuje do certyfikatu."));
    }
    const time_t t = time_t(teraz.toSecsSinceEpoch());
    time_t tt = t;
    // Compared with the caller's clock. X509_cmp_time counts an equal time as earlier, so a
    // certificate starting exactly at teraz passes here, and one ending exactly then is refused
    // below as expired.
    if (X509_cmp_time(X509_get0_notBefore(c->m_x509), &tt) > 0)
        return odmowa(QStringLiteral("Certyfikat nie jest jeszcze ważny."));
    tt = t;
    if (X509_cmp_time(X509_get0_notAfter(c->m_x509), &tt) < 0)
        return odmowa(QStringLiteral("Certyfikat wygasł."));
    // Given a null buffer, i2d_X509 allocates one that must be freed with OPENSSL_free; a negative
    // length on failure becomes an empty array.
    unsigned char *bufor = nullptr;
    const int n = i2d_X509(c->m_x509, &bufor);
    c->m_der = QByteArray(reinterpret_cast<const char *>(bufor), qMax(n, 0));
    OPENSSL_free(bufor);
    c->m_der64 = c->m_der.toBase64();
    // The digest is taken over the DER bytes, not their base64 text: 32 raw bytes become 44
    // characters.
    c->m_skrot = QCryptographicHash::hash(c->m_der, QCryptographicHash::Sha256).toBase64();
    c->m_wystawca = nazwa(X509_get_issuer_name(c->m_x509));
    return c;
}

Certyfikat::~Certyfikat()
{
    EVP_PKEY_free(m_klucz);
    X509_free(m_x509);
}

QString Certyfikat::podmiot() const
{
    return nazwa(X509_get_subject_name(m_x509));
}

QString Certyfikat::numerSeryjny() const
{
    // Goes through a big number because a serial may be longer than 64 bits.
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_x509), nullptr);
    char *dec = BN_bn2dec(bn);
    const QString wynik = QString::fromLatin1(dec);
    OPENSSL_free(dec);
    BN_free(bn);
    return wynik;
}

QByteArray Certyfikat::pemCertyfikatu() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_x509);
    return z_bio(bio);
}

// No cipher or passphrase is passed, so the result is the plain private key and has to be handled
// as a secret.
QByteArray Certyfikat::pemKlucza() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, m_klucz, nullptr, nullptr, 0, nullptr, nullptr);
    return z_bio(bio);
}

} // namespace kalvora::eprescriptions
