/*
 * Builds the one table from which the sales report window works. tree() names the report kinds and
 * gives each the number of a filter set, and sets() holds under that number which control groups
 * show and a step that relabels and refills them. The few list boxes are lent from kind to kind:
 * areas, makers or payment modes may stand in a box named for something else. The reset step
 * therefore puts back captions, lists and ticks, and a set's own step has to fill what reset
 * leaves alone. makeSpec joins these parts with the load step and with runSalesKind, which
 * produces the output.
 */
#include "reports/sales/SalesSelector.h"

namespace reports::sales {

using selector::BoxKind;
using selector::FilterSet;
using selector::SelectorModel;
using selector::SelectorSpec;
using selector::TreeNode;

namespace {

// These texts have no key of their own, so each row carries the id 0 and only its text tells one
// choice from another. ORDER BY 2 sorts by that text.
const QString kVoucherKinds = QStringLiteral("SELECT DISTINCT 0, VchType FROM tblSales ORDER BY 2");
// The reset step fills the salesman box from this list, so it reads "code-name" there; the load
// step uses the list by name.
const QString kEmployeesByCode =
    QStringLiteral("SELECT EmpID, EmpCode || '-' || EmpFName FROM tblEmployeeMaster ORDER BY EmpCode, EmpFName");
const QString kEmployeesByName = QStringLiteral("SELECT EmpID, EmpFName FROM tblEmployeeMaster ORDER BY EmpFName");
// Ledgers without an area (none or empty) form one area, the empty one.
const QString kAreas = QStringLiteral("SELECT DISTINCT 0, COALESCE(Area, '') FROM tblLedger ORDER BY 2");
const QString kBatches = QStringLiteral("SELECT DISTINCT 0, Batch FROM tblSalesItem ORDER BY 2");
const QString kCategories = QStringLiteral("SELECT CategoryID, Category FROM tblCategories ORDER BY Category");
const QString kMarketing = QStringLiteral("SELECT DISTINCT 0, Marketing FROM tblItemMaster ORDER BY 2");
const QString kManufacturers = QStringLiteral("SELECT MnfID, MnfName FROM tblManufacturers ORDER BY MnfName");
const QString kTaxTypes = QStringLiteral("SELECT DISTINCT 0, TaxType FROM tblSales ORDER BY 2");
const QString kGstTypes = QStringLiteral("SELECT DISTINCT 0, GSTType FROM tblSales ORDER BY 2");
// The rate is both id and text. The tax reports read the text back as a number to compare it with
// TaxPer.
const QString kTaxRates = QStringLiteral("SELECT DISTINCT TaxPer, TaxPer FROM tblSalesItem ORDER BY 1");

// The rows of the ageing tick list, in the order shown. The load step and filter set 20 both build
// their ticks from it.
const QStringList kAgeing = {"45", "30", "15", "8", "Rest", "Credit"};

// Puts the "all" entry in after the fill. It ends up at index 0, which the run code counts on:
// customerTax, for one, filters only when the index is above 0.
void fillAll(SelectorModel& m, const QString& list, const QString& sql, const QString& all = "<ALL>")
{
    m.fillList(list, sql);
    m.addAll(list, all, true);
}

// Called by the load step and again by reset after the box was lent to the areas. The caption set
// here also ends that loan, since reset looks for "Area:" in it.
void voucherKinds(SelectorModel& m)
{
    m.fillList("cboVoucherType", kVoucherKinds);
    m.addAll("cboVoucherType", "<All Vouchers>", true);
    m.setCaption("lblVoucherType", "Voucher Type:");
}

// Turns the selection list into a fixed list of payment modes, with "All" at index 0. It needs no
// query, and the next set that shows the list fills it anew.
void paymentModes(SelectorModel& m)
{
    m.setCaption("lblSelect", "&MOP");
    m.setEntries("cboSelect", {"All", "Cash", "Credit"}, 0);
}

// Both controls are hidden at design and again by every reset, so each set that offers the GST
// type has to call this. The odd spelling LBLvCHtYPE is the control's key and must stay the same
// wherever it is used.
void gstTypeBox(SelectorModel& m)
{
    m.setVisible("LBLvCHtYPE", true);
    m.setVisible("cboVchType", true);
    m.setCaption("LBLvCHtYPE", "Gst Type:");
    fillAll(m, "cboVchType", kGstTypes);
}

// For kinds that are not split by voucher type. Reset shows both controls again, so no other set
// has to undo this.
void hideVoucherTypes(SelectorModel& m)
{
    m.setVisible("cboVoucherType", false);
    m.setVisible("lblVoucherType", false);
}

// Needed by sets whose first flag is N, such as 17 and 21, but which still use the selection list
// for a filter of their own.
void showSelect(SelectorModel& m)
{
    m.setVisible("cboSelect", true);
    m.setVisible("lblSelect", true);
}

// The six flags follow the order of the groups in makeSpec: selection list, dates, item box,
// ageing list, tax percent, salesman. So {Y, Y, N, N, Y, N} in set 15 shows the selection list,
// the dates and the tax percent box. The step beside the flags then gives the boxes their captions
// and contents; nullptr means there is nothing to change. Moving a group in makeSpec means moving
// its flag in every set here.
std::map<int, FilterSet> sets()
{
    const bool Y = true, N = false;
    std::map<int, FilterSet> s;
    // Only the dates show from the groups. The voucher type box belongs to no group, so it stays
    // as reset left it, visible.
    s[1] = {{N, Y, N, N, N, N}, nullptr};
    s[2] = {{N, Y, N, N, N, N}, hideVoucherTypes};
    s[3] = {{Y, Y, N, N, N, Y}, paymentModes};
    // Lends the salesman box to the areas. Reset gives it back by setting the caption "Salesman:"
    // and filling in the employees again.
    s[4] = {{Y, Y, N, N, N, Y}, [](SelectorModel& m) {
                m.setCaption("lblSalesMan", "Area:");
                // "<ALL>" first: an area filters only when one is chosen.
                fillAll(m, "cboSalesMan", kAreas);
                paymentModes(m);
            }};
    s[5] = {{Y, Y, N, N, N, N}, paymentModes};
    s[6] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Cust&omer"); }};
    // Set 6 without the voucher type box; "Customer Ledger" uses it.
    s[7] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) {
                m.setCaption("lblitem", "Cust&omer");
                hideVoucherTypes(m);
            }};
    s[8] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Sup&plier"); }};
    s[9] = {{N, Y, Y, N, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Item &Name"); }};
    s[10] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 fillAll(m, "cboSelect", kAreas);
                 m.setCaption("lblSelect", "&Area:");
             }};
    s[11] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 fillAll(m, "cboSelect", kBatches);
                 m.setCaption("lblSelect", "&Batch:");
             }};
    s[12] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblSelect", "Category");
                 fillAll(m, "cboSelect", kCategories);
             }};
    s[13] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblSelect", "MarketedBy");
                 fillAll(m, "cboSelect", kMarketing);
             }};
    s[14] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblSelect", "Manufacturer:");
                 fillAll(m, "cboSelect", kManufacturers);
             }};
    // Two boxes are lent at once: areas in the selection list, manufacturers in the tax percent
    // box. Reset restores the caption of the latter but not its entries, so every set with the
    // fifth flag on must fill cboTaxPercent itself, as 15, 16, 17, 22 and 25 do.
    s[15] = {{Y, Y, N, N, Y, N}, [](SelectorModel& m) {
                 fillAll(m, "cboSelect", kAreas);
                 m.setCaption("lblSelect", "&Area:");
                 m.setCaption("lblTaxPercent", "Manufacturer:");
                 fillAll(m, "cboTaxPercent", kManufacturers);
             }};
    s[16] = {{Y, Y, N, N, Y, N}, [](SelectorModel& m) {
                 fillAll(m, "cboSelect", kAreas);
                 m.setCaption("lblSelect", "&Area:");
                 m.setCaption("lblTaxPercent", "Category:");
                 fillAll(m, "cboTaxPercent", kCategories);
             }};
    // The first flag is N, so showSelect has to bring the selection list back before it offers the
    // manufacturers.
    s[17] = {{N, Y, Y, N, Y, N}, [](SelectorModel& m) {
                 m.setCaption("lblitem", "Cust&omer");
                 showSelect(m);
                 m.setCaption("lblSelect", "Manufacturer:");
                 fillAll(m, "cboSelect", kManufacturers);
                 m.setCaption("lblTaxPercent", "MarketedBy");
                 fillAll(m, "cboTaxPercent", kMarketing);
             }};
    // Here the voucher type box holds areas. Its caption "Area:" is the mark by which reset knows
    // to load the voucher kinds again, so changing this text without changing the test in reset
    // would leave areas under the next kind.
    s[18] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblSelect", "Salesman:");
                 fillAll(m, "cboSelect", kEmployeesByName);
                 fillAll(m, "cboVoucherType", kAreas);
                 m.setCaption("lblVoucherType", "Area:");
             }};
    // The from date is switched off until reset enables it. The salesman box is outside this set's
    // flags, so its label and box are shown by hand.
    s[19] = {{N, Y, N, N, N, N}, [](SelectorModel& m) {
                 m.setEnabled("dtpFrom", false);
                 m.setVisible("lblSalesMan", true);
                 m.setCaption("lblSalesMan", "Area:");
                 m.fillList("cboSalesMan", kAreas);
                 m.setVisible("cboSalesMan", true);
                 m.addAll("cboSalesMan", "<ALL>", false);
                 hideVoucherTypes(m);
             }};
    s[20] = {{N, Y, N, Y, N, N}, [](SelectorModel& m) {
                 // The list is rebuilt unticked before tickAgeing runs, so ticks set during an
                 // earlier visit do not carry over.
                 m.ticks.clear();
                 for (const QString& t : kAgeing) m.ticks.push_back({t, false});
                 m.tickAgeing();
                 m.setCaption("lblitem", "&Outstanding Days");
                 hideVoucherTypes(m);
             }};
    s[21] = {{N, Y, N, N, N, N}, [](SelectorModel& m) {
                 showSelect(m);
                 m.setCaption("lblSelect", "Tax Mode:");
                 fillAll(m, "cboSelect", kTaxTypes);
             }};
    // taxStatement reads this check box: ticked, it prints the rate groups without their items.
    s[22] = {{Y, Y, N, N, Y, N}, [](SelectorModel& m) {
                 fillAll(m, "cboTaxPercent", kTaxRates);
                 m.setVisible("chkDosPrint", true);
                 m.setCaption("chkDosPrint", "Summary/Detail");
                 gstTypeBox(m);
                 // The statement reads no selection list: the one the
                 // previous kind left is hidden, not offered.
                 m.setVisible("cboSelect", false);
                 m.setVisible("lblSelect", false);
             }};
    // The same check box now has another meaning: taxSplit passes it on as includeFreeTaxable.
    // Reset unticks it between kinds, so a tick for "Summary/Detail" cannot turn into this one.
    s[23] = {{Y, Y, N, N, N, N}, [](SelectorModel& m) {
                 showSelect(m);
                 m.setCaption("lblSelect", "Tax Mode:");
                 fillAll(m, "cboSelect", kTaxTypes);
                 m.setVisible("chkDosPrint", true);
                 m.setCaption("chkDosPrint", "Include FreeValue In Taxableamount");
                 gstTypeBox(m);
             }};
    s[24] = {{Y, Y, Y, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblitem", "Customer: ");
                 m.setCaption("lblSelect", "Tax:");
                 fillAll(m, "cboSelect", kTaxTypes);
                 gstTypeBox(m);
             }};
    // Lends the salesman box to the payment modes. detailTax compares the chosen text directly
    // with s.MOP, so "Cash" and "Credit" must be spelled as the table stores them.
    s[25] = {{Y, Y, N, N, Y, Y}, [](SelectorModel& m) {
                 fillAll(m, "cboTaxPercent", kTaxRates);
                 m.setCaption("lblSelect", "Tax:");
                 fillAll(m, "cboSelect", kTaxTypes);
                 m.setCaption("lblSalesMan", "MOP:");
                 m.setEntries("cboSalesMan", {"All", "Cash", "Credit"}, 0);
                 gstTypeBox(m);
             }};
    // The party-wise tax statement: the customer box and the "Tax:" list.
    s[26] = {{Y, Y, Y, N, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblitem", "Customer: ");
                 m.setCaption("lblSelect", "Tax:");
                 fillAll(m, "cboSelect", kTaxTypes);
             }};
    return s;
}

