// The program's entry point: everything it does lives in the app library.
#ifdef KALVORA_HAS_APP
#include "app/entry.h"
int main(int argc, char **argv)
{
    return kalvora::runProgram(argc, argv);
}
#else
#include <QApplication>
#include <QLabel>
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label("Kalvora");
    label.show();
    return app.exec();
}
#endif
