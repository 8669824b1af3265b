// The upgrade window TF_Aktualizacje: after every login it brings the schema up to the current version,
// showing a small progress window while the steps run, and a box for the step that fails and stops it.
#pragma once

#include "database/upgrade_steps.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

class TF_Aktualizacje : public QDialog
{
    Q_OBJECT
public:
    // IB_Baza: the program's shared connection, closed and reopened after every script step.
    explicit TF_Aktualizacje(db::Connection &IB_Baza, QWidget *parent = nullptr);

    // The check and the run. Returns true when no step failed (also when there was nothing to do).
    // Errors while reading the current version escape as DbError.
    bool Spr_aktualizacje();

    // 50 ms in the program; tests and measurements set 0.
    void setPauseMilliseconds(int milliseconds) { m_pauseMs = milliseconds; }
    // The last step to run; currentSchemaVersion in the program.
    void setTargetVersion(int version) { m_target = version; }

    QProgressBar *progressBar() const { return m_progress; }
    // The title line over the bar: "Aktualizacja...", or "Aktualizacja na innym stanowisku..." while the
    // run waits for another desk's upgrade of the same database.
    QString titleText() const;
    // The greatest maximum the progress bar had in the last run (0 when nothing was shown).
    int lastMaximum() const { return m_lastMaximum; }
    bool wasShown() const { return m_wasShown; }
    // The last run waited for another desk's upgrade of the same database.
    bool waitedForOtherDesk() const { return m_waitedForOtherDesk; }
    // How long a run waits for another desk's upgrade before it tells the user to log in again later.
    void setWaitForOtherDeskMilliseconds(int milliseconds) { m_waitForOtherDeskMs = milliseconds; }

private:
    void showCentred();

    db::Connection *m_connection;
    QLabel *m_title;
    QProgressBar *m_progress;
    int m_pauseMs = 50;
    int m_target = currentSchemaVersion;
    int m_lastMaximum = 0;
    bool m_wasShown = false;
    bool m_waiting = false;
    bool m_waitedForOtherDesk = false;
    int m_waitForOtherDeskMs = 10 * 60 * 1000;
};

} // namespace kalvora::database
