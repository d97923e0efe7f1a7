#pragma once
// "Sales Report": the sales report selector. Day books, item, category,
// manufacturer, marketing-company, area and salesman analyses, customer
// analyses, ageing and the sales tax reports, each with the filters it reads.

#include "reports/selector/SelectorWindow.h"

namespace reports::sales {

class frmSalesReport : public selector::SelectorWindow {
    Q_OBJECT
public:
    explicit frmSalesReport(QWidget* parent = nullptr);
};

} // namespace reports::sales
