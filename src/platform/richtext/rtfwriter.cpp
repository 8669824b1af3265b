#include "platform/richtext/rtfwriter.h"

#include "platform/richtext/codepages.h"
#include "platform/richtext/units.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include <cmath>
#include <cstdint>

namespace kalvora::richtext
{

namespace
{

constexpr int writtenCodePage = 1250;

class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : doc_(doc) {}

    QByteArray write();

private:
    void collectTables();
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    QString familyOf(const QTextCharFormat &f) const;
    double pointSizeOf(const QTextCharFormat &f) const;

    void writeHeader();
    void writeBlock(const QTextBlock &block);
    void writeListPrefix(const QTextBlock &block, QTextList *list);
    void writeParagraphFormat(const QTextBlockFormat &f);
    void writeCharFormat(const QTextCharFormat &f);
    void writeImage(const QTextImageFormat &f);
    void writeText(QStringView text);
    void word(const char *w);
    void word(const char *w, int param);

    const QTextDocument &doc_;
    QByteArray out_;
    QStringList fonts_;
    QHash<QString, int> fontIndexes_;
    QList<QColor> colors_;
    QHash<QRgb, int> colorIndexes_;
    QString defaultFamily_;
    double defaultPointSize_ = 12;
    int symbolFont_ = -1;
};

QByteArray Writer::write()
{
    defaultFamily_ = doc_.defaultFont().family();
    defaultPointSize_ = doc_.defaultFont().pointSizeF() > 0 ? doc_.defaultFont().pointSizeF() : 12;
    fontIndex(defaultFamily_);
    collectTables();
    out_.reserve(doc_.characterCount() * 2 + 512);
    writeHeader();
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next())
        writeBlock(block);
    out_.append("}\r\n");
    return out_;
}

QString Writer::familyOf(const QTextCharFormat &f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return defaultFamily_;
}

double Writer::pointSizeOf(const QTextCharFormat &f) const
{
    const double size = f.fontPointSize();
    return size > 0 ? size : defaultPointSize_;
}

int Writer::fontIndex(const QString &family)
{
    const auto it = fontIndexes_.constFind(family);
    if (it != fontIndexes_.constEnd())
        return *it;
    const int index = static_cast<int>(fonts_.size());
    fonts_.append(family);
    fontIndexes_.insert(family, index);
    return index;
}

int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    const auto it = colorIndexes_.constFind(rgb);
    if (it != colorIndexes_.constEnd())
        return *it;
    colors_.append(color);
    const int index = static_cast<int>(colors_.size()); // entry 0 is "automatic"
    colorIndexes_.insert(rgb, index);
    return index;
}

// Fonts and colours get their table numbers in order of first use.
void Writer::collectTables()
{
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
        if (QTextList *list = block.textList()) {
            const auto style = list->format().style();
            if (symbolFont_ < 0 &&
                (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                 style == QTextListFormat::ListSquare)) {
                // An entry of its own: text set in Symbol stays Windows-1250 text.
                symbolFont_ = static_cast<int>(fonts_.size());
                fonts_.append(QStringLiteral("Symbol"));
            }
        }
        auto collect = [this](const QTextCharFormat &f) {
            fontIndex(familyOf(f));
            if (f.foreground().style() != Qt::NoBrush)
                colorIndex(f.foreground().color());
            if (f.background().style() != Qt::NoBrush)
                colorIndex(f.background().color());
        };
        collect(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            collect(it.fragment().charFormat());
    }
}

void Writer::word(const char *w)
{
    out_.append('\\');
    out_.append(w);
}

void Writer::word(const char *w, int param)
{
    out_.append('\\');
    out_.append(w);
    out_.append(QByteArray::number(param));
}

void Writer::writeHeader()
{
    out_.append("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl");
    for (int i = 0; i < fonts_.size(); ++i) {
        out_.append("{");
        word("f", i);
        if (i == symbolFont_) {
            out_.append("\\ftech\\fcharset2 ");
        } else {
            out_.append("\\fnil\\fcharset238 ");
        }
        QString name = fonts_[i];
        name.remove(u';');
        writeText(name);
        out_.append(";}");
    }
    out_.append("}\r\n{\\colortbl ;");
    for (const QColor &c : colors_) {
        word("red", c.red());
        word("green", c.green());
        word("blue", c.blue());
        out_.append(';');
    }
    out_.append("}\r\n\\viewkind4\\uc1");
}

void Writer::writeParagraphFormat(const QTextBlockFormat &f)
{
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        word("qr");
    else if (a & Qt::AlignJustify)
        word("qj");
    if (const int v = twipsFromPixels(f.leftMargin()))
        word("li", v);
    if (const int v = twipsFromPixels(f.rightMargin()))
        word("ri", v);
    if (const int v = twipsFromPixels(f.textIndent()))
        word("fi", v);
    if (const int v = twipsFromPixels(f.topMargin()))
        word("sb", v);
    if (const int v = twipsFromPixels(f.bottomMargin()))
        word("sa", v);
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (f.lineHeight() > 0 && std::abs(f.lineHeight() - 100) > 0.01) {
            word("sl", static_cast<int>(std::lround(f.lineHeight() * 240 / 100)));
            word("slmult", 1);
        }
        break;
    case QTextBlockFormat::FixedHeight:
        word("sl", -twipsFromPixels(f.lineHeight()));
        word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        word("sl", twipsFromPixels(f.lineHeight()));
        word("slmult", 0);
        break;
    default:
        break;
    }
    for (const QTextOption::Tab &tab : f.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            word("tqdec");
        word("tx", twipsFromPixels(tab.position));
    }
}

