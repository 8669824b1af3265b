/*
 * Sorts the words of the command line into the fields of Opcje and writes the usage text. The
 * words are walked once: each is tried as an option of the program, a command, an option of the
 * chosen command and an option of Qt, and what remains is counted against the command's synopsis
 * at the end. Errors are returned as text in blad, with the other fields filled only as far as the
 * reading got. The synopsis serves twice, as help for the user and as the rule the parser applies.
 */
#include "app/opcje.h"

#include <QRegularExpression>
#include <limits>

namespace kalvora::app
{
namespace
{

// The window options Qt reads itself, and whether each takes a value.
struct OpcjaQt {
    // Without dashes, because opcjaQt() strips one or two before it compares.
    const char *nazwa;
    // When true, the next word is taken as the value unless the value came after "=".
    bool wartosc;
};
constexpr OpcjaQt opcjeQt[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// The Qt option `arg` names (either "-style" or "--style", with or without "=value"), or null.
const OpcjaQt *opcjaQt(const QString &arg, bool &zWartoscia)
{
    // zWartoscia is left untouched on this path, so the caller has to initialise it.
    if (!arg.startsWith(QLatin1Char('-')))
        return nullptr;
    // "--style=fusion" loses its two dashes, "=" is found at index 5 and the name compared is
    // "style".
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    zWartoscia = eq >= 0;
    if (zWartoscia)
        name.truncate(eq);
    for (const OpcjaQt &o : opcjeQt)
        if (name == QLatin1String(o.nazwa))
            return &o;
    return nullptr;
}

// A synopsis names words ("FILE", "[DIR]") and options of the command with a value ("[--from DATE]").
struct Synopsis {
    qsizetype wymagane = 0;
    qsizetype najwiecej = 0;
    // Kept with their dashes, so they compare directly with the words typed.
    QStringList opcje;
};

// "[--from DATE] [FILE]" gives one option, no required word and at most one word; "SCHEMA_DIR
// FILE..." gives two required words and no upper limit.
Synopsis czytaj_synopsis(const QString &tekst)
{
    Synopsis s;
    const QStringList words = tekst.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        if (word.startsWith(QLatin1String("[--"))) {
            s.opcje << word.mid(1).remove(QLatin1Char(']'));
            // "[--from" has no closing bracket, so the following "DATE]" only names its value and
            // is skipped, not counted as a word.
            if (!word.endsWith(QLatin1Char(']')))
                ++i;
            continue;
        }
        // An open-ended word has to stand last in a synopsis, since counting another one after it
        // would overflow the limit set below.
        ++s.najwiecej;
        if (!word.startsWith(QLatin1Char('[')))
            ++s.wymagane;
        // "FILE..." takes one or more.
        if (word.endsWith(QLatin1String("...")))
            s.najwiecej = std::numeric_limits<qsizetype>::max();
    }
    return s;
}

// The pointer leads into the vector, so it is valid only while the vector is not changed.
const Hooks::Polecenie *znajdz(const std::vector<Hooks::Polecenie> &polecenia, const QString &opcja)
{
    for (const auto &p : polecenia)
        if (p.opcja == opcja)
            return &p;
    return nullptr;
}

} // namespace

// The list must come without the program's own name, which would be taken for a surplus word and
// refused.
Opcje czytaj_opcje(const QStringList &argumenty, const std::vector<Hooks::Polecenie> &polecenia)
{
    Opcje o;
    QStringList words;
    QStringList commandOptions; // the chosen command's own options with their values, in order
    const Hooks::Polecenie *wybrane = nullptr;
    auto fail = [&o](const QString &why) {
        o.blad = why;
        return o;
    };
    for (qsizetype i = 0; i < argumenty.size(); ++i) {
        const QString &arg = argumenty[i];
        bool inlineValue = false;
        if (arg == QLatin1String("--home")) {
            // The next word is taken as the folder whatever it looks like, even with a leading
            // dash.
            if (i + 1 >= argumenty.size() || argumenty[i + 1].isEmpty())
                return fail(QStringLiteral("--home wymaga folderu"));
            o.home = argumenty[++i];
        } else if (arg.startsWith(QLatin1String("--home="))) {
            o.home = arg.mid(7);
            if (o.home.isEmpty())
                return fail(QStringLiteral("--home wymaga folderu"));
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.pomoc = true;
        } else if (arg == QLatin1String("--version")) {
            o.wersja = true;
        } else if (const Hooks::Polecenie *command = znajdz(polecenia, arg)) {
            // Naming the same command twice is refused as well.
            if (wybrane)
                return fail(QStringLiteral("tylko jedno polecenie naraz: %1 i %2").arg(o.polecenie, arg));
            wybrane = command;
            o.polecenie = command->opcja;
        } else if (wybrane && czytaj_synopsis(wybrane->argumenty).opcje.contains(arg)) {
            // The command's options are known only once the command has been read: "--audit-log
            // --from DATE" is accepted, while a "--from" placed first ends as an unknown option.
            if (i + 1 >= argumenty.size())
                return fail(QStringLiteral("%1 wymaga wartości").arg(arg));
            commandOptions << arg << argumenty[++i];
        } else if (const OpcjaQt *qt = opcjaQt(arg, inlineValue)) {
            // Kept as typed: "-style fusion" adds two entries and "-style=fusion" one.
            o.qt << arg;
            if (qt->wartosc && !inlineValue) {
                if (i + 1 >= argumenty.size())
                    return fail(QStringLiteral("%1 wymaga wartości").arg(arg));
                o.qt << argumenty[++i];
            }
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // A lone "-" does not get here and counts as a plain word.
            return fail(QStringLiteral("nieznana opcja %1").arg(arg));
        } else {
            words << arg;
        }
    }
    // Before the counting, so "--restore --help" gives the help although FILE is absent. Errors
    // met in the loop have already returned.
    if (o.pomoc || o.wersja)
        return o;
    if (!wybrane) {
        if (!words.isEmpty())
            return fail(QStringLiteral("nadmiarowy argument %1").arg(words.first()));
        return o;
    }
    const Synopsis s = czytaj_synopsis(wybrane->argumenty);
    if (words.size() < s.wymagane)
        return fail(QStringLiteral("%1 wymaga argumentu %2").arg(o.polecenie, wybrane->argumenty));
    // The index of the first surplus word equals the limit: with "[FILE]" and two words it is
    // at(1).
    if (words.size() > s.najwiecej)
        return fail(QStringLiteral("nadmiarowy argument %1").arg(words.at(s.najwiecej)));
    // Options go first wherever they were typed: "out.csv --pesel X" reaches the command as
    // "--pesel X out.csv".
    o.argumenty = commandOptions + words;
    return o;
}

QString tekst_uzycia(const std::vector<Hooks::Polecenie> &polecenia)
{
    struct Line {
        QString left, right;
    };
    std::vector<Line> lines{
        {QStringLiteral("--home DIR"),
         QStringLiteral("folder programu (setup.ini, baza danych); to samo ustawia zmienna KALVORA_HOME")},
        {QStringLiteral("--help"), QStringLiteral("ten tekst")},
        {QStringLiteral("--version"), QStringLiteral("wersja programu")},
    };
    for (const auto &p : polecenia)
        lines.push_back({p.argumenty.isEmpty() ? p.opcja : p.opcja + QLatin1Char(' ') + p.argumenty, p.opis});
    qsizetype width = 0;
    for (const Line &l : lines)
        width = std::max(width, l.left.size());
    QString text = QStringLiteral("Użycie: kalvora [--home DIR] [POLECENIE [ARGUMENTY]]\n"
                                  "Bez polecenia program otwiera swoje okno główne.\n\nOpcje:\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Index 3 is the first command because three fixed options open the list; adding another
        // option above means changing this number.
        if (i == 3)
            text += QStringLiteral("\nPolecenia (bez okna; kod wyjścia 0 oznacza powodzenie):\n");
        text += QStringLiteral("  ") + lines[i].left.leftJustified(width + 2) + lines[i].right +
                QLatin1Char('\n');
    }
    return text;
}

} // namespace kalvora::app
