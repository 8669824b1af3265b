// The document properties a PDF of the program carries (title, subject, author, producer, creator);
// a header of its own, as the part that sets them through qpdf is built as C++17 under clang.
#pragma once

#include <QString>

namespace kalvora::report
{

struct PdfProperties {
    QString title;
    QString subject;
    QString author;
    QString producer;
    QString creator;
};

} // namespace kalvora::report
