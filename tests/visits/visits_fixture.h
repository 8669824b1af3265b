// The visit windows on a schema database: the card's data made by the card fixture, a logged-in
// doctor, no pause after history moves unless a test sets one, and the window shown and active.
#pragma once

#include "visit_card_fixture.h"
#include "visits/badanie.h"

#include <QString>
#include <functional>
#include <memory>

namespace kalvora::test
{

class VisitWindowTest : public VisitCardTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window of the patient, loaded, shown and active, so that its keys work.
    std::unique_ptr<visits::TF_badanie> openWindow(int pacjent);
    // What the card on screen reads (empty without a card).
    static QString cardText(const visits::TF_badanie &okno);

    // Runs while a history move pauses (nothing by default: the tests do not wait 700 ms).
    std::function<void()> duringPause;

private:
    visits::TF_badanie::Pauza previousPause;
};

} // namespace kalvora::test
