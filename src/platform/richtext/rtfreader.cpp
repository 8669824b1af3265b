#include "platform/richtext/rtfreader.h"

#include "platform/richtext/codepages.h"
#include "platform/richtext/units.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <string_view>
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
constexpr int maxTabStops = 64;

// Control words compare against literals with their lengths known at compile time.
using Word = std::string_view;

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

enum class ListKind : std::uint8_t { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct CharState {
    int font = -1; // -1: the document's default font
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
    ListKind list = ListKind::None;
    int listLevel = 0;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<TabStop> tabs;
};

struct Group {
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int unicodeSkip = 1;   // \ucN
    bool starred = false;  // \* seen, waiting for the destination's word
    bool firstWord = true; // no control word yet in this group
};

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
    int pendingNibble = -1;
};

struct ListDefinition {
    int id = 0;
    int levels = 0;
    int firstLevelFormat = 0; // \levelnfc of level 0
};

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
    name = name.trimmed();
    for (const char *suffix : suffixes) {
        const QLatin1StringView s(suffix);
        if (name.size() > s.size() && name.endsWith(s))
            return name.left(name.size() - s.size());
    }
    return name;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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
    void textChars(QStringView text);
    bool consumesSkip();
    void flushBytes();
    int currentCodePage() const;
    void flushRun();
    QTextCharFormat charFormat(const CharState &s);

    // Paragraphs
    void paragraphBreak();
    void startPendingParagraph();
    void finishParagraph(const ParaState &p);
    void applyList(const ParaState &p);

    // Tables and pictures
    void fontTableWord(Word word, bool hasParam, int param);
    void fontTableText(QStringView text);
    void colorTableText(QStringView text);
    void pictureWord(Word word, int param);
    void pictureText(QByteArrayView bytes);
    void insertPicture(const Picture &p);

    Group &top() { return groups_.back(); }

    QByteArrayView in_;
    qsizetype pos_ = 0;
    QTextCursor &cursor_;
    bool fragment_;

    std::vector<Group> groups_;
    int overflowDepth_ = 0;
    bool finished_ = false;

    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    QList<QColor> colors_;
    int colorBeingRead_[3] = {0, 0, 0};
    bool colorHasComponent_ = false;

    std::vector<ListDefinition> lists_;
    QHash<int, ListKind> listsByNumber_; // \lsN -> kind
    QHash<int, ListKind> listsById_;
    ListKind oldListKind_ = ListKind::None;

    Picture picture_;
    int imageCounter_ = 0;

    int skipCount_ = 0; // fallback characters still to drop after \uN

    QByteArray pendingBytes_;
    int pendingCodePage_ = 0;

    QString run_;
    CharState runState_;
    CharState cachedState_;
    QTextCharFormat cachedFormat_;
    bool cacheValid_ = false;

    bool pendingBreak_ = false;
    ParaState pendingPara_;
    CharState pendingChar_;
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
    // A final \par closes the last paragraph; it does not open an empty one. In a
    // fragment that last paragraph runs on into the text after the caret.
    if (fragment_)
        return;
    if (pendingBreak_) {
        finishParagraph(pendingPara_);
        cursor_.setBlockCharFormat(charFormat(pendingChar_));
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
            for (char b : chunk) {
                if (b == '\t') {
                    flushBytes();
                    if (!consumesSkip())
                        textChars(u"\t");
                } else if (static_cast<unsigned char>(b) >= 0x20) {
                    textByte(static_cast<unsigned char>(b), codePage);
                }
            }
        }
    }
}

void Reader::openGroup()
{
    skipCount_ = 0;
    if (static_cast<int>(groups_.size()) >= maxDepth || overflowDepth_ > 0) {
        ++overflowDepth_;
        return;
    }
    Group g = top();
    g.starred = false;
    g.firstWord = true;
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
    if (groups_.size() <= 1)
        return;
    flushRun();
    const Group closed = std::move(groups_.back());
    groups_.pop_back();
    if (groups_.size() == 1) {
        // The document's closing brace: whatever follows it is not part of it.
        lastPara_ = closed.para;
        finished_ = true;
        return;
    }
    endDestination(closed);
}

