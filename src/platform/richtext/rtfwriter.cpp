/*
 * Turns a QTextDocument, or a fragment first inserted into a temporary document, into RTF bytes.
 * The work takes two passes over the document: the first numbers the fonts, colours and lists it
 * uses, the second writes the body, which refers to them by number. The header with the tables
 * goes out between the two, so whatever the body refers to has to be found in the first pass. The
 * body is written by walking the frames: paragraphs become runs in groups, tables become rows of
 * cells, and other frames are flattened into their paragraphs. All output is appended to one byte
 * array, in which all text that comes from the document passes through a single escaping routine.
 */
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
#include <QTextTable>
#include <QUrl>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kalvora::richtext
{

namespace
{

// Must agree with \ansicpg1250 and \fcharset238, which writeHeader spells out by hand: a reader
// decodes the \'xx bytes of writeText by those words.
constexpr int writtenCodePage = 1250;
// RTF levels run from 0 to 8. writeListTable writes the level as a single digit after '0', so this
// cannot grow past 10 without changing that code.
constexpr int listLevels = 9;
constexpr int listIndentTwips = 720; // each level of a list indents this much more
// A table's width when the document has none of its own: A4 less 2 cm margins.
constexpr int defaultTableTwips = 9638;

// One side of a cell's border as it is written.
struct Border {
    // A side with BorderStyle_None is not written at all, whatever its width and colour say.
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    double width = 0; // pixels
    QColor color;
};

// A list as RTF numbers it: a kind for each of its levels. Qt keeps each level of
// a nested list as a list of its own; they share one RTF list, so that a reader
// keeps them together and numbers the outer items on across the inner ones.
struct RtfList {
    // Has no initial value of its own: rtfListOf fills every level with ListDisc before use,
    // because writeListTable writes out all nine levels, used or not.
    std::array<QTextListFormat::Style, listLevels> styles;
    std::array<bool, listLevels> used{};
    int root; // the list whose levels this one shares but for one
};

int levelOf(const QTextList &list)
{
    // Qt counts indents from 1, RTF levels from 0. Indent 1 gives level 0, indent 0 is raised to 1
    // and gives level 0 as well, and indent 12 is cut to 9 and gives level 8. The result can
    // therefore index the arrays of RtfList unchecked.
    return std::clamp(list.format().indent(), 1, listLevels) - 1;
}

// \levelnfc: the numbering of a list level.
int numberFormatOf(QTextListFormat::Style style)
{
    // These numbers are fixed by the RTF format. The default, 23, means a bullet, and
    // writeListTable tests for that very value to choose between bullet and number text, so the
    // two have to change together.
    switch (style) {
    case QTextListFormat::ListDecimal:
        return 0;
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 23;
    }
}

// Solid and anything not listed come out as a plain single line. BorderStyle_None would too, so
// writeCellDefinition skips such sides before asking for a word. Groove and ridge take the
// engraved and embossed lines, the nearest RTF has.
const char *borderStyleWord(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double:
        return "brdrdb";
    case QTextFrameFormat::BorderStyle_Dotted:
        return "brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed:
        return "brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash:
        return "brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash:
        return "brdrdashdd";
    case QTextFrameFormat::BorderStyle_Groove:
        return "brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge:
        return "brdremboss";
    case QTextFrameFormat::BorderStyle_Inset:
        return "brdrinset";
    case QTextFrameFormat::BorderStyle_Outset:
        return "brdroutset";
    default:
        return "brdrs";
    }
}

// The four sides of a cell (top, left, bottom, right): its own borders, else the
// table's frame line drawn around every cell as a single line.
std::array<Border, 4> bordersOf(const QTextTableCellFormat &cell, const QTextTableFormat &table)
{
    std::array<Border, 4> sides;
    // The side used when a cell sets nothing itself. A table with border 0 gives style None here,
    // and so no line.
    const Border fallback{
        table.border() > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None,
        table.border(),
        table.borderBrush().style() != Qt::NoBrush ? table.borderBrush().color() : QColor(Qt::black)};
    const QTextFormat::Property widths[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                            QTextFormat::TableCellBottomBorder,
                                            QTextFormat::TableCellRightBorder};
    const QTextFormat::Property styles[] = {
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    const QTextFormat::Property brushes[] = {
        QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
        QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
    for (size_t i = 0; i < sides.size(); ++i) {
        // Width or style alone is enough to make the side the cell's own, with the missing part
        // filled in from the table. A brush alone is not: such a side takes the whole fallback,
        // colour included.
        if (!cell.hasProperty(widths[i]) && !cell.hasProperty(styles[i])) {
            sides[i] = fallback;
            continue;
        }
        Border &b = sides[i];
        b.width = cell.hasProperty(widths[i]) ? cell.doubleProperty(widths[i]) : table.border();
        b.style = cell.hasProperty(styles[i])
                      ? static_cast<QTextFrameFormat::BorderStyle>(cell.intProperty(styles[i]))
                      : fallback.style;
        const QBrush brush = cell.brushProperty(brushes[i]);
        b.color =
            cell.hasProperty(brushes[i]) && brush.style() != Qt::NoBrush ? brush.color() : fallback.color;
        // A style without any width draws nothing. For example, a cell that sets only a dashed
        // style in a table with border 0 gets width 0 and ends up as None.
        if (b.width <= 0)
            b.style = QTextFrameFormat::BorderStyle_None;
    }
    return sides;
}

// Holds the state of one conversion. The tables and the output only ever grow, so a Writer is good
// for one call of write(); it keeps a reference to the document, which has to outlive it and stay
// unchanged between the two passes.
class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : doc_(doc) {}

    QByteArray write();

private:
    void collectTables();
    void collectLists();
    int rtfListOf(const QTextList &list, int previous);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    QString familyOf(const QTextCharFormat &f) const;
    double pointSizeOf(const QTextCharFormat &f) const;

    void writeHeader();
    void writeListTable();
    void writeFrame(const QTextFrame &frame);
    void writeTable(const QTextTable &table);
    void writeCellDefinition(const QTextTable &table, int row, int column, int right);
    QList<int> columnWidths(const QTextTable &table) const;
    void writeBlock(const QTextBlock &block, bool inTable = false, const char *end = "\\par");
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
    // Index of the Symbol entry in fonts_, or -1 while no bulleted list has been met. It is kept
    // out of fontIndexes_, so fontIndex never returns it.
    int symbolFont_ = -1;
    std::vector<RtfList> lists_;
    QHash<const QTextList *, int> listIndexes_; // into lists_; \lsN is the index + 1
};

// The order of calls matters. The default font is registered first so that it gets number 0, which
// \deff0 in the header and the \f0 of numbered items rely on. Both collecting passes must end
// before writeHeader, since a font, colour or list first met later would have a number but no
// table entry.
QByteArray Writer::write()
{
    defaultFamily_ = doc_.defaultFont().family();
    // pointSizeF() is -1 for a font sized in pixels; 12 points stand in then.
    defaultPointSize_ = doc_.defaultFont().pointSizeF() > 0 ? doc_.defaultFont().pointSizeF() : 12;
    fontIndex(defaultFamily_);
    collectTables();
    collectLists();
    out_.reserve(doc_.characterCount() * 2 + 512);
    writeHeader();
    writeFrame(*doc_.rootFrame());
    // Closes the {\rtf1 group that writeHeader opens.
    out_.append("}\r\n");
    return out_;
}

QString Writer::familyOf(const QTextCharFormat &f) const
{
    // Only the first family counts; the alternatives Qt would fall back on are not written. A run
    // without a family gets the document's default font.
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
    // Gives each family one number, its position in fonts_, and hands the same number out on later
    // calls. While the body is written this should only ever find entries that collectTables made.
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
    // The key leaves out alpha, as RTF colours have none: two colours that differ only in
    // transparency share an entry.
    const QRgb rgb = color.rgb();
    const auto it = colorIndexes_.constFind(rgb);
    if (it != colorIndexes_.constEnd())
        return *it;
    colors_.append(color);
    // Taken after the append, so the first colour gets 1. This matches the header, where the lone
    // ';' opening \colortbl is entry 0.
    const int index = static_cast<int>(colors_.size()); // entry 0 is "automatic"
    colorIndexes_.insert(rgb, index);
    return index;
}

// Fonts and colours get their table numbers in order of first use.
void Writer::collectTables()
{
    // Looking up the table of a block needs a cursor for each one, so a document without any
    // frames skips it.
    const bool hasFrames = !doc_.rootFrame()->childFrames().isEmpty();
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
        // The paragraph mark's format is collected too, even where the paragraph has no text,
        // because writeBlock writes it for every paragraph.
        collect(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            collect(it.fragment().charFormat());
        // A table's colours are taken when its first cell's first block comes by.
        QTextTable *table = hasFrames ? QTextCursor(block).currentTable() : nullptr;
        if (table && table->cellAt(0, 0).firstPosition() == block.position()) {
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
                    for (const Border &b : bordersOf(f, table->format())) {
                        // Black borders get no entry: writeCellDefinition leaves \brdrcf out for
                        // them. The two conditions have to stay the same, or a border would refer
                        // to a colour that is not in the table.
                        if (b.style != QTextFrameFormat::BorderStyle_None && b.color != QColor(Qt::black))
                            colorIndex(b.color);
                    }
                    if (f.background().style() != Qt::NoBrush)
                        colorIndex(f.background().color());
                }
            }
        }
    }
}

