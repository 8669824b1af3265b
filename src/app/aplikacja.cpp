#include "app/aplikacja.h"

#include <QIcon>

#include "core/jezyk.h"
#include "core/komunikaty.h"
#include "core/seams.h"

namespace kalvora::app
{

KalvoraApplication::KalvoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kalvora"));
    core::ustaw_jezyk_polski(*this);
    // The icon of the installed theme, else the program's own.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("kalvora"), QIcon(QStringLiteral(":/app/kalvora.png"))));
}

// Qt calls this for events it delivers, including those in the nested loops of modal dialogs, so
// an error there leaves the dialog running.
bool KalvoraApplication::notify(QObject *receiver, QEvent *event)
{
    return dostarcz_bezpiecznie([&] { return QApplication::notify(receiver, event); });
}

bool dostarcz_bezpiecznie(const std::function<bool()> &delivery)
{
    // What reaches this far is shown and also written to error.txt, where it stays once the box is gone.
    const QString nazwa = QStringLiteral("KalvoraApplication");
    try {
        return delivery();
    } catch (const std::exception &e) {
        core::zapisz_w_dzienniku(nazwa, core::tresc_wyjatku(e));
        pokaz_wyjatek(e);
    } catch (...) {
        core::zapisz_w_dzienniku(nazwa, QStringLiteral("Nieznany błąd"));
        core::showMessage({QStringLiteral("Kalvora"), QStringLiteral("Nieznany błąd"), QMessageBox::Critical,
                           QMessageBox::Ok});
    }
    return false;
}

void pokaz_wyjatek(const std::exception &e)
{
    core::showMessage(
        {QStringLiteral("Kalvora"), core::tresc_wyjatku(e), QMessageBox::Critical, QMessageBox::Ok});
}

} // namespace kalvora::app
