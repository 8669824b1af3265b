// The upgrade window TF_Aktualizacje; see aktualizacje.h.
#include "database/aktualizacje.h"

#include "core/funkcje.h"
#include "core/seams.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kalvora::database
{

// Builds the window without showing it; showCentred does that once a run reports waiting or
// starting. The target taken from currentSchemaVersion replaces the field's initial value until
// setTargetVersion changes it.
TF_Aktualizacje::TF_Aktualizacje(db::Connection &IB_Baza, QWidget *parent)
    : QDialog(parent), m_connection(&IB_Baza), m_title(new QLabel(QStringLiteral("Aktualizacja..."), this)),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("F_Aktualizacje"));
    setWindowTitle(QStringLiteral("Aktualizacja..."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_progress);
    m_progress->setMinimum(0);
    m_progress->setValue(0);
    setFixedSize(400, 77);
    m_target = currentSchemaVersion;
}

// Clears what the previous run left for the getters, wires the window to UpgradeRun through the
// observer's callbacks, and returns only after the run has ended.
bool TF_Aktualizacje::Spr_aktualizacje()
{
    m_lastMaximum = 0;
    m_wasShown = false;
    m_waitedForOtherDesk = false;
    UpgradeRun run(*m_connection);
    run.setPauseMilliseconds(m_pauseMs);
    run.setTargetVersion(m_target);
    run.setWaitForOtherDeskMilliseconds(m_waitForOtherDeskMs);

    UpgradeObserver observer;
    observer.waitingForOtherDesk = [this](int) {
        // Later calls during the same wait are ignored, so the window is not centred and shown
        // again each time.
        if (m_waiting)
            return;
        // A bar without a maximum moves on its own: nobody here knows how far the other desk is.
        m_waiting = true;
        m_waitedForOtherDesk = true;
        m_title->setText(QStringLiteral("Aktualizacja na innym stanowisku..."));
        m_progress->setMaximum(0);
        showCentred();
    };
    observer.started = [this](int, int count) {
        m_title->setText(QStringLiteral("Aktualizacja..."));
        // Also ends the moving bar of a wait, whose maximum was 0.
        m_progress->setMaximum(count);
        m_progress->setValue(0);
        m_lastMaximum = count;
        showCentred();
    };
    // The step number is ignored because the bar counts finished steps: with a count of 3 it goes
    // 1, 2, 3, whatever the version numbers are.
    observer.stepDone = [this](int) { m_progress->setValue(m_progress->value() + 1); };
    observer.stepFailed = [](int step, const QString &message, const QString &) {
        core::MessageRequest request;
        request.caption = QCoreApplication::applicationName();
        request.text = message + QStringLiteral("\n\nAktualizacja bazy zatrzymana na kroku %1. Następne "
                                                "logowanie wznowi ją od tego kroku.")
                                     .arg(step);
        core::showMessage(request);
    };
    // The window stays responsive only in the pauses between steps.
    observer.pause = [](int milliseconds) { core::pauza_z_komunikatami(milliseconds); };
    observer.finished = [this] { close(); };
    run.setObserver(std::move(observer));

    // The window goes also when the run ends by an error or after waiting found nothing left to do.
    struct CloseAtEnd {
        TF_Aktualizacje *window;
        ~CloseAtEnd()
        {
            // Cleared on every way out, exceptions included; otherwise the next run would take its
            // first waiting call for a repeat and show nothing.
            window->m_waiting = false;
            window->m_title->setText(QStringLiteral("Aktualizacja..."));
            // The finished callback may have closed the window already.
            if (window->isVisible())
                window->close();
        }
    } closeAtEnd{this};
    const UpgradeResult result = run.run();
    return result.failedSteps.empty();
}

QString TF_Aktualizacje::titleText() const
{
    return m_title->text();
}

void TF_Aktualizacje::showCentred()
{
    const QRect area = parentWidget() ? parentWidget()->geometry() : screen()->availableGeometry();
    // Subtracting the window's own centre gives its top-left corner: for an area centred at (960,
    // 540) and a 400 by 77 window, (960 - 199, 540 - 38) = (761, 502).
    move(area.center() - rect().center());
    show();
    m_wasShown = true;
}

} // namespace kalvora::database
