#pragma once
// The tax statements and sales analyses drawn into the report window's grid.
// Each is called as Filter.h describes: the report window's state and a
// struct of typed arguments. All statements of a report are read before the
// grid is drawn; a failing one shows its text and leaves only the headings.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// Date-wise and invoice-wise GST splits of sales (and purchases for the
// invoice-wise split).
struct TaxSplitArgs {
    QDate from{}, to{};
    Filter kinds{};             // Filter::salesKinds (sales only)
    Filter taxMode{};           // Filter::taxMode; none: the bills under GST
    Filter gstType{};           // Filter::gstType
    QString caption{};
    QString displayType{};
    bool purchase = false;    // invoice-wise split: the purchase bills
    bool includeFreeTaxable = false;   // the selector's box; changes nothing
};
// One row per bill date, one column group per GST rate.
void FillTaxSplitDateWiseSales(ReportState& s, const TaxSplitArgs& a);
// One row per bill, one column group per GST rate of the period.
void FillTaxSplitWiseSales(ReportState& s, const TaxSplitArgs& a);

// Date-wise GST split of purchases (the bills under GST), optionally for one
// item category.
struct PurchaseTaxSplitArgs {
    QDate from{}, to{};
    Filter gstType{};           // Filter::gstType
    Filter category{};          // Filter::category
    QString categoryText{};     // shown after the caption; when set, the bill-level columns hide
    QString caption{};
    QString displayType{};
};
void FillTaxSplitDateWisePurchase(ReportState& s, const PurchaseTaxSplitArgs& a);

// HSN-code split and HSN-code summary, of sales or of purchases.
struct HsnArgs {
    QDate from{}, to{};
    Filter kinds{};                                  // Filter::salesKinds (sales only)
    // Every bill under GST: GST bills, exports and SEZ supplies without tax.
    Filter taxMode = Filter::gstBills();
    Filter gstType{};
    bool purchase = false;
    Filter dateColumn{};                             // Filter::purchaseDateColumn (purchases)
    QString caption{};
    bool perItem = false;                          // summary: one row per item
};
// One row per HSN code and line rate, under that rate's column group.
void FillTaxSplitHSNCODE(ReportState& s, const HsnArgs& a);
// Taxable value, tax, flood cess and cess per HSN code (or per item), with a
// total row.
void FillTaxSplitHSNCODESummary(ReportState& s, const HsnArgs& a);

// Purchase lines of the bills under GST by GST rate and item, with a total
// under each rate.
struct PurchaseTaxArgs {
    QDate from{}, to{};
    Filter gstType{};
    QString caption{};
};
void PurchaseTaxStatement(ReportState& s, const PurchaseTaxArgs& a);

// Party-wise tax statement: per party its bills with medicine and
// non-medicine values, the non-medicine lines' taxable value and tax per rate,
// total tax and bill amount; a total per party and a grand total.
struct CustomerTaxArgs {
    QDate from{}, to{};
    Filter taxMode{};           // Filter::taxMode (sales)
    Filter kinds{};             // Filter::salesKinds (sales only)
    Filter party{};             // Filter::party
    bool summary = false;     // bill rows folded away
    bool purchase = false;    // suppliers and their purchase bills
    QString caption{};
    Filter gstType{};           // Filter::gstType (the purchase selector's list)
};
void CustomerTax(ReportState& s, const CustomerTaxArgs& a);

// Date-wise tax split of one item category by the lines' tax percentage.
struct CategorySplitArgs {
    QDate from{}, to{};
    Filter kinds{};             // Filter::salesKinds (sales only)
    Filter taxMode{};
    bool purchase = false;
    Filter category{};          // Filter::category
    QString caption{};
};
void FillTaxSplitCategoryWise(ReportState& s, const CategorySplitArgs& a);

} // namespace reports
