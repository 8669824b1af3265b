/*
 * Shows one page of a prepared report at a time and steps through the pages by button or key. Both
 * routes end in setCurrentPage, which clamps the index, hands it to PageView, refreshes the
 * controls and emits currentPageChanged; setReport does the same for the first page of a new
 * report. PageView holds a pointer to the widget's own report_ member, not a copy, so new pages
 * must be stored there before it is told to show them. Painting follows later, in the paint event
 * that update() requests.
 */
#include "platform/report/previewwidget.h"

#include "platform/report/render.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalvora::report
{

// Paints the page scaled to fit the widget whole, on a grey desk.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(120, 120);
    }

    // Hides QWidget::show() and keeps only the pointer, so the report must stay alive for as long
    // as this view may repaint.
    void show(const PreparedReport *report, int index)
    {
        report_ = report;
        index_ = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!report_)
            return;
        const QSizeF pageMm = report_->page.sizeMm;
        if (pageMm.isEmpty())
            return;
        const qreal margin = 8;
        // The smaller ratio lets the whole page fit: a 210 x 297 page in a 436 x 907 widget gets
        // min(420 / 210, 891 / 297) = 2 pixels per millimetre.
        const qreal scale =
            qMin((width() - 2 * margin) / pageMm.width(), (height() - 2 * margin) / pageMm.height());
        if (scale <= 0)
            return;
        const QSizeF sheet = pageMm * scale;
        const QPointF origin((width() - sheet.width()) / 2, (height() - sheet.height()) / 2);
        painter.fillRect(QRectF(origin, sheet), Qt::white);
        // An empty report still comes with index 0, so it ends here with a blank sheet drawn.
        if (index_ < 0 || index_ >= report_->pageCount())
            return;
        // Translating before scaling keeps the origin in pixels; from then on one unit is a
        // millimetre, as the item rectangles need.
        painter.translate(origin);
        painter.scale(scale, scale);
        painter.setClipRect(QRectF(QPointF(0, 0), pageMm));
        paintPage(painter, report_->pages[index_], Target::Screen);
    }

private:
    const PreparedReport *report_ = nullptr;
    int index_ = 0;
};

namespace
{

QToolButton *pageButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent)
{
    view_ = new PageView(this);
    first_ = pageButton(this, QStringLiteral("firstPage"), QStringLiteral("|<"), tr("Pierwsza strona"));
    previous_ =
        pageButton(this, QStringLiteral("previousPage"), QStringLiteral("<"), tr("Poprzednia strona"));
    next_ = pageButton(this, QStringLiteral("nextPage"), QStringLiteral(">"), tr("Następna strona"));
    last_ = pageButton(this, QStringLiteral("lastPage"), QStringLiteral(">|"), tr("Ostatnia strona"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(first_);
    bar->addWidget(previous_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    // Lets the widget take the focus by click or Tab, so that the page keys can reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    connect(first_, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { setCurrentPage(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { setCurrentPage(current_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { setCurrentPage(report_.pageCount() - 1); });
    // Needs the label and the buttons to exist already; with no report yet, it disables all four
    // buttons.
    updateControls();
}

void PreviewWidget::setReport(PreparedReport report)
{
    report_ = std::move(report);
    current_ = 0;
    view_->show(&report_, current_);
    updateControls();
    // Emitted even if page 0 was current before, because the page now shown belongs to another
    // report.
    emit currentPageChanged(current_);
}

void PreviewWidget::setCurrentPage(int index)
{
    // Callers pass current_ - 1 or pageCount() - 1 unchecked and rely on this clamp: with 5 pages,
    // 5 becomes 4 and -1 becomes 0. The inner qMax keeps the upper bound at 0 for an empty report.
    index = qBound(0, index, qMax(0, report_.pageCount() - 1));
    if (index == current_)
        return;
    current_ = index;
    view_->show(&report_, current_);
    updateControls();
    emit currentPageChanged(current_);
}

void PreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(current_ + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentPage(current_ - 1);
        break;
    case Qt::Key_Home:
        setCurrentPage(0);
        break;
    case Qt::Key_End:
        setCurrentPage(report_.pageCount() - 1);
        break;
    default:
        // The base class decides what happens to other keys, so this branch returns before
        // accept().
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PreviewWidget::updateControls()
{
    const int count = report_.pageCount();
    // The label counts from 1, so index 0 of 5 pages reads "1 / 5"; it is blank for an empty
    // report.
    pageLabel_->setText(count ? QStringLiteral("%1 / %2").arg(current_ + 1).arg(count) : QString());
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < count);
    last_->setEnabled(current_ + 1 < count);
}

} // namespace kalvora::report
