// The report preview a window embeds: one prepared page at a time, zoomed to
// show the whole page, with buttons to move between pages.
#pragma once

#include "platform/report/prepared.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace kalvora::report
{

class PageView;

class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    // Shows the first page of the new pages.
    void setReport(PreparedReport report);
    const PreparedReport &report() const { return report_; }

    int currentPage() const { return current_; } // 0-based
    void setCurrentPage(int index);

signals:
    void currentPageChanged(int index);

protected:
    // Page Up / Page Down, Home / End move between pages.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateControls();

    PreparedReport report_;
    int current_ = 0;
    PageView *view_;
    QToolButton *first_;
    QToolButton *previous_;
    QToolButton *next_;
    QToolButton *last_;
    QLabel *pageLabel_;
};

} // namespace kalvora::report
