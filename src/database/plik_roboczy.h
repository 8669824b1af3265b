// Work files of the backup jobs (a copy being written, the database a check restores into): a name of
// each run's own, and a lock the run holds while it works, so that the next run removes what a killed run
// left behind and never what a run beside it is still writing.
#pragma once

#include <QString>

namespace kalvora::database
{

class PlikRoboczy
{
public:
    // A new name in `katalog`: `przedrostek`, the process id and a random part, then `koncowka`; its lock
    // file (the same name and ".blokada") is made and held. The work file itself is not made.
    PlikRoboczy(const QString &katalog, const QString &przedrostek, const QString &koncowka);
    // Removes the work file (unless it was handed on) and the lock.
    ~PlikRoboczy();
    PlikRoboczy(const PlikRoboczy &) = delete;
    PlikRoboczy &operator=(const PlikRoboczy &) = delete;

    // Empty when no lock file could be made in the folder.
    const QString &sciezka() const { return m_sciezka; }
    // The work file became something else (renamed into place): the destructor leaves its name alone.
    void przekazany() { m_przekazany = true; }

    // Removes the work files of `przedrostek` in `katalog` whose run has ended without removing them.
    static void sprzatnij(const QString &katalog, const QString &przedrostek);

private:
    QString m_sciezka;
    int m_blokada = -1;
    bool m_przekazany = false;
};

} // namespace kalvora::database
