// Field values reach memos unchecked: any text must lay out, with its tags,
// breaks and leaders, without reading outside what it was given.
#include "platform/report/simplehtml.h"
#include "platform/report/textdrawable.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

// Fontconfig keeps its caches for the life of the process; they are not leaks of ours. Leaks anywhere else
// still end the run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_report_text";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto formatted = kalvora::report::parseSimpleHtml(text);
    for (const auto &range : formatted.formats) {
        if (range.start < 0 || range.length <= 0 || range.start + range.length > formatted.text.size())
            std::abort();
    }
    auto style = std::make_shared<kalvora::report::TextStyle>();
    style->html = true;
    style->dotLeaders = true;
    kalvora::report::TextDrawable drawable(text, style, 40);
    if (drawable.contentHeight() < 0 || drawable.breaks().isEmpty())
        std::abort();
    return 0;
}
