// One-time codes for the logins that the service asks for a second factor.
#include "insurance/lq_ewus_settings.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace
{

// RFC 4648 base32; spaces, dashes and '=' padding are ignored, letters in either case.
bool decodeBase32(const QString &text, QByteArray &out)
{
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.toUpper().unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'2' && c <= u'7')
            v = c - u'2' + 26;
        else if (c == u' ' || c == u'-' || c == u'=')
            continue;
        else
            return false;
        // Old bits may stay above the ones still counted in `bits`; the 0xFF mask below drops
        // them. For "ME" the values 12 and 4 give 388 in ten bits, and 388 >> 2 is 97, one byte;
        // the two bits left over are discarded.
        buffer = (buffer << 5) | quint32(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    // Text too short for a whole byte, such as a single letter, counts as a failure too.
    return !out.isEmpty();
}

} // namespace

QString ewusTotpCode(const QString &base32Secret, qint64 unixTime)
{
    QByteArray key;
    if (!decodeBase32(base32Secret, key))
        return {};
    char counter[8];
    qToBigEndian<quint64>(quint64(unixTime / 30), counter);
    const QByteArray mac =
        QMessageAuthenticationCode::hash(QByteArray(counter, 8), key, QCryptographicHash::Sha1);
    // The offset is 0 to 15, so the four bytes read end at 18 at the latest, inside the 20 bytes
    // of SHA-1.
    const int offset = mac[19] & 0x0F;
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7F) << 24) |
                           (quint32(uchar(mac[offset + 1])) << 16) | (quint32(uchar(mac[offset + 2])) << 8) |
                           quint32(uchar(mac[offset + 3]));
    // Leading zeros are kept: 1000042 gives "000042".
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}
