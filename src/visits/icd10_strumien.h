// Reading an ICD-10 file a piece at a time, so that memory does not grow with the file: its lines decoded
// as they come, and a Windows-1250 XML file handed to the XML reader as UTF-8.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

namespace kalvora::visits
{

// The lines of a text file, read in blocks: UTF-16 with its mark, UTF-8 (with or without its mark), or
// Windows-1250 for a file that is not valid UTF-8, which the caller then reads again from the start.
class WierszeIcd10
{
public:
    enum class Kodowanie { Utf8, Utf16, Win1250 };
    // Reads from the device's current position; `kodowanie` Utf8 also looks for a UTF-16 mark.
    WierszeIcd10(QIODevice &plik, Kodowanie kodowanie);

    // The next line without its end; false at the end of the file or when reading stopped (see below).
    bool nastepny(QString &wiersz);
    // The bytes were not valid UTF-8: reading stopped, the file is to be read again as Windows-1250.
    bool nieUtf8() const { return m_nieUtf8; }
    // A zero byte outside UTF-16: not a text file.
    bool nieTekst() const { return m_nieTekst; }

private:
    bool doczytaj();

    QIODevice &m_plik;
    Kodowanie m_kodowanie;
    QStringDecoder m_dekoder;
    QString m_bufor;
    qsizetype m_poczatek = 0;
    bool m_koniec = false;
    bool m_pierwszy = true;
    bool m_nieUtf8 = false;
    bool m_nieTekst = false;
};

// A Windows-1250 XML file as UTF-8, its declaration saying so, for the XML reader (which does not know
// the program's code page).
class Win1250JakoUtf8 : public QIODevice
{
public:
    explicit Win1250JakoUtf8(QIODevice &zrodlo);
    bool isSequential() const override { return true; }
    // How far the source has been read.
    qint64 pozycjaZrodla() const { return m_zrodlo.pos(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_zrodlo;
    QByteArray m_gotowe;
    bool m_pierwszy = true;
};

} // namespace kalvora::visits
