// The sales item and area line lists: one item's bills, item totals, and the
// sold lines filtered by batch, area, manufacturer, category, marketing
// company or party, some with party totals or sub-totals.

#include "reports/sales/SalesRun.h"

namespace reports::sales {

using namespace selector;

namespace {

// Needs an item picked: a tag of 0 ends in a refusal before any query is built. The batch form
// adds one column and goes to a grid window, while the plain form is printed.
RunOutput itemWise(const Ctx& c, bool batch)
{
    if (c.st.tagId() == 0) return RunOutput::refuse("Select an item");
    Query q;
    q.add(QString("SELECT s.InvDate AS \"InvDate\", s.Party AS \"Party\", s.Address AS \"Address\", s.InvNo AS \"InvNo\", ") +
          (batch ? "si.Batch AS \"Batch\", " : "") +
          "si.Qty AS \"Qty\", si.FREE AS \"Free\", si.Rate AS \"Rate\", si.Amount AS \"amount\" FROM tblSales s "
          "JOIN tblSalesItem si ON si.InvID = s.InvId WHERE s.Cancelled = 0");
    q.add(c.vt, "s");
    // Values must follow the order of the question marks: the item first, then the two ends of the
    // period for between().
    q.add(" AND si.ItemId = ? AND " + c.between("s.InvDate") + " ORDER BY s.InvDate, s.InvNo",
          {c.st.tagId(), c.st.from, c.st.to});
    if (!batch)
        return printed(c, "rptSalesItemWise", q,
                       "Sales Item wise from " + c.from + " To " + c.to + "\r\n" + c.st.boxText);
    return windowQuery(c, q, "Sales Item wise Batch  " + c.st.boxText + "' FOR A PERIOD FROM " + c.from + " TO " + c.to,
                       c.displayType, {sums({5, 6, 7, 8}), dates("0")}, false);
}

// Regroups the per-item totals by name and unit joined into one text, so items alike in both share
// a row. A null name or unit counts as empty text there.
RunOutput itemSummary(const Ctx& c, bool freeOnly)
{
    const QString name = c.cat({"COALESCE(i.ItemName, '')", "' '", "COALESCE(i.Unit, '')"});
    Query q;
    q.add("SELECT " + name + " AS \"ItemName\", " + kRateAverage + " AS \"Rate\", SUM(g.Qty) AS \"Qty\", "
          "SUM(g.Free) AS \"Free\", SUM(g.Amount) AS \"Amount\" FROM ");
    addItemTotals(c, q);
    // HAVING tests the finished total: an item with one line of 0 free and one of 2 stays, and its
    // quantity still covers both lines.
    q.add(" JOIN tblItemMaster i ON i.ItemID = g.ItemId GROUP BY " + name +
          (freeOnly ? " HAVING SUM(g.Free) > 0" : "") + " ORDER BY 1");
    return printed(c, "rptSalesSupplier", q, "Sales Item wise from " + c.from + " To " + c.to);
}

// Pieces of SQL for lineList(), which supplies the FROM with the aliases s, si, l and i. An empty
// group leaves the GROUP BY out, but the ORDER BY is written regardless, so the order must not be
// empty.
struct LineList {
    const char* key;
    const char* columns;
    const char* group;       // GROUP BY, or empty
    const char* order;
};

// Column positions matter: lineList() sets headings, sums and dates by number, so moving a column
// here needs a change there. In grouped rows every column that is not a sum must also be in the
// group text. The order "6 DESC" sorts by the sixth column, the summed amount, largest first.
const LineList kLists[] = {
    {"Batch Sales Report",
     "s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", s.Party AS \"Party\", i.ItemName AS \"ItemName\", si.Batch AS "
     "\"Batch\", si.expiry AS \"Expiry\", si.Qty AS \"Qty\", si.FREE AS \"Free\", si.Amount AS \"Amount\"",
     "", "s.InvDate, s.InvNo, s.Party, i.ItemName"},
    {"Category Area sales Report",
     "s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", s.Party AS \"Party\", i.ItemName AS \"ItemName\", si.Qty AS "
     "\"Qty\", si.FREE AS \"Free\", si.Amount AS \"Amount\"",
     "", "s.InvDate, s.InvNo, s.Party, i.ItemName"},
    {"Manufacture Area Sales Report",
     "s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", s.Party AS \"Party\", i.ItemName AS \"ItemName\", si.Batch AS "
     "\"Batch\", si.Qty AS \"Qty\", si.FREE AS \"Free\", si.Amount AS \"Amount\"",
     "", "s.InvDate, s.InvNo, s.Party, i.ItemName"},
    {"Manufacture Area Sales Customer Grouping Report",
     "s.Party AS \"Party\", s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", i.ItemName AS \"ItemName\", si.Batch AS "
     "\"Batch\", si.Qty AS \"Qty\", si.FREE AS \"Free\", COALESCE(si.Amount, 0) - COALESCE(si.TaxAmount, 0) AS "
     "\"Taxable\"",
     "", "s.Party, s.InvDate, s.InvNo, i.ItemName"},
    {"Manufacture Area Sales Customer Grouping Summary",
     "s.Party AS \"Party\", i.ItemName AS \"ItemName\", SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS \"Free\", "
     "SUM(COALESCE(si.Amount, 0) - COALESCE(si.TaxAmount, 0)) AS \"TaxableAmount\"",
     "s.Party, i.ItemName", "s.Party, i.ItemName"},
    {"Top selling Items of a Customer",
     "s.Party AS \"Party\", l.Area AS \"Area\", i.ItemName AS \"ItemName\", SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS "
     "\"Free\", SUM(si.Amount) AS \"Amount\"",
     "s.Party, i.ItemName, l.Area", "6 DESC, s.Party, l.Area, i.ItemName"},
    {"Sales Item wise Summary Party",
     "s.Party AS \"Party\", l.Area AS \"Area\", i.ItemName AS \"ItemName\", SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS "
     "\"Free\", SUM(si.Amount) AS \"Amount\", SUM(COALESCE(si.Amount, 0) - COALESCE(si.TaxAmount, 0)) AS \"ITaxableAmt\"",
     "s.Party, i.ItemName, l.Area", "s.Party, l.Area, i.ItemName"},
};

// The branches add the filters of their kind and choose title and columns; the common tail then
// adds voucher kinds, period, grouping and order. A new condition has to go in before the
// grouping, because the WHERE cannot be extended after it.
RunOutput lineList(const Ctx& c, const LineList& l)
{
    const QString k = l.key;
    Query q;
    q.add(QString("SELECT ") + l.columns +
          " FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId JOIN tblLedger l ON l.LID = s.LedgerId "
          "JOIN tblItemMaster i ON i.ItemID = si.ItemId WHERE s.Cancelled = 0");
    // The second list changes meaning with the kind: a category, a manufacturer or a marketing
    // company, whatever its name says. These two texts only feed the titles; the filters ask
    // chosen() themselves.
    const QString select = c.shownText("cboSelect"), tax = c.shownText("cboTaxPercent");
    auto area = [&] {
        if (auto a = c.chosen("cboSelect")) q.add(" AND COALESCE(l.Area, '') = ?", {a->text});
    };
    auto mnf = [&](const char* list) {
        if (auto m = c.chosen(list)) q.add(" AND i.mnfID = ?", {m->id});
    };
    QString title;
    std::vector<GridStep> shape;
    if (k == "Batch Sales Report") {
        if (auto b = c.chosen("cboSelect")) q.add(" AND si.Batch = ?", {b->text});
        title = "Batch Wise Sales Report From " + c.from + " To " + c.to + " " + select;
        shape = {headings("<InvDate|<InvNo|<Party|<ItemName|<Batch|<Expiry|>Qty|>Free|>Amount"), sums({6, 7, 8}),
                 dates("0,5"), widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08})};
    } else if (k == "Category Area sales Report") {
        area();
        if (auto cat = c.chosen("cboTaxPercent")) q.add(" AND i.CategoryID = ?", {cat->id});
        title = "Category Area Sales Report From " + c.from + " To " + c.to + " " + select + " - " + tax;
        shape = {headings("<InvDate|<InvNo|<Party|<ItemName|>Qty|>Free|>Amount"), sums({4, 5, 6}), dates("0"),
                 widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08})};
    } else if (k.startsWith("Manufacture Area Sales")) {
        area();
        mnf("cboTaxPercent");
        title = "Manufacture Area Sales Report From " + c.from + " To " + c.to + " " + select + " - " + tax;
        // Both customer grouping kinds share these widths. Their party totals name the taxable
        // column and the position after it: 7 and 8 with dates and batches, 4 and 5 in the
        // summary.
        const QList<double> w = {0.2, 0.05, 0.1, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08};
        // The order of these tests matters: the customer grouping key also ends in "Report", so
        // the plain report is matched in full first, and what remains is the summary.
        if (k == "Manufacture Area Sales Report")
            shape = {headings("<InvDate|<InvNo|<Party|<ItemName|<Batch|>Qty|>Free|>Amount"), sums({5, 6, 7}),
                     dates("0"), widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08})};
        else if (k.endsWith("Report"))
            shape = {headings("<Party|<InvDate|<InvNo|<ItemName|<Batch|>Qty|>Free|>TaxableAmount"), sums({5, 6, 7}),
                     dates("1"), widths(w), partyTotals(7, 8)};
        else
            shape = {headings("<Party|<ItemName|>Qty|>Free|>TaxableAmount"), sums({2, 3, 4}), widths(w),
                     partyTotals(4, 5)};
    } else {
        const bool top = k == "Top selling Items of a Customer";
        // The id counts only while the box has text, so clearing the box drops the party filter
        // even if an id is left.
        if (c.st.tagId() > 0 && !c.st.boxText.trimmed().isEmpty()) q.add(" AND s.LedgerId = ?", {c.st.tagId()});
        mnf("cboSelect");
        if (!top)
            if (auto m = c.chosen("cboTaxPercent")) q.add(" AND i.Marketing = ?", {m->text});
        title = "Sales Item wise Summary Party - Manufacturer From " + c.from + " To " + c.to + " " + c.st.boxText + " " +
                select + (top ? QString() : " " + tax);
        // The two numbers given to partySubTotals() are the last amount column and the SubTotal
        // heading after it: 5 and 6 for top sellers, 6 and 7 once the taxable amount is added.
        if (top)
            shape = {headings("<Party        |<Area        |<ItemName|>Qty|>Free|>Amount|>SubTotal"), sums({3, 4, 5}),
                     widths({0.2, 0.1, 0.1, 0.08, 0.08, 0.08, 0.08}), partySubTotals(5, 6, true)};
        else
            shape = {headings("<Party        |<Area        |<ItemName|>Qty|>Free|>Amount|>TaxableAmount|>SubTotal"),
                     sums({3, 4, 5, 6}), widths({0.2, 0.1, 0.1, 0.08, 0.08, 0.08, 0.08, 0.08}), partySubTotals(6, 7, false)};
    }
    q.add(c.vt, "s");
    q.add(" AND " + c.between("s.InvDate"), c.period());
    if (*l.group) q.add(QString(" GROUP BY ") + l.group);
    q.add(QString(" ORDER BY ") + l.order);
    // The two party kinds use one display name and the other lists share another, whatever display
    // type the context holds.
    const bool partyKind = k == "Top selling Items of a Customer" || k == "Sales Item wise Summary Party";
    const QString display = partyKind ? "SalesItemwiseSummaryParty" : "SalesDayBookCreditNote";
    return windowQuery(c, q, title, display, std::move(shape), k != "Batch Sales Report");
}

} // namespace

// Four kinds have builders of their own; the rest need an exact match in kLists. An unknown key
// gives nullopt, so runSalesKind() goes on to the next part.
std::optional<RunOutput> runLineLists(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "Sales Item wise") return itemWise(c, false);
    if (k == "Sales Item wise Batch") return itemWise(c, true);
    if (k == "Sales Item wise Summary") return itemSummary(c, false);
    if (k == "Sales Item wise Summary Free") return itemSummary(c, true);
    for (const LineList& l : kLists)
        if (k == QLatin1String(l.key)) return lineList(c, l);
    return std::nullopt;
}

} // namespace reports::sales
