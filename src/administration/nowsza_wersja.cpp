/*
 * Fetches a small XML version file from the server named in setup.ini and offers a download link
 * when the release number in it is higher than the running one. TF_nowsza_wersja::zaladuj_dane
 * drives it all: it builds the address, downloads, parses, reads the fields through
 * TXMLKALVORAType, fills the labels and runs the dialog. A click on the link goes through a
 * replaceable opener held in one static function object. Both the server address and the link from
 * the file must pass adresSieci before they are used as web addresses.
 */
#include "administration/nowsza_wersja.h"

#include "core/ustawienia.h"
#include "platform/net/https.h"
#include "platform/text/ini.h"
#include "platform/xml/lq_xml.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <stdexcept>

namespace kalvora::administration
{
namespace
{

// Returned by reference so that ustaw_otwieranie_linku can replace the one shared opener; the
// static is built at first use.
OtwieranieLinku &otwieranie()
{
    static OtwieranieLinku f = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return f;
}

bool adresSieci(const QUrl &url)
{
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QString TXMLKALVORAType::tekst(const char *nazwa) const
{
    TlqXMLNode *n = m_node->NodeByName(QString::fromLatin1(nazwa));
    return n ? n->Value() : QString();
}

// An absent child gives an empty string, which toInt rejects, so missing and malformed numbers end
// in the same exception; " 12 " still reads as 12.
int TXMLKALVORAType::liczba(const char *nazwa) const
{
    bool ok = false;
    const int v = tekst(nazwa).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(std::string("not an integer: ") + nazwa);
    return v;
}

void TXMLKALVORAType::ustaw(const char *nazwa, const QString &v)
{
    m_node->NodeByName(QString::fromLatin1(nazwa), true)->setValue(v);
}

int TXMLKALVORAType::NUMER() const
{
    return liczba("NUMER");
}
void TXMLKALVORAType::setNUMER(int v)
{
    ustaw("NUMER", QString::number(v));
}
QString TXMLKALVORAType::WERSJA() const
{
    return tekst("WERSJA");
}
void TXMLKALVORAType::setWERSJA(const QString &v)
{
    ustaw("WERSJA", v);
}
QString TXMLKALVORAType::DATA() const
{
    return tekst("DATA");
}
void TXMLKALVORAType::setDATA(const QString &v)
{
    ustaw("DATA", v);
}
QString TXMLKALVORAType::LINK_PLIK() const
{
    return tekst("LINK_PLIK");
}
void TXMLKALVORAType::setLINK_PLIK(const QString &v)
{
    ustaw("LINK_PLIK", v);
}
int TXMLKALVORAType::REJESTR_PRODUKTOW_LECZNICZYCH() const
{
    return liczba("REJESTR_PRODUKTOW_LECZNICZYCH");
}
void TXMLKALVORAType::setREJESTR_PRODUKTOW_LECZNICZYCH(int v)
{
    ustaw("REJESTR_PRODUKTOW_LECZNICZYCH", QString::number(v));
}

// The wrapper holds only a raw node pointer, so `dokument` has to outlive the returned object.
std::unique_ptr<TXMLKALVORAType> GetKALVORA(TlqXML &dokument)
{
    TlqXMLNode *root = dokument.NodeByName(QStringLiteral("KALVORA"));
    return root ? std::make_unique<TXMLKALVORAType>(root) : nullptr;
}

QString adres_serwera_wersji()
{
    return text::readIniString(core::sciezka_setup_ini(), "AKTUALIZACJA", "Adres").trimmed();
}

// An empty function is accepted and turns opening off, because LinkLabel1Click tests the opener
// before calling it.
OtwieranieLinku ustaw_otwieranie_linku(OtwieranieLinku f)
{
    OtwieranieLinku poprzednie = otwieranie();
    otwieranie() = std::move(f);
    return poprzednie;
}

TF_nowsza_wersja::TF_nowsza_wersja(QWidget *parent)
    : QDialog(parent), Label4(new QLabel(this)), Label5(new QLabel(this)), LinkLabel2(new QLabel(this))
{
    setObjectName(QStringLiteral("F_nowsza_wersja"));
    setWindowTitle(QStringLiteral("Dostępna nowsza wersja"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto *l = new QVBoxLayout(this);
    auto *naglowek = new QLabel(QStringLiteral("Dostępna nowsza wersja"), this);
    QFont f = naglowek->font();
    f.setBold(true);
    f.setPointSize(12);
    naglowek->setFont(f);
    l->addWidget(naglowek);
    l->addWidget(new QLabel(QStringLiteral("Została wydana nowsza wersja programu."), this));
    auto wiersz = [&](const QString &tekst, QLabel *wartosc) {
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(tekst, this));
        h->addWidget(wartosc);
        h->addStretch();
        l->addLayout(h);
    };
    wiersz(QStringLiteral("Zainstalowana wersja:"), Label4);
    wiersz(QStringLiteral("Dostępna wersja:"), Label5);
    l->addWidget(
        new QLabel(QStringLiteral("Możesz pobrać nowszą wersję programu przy użyciu tego linku:"), this));
    LinkLabel2->setTextFormat(Qt::RichText);
    // With this off, QLabel emits linkActivated instead of opening the address itself, which keeps
    // every click on the path through LinkLabel1Click and its check.
    LinkLabel2->setOpenExternalLinks(false);
    connect(LinkLabel2, &QLabel::linkActivated, this, [this](const QString &) { LinkLabel1Click(); });
    l->addWidget(LinkLabel2);
    auto *zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::close);
    l->addWidget(zamknij, 0, Qt::AlignRight);
    setFixedSize(422, 243);
}

void TF_nowsza_wersja::LinkLabel1Click()
{
    // Only an address on the web is ever handed to the browser, and only on the user's click.
    const QUrl url(link);
    if (adresSieci(url) && otwieranie())
        otwieranie()(url);
}

bool TF_nowsza_wersja::zaladuj_dane(const QString &wersja_obecna, int wersja_liczba)
{
    Label4->setText(wersja_obecna);
    const QString adres = adres_serwera_wersji();
    if (adres.isEmpty())
        return false;
    QString baza = adres;
    while (baza.endsWith(QLatin1Char('/')))
        baza.chop(1);
    const QUrl url(baza + QStringLiteral("/aktualne_wersje.xml"));
    if (!adresSieci(url))
        return false;
    try {
        net::ExchangeOptions opcje;
        opcje.allowPlainHttp = true; // a public file that carries no secret
        // The download runs inside this call, so these limits bound how long the caller waits: 2 s
        // to connect, 4 s in all.
        opcje.connectTimeout = std::chrono::milliseconds(2000);
        opcje.totalTimeout = std::chrono::milliseconds(4000);
        opcje.maxResponseBytes = qsizetype(256) * 1024;
        opcje.extraCaFile = text::readIniString(core::sciezka_setup_ini(), "AKTUALIZACJA", "Certyfikaty_CA");
        const net::Response odpowiedz = net::get(url.toString(), opcje);
        if (odpowiedz.status != 200)
            return false;
        TlqXML dokument;
        if (!dokument.LoadFromBytes(odpowiedz.body))
            return false;
        const auto kalvora = GetKALVORA(dokument);
        if (!kalvora)
            return false;
        const int numer = kalvora->NUMER();
        Label5->setText(kalvora->WERSJA());
        const QString plik = kalvora->LINK_PLIK();
        // The value is dropped, but the call still matters: a missing or non-numeric field throws
        // here, and the whole file is then refused with false.
        kalvora->REJESTR_PRODUKTOW_LECZNICZYCH();
        // A number of zero or less announces no release: the file counts as read, but no link is
        // set and no dialog appears.
        if (numer <= 0)
            return true;
        link = plik;
        // An address that fails the check is shown as plain text, with nothing to click. Escaping
        // keeps quotes and angle brackets in it from breaking the rich text.
        if (adresSieci(QUrl(plik)))
            LinkLabel2->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(plik.toHtmlEscaped()));
        else
            LinkLabel2->setText(plik.toHtmlEscaped());
        // Strictly less: with 120 running, 120 in the file stays quiet and 121 opens the dialog.
        // exec blocks, so true is returned only after the user closes it.
        if (wersja_liczba < numer)
            exec();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace kalvora::administration