void Reader::endDestination(const Group &closed)
{
    Group &parent = top();
    if (closed.dest == parent.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        if (parent.dest != Dest::FontTable)
            fontEntry_ = -1;
        break;
    case Dest::Picture:
        if (parent.dest != Dest::Picture) {
            insertPicture(picture_);
            picture_ = Picture{};
        }
        break;
    case Dest::OldList:
        if (parent.dest == Dest::Text)
            parent.para.list = oldListKind_;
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
    } else if (w == "shppict" || w == "fldrslt") {
        // Word's picture in a form every reader understands; a field's visible result.
        g.dest = Dest::Text;
    } else {
        static constexpr Word skipped[] = {"stylesheet",   "info",      "header",     "headerl",
                                           "headerr",      "headerf",   "footer",     "footerl",
                                           "footerr",      "footerf",   "footnote",   "annotation",
                                           "pntext",       "listtext",  "themedata",  "colorschememapping",
                                           "latentstyles", "datastore", "xmlnstbl",   "rsidtbl",
                                           "generator",    "fldinst",   "nonshppict", "bkmkstart",
                                           "bkmkend",      "revtbl",    "filetbl",    "pgdsctbl",
                                           "author",       "title",     "subject",    "operator",
                                           "keywords",     "comment",   "doccomm",    "company",
                                           "manager",      "category",  "atnid",      "atnauthor",
                                           "template",     "userprops", "txe",        "xe",
                                           "tc",           "pnseclvl",  "private",    "docvar",
                                           "falt",         "fname",     "panose",     "objdata",
                                           "objclass",     "objname"};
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
        } else if (!lists_.empty()) {
            if (w == "listlevel")
                ++lists_.back().levels;
            else if (w == "levelnfc" && lists_.back().levels == 1)
                lists_.back().firstLevelFormat = param;
            else if (w == "listid")
                listsById_.insert(param, listKindOfNumberFormat(lists_.back().firstLevelFormat));
        }
        return;
    case Dest::ListOverride:
        if (w == "listoverride")
            lists_.push_back(ListDefinition{});
        else if (!lists_.empty() && w == "listid")
            lists_.back().id = param;
        else if (!lists_.empty() && w == "ls")
            listsByNumber_.insert(param, listsById_.value(lists_.back().id, ListKind::Bullet));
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
    else if (w == "par" || w == "page" || w == "row") {
        paragraphBreak();
    } else if (w == "line") {
        textChars(u"\u2028");
    } else if (w == "tab" || w == "cell" || w == "nestcell") {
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
        p.list = listsByNumber_.value(param, ListKind::Bullet);
    } else if (w == "ilvl") {
        p.listLevel = std::clamp(param, 0, 8);
    }
}

void Reader::controlSymbol(char c)
{
    if (groups_.empty())
        return;
    Group &g = top();
    switch (c) {
    case '\'': {
        if (pos_ + 1 < in_.size() && isHexDigit(in_[pos_]) && isHexDigit(in_[pos_ + 1])) {
            const int b = hexValue(in_[pos_]) * 16 + hexValue(in_[pos_ + 1]);
            pos_ += 2;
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
        flushBytes();
        if (!consumesSkip() && g.dest != Dest::Picture) {
            const QChar ch = QLatin1Char(c);
            textChars(QStringView(&ch, 1));
        }
        return;
    case '\r':
    case '\n':
        flushBytes();
        if (g.dest == Dest::Text && !consumesSkip())
            paragraphBreak();
        return;
    default:
        break;
    }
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
    if (!pendingBytes_.isEmpty() && cp != pendingCodePage_)
        flushBytes();
    pendingCodePage_ = cp;
    pendingBytes_.append(static_cast<char>(b));
}

void Reader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    const QString text = decodeBytes(pendingBytes_, pendingCodePage_);
    pendingBytes_.clear();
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
    const auto it = fonts_.constFind(font);
    if (it != fonts_.constEnd() && it->codePage != 0)
        return it->codePage;
    return ansiCodePage_;
}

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
    if (g.chr.hidden)
        return;
    if (pendingBreak_)
        startPendingParagraph();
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
    return f;
}

void Reader::flushRun()
{
    if (run_.isEmpty())
        return;
    cursor_.insertText(run_, charFormat(runState_));
    run_.clear();
}

