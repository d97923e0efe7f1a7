#pragma once
// "Order Report": the order report selector. Sales and purchase orders by
// party, item, status and balance; the order form and the price lists on
// plain paper or in the report window. Show is for administrators.

#include "reports/selector/SelectorWindow.h"

class QGroupBox;
class QRadioButton;

namespace reports::orders {

class frmOrderReport : public selector::SelectorWindow {
    Q_OBJECT
public:
    explicit frmOrderReport(QWidget* parent = nullptr);
    // Show: a status typed that is no entry of the list is refused here,
    // before the frame would take the list's first entry.
    void Show();

private:
    void kindShown();

    QGroupBox* fraReportType;
    QRadioButton *optPainPaper, *optExcel;
};

} // namespace reports::orders
