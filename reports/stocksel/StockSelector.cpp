/*
 * Describes the stock report selector as data: a tree of report kinds, the filter boxes each kind
 * shows, and the steps for loading, resetting and running. Each tree row carries a key and the
 * number of a filter set; the set's flags show groups of controls, and its function fills and
 * labels the lists. The same few boxes serve different purposes from kind to kind, so what
 * cboVchType or cboMarket holds depends on the set last applied. The chosen key and filter state
 * go to runStockKind, which compares the key as text.
 */
#include "reports/stocksel/StockSelector.h"

#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/ui/Prompt.h"
#include "reports/StockKinds.h"
#include "reports/stocksel/StockRun.h"

namespace reports::stocksel {

using selector::BoxKind;
using selector::FilterSet;
using selector::SelectorModel;
using selector::SelectorSpec;
using selector::TreeNode;

namespace {

const QString kCategories = QStringLiteral("SELECT CategoryID, Category FROM tblCategories ORDER BY Category");
const QString kManufacturers = QStringLiteral("SELECT MnfID, MnfName FROM tblManufacturers ORDER BY MnfName");
const QString kManufacturerCodes =
    QStringLiteral("SELECT DISTINCT MnfID, MnfCode FROM tblManufacturers ORDER BY MnfCode");
// Each row has the constant 0 as its id, so only the text tells the entries apart, and a filter on
// this list has to compare names. ORDER BY 2 sorts by that text.
const QString kMarketing = QStringLiteral("SELECT DISTINCT 0, Marketing FROM tblItemMaster ORDER BY 2");
const QString kItemManufacturers = QStringLiteral("SELECT DISTINCT 0, Manufacturer FROM tblItemMaster ORDER BY 2");
const QString kAll = QStringLiteral("<ALL>");

// The manufacturer box stands in the item box's place with its own label.
void showManufacturers(SelectorModel& m, bool all)
{
    m.setCaption("lblitem", "Manufacturer:");
    m.fillList("cboSelect", kManufacturers);
    if (all) m.addAll("cboSelect", kAll, false);
    // The manufacturer box is in none of the control groups listed in makeSpec, so a set's flags
    // cannot show it. Set 9 has five N flags and still shows the box through this call.
    m.setVisible("cboSelect", true);
    m.setVisible("lblSelect", true);
}

void hideManufacturers(SelectorModel& m)
{
    m.setVisible("cboSelect", false);
    m.setVisible("lblSelect", false);
}

// Any value but 0 adds the "<ALL>" entry, and only 2 asks for it on top. The list is a parameter
// because some sets put the categories in cboMarket instead of cboVchType.
void categories(SelectorModel& m, const QString& list, int all)   // all: 0 none, 1 added, 2 on top
{
    m.fillList(list, kCategories);
    if (all) m.addAll(list, kAll, all == 2);
}

void marketing(SelectorModel& m)
{
    m.fillList("cboMarket", kMarketing);
    m.addAll("cboMarket", kAll, true);
}

// The five flags follow the order of the groups in makeSpec: the cboVchType list, the period, the
// item box, the cboMarket list and the purchase dates. Set 12, {Y, Y, N, Y, N}, thus shows both
// lists and the period but no item box. The optional function then fills the lists and sets the
// captions; nullptr means the flags are enough.
std::map<int, FilterSet> sets()
{
    const bool Y = true, N = false;
    std::map<int, FilterSet> s;
    s[1] = {{N, Y, N, N, N}, nullptr};
    s[2] = {{N, N, N, N, N}, nullptr};
    s[3] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                categories(m, "cboVchType", 0);
                m.setCaption("LBLvCHtYPE", "Categ&ory:");
            }};
    // Differs from set 3 only in choosing the first category at once, so the list does not wait
    // for a pick.
    s[4] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                categories(m, "cboVchType", 0);
                m.choose("cboVchType", 0);
                m.setCaption("LBLvCHtYPE", "Categ&ory:");
            }};
    // Here cboVchType holds manufacturer names taken from the item master, each with id 0, so the
    // choice is known by its text alone.
    s[5] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                m.fillList("cboVchType", kItemManufacturers);
                m.setCaption("LBLvCHtYPE", "M&anufacturer:");
            }};
    s[6] = {{N, Y, N, N, N}, [](SelectorModel& m) { showManufacturers(m, false); }};
    s[7] = {{N, Y, N, N, N}, [](SelectorModel& m) { showManufacturers(m, true); }};
    // Does the same as set 6 under its own number, so the kinds that point to one can change
    // without touching those that point to the other.
    s[8] = {{N, Y, N, N, N}, [](SelectorModel& m) { showManufacturers(m, false); }};
    s[9] = {{N, N, N, N, N}, [](SelectorModel& m) { showManufacturers(m, false); }};
    s[10] = {{N, Y, Y, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "&Items:"); }};
    s[11] = {{N, Y, Y, Y, N}, marketing};
    s[12] = {{Y, Y, N, Y, N}, [](SelectorModel& m) {
                 categories(m, "cboVchType", 0);
                 m.setCaption("LBLvCHtYPE", "Categ&ory:");
                 marketing(m);
             }};
    s[13] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                 categories(m, "cboVchType", 1);
                 m.setCaption("LBLvCHtYPE", "Categ&ory:");
             }};
    s[14] = {{N, Y, N, Y, N}, [](SelectorModel& m) {
                 m.setVisible("lblitem", false);
                 hideManufacturers(m);
                 marketing(m);
             }};
    s[15] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                 showManufacturers(m, true);
                 categories(m, "cboVchType", 2);
                 m.setCaption("LBLvCHtYPE", "Categ&ory:");
             }};
    s[16] = {{Y, Y, N, Y, N}, [](SelectorModel& m) {
                 marketing(m);
                 categories(m, "cboVchType", 2);
                 m.setCaption("LBLvCHtYPE", "Categ&ory:");
             }};
    s[17] = {{Y, Y, N, Y, N}, [](SelectorModel& m) {
                 showManufacturers(m, true);
                 categories(m, "cboVchType", 2);
                 m.setCaption("LBLvCHtYPE", "Categ&ory:");
                 marketing(m);
             }};
    // Two controls change their meaning here: cboMarket lists categories under a category label,
    // and ChkSelect2 becomes the option to ignore zero and negative stock. The reset step gives
    // the check box its "Refresh" caption back.
    s[18] = {{N, Y, N, Y, N}, [](SelectorModel& m) {
                 m.setCaption("ChkSelect2", "Ignore zero stock and negatives");
                 m.setCaption("LBLvCHtYPE", "M&anufacturer:");
                 categories(m, "cboMarket", 2);
                 m.setCaption("lblMarket", "Categ&ory:");
             }};
    s[19] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                 m.fillList("cboVchType", kManufacturerCodes);
                 m.addAll("cboVchType", kAll, true);
                 m.setCaption("LBLvCHtYPE", "M&anufacturer:");
             }};
    // The one set that shows the purchase-date range. As in set 19, cboVchType holds manufacturer
    // codes with "<ALL>" on top; cboMarket holds the categories.
    s[20] = {{Y, Y, N, Y, Y}, [](SelectorModel& m) {
                 m.fillList("cboVchType", kManufacturerCodes);
                 m.addAll("cboVchType", kAll, true);
                 m.setCaption("LBLvCHtYPE", "M&anufacturer:");
                 categories(m, "cboMarket", 2);
                 m.setCaption("lblMarket", "Categ&ory:");
             }};
    // The batch list starts empty because batches depend on the item, and fillBatchList fills it
    // once an item id is known. Clearing boxTag drops the id of an item picked earlier.
    s[21] = {{Y, Y, Y, N, N}, [](SelectorModel& m) {
                 m.setCaption("lblitem", "Item:");
                 m.setVisible("lblitem", true);
                 m.setCaption("LBLvCHtYPE", "Batch:");
                 hideManufacturers(m);
                 m.clearList("cboVchType");
                 m.boxTag.clear();
             }};
    return s;
}

