/*
 * Lays a report out into pages in a single pass. The constructor fills the context; run() then
 * opens a page and walks the data bands, and each band that should print is measured and handed to
 * place(), which emits its pieces or turns the page. y_ is the next free position and bottom_ the
 * limit on the current page, both in page millimetres. pageEmpty_ stops endless page turns, and
 * inPageFrame_ keeps page headers and footers from turning pages at all. The result is moved out
 * at the end, so a pass serves one run.
 */
#include "platform/report/layoutpass.h"

#include "platform/report/band.h"
#include "platform/report/fonts.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"

#include <algorithm>

namespace kalvora::report
{

namespace
{
// Tolerance in mm, so that rounding in summed heights neither forces a page break nor rejects a
// cut.
constexpr qreal kEps = 0.01;
}

LayoutPass::LayoutPass(const Report &report) : report_(report)
{
    // Comes before any object is made, because text heights and line breaks depend on the font
    // found.
    useMetricCompatibleFonts();
    for (auto it = report.dataSets_.begin(); it != report.dataSets_.end(); ++it)
        context_.addDataSet(it.key(), it.value());
    context_.setDate(report.clock_ ? report.clock_() : QDateTime::currentDateTime());
    out_.page = report.page();
}

PreparedReport LayoutPass::run()
{
    startPage();
    for (const auto &band : report_.dataBands_)
        printData(*band);
    if (report_.summary_)
        printBand(*report_.summary_);
    finishPage();
    // Runs after the last footer is emitted, since its tokens need filling too and the total is
    // final only now.
    fillPageNumbers();
    return std::move(out_);
}

// Builds the drawables from the current rows and works out the band's real height without emitting
// anything, so a caller can measure first and decide about the page afterwards.
LayoutPass::Instance LayoutPass::measure(const Band &band) const
{
    Instance instance;
    instance.height = band.height();
    for (const auto &object : band.objects()) {
        if (!object->isVisible())
            continue;
        Piece piece;
        piece.object = object.get();
        piece.drawable = object->make(context_);
        piece.rect = object->rect();
        const Stretch stretch = object->stretch();
        if (stretch == Stretch::Content || stretch == Stretch::ContentThenBand)
            piece.rect.setHeight(qMax(piece.rect.height(), piece.drawable->contentHeight()));
        piece.splittable = object->canSplit() && !piece.drawable->breaks().isEmpty();
        piece.elastic = stretch == Stretch::BandHeight || stretch == Stretch::ContentThenBand;
        instance.pieces.push_back(std::move(piece));
    }
    // The order matters: content growth, then the shifts it causes, then the band height, and only
    // then the pieces that stretch to that height.
    shiftBelowGrownObjects(instance);
    for (const auto &piece : instance.pieces) {
        // Only a grown or moved piece raises the height; an object designed to stick out below its
        // band does not.
        if (piece.rect != piece.object->rect())
            instance.height = qMax(instance.height, piece.rect.bottom());
    }
    for (auto &piece : instance.pieces) {
        if (piece.elastic)
            piece.rect.setBottom(qMax(piece.rect.bottom(), instance.height));
    }
    return instance;
}

// An object under one that grew moves down by as much, so a label placed under
// a description stays under it however long the description gets.
void LayoutPass::shiftBelowGrownObjects(Instance &instance)
{
    std::vector<Piece *> order;
    for (auto &piece : instance.pieces)
        order.push_back(&piece);
    // Sorted by designed top, so the pieces above already have their final rects when a lower one
    // looks at them.
    std::stable_sort(order.begin(), order.end(), [](const Piece *a, const Piece *b) {
        return a->object->rect().top() < b->object->rect().top();
    });
    for (size_t i = 0; i < order.size(); ++i) {
        Piece &piece = *order[i];
        if (!piece.object->shiftsDown())
            continue;
        const QRectF designed = piece.object->rect();
        qreal shift = 0;
        for (size_t j = 0; j < i; ++j) {
            const Piece &above = *order[j];
            const QRectF a = above.object->rect();
            const bool overlaps = a.left() < designed.right() && designed.left() < a.right();
            // A text designed to end at 10 mm that grew to 25 moves a label designed at 12 down to
            // 27. above.rect includes its own shift, so moves carry on down a chain.
            if (overlaps && a.bottom() <= designed.top() + kEps)
                shift = qMax(shift, above.rect.bottom() - a.bottom());
        }
        piece.rect.translate(0, shift);
    }
}

void LayoutPass::printBand(const Band &band)
{
    if (!band.shouldPrint(context_))
        return;
    printMeasured(band, measure(band));
}

void LayoutPass::printMeasured(const Band &band, Instance instance)
{
    // The child is measured after its parent is placed and finds its own room, so the two may land
    // on different pages.
    place(std::move(instance), band.allowSplit());
    if (band.child())
        printBand(*band.child());
}

void LayoutPass::printData(const DataBand &band)
{
    RowSource *rows = nullptr;
    // Without a data set rows stays null and the loop below runs once.
    if (!band.dataSet().isEmpty()) {
        rows = context_.dataSet(band.dataSet());
        if (!rows)
            throw ReportError(QStringLiteral("Nieznany zbiór danych w wydruku: %1").arg(band.dataSet()));
        rows->first();
        if (rows->atEnd())
            return;
    }
    std::optional<Instance> firstRow;
    if (band.header()) {
        // Comes before the heading prints, because it may turn the page; the measured row is kept
        // so that it need not be built again.
        firstRow = keepHeadingWithFirstRow(*band.header(), band);
        printBand(*band.header());
    }
    do {
        if (firstRow) {
            printMeasured(band, std::move(*firstRow));
            firstRow.reset();
        } else {
            printBand(band);
        }
        // Details print before next(), while the context still reads this row; each one rewinds
        // its own data set.
        for (const auto &detail : band.details())
            printData(*detail);
        if (rows)
            rows->next();
    } while (rows && !rows->atEnd());
    if (band.footer())
        printBand(*band.footer());
}

// Each turn of the loop emits the whole instance and returns, moves on to a fresh page, or emits
// the part above a cut and continues with the rest.
void LayoutPass::place(Instance instance, bool allowSplit)
{
    for (;;) {
        const qreal room = bottom_ - y_;
        // Page headers and footers are emitted even when they do not fit: turning the page for
        // them could re-enter startPage() while it is still running.
        if (instance.height <= room + kEps || inPageFrame_) {
            for (const auto &piece : instance.pieces)
                emitPiece(piece, y_ + piece.rect.top(), piece.rect.height());
            y_ += instance.height;
            pageEmpty_ = false;
            return;
        }
        qreal cut = allowSplit ? findCut(instance, room) : 0;
        // Nothing can stay here, so a fresh page is tried; startPage() leaves pageEmpty_ true
        // there, which keeps this branch from repeating.
        if (cut <= kEps && !pageEmpty_) {
            startPage();
            continue;
        }
        if (cut <= kEps) {
            // Taller than an empty page and nothing to cut at: cut through
            // whatever is there rather than loop or drop it.
            if (!allowSplit || room <= kEps) {
                for (const auto &piece : instance.pieces)
                    emitPiece(piece, y_ + piece.rect.top(), piece.rect.height());
                y_ = bottom_;
                pageEmpty_ = false;
                return;
            }
            cut = room;
        }
        // A 100 mm band cut at 55, with a text from 10 to 90, prints the text's first 45 mm here.
        // The rest is 45 mm high, its text at 0 to 35 with from at 45.
        Instance rest;
        rest.height = instance.height - cut;
        for (const auto &piece : instance.pieces) {
            const QRectF r = piece.rect;
            if (r.bottom() <= cut + kEps) {
                emitPiece(piece, y_ + r.top(), r.height());
            } else if (r.top() >= cut - kEps) {
                Piece moved = piece;
                moved.rect.translate(0, -cut);
                rest.pieces.push_back(std::move(moved));
            } else {
                emitPiece(piece, y_ + r.top(), cut - r.top());
                Piece moved = piece;
                moved.from += cut - r.top();
                moved.rect = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
                rest.pieces.push_back(std::move(moved));
            }
        }
        pageEmpty_ = false;
        startPage();
        instance = std::move(rest);
    }
}

// A heading left alone at the foot of a page goes to the next page together
// with its first row (or the first lines of it, when the row may be cut).
std::optional<LayoutPass::Instance> LayoutPass::keepHeadingWithFirstRow(const Band &heading,
                                                                        const DataBand &band)
{
    // On an empty page a move would gain nothing. Without a value, printData() measures and prints
    // the row through printBand().
    if (pageEmpty_ || !heading.shouldPrint(context_) || !band.shouldPrint(context_))
        return std::nullopt;
    const qreal room = bottom_ - y_;
    const qreal headingHeight = measure(heading).height;
    Instance row = measure(band);
    qreal needed = row.height;
    if (band.allowSplit()) {
        // For a row that may be split, the smallest valid cut is the least that has to follow the
        // heading.
        const qreal cut = findCut(row, row.height, true);
        if (cut > kEps)
            needed = cut;
    }
    // With 20 mm left, a heading of 8 and a row of 15 need 23, so both move. A heading that does
    // not fit by itself is left to place().
    if (headingHeight <= room + kEps && headingHeight + needed > room + kEps)
        startPage();
    return row;
}

// Tries piece edges and text breaks as cuts, largest first or smallest first, and returns the
// first valid one within room, or 0 for none.
qreal LayoutPass::findCut(const Instance &instance, qreal room, bool smallest) const
{
    QVector<qreal> candidates;
    for (const auto &piece : instance.pieces) {
        candidates.append(piece.rect.top());
        candidates.append(piece.rect.bottom());
        if (piece.splittable) {
            // Breaks are offsets in the content: for a continued piece with top 0 and from 45, a
            // break at 50 means a cut at 5. Breaks already passed come out at or below zero and
            // are skipped.
            for (qreal b : piece.drawable->breaks())
                candidates.append(piece.rect.top() + b - piece.from);
        }
    }
    if (smallest)
        std::sort(candidates.begin(), candidates.end());
    else
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
    for (qreal cut : candidates) {
        if (cut > room + kEps || cut <= kEps)
            continue;
        if (validCut(instance, cut))
            return cut;
    }
    return 0;
}

bool LayoutPass::validCut(const Instance &instance, qreal cut) const
{
    for (const auto &piece : instance.pieces) {
        const QRectF r = piece.rect;
        if (r.bottom() <= cut + kEps || r.top() >= cut - kEps)
            continue;
        // A frame or fill stretched to the band is cut anywhere; its text only between lines.
        if (!piece.splittable) {
            if (piece.elastic)
                continue;
            return false;
        }
        // Back from a position in the band to an offset in the content, the reverse of the step in
        // findCut().
        const qreal local = cut - r.top() + piece.from;
        const auto breaks = piece.drawable->breaks();
        const bool atBreak =
            std::any_of(breaks.begin(), breaks.end(), [local](qreal b) { return qAbs(b - local) <= kEps; });
        // Below the content (a box taller than its text) any cut is fine.
        if (!atBreak && local < piece.drawable->contentHeight() - kEps)
            return false;
    }
    return true;
}

void LayoutPass::emitPiece(const Piece &piece, qreal top, qreal height)
{
    PreparedItem item;
    item.objectName = piece.object->name();
    // top is already a page position, as y_ starts at the top margin; the left edge still needs
    // its margin added.
    item.rectMm = QRectF(report_.page_.marginsMm.left() + piece.rect.left(), top, piece.rect.width(), height);
    item.from = piece.from;
    item.to = piece.from + height;
    item.printable = piece.object->isPrintable();
    item.drawable = piece.drawable;
    out_.pages.last().items.append(std::move(item));
}

void LayoutPass::startPage()
{
    // The footer of the page being left goes first, since emitPiece() writes to the last page in
    // the list.
    if (!out_.pages.isEmpty())
        finishPage();
    out_.pages.append(PreparedPage{});
    pageEmpty_ = true;
    const PageSetup &page = report_.page_;
    y_ = page.marginsMm.top();
    bottom_ = page.sizeMm.height() - page.marginsMm.bottom();
    // Room is reserved by visibility alone; the footer's print condition is asked later, in
    // finishPage().
    if (report_.pageFooter_ && report_.pageFooter_->isVisible())
        bottom_ -= report_.pageFooter_->height();

    const qsizetype index = out_.pages.size();
    const bool first = index == 1;
    bool titled = false;
    if (first && report_.title_) {
        // The title may be taller than one page; it then flows like any band,
        // and the page it spills onto has had its headers already.
        printBand(*report_.title_);
        titled = true;
        if (out_.pages.size() != index)
            return;
    }
    inPageFrame_ = true;
    if (report_.pageHeader_ && (!first || report_.pageHeader_->printOnFirstPage()))
        printBand(*report_.pageHeader_);
    if (report_.columnHeader_)
        printBand(*report_.columnHeader_);
    inPageFrame_ = false;
    // Headers cleared the flag through place(). Unless it is set again, a band too tall for any
    // page would keep turning pages. After a title it stays false, so a band that does not fit
    // below can still move on.
    pageEmpty_ = !titled;
}

void LayoutPass::finishPage()
{
    if (!report_.pageFooter_)
        return;
    const PageSetup &page = report_.page_;
    const qreal saved = y_;
    // place() works from y_, so it is borrowed for the footer's fixed spot above the bottom margin
    // and then put back.
    y_ = page.sizeMm.height() - page.marginsMm.bottom() - report_.pageFooter_->height();
    inPageFrame_ = true;
    printBand(*report_.pageFooter_);
    inPageFrame_ = false;
    y_ = saved;
}

void LayoutPass::fillPageNumbers()
{
    const int total = out_.pageCount();
    for (int p = 0; p < total; ++p) {
        for (auto &item : out_.pages[p].items) {
            if (item.drawable && item.drawable->hasPageTokens()) {
                // Drawables are const, so the item gets a new one; a null answer leaves the old
                // one in place.
                auto filled = item.drawable->withPageNumbers(p + 1, total);
                if (filled)
                    item.drawable = std::move(filled);
            }
        }
    }
}

} // namespace kalvora::report