// Each row gives the parent's key, its own key, a display text that may be empty, and the number
// of its filter set. The run functions and boxKinds compare the key letter by letter, so a renamed
// key has to change there too, while the display text can change freely.
std::vector<TreeNode> tree()
{
    const QString S = "Sales Reports", C = "Customer Analysis", T = "Sales Tax Reports";
    // A parent stands before its children, but the children need not be together: "Ageing
    // Analysis" belongs to the sales group though it follows the customer rows. "Customer
    // Analysis" has the number 0, for which sets() holds no entry.
    return {
        {"", S, "", 1},
        {S, "Sales DayBook", "DayBook", 3},
        {S, "Sales DayBook Condensed", "DayBook Condensed Area Wise", 4},
        {S, "PresumptiveandExemptedSales", "Medicinal & NonMedicinal Sales", 1},
        {S, "Sales Return DayBook", "Sales Returns DayBook", 5},
        {S, "Sales Return DayBook Detail", "Sales Returns DayBook Detail", 5},
        {S, "Sales DayBook Detail Customer", "DayBook Customer wise", 6},
        {S, "Sales DayBook Detail Supplier", "DayBook Supplier wise", 8},
        {S, "Sales DayBook Detail Area", "DayBook Area wise", 10},
        {S, "Sales Item wise", "Item wise", 9},
        {S, "Sales Item wise Batch", "Item wise Batch", 9},
        {S, "Sales Item wise Summary", "Item wise Summary", 1},
        {S, "Sales Item wise Summary Free", "Item wise Summary Free", 1},
        {S, "Sales Item wise Summary Party", "Item wise Summary Party", 17},
        {S, "Sales Date wise Summary", "Date wise Sales Summary", 1},
        {S, "Sales DayBook Credit Note", "", 5},
        {S, "Category wise Summary", "", 12},
        {S, "Category wise detail", "", 12},
        {S, "MarketedBy Summary", "", 13},
        {S, "Marketed wise detail", "", 13},
        {S, "Manufacturer wise Summary", "", 14},
        {S, "Manufacturer wise detail", "", 14},
        {S, "Manufacturer wise Free", "", 14},
        {S, "Manufacturer wise Monthly Analysis", "", 2},
        {S, "FreeValue Report Party Marketed Wise", "", 13},
        {S, "Manufacturer MOP wise detail", "", 1},
        {S, "Manufacture Area Sales Report", "", 15},
        {S, "Manufacture Area Sales Customer Grouping Report", "", 15},
        {S, "Manufacture Area Sales Customer Grouping Summary", "", 15},
        {S, "Category Area sales Report", "", 16},
        {S, "Batch Sales Report", "", 11},
        {S, "Salesman", "", 18},
        {S, "Outstanding", "Outstanding Area wise", 19},
        {S, "Customer Ledger", "", 7},
        {"", C, "", 0},
        {C, "Top Customer", "", 1},
        {C, "Top Sales Staff", "", 1},
        {C, "InActive Customers", "", 1},
        {C, "Top selling Items of a Customer", "", 17},
        {C, "Low volume Customer NoOfBills", "", 1},
        {C, "Low volume Customer SalesValue", "", 1},
        {C, "High volume Customer NoOfBills", "", 1},
        {C, "High volume Customer SalesValue", "", 1},
        {S, "Ageing Analysis", "", 20},
        {"", T, "", 1},
        {T, "GST Sales", "", 21},
        {T, "Sales Customer-Item", "", 24},
        {T, "Sales DayBook Detail Tax", "", 25},
        {T, "TaxSplitDateWise", "Tax Split-Up of Sales", 23},
        {T, "TaxSplitSalesDayBook", "", 23},
        {T, "Sales Tax Statement", "", 22},
        {T, "Tax Per Wise", "", 23},
        {T, "Tax Split HSN Wise", "", 23},
        {T, "TaxSplit Summary with HSN", "", 23},
        {T, "TaxSplit Summary Item with HSN", "", 23},
        {T, "Sales Return DayBook GST", "Sales Returns DayBook GST", 5},
        {T, "Sales Return DayBook Detail GST", "Sales Returns DayBook Detail GST", 5},
        {T, "CustomerWiseTax", "Party-wise Tax Statement", 26},
    };
}

