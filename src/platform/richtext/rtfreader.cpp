#include "platform/richtext/rtfreader.h"

#include "platform/richtext/codepages.h"
#include "platform/richtext/units.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora::richtext
{

namespace
{

// Deeper nesting than this is counted but not kept: no writer needs it and it
// keeps hostile input from growing the state stack without bound.
constexpr int maxDepth = 512;
// Control-word parameters are 16-bit in the format and 32-bit in practice;
// anything longer is cut off rather than overflowed.
constexpr int maxDigits = 10;
constexpr int maxUnicodeSkip = 16;
// Further \tx stops of a paragraph are dropped.
constexpr int maxTabStops = 64;
// Levels index a ListLevels array, so every level read from the input is checked or clamped
// against this.
constexpr int maxListLevels = 9;
// Word's own limit; further cells of a row go into its last cell.
constexpr int maxTableColumns = 63;
// The widest page the format knows (22 inches): no cell is wider.
constexpr int maxCellTwips = 31680;
// A pasted table of results has hundreds of cells; past this many, the rest of
// the table's rows are read as lines of tab-separated text.
constexpr int maxTableCells = 50000;

// Control words compare against literals with their lengths known at compile time:
// a word of another length costs one comparison, with no call.
struct Word : std::string_view {
    using std::string_view::basic_string_view;

    template <std::size_t N> bool operator==(const char (&literal)[N]) const
    {
        return size() == N - 1 && __builtin_memcmp(data(), literal, N - 1) == 0;
    }
};

// A group inherits its destination from its parent, so whatever is nested in a skipped group is
// skipped too, and a font entry in braces of its own still belongs to the font table.
enum class Dest {
    Text, // the document's own text
    Skip, // a destination we do not show
    FontTable,
    ColorTable,
    Picture,
    ListTable,    // \listtable: only each list's numbering kind matters
    ListOverride, // \listoverridetable: maps \lsN to a list
    OldList,      // {\*\pn ...}: the rich-edit control's bullets and numbering
};

// None means no list at all: the paragraph then keeps its own indents. The bullet kinds differ in
// their mark, the others in how they number.
enum class ListKind : std::uint8_t {
    None,
    Bullet,
    Circle,
    Square,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman
};
using ListLevels = std::array<ListKind, maxListLevels>;

// Compared as a whole, both to see whether new text continues the current run and to reuse the
// last format built. The defaulted comparison takes in a field added here by itself.
struct CharState {
    int font = -1; // -1: the document's default font
    // 24 half-points are 12 points, the size that also holds for a \fs without a number.
    int halfPoints = 24;
    int foreground = 0; // colour-table index, 0: automatic
    int background = 0;
    std::int8_t vertical = 0; // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;

    bool operator==(const CharState &) const = default;
};

struct TabStop {
    int twips;
    QTextOption::TabType type;

    bool operator==(const TabStop &) const = default;
};

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl: >0 at least, <0 exactly, with \slmult1 a multiple of 240
    bool lineMultiple = false;
    ListKind oldList = ListKind::None; // {\*\pn ...}
    int listNumber = -1;               // \lsN, which wins over \pn
    int listLevel = 0;
    bool inTable = false;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<TabStop> tabs;

    bool operator==(const ParaState &) const = default;
};

// The state of one open brace. Opening a group pushes a copy of the parent's state and closing it
// pops the copy, which is how formats return to what they were before the brace.
struct Group {
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int unicodeSkip = 1;        // \ucN
    bool starred = false;       // \* seen, waiting for the destination's word
    bool endsNestedRow = false; // {\*\nesttableprops ...}: a row of a table within a cell ends with it
    bool firstWord = true;      // no control word yet in this group
};

// The name may arrive in several pieces; nameDone is set by the semicolon that ends it, and text
// after that is ignored.
struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
    bool nameDone = false;
};

// What \pict collects until its group closes.
struct Picture {
    QByteArray data;
    const char *format = nullptr; // "PNG", "JPEG"; nullptr for kinds we cannot show
    int width = 0;                // \picw/\pich: pixels for bitmaps
    int height = 0;
    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    // The first hex digit of a byte whose second has not come yet, or -1. It outlives a chunk of
    // text, because line breaks may fall between the two digits.
    int pendingNibble = -1;
};

// levels counts the \listlevel groups begun, so the level being read is kinds[levels - 1]. An
// override uses the same type but needs only its id.
struct ListDefinition {
    int id = 0;
    int levels = 0;
    ListLevels kinds{};
};

// One side of a cell's border as \clbrdrX and the \brdr words after it give it.
struct CellBorder {
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    // 0.75 points, for a border that names a style but no \brdrw.
    int twips = 15;
    int color = 0;
};

// First opens a merged area and Continued joins the one before it. The marks are only collected
// while reading; mergeCells acts on them once the table is complete.
enum class Merge : std::uint8_t { None, First, Continued };

// What \clXXX ... \cellx say of one cell of the row being defined.
struct CellDefinition {
    int right = 0;                       // \cellx: twips from the row's left edge
    std::array<CellBorder, 4> borders{}; // top, left, bottom, right
    int background = 0;
    QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignNormal;
    Merge horizontalMerge = Merge::None;
    Merge verticalMerge = Merge::None;
};

// \trowd starts a row definition; every \cellx closes one cell of it.
struct RowDefinition {
    std::vector<CellDefinition> cells;
    CellDefinition next;
    int left = 0;        // \trleft
    int gap = 0;         // \trgaph: half the space between cells
    int padding = 0;     // the widest \trpaddX or \clpadX, for a row without \trgaph
    int borderSide = -1; // the side the \brdr words describe; -1 none, 4 not a cell's
    Qt::Alignment alignment = Qt::AlignLeft;
    bool header = false; // \trhdr: repeated at the top of every page
};

// A number format without a kind of its own still makes a list, shown with bullets. 255 makes
// none, so the paragraph keeps the indents that a list item would give up.
ListKind listKindOfNumberFormat(int nfc)
{
    switch (nfc) {
    case 0:
        return ListKind::Decimal;
    case 1:
        return ListKind::UpperRoman;
    case 2:
        return ListKind::LowerRoman;
    case 3:
        return ListKind::UpperAlpha;
    case 4:
        return ListKind::LowerAlpha;
    case 255:
        return ListKind::None;
    default:
        return ListKind::Bullet;
    }
}

QTextFrameFormat::BorderStyle borderStyleOfWord(Word w)
{
    if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl")
        return QTextFrameFormat::BorderStyle_None;
    if (w == "brdrdb" || w == "brdrtriple" || w == "brdrtnthsg" || w == "brdrthtnsg" || w == "brdrtnthtnsg")
        return QTextFrameFormat::BorderStyle_Double;
    if (w == "brdrdot")
        return QTextFrameFormat::BorderStyle_Dotted;
    if (w == "brdrdash" || w == "brdrdashsm")
        return QTextFrameFormat::BorderStyle_Dashed;
    if (w == "brdrdashd")
        return QTextFrameFormat::BorderStyle_DotDash;
    if (w == "brdrdashdd")
        return QTextFrameFormat::BorderStyle_DotDotDash;
    if (w == "brdrinset")
        return QTextFrameFormat::BorderStyle_Inset;
    if (w == "brdroutset")
        return QTextFrameFormat::BorderStyle_Outset;
    if (w == "brdrengrave")
        return QTextFrameFormat::BorderStyle_Groove;
    if (w == "brdremboss")
        return QTextFrameFormat::BorderStyle_Ridge;
    return QTextFrameFormat::BorderStyle_Solid;
}

