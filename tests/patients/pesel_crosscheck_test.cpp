// TPesel against an independent validator, python-stdnum's stdnum.pl.pesel:
// 200,000 random and mutated eleven-digit strings, and the few inputs where the
// two differ on purpose. Skips when /usr/bin/python3 or stdnum is missing.
#include "patients/pesel.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace
{

// KALVORA_PYTHON points elsewhere, e.g. at nothing to see the skip.
const QString kPython = qEnvironmentVariable("KALVORA_PYTHON", QStringLiteral("/usr/bin/python3"));

// The validator's answer for one input: nothing for invalid, else "YYYY-MM-DD M|F".
using Answer = std::optional<QString>;

// Runs the validator once over all inputs. Nothing when it cannot run.
std::optional<std::vector<Answer>> askStdnum(const QStringList &inputs, QString *whyNot)
{
    if (!QFileInfo(kPython).isExecutable()) {
        *whyNot = kPython + QStringLiteral(" is not installed");
        return std::nullopt;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return std::nullopt;
    }
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly))
            return std::nullopt;
        QByteArray data;
        for (const QString &s : inputs)
            data += s.toUtf8() + '\n';
        f.write(data);
    }
    QProcess python;
    python.start(kPython, {kalvora::test::sourceFile(QStringLiteral("patients/pesel_stdnum.py")), in, out});
    if (!python.waitForFinished(300000) || python.exitStatus() != QProcess::NormalExit) {
        *whyNot = QStringLiteral("the validator did not finish");
        return std::nullopt;
    }
    if (python.exitCode() == 3) {
        *whyNot = QStringLiteral("python3-stdnum is not installed");
        return std::nullopt;
    }
    if (python.exitCode() != 0) {
        *whyNot = QStringLiteral("the validator failed: ") + QString::fromUtf8(python.readAllStandardError());
        return std::nullopt;
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("no answers from the validator");
        return std::nullopt;
    }
    std::vector<Answer> answers;
    answers.reserve(static_cast<std::size_t>(inputs.size()));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        answers.push_back(line == "0" ? Answer() : Answer(QString::fromLatin1(line.mid(2))));
    }
    return answers;
}

// Our answer in the validator's form; an error of ours shows as "error".
QString askTPesel(const QString &input)
{
    TPesel pesel(input);
    try {
        if (!pesel.PeselValidator())
            return QStringLiteral("invalid");
        return pesel.getdate().toString(Qt::ISODate) +
               (pesel.getPlec_integer() == 1 ? QStringLiteral(" M") : QStringLiteral(" F"));
    } catch (const kalvora::patients::PeselError &) {
        return QStringLiteral("error");
    }
}

QString stdnumForm(const Answer &a)
{
    return a ? *a : QStringLiteral("invalid");
}

// Eleven-digit candidates, seeded so that a failure can be replayed: plain
// random strings, well-formed numbers of every century, and those numbers
// with one digit changed, two neighbours swapped, or the date part pushed to
// the edges of a month and given a fitting check digit.
class Candidates
{
public:
    QStringList make(int count)
    {
        QStringList all;
        all.reserve(count);
        while (all.size() < count) {
            switch (all.size() % 5) {
            case 0:
                all.append(randomDigits(11));
                break;
            case 1:
                all.append(wellFormed());
                break;
            case 2:
                all.append(changeOneDigit(wellFormed()));
                break;
            case 3:
                all.append(swapNeighbours(wellFormed()));
                break;
            default:
                all.append(edgeOfMonth());
                break;
            }
        }
        return all;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    QString randomDigits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }

    static QString withCheckDigit(const QString &ten)
    {
        static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += weights[i] * (ten.at(i).unicode() - u'0');
        return ten + QChar(u'0' + (10 - sum % 10) % 10);
    }

    static QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

    QString wellFormed()
    {
        static const int centuryCodes[] = {80, 0, 20, 40, 60};
        const int month = 1 + below(12);
        const int day = 1 + below(28);
        return withCheckDigit(twoDigits(below(100)) + twoDigits(centuryCodes[below(5)] + month) +
                              twoDigits(day) + randomDigits(4));
    }

