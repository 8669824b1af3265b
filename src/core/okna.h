// The windows one folder opens in another folder: each is a function that the program fills in once at
// start-up (app/okna.cpp); a window of the same folder is opened directly. A member left empty is a
// window not installed, and its caller does nothing.
#pragma once

#include <QList>
#include <functional>

class QWidget;

namespace kalvora::core
{

struct Okna {
    // The appointment book's "Przyjmij": the patient's visit window (TF_badanie), with "Nowa wizyta"
    // started when `nowaWizyta`; true when the window loaded and was shown.
    std::function<bool(QWidget *parent, int idPacjenta, bool nowaWizyta)> wizytaPacjenta;
    // The patient list (TF_wizyta) as a chooser: the chosen patient's ID_PACJENT, 0 when none was chosen.
    std::function<int(QWidget *parent)> wyborPacjenta;
    // "Dziennik" of a patient: both logs of that patient's record.
    std::function<void(QWidget *parent, int idPacjenta)> dziennikPacjenta;
    // "e-Recepta" of the visit's drugs: the given WIZYTA_LEKI rows, each made one e-prescription;
    // true when something was issued or stored to wait for sending.
    std::function<bool(QWidget *parent, int idWizyty, const QList<int> &idLekow)> eRecepty;
    // "Terminarz": the appointment book.
    std::function<void(QWidget *parent)> terminarz;
};

// The program's one set.
Okna &okna();

} // namespace kalvora::core
