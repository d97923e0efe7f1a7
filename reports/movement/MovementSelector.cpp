/*
 * Builds the table that drives the stock movement selector. Each tree node names its parent, its
 * key, an optional label and a filter set number; the number leads to an entry of sets(), which
 * says which control groups show and adjusts captions or lists. The load and reset functions put
 * the model into its starting state, and Show hands the state to runMovementKind, which picks the
 * report by key. The keys therefore have to agree between the tree, the box kinds and that
 * function.
 */
#include "reports/movement/MovementSelector.h"

#include "reports/movement/MovementRun.h"

namespace reports::movement {

using selector::BoxKind;
using selector::FilterSet;
using selector::SelectorModel;
using selector::SelectorSpec;
using selector::TreeNode;

namespace {

const QString kCategories = QStringLiteral("SELECT DISTINCT CategoryID, Category FROM tblCategories ORDER BY Category");
const QStringList kAgeing = {"45", "30", "15", "8", "Rest", "Credit"};

std::map<int, FilterSet> sets()
{
    // The five flags follow the order of the spec's groups: category list, dates, item box, ageing
    // list, list label. Group headings use number 0, which has no set here.
    const bool Y = true, N = false;
    std::map<int, FilterSet> s;
    // Dates only.
    s[1] = {{N, Y, N, N, N}, nullptr};
    // A party's notes.
    s[2] = {{N, Y, Y, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Party:"); }};
    // "Item Wise": the categories, "<All>" first.
    s[3] = {{Y, Y, N, N, N}, [](SelectorModel& m) {
                m.fillList("cboVchType", kCategories);
                m.addAll("cboVchType", "<All>", true);
                m.setCaption("LBLvCHtYPE", "Category:");
                // The label's own flag is off in this set, so it is shown here by hand.
                m.setVisible("LBLvCHtYPE", true);
            }};
    // The note item summaries: one item, or every item with the box empty.
    s[4] = {{N, Y, Y, N, N}, [](SelectorModel& m) { m.setCaption("lblitem", "Item:"); }};
    return s;
}

std::vector<TreeNode> tree()
{
    const QString D = "Delivery Note Reports", R = "Receipt Note Reports", P = "Physical Stock Reports";
    return {
        {"", D, "", 0},
        {D, "Delivery Note DayBook", "", 1},
        {D, "Delivery Note Item", "", 1},
        {D, "Delivery Note PartyWise", "", 2},
        {D, "Delivery Note Item Summary", "", 4},
        {"", R, "", 0},
        {R, "Receipt Note DayBook", "", 1},
        {R, "Receipt Note Item", "", 1},
        {R, "Receipt Note PartyWise", "", 2},
        {R, "Receipt Note Item Summary", "", 4},
        {"", P, "", 0},
        {P, "Physical Stock DayBook", "", 1},
        {P, "Physical Stock Item", "Item Wise", 3},
    };
}

SelectorSpec makeSpec()
{
    SelectorSpec s;
    s.formName = "frmStockJournalReport";
    s.caption = "Stock Movement Report";
    s.openRight = "StockMovement Reports";
    s.groups = {{"cboVchType"},
                {"dtpFrom", "LBLfrom", "dtpTo", "lblTO"},
                {"lblitem", "txtItem"},
                {"lstSelect", "lblSeelectList"},
                {"LBLvCHtYPE"}};
    s.tree = tree();
    s.sets = sets();
    // The same text box picks a party for these kinds and an item for the next two, matching
    // filter sets 2 and 4.
    for (const char* k : {"Delivery Note PartyWise", "Receipt Note PartyWise"}) s.boxKinds.insert(k, BoxKind::Customer);
    for (const char* k : {"Delivery Note Item Summary", "Receipt Note Item Summary"}) s.boxKinds.insert(k, BoxKind::Item);
    s.itemPickerTag = "REPORT";
    s.lists = {"cboVchType", "cboSalesMan"};
    s.listLabels = {{"cboVchType", "LBLvCHtYPE"}, {"cboSalesMan", "lblSalesStaff"}};
    s.labelCaptions = {{"lblitem", "Party:"},          {"LBLvCHtYPE", "VchType:"},
                       {"lblSalesStaff", "&Sales Man:"}, {"lblSeelectList", "Ageing:"},
                       {"LBLfrom", "&From:"},           {"lblTO", "&To:"}};
    // The salesman controls belong to no filter group, so no set brings them back.
    s.hiddenAtDesign = {"cboSalesMan", "lblSalesStaff", "lstSelect", "lblSeelectList"};
    s.load = [](SelectorModel& m) {
        m.setEntries("cboVchType", {"<All Vouchers>"}, 0);
        m.ticks.clear();
        // The ticks are filled before a kind is chosen and before tickAgeing works on them.
        for (const QString& t : kAgeing) m.ticks.push_back({t, false});
        m.chooseKind(m.firstKind());
        m.tickAgeing();
    };
    s.reset = [](SelectorModel& m) {
        m.setEnabled("dtpFrom", true);
        m.setVisible("lblSalesStaff", false);
        m.setVisible("cboSalesMan", false);
        m.setCaption("lblSalesStaff", "SalesMan:");
        m.boxText.clear();
        // Text and tag are cleared together: a party's id left in the tag would otherwise be read
        // as an item id by the summaries.
        m.boxTag.clear();
        m.SetFilterVisibility({false, true, false, false, false});
    };
    s.run = runMovementKind;
    return s;
}

} // namespace

const SelectorSpec& movementSelectorSpec()
{
    static const SelectorSpec spec = makeSpec();
    return spec;
}

} // namespace reports::movement
