// Throwaway certificates made by openssl in a temporary folder: an authority, a doctor's signing
// certificate and a practice's client certificate (PKCS#12 with a password), and a file whose key is
// not its certificate's.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kalvora::test
{

class CertyfikatyTestowe
{
public:
    static constexpr const char *haslo = "tajne-haslo-1";

    // False with the reason in blad() when openssl could not make them.
    bool utworz();
    QString ca() const { return plik(QStringLiteral("ca.pem")); }
    QString lekarz() const { return plik(QStringLiteral("lekarz.p12")); }
    QString lekarzPem() const { return plik(QStringLiteral("lekarz.pem")); }
    QString podmiot() const { return plik(QStringLiteral("podmiot.p12")); }
    QString zlyKlucz() const { return plik(QStringLiteral("zly_klucz.p12")); }
    // The test service's own certificate for 127.0.0.1, by the same authority.
    QString serwer() const { return plik(QStringLiteral("serwer.pem")); }
    QString serwerKlucz() const { return plik(QStringLiteral("serwer.key")); }
    const QString &blad() const { return m_blad; }
    QString plik(const QString &nazwa) const { return m_dir.filePath(nazwa); }

private:
    bool openssl(const QStringList &argumenty);
    bool certyfikat(const QString &nazwa, const QString &cn, const QString &rozszerzenia = {});

    QTemporaryDir m_dir;
    QString m_blad;
};

} // namespace kalvora::test