// Each row gives the parent's key, its own key, a caption and the filter set number. Headings have
// an empty parent and number 0, which sets() does not define; the other rows need a number that
// exists there. The keys are more than labels: the run functions, boxKinds and takesBatches
// compare them as exact text, so a renamed key must change in all those places.
std::vector<TreeNode> tree()
{
    const QString S = "Stock Reports", V = "Stock Value Reports", SS = "StockSalesReports",
                  A = "Stock Analysis Reports", M = "Stock Movement Reports";
    return {
        {"", S, "Consolidated Stock Reports", 0},
        {S, "Stock Report All Items", "Consolidated Stock", 1},
        {S, "Stock Report Item Wise", "Item Wise", 10},
        {S, "Stock Report All Items With Hsncode", "All Items With Hsncode", 1},
        {S, "Stock Report Category Wise", "Category", 3},
        {S, "Stock Report Manufacturer Wise", "Manufacturer", 6},
        {S, "Stock Report MarketedBy", "MarketedBy", 11},
        {S, "Stock Report Free MarketedBy", "MarketedBy Free", 16},
        {S, "Stock Report Free MarketedBy Summary", "MarketedBy Free Summary", 16},
        {S, "Stock Report Free Manufacturer Wise", "Manufacturer Free", 15},
        {S, "Stock Report Free Manufacturer Summary", "Manufacturer Free Summary", 15},
        {S, "Stock Report Free Category Wise", "Category Free", 13},
        {S, "Stock Report Free Category Summary", "Category Free Summary", 13},
        {"", V, "", 0},
        {V, "Stock Report for Representatives", "", 7},
        {V, "Stock Report Excluding Free Qty", "", 7},
        {V, "Stock Report value All Items", "All Items", 1},
        {V, "Stock Report value All Items Excel", "All Items Excel", 1},
        {V, "Stock Report value TAX WISE Items Excel", "All Items Excel TAX WISE", 1},
        {V, "Stock Report value Item Wise", "Item Wise Stock Vs Purchase", 10},
        {V, "Stock Value Report Category Wise", "Category Wise", 3},
        {V, "Stock Report Supplier Wise", "Manufacturer", 7},
        {V, "Stock Value MarketedBy", "MarketedBy", 11},
        {V, "Stock Report Category Manufacturer", "Category Manufacturer", 4},
        {V, "Stock Value Manufacturer Category", "Manufacturer Category", 5},
        {V, "Stock Negative", "", 1},
        {"", SS, "Stock and Sales Report Value", 0},
        {SS, "QuantityAndValueManufacturer", "Quantity And Value Manufacturer", 17},
        {SS, "QuantityAndValueManufacturerSummary", "Quantity And Value Manufacturer Summary", 14},
        {SS, "QuantityAndValueCategory", "Quantity And Value Category", 12},
        {"", A, "", 0},
        {A, "Stock Expired", "", 1},
        {A, "Stock Expired Items", "", 18},
        {A, "Stock Expired Items Last Purchase", "", 18},
        {A, "Stock Expired Manufacturer", "", 8},
        {A, "Stock Reorder", "", 2},
        {A, "Stock Reorder Based on Sales", "", 1},
        {A, "Stock Reorder Manufacturer", "", 9},
        {A, "Stock Reorder Last Purchase", "", 1},
        {A, "Profitable Item", "", 1},
        {A, "Fast Moving Items", "", 19},
        {A, "Non-Moving Items", "", 19},
        {A, "Excess Stock based on Sales", "", 1},
        {A, "Non-Moving Items with Purchase Details", "", 19},
        {A, "StockBalance On Purchase Date", "", 1},
        {A, "Non-Moving Items with filter by Purch Date", "", 20},
        {A, "Product Ledger", "", 21},
        {A, "ItemBatchWiseMovement", "", 21},
        {"", M, "", 0},
        {M, "Physical Stock Daybook", "", 1},
        {M, "Opening Stock Daybook", "", 1},
    };
}

