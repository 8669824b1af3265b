// The tests' own prescription service (usluga_recept_testowa.py) on 127.0.0.1, with the certificates of
// CertyfikatyTestowe: its address, and each request it received.
#pragma once

#include "eprescriptions/support/certyfikaty_testowe.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kalvora::test
{

class UslugaTestowa
{
public:
    explicit UslugaTestowa(const CertyfikatyTestowe &certyfikaty) : m_cert(certyfikaty) {}
    ~UslugaTestowa();

    // The address, or empty with the reason in blad(). Each request gets the next mode.
    QString uruchom(const QStringList &tryby);
    QByteArray zadanie(int i) const;
    const QString &blad() const { return m_blad; }

private:
    const CertyfikatyTestowe &m_cert;
    QTemporaryDir m_dir;
    QProcess m_proces;
    QString m_blad;
};

} // namespace kalvora::test
