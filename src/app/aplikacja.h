// The application object with the program's general error handler: an error nothing else caught
// while handling an event is shown to the user instead of ending the program.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace kalvora::app
{

class KalvoraApplication : public QApplication
{
public:
    KalvoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs one delivery of an event; an error escaping it is shown and the event counts as not handled.
bool dostarcz_bezpiecznie(const std::function<bool()> &delivery);

// Shows an error's message (the engine's message for a database error) in a box captioned "Kalvora".
void pokaz_wyjatek(const std::exception &e);

} // namespace kalvora::app