// None would come out as a disc as well; applyList returns before it gets that far.
QTextListFormat::Style listStyleOf(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    case ListKind::Circle:
        return QTextListFormat::ListCircle;
    case ListKind::Square:
        return QTextListFormat::ListSquare;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Legacy Windows installed "Arial CE", "Times New Roman Cyr", ... as aliases of
// the real fonts for one charset; the real family is what a reader has.
QString withoutCharsetSuffix(QString name)
{
    static const char *const suffixes[] = {" CE",     " Cyr",      " Greek",    " Tur",
                                           " Baltic", " (Hebrew)", " (Arabic)", " (Vietnamese)"};
    // Trimmed first, since a blank at the end would hide the suffix from endsWith.
    name = name.trimmed();
    for (const char *suffix : suffixes) {
        const QLatin1StringView s(suffix);
        // "Arial CE" becomes "Arial". A name no longer than the suffix is kept, so the result is
        // not empty.
        if (name.size() > s.size() && name.endsWith(s))
            return name.left(name.size() - s.size());
    }
    return name;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepts; it does no check of its own.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

class Reader
{
public:
    Reader(QByteArrayView input, QTextCursor &cursor, bool fragment)
        : in_(input), cursor_(cursor), fragment_(fragment)
    {
    }

    void run();

private:
    // Input
    void parse();
    void controlWord(Word word, bool hasParam, int param);
    void controlSymbol(char c);
    void openGroup();
    void closeGroup();
    void endDestination(const Group &closed);
    bool destinationWord(Word word);

    // Text
    void textByte(unsigned char b, int codePage);
    void textBytes(QByteArrayView bytes, int codePage);
    void textChars(QStringView text);
    bool consumesSkip();
    void flushBytes();
    int currentCodePage() const;
    void flushRun();
    QTextCharFormat charFormat(const CharState &s);

    // Paragraphs
    void paragraphBreak();
    void startPendingParagraph();
    void setBlockCharFormat(const QTextCharFormat &f);
    void finishParagraph(const ParaState &p);
    QTextBlockFormat blockFormat(const ParaState &p);
    void applyList(const ParaState &p);
    ListKind listKindOf(const ParaState &p) const;

    // Tables
    bool rowDefinitionWord(Word word, int param);
    // Must run before text, a picture or a paragraph break is placed, as it may move the cursor
    // into or out of a cell.
    void followTable(const ParaState &p);
    bool tableHasRoom();
    void startTable();
    void startRow();
    void endCell();
    void endRow();
    void leaveTable();
    void formatRow();
    void mergeCells();
    void alignColumns();
    QTextTableCellFormat cellFormat(const CellDefinition &d) const;
    void enterCell();
    void moveToCell(int column);
    void appendColumns(int count);
    void setColumnWidths(QList<QTextLength> widths);

    // Tables and pictures
    void fontTableWord(Word word, bool hasParam, int param);
    void fontTableText(QStringView text);
    void colorTableText(QStringView text);
    void pictureWord(Word word, int param);
    void pictureText(QByteArrayView bytes);
    void insertPicture(const Picture &p);

    // Needs a group on the stack. run() pushes a base group and closeGroup never pops it, so this
    // holds during the whole parse.
    Group &top() { return groups_.back(); }

    QByteArrayView in_;
    // The next unread byte. Control words and symbols move it on too: \bin past its raw data, \'
    // past its two digits.
    qsizetype pos_ = 0;
    QTextCursor &cursor_;
    bool fragment_;

    std::vector<Group> groups_;
    // Groups opened beyond maxDepth. They are counted so that their closing braces do not pop
    // groups that were kept.
    int overflowDepth_ = 0;
    bool finished_ = false;

    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    // The code page last looked up, for the font it was looked up for.
    mutable bool codePageKnown_ = false;
    mutable int codePageFont_ = 0;
    mutable int codePageAnsi_ = 0;
    mutable int codePageOfFont_ = 0;
    // The \fN whose entry is being read, -1 when there is none.
    int fontEntry_ = -1;
    // In the order of the colour table, so that \cfN is a plain index. An invalid colour is an
    // entry without components, meaning "automatic".
    QList<QColor> colors_;
    int colorBeingRead_[3] = {0, 0, 0};
    bool colorHasComponent_ = false;

    std::vector<ListDefinition> lists_;
    QHash<int, ListLevels> listsByNumber_; // \lsN -> the kind of each level
    // Filled by \listtable and looked up by \listoverridetable, so the list table has to come
    // first in the input.
    QHash<int, ListLevels> listsById_;
    ListKind oldListKind_ = ListKind::None;
    // The list each (\lsN, level) continues: numbering runs on across other
    // paragraphs, and a deeper level starts again after a shallower item.
    struct OpenList {
        int number; // -1: the \pn form, which lasts only while its items follow each other
        int level;
        // Qt deletes a list when its last block leaves it; the QPointer then turns null and
        // applyList drops the entry.
        QPointer<QTextList> list;
    };
    std::vector<OpenList> openLists_;

    // Kept until the next \trowd, so rows that bring no definition of their own use the last one.
    RowDefinition rowDefinition_;
    // Null outside a table. The document owns the table.
    QTextTable *table_ = nullptr;
    int tableRow_ = 0;
    int tableColumn_ = 0;
    bool rowOpen_ = false;   // the current row has begun and not ended with \row
    bool cellEnded_ = false; // the cursor's cell ended with \cell: what follows goes to the next
    bool tableFull_ = false; // the table reached its limit: its further rows are plain lines
    int widthsFrom_ = 0;     // cells of the row the column widths come from: the first with the most
    // Each row as it was defined, for the layout and merges made once the table is complete.
    struct RowRecord {
        std::vector<CellDefinition> cells;
        int left = 0;
        // More than cells.size() when the row had more \cell than \cellx; alignColumns then leaves
        // the table alone.
        int used = 0; // cells that got text or an end
    };
    std::vector<RowRecord> tableRows_;

    Picture picture_;
    int imageCounter_ = 0;

    int skipCount_ = 0; // fallback characters still to drop after \uN

    // Bytes of one code page waiting to be decoded together. \'hh delivers them one at a time, and
    // half of a double-byte character cannot be decoded alone.
    QByteArray pendingBytes_;
    int pendingCodePage_ = 0;

    QString run_;
    CharState runState_;
    CharState cachedState_;
    QTextCharFormat cachedFormat_;
    bool cacheValid_ = false;
    // Every format made since the font or colour table last changed: a document
    // switches between a handful of them, run after run.
    std::vector<std::pair<CharState, QTextCharFormat>> madeFormats_;
    // The same for paragraphs: a list's paragraphs leave the indents to the list.
    struct MadeBlockFormat {
        ParaState para;
        bool listed;
        QTextBlockFormat format;
    };
    std::vector<MadeBlockFormat> madeBlockFormats_;

    // A \par was read but its new block is not inserted yet. Waiting lets a \par at the end of the
    // input close the last paragraph without opening an empty one.
    bool pendingBreak_ = false;
    ParaState pendingPara_;
    CharState pendingChar_;
    // The paragraph state of the document's own group, saved as that group closes because run()
    // still needs it for the last paragraph.
    ParaState lastPara_;
};

void Reader::run()
{
    groups_.reserve(64);
    Group base;
    base.dest = Dest::Skip; // nothing before the document's opening brace is text
    groups_.push_back(base);
    parse();
    flushBytes();
    flushRun();
    const bool endsWithTable = table_ != nullptr;
    if (table_)
        leaveTable();
    // A final \par closes the last paragraph; it does not open an empty one. In a
    // fragment that last paragraph runs on into the text after the caret.
    if (fragment_)
        return;
    if (pendingBreak_) {
        finishParagraph(pendingPara_);
        setBlockCharFormat(charFormat(pendingChar_));
    } else if (endsWithTable) {
        finishParagraph(ParaState{});
    } else {
        finishParagraph(groups_.size() > 1 ? top().para : lastPara_);
    }
}

void Reader::parse()
{
    const qsizetype n = in_.size();
    while (pos_ < n && !finished_) {
        const char c = in_[pos_];
        if (c == '{') {
            ++pos_;
            flushBytes();
            openGroup();
        } else if (c == '}') {
            ++pos_;
            flushBytes();
            closeGroup();
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= n)
                break;
            const char d = in_[pos_];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype start = pos_;
                while (pos_ < n &&
                       ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z')))
                    ++pos_;
                // Words are at most 32 letters; a longer one is no word we know.
                const Word word(in_.data() + start,
                                static_cast<size_t>(std::min<qsizetype>(pos_ - start, 33)));
                bool negative = false;
                bool hasParam = false;
                std::int64_t value = 0;
                if (pos_ < n && in_[pos_] == '-' && pos_ + 1 < n && in_[pos_ + 1] >= '0' &&
                    in_[pos_ + 1] <= '9') {
                    negative = true;
                    ++pos_;
                }
                int digits = 0;
                while (pos_ < n && in_[pos_] >= '0' && in_[pos_] <= '9') {
                    if (digits < maxDigits)
                        value = value * 10 + (in_[pos_] - '0');
                    ++digits;
                    hasParam = true;
                    ++pos_;
                }
                if (pos_ < n && in_[pos_] == ' ')
                    ++pos_;
                value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
                if (word != "bin" && word != "u")
                    flushBytes();
                controlWord(word, hasParam, static_cast<int>(value));
            } else {
                ++pos_;
                controlSymbol(d);
            }
        } else if (c == '\r' || c == '\n') {
            ++pos_;
        } else {
            // Plain text: runs up to the next special character at once.
            const qsizetype start = pos_;
            while (pos_ < n && in_[pos_] != '{' && in_[pos_] != '}' && in_[pos_] != '\\' &&
                   in_[pos_] != '\r' && in_[pos_] != '\n')
                ++pos_;
            const QByteArrayView chunk = in_.sliced(start, pos_ - start);
            const Dest dest = groups_.empty() ? Dest::Skip : top().dest;
            if (dest == Dest::Picture) {
                pictureText(chunk);
                continue;
            }
            const int codePage = currentCodePage();
            const qsizetype m = chunk.size();
            for (qsizetype i = 0; i < m;) {
                const auto b = static_cast<unsigned char>(chunk[i]);
                if (b == '\t') {
                    flushBytes();
                    if (!consumesSkip())
                        textChars(u"\t");
                    ++i;
                } else if (b < 0x20 || consumesSkip()) {
                    ++i; // other control characters are not text; a skipped fallback character
                } else {
                    // The characters up to the next tab or control character, at once.
                    qsizetype end = i + 1;
                    while (end < m && static_cast<unsigned char>(chunk[end]) >= 0x20)
                        ++end;
                    textBytes(chunk.sliced(i, end - i), codePage);
                    i = end;
                }
            }
        }
    }
}

void Reader::openGroup()
{
    skipCount_ = 0;
    // The words and text of a group that is not kept are read as part of the innermost group that
    // is.
    if (static_cast<int>(groups_.size()) >= maxDepth || overflowDepth_ > 0) {
        ++overflowDepth_;
        return;
    }
    Group g = top();
    g.starred = false;
    g.firstWord = true;
    g.endsNestedRow = false;
    if (groups_.size() == 1)
        g.dest = Dest::Text; // the document's own group
    groups_.push_back(std::move(g));
}

void Reader::closeGroup()
{
    skipCount_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    // A closing brace without an opening one; the base group has to stay for top().
    if (groups_.size() <= 1)
        return;
    flushRun();
    // Taken off the stack before endDestination runs, which expects top() to be the parent.
    const Group closed = std::move(groups_.back());
    groups_.pop_back();
    if (groups_.size() == 1) {
        // The document's closing brace: whatever follows it is not part of it.
        lastPara_ = closed.para;
        // Stops parse(). A destination needs no ending here, as this group is the document itself.
        finished_ = true;
        return;
    }
    endDestination(closed);
}

void Reader::endDestination(const Group &closed)
{
    Group &parent = top();
    // The properties group of a nested row shows nothing itself, but its end is the end of a line
    // in the outer cell.
    if (closed.endsNestedRow && parent.dest == Dest::Text) {
        paragraphBreak();
        return;
    }
    // An inner group shares the destination it sits in, so equal destinations mean that the
    // destination is still open. In {\fonttbl{\f0 Arial;}} only the outer brace ends the font
    // table.
    if (closed.dest == parent.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        if (parent.dest != Dest::FontTable)
            fontEntry_ = -1;
        break;
    case Dest::Picture:
        if (parent.dest != Dest::Picture) {
            // \shppict turns its own group into text, so the \pict inside it ends with a text
            // parent and is inserted here.
            insertPicture(picture_);
            picture_ = Picture{};
        }
        break;
    case Dest::OldList:
        // The list kind goes to the paragraph state around the {\*\pn} group, where it lasts until
        // \pard or the end of that group.
        if (parent.dest == Dest::Text)
            parent.para.oldList = oldListKind_;
        break;
    default:
        break;
    }
}

// The word that opens a destination group; true when the group becomes one.
bool Reader::destinationWord(Word w)
{
    Group &g = top();
    if (w == "fonttbl") {
        g.dest = Dest::FontTable;
        fontEntry_ = -1;
    } else if (w == "colortbl") {
        g.dest = Dest::ColorTable;
        colors_.clear();
        madeFormats_.clear();
        colorHasComponent_ = false;
    } else if (w == "pict") {
        g.dest = Dest::Picture;
        picture_ = Picture{};
    } else if (w == "listtable") {
        g.dest = Dest::ListTable;
    } else if (w == "listoverridetable") {
        g.dest = Dest::ListOverride;
    } else if (w == "pn") {
        g.dest = Dest::OldList;
        oldListKind_ = ListKind::Bullet;
    } else if (w == "nesttableprops") {
        g.dest = Dest::Skip;
        g.endsNestedRow = true;
    } else if (w == "shppict" || w == "fldrslt") {
        // Word's picture in a form every reader understands; a field's visible result.
        g.dest = Dest::Text;
    } else {
        static constexpr Word skipped[] = {"stylesheet",   "info",      "header",      "headerl",
                                           "headerr",      "headerf",   "footer",      "footerl",
                                           "footerr",      "footerf",   "footnote",    "annotation",
                                           "pntext",       "listtext",  "themedata",   "colorschememapping",
                                           "latentstyles", "datastore", "xmlnstbl",    "rsidtbl",
                                           "generator",    "fldinst",   "nonshppict",  "bkmkstart",
                                           "bkmkend",      "revtbl",    "filetbl",     "pgdsctbl",
                                           "author",       "title",     "subject",     "operator",
                                           "keywords",     "comment",   "doccomm",     "company",
                                           "manager",      "category",  "atnid",       "atnauthor",
                                           "template",     "userprops", "txe",         "xe",
                                           "tc",           "pnseclvl",  "private",     "docvar",
                                           "falt",         "fname",     "panose",      "objdata",
                                           "objclass",     "objname",   "nonesttables"};
        if (std::find(std::begin(skipped), std::end(skipped), w) == std::end(skipped))
            return false;
        g.dest = Dest::Skip;
    }
    return true;
}

void Reader::controlWord(Word w, bool hasParam, int param)
{
    if (groups_.empty())
        return;
    Group &g = top();

    if (w == "bin") {
        // Raw bytes follow; a length past the end only means truncated input.
        const qsizetype count = std::clamp<qsizetype>(param, 0, in_.size() - pos_);
        if (g.dest == Dest::Picture)
            picture_.data.append(in_.sliced(pos_, count));
        pos_ += count;
        return;
    }

    if (skipCount_ > 0) {
        // A control word standing for a fallback character of \uN; a writer that
        // left the fallback out must not cost us the next paragraph or reset.
        if (w == "par" || w == "pard" || w == "plain" || w == "sect" || w == "cell" || w == "row") {
            skipCount_ = 0;
        } else {
            --skipCount_;
            return;
        }
    }

    const bool first = g.firstWord;
    g.firstWord = false;
    if (first && g.dest != Dest::Skip) {
        if (destinationWord(w))
            return;
        if (g.starred) {
            g.dest = Dest::Skip;
            return;
        }
    }

    switch (g.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        fontTableWord(w, hasParam, param);
        return;
    case Dest::ColorTable:
        if (w == "red" || w == "green" || w == "blue") {
            // A component not named is 0; an entry naming none stands for "automatic".
            int &component = w == "red"     ? colorBeingRead_[0]
                             : w == "green" ? colorBeingRead_[1]
                                            : colorBeingRead_[2];
            component = std::clamp(param, 0, 255);
            colorHasComponent_ = true;
        }
        return;
    case Dest::Picture:
        pictureWord(w, param);
        return;
    case Dest::ListTable:
        if (w == "list") {
            lists_.push_back(ListDefinition{});
            lists_.back().kinds.fill(ListKind::Decimal); // \levelnfc0 is the default
        } else if (!lists_.empty()) {
            ListDefinition &list = lists_.back();
            if (w == "listlevel")
                ++list.levels;
            else if ((w == "levelnfc" || w == "levelnfcn") && list.levels >= 1 &&
                     list.levels <= maxListLevels)
                list.kinds[static_cast<size_t>(list.levels - 1)] = listKindOfNumberFormat(param);
            else if (w == "listid")
                listsById_.insert(param, list.kinds);
            else if (w == "u" && list.levels >= 1 && list.levels <= maxListLevels) {
                // A bullet level's character, in \leveltext: hollow and square ones are kinds of their own.
                ListKind &kind = list.kinds[static_cast<size_t>(list.levels - 1)];
                if (kind == ListKind::Bullet && (param == 0x25E6 || param == 0x25CB))
                    kind = ListKind::Circle;
                else if (kind == ListKind::Bullet && (param == 0x25AA || param == 0x25A0))
                    kind = ListKind::Square;
            }
        }
        return;
    case Dest::ListOverride:
        if (w == "listoverride") {
            lists_.push_back(ListDefinition{});
        } else if (!lists_.empty() && w == "listid") {
            lists_.back().id = param;
        } else if (!lists_.empty() && w == "ls") {
            ListLevels bullets;
            bullets.fill(ListKind::Bullet);
            listsByNumber_.insert(param, listsById_.value(lists_.back().id, bullets));
        }
        return;
    case Dest::OldList:
        if (w == "pnlvlblt")
            oldListKind_ = ListKind::Bullet;
        else if (w == "pnlvlbody" || w == "pndec")
            oldListKind_ = ListKind::Decimal;
        else if (w == "pnlcltr")
            oldListKind_ = ListKind::LowerAlpha;
        else if (w == "pnucltr")
            oldListKind_ = ListKind::UpperAlpha;
        else if (w == "pnlcrm")
            oldListKind_ = ListKind::LowerRoman;
        else if (w == "pnucrm")
            oldListKind_ = ListKind::UpperRoman;
        else if (w == "pnlvlcont")
            oldListKind_ = ListKind::None;
        else if (w == "pntxtb" || w == "pntxta")
            g.dest = Dest::Skip;
        return;
    case Dest::Text:
        break;
    }

    CharState &c = g.chr;
    ParaState &p = g.para;
    const bool on = !hasParam || param != 0;
    const int shift = hasParam ? param : 6; // \up and \dn: half-points, 6 when not given

    if (rowDefinitionWord(w, param))
        return;

    // Document-wide settings
    if (w == "ansicpg") {
        if (param > 0)
            ansiCodePage_ = param;
    } else if (w == "ansi") {
        ansiCodePage_ = 1252;
    } else if (w == "mac") {
        ansiCodePage_ = 10000;
    } else if (w == "pc") {
        ansiCodePage_ = 437;
    } else if (w == "pca") {
        ansiCodePage_ = 850;
    } else if (w == "deff") {
        defaultFont_ = param;
        madeFormats_.clear();
    } else if (w == "uc") {
        g.unicodeSkip = std::clamp(param, 0, maxUnicodeSkip);
    } else if (w == "u") {
        flushBytes();
        // Signed 16-bit in the format; some writers use the unsigned form instead.
        if (param >= -32768 && param <= 65535) {
            const QChar ch(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            textChars(QStringView(&ch, 1));
        }
        skipCount_ = g.unicodeSkip;
    }
    // Characters
    else if (w == "par" || w == "page" || w == "nestrow") {
        paragraphBreak();
    } else if (w == "line") {
        textChars(u"\u2028");
    } else if (w == "cell") {
        // Without a table to be in, a cell's end only keeps its words apart.
        if ((p.inTable || table_) && !tableFull_ && tableHasRoom())
            endCell();
        else
            textChars(u"\t");
    } else if (w == "row") {
        if ((p.inTable || table_) && !tableFull_)
            endRow();
        else
            paragraphBreak();
    } else if (w == "tab" || w == "nestcell") {
        textChars(u"\t");
    } else if (w == "lquote") {
        textChars(u"\u2018");
    } else if (w == "rquote") {
        textChars(u"\u2019");
    } else if (w == "ldblquote") {
        textChars(u"\u201C");
    } else if (w == "rdblquote") {
        textChars(u"\u201D");
    } else if (w == "endash") {
        textChars(u"\u2013");
    } else if (w == "emdash") {
        textChars(u"\u2014");
    } else if (w == "bullet") {
        textChars(u"\u2022");
    } else if (w == "emspace") {
        textChars(u"\u2003");
    } else if (w == "enspace") {
        textChars(u"\u2002");
    } else if (w == "qmspace") {
        textChars(u"\u2005");
    }
    // Character formatting
    else if (w == "plain") {
        const int keepFont = defaultFont_;
        c = CharState{};
        c.font = keepFont;
    } else if (w == "b") {
        c.bold = on;
    } else if (w == "i") {
        c.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "uldashd" || w == "uldashdd" ||
               w == "ulth" || w == "ulw" || w == "ulwave" || w == "ulhwave" || w == "ululdbwave") {
        c.underline = on;
    } else if (w == "ulnone") {
        c.underline = false;
    } else if (w == "strike" || w == "striked") {
        c.strike = on;
    } else if (w == "f") {
        c.font = param;
    } else if (w == "fs") {
        c.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24;
    } else if (w == "cf") {
        c.foreground = std::max(param, 0);
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        c.background = std::max(param, 0);
    } else if (w == "super") {
        c.vertical = 1;
    } else if (w == "sub") {
        c.vertical = -1;
    } else if (w == "nosupersub") {
        c.vertical = 0;
    } else if (w == "up") {
        // A raised or lowered position, as LibreOffice writes its superscripts and subscripts.
        c.vertical = static_cast<std::int8_t>(shift > 0 ? 1 : shift < 0 ? -1 : 0);
    } else if (w == "dn") {
        c.vertical = static_cast<std::int8_t>(shift > 0 ? -1 : shift < 0 ? 1 : 0);
    } else if (w == "v") {
        c.hidden = on;
    }
    // Paragraph formatting
    else if (w == "pard") {
        p = ParaState{};
    } else if (w == "ql") {
        p.alignment = Qt::AlignLeft;
    } else if (w == "qc") {
        p.alignment = Qt::AlignHCenter;
    } else if (w == "qr") {
        p.alignment = Qt::AlignRight;
    } else if (w == "qj" || w == "qd") {
        p.alignment = Qt::AlignJustify;
    } else if (w == "li" || w == "lin") {
        p.leftIndent = param;
    } else if (w == "ri" || w == "rin") {
        p.rightIndent = param;
    } else if (w == "fi") {
        p.firstIndent = param;
    } else if (w == "sb") {
        p.spaceBefore = std::max(param, 0);
    } else if (w == "sa") {
        p.spaceAfter = std::max(param, 0);
    } else if (w == "sl") {
        p.lineSpacing = param;
    } else if (w == "slmult") {
        p.lineMultiple = on;
    } else if (w == "tqr") {
        p.nextTabType = QTextOption::RightTab;
    } else if (w == "tqc") {
        p.nextTabType = QTextOption::CenterTab;
    } else if (w == "tqdec") {
        p.nextTabType = QTextOption::DelimiterTab;
    } else if (w == "tx") {
        if (p.tabs.size() < maxTabStops && param >= 0)
            p.tabs.append(TabStop{param, p.nextTabType});
        p.nextTabType = QTextOption::LeftTab;
    } else if (w == "ls") {
        p.listNumber = std::max(param, 0);
    } else if (w == "ilvl") {
        p.listLevel = std::clamp(param, 0, maxListLevels - 1);
    } else if (w == "intbl") {
        p.inTable = true;
    } else if (w == "itap") {
        // Nested tables are read into the cell of the outer one.
        if (param > 0)
            p.inTable = true;
    }
}

void Reader::controlSymbol(char c)
{
    if (groups_.empty())
        return;
    Group &g = top();
    switch (c) {
    case '\'': {
        // When two hex digits do not follow, only the \' itself is dropped and the next characters
        // are read as usual.
        if (pos_ + 1 < in_.size() && isHexDigit(in_[pos_]) && isHexDigit(in_[pos_ + 1])) {
            const int b = hexValue(in_[pos_]) * 16 + hexValue(in_[pos_ + 1]);
            pos_ += 2;
            // The digits are stepped over first, so that pictureText does not take them for
            // picture data.
            if (g.dest == Dest::Picture)
                return;
            textByte(static_cast<unsigned char>(b), currentCodePage());
        }
        return;
    }
    case '*':
        g.starred = true;
        return;
    case '\\':
    case '{':
    case '}':
        // Bytes read before the symbol have to reach the run before it does.
        flushBytes();
        if (!consumesSkip() && g.dest != Dest::Picture) {
            const QChar ch = QLatin1Char(c);
            textChars(QStringView(&ch, 1));
        }
        return;
    case '\r':
    case '\n':
        flushBytes();
        // A backslash at the end of a line is another way to write \par.
        if (g.dest == Dest::Text && !consumesSkip())
            paragraphBreak();
        return;
    default:
        break;
    }
    // The remaining symbols. One that is not known adds no text but still counts as a fallback
    // character.
    flushBytes();
    if (consumesSkip())
        return;
    switch (c) {
    case '~':
        textChars(u"\u00A0");
        break;
    case '_':
        textChars(u"\u2011");
        break;
    case '-':
        textChars(u"\u00AD");
        break;
    case '\t':
        textChars(u"\t");
        break;
    default:
        break;
    }
}

bool Reader::consumesSkip()
{
    if (skipCount_ <= 0)
        return false;
    --skipCount_;
    return true;
}

void Reader::textByte(unsigned char b, int cp)
{
    if (consumesSkip())
        return;
    const char c = static_cast<char>(b);
    textBytes(QByteArrayView(&c, 1), cp);
}

void Reader::textBytes(QByteArrayView bytes, int cp)
{
    if (!pendingBytes_.isEmpty() && cp != pendingCodePage_)
        flushBytes();
    pendingCodePage_ = cp;
    pendingBytes_.append(bytes);
}

void Reader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    const QString text = decodeBytes(pendingBytes_, pendingCodePage_);
    pendingBytes_.resize(0); // keeps its room for the next run of bytes
    textChars(text);
}

int Reader::currentCodePage() const
{
    if (groups_.empty())
        return ansiCodePage_;
    const Group &g = groups_.back();
    int font = g.chr.font < 0 ? defaultFont_ : g.chr.font;
    if (g.dest == Dest::FontTable)
        font = fontEntry_;
    if (codePageKnown_ && font == codePageFont_ && ansiCodePage_ == codePageAnsi_)
        return codePageOfFont_;
    const auto it = fonts_.constFind(font);
    codePageKnown_ = true;
    codePageFont_ = font;
    codePageAnsi_ = ansiCodePage_;
    codePageOfFont_ = it != fonts_.constEnd() && it->codePage != 0 ? it->codePage : ansiCodePage_;
    return codePageOfFont_;
}

// All decoded text passes here on its way to the document, the font table or the colour table;
// other destinations drop it.
void Reader::textChars(QStringView text)
{
    if (groups_.empty() || text.isEmpty())
        return;
    Group &g = top();
    switch (g.dest) {
    case Dest::Text:
        break;
    case Dest::FontTable:
        fontTableText(text);
        return;
    case Dest::ColorTable:
        colorTableText(text);
        return;
    default:
        return;
    }
    // Before any step that moves the cursor, so hidden text opens no paragraph, cell or table.
    if (g.chr.hidden)
        return;
    // Has to come before the pending paragraph: starting or leaving a table settles the pending
    // break itself, and doing it the other way round would leave an empty paragraph beside the
    // table.
    followTable(g.para);
    if (pendingBreak_)
        startPendingParagraph();
    // Any change of format closes the run, as a run is inserted with one format.
    if (!run_.isEmpty() && !(runState_ == g.chr))
        flushRun();
    if (run_.isEmpty())
        runState_ = g.chr;
    run_.append(text);
}

QTextCharFormat Reader::charFormat(const CharState &s)
{
    if (cacheValid_ && cachedState_ == s)
        return cachedFormat_;
    const auto made =
        std::find_if(madeFormats_.begin(), madeFormats_.end(), [&](const auto &m) { return m.first == s; });
    if (made != madeFormats_.end()) {
        cachedState_ = s;
        cachedFormat_ = made->second;
        cacheValid_ = true;
        return cachedFormat_;
    }
    QTextCharFormat f;
    const auto font = fonts_.constFind(s.font < 0 ? defaultFont_ : s.font);
    if (font != fonts_.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    if (s.foreground > 0 && s.foreground < colors_.size() && colors_[s.foreground].isValid())
        f.setForeground(colors_[s.foreground]);
    if (s.background > 0 && s.background < colors_.size() && colors_[s.background].isValid())
        f.setBackground(colors_[s.background]);
    if (s.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cachedState_ = s;
    cachedFormat_ = f;
    cacheValid_ = true;
    constexpr size_t keptFormats = 64;
    if (madeFormats_.size() >= keptFormats)
        madeFormats_.clear();
    madeFormats_.emplace_back(s, f);
    return f;
}

void Reader::flushRun()
{
    if (run_.isEmpty())
        return;
    cursor_.insertText(run_, charFormat(runState_));
    run_.resize(0); // keeps its room for the next run
}

void Reader::paragraphBreak()
{
    if (groups_.empty() || top().dest != Dest::Text)
        return;
    flushBytes();
    flushRun();
    // An empty paragraph belongs to a cell too, so the cursor goes there even without text.
    followTable(top().para);
    // Two \par in a row: the first one's block is inserted now. In a\par\par b this gives a, an
    // empty paragraph and b.
    if (pendingBreak_)
        startPendingParagraph();
    // The paragraph's formats are those in force at its \par; they are applied
    // once the next paragraph really begins.
    pendingPara_ = top().para;
    pendingChar_ = top().chr;
    pendingBreak_ = true;
}

void Reader::startPendingParagraph()
{
    pendingBreak_ = false;
    finishParagraph(pendingPara_);
    setBlockCharFormat(charFormat(pendingChar_));
    cursor_.insertBlock();
}

// The paragraph mark's format; most paragraphs already have it from the text before them.
void Reader::setBlockCharFormat(const QTextCharFormat &f)
{
    if (cursor_.block().charFormat() != f)
        cursor_.setBlockCharFormat(f);
}

void Reader::finishParagraph(const ParaState &p)
{
    const QTextBlockFormat f = blockFormat(p);
    QTextBlock block = cursor_.block();
    if (QTextList *old = block.textList())
        old->remove(block);
    else if (block.blockFormat() == f)
        return applyList(p); // a paragraph formatted as the one before it
    cursor_.setBlockFormat(f);
    applyList(p);
}

QTextBlockFormat Reader::blockFormat(const ParaState &p)
{
    const bool listed = listKindOf(p) != ListKind::None;
    const auto made =
        std::find_if(madeBlockFormats_.begin(), madeBlockFormats_.end(),
                     [&](const MadeBlockFormat &m) { return m.listed == listed && m.para == p; });
    if (made != madeBlockFormats_.end())
        return made->format;
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setRightMargin(pixelsFromTwips(p.rightIndent));
    f.setTopMargin(pixelsFromTwips(p.spaceBefore));
    f.setBottomMargin(pixelsFromTwips(p.spaceAfter));
    if (!listed) {
        f.setLeftMargin(pixelsFromTwips(p.leftIndent));
        f.setTextIndent(pixelsFromTwips(p.firstIndent));
    }
    if (p.lineSpacing != 0) {
        if (p.lineMultiple && p.lineSpacing > 0)
            f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(pixelsFromTwips(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(pixelsFromTwips(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop &t : p.tabs)
            tabs.append(QTextOption::Tab(pixelsFromTwips(t.twips), t.type));
        f.setTabPositions(tabs);
    }
    constexpr size_t keptFormats = 64;
    if (madeBlockFormats_.size() >= keptFormats)
        madeBlockFormats_.clear();
    madeBlockFormats_.push_back(MadeBlockFormat{p, listed, f});
    return f;
}

// \ls wins over \pn as soon as it is given. A number without an override still means a list, shown
// with bullets.
ListKind Reader::listKindOf(const ParaState &p) const
{
    if (p.listNumber < 0)
        return p.oldList;
    const auto it = listsByNumber_.constFind(p.listNumber);
    if (it == listsByNumber_.constEnd())
        return ListKind::Bullet;
    return (*it)[static_cast<size_t>(std::clamp(p.listLevel, 0, maxListLevels - 1))];
}

void Reader::applyList(const ParaState &p)
{
    const ListKind kind = listKindOf(p);
    // Three cases share one number: -2 for no list, -1 for the \pn form, and 0 or more for \lsN.
    const int number = kind == ListKind::None ? -2 : p.listNumber;
    const int level = p.listNumber < 0 ? 0 : std::clamp(p.listLevel, 0, maxListLevels - 1);
    // The \pn form knows no list identity: its list ends with the first other paragraph.
    std::erase_if(openLists_, [&](const OpenList &o) {
        // Drops lists that are gone, \pn lists when this paragraph is not a \pn item, and lists
        // deeper than this item. For items of levels 0, 1, 0, 1 the last one therefore starts a
        // new sublist, while a plain paragraph between \lsN items leaves their numbering open.
        return !o.list || (o.number < 0 && number != -1) || (number != -2 && o.level > level);
    });
    if (kind == ListKind::None)
        return;
    const QTextListFormat::Style style = listStyleOf(kind);
    const QTextBlock block = cursor_.block();
    const auto open = std::find_if(openLists_.begin(), openLists_.end(),
                                   [&](const OpenList &o) { return o.number == number && o.level == level; });
    // The style is compared too: a list has a single style, so an item of another kind needs a new
    // one.
    if (open != openLists_.end() && open->list->format().style() == style) {
        open->list->add(block);
        return;
    }
    QTextListFormat lf;
    lf.setStyle(style);
    // Qt counts indents from 1, list levels here count from 0.
    lf.setIndent(level + 1);
    QTextList *list = cursor_.createList(lf);
    // The new list takes over the entry, so each pair of number and level is listed once.
    if (open != openLists_.end())
        open->list = list;
    else
        openLists_.push_back(OpenList{number, level, list});
}

bool Reader::rowDefinitionWord(Word w, int param)
{
    // Row and cell words begin with one of these: the common words pass by quickly.
    if (!w.starts_with("tr") && !w.starts_with("cl") && !w.starts_with("brdr") && w != "cellx" && w != "box")
        return false;
    RowDefinition &row = rowDefinition_;
    CellDefinition &cell = row.next;
    const auto side = [&]() -> CellBorder * {
        return row.borderSide >= 0 && row.borderSide < 4 ? &cell.borders[static_cast<size_t>(row.borderSide)]
                                                         : nullptr;
    };
    if (w == "trowd") {
        row = RowDefinition{};
    } else if (w == "cellx") {
        if (static_cast<int>(row.cells.size()) < maxTableColumns) {
            cell.right = std::clamp(param, -maxCellTwips, maxCellTwips * maxTableColumns);
            row.cells.push_back(cell);
        }
        cell = CellDefinition{};
        row.borderSide = -1;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        row.borderSide = w == "clbrdrt" ? 0 : w == "clbrdrl" ? 1 : w == "clbrdrb" ? 2 : 3;
        *side() = CellBorder{};
    } else if (w == "trbrdrt" || w == "trbrdrl" || w == "trbrdrb" || w == "trbrdrr" || w == "trbrdrh" ||
               w == "trbrdrv" || w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr" ||
               w == "brdrbtw" || w == "brdrbar" || w == "box") {
        row.borderSide = 4; // a row's or a paragraph's border: not kept
    } else if (w == "brdrw") {
        if (CellBorder *b = side())
            b->twips = std::clamp(param, 1, 255);
    } else if (w == "brdrcf") {
        if (CellBorder *b = side())
            b->color = std::max(param, 0);
    } else if (w == "brdrsp" || w == "brdrsh" || w == "brdrframe") {
        // spacing and shadow: not kept
    } else if (w.starts_with("brdr")) {
        if (CellBorder *b = side())
            b->style = borderStyleOfWord(w);
    } else if (w == "clcbpat") {
        cell.background = std::max(param, 0);
    } else if (w == "clvertalt") {
        cell.alignment = QTextCharFormat::AlignTop;
    } else if (w == "clvertalc") {
        cell.alignment = QTextCharFormat::AlignMiddle;
    } else if (w == "clvertalb") {
        cell.alignment = QTextCharFormat::AlignBottom;
    } else if (w == "clmgf") {
        cell.horizontalMerge = Merge::First;
    } else if (w == "clmrg") {
        cell.horizontalMerge = Merge::Continued;
    } else if (w == "clvmgf") {
        cell.verticalMerge = Merge::First;
    } else if (w == "clvmrg") {
        cell.verticalMerge = Merge::Continued;
    } else if (w == "trgaph") {
        row.gap = std::clamp(param, 0, 1440);
    } else if (w == "trpaddl" || w == "trpaddr" || w == "trpaddt" || w == "trpaddb" || w == "clpadl" ||
               w == "clpadr" || w == "clpadt" || w == "clpadb") {
        row.padding = std::max(row.padding, std::clamp(param, 0, 1440));
    } else if (w == "trleft") {
        row.left = std::clamp(param, -maxCellTwips, maxCellTwips);
    } else if (w == "trhdr") {
        row.header = true;
    } else if (w == "trql") {
        row.alignment = Qt::AlignLeft;
    } else if (w == "trqc") {
        row.alignment = Qt::AlignHCenter;
    } else if (w == "trqr") {
        row.alignment = Qt::AlignRight;
    } else {
        return false;
    }
    return true;
}

// Brings the cursor where the paragraph's text goes: into the current cell of
// the table (starting the table, its next row or next cell as needed), or out of it.
void Reader::followTable(const ParaState &p)
{
    if (!p.inTable)
        tableFull_ = false; // a paragraph outside: the next table starts afresh
    const bool inTable = p.inTable && !tableFull_;
    // In a table, a move is due when there is no table yet, or the row or cell is closed. Outside,
    // it is due while a table is still open.
    const bool move = inTable ? (!table_ || !rowOpen_ || cellEnded_) : table_ != nullptr;
    if (!move)
        return;
    // The run belongs to the cell or paragraph the cursor is about to leave.
    flushRun();
    if (!inTable)
        leaveTable();
    else if (tableHasRoom())
        enterCell();
}

// False, leaving the table, when one more row would take it past its limit.
bool Reader::tableHasRoom()
{
    // tableRow_ counts from 0, so tableRow_ + 2 is the number of rows after one more. With 10
    // columns, row index 4998 gives 50000 cells and passes, 4999 gives 50010 and ends the table.
    // An open row is let through, as it is already counted.
    if (!table_ || rowOpen_ || (tableRow_ + 2) * table_->columns() <= maxTableCells)
        return true;
    flushRun();
    leaveTable();
    // Keeps the remaining \intbl paragraphs from starting another table until one outside the
    // table clears it.
    tableFull_ = true;
    return false;
}

// Puts the cursor in the cell that takes the next text and does nothing when it is in an open one.
// It moves the cursor without writing the run, so the caller has to flush first.
void Reader::enterCell()
{
    if (!table_) {
        startTable();
    } else if (!rowOpen_) {
        startRow();
    } else if (cellEnded_) {
        cellEnded_ = false;
        if (tableColumn_ + 1 < table_->columns()) {
            moveToCell(tableColumn_ + 1);
        } else if (table_->columns() < maxTableColumns &&
                   (table_->columns() + 1) * table_->rows() <= maxTableCells) {
            // The row has more cells than its definition or the table has columns, so the table
            // grows by one.
            appendColumns(1);
            moveToCell(tableColumn_ + 1);
        } else {
            // Cells past the last column share it, their words kept apart.
            cursor_.insertText(QStringLiteral("\t"));
        }
    }
}

void Reader::startTable()
{
    // The paragraph before the table ends here; the table follows it.
    if (pendingBreak_) {
        pendingBreak_ = false;
        finishParagraph(pendingPara_);
        setBlockCharFormat(charFormat(pendingChar_));
    }
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(pixelsFromTwips(rowDefinition_.gap > 0 ? rowDefinition_.gap : rowDefinition_.padding));
    f.setAlignment(rowDefinition_.alignment);
    const int columns = std::clamp(static_cast<int>(rowDefinition_.cells.size()), 1, maxTableColumns);
    table_ = cursor_.insertTable(1, columns, f);
    tableRows_.clear();
    tableRow_ = 0;
    tableColumn_ = 0;
    rowOpen_ = true;
    cellEnded_ = false;
    widthsFrom_ = 0;
}

void Reader::startRow()
{
    // Rows are added ahead in growing batches: each addition costs Qt a pass over
    // the whole table, and one a row would make a long table slow to read.
    ++tableRow_;
    // Adds as many rows as there are, so the table doubles from 1 to 2, 4 and 8, but by no more
    // than 1024 at once and within the cell limit. leaveTable takes away the rows not used.
    if (tableRow_ >= table_->rows())
        table_->appendRows(std::clamp(maxTableCells / table_->columns() - table_->rows(), 1,
                                      std::min(table_->rows(), 1024)));
    // The table only grows wider; a shorter row leaves its last cells empty. Dividing by all rows,
    // spare ones included, keeps the product within the limit.
    const int wanted = std::min(
        {static_cast<int>(rowDefinition_.cells.size()), maxTableColumns, maxTableCells / table_->rows()});
    if (wanted > table_->columns())
        appendColumns(wanted - table_->columns());
    rowOpen_ = true;
    cellEnded_ = false;
    moveToCell(0);
}

// Qt copies the last column's width to a new column, reading past the end of a
// shorter list: the list always has a width for every column.
void Reader::appendColumns(int count)
{
    // Sets the list again merely to bring it to the full number of columns before Qt reads its
    // end.
    setColumnWidths(table_->format().columnWidthConstraints());
    table_->appendColumns(count);
}

void Reader::setColumnWidths(QList<QTextLength> widths)
{
    // Without any widths there is nothing to fill up, and the columns stay free to follow their
    // content.
    if (widths.isEmpty())
        return;
    // Pads with lengths that leave the column variable, or cuts off the surplus.
    widths.resize(table_->columns());
    QTextTableFormat f = table_->format();
    f.setColumnWidthConstraints(widths);
    table_->setFormat(f);
}

void Reader::moveToCell(int column)
{
    tableColumn_ = column;
    // The end of the cell, so that text is added after what is there.
    cursor_.setPosition(table_->cellAt(tableRow_, column).lastPosition());
}

void Reader::endCell()
{
    flushRun();
    // Goes on to the next cell if the last one has ended, otherwise it stays.
    enterCell(); // an empty cell is a cell too
    // \cell ends a paragraph of its own: after a \par, an empty one (as Word and LibreOffice read it).
    if (pendingBreak_)
        startPendingParagraph();
    finishParagraph(top().para);
    // The cursor moves on only when something follows, so the last \cell of a row does not open
    // one too many.
    cellEnded_ = true;
}

void Reader::endRow()
{
    flushRun();
    if (!table_ || !rowOpen_)
        return; // a \row with no cell of its own
    // The last paragraph of a cell that \row closes without a \cell. It gets its format, but no
    // empty paragraph after it.
    if (pendingBreak_ && !cellEnded_) {
        pendingBreak_ = false;
        finishParagraph(pendingPara_);
    }
    // Reads the definition as it stands at \row, so one repeated after the cells replaces the one
    // before them.
    formatRow();
    rowOpen_ = false;
    cellEnded_ = false;
}

// Completes the table and puts the cursor behind it. Needs table_ set and the run already written,
// as the run belongs in the cell.
void Reader::leaveTable()
{
    if (pendingBreak_) {
        pendingBreak_ = false;
        finishParagraph(pendingPara_);
    }
    // A row cut off without its \row still gets its formats and its record.
    if (rowOpen_)
        formatRow();
    // Spare rows go first. With 8 rows and a last used index of 4, rows 5 to 7 are removed.
    if (table_->rows() > tableRow_ + 1)
        table_->removeRows(tableRow_ + 1, table_->rows() - tableRow_ - 1);
    // Aligning comes before merging: it moves text between cells by their plain row and column,
    // and it sets merge marks that mergeCells then carries out.
    alignColumns();
    mergeCells();
    // The start of the block that Qt keeps after a table.
    cursor_.setPosition(table_->lastPosition() + 1);
    table_ = nullptr;
    rowOpen_ = false;
    cellEnded_ = false;
    tableRows_.clear();
}

QTextTableCellFormat Reader::cellFormat(const CellDefinition &d) const
{
    QTextTableCellFormat f;
    const auto brush = [&](int color) {
        // Automatic and unknown colours give a black border.
        return color > 0 && color < colors_.size() && colors_[color].isValid() ? QBrush(colors_[color])
                                                                               : QBrush(Qt::black);
    };
    const auto width = [](const CellBorder &b) {
        // No style means no width; a line that is there gets at least one pixel, so that a thin
        // one does not vanish.
        return b.style == QTextFrameFormat::BorderStyle_None ? 0.0 : std::max(1.0, pixelsFromTwips(b.twips));
    };
    const CellBorder &top = d.borders[0], &left = d.borders[1], &bottom = d.borders[2], &right = d.borders[3];
    f.setTopBorderStyle(top.style);
    f.setLeftBorderStyle(left.style);
    f.setBottomBorderStyle(bottom.style);
    f.setRightBorderStyle(right.style);
    f.setTopBorder(width(top));
    f.setLeftBorder(width(left));
    f.setBottomBorder(width(bottom));
    f.setRightBorder(width(right));
    f.setTopBorderBrush(brush(top.color));
    f.setLeftBorderBrush(brush(left.color));
    f.setBottomBorderBrush(brush(bottom.color));
    f.setRightBorderBrush(brush(right.color));
    if (d.background > 0 && d.background < colors_.size() && colors_[d.background].isValid())
        f.setBackground(colors_[d.background]);
    if (d.alignment != QTextCharFormat::AlignNormal)
        f.setVerticalAlignment(d.alignment);
    return f;
}

// Runs once for each row, when it ends, so that tableRows_ has one record per row at the same
// index.
void Reader::formatRow()
{
    const std::vector<CellDefinition> &cells = rowDefinition_.cells;
    tableRows_.push_back(RowRecord{cells, rowDefinition_.left, tableColumn_ + 1});
    // Heading rows are those at the top of the table.
    if (rowDefinition_.header && table_->format().headerRowCount() == tableRow_) {
        // The count equals the row's index only if all rows above are heading rows: row 0 makes it
        // 1 and row 1 makes it 2. A \trhdr after an ordinary row is ignored.
        QTextTableFormat f = table_->format();
        f.setHeaderRowCount(tableRow_ + 1);
        table_->setFormat(f);
    }
    const int columns = table_->columns();
    // Cells the definition does not reach keep the plain format.
    for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c)
        table_->cellAt(tableRow_, c).setFormat(cellFormat(cells[static_cast<size_t>(c)]));
    // The widths come from the first row that defines the most columns.
    if (static_cast<int>(cells.size()) > widthsFrom_) {
        QList<QTextLength> widths;
        int left = rowDefinition_.left;
        for (const CellDefinition &d : cells) {
            // \cellx gives right edges, so a width is the distance from the edge before. With
            // \trleft-100 and edges at 2000 and 5000 the widths are 2100 and 3000 twips. An edge
            // that does not advance leaves the column variable.
            const int twips = std::min(d.right - left, maxCellTwips);
            widths.append(twips > 0 ? QTextLength(QTextLength::FixedLength, pixelsFromTwips(twips))
                                    : QTextLength());
            left = std::max(left, d.right);
        }
        setColumnWidths(widths);
        widthsFrom_ = static_cast<int>(cells.size());
    }
}

// A row of fewer, wider cells (as LibreOffice writes merged cells) has its cells
// moved under the columns whose edges they share, each spanning the columns it covers.
void Reader::alignColumns()
{
    // Builds one grid from the right edges of all rows and checks every row against it before the
    // table is touched, so a table that does not fit is left whole.
    constexpr int sameEdge = 20; // twips: edges closer than this are one
    std::vector<int> edges;
    for (const RowRecord &row : tableRows_) {
        if (row.cells.empty() || row.used > static_cast<int>(row.cells.size()))
            return; // cells the definitions do not describe: leave the table as it came
        for (const CellDefinition &d : row.cells)
            edges.push_back(d.right);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> grid;
    for (int edge : edges) {
        // Compares with the first edge of each cluster: 2000, 2010 and 4000 give a grid of 2000
        // and 4000.
        if (grid.empty() || edge - grid.back() >= sameEdge)
            grid.push_back(edge);
    }
    // The finer grid may need more columns than any single row has, so the limits are tested
    // again.
    if (grid.empty() || static_cast<int>(grid.size()) > maxTableColumns ||
        static_cast<int>(grid.size()) * table_->rows() > maxTableCells)
        return;
    const auto columnOf = [&](int right) {
        // The nearest grid edge, which brings edges a few twips apart to the same column.
        const auto it = std::min_element(grid.begin(), grid.end(), [&](int a, int b) {
            return std::abs(a - right) < std::abs(b - right);
        });
        return static_cast<int>(it - grid.begin());
    };
    // Where each row's cells start; a row whose edges do not rise is left as it came.
    std::vector<std::vector<int>> starts(tableRows_.size());
    bool moves = false;
    for (size_t r = 0; r < tableRows_.size(); ++r) {
        // The first column not yet covered. On a grid of 2000, 4000, 6000 a row with edges 4000
        // and 6000 gets a cell over columns 0 and 1 and another in column 2.
        int next = 0;
        for (const CellDefinition &d : tableRows_[r].cells) {
            const int last = columnOf(d.right);
            if (last < next)
                return;
            starts[r].push_back(next);
            next = last + 1;
        }
        // Some row has fewer cells than the grid has columns; without one there is nothing to
        // move.
        moves = moves || tableRows_[r].cells.size() != grid.size();
    }
    if (!moves)
        return;
    if (table_->columns() < static_cast<int>(grid.size()))
        appendColumns(static_cast<int>(grid.size()) - table_->columns());
    const int rows = std::min(static_cast<int>(tableRows_.size()), table_->rows());
    for (int r = 0; r < rows; ++r) {
        RowRecord &row = tableRows_[static_cast<size_t>(r)];
        // As many cells as columns with rising edges means each cell is in its place already.
        if (row.cells.size() == grid.size())
            continue;
        // Columns past the row's last cell keep the default, without borders or merging.
        std::vector<CellDefinition> placed(grid.size());
        for (int i = static_cast<int>(row.cells.size()) - 1; i >= 0; --i) {
            const int start = starts[static_cast<size_t>(r)][static_cast<size_t>(i)];
            const int end = columnOf(row.cells[static_cast<size_t>(i)].right);
            if (start != i) {
                // From right to left, so that every cell moves into an empty one.
                const QTextTableCell from = table_->cellAt(r, i);
                QTextCursor text = from.firstCursorPosition();
                text.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
                // Copied before the removal below, which empties the source cell.
                const QTextDocumentFragment content = text.selection();
                text.removeSelectedText();
                table_->cellAt(r, start).firstCursorPosition().insertFragment(content);
            }
            for (int c = start; c <= end; ++c) {
                // Every column the cell covers gets its definition, so its vertical merge is known
                // in each of them, and the horizontal marks join them into one.
                placed[static_cast<size_t>(c)] = row.cells[static_cast<size_t>(i)];
                if (end > start)
                    placed[static_cast<size_t>(c)].horizontalMerge =
                        c == start ? Merge::First : Merge::Continued;
            }
        }
        for (int c = 0; c < static_cast<int>(grid.size()); ++c)
            table_->cellAt(r, c).setFormat(cellFormat(placed[static_cast<size_t>(c)]));
        // mergeCells reads the records by column, so they have to follow the grid from now on.
        row.cells = std::move(placed);
    }
    QList<QTextLength> widths;
    // Replaces the widths formatRow took from a single row by those of the grid.
    int left = tableRows_.front().left;
    for (int edge : grid) {
        const int twips = std::min(edge - left, maxCellTwips);
        widths.append(twips > 0 ? QTextLength(QTextLength::FixedLength, pixelsFromTwips(twips))
                                : QTextLength());
        left = std::max(left, edge);
    }
    setColumnWidths(widths);
}

void Reader::mergeCells()
{
    const int rows = std::min(static_cast<int>(tableRows_.size()), table_->rows());
    // The definition behind a cell, or null past the cells of a row that defines fewer.
    const auto merge = [&](int row, int column) {
        const auto &cells = tableRows_[static_cast<size_t>(row)].cells;
        return column < static_cast<int>(cells.size()) ? &cells[static_cast<size_t>(column)] : nullptr;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table_->columns(); ++c) {
            const CellDefinition *d = merge(r, c);
            if (!d)
                break;
            if (d->horizontalMerge == Merge::First) {
                // Counts the unbroken row of Continued cells to the right; a First without any
                // stays a single cell.
                int span = 1;
                while (c + span < table_->columns() && merge(r, c + span) &&
                       merge(r, c + span)->horizontalMerge == Merge::Continued)
                    ++span;
                if (span > 1)
                    table_->mergeCells(r, c, 1, span);
            }
            if (d->verticalMerge == Merge::First) {
                // The same downwards, within one column. A row that does not continue the merge
                // ends it, and a later Continued without a First is ignored.
                int span = 1;
                while (r + span < rows && merge(r + span, c) &&
                       merge(r + span, c)->verticalMerge == Merge::Continued)
                    ++span;
                if (span > 1)
                    table_->mergeCells(r, c, span, 1);
            }
        }
    }
}

void Reader::fontTableWord(Word w, bool hasParam, int param)
{
    if (w == "f") {
        fontEntry_ = hasParam ? param : 0;
        fonts_.insert(fontEntry_, FontEntry{});
        madeFormats_.clear();
        codePageKnown_ = false;
    } else if (fontEntry_ >= 0 && (w == "fcharset" || w == "cpg")) {
        const int cp = w == "cpg" ? param : codePageOfCharset(param);
        if (cp != 0)
            fonts_[fontEntry_].codePage = cp;
        codePageKnown_ = false;
    }
}

void Reader::fontTableText(QStringView text)
{
    if (fontEntry_ < 0)
        return;
    FontEntry &f = fonts_[fontEntry_];
    madeFormats_.clear();
    codePageKnown_ = false;
    for (QChar ch : text) {
        if (f.nameDone)
            return;
        if (ch == u';') {
            f.nameDone = true;
            f.name = withoutCharsetSuffix(f.name);
        } else {
            f.name.append(ch);
        }
    }
}

void Reader::colorTableText(QStringView text)
{
    for (QChar ch : text) {
        if (ch != u';')
            continue;
        madeFormats_.clear();
        colors_.append(colorHasComponent_ ? QColor(colorBeingRead_[0], colorBeingRead_[1], colorBeingRead_[2])
                                          : QColor());
        colorBeingRead_[0] = colorBeingRead_[1] = colorBeingRead_[2] = 0;
        colorHasComponent_ = false;
    }
}

void Reader::pictureWord(Word w, int param)
{
    // A metafile or bitmap word clears the format, so insertPicture drops a picture it could not
    // decode. Of several kind words, the last one counts.
    Picture &p = picture_;
    if (w == "pngblip")
        p.format = "PNG";
    else if (w == "jpegblip")
        p.format = "JPEG";
    else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap")
        p.format = nullptr;
    else if (w == "picw")
        p.width = param;
    else if (w == "pich")
        p.height = param;
    else if (w == "picwgoal")
        p.goalWidth = param;
    else if (w == "pichgoal")
        p.goalHeight = param;
    else if (w == "picscalex")
        p.scaleX = param;
    else if (w == "picscaley")
        p.scaleY = param;
}

void Reader::pictureText(QByteArrayView bytes)
{
    Picture &p = picture_;
    // Two digits make a byte, so half the length is enough.
    p.data.reserve(p.data.size() + bytes.size() / 2);
    for (char c : bytes) {
        if (!isHexDigit(c))
            continue;
        // The digits 8 and 9 give the byte 0x89, even when they arrive in separate calls.
        // Characters that are not hex digits are passed over.
        if (p.pendingNibble < 0) {
            p.pendingNibble = hexValue(c);
        } else {
            p.data.append(static_cast<char>(p.pendingNibble * 16 + hexValue(c)));
            p.pendingNibble = -1;
        }
    }
}

void Reader::insertPicture(const Picture &p)
{
    // Called once the \pict group is off the stack, so top() is the text around the picture.
    if (!p.format || p.data.isEmpty() || groups_.empty() || top().dest != Dest::Text)
        return;
    QImage image;
    // Data that does not decode leaves no trace in the text.
    if (!image.loadFromData(p.data, p.format) || image.isNull())
        return;
    // The size the writer asked for, in twips and percent, else the bitmap's own.
    auto extent = [](int goal, int scale, int own) {
        // A goal of 1440 twips at 50 percent gives 720. The scale counts only with a goal; the
        // bitmap's own size is taken as it is.
        const double twips = goal > 0 ? goal * std::clamp(scale, 1, 1000) / 100.0 : 0.0;
        const double px = twips > 0 ? twips / twipsPerPixel : own;
        return std::clamp(px, 1.0, 20000.0);
    };
    // The same order as for text: write out what came before, go to the right cell, then open the
    // pending paragraph.
    flushBytes();
    flushRun();
    followTable(top().para);
    if (pendingBreak_)
        startPendingParagraph();
    QTextDocument *doc = cursor_.document();
    QUrl name;
    // The counter starts again with every Reader, but a document may already hold pictures from an
    // earlier paste, so taken names are passed over.
    do {
        name = QUrl(QStringLiteral("rtfimage:%1").arg(++imageCounter_));
    } while (doc->resource(QTextDocument::ImageResource, name).isValid());
    doc->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f;
    f.merge(charFormat(top().chr));
    f.setName(name.toString());
    f.setWidth(extent(p.goalWidth, p.scaleX, image.width()));
    f.setHeight(extent(p.goalHeight, p.scaleY, image.height()));
    cursor_.insertImage(f);
}

} // namespace

bool isRtf(QByteArrayView data)
{
    qsizetype i = 0;
    // A UTF-8 byte order mark and blanks may come before the opening brace.
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

QString plainTextOf(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    // Tries UTF-8 first, as text with accents in a single-byte page is seldom valid UTF-8. One
    // error makes the whole text read as Windows-1250.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = decodeBytes(data, 1250);
    // Pairs go first; otherwise each \r\n would become two line ends.
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void readDocument(QByteArrayView data, QTextDocument &document)
{
    // Loading is not a step the user can undo, so recording is off meanwhile and then set back to
    // what it was.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    if (isRtf(data)) {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        Reader(data, cursor, false).run();
        cursor.endEditBlock();
    } else if (!data.isEmpty()) {
        // Empty data leaves the cleared document as it is.
        document.setPlainText(plainTextOf(data));
    }
    document.setUndoRedoEnabled(undo);
}

void insertFragment(QByteArrayView data, QTextCursor &cursor)
{
    // Nothing to insert and nothing to replace, so no empty undo step is made. With a selection,
    // empty data still deletes it.
    if (data.isEmpty() && !cursor.hasSelection())
        return;
    // Removing the selection and inserting the fragment are undone as one step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (isRtf(data)) {
        // Taken before the reader runs, since it formats the paragraphs it ends, the one at the
        // caret included.
        const QTextBlockFormat targetFormat = cursor.blockFormat();
        const QTextBlock startBlock = cursor.block();
        Reader reader(data, cursor, true);
        reader.run();
        // Text that followed the caret keeps its paragraph's own formatting.
        if (cursor.block() != startBlock) {
            // The block now holds the end of the fragment and the text that stood after the caret.
            // It may have come into a list of the fragment with the last inserted block, so it
            // leaves that first.
            QTextBlock block = cursor.block();
            if (QTextList *list = block.textList())
                list->remove(block);
            cursor.setBlockFormat(targetFormat);
        }
    } else {
        cursor.insertText(plainTextOf(data));
    }
    cursor.endEditBlock();
}

} // namespace kalvora::richtext
