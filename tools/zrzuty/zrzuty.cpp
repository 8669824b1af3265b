// kalvora_zrzuty --home DIR --out DIR: photographs the program's main windows on the demonstration
// database of DIR into PNG files; the password of its "demo" account comes from KALVORA_DEMO_PASSWORD.
#include "okna.h"

#include "app/hooks.h"
#include "app/mg.h"
#include "app/subsystems.h"
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "demo/demo.h"
#include "platform/db/engine_shutdown.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace
{

void powiedz(const QString &linia)
{
    std::fprintf(stdout, "%s\n", qPrintable(linia));
    std::fflush(stdout);
}

// A picture of a window with its data has text, lines and buttons: many colours. One of a window that
// did not paint is one or two flat colours.
bool ma_tresc(const QImage &obraz)
{
    QSet<QRgb> kolory;
    for (int y = 0; y < obraz.height(); y += 3)
        for (int x = 0; x < obraz.width(); x += 3)
            kolory.insert(obraz.pixel(x, y));
    return kolory.size() >= 16;
}

// Shows the window at a size that fits the pictures, lets it paint and saves what it shows.
kalvora::zrzuty::Zdjecie zdjecie_do(const QString &katalog)
{
    return [katalog](QWidget *okno, const QString &plik) {
        if (okno->isWindow() && okno->windowState().testFlag(Qt::WindowMaximized))
            okno->setWindowState(okno->windowState() & ~Qt::WindowMaximized);
        if (okno->isWindow() && (okno->width() > 1200 || okno->height() > 760 || okno->width() < 200))
            okno->resize(std::min(std::max(okno->width(), 640), 1200),
                         std::min(std::max(okno->height(), 400), 760));
        okno->show();
        okno->raise();
        okno->activateWindow();
        QEventLoop petla;
        QTimer::singleShot(400, &petla, &QEventLoop::quit);
        petla.exec();
        const QPixmap obraz = okno->grab();
        if (obraz.isNull() || !ma_tresc(obraz.toImage())) {
            powiedz(QStringLiteral("%1: okno nie pokazało żadnej treści").arg(plik));
            return false;
        }
        return obraz.save(QDir(katalog).filePath(plik), "PNG");
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication aplikacja(argc, argv);
    const QStringList argumenty = aplikacja.arguments();
    const QString home = argumenty.value(argumenty.indexOf(QStringLiteral("--home")) + 1);
    const QString katalog = argumenty.value(argumenty.indexOf(QStringLiteral("--out")) + 1);
    if (!argumenty.contains(QStringLiteral("--home")) || !argumenty.contains(QStringLiteral("--out")) ||
        !QDir(home).exists()) {
        std::fprintf(stderr, "użycie: kalvora_zrzuty --home FOLDER_PROGRAMU --out FOLDER_OBRAZÓW\n");
        return 2;
    }
    QDir().mkpath(katalog);
    kalvora::core::setProgramFolder(home);
    kalvora::app::zainstaluj_podsystemy();
    // No box may wait for a person: each is written out and answered with its safe button.
    kalvora::core::setMessageHandler([](const kalvora::core::MessageRequest &r) {
        powiedz(QStringLiteral("komunikat \"%1\": %2").arg(r.caption, r.text));
        return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    });

    int bledow = 0;
    {
        kalvora::app::TF_MG oknoGlowne;
        kalvora::app::F_MG = &oknoGlowne;
        kalvora::core::TBaza baza;
        kalvora::core::Baza = &baza;
        const auto zrob = zdjecie_do(katalog);
        for (const auto &z :
             kalvora::zrzuty::zrzuty(&oknoGlowne, QString::fromLatin1(kalvora::demo::loginDemo),
                                     qEnvironmentVariable("KALVORA_DEMO_PASSWORD"))) {
            if (!z.pokaz) {
                powiedz(QStringLiteral("pominięto %1 (%2): tego okna nie ma jeszcze w programie")
                            .arg(z.plik, z.opis));
                continue;
            }
            bool ok = false;
            try {
                ok = z.pokaz(zrob);
            } catch (const std::exception &e) {
                powiedz(QStringLiteral("błąd: %1").arg(QString::fromUtf8(e.what())));
            }
            powiedz(QStringLiteral("%1 %2 (%3)")
                        .arg(ok ? QStringLiteral("zapisano") : QStringLiteral("BŁĄD"), z.plik, z.opis));
            bledow += ok ? 0 : 1;
        }
        kalvora::core::Baza = nullptr;
        kalvora::app::F_MG = nullptr;
    }
    // The engine's files are closed whole before the process ends.
    kalvora::db::closeEngineAtExit();
    return bledow == 0 ? 0 : 1;
}