    QString changeOneDigit(QString s)
    {
        s[below(11)] = QChar(u'0' + below(10));
        return s;
    }

    QString swapNeighbours(QString s)
    {
        const int i = below(10);
        std::swap(s[i], s[i + 1]);
        return s;
    }

    // Any month code 00..99 and the days where month lengths and leap years
    // decide, with the check digit right, so the date rules alone answer.
    QString edgeOfMonth()
    {
        static const int days[] = {0, 1, 28, 29, 30, 31, 32};
        return withCheckDigit(twoDigits(below(100)) + twoDigits(below(100)) + twoDigits(days[below(7)]) +
                              randomDigits(4));
    }

    std::mt19937_64 rng_{20260315};
};

TEST(TPeselCrossCheck, AgreesWithStdnumOnEveryElevenDigitString)
{
    constexpr int kCount = 200000;
    const QStringList inputs = Candidates().make(kCount);
    QString whyNot;
    const auto answers = askStdnum(inputs, &whyNot);
    if (!answers)
        GTEST_SKIP() << "independent PESEL validator unavailable: " << whyNot.toStdString();
    ASSERT_EQ(answers->size(), static_cast<std::size_t>(kCount));

    int valid = 0;
    int mismatches = 0;
    for (int i = 0; i < kCount; ++i) {
        const QString ours = askTPesel(inputs[i]);
        const QString theirs = stdnumForm((*answers)[static_cast<std::size_t>(i)]);
        valid += theirs != QStringLiteral("invalid");
        if (ours != theirs && ++mismatches <= 20)
            ADD_FAILURE() << inputs[i].toStdString() << ": TPesel " << ours.toStdString() << ", stdnum "
                          << theirs.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
    // Enough of both answers that the agreement means something.
    EXPECT_GT(valid, kCount / 4);
    EXPECT_LT(valid, kCount * 3 / 4);
}

// Where the two rightly answer differently, and why.
TEST(TPeselCrossCheck, DiffersFromStdnumOnlyWhereIntended)
{
    struct Difference {
        QString input;
        QString ours;
        const char *reason;
    };
    const QString spaced = QStringLiteral(" 85031512344");
    const Difference differences[] = {
        // stdnum cleans spaces and dashes away before it checks; the register
        // keeps the number as the text it was typed as, so such a text is not
        // eleven characters and is refused.
        {QStringLiteral("85031512344 "), QStringLiteral("invalid"), "stdnum strips surrounding spaces"},
        {spaced, QStringLiteral("invalid"), "stdnum strips surrounding spaces"},
        {QStringLiteral("850315-12344"), QStringLiteral("invalid"), "stdnum drops dashes"},
        {QStringLiteral("8503 1512 344"), QStringLiteral("invalid"), "stdnum drops inner spaces"},
        {QString::fromUtf8("850315\xE2\x80\x93"
                           "12344"),
         QStringLiteral("invalid"), "stdnum maps an en dash to a dash and drops it"},
        // Eleven characters with a non-digit: stdnum answers "invalid"; here it
        // is an error of its own kind, since the patient window never lets one
        // through and reaching it means a fault upstream.
        {QStringLiteral("8503151234x"), QStringLiteral("error"), "a non-digit is an error, not a refusal"},
        {QStringLiteral("85O31512344"), QStringLiteral("error"), "a non-digit is an error, not a refusal"},
        {QString::fromUtf8("850315\xEF\xBC\x91"
                           "2344"),
         QStringLiteral("error"), "a full-width digit is not a digit to either, but is an error here"},
    };
    QStringList inputs;
    for (const Difference &d : differences)
        inputs.append(d.input);
    QString whyNot;
    const auto answers = askStdnum(inputs, &whyNot);
    if (!answers)
        GTEST_SKIP() << "independent PESEL validator unavailable: " << whyNot.toStdString();
    ASSERT_EQ(answers->size(), inputs.size());

    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const Difference &d = differences[i];
        SCOPED_TRACE(d.reason);
        EXPECT_EQ(askTPesel(d.input), d.ours) << d.input.toStdString();
        EXPECT_NE(stdnumForm((*answers)[static_cast<std::size_t>(i)]), d.ours) << d.input.toStdString();
    }
}

} // namespace
