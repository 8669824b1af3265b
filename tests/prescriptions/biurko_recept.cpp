// A second desk as a real process: prints prescriptions from the drugs window of one visit against
// the database it is given, answering "Wydruk prawidłowy ?" with Yes and printing nowhere, and tells
// how many prescriptions it printed and how many errors it met.
//
//     prescriptions_desk DATABASE VISIT COUNT FOLDER [USER PASSWORD]
//
// DATABASE is a file path (embedded engine) or host/port:path; FOLDER takes error.txt and siatka.ini.
// The exit code is 0 when every prescription printed.
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "platform/report/printing.h"
#include "platform/widgets/data_grid.h"
#include "prescriptions/leki_wizyta.h"

#include <QApplication>
#include <cstdio>

using namespace kalvora;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: prescriptions_desk DATABASE VISIT COUNT FOLDER [USER PASSWORD]\n");
        return 2;
    }
    const QString database = args.at(1);
    const int visit = args.at(2).toInt();
    const int count = args.at(3).toInt();
    core::setProgramFolder(args.at(4));

    int errors = 0;
    core::setMessageHandler([&errors](const core::MessageRequest &request) {
        if (request.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        ++errors;
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
        return QMessageBox::Ok;
    });
    report::setPrintHandler(
        [](const report::PreparedReport &, const report::PrintRequest &) { return true; });

    core::TBaza baza;
    baza.IB_Baza.setDatabaseName(database);
    baza.IB_Baza.setUserName(args.size() > 5 ? args.at(5) : QStringLiteral("SYSDBA"));
    baza.IB_Baza.setPassword(args.size() > 6 ? args.at(6) : QString());
    baza.IB_Baza.setCharacterSet(QStringLiteral("WIN1250"));
    core::Baza = &baza;

    int printed = 0;
    for (int i = 0; i < count && errors == 0; ++i) {
        prescriptions::TF_leki_wizyta okno;
        if (!okno.zaladuj_dane(visit))
            break;
        // A new drug on the visit each time (the dictionary's first), ticked alone and printed.
        okno.A_dopisz();
        auto *model = okno.S_02->gridModel();
        okno.p_leki_wizyta.fetchAll();
        model->catchUp();
        model->setChecked(model->rowCount() - 1, prescriptions::TF_leki_wizyta::kDruk, true);
        okno.A_wydruk();
        ++printed;
    }
    core::Baza = nullptr;
    std::printf("printed %d errors %d\n", printed, errors);
    return errors == 0 && printed == count ? 0 : 1;
}
