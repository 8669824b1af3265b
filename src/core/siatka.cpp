/*
 * Saves and restores grid column layouts in siatka.ini, with the grid's object name as the
 * section. Two layouts share the file: zapisz_siatke, wczytaj_siatke and czy_siatka_zapisana use
 * the column index as key, while the column menu functions use the header text. A click in the
 * menu writes the new mark to the file and then rebuilds menu and columns from it, so the file
 * holds the state and the menu mirrors it.
 */
#include "core/siatka.h"

#include "core/ustawienia.h"
#include "platform/text/ini.h"
#include "platform/text/win1250.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/shown_columns.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace kalvora::core
{
namespace
{

constexpr int defaultWidth = 100;

QByteArray sectionOf(const QTableView *siatka)
{
    return text::toWin1250(siatka->objectName());
}

int columnCount(const QTableView *siatka)
{
    // A view without a model counts as having no columns, so the loops over columns do nothing;
    // headerOf itself needs a model.
    return siatka->model() ? siatka->model()->columnCount() : 0;
}

QString headerOf(const QTableView *siatka, int column)
{
    return siatka->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Repainting stays off for the whole change and comes back even when something throws.
class RepaintSuspended
{
public:
    explicit RepaintSuspended(QTableView *v)
        : view(v), grid(qobject_cast<widgets::DataGrid *>(v)), wasEnabled(v->updatesEnabled())
    {
        if (grid)
            grid->suspendRepaint();
        else
            view->setUpdatesEnabled(false);
    }
    ~RepaintSuspended()
    {
        if (grid)
            grid->resumeRepaint();
        else
            view->setUpdatesEnabled(wasEnabled);
    }

private:
    QTableView *view;
    widgets::DataGrid *grid;
    bool wasEnabled;
};

void showAll(QTableView *siatka)
{
    for (int c = 0; c < columnCount(siatka); ++c)
        siatka->setColumnHidden(c, false);
}

// The program's data grids keep the widths of hidden columns themselves; other views are asked directly.
int widthOf(QTableView *siatka, int column)
{
    // columnWidth is not virtual in QTableView, so DataGrid's own version is reached only through
    // its own type.
    if (auto *grid = qobject_cast<widgets::DataGrid *>(siatka))
        return grid->columnWidth(column);
    return siatka->columnWidth(column);
}

void setWidth(QTableView *siatka, int column, int width)
{
    if (auto *grid = qobject_cast<widgets::DataGrid *>(siatka))
        grid->setColumnWidth(column, width);
    else
        siatka->setColumnWidth(column, width);
}

} // namespace

void zapisz_siatke(QTableView *siatka)
{
    const QString path = sciezka_siatka_ini();
    RepaintSuspended suspended(siatka);
    // A plain QTableView gives 0 as the width of a hidden column, so without this step 0 would be
    // stored for it.
    showAll(siatka);
    for (int c = 0; c < columnCount(siatka); ++c)
        text::writeIniInt(path, sectionOf(siatka), QByteArray::number(c), widthOf(siatka, c));
}

void wczytaj_siatke(QTableView *siatka)
{
    const QString path = sciezka_siatka_ini();
    if (!QFileInfo::exists(path))
        return;
    RepaintSuspended suspended(siatka);
    showAll(siatka);
    for (int c = 0; c < columnCount(siatka); ++c)
        setWidth(siatka, c, text::readIniInt(path, sectionOf(siatka), QByteArray::number(c), defaultWidth));
}

bool czy_siatka_zapisana(const QTableView *siatka)
{
    const QString path = sciezka_siatka_ini();
    // -1 stands for a missing key, so a stored width of 0 still counts as saved.
    return QFileInfo::exists(path) && text::readIniInt(path, sectionOf(siatka), "0", -1) != -1;
}

void wczytaj_kolumny(QTableView *siatka, QMenu *menu, const std::function<void(QAction *)> &obsluga)
{
    // The item being clicked may be the one that asked for this rebuild: it goes later, not now.
    for (QAction *old : menu->actions()) {
        // Taken out at once so that menu->actions() further down holds only the new items. This
        // comes before the file check, so without the file the menu ends up empty.
        menu->removeAction(old);
        old->deleteLater();
    }
    const QString path = sciezka_siatka_ini();
    if (!QFileInfo::exists(path))
        return;
    const QByteArray section = sectionOf(siatka);
    showAll(siatka);
    // Starts at 1: the first column gets no item, and its width is not set here.
    for (int c = 1; c < columnCount(siatka); ++c) {
        const QString header = headerOf(siatka, c);
        // A header Nazwisko gives the width key Nazwisko and the mark key Nazwisko_A.
        const QByteArray key = text::toWin1250(header);
        setWidth(siatka, c, text::readIniInt(path, section, key, defaultWidth));
        // A literal '&' would otherwise turn into an accelerator and the caption would differ from the
        // header it stands for.
        QAction *item = menu->addAction(QString(header).replace(QLatin1Char('&'), QLatin1String("&&")));
        // Keeps the header unescaped: "A&B" is captioned "A&&B", and both the hiding loop and
        // przelacz_kolumne need the plain text.
        item->setData(header);
        item->setCheckable(true);
        item->setChecked(text::readIniBool(path, section, key + "_A", true));
        // setChecked does not emit triggered, so restoring a mark does not call obsluga. The
        // handler is copied because clicks come after this function has returned.
        QObject::connect(item, &QAction::triggered, menu, [obsluga, item] {
            if (obsluga)
                obsluga(item);
        });
    }
    for (QAction *item : menu->actions()) {
        if (item->isChecked())
            continue;
        RepaintSuspended suspended(siatka);
        // Compares header texts, so columns with the same header are hidden together.
        for (int c = 0; c < columnCount(siatka); ++c)
            if (headerOf(siatka, c) == item->data().toString())
                siatka->setColumnHidden(c, true);
    }
}

void przelacz_kolumne(QTableView *siatka, QMenu *menu, QAction *pozycja,
                      const std::function<void(QAction *)> &obsluga)
{
    // A checkable item has already flipped its mark when `triggered` arrives.
    const bool shown = pozycja->isChecked();
    // Written before the rebuild, since wczytaj_kolumny reads the mark back from the file. The
    // rebuild takes pozycja out of the menu, but deleteLater leaves the object alive while its
    // click is still being handled.
    text::writeIniBool(sciezka_siatka_ini(), sectionOf(siatka),
                       text::toWin1250(pozycja->data().toString()) + "_A", shown);
    wczytaj_kolumny(siatka, menu, obsluga);
}

void zapisz_kolumne(QTableView *siatka, int kolumna)
{
    const int column = widgets::realColumnIndex(*siatka, kolumna);
    if (column < 0)
        return;
    // Uses the header key that wczytaj_kolumny reads; wczytaj_siatke looks for index keys instead.
    text::writeIniInt(sciezka_siatka_ini(), sectionOf(siatka), text::toWin1250(headerOf(siatka, column)),
                      widthOf(siatka, column));
}

} // namespace kalvora::core
