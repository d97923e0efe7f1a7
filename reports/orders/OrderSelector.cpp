/*
 * Builds the table that drives the order report selector: the tree of kinds, the filters each kind
 * shows and the hooks for load, reset and run. Each tree row ends in a number that is a key of
 * sets(); that set holds six show flags and a function that fills and captions the controls. One
 * combo box serves in turn for salesmen, statuses and manufacturers, so reset restores neutral
 * captions and each set states what it needs. The run hook hands over to runOrderKind, which
 * relies on the same control names and tree keys, so a renamed key must change in both places.
 */
#include "reports/orders/OrderSelector.h"

#include "core/Globals.h"
#include "reports/orders/OrderRun.h"

namespace reports::orders {

using selector::BoxKind;
using selector::FilterSet;
using selector::SelectorModel;
using selector::SelectorSpec;
using selector::TreeNode;

namespace {

const QString kSalesmen = QStringLiteral("SELECT DISTINCT EmpID, EmpFName FROM tblEmployeeMaster ORDER BY EmpFName");
const QString kManufacturers = QStringLiteral("SELECT MnfID, MnfCode FROM tblManufacturers ORDER BY MnfCode");
const QString kCategories = QStringLiteral("SELECT CategoryID, Category FROM tblCategories ORDER BY Category");
const QStringList kAgeing = {"45", "30", "15", "8", "Rest", "Credit"};

// The reset hook hides both controls, so a set that uses the list must show them again, with a
// caption for what the list holds this time.
void showSalesManBox(SelectorModel& m, const QString& caption)
{
    m.setVisible("lblSalesStaff", true);
    m.setVisible("cboSalesMan", true);
    m.setCaption("lblSalesStaff", caption);
}

void salesmen(SelectorModel& m)
{
    m.fillList("cboSalesMan", kSalesmen);
    m.addAll("cboSalesMan", "<ALL>", true);
    showSalesManBox(m, "SalesMan:");
}

void statuses(SelectorModel& m)
{
    // runOrderKind depends on both the order and the wording of these entries: the status kinds
    // compare the index, the pending kinds compare the text.
    m.setEntries("cboSalesMan", {"<All>", "Pending", "Cleared"}, 0);
    showSalesManBox(m, "Status");
}

// The box of a kind that shows it starts empty, with nothing chosen.
void box(SelectorModel& m, const QString& caption)
{
    m.setCaption("lblitem", caption);
    m.boxText.clear();
    m.boxTag = "-1";
}

// The six flags stand in the order of the spec's groups. In set 1, for example, N, Y, Y, N, N, Y
// shows the dates, the item box and the salesman list, and leaves out the other three.
std::map<int, FilterSet> sets()
{
    const bool Y = true, N = false;
    std::map<int, FilterSet> s;
    s[1] = {{N, Y, Y, N, N, Y}, [](SelectorModel& m) { box(m, "Customer"); salesmen(m); }};
    s[2] = {{N, Y, Y, N, N, Y}, [](SelectorModel& m) { box(m, "Item Name"); salesmen(m); }};
    // The last flag is off here and in set 4, yet the list still appears, because statuses shows
    // it through showSalesManBox.
    s[3] = {{N, Y, N, N, N, N}, statuses};
    s[4] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { box(m, "Item Name"); statuses(m); }};
    s[5] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { box(m, "Customer"); }};
    s[6] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { box(m, "Item Name"); }};
    // The order form and price lists: no dates; manufacturer and category.
    s[7] = {{N, N, N, N, N, N}, [](SelectorModel& m) {
                m.setVisible("fraReportType", true);
                // runOrderForm reads the manufacturer's id from cboSalesMan and the category's
                // from cboVchType, so these two lists cannot be swapped without changing it.
                m.fillList("cboSalesMan", kManufacturers);
                m.addAll("cboSalesMan", "<ALL>", true);
                showSalesManBox(m, "Manufacturer:");
                m.fillList("cboVchType", kCategories);
                m.addAll("cboVchType", "<ALL>", true);
                m.setVisible("cboVchType", true);
                m.setVisible("LBLvCHtYPE", true);
                m.setCaption("LBLvCHtYPE", "Category:");
            }};
    return s;
}

