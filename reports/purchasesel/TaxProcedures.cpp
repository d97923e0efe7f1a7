// The purchase kinds that the report window's own procedures draw: the
// supplier's ledger, the GST split-ups (by bill, by date, by date for a
// category, by HSN code), the tax statement by rate and the suppliers'
// party-wise tax statement.

#include "reports/TaxStatements.h"
#include "reports/purchasesel/PurchaseRun.h"
#include "reportwindow/Statements.h"

namespace reports::purchasesel {

using namespace selector;

namespace {

// Wraps a drawing call for later: nothing is drawn here, the call runs once a ReportState exists.
// The Ctx is a local of runPurchaseKind and gone by then, so the lambdas passed in capture copies
// and not the Ctx itself.
RunOutput procedure(std::function<void(ReportState&)> call, bool ownWindow = false)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.ownWindow = ownWindow;
    r.procedure.call = std::move(call);
    return r;
}

// A ledger needs one account, so a tag id of 0 ends in a message and not in a report over no
// account.
RunOutput supplierLedger(const Ctx& c)
{
    if (c.st.tagId() == 0) return RunOutput::refuse("Select a Customer");
    const qint64 id = c.st.tagId();
    const QDate from = c.st.from, to = c.st.to;
    const QString name = c.st.boxText;
    return procedure([id, from, to, name](ReportState& s) {
        // The captured name is const inside the lambda; this copy gives FillLedger a string of its
        // own on each run.
        QString alias = name;
        reportwindow::FillLedger(s, id, from, to, alias, false, {});
    });
}

// Shares its drawing routine with the sales side; the purchase flag is what turns it to purchase
// bills.
RunOutput taxSplitDayBook(const Ctx& c)
{
    TaxSplitArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.gstType = Filter::gstType(c.gstType());
    a.caption = "Tax Split-Up Purchase Day Book FOR THE DATE \r\nFROM " + c.from + " TO " + c.to;
    a.displayType = c.displayType;
    a.purchase = true;
    return procedure([a](ReportState& s) { FillTaxSplitWiseSales(s, a); }, true);
}

// Holds what both date-wise split-ups have in common. The callers still add a caption, and only
// the category one sets a category.
PurchaseTaxSplitArgs dateSplit(const Ctx& c)
{
    PurchaseTaxSplitArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.gstType = Filter::gstType(c.gstType());
    a.displayType = c.displayType;
    return a;
}

RunOutput taxSplitDateWise(const Ctx& c)
{
    PurchaseTaxSplitArgs a = dateSplit(c);
    a.caption = "TAX SPLIT-UP OF PURCHASE FOR THE DATE \r\nFROM " + c.from + " TO " + c.to;
    return procedure([a](ReportState& s) { FillTaxSplitDateWisePurchase(s, a); }, true);
}

RunOutput taxSplitDateCategory(const Ctx& c)
{
    // No category chosen counts as "<All>".
    const ListChoice cat = c.st.list("cboCategory");
    // Index 0 is "<All>" and a negative index is no choice, so just a visible list with index 1 or
    // more restricts. With index 3 the entry's id and text are used; with index -1, or a hidden
    // list at index 2, the id is 0 and the caption says "<All>".
    const bool one = cat.visible && cat.index > 0;
    PurchaseTaxSplitArgs a = dateSplit(c);
    a.caption = "Purchase Tax Split Date ";
    a.category = Filter::category(one ? cat.id : 0);
    a.categoryText = " Category : " + (one || cat.index == 0 ? cat.text : QStringLiteral("<All>"));
    return procedure([a](ReportState& s) { FillTaxSplitDateWisePurchase(s, a); });
}

RunOutput purchaseTaxStatement(const Ctx& c)
{
    PurchaseTaxArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.gstType = Filter::gstType(c.gstType());
    a.caption = "Purchase Tax Statement From : " + c.from + " To : " + c.to + " " + c.shownText("cboVchType");
    return procedure([a](ReportState& s) { PurchaseTaxStatement(s, a); });
}

RunOutput taxSplitHsn(const Ctx& c)
{
    HsnArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.purchase = true;
    a.gstType = Filter::gstType(c.gstType());
    // The date type has to be passed on explicitly, since the drawing routine sees only these
    // arguments and not the Ctx.
    a.dateColumn = Filter::purchaseDateColumn(c.byStockDate);
    a.caption = "TAX SPLIT-UP OF Purchase with Bill No FOR THE DATE \r\nFROM " + c.from + " TO " + c.to + "  " +
                c.shownText("cboVchType");
    return procedure([a](ReportState& s) { FillTaxSplitHSNCODE(s, a); });
}

RunOutput supplierPartyTax(const Ctx& c)
{
    CustomerTaxArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.purchase = true;
    // Unlike the ledger, this report does not refuse a missing supplier: a tag id of 0 or below
    // goes on as 0.
    a.party = Filter::party(c.st.tagId() > 0 ? c.st.tagId() : 0);
    a.gstType = Filter::gstType(c.gstType());
    a.caption = "Purchase Tax Report Supplier " + c.st.boxText + " Tax Mode " + c.shownText("cboVchType");
    return procedure([a](ReportState& s) { CustomerTax(s, a); });
}

} // namespace

// Compares whole keys, case included. This group is asked last, so a key it answers with nullopt
// ends as an empty run in runPurchaseKind.
std::optional<RunOutput> runTaxProcedures(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "Supplier Ledger") return supplierLedger(c);
    if (k == "TaxSplitDayBook") return taxSplitDayBook(c);
    if (k == "TaxSplitDateWise") return taxSplitDateWise(c);
    if (k == "TaxSplitDateCategory") return taxSplitDateCategory(c);
    if (k == "Purchase Tax Statement") return purchaseTaxStatement(c);
    if (k == "Tax Split HSN Wise") return taxSplitHsn(c);
    if (k == "Supplier Tax Statement") return supplierPartyTax(c);
    return std::nullopt;
}

} // namespace reports::purchasesel