void Reader::paragraphBreak()
{
    if (groups_.empty() || top().dest != Dest::Text)
        return;
    flushBytes();
    flushRun();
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
    cursor_.setBlockCharFormat(charFormat(pendingChar_));
    cursor_.insertBlock();
}

void Reader::finishParagraph(const ParaState &p)
{
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setRightMargin(pixelsFromTwips(p.rightIndent));
    f.setTopMargin(pixelsFromTwips(p.spaceBefore));
    f.setBottomMargin(pixelsFromTwips(p.spaceAfter));
    if (p.list == ListKind::None) {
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
    QTextBlock block = cursor_.block();
    if (QTextList *old = block.textList())
        old->remove(block);
    cursor_.setBlockFormat(f);
    applyList(p);
}

void Reader::applyList(const ParaState &p)
{
    if (p.list == ListKind::None)
        return;
    const QTextListFormat::Style style = listStyleOf(p.list);
    const int indent = p.listLevel + 1;
    QTextBlock block = cursor_.block();
    const QTextBlock previous = block.previous();
    if (previous.isValid()) {
        if (QTextList *list = previous.textList()) {
            if (list->format().style() == style && list->format().indent() == indent) {
                list->add(block);
                return;
            }
        }
    }
    QTextListFormat lf;
    lf.setStyle(style);
    lf.setIndent(indent);
    cursor_.createList(lf);
}

void Reader::fontTableWord(Word w, bool hasParam, int param)
{
    if (w == "f") {
        fontEntry_ = hasParam ? param : 0;
        fonts_.insert(fontEntry_, FontEntry{});
    } else if (fontEntry_ >= 0 && (w == "fcharset" || w == "cpg")) {
        const int cp = w == "cpg" ? param : codePageOfCharset(param);
        if (cp != 0)
            fonts_[fontEntry_].codePage = cp;
    }
}

void Reader::fontTableText(QStringView text)
{
    if (fontEntry_ < 0)
        return;
    FontEntry &f = fonts_[fontEntry_];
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
        colors_.append(colorHasComponent_ ? QColor(colorBeingRead_[0], colorBeingRead_[1], colorBeingRead_[2])
                                          : QColor());
        colorBeingRead_[0] = colorBeingRead_[1] = colorBeingRead_[2] = 0;
        colorHasComponent_ = false;
    }
}

void Reader::pictureWord(Word w, int param)
{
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
    p.data.reserve(p.data.size() + bytes.size() / 2);
    for (char c : bytes) {
        if (!isHexDigit(c))
            continue;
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
    if (!p.format || p.data.isEmpty() || groups_.empty() || top().dest != Dest::Text)
        return;
    QImage image;
    if (!image.loadFromData(p.data, p.format) || image.isNull())
        return;
    // The size the writer asked for, in twips and percent, else the bitmap's own.
    auto extent = [](int goal, int scale, int own) {
        const double twips = goal > 0 ? goal * std::clamp(scale, 1, 1000) / 100.0 : 0.0;
        const double px = twips > 0 ? twips / twipsPerPixel : own;
        return std::clamp(px, 1.0, 20000.0);
    };
    flushBytes();
    flushRun();
    if (pendingBreak_)
        startPendingParagraph();
    QTextDocument *doc = cursor_.document();
    QUrl name;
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
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = decodeBytes(data, 1250);
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void readDocument(QByteArrayView data, QTextDocument &document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    if (isRtf(data)) {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        Reader(data, cursor, false).run();
        cursor.endEditBlock();
    } else if (!data.isEmpty()) {
        document.setPlainText(plainTextOf(data));
    }
    document.setUndoRedoEnabled(undo);
}

void insertFragment(QByteArrayView data, QTextCursor &cursor)
{
    if (data.isEmpty() && !cursor.hasSelection())
        return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (isRtf(data)) {
        const QTextBlockFormat targetFormat = cursor.blockFormat();
        const QTextBlock startBlock = cursor.block();
        Reader reader(data, cursor, true);
        reader.run();
        // Text that followed the caret keeps its paragraph's own formatting.
        if (cursor.block() != startBlock) {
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