// Every run carries its whole format inside its own group, so that nothing leaks
// from one run to the next whatever a reader resets on its own.
void Writer::writeCharFormat(const QTextCharFormat &f)
{
    word("f", fontIndex(familyOf(f)));
    word("fs", static_cast<int>(std::lround(pointSizeOf(f) * 2)));
    if (f.fontWeight() >= QFont::DemiBold)
        word("b");
    if (f.fontItalic())
        word("i");
    if (f.fontUnderline())
        word("ul");
    if (f.fontStrikeOut())
        word("strike");
    if (f.foreground().style() != Qt::NoBrush)
        word("cf", colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush) {
        const int index = colorIndex(f.background().color());
        word("cb", index);
        word("highlight", index);
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        word("super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        word("sub");
}

void Writer::writeListPrefix(const QTextBlock &block, QTextList *list)
{
    const QTextListFormat lf = list->format();
    const int indent = std::max(1, lf.indent());
    const char *kind = nullptr;
    switch (lf.style()) {
    case QTextListFormat::ListDecimal:
        kind = "pndec";
        break;
    case QTextListFormat::ListLowerAlpha:
        kind = "pnlcltr";
        break;
    case QTextListFormat::ListUpperAlpha:
        kind = "pnucltr";
        break;
    case QTextListFormat::ListLowerRoman:
        kind = "pnlcrm";
        break;
    case QTextListFormat::ListUpperRoman:
        kind = "pnucrm";
        break;
    default:
        break;
    }
    // The old numbering form: the rich-edit control reads nothing newer, and
    // LibreOffice and Word read it too.
    if (kind) {
        out_.append("{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1");
        word(kind);
        out_.append("{\\pntxta.}}");
    } else {
        out_.append("{\\*\\pn\\pnlvlblt");
        word("pnf", symbolFont_);
        out_.append("\\pnindent0{\\pntxtb\\'b7}}");
    }
    word("fi", -360);
    word("li", 360 * (indent + 1));
    out_.append("{\\pntext");
    if (kind) {
        word("f", 0);
        out_.append(' ');
        out_.append(QByteArray::number(list->itemNumber(block) + 1));
        out_.append('.');
    } else {
        word("f", symbolFont_);
        out_.append("\\'b7");
    }
    out_.append("\\tab}");
}

void Writer::writeBlock(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    out_.append("\r\n\\pard");
    QTextList *list = block.textList();
    if (list) {
        QTextBlockFormat withoutIndent = bf;
        withoutIndent.setLeftMargin(0);
        withoutIndent.setTextIndent(0);
        writeParagraphFormat(withoutIndent);
        writeListPrefix(block, list);
    } else {
        writeParagraphFormat(bf);
    }
    // The paragraph mark's own format: it sets the height of an empty line.
    out_.append("\\plain");
    writeCharFormat(block.charFormat());
    out_.append(' ');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat cf = fragment.charFormat();
        if (cf.isImageFormat()) {
            for (int i = 0; i < fragment.length(); ++i)
                writeImage(cf.toImageFormat());
            continue;
        }
        out_.append("{\\plain");
        writeCharFormat(cf);
        out_.append(' ');
        writeText(fragment.text());
        out_.append('}');
    }
    out_.append("\\par");
}

void Writer::writeImage(const QTextImageFormat &f)
{
    const QVariant resource = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image;
    if (resource.canConvert<QImage>())
        image = resource.value<QImage>();
    if (image.isNull() && resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    if (image.isNull() && resource.canConvert<QByteArray>())
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    const double width = f.width() > 0 ? f.width() : image.width();
    const double height = f.height() > 0 ? f.height() : image.height();
    out_.append("{\\pict\\pngblip");
    word("picw", image.width());
    word("pich", image.height());
    word("picwgoal", twipsFromPixels(width));
    word("pichgoal", twipsFromPixels(height));
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out_.append("\r\n");
        out_.append(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i));
    }
    out_.append('}');
}

void Writer::writeText(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : text) {
        const char16_t ch = qc.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            out_.append('\\');
            out_.append(static_cast<char>(ch));
        } else if (ch >= 0x20 && ch < 0x7F) {
            out_.append(static_cast<char>(ch));
        } else if (ch == u'\t') {
            out_.append("\\tab ");
        } else if (ch == 0x2028 || ch == u'\n') {
            out_.append("\\line ");
        } else if (ch < 0x20 || ch == 0x7F || ch == 0x2029 || ch == QChar::ObjectReplacementCharacter ||
                   ch == 0xFDD0 || ch == 0xFDD1) {
            // Control characters and the document's own structure marks are not text.
        } else if (const int b = encodeChar(ch, writtenCodePage); b >= 0) {
            out_.append("\\'");
            out_.append(hex[b >> 4]);
            out_.append(hex[b & 15]);
        } else {
            word("u", static_cast<std::int16_t>(ch));
            out_.append('?');
        }
    }
}

} // namespace

QByteArray writeDocument(const QTextDocument &document)
{
    return Writer(document).write();
}

QByteArray writeFragment(const QTextDocumentFragment &fragment)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertFragment(fragment);
    return writeDocument(doc);
}

} // namespace kalvora::richtext