// Each row gives the parent's key, its own key, a caption and the filter set. The groups carry 0,
// which has no entry in sets(). The word Purchase in the parent's key is what makes runOrderKind
// treat a kind as a purchase list.
std::vector<TreeNode> tree()
{
    const QString S = "Sales Order Reports", P = "Purchase Order Reports";
    return {
        {"", S, "", 0},
        {S, "Sales Order DayBook Detail Customer", "Order DayBook Customer wise", 1},
        {S, "Sales Order Item wise", "Item wise", 2},
        {S, "Sales Order Status Wise Pending", "Sales Order Status Wise", 3},
        {S, "Sales Order Item Wise Pending", "", 4},
        {S, "SALES ORDER FORM", "", 7},
        {S, "PRICELIST", "", 7},
        {S, "PriceListForCustomers", "", 7},
        {"", P, "", 0},
        {P, "Purchase Order DayBook Detail Customer", "Order DayBook Customer wise", 5},
        {P, "Purchase Order Item wise", "Item wise", 6},
        {P, "Purchase Order Status Wise Pending", "Purchase Order Status Wise", 3},
        {P, "Purchase Order Item Wise Pending", "", 4},
    };
}

SelectorSpec makeSpec()
{
    SelectorSpec s;
    s.formName = "frmOrderReport";
    s.caption = "Order Report";
    s.openRight = "Order Reports";
    // The position of a group is the position of its flag in every FilterSet and in the reset
    // hook's SetFilterVisibility call, so a group inserted here shifts them all.
    s.groups = {{"cboVchType"},
                {"dtpFrom", "LBLfrom", "dtpTo", "lblTO"},
                {"lblitem", "txtItem"},
                {"lstSelect", "lblSeelectList"},
                {"LBLvCHtYPE"},
                {"lblSalesStaff", "cboSalesMan"}};
    s.tree = tree();
    s.sets = sets();
    s.boxKinds.insert("Sales Order DayBook Detail Customer", BoxKind::Customer);
    for (const char* k : {"Sales Order Item wise", "Sales Order Item Wise Pending", "Purchase Order Item Wise Pending"})
        s.boxKinds.insert(k, BoxKind::Item);
    s.itemPickerTag = "ORDER";
    s.lists = {"cboVchType", "cboSalesMan"};
    s.listLabels = {{"cboVchType", "LBLvCHtYPE"}, {"cboSalesMan", "lblSalesStaff"}};
    s.labelCaptions = {{"lblitem", "Customer"},        {"LBLvCHtYPE", "VchType:"},
                       {"lblSalesStaff", "&Sales Man:"}, {"lblSeelectList", "Ageing:"},
                       {"LBLfrom", "&From:"},           {"lblTO", "&To:"},
                       {"chkDosPrint", "DOS Print"}};
    s.checks = {"chkDosPrint"};
    s.hiddenAtDesign = {"cboSalesMan", "lblSalesStaff", "chkDosPrint", "fraReportType"};
    s.load = [](SelectorModel& m) {
        m.setEntries("cboVchType", {"<All Vouchers>"}, 0);
        // Clearing first keeps a repeated load from adding the six ageing entries twice.
        m.ticks.clear();
        for (const QString& t : kAgeing) m.ticks.push_back({t, false});
        m.chooseKind(m.firstKind());
        m.tickAgeing();
    };
    s.reset = [](SelectorModel& m) {
        m.setVisible("chkDosPrint", false);
        m.setCaption("chkDosPrint", "Summary/Detail");
        m.setEnabled("dtpFrom", true);
        m.setVisible("lblSalesStaff", false);
        m.setVisible("cboSalesMan", false);
        m.setCaption("lblSalesStaff", "SalesMan:");
        // Undoes the "Category:" caption that set 7 puts on this label.
        m.setCaption("LBLvCHtYPE", "VchType:");
        m.setVisible("fraReportType", false);
        m.boxText.clear();
        m.boxTag = "-1";
        m.SetFilterVisibility({false, true, false, false, false, false});
    };
    s.run = [](const selector::SelectorState& st, const db::Database& db) {
        // The administrator flag is read on each run, because the spec itself is built once and
        // would otherwise keep the value of the first login.
        return runOrderKind(st, db, gLogin().gBlnAdmin);
    };
    return s;
}

} // namespace

const SelectorSpec& orderSelectorSpec()
{
    // Built on the first call and shared from then on; callers may keep pointers into it, as
    // runOrderKind does with its tree node.
    static const SelectorSpec spec = makeSpec();
    return spec;
}

// The same four keys stand in kStatusKinds and kPendingKinds of the run. A key added only there
// would skip the window's check of typed text.
bool readsStatus(const QString& key)
{
    return key == "Sales Order Status Wise Pending" || key == "Purchase Order Status Wise Pending" ||
           key == "Sales Order Item Wise Pending" || key == "Purchase Order Item Wise Pending";
}

} // namespace reports::orders
