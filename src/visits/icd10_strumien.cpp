// Reading ICD-10 files a block at a time; see icd10_strumien.h.
#include "visits/icd10_strumien.h"

#include "platform/text/win1250.h"

#include <QRegularExpression>
#include <cstring>

namespace kalvora::visits
{
namespace
{

constexpr qint64 blok = 64 * 1024;

} // namespace

WierszeIcd10::WierszeIcd10(QIODevice &plik, Kodowanie kodowanie)
    : m_plik(plik), m_kodowanie(kodowanie), m_dekoder(QStringDecoder::Utf8)
{
}

// Appends one decoded block to m_bufor; after the end or a failure, m_koniec makes later calls
// return false without reading.
bool WierszeIcd10::doczytaj()
{
    if (m_koniec)
        return false;
    QByteArray dane = m_plik.read(blok);
    if (m_pierwszy) {
        m_pierwszy = false;
        // The UTF-16 mark stays in the data, since the new decoder takes the byte order from it;
        // the UTF-8 mark is cut off so that it cannot stick to the first code.
        if (m_kodowanie == Kodowanie::Utf8 && (dane.startsWith("\xFF\xFE") || dane.startsWith("\xFE\xFF"))) {
            m_kodowanie = Kodowanie::Utf16;
            m_dekoder = QStringDecoder(QStringDecoder::Utf16);
        } else if (dane.startsWith("\xEF\xBB\xBF")) {
            dane.remove(0, 3);
        }
    }
    if (dane.isEmpty()) {
        m_koniec = true;
        if (m_kodowanie != Kodowanie::Win1250)
            m_bufor += m_dekoder(QByteArray()); // what an incomplete last character left
        if (m_kodowanie == Kodowanie::Utf8 && m_dekoder.hasError())
            m_nieUtf8 = true;
        return false;
    }
    // UTF-16 is exempt because its plain letters hold a zero byte, as in 41 00 for A.
    if (m_kodowanie != Kodowanie::Utf16 && std::memchr(dane.constData(), 0, size_t(dane.size()))) {
        m_nieTekst = true;
        m_koniec = true;
        return false;
    }
    if (m_kodowanie == Kodowanie::Win1250) {
        m_bufor += text::fromWin1250(dane);
    } else {
        // The decoder keeps a character split between two blocks until the rest arrives.
        m_bufor += m_dekoder(dane);
        if (m_kodowanie == Kodowanie::Utf8 && m_dekoder.hasError()) {
            m_nieUtf8 = true;
            m_koniec = true;
            return false;
        }
    }
    return true;
}

// m_poczatek marks how much of the buffer is used up. From "A00;x\nB" the first call gives "A00;x"
// and moves it to 6; the second drops those 6 characters, finds no more data and gives "B" as the
// last line.
bool WierszeIcd10::nastepny(QString &wiersz)
{
    for (;;) {
        const qsizetype koniecWiersza = m_bufor.indexOf(QLatin1Char('\n'), m_poczatek);
        if (koniecWiersza >= 0) {
            wiersz = m_bufor.mid(m_poczatek, koniecWiersza - m_poczatek);
            m_poczatek = koniecWiersza + 1;
            return true;
        }
        // What is left of the block moves to the front, so the buffer holds about one block.
        m_bufor.remove(0, m_poczatek);
        m_poczatek = 0;
        if (!doczytaj()) {
            // After a decoding failure the leftover is dropped; an empty one means there is no
            // unfinished last line to give.
            if (m_nieUtf8 || m_nieTekst || m_bufor.isEmpty())
                return false;
            wiersz = m_bufor;
            m_bufor.clear();
            return true;
        }
    }
}

Win1250JakoUtf8::Win1250JakoUtf8(QIODevice &zrodlo) : m_zrodlo(zrodlo)
{
    open(QIODevice::ReadOnly);
}

qint64 Win1250JakoUtf8::readData(char *data, qint64 maxSize)
{
    while (m_gotowe.isEmpty()) {
        const QByteArray dane = m_zrodlo.read(blok);
        if (dane.isEmpty())
            return m_zrodlo.atEnd() ? -1 : 0;
        m_gotowe = text::fromWin1250(dane).toUtf8();
        if (std::exchange(m_pierwszy, false)) {
            // The declaration names the code page; what the reader gets is UTF-8.
            static const QRegularExpression deklaracja(
                QStringLiteral("^(\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'])[^\"']+([\"'])"));
            m_gotowe =
                QString::fromUtf8(m_gotowe).replace(deklaracja, QStringLiteral("\\1UTF-8\\2")).toUtf8();
        }
    }
    // Conversion can yield more than maxSize, as Polish letters grow to two bytes; the surplus
    // waits in m_gotowe for the next call.
    const qint64 ile = std::min<qint64>(maxSize, m_gotowe.size());
    std::memcpy(data, m_gotowe.constData(), size_t(ile));
    m_gotowe.remove(0, ile);
    return ile;
}

} // namespace kalvora::visits
