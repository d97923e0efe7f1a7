#pragma once
// The sales analyses, the daily sales sheet, the supplier purchase day book
// and the VAT statement, called as Filter.h describes.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// Per manufacturer: cash and credit sales, returns and net sales.
struct MfgSalesArgs {
    QDate from{}, to{};
    Filter kinds{};             // Filter::salesKinds
    QString displayType{};
};
void FillManufacturersMOPWiseSales(ReportState& s, const MfgSalesArgs& a);

// Per manufacturer: the period's sales and one column per calendar month.
struct MonthlyArgs {
    QDate from{}, to{};
};
void SalesMonthlyAnalysisMfgWise(ReportState& s, const MonthlyArgs& a);

// The bills of the period, the cash and bank vouchers and the cash position.
struct SalesSheetArgs {
    QDate from{}, to{};
};
void FillSalesCashFlow(ReportState& s, const SalesSheetArgs& a);

// One supplier's purchase bills, each with a folded block of its items.
struct SupplierDayBookArgs {
    qint64 ledgerId = 0;
    QDate from{}, to{};
    QString caption{};
};
void PurchaseDayBookDetailSupplier(ReportState& s, const SupplierDayBookArgs& a);

// The VAT bills of the period with the tax collected, paid and payable.
struct VatArgs {
    QDate from{}, to{};
    Filter kinds{};             // Filter::salesKinds, or none
};
void VatStatement(ReportState& s, const VatArgs& a);

} // namespace reports
