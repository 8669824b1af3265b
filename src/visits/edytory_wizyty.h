// The editors the visit window opens for the viewed visit. They live in other folders (drugs and
// referrals), so the program installs them here at start-up and the visit window only calls them.
#pragma once

#include <functional>

class QWidget;

namespace kalvora::visits
{

struct EdytoryWizyty {
    // F2: the visit's diagnoses (TF_rozpoznanie_wizyta), shown modally.
    std::function<void(QWidget *parent, int idWizyty)> rozpoznanie;
    // F3: the visit's drugs (TF_leki_wizyta); true when it loaded and was shown.
    std::function<bool(QWidget *parent, int idWizyty)> leki;
    // F4: the visit's documents (TF_skierowanie_specjalista); true when it loaded and was shown.
    std::function<bool(QWidget *parent, int idWizyty)> dokumenty;
};

// The program's one set; a member left empty is an editor not installed.
EdytoryWizyty &edytory_wizyty();

} // namespace kalvora::visits