SelectorSpec makeSpec()
{
    SelectorSpec s;
    s.formName = "frmSalesReport";
    s.caption = "Sales Report";
    s.openRight = "Sales Reports";
    // The position of a group here is the position of its flag in every filter set.
    s.groups = {{"lblSelect", "cboSelect"},
                {"dtpFrom", "LBLfrom", "dtpTo", "lblTO"},
                {"lblitem", "txtItem"},
                {"lstSelect", "lblSeelectList"},
                {"lblTaxPercent", "cboTaxPercent"},
                {"lblSalesMan", "cboSalesMan"}};
    s.tree = tree();
    s.sets = sets();
    // The item box is one control for three uses, and this map says by key what it takes. Every
    // key listed has a filter set with the third flag on; otherwise the box would not show.
    for (const char* k : {"Sales Item wise", "Sales Item wise Batch"}) s.boxKinds.insert(k, BoxKind::Item);
    for (const char* k : {"Sales DayBook Detail Customer", "Customer Ledger", "Sales Customer-Item",
                          "Sales Item wise Summary Party", "Top selling Items of a Customer", "CustomerWiseTax"})
        s.boxKinds.insert(k, BoxKind::Customer);
    s.boxKinds.insert("Sales DayBook Detail Supplier", BoxKind::Supplier);
    s.itemPickerTag = "Sales";
    s.lists = {"cboSelect", "cboVoucherType", "cboVchType", "cboSalesMan", "cboTaxPercent"};
    s.listLabels = {{"cboSelect", "lblSelect"},
                    {"cboVoucherType", "lblVoucherType"},
                    {"cboVchType", "LBLvCHtYPE"},
                    {"cboSalesMan", "lblSalesMan"},
                    {"cboTaxPercent", "lblTaxPercent"}};
    s.labelCaptions = {{"lblitem", "&ItemName:"},       {"lblSelect", "&Select:"},
                       {"lblVoucherType", "&VoucherType:"}, {"LBLvCHtYPE", "&VoucherType:"},
                       {"lblSalesMan", "&Salesman:"},   {"lblTaxPercent", "&TaxPercent:"},
                       {"lblSeelectList", "Ageing:"},   {"LBLfrom", "&From:"},
                       {"lblTO", "&To:"},               {"chkDosPrint", "Summary / Detail"}};
    s.checks = {"chkDosPrint"};
    // These start hidden and appear only through a set's flags or its step.
    s.hiddenAtDesign = {"cboVchType", "LBLvCHtYPE", "cboSalesMan", "lblSalesMan", "chkDosPrint"};
    // Lists and ticks are filled before the first kind is chosen, because the choice may already
    // relabel or refill them. tickAgeing comes last, when the ticks exist.
    s.load = [](SelectorModel& m) {
        m.clearList("cboSelect");
        voucherKinds(m);
        m.fillList("cboSalesMan", kEmployeesByName);
        m.setVisible("lstSelect", false);
        m.setVisible("lblSeelectList", false);
        m.ticks.clear();
        for (const QString& t : kAgeing) m.ticks.push_back({t, false});
        m.chooseKind(m.firstKind());
        m.tickAgeing();
    };
    // Undoes what a filter set may have changed, so that one kind's captions, ticks and lent lists
    // do not show under the next. Contents of the selection and tax percent lists are left to the
    // sets.
    s.reset = [](SelectorModel& m) {
        m.setVisible("chkDosPrint", false);
        m.setCaption("chkDosPrint", "Summary/Detail");
        m.checks["chkDosPrint"] = false;
        m.setEnabled("dtpFrom", true);
        // Text and tag go together: the tag holds the id behind the text, and a customer's id left
        // here could be taken for an item's.
        m.boxText.clear();
        m.boxTag.clear();
        m.setVisible("LBLvCHtYPE", false);
        m.setVisible("cboVchType", false);
        m.setVisible("cboVoucherType", true);
        m.setVisible("lblVoucherType", true);
        m.setCaption("lblTaxPercent", "TaxPercent");
        m.setCaption("lblSalesMan", "Salesman:");
        m.fillList("cboSalesMan", kEmployeesByCode);
        m.addAll("cboSalesMan", "<All>", true);
        // "Salesman" lends the voucher-type box to the areas; every other
        // kind gets the voucher kinds back.
        if (m.caption("lblVoucherType") == "Area:") voucherKinds(m);
    };
    s.run = runSalesKind;
    return s;
}

} // namespace

// The spec is built on the first call and kept until the program ends, so callers may hold the
// reference. Since C++11 the language makes this first build happen once even with several
// threads.
const SelectorSpec& salesSelectorSpec()
{
    static const SelectorSpec spec = makeSpec();
    return spec;
}

} // namespace reports::sales
