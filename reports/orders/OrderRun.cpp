/*
 * Turns the state of the order selector into a RunOutput: a refusal, nothing, a deferred call that
 * fills the report window, or whatever runOrderForm returns. The key is first looked up in the
 * selector's tree, so a kind has to stand there before its branch here can be reached, and its
 * parent group decides between sales and purchase. Filters are copied into an argument struct that
 * the returned call captures by value, so the call does not depend on the selector state still
 * being alive.
 */
#include "reports/orders/OrderRun.h"

#include "reports/OrderLists.h"
#include "reports/orders/OrderSelector.h"

namespace reports::orders {

using namespace selector;

namespace {

const QString kStatusKinds[] = {"Sales Order Status Wise Pending", "Purchase Order Status Wise Pending"};
const QString kPendingKinds[] = {"Sales Order Item Wise Pending", "Purchase Order Item Wise Pending"};

RunOutput procedure(std::function<void(ReportState&)> call)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.procedure.call = std::move(call);
    r.ownWindow = false;   // one shared report window: a new list replaces the last
    return r;
}

bool isOneOf(const QString& key, const QString (&keys)[2]) { return key == keys[0] || key == keys[1]; }

} // namespace

RunOutput runOrderKind(const SelectorState& st, const db::Database& db, bool admin)
{
    if (!admin) return RunOutput::refuse("User Permission Denied", ui::Icon::Critical);
    const TreeNode* node = nullptr;
    // The pointer stays valid after the loop because orderSelectorSpec returns a reference to a
    // static object.
    for (const TreeNode& n : orderSelectorSpec().tree)
        if (n.key == st.key) node = &n;
    // A group node (or none) runs nothing.
    if (!node || node->parent.isEmpty()) return RunOutput::nothing();
    const Ctx c(st, db);
    const QString& key = c.key;
    if (key == "SALES ORDER FORM" || key == "PRICELIST" || key == "PriceListForCustomers") return runOrderForm(c);

    const purchase::OrderKind kind =
        node->parent.contains("Purchase") ? purchase::OrderKind::Purchase : purchase::OrderKind::Sales;
    const QString title = st.nodeText;
    const bool boxBlank = st.boxText.trimmed().isEmpty();
    // Zero and negative ids all become -1, the value the pending summary also passes for a blank
    // box.
    const qint64 tag = st.tagId() > 0 ? st.tagId() : -1;
    // One combo box holds statuses for some kinds and salesmen for others, so it is read both ways
    // here and each branch uses the reading that fits its kind.
    const ListChoice status = st.list("cboSalesMan");
    // The salesman list counts only where the kind shows it.
    const auto salesman = c.chosen("cboSalesMan");
    const QString salesmanText = c.shownText("cboSalesMan");

    OrderListArgs a;
    a.from = st.from;
    a.to = st.to;
    a.criteria = title;
    a.kind = kind;
    a.displayType = c.displayType;

    if (key == "Sales Order DayBook Detail Customer" || key == "Purchase Order DayBook Detail Customer") {
        // The purchase day book lists every supplier and salesman.
        if (kind == purchase::OrderKind::Sales) {
            if (!boxBlank) {
                a.party = tag;
                a.partyText = st.boxText;
            }
            a.salesMan = salesman ? salesman->id : 0;
            a.salesManName = salesmanText;
        }
        return procedure([a](ReportState& s) { CustomerWiseOrderList(s, a); });
    }
    if (key == "Sales Order Item wise" || key == "Purchase Order Item wise") {
        if (!boxBlank) {
            a.item = tag;
            a.itemText = st.boxText;
        }
        a.salesMan = salesman ? salesman->id : 0;
        a.salesManName = salesmanText;
        return procedure([a](ReportState& s) { ItemWiseOrderList(s, a); });
    }
    if (isOneOf(key, kStatusKinds) || isOneOf(key, kPendingKinds)) {
        if (status.index < 0 || status.count == 0) return RunOutput::refuse("Please select a status");
        if (isOneOf(key, kStatusKinds)) {
            a.criteria = title + " " + status.text;
            // The index follows the entry order set by statuses() in the selector: 0 is <All>, 1
            // is Pending and 2 is Cleared, which maps to Processed. Reordering that list would
            // silently change the filter.
            a.status = status.index == 2 ? OrderStatus::Processed
                       : status.index == 1 ? OrderStatus::Pending
                                           : OrderStatus::All;
            return procedure([a](ReportState& s) { CustomerWiseOrderList(s, a); });
        }
        OrderSummaryArgs b;
        b.from = st.from;
        b.to = st.to;
        b.criteria = title;
        b.kind = kind;
        b.item = boxBlank ? -1 : tag;
        // Here the entry's text decides, not its index, so renaming Pending or Cleared in the list
        // would drop this through to All.
        b.balance = status.text == "Pending"   ? LineBalance::Pending
                    : status.text == "Cleared" ? LineBalance::Cleared
                                               : LineBalance::All;
        b.displayType = c.displayType;
        return procedure([b](ReportState& s) { SalesmanItemWiseOrderList(s, b); });
    }
    return RunOutput::nothing();
}

} // namespace reports::orders
