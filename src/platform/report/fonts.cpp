#include "platform/report/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <mutex>

namespace kalvora::report
{

namespace
{

struct Substitute {
    const char *family;
    const char *installed;
};

// Tahoma has no metric twin among free fonts; the condensed DejaVu Sans is the
// closest in width, so texts sized for Tahoma still fit their boxes.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans Condensed"},
    {"Verdana", "DejaVu Sans"},
    {"MS Sans Serif", "Liberation Sans"},
};

} // namespace

void useMetricCompatibleFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList installed = QFontDatabase::families();
        for (const auto &s : kSubstitutes) {
            const QString family = QString::fromLatin1(s.family);
            if (installed.contains(family, Qt::CaseInsensitive))
                continue;
            QFont::insertSubstitution(family, QString::fromLatin1(s.installed));
        }
    });
}

QString resolvedFamily(const QString &family)
{
    useMetricCompatibleFonts();
    return QFontInfo(QFont(family)).family();
}

} // namespace kalvora::report
