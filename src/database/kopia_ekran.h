// The backup log window TF_kopia_ekran: runs one backup (OPERACJE 0) or restore (1) of the program's
// database two seconds after it shows, with the service's lines in its log.
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;

namespace kalvora::database
{

class TF_kopia_ekran : public QDialog
{
    Q_OBJECT
public:
    explicit TF_kopia_ekran(QWidget *parent = nullptr);

    // 0 backup, 1 restore.
    quint8 OPERACJE = 0;
    // The backup is made as the program closes: only then does its log end with "Zamykam program...".
    bool przed_zamknieciem = false;

    // Each returns true when its operation ran to its end.
    bool kopia_fb();
    bool odzyskanie_bazy();

    QPlainTextEdit *Memo1;
    QTimer Timer1;

    // The pauses between the closing lines (2 and 4 seconds, and the 2 seconds before the operation
    // starts) are multiplied by this; tests set 0.
    static void setPauseScale(double scale);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dopisz(const QString &linia);
    void czekaj(int milisekundy);
    void uruchom();

    QLabel *m_tytul;
};

// Runs the window over the active window for a backup (0), a restore (1) or the backup made as the
// program closes (2); true when it ended with OK.
// The data module's wykonaj_kopie_fb opens it through core/okna.h.
bool okno_kopii(int co);

} // namespace kalvora::database