void Writer::collectLists()
{
    int previous = -1; // the RTF list of the paragraph before
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        if (!list) {
            // A paragraph outside any list breaks the chain: a deeper list after it starts an RTF
            // list of its own instead of joining the one before.
            previous = -1;
            continue;
        }
        // A Qt list keeps the RTF list it was given at its first item, even when its items resume
        // after an inner list or other text.
        auto it = listIndexes_.constFind(list);
        if (it == listIndexes_.constEnd())
            it = listIndexes_.insert(list, rtfListOf(*list, previous));
        previous = *it;
    }
}

// A list met for the first time: a deeper level right after another list's item
// joins that list; anything else starts a list of its own.
int Writer::rtfListOf(const QTextList &list, int previous)
{
    const int level = levelOf(list);
    const QTextListFormat::Style style = list.format().style();
    const auto take = [&](RtfList &l) {
        l.used[static_cast<size_t>(level)] = true;
        l.styles[static_cast<size_t>(level)] = style;
    };
    // Level 0 never joins. Example: a decimal list at level 0 becomes list 0, and a lower-alpha
    // list nested in it takes level 1 of list 0. If a bulleted list follows a later outer item,
    // level 1 is taken by another style, so list 1 is made as a variant with root 0: decimal at
    // level 0, bullets at level 1.
    if (previous >= 0 && level > 0) {
        const int root = lists_[static_cast<size_t>(previous)].root;
        // Variants are appended after their root, so the search can start there. The first list of
        // the family whose level is free or already has this style is taken, which keeps the
        // number of variants low.
        for (size_t i = static_cast<size_t>(root); i < lists_.size(); ++i) {
            RtfList &l = lists_[i];
            if (l.root == root &&
                (!l.used[static_cast<size_t>(level)] || l.styles[static_cast<size_t>(level)] == style)) {
                take(l);
                return static_cast<int>(i);
            }
        }
        // The level is taken by a list of another kind: a variant of the same list.
        RtfList variant = lists_[static_cast<size_t>(root)];
        // The variant is a copy, not a reference into lists_, since push_back may move the
        // elements. It keeps the root index copied with it, so a variant of a variant still
        // belongs to the first list.
        take(variant);
        lists_.push_back(variant);
        return static_cast<int>(lists_.size() - 1);
    }
    RtfList fresh;
    fresh.styles.fill(QTextListFormat::ListDisc);
    fresh.root = static_cast<int>(lists_.size());
    take(fresh);
    lists_.push_back(fresh);
    return fresh.root;
}

