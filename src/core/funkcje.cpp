/*
 * Creates folders, wires the hover colours of the large buttons and waits without freezing the
 * windows; nothing here keeps state between calls. A button made by przycisk_z_napisem passes
 * through podlacz_podswietlenie, and from then on its own signals call podswietl_przycisk and
 * zgas_przycisk. The wait runs the event loop inside the call.
 */
#include "core/funkcje.h"

#include "platform/widgets/smooth_button.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace kalvora::core
{

bool utworz_katalog(const QString &nazwa)
{
    const QFileInfo info(nazwa);
    if (info.isDir())
        return true;
    // mkpath creates missing parent folders too, while the permissions below are set on the last
    // folder alone. A folder that already existed returned above with its permissions unchanged.
    if (QDir().mkpath(nazwa)) {
        // The program's folders hold patients' data: for their owner only.
        QFile::setPermissions(nazwa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }
    const QString reason = info.exists() ? QStringLiteral("a file of that name is in the way")
                                         : QStringLiteral("the folder cannot be created");
    showMessage({QString(), QStringLiteral("FileError\r%1: %2\r").arg(nazwa, reason), QMessageBox::NoIcon,
                 QMessageBox::Ok});
    return false;
}

void podswietl_przycisk(QWidget *przycisk)
{
    if (auto *button = qobject_cast<widgets::SmoothButton *>(przycisk))
        button->setEndColor(QColor(0xFF, 0xFF, 0x00));
}

void zgas_przycisk(QWidget *przycisk)
{
    if (auto *button = qobject_cast<widgets::SmoothButton *>(przycisk))
        button->setEndColor(QColor(0xA6, 0xCA, 0xF0));
}

void podlacz_podswietlenie(QWidget *przycisk)
{
    auto *button = qobject_cast<widgets::SmoothButton *>(przycisk);
    if (!button)
        return;
    // The button is also the context object of both connections, so they end with it and the
    // captured pointer is not used after its deletion.
    QObject::connect(button, &widgets::SmoothButton::entered, button,
                     [button] { podswietl_przycisk(button); });
    QObject::connect(button, &widgets::SmoothButton::left, button, [button] { zgas_przycisk(button); });
}

widgets::SmoothButton *przycisk_z_napisem(const QString &nazwa, const QString &napis, QWidget *rodzic)
{
    auto *b = new widgets::SmoothButton(napis, rodzic);
    b->setObjectName(nazwa);
    podlacz_podswietlenie(b);
    return b;
}

QString podaj_drukarke(const QString &)
{
    return QStringLiteral("Default");
}

void pauza_z_komunikatami(int milisekundy)
{
    // Pending events run once even for a wait of 0 or less. Handlers run inside this call, so the
    // caller must expect its window to have changed, or been closed, on return.
    QCoreApplication::processEvents();
    if (milisekundy <= 0)
        return;
    QDeadlineTimer deadline(milisekundy);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
        // processEvents returns as soon as the queue is empty, so without this sleep the loop
        // would keep a processor busy. The sleep is cut to the time left: with 2 ms remaining it
        // lasts 2, not 5.
        QThread::msleep(std::min<qint64>(5, std::max<qint64>(0, deadline.remainingTime())));
    }
}

} // namespace kalvora::core