SelectorSpec makeSpec()
{
    SelectorSpec s;
    s.formName = "frmStockReport";
    s.caption = "Stock Report";
    s.openRight = "Stock Reports";
    // The order of these groups gives the visibility flags their meaning, both in sets() and in
    // the SetFilterVisibility calls below. Moving a group would shift the flags of each set.
    s.groups = {{"LBLvCHtYPE", "cboVchType"},
                {"dtpFrom", "LBLfrom", "dtpTo", "lblTO"},
                {"lblitem", "txtItem"},
                {"lblMarket", "cboMarket"},
                {"dtpPDateFrom", "lblPdateFrom", "dtpPDateTo", "lblPdateTo"}};
    s.tree = tree();
    s.sets = sets();
    // These keys must be spelled exactly as in tree(), or the kind would not be registered as one
    // that takes an item.
    for (const char* k : {"Stock Report Item Wise", "Stock Report value Item Wise", "Product Ledger",
                          "ItemBatchWiseMovement"})
        s.boxKinds.insert(k, BoxKind::Item);
    s.itemPickerTag = "Sales";
    s.lists = {"cboSelect", "cboVchType", "cboMarket"};
    s.listLabels = {{"cboSelect", "lblSelect"}, {"cboVchType", "LBLvCHtYPE"}, {"cboMarket", "lblMarket"}};
    s.labelCaptions = {{"lblitem", "&ItemName:"},      {"lblSelect", "Manufacturer:"},
                       {"LBLvCHtYPE", "&VoucherType:"}, {"lblMarket", "&MarketedBy:"},
                       {"LBLfrom", "&From:"},          {"lblTO", "&To:"},
                       {"ChkSelect2", "&Refresh"}};
    s.checks = {"ChkSelect2"};
    // Ctx reads the purchase-date range from the state under these same two names.
    s.datePickers = {"dtpPDateFrom", "dtpPDateTo"};
    s.listLabels.insert("dtpPDateFrom", "lblPdateFrom");
    s.listLabels.insert("dtpPDateTo", "lblPdateTo");
    s.labelCaptions.insert("lblPdateFrom", "&Pdate From:");
    s.labelCaptions.insert("lblPdateTo", "&Pdate To:");
    s.hiddenAtDesign = {"cboSelect", "lblSelect", "cboMarket", "lblMarket", "lstSelect", "lblSeelectList"};
    s.load = [](SelectorModel& m) {
        // The purchase dates take the period as it stands on entry, before m.from is moved to the
        // first stock movement further down.
        const QDate working = m.to;
        m.dates["dtpPDateFrom"] = m.from;
        m.dates["dtpPDateTo"] = working;
        m.checks["ChkSelect2"] = true;
        m.clearList("cboVchType");
        m.fillList("cboVchType", kinds::ledgerKindsList());
        m.addAll("cboVchType", "<All Vouchers>", true);
        // The period start is written after this choice because reset writes m.from too, and a
        // later reset would replace it with the start of the financial year.
        m.chooseKind("Stock Report All Items");
        // The period starts at the first stock movement (the working date
        // when there is none).
        const QVariant first = m.db().scalar("SELECT MIN(VchDate) FROM tblStockHistory");
        // MIN over an empty table gives null, which becomes an invalid date, and the period then
        // starts at the working date. If the earliest movement is on 5 March, it starts on 5
        // March.
        const QDate d = first.isNull() ? QDate() : db::toDate(first);
        m.from = d.isValid() ? d : working;
        m.SetFilterVisibility({false, true, false, false, false});
    };
    // Clears what one kind's set may leave behind, such as the manufacturer box, which set 6 shows
    // and set 1 has no step to hide.
    s.reset = [](SelectorModel& m) {
        hideManufacturers(m);
        m.SetFilterVisibility({false, false, false, false, false});
        // A box the kind does not show holds no item: its text and id go.
        m.boxText.clear();
        m.boxTag.clear();
        m.setEnabled("dtpFrom", true);
        // Without a valid financial year start, the period keeps the start it had.
        if (gLogin().gFyStartDate.isValid()) m.from = gLogin().gFyStartDate;
        m.setCaption("ChkSelect2", "Refresh");
    };
    s.run = runStockKind;
    return s;
}

} // namespace

// The spec is built on the first call and kept for the life of the program, so callers may hold
// the reference. Later calls return the same object.
const SelectorSpec& stockSelectorSpec()
{
    static const SelectorSpec spec = makeSpec();
    return spec;
}

// Both keys use set 21, the one that labels cboVchType as the batch list.
bool takesBatches(const QString& key) { return key == "Product Ledger" || key == "ItemBatchWiseMovement"; }

void fillBatchList(SelectorModel& m, qint64 itemId)
{
    // The item id is bound to the query's placeholder, and each entry carries StockId as its id
    // with the batch as its text. An item without stock rows leaves "<All Batch>" as the only
    // entry from this call.
    m.fillList("cboVchType", "SELECT StockId, Batch FROM VwStockQty WHERE ItemID = ? ORDER BY Batch", {itemId});
    m.addAll("cboVchType", "<All Batch>", true);
}

} // namespace reports::stocksel
