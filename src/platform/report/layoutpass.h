// The layout pass: walks a report's bands over its data sets and fills pages,
// growing bands with their content and cutting them between pages.
#pragma once

#include "platform/report/context.h"
#include "platform/report/prepared.h"

#include <optional>
#include <vector>

namespace kalvora::report
{

class Band;
class DataBand;
class ReportObject;
class Report;

class LayoutPass
{
public:
    explicit LayoutPass(const Report &report);
    PreparedReport run();

private:
    struct Piece {
        const ReportObject *object = nullptr;
        DrawablePtr drawable;
        QRectF rect; // within the band
        qreal from = 0;
        bool splittable = false;
        bool elastic = false; // stretched to the band: may be cut anywhere
    };
    struct Instance {
        qreal height = 0;
        std::vector<Piece> pieces;
    };

    Instance measure(const Band &band) const;
    static void shiftBelowGrownObjects(Instance &instance);
    void printBand(const Band &band);
    // Places a band already measured for the current rows (the first row, measured with its heading).
    void printMeasured(const Band &band, Instance instance);
    void printData(const DataBand &band);
    void place(Instance instance, bool allowSplit);
    // Answers the first row as it measured it, so that it is not laid out a second time.
    std::optional<Instance> keepHeadingWithFirstRow(const Band &heading, const DataBand &band);
    // The deepest cut that fits the room, or with smallest the first one.
    qreal findCut(const Instance &instance, qreal room, bool smallest = false) const;
    bool validCut(const Instance &instance, qreal cut) const;
    void emitPiece(const Piece &piece, qreal top, qreal height);
    void startPage();
    void finishPage();
    void fillPageNumbers();

    const Report &report_;
    Context context_;
    PreparedReport out_;
    qreal y_ = 0;
    qreal bottom_ = 0;
    bool pageEmpty_ = true;
    bool inPageFrame_ = false;
};

} // namespace kalvora::report
