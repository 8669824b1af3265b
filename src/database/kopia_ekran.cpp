/*
 * Drives one backup or restore from a modal log window. okno_kopii chooses the operation and runs
 * the dialog; showing it starts Timer1, whose timeout calls uruchom, which runs kopia_fb or
 * odzyskanie_bazy. Both hand the database jobs a DziennikKopii that leads back to dopisz and
 * czekaj, so progress lines and pauses pass through this window. Success closes it as accepted,
 * while failure leaves it open with the log readable.
 */
#include "database/kopia_ekran.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "database/kopia.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kalvora::database
{
namespace
{

// The one scale shared by all windows, kept between them until setPauseScale changes it.
double &pauseScale()
{
    static double scale = 1.0;
    return scale;
}

// The callers' lambdas capture the window, so the returned journal must not outlive it.
DziennikKopii dziennikOkna(const std::function<void(const QString &)> &linia,
                           const std::function<void(int)> &czekaj)
{
    DziennikKopii d;
    d.linia = linia;
    d.czekaj = czekaj;
    return d;
}

} // namespace

void TF_kopia_ekran::setPauseScale(double scale)
{
    pauseScale() = scale;
}

TF_kopia_ekran::TF_kopia_ekran(QWidget *parent)
    : QDialog(parent), Memo1(new QPlainTextEdit(this)), m_tytul(new QLabel(this))
{
    setObjectName(QStringLiteral("F_kopia_ekran"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    QFont font = m_tytul->font();
    font.setBold(true);
    font.setPointSize(12);
    m_tytul->setFont(font);
    m_tytul->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_tytul);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
    resize(560, 380);
    Memo1->clear();
    Timer1.setSingleShot(true);
    Timer1.setInterval(2000);
    connect(&Timer1, &QTimer::timeout, this, &TF_kopia_ekran::uruchom);
}

void TF_kopia_ekran::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    dopisz(QStringLiteral("Przygotowanie danych...."));
    const QString tytul =
        OPERACJE == 0 ? QStringLiteral("Kopia bezpieczeństwa") : QStringLiteral("Odtworzenie bazy");
    setWindowTitle(tytul);
    m_tytul->setText(tytul);
    // Set again here because the scale may differ from the constructor's 2000 ms: 0.5 gives 1000,
    // and 0 fires once the event loop runs.
    Timer1.setInterval(int(2000 * pauseScale()));
    Timer1.start();
}

void TF_kopia_ekran::uruchom()
{
    Timer1.stop();
    const bool ok = OPERACJE == 0 ? kopia_fb() : odzyskanie_bazy();
    if (ok)
        accept();
}

void TF_kopia_ekran::dopisz(const QString &linia)
{
    Memo1->appendPlainText(linia);
    // Lets the new line paint while a job still holds the event loop.
    QCoreApplication::processEvents();
}

void TF_kopia_ekran::czekaj(int milisekundy)
{
    core::pauza_z_komunikatami(int(milisekundy * pauseScale()));
}

bool TF_kopia_ekran::kopia_fb()
{
    Memo1->setFocus();
    const auto dziennik =
        dziennikOkna([this](const QString &l) { dopisz(l); }, [this](int ms) { czekaj(ms); });
    // The empty path asks for the dated name in KOPIE.
    const QString kopia = wykonaj_kopie(core::wczytaj_ustawienia_polaczenia(), {}, dziennik);
    if (kopia.isEmpty())
        return false;
    dopisz(QStringLiteral("OK - KOPIA WYKONANA POMYŚLNIE"));
    czekaj(2000);
    // Reached only after a good backup, so a failed one costs no old copies; passing kopia
    // protects the new file whatever the day limit.
    usun_stare_kopie(core::podaj_dni_archiwum(), kopia, dziennik);
    czekaj(4000);
    if (przed_zamknieciem)
        dopisz(QStringLiteral("Zamykam program..."));
    return true;
}

bool TF_kopia_ekran::odzyskanie_bazy()
{
    Memo1->setFocus();
    const core::UstawieniaPolaczenia ustawienia = core::wczytaj_ustawienia_polaczenia();
    core::FileDialogRequest request;
    request.kind = core::FileDialogKind::Open;
    request.parent = this;
    // The copies are in KOPIE: the dialog starts there (in the program's folder while there is none).
    const QString kopie = core::programFile(QStringLiteral("KOPIE"));
    request.directory = QFileInfo(kopie).isDir() ? kopie : core::programFolder();
    request.filter = QStringLiteral("Kopia bazy danych (*.fdb)");
    const QString plik = core::chooseFile(request);
    // Cancelling here, or answering anything but Yes below, counts as not done, so the window
    // stays open.
    if (plik.isEmpty() || !QFileInfo(plik).isFile())
        return false;
    const QString data = QFileInfo(plik).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    core::MessageRequest pytanie;
    pytanie.caption = QStringLiteral("Pytanie...");
    pytanie.icon = QMessageBox::Question;
    pytanie.buttons = QMessageBox::Yes | QMessageBox::No;
    pytanie.text =
        QStringLiteral("Odtworzyć bazę z kopii z dnia %1?\rObecna baza zostanie zachowana w katalogu "
                       "KOPIE.")
            .arg(data);
    if (core::showMessage(pytanie) != QMessageBox::Yes)
        return false;
    const auto dziennik =
        dziennikOkna([this](const QString &l) { dopisz(l); }, [this](int ms) { czekaj(ms); });
    // Stands in when there is no data module, since odtworz_baze needs a connection to close. It
    // leaves that connection closed and nothing here reopens it.
    db::Connection zapasowe;
    db::Connection &polaczenie = core::Baza ? core::Baza->IB_Baza : zapasowe;
    if (!odtworz_baze(polaczenie, ustawienia, plik, dziennik))
        return false;
    dopisz(QStringLiteral("OK - ODZYSKANIE WYKONANO POMYŚLNIE"));
    czekaj(2000);
    return true;
}

bool okno_kopii(int co)
{
    TF_kopia_ekran okno(QApplication::activeWindow());
    // Must be set before exec, as showEvent reads OPERACJE: 2 becomes 0 with przed_zamknieciem
    // true, 1 stays 1 with it false.
    okno.OPERACJE = co == 2 ? 0 : quint8(co);
    okno.przed_zamknieciem = co == 2;
    return okno.exec() == QDialog::Accepted;
}

} // namespace kalvora::database
