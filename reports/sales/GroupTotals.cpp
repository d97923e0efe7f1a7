// Sales totals by category, marketing company and manufacturer, with their
// items, the free goods given, and the manufacturer analyses.

#include "reports/Analyses.h"
#include "reports/sales/SalesRun.h"

namespace reports::sales {

using namespace selector;

namespace {

const QString kSums = QStringLiteral("SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS \"Free\", AVG(si.Rate) AS \"Rate\", "
                                     "SUM(si.Amount) AS \"Amount\"");
// Queries built on this use the aliases si, i and s. The inner joins drop a line whose item or
// bill is not found, and the closing space lets a further JOIN or WHERE follow directly.
const QString kFrom = QStringLiteral(" FROM tblSalesItem si JOIN tblItemMaster i ON i.ItemID = si.ItemId "
                                     "JOIN tblSales s ON s.InvId = si.InvID ");

// One row serves both the summary and the detail of a group. The strings are spliced into the SQL
// as they stand, so they must stay fixed text; only the user's choice is bound as a value.
struct Group {
    const char* summaryKey;
    const char* detailKey;
    const char* column;        // the group's column
    const char* heading;       // its heading
    const char* join;          // the group's table
    const char* idColumn;      // the chosen entry's condition ("" : by text)
};

// The marketing company is a column of the item itself, so that row has no join and no id and is
// matched by text. The functions below compare these keys and headings as literals, so renaming
// one here changes titles, widths or sorting there.
const Group kGroups[] = {
    {"Category wise Summary", "Category wise detail", "c.Category", "Category",
     "JOIN tblCategories c ON c.CategoryID = i.CategoryID ", "c.CategoryID"},
    {"MarketedBy Summary", "Marketed wise detail", "i.Marketing", "MarketedBy", "", ""},
    {"Manufacturer wise Summary", "Manufacturer wise detail", "m.MnfName", "Manufacturer",
     "JOIN tblManufacturers m ON m.MnfID = i.mnfID ", "m.MnfID"},
};

// Narrows the query to the entry chosen in the list; with none chosen it adds nothing and all
// groups are reported. The lead is " WHERE " where the query has no condition yet, as in
// summary(), while detail() relies on the default.
void addGroup(const Ctx& c, Query& q, const Group& g, const QString& lead = QStringLiteral(" AND "))
{
    auto chosen = c.chosen("cboSelect");
    if (!chosen) return;
    if (*g.idColumn) q.add(lead + g.idColumn + " = ?", {chosen->id});
    else q.add(lead + g.column + " = ?", {chosen->text});
}

// Tests the summary key for details too, so the flag only changes the MarketedBy label. A row
// added to kGroups without a case of its own would get the manufacturer title.
QString groupTitle(const Ctx& c, const Group& g, bool detail)
{
    const QString text = c.st.list("cboSelect").text;
    const QString k = g.summaryKey;
    if (k == "Category wise Summary")
        return "CATEGORY SALES OF 'CATEGORY : " + text + "' FOR A PERIOD FROM " + c.from + " TO " + c.to;
    if (k == "MarketedBy Summary")
        return QString(detail ? "MarketedBy : " : "Marketed By : ") + text + "' FOR A PERIOD FROM " + c.from + " TO " + c.to;
    return "MANUFACTURER SALES OF 'MANUFACTURER : " + text + "' FOR A PERIOD\r\nFROM " + c.from + " TO " + c.to;
}

// Totals in two levels: the inner query g gives one row per item, and the outer one adds those
// rows up by group. Items with 5 and 7 sold in one category give 12. With an entry chosen the
// outer grouping switches to the item name, so items sharing a name fall into one row.
RunOutput summary(const Ctx& c, const Group& g)
{
    // A chosen group lists its items instead of the groups.
    const bool one = c.chosen("cboSelect").has_value();
    const QString col = one ? QStringLiteral("i.ItemName") : QString(g.column);
    Query q;
    q.add("SELECT " + col + " AS \"" + (one ? "ItemName" : g.heading) + "\", SUM(g.Qty) AS \"Qty\", SUM(g.Free) AS "
          "\"Free\", " + kRateAverage + " AS \"Rate\", SUM(g.Amount) AS \"Amount\" FROM ");
    addItemTotals(c, q);
    // The group's table is joined through i, so it has to follow the item master. Cancelled bills,
    // voucher kinds and dates are already filtered inside g, which leaves the outer query without
    // a WHERE until a group is chosen.
    q.add(QString(" JOIN tblItemMaster i ON i.ItemID = g.ItemId ") + g.join);
    addGroup(c, q, g, QStringLiteral(" WHERE "));
    q.add(" GROUP BY " + col + " ORDER BY " + col);
    const bool mnf = QString(g.summaryKey) == "Manufacturer wise Summary";
    const QString head = QString(mnf ? "<" : "") + (one ? "ItemName" : g.heading) + "|>Qty|>Free|>Rate|>Amount";
    const QList<double> w = mnf ? QList<double>{4500, 2000, 2000, 2000, 2000, 0}
                                : QList<double>{3500, 1500, 1500, 1500, 1500, 0};
    return windowQuery(c, q, groupTitle(c, g, false), c.displayType, {headings(head), sums({1, 2, 3, 4}), widths(w, false)});
}

// Groups the sale lines directly instead of going through per-item totals, so the rate is a plain
// average per line: 10 pieces at 5 and 1 piece at 7 show 6.
RunOutput detail(const Ctx& c, const Group& g)
{
    Query q;
    q.add(QString("SELECT ") + g.column + " AS \"" + g.heading + "\", i.ItemCode AS \"ItemCode\", i.ItemName AS "
          "\"ItemName\", " + kSums + kFrom + g.join + "WHERE s.Cancelled = 0");
    addGroup(c, q, g);
    q.add(c.vt, "s");
    const bool mnf = QString(g.summaryKey) == "Manufacturer wise Summary";
    q.add(" AND " + c.between("s.InvDate") + " GROUP BY " + g.column + ", i.ItemCode, i.ItemName ORDER BY " + g.column +
              (mnf ? ", i.ItemName" : ", i.ItemCode"),
          c.period());
    const QString first = QString(g.heading) == "Category" ? "Cagtegory" : g.heading;
    // Positions count from 0: three name columns come first, so the sums start at 3.
    std::vector<GridStep> shape = {headings("<" + first + "|<ItemCode|<ItemName|>Qty|>Free|>Rate|>Amount"),
                                   sums({3, 4, 5, 6}), widths({2500, 2500, 2500, 1500, 1500, 1500, 1500, 0}, false)};
    if (!mnf) shape.push_back(mergeColumn0());
    return windowQuery(c, q, groupTitle(c, g, true), c.displayType, std::move(shape));
}

// Lists single sale lines without grouping, so an item given free on two bills shows twice. The
// test for more than 0 also drops lines where the free quantity is null.
RunOutput manufacturerFree(const Ctx& c)
{
    Query q;
    q.add("SELECT s.InvNo AS \"InvNo\", s.Party AS \"Party\", i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\", "
          "si.FREE AS \"Free\", si.Qty AS \"Qty\", si.Batch AS \"Batch\", si.expiry AS \"Expiry\"" + kFrom +
          "WHERE s.Cancelled = 0");
    if (auto m = c.chosen("cboSelect")) q.add(" AND i.mnfID = ?", {m->id});
    q.add(c.vt, "s");
    q.add(" AND " + c.between("s.InvDate") + " AND si.FREE > 0 ORDER BY s.Party, i.ItemCode, s.InvNo", c.period());
    return windowQuery(c, q, "MANUFACTURER FREE SALES CUSTOMERS  FOR A PERIOD\r\nFROM " + c.from + " TO " + c.to,
                       c.displayType,
                       {sums({4, 5}), headings("<InvoiceNo|<Party|<ItemCode|<ItemName|>Free|>Qty|<Batch|>Expiry"),
                        widths({2500, 2500, 2500, 1500, 1500, 1500, 1500, 1500}, false)});
}

// Prints a parent query of distinct items with a child query of their sale lines, linked by
// ItemId. Both take the same period, marketing and free-goods conditions; if one changed alone,
// items could appear without lines or lines without an item.
RunOutput freeValue(const Ctx& c)
{
    // Free goods valued at the line's MRP; cancelled bills give nothing.
    auto marketing = [&](Query& q) {
        if (auto m = c.chosen("cboSelect")) q.add(" AND i.Marketing = ?", {m->text});
    };
    Query parent;
    parent.add("SELECT DISTINCT i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\", i.mnfID AS \"MnfID\", "
               "si.ItemId AS \"ItemId\"" + kFrom + "WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
               c.period());
    marketing(parent);
    parent.add(" AND si.FREE > 0 ORDER BY 1");
    Query child;
    child.add("SELECT l.LAliasName AS \"LAliasName\", l.LName AS \"LName\", s.InvDate AS \"InvDate\", s.InvNo AS "
              "\"InvNo\", si.ItemId AS \"ItemId\", si.Qty AS \"Qty\", si.Batch AS \"Batch\", si.Rate AS \"Rate\", "
              "si.MRP AS \"MRP\", si.FREE * si.MRP AS \"Amount\", si.FREE AS \"Free\"" + kFrom +
              "JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
              c.period());
    marketing(child);
    child.add(" AND si.FREE > 0 ORDER BY s.InvDate, s.InvNo");
    RunOutput r = printed(c, "rptmanufacturerWiseFreeCustomers", parent,
                          " Free Value Report Party Marketed Wise  FOR A PERIOD\r\n FROM " + c.from + " TO " + c.to + " " +
                              c.shownText("cboSelect"),
                          2);
    r.printed.command = "dePurchase.manufacturerWiseFree";
    printing::report::ChildQuery ch;
    ch.name = "cmdPartyDetails";
    ch.sql = child.sql;
    ch.values = child.params;
    // ItemId must stay in both select lists, since the link names it on each side.
    ch.parentColumns = {"ItemId"};
    ch.childColumns = {"ItemId"};
    r.printed.children << ch;
    return r;
}

} // namespace

std::optional<RunOutput> runGroupTotals(const Ctx& c)
{
    const QString& k = c.key;
    for (const Group& g : kGroups) {
        if (k == QLatin1String(g.summaryKey)) return summary(c, g);
        if (k == QLatin1String(g.detailKey)) return detail(c, g);
    }
    if (k == "Manufacturer wise Free") return manufacturerFree(c);
    if (k == "FreeValue Report Party Marketed Wise") return freeValue(c);
    if (k == "Manufacturer wise Monthly Analysis") {
        MonthlyArgs a{c.st.from, c.st.to};
        RunOutput r;
        r.kind = RunOutput::Kind::Procedure;
        r.ownWindow = false;
        // The arguments are captured by value because the call is stored in the result and may run
        // after the context is gone.
        r.procedure.call = [a](ReportState& s) { SalesMonthlyAnalysisMfgWise(s, a); };
        return r;
    }
    if (k == "Manufacturer MOP wise detail") {
        MfgSalesArgs a{c.st.from, c.st.to, c.vt, c.displayType};
        RunOutput r;
        r.kind = RunOutput::Kind::Procedure;
        r.procedure.call = [a](ReportState& s) { FillManufacturersMOPWiseSales(s, a); };
        return r;
    }
    return std::nullopt;
}

} // namespace reports::sales