// Writes no delimiter after the word. Whoever puts text next has to append a space first, or the
// text would be read as part of the word or its number.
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

// Writes everything before the first paragraph from the tables collected earlier. The outer group
// stays open for the body.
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
        // A semicolon ends a font entry, so one inside the name would cut it short.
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
    out_.append("}\r\n");
    writeListTable();
    out_.append("\\viewkind4\\uc1");
}

void Writer::writeListTable()
{
    // A document without lists gets neither of the two tables, and its body has no \ls to look
    // them up.
    if (lists_.empty())
        return;
    out_.append("{\\*\\listtable");
    for (size_t i = 0; i < lists_.size(); ++i) {
        out_.append("\r\n{\\list");
        word("listtemplateid", static_cast<int>(i + 1));
        for (int level = 0; level < listLevels; ++level) {
            const QTextListFormat::Style style = lists_[i].styles[static_cast<size_t>(level)];
            const int nfc = numberFormatOf(style);
            out_.append("{\\listlevel");
            word("levelnfc", nfc);
            word("levelnfcn", nfc);
            out_.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
            if (nfc == 23) {
                const int bullet = style == QTextListFormat::ListCircle   ? 0x25E6
                                   : style == QTextListFormat::ListSquare ? 0x25AA
                                                                          : 0x2022;
                out_.append("{\\leveltext\\'01");
                word("u", bullet);
                out_.append(" ?;}{\\levelnumbers;}");
            } else {
                // Length 2: a placeholder whose value is the level itself, then the dot. For level
                // 1 this gives \'02\'01. and \levelnumbers\'01 says that the placeholder is the
                // first character.
                out_.append("{\\leveltext\\'02\\'0");
                out_.append(static_cast<char>('0' + level));
                out_.append(".;}{\\levelnumbers\\'01;}");
            }
            word("fi", -360);
            word("li", listIndentTwips * (level + 1));
            out_.append('}');
        }
        out_.append("{\\listname ;}");
        word("listid", static_cast<int>(i + 1));
        out_.append('}');
    }
    out_.append("}\r\n{\\*\\listoverridetable");
    // A paragraph's \lsN points at an override, which points at a \listid. Both numbers are index
    // + 1 here, so \ls2 leads to the list with \listid2, that is lists_[1].
    for (size_t i = 0; i < lists_.size(); ++i) {
        out_.append("{\\listoverride");
        word("listid", static_cast<int>(i + 1));
        out_.append("\\listoverridecount0");
        word("ls", static_cast<int>(i + 1));
        out_.append('}');
    }
    out_.append("}\r\n");
}

