// A PKCS#12 file of a certificate and its private key, opened with its password for one use: checked
// (the password, the key matching the certificate, the validity on the program's clock) before anything
// is signed with it. Nothing of it is written anywhere.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
struct _xmlSecKey;
typedef struct x509_st X509;

namespace kalvora::eprescriptions
{

class Certyfikat
{
public:
    // The certificate of `plik`, or null with a Polish reason in `blad` (no file, a wrong password, a
    // certificate expired or not yet valid at `teraz`, a key that is not the certificate's).
    static std::unique_ptr<Certyfikat> otworz(const QString &plik, const QString &haslo,
                                              const QDateTime &teraz, QString *blad);
    ~Certyfikat();
    Certyfikat(const Certyfikat &) = delete;
    Certyfikat &operator=(const Certyfikat &) = delete;

    EVP_PKEY *klucz() const { return m_klucz; }
    X509 *x509() const { return m_x509; }
    QByteArray der() const { return m_der; }
    const QByteArray &derBase64() const { return m_der64; }
    // SHA-256 of the DER, base64, as XAdES's CertDigest holds it.
    const QByteArray &skrotSha256() const { return m_skrot; }
    QString wystawca() const { return m_wystawca; } // RFC 2253, as XAdES names it
    QString numerSeryjny() const;                   // decimal
    QString podmiot() const;
    // The certificate and key as PEM, for an exchange that needs them as files' contents.
    QByteArray pemCertyfikatu() const;
    QByteArray pemKlucza() const;

    // The signature library's key of this certificate, made on first use and then copied for each
    // signature (podpis.cpp): making it costs more than the signature itself.
    _xmlSecKey *kluczXmlsec() const { return m_kluczXmlsec.get(); }
    void ustawKluczXmlsec(std::shared_ptr<_xmlSecKey> klucz) const { m_kluczXmlsec = std::move(klucz); }

private:
    Certyfikat() = default;
    EVP_PKEY *m_klucz = nullptr;
    X509 *m_x509 = nullptr;
    // Worked out once at opening: every document signed with the certificate names them.
    QByteArray m_der;
    QByteArray m_der64;
    QByteArray m_skrot;
    QString m_wystawca;
    mutable std::shared_ptr<_xmlSecKey> m_kluczXmlsec;
};

} // namespace kalvora::eprescriptions
