// The notice of a newer release after a login: the maker's version file (KALVORA with NUMER, WERSJA,
// DATA, LINK_PLIK, REJESTR_PRODUKTOW_LECZNICZYCH) fetched from the address set in setup.ini, and the
// dialog TF_nowsza_wersja shown only when the file announces a release newer than the running one.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class TlqXML;
class TlqXMLNode;

namespace kalvora::administration
{

// The root element of the version file. A missing child reads as empty; an integer that is empty or
// not a number raises std::runtime_error.
class TXMLKALVORAType
{
public:
    explicit TXMLKALVORAType(TlqXMLNode *node) : m_node(node) {}

    int NUMER() const;
    void setNUMER(int v);
    QString WERSJA() const;
    void setWERSJA(const QString &v);
    QString DATA() const;
    void setDATA(const QString &v);
    QString LINK_PLIK() const;
    void setLINK_PLIK(const QString &v);
    int REJESTR_PRODUKTOW_LECZNICZYCH() const;
    void setREJESTR_PRODUKTOW_LECZNICZYCH(int v);

private:
    QString tekst(const char *nazwa) const;
    int liczba(const char *nazwa) const;
    void ustaw(const char *nazwa, const QString &v);
    TlqXMLNode *m_node;
};

// The root of a parsed version file, or null when `dokument` holds no KALVORA element.
std::unique_ptr<TXMLKALVORAType> GetKALVORA(TlqXML &dokument);

// setup.ini [AKTUALIZACJA] Adres: the maker's server ("https://host"), empty when no check is made;
// Certyfikaty_CA may name a PEM file of authorities trusted beside the system's own.
QString adres_serwera_wersji();

// Opens a link in the default browser; tests replace it. Returns the previous one.
using OtwieranieLinku = std::function<void(const QUrl &)>;
OtwieranieLinku ustaw_otwieranie_linku(OtwieranieLinku otwieranie);

class TF_nowsza_wersja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_nowsza_wersja(QWidget *parent = nullptr);

    // Fetches the version file and shows the dialog when its NUMER is greater than `wersja_liczba`.
    // Every failure (no address, no network, not XML, a value that does not convert) is silent.
    bool zaladuj_dane(const QString &wersja_obecna, int wersja_liczba);

    QLabel *Label4;
    QLabel *Label5;
    QLabel *LinkLabel2;
    QString link;

private:
    void LinkLabel1Click();
};

} // namespace kalvora::administration
