/*
 * Supplies the data that drives the purchase report window: a tree of report keys, the filter set
 * behind each tree entry, and the captions, lists and box kinds the controls take. A tree entry
 * carries a number, and sets() holds under that number which control groups show and what steps
 * fill them. makeSpec() joins both with the load steps and hands running over to runPurchaseKind,
 * which gets the chosen key and compares it as text. So a key is shared between the tree, the box
 * kinds here and the run functions, and has to be spelled alike in each.
 */
#include "reports/purchasesel/PurchaseSelector.h"

#include "reports/StockKinds.h"

namespace reports::purchasesel {

using selector::BoxKind;
using selector::FilterSet;
using selector::SelectorModel;
using selector::SelectorSpec;
using selector::TreeNode;

namespace {

// The constant 0 stands in the id column, so entries of this list differ by their text only and a
// reader has to use the text, as Ctx::gstType() does. Sorting by column 2 sorts by that text.
const QString kGstTypes = QStringLiteral("SELECT DISTINCT 0, GSTType FROM tblPurchase ORDER BY 2");
const QString kManufacturers = QStringLiteral("SELECT MnfID, MnfName FROM tblManufacturers ORDER BY MnfName");
const QString kCategories = QStringLiteral("SELECT CategoryID, Category FROM tblCategories ORDER BY Category");
// Has no ids either: the MarketedBy rows in kFamilies therefore compare by text, not by id.
const QString kMarketing = QStringLiteral("SELECT DISTINCT 0, Marketing FROM tblItemMaster ORDER BY 2");
const QString kCompositions = QStringLiteral("SELECT DISTINCT 0, Description FROM tblItemMaster ORDER BY 2");

// Used for the lists where "no restriction" is a valid choice. taxSplitDateCategory counts on
// "<All>" standing at index 0, with real categories from index 1 on.
void fillAll(SelectorModel& m, const QString& list, const QString& sql)
{
    m.fillList(list, sql);
    m.addAll(list, "<All>", true);
}

// The GST types of the purchase bills in the voucher-type box, "<All>" first.
void gstTypes(SelectorModel& m)
{
    // Shown by hand because sets 10 and 11 leave the flag of this control group off, yet still
    // need the list; for sets 9 and 13 the flag is on as well.
    m.setVisible("LBLvCHtYPE", true);
    m.setVisible("cboVchType", true);
    m.setCaption("LBLvCHtYPE", "Tax Type:");
    fillAll(m, "cboVchType", kGstTypes);
}

// Every kind with a filter set starts with an empty item box.
FilterSet set(std::vector<bool> flags, std::function<void(SelectorModel&)> steps = nullptr)
{
    // The steps are captured by value because the returned FilterSet outlives this call. The box
    // is emptied before they run, so a name picked for the previous kind does not carry over into
    // the next one, and a set without steps still gets this reset.
    return {std::move(flags), [steps](SelectorModel& m) {
                m.boxText.clear();
                m.boxTag = QStringLiteral("0");
                if (steps) steps(m);
            }};
}

// The map key is the number in the tree's last column. The four flags follow the order of the
// groups in makeSpec(): voucher type, period, item box, category. For example {N, Y, N, Y} of set
// 2 shows the dates and the category list and hides the other two.
std::map<int, FilterSet> sets()
{
    const bool Y = true, N = false;
    std::map<int, FilterSet> s;
    s[1] = set({N, Y, N, N});
    s[2] = set({N, Y, N, Y}, [](SelectorModel& m) {
        m.setCaption("lblCategory", "MfgName");
        m.fillList("cboCategory", kManufacturers);
    });
    s[3] = set({N, Y, Y, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Sup&plier"); });
    // The categories go into the voucher-type list here, not into cboCategory, so the kinds of
    // this set read their category from cboVchType. Sets 5 and 12 reuse the same list for
    // marketing companies and manufacturers.
    s[4] = set({Y, Y, N, N}, [](SelectorModel& m) {
        m.setCaption("LBLvCHtYPE", "Category");
        fillAll(m, "cboVchType", kCategories);
    });
    s[5] = set({Y, Y, N, N}, [](SelectorModel& m) {
        m.setCaption("LBLvCHtYPE", "MarketedBy");
        fillAll(m, "cboVchType", kMarketing);
    });
    s[6] = set({N, Y, N, Y}, [](SelectorModel& m) {
        m.setCaption("lblCategory", "Composition Wise:");
        m.fillList("cboCategory", kCompositions);
    });
    s[7] = set({N, Y, Y, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Item &Name"); });
    s[8] = set({N, Y, Y, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Su&ppllier:"); });
    s[9] = set({Y, Y, N, N}, gstTypes);
    // Needs two lists at once: the GST types occupy cboVchType, so the categories go into
    // cboCategory, where taxSplitDateCategory looks for them.
    s[10] = set({N, Y, N, Y}, [](SelectorModel& m) {
        gstTypes(m);
        fillAll(m, "cboCategory", kCategories);
    });
    s[11] = set({N, Y, N, N}, gstTypes);
    s[12] = set({Y, Y, N, N}, [](SelectorModel& m) {
        m.setCaption("LBLvCHtYPE", "Manufacturer:");
        fillAll(m, "cboVchType", kManufacturers);
    });
    // The suppliers' party-wise tax statement: the supplier box and the GST types.
    s[13] = set({Y, Y, Y, N}, [](SelectorModel& m) {
        m.setCaption("lblitem", "Sup&plier");
        gstTypes(m);
    });
    return s;
}

// Each row gives the parent's key, the entry's own key, a caption and the filter set's number; 0
// has no entry in sets(). The key, not the caption, selects the report. "SupplierTaxStatement" and
// "Supplier Tax Statement" differ by their spaces only, but are two reports: the first is a window
// query by bill, the second the party-wise procedure.
std::vector<TreeNode> tree()
{
    const QString P = "Purchase Reports", T = "Purchase Tax Reports";
    return {
        {"", P, "", 0},
        {P, "Purchase DayBook", "DayBook", 1},
        {P, "Purchase DayBook Mfg", "DayBook Manufacturer Wise", 2},
        {P, "DayBook Bills", "", 0},
        {P, "PresumptiveandExemptedPurchase", "", 1},
        {P, "Purchase Return DayBook", "", 1},
        {P, "Purchase Return DayBook Detail", "", 1},
        {P, "Purchase DayBook Detail", "DayBook Detail", 1},
        {P, "Purchase DayBook Detail Supplier", "DayBook Detail Supplier wise", 3},
        {P, "Purchase Category wise", "Category wise", 4},
        {P, "Category Wise Detail", "", 4},
        {P, "Purchase MarketedBy Summary", "MarketedBy Summary", 5},
        {P, "MarketedBy Detail", "", 5},
        {P, "Manufacturer Wise Detail", "", 12},
        {P, "Manufacturer Wise Summary", "", 12},
        {P, "Purchase Item wise", "Item wise", 7},
        {P, "Composition Wise Purchase Analysis", "", 6},
        {P, "Supplier Ledger", "", 8},
        {"", T, "", 0},
        {T, "GSTPurchase", "", 1},
        {T, "SupplierTaxStatement", "Supplier Tax Statement", 11},
        {T, "HSNCODE Wise Report", "", 1},
        {T, "TaxSplitDateWise", "Tax Split-Up of Purchase", 9},
        {T, "TaxSplitDayBook", "Tax Split-Up PurchaseDayBook", 9},
        {T, "TaxSplitDateCategory", "Tax Split-Up Category Wise", 10},
        {T, "Purchase Tax Statement", "", 11},
        {T, "Tax Split HSN Wise", "", 11},
        {T, "Supplier Tax Statement", "Party-wise Tax Statement", 13},
    };
}

SelectorSpec makeSpec()
{
    SelectorSpec s;
    s.formName = "frmPurchaseReport";
    s.caption = "Purchase Report";
    s.openRight = "Purchase Reports";
    // The order matters: the flags in sets() address these groups by position, so moving a group
    // means reordering the flags of all sets.
    s.groups = {{"LBLvCHtYPE", "cboVchType"},
                {"dtpFrom", "LBLfrom", "dtpTo", "lblTO"},
                {"lblitem", "txtItem"},
                {"lblCategory", "cboCategory"}};
    s.tree = tree();
    s.sets = sets();
    s.boxKinds.insert("Purchase Item wise", BoxKind::Item);
    for (const char* k : {"Purchase DayBook Detail Supplier", "Supplier Ledger", "Supplier Tax Statement"})
        s.boxKinds.insert(k, BoxKind::Supplier);
    s.itemPickerTag = "Sales";
    s.lists = {"cboVchType", "cboCategory", "cboDateType"};
    s.listLabels = {{"cboVchType", "LBLvCHtYPE"}, {"cboCategory", "lblCategory"}, {"cboDateType", "lblDateType"}};
    s.labelCaptions = {{"lblitem", "&ItemName:"},     {"LBLvCHtYPE", "&VoucherType:"},
                       {"lblCategory", "&Category:"}, {"lblDateType", "&Date Type:"},
                       {"LBLfrom", "&From:"},         {"lblTO", "&To:"}};
    s.hiddenAtDesign = {"cboCategory", "lblCategory", "lstSelect", "lblSeelectList"};
    // The kind is chosen last, because its filter set may recaption or refill the lists prepared
    // above it.
    s.load = [](SelectorModel& m) {
        m.clearList("cboVchType");
        m.fillList("cboVchType", kinds::ledgerKindsList());
        m.addAll("cboVchType", "<All Vouchers>", true);
        // Ctx reads this list by index: 0 means the invoice date and anything else the stock date,
        // so the two entries cannot trade places.
        m.setEntries("cboDateType", {"Invoice Date", "Stock Date"}, 0);
        m.chooseKind(m.firstKind());
    };
    // No reset steps: a kind without a filter set leaves the window as it is.
    s.run = runPurchaseKind;
    return s;
}

} // namespace

const SelectorSpec& purchaseSelectorSpec()
{
    // Built on the first call and kept until the program ends, so the window may hold on to the
    // reference.
    static const SelectorSpec spec = makeSpec();
    return spec;
}

} // namespace reports::purchasesel