// Writes only what differs from the defaults, so it has to come after \pard, which restores them;
// left alignment and zero distances produce no word.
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
            // With \slmult1 the value counts in 240ths of a single line: 150 percent gives 360. A
            // height of 100 percent is the default and is left out.
            word("sl", static_cast<int>(std::lround(f.lineHeight() * 240 / 100)));
            word("slmult", 1);
        }
        break;
    case QTextBlockFormat::FixedHeight:
        // The sign carries the meaning: negative is an exact height, positive a minimum that a
        // taller line may exceed.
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
    // The kind of a tab has to stand before its \tx, which ends the definition. A left tab has no
    // word for its kind.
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
    // Attributes that are off are not written, so the caller has to put \plain before this. Its
    // last word is left open, and the caller ends it with a space.
    word("f", fontIndex(familyOf(f)));
    // RTF sizes are in half points: 10.5 pt is written as \fs21.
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
        // Written in both forms, since readers differ in which of the two they take for a text
        // background.
        const int index = colorIndex(f.background().color());
        word("cb", index);
        word("highlight", index);
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        word("super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        word("sub");
}

// The list form every reader of ours knows (\lsN\ilvlN, for LibreOffice and Word)
// with the old one beside it ({\*\pn ...}, the rich-edit control reads nothing newer)
// and the item's number as text for a reader that knows neither.
void Writer::writeListPrefix(const QTextBlock &block, QTextList *list)
{
    const QTextListFormat lf = list->format();
    const int level = levelOf(*list);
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
    // The plain-text form of the marker comes first, in a group that readers which number lists
    // themselves drop.
    out_.append("{\\pntext");
    if (kind) {
        word("f", 0);
        out_.append(' ');
        writeText(list->itemText(block));
    } else {
        word("f", symbolFont_);
        out_.append("\\'b7");
    }
    out_.append("\\tab}");
    if (kind) {
        out_.append("{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1");
        word(kind);
        out_.append("{\\pntxta.}}");
    } else {
        out_.append("{\\*\\pn\\pnlvlblt");
        word("pnf", symbolFont_);
        out_.append("\\pnindent0{\\pntxtb\\'b7}}");
    }
    // After \pn: a reader that knows both takes the last word.
    word("fi", -360);
    // The indent follows from the level alone: level 1 gives \li1440, with the marker hanging 360
    // twips to the left of the text. writeBlock clears the block's own margin and indent
    // beforehand, so the two do not compete.
    word("li", listIndentTwips * (level + 1));
    word("ls", listIndexes_.value(list) + 1);
    word("ilvl", level);
}

void Writer::writeFrame(const QTextFrame &frame)
{
    QTextFrame::iterator it = frame.begin();
    // A table at the very start: a reader puts the empty paragraph before it on its own.
    if (&frame == doc_.rootFrame() && !it.atEnd() && it.currentBlock().isValid() &&
        it.currentBlock().length() == 1 && !it.currentBlock().textList()) {
        QTextFrame::iterator next = it;
        ++next;
        if (!next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame()))
            it = next;
    }
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(*table);
            else
                writeFrame(*child);
        } else {
            writeBlock(it.currentBlock());
        }
    }
}

// Column widths in twips: fixed ones as they are, percentages of the text width,
// the rest sharing what is left.
QList<int> Writer::columnWidths(const QTextTable &table) const
{
    // Example with 9638 twips available and three columns, one of 25 percent and two without a
    // width: the first gets 2410, the others (9638 - 2410) / 2 = 3614 each.
    const QList<QTextLength> constraints = table.format().columnWidthConstraints();
    const double textWidth = doc_.textWidth() > 0 ? doc_.textWidth() - 2 * doc_.documentMargin() : 0;
    const int available = textWidth > 0 ? twipsFromPixels(textWidth) : defaultTableTwips;
    QList<int> widths(table.columns(), 0);
    int used = 0;
    int variable = 0;
    for (int c = 0; c < table.columns(); ++c) {
        // A column without a constraint counts as variable, as does the default QTextLength.
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[c] = twipsFromPixels(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = static_cast<int>(std::lround(available * length.rawValue() / 100.0));
        else
            ++variable;
        widths[c] = std::clamp(widths[c], 0, available * 4);
        used += widths[c];
    }
    // At least 360 twips, so that columns stay visible when the fixed ones use up the whole width
    // and what is left is zero or negative.
    const int share = variable > 0 ? std::max(360, (available - used) / variable) : 0;
    for (int c = 0; c < table.columns(); ++c) {
        if (widths[c] <= 0)
            widths[c] = share > 0 ? share : 360;
    }
    return widths;
}

void Writer::writeCellDefinition(const QTextTable &table, int row, int column, int right)
{
    const QTextTableCell cell = table.cellAt(row, column);
    // Merged cells: every place of the grid is a cell, the covered ones marked so.
    if (cell.row() != row)
        word("clvmrg");
    else if (cell.rowSpan() > 1)
        word("clvmgf");
    if (cell.column() != column)
        word("clmrg");
    else if (cell.columnSpan() > 1)
        word("clmgf");
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    static const char *const sides[] = {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"};
    const std::array<Border, 4> borders = bordersOf(f, table.format());
    for (size_t i = 0; i < borders.size(); ++i) {
        const Border &b = borders[i];
        if (b.style == QTextFrameFormat::BorderStyle_None)
            continue;
        word(sides[i]);
        word(borderStyleWord(b.style));
        // At least 1, so that a very thin line does not vanish in rounding, and at most 255.
        word("brdrw", std::clamp(twipsFromPixels(b.width), 1, 255));
        if (b.color != QColor(Qt::black))
            word("brdrcf", colorIndex(b.color));
    }
    if (f.background().style() != Qt::NoBrush)
        word("clcbpat", colorIndex(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignTop)
        word("clvertalt");
    else if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
        word("clvertalc");
    else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
        word("clvertalb");
    // Has to come last: \cellx ends the definition of this cell, and words after it would belong
    // to the next. The value is the right edge measured from the start of the row, not the cell's
    // width.
    word("cellx", right);
}

// A table within a table is written into the outer cell paragraph by paragraph.
void Writer::writeTable(const QTextTable &table)
{
    const QTextTableFormat tf = table.format();
    const QList<int> widths = columnWidths(table);
    for (int r = 0; r < table.rows(); ++r) {
        out_.append("\r\n\\trowd");
        word("trgaph", twipsFromPixels(tf.cellPadding()));
        word("trleft", 0);
        if (r < tf.headerRowCount())
            word("trhdr");
        const Qt::Alignment a = tf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            word("trqc");
        else if (a & (Qt::AlignRight | Qt::AlignTrailing))
            word("trqr");
        int right = 0;
        // All cell definitions of a row come before any content. The loop below then has to write
        // exactly one \cell for each \cellx, or the contents would shift into the wrong columns.
        for (int c = 0; c < table.columns(); ++c) {
            right += widths[c];
            out_.append("\r\n");
            writeCellDefinition(table, r, c, right);
        }
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // A place covered by a merged cell still needs its \cell; the text itself is
                // written once, at the cell's top left place.
                out_.append("\r\n\\pard\\intbl\\cell");
                continue;
            }
            std::vector<QTextBlock> blocks;
            for (QTextBlock b = doc_.findBlock(cell.firstPosition());
                 b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
                blocks.push_back(b);
            for (size_t i = 0; i < blocks.size(); ++i)
                writeBlock(blocks[i], true, i + 1 == blocks.size() ? "\\cell" : "\\par");
            if (blocks.empty())
                out_.append("\r\n\\pard\\intbl\\cell");
        }
        out_.append("\r\n\\row");
    }
}

void Writer::writeBlock(const QTextBlock &block, bool inTable, const char *end)
{
    const QTextBlockFormat bf = block.blockFormat();
    // Without this reset the paragraph would inherit the indents, tabs, list and table state of
    // the one before.
    out_.append("\r\n\\pard");
    if (inTable)
        word("intbl");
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
            // Neighbouring images of equal format form one fragment, with one placeholder
            // character for each image.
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
    // Stands outside the run groups, so the mark has the format written after \plain above and not
    // that of the last run.
    out_.append(end);
}

void Writer::writeImage(const QTextImageFormat &f)
{
    // The resource may be held as an image, a pixmap or the encoded bytes of a file; each form is
    // tried only while the ones before gave nothing. An image that cannot be loaded or encoded
    // leaves no trace in the output.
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
    // \picw and \pich give the picture's own pixels, the goal words the size at which it is shown,
    // taken from the format where that sets one.
    word("picwgoal", twipsFromPixels(width));
    word("pichgoal", twipsFromPixels(height));
    const QByteArray hex = png.toHex();
    // Only breaks the hex digits into lines of 128, which is 64 bytes of PNG; readers skip the
    // line ends.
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
        // Tested before the ASCII range, which contains these three characters as well; unescaped
        // they would open or close groups or start control words.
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
    // The temporary document has no text width set, so tables in a fragment are laid out on
    // defaultTableTwips, and runs without a font of their own take this document's default font.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertFragment(fragment);
    return writeDocument(doc);
}

} // namespace kalvora::richtext
