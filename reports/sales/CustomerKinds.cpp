// Customer analyses, salesmen, outstanding balances, ageing and the
// customer's ledger.

#include "reports/sales/SalesRun.h"

#include "core/mdlMain.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/Statements.h"

namespace reports::sales {

using namespace selector;

namespace {

// Adds up bill amounts per salesman or per customer, largest first. There is no row limit, so
// "top" is a matter of order. The inner joins leave out bills whose salesman or ledger is not
// found.
RunOutput top(const Ctx& c, bool staff)
{
    // Cancelled bills are no sales.
    Query q;
    if (staff)
        q.add("SELECT SUM(s.BillAmt) AS \"Amount\", " + c.cat({"e.EmpFname", "'-'", "e.EmpCode"}) +
              " AS \"Party\", e.address AS \"address\", e.Phone AS \"Phone\" FROM tblSales s JOIN tblEmployeeMaster e "
              "ON e.Empid = s.SalesManID WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
              c.period());
    else
        q.add("SELECT l.LName AS \"Party\", l.Address AS \"Address\", l.Phone AS \"Phone\", SUM(s.BillAmt) AS \"Amount\" "
              "FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0 AND " +
                  c.between("s.InvDate"),
              c.period());
    // A further WHERE condition on alias s, so it has to be added before the GROUP BY.
    q.add(c.vt, "s");
    // The amount is column 1 in the staff query and column 4 in the customer query, hence the
    // different sort numbers. Customers are grouped by name, address and phone, so two ledgers
    // alike in all three become one row.
    if (staff)
        q.add(" GROUP BY " + c.cat({"e.EmpFname", "'-'", "e.EmpCode"}) + ", e.address, e.Phone ORDER BY 1 DESC, 2");
    else q.add(" GROUP BY l.LName, l.Address, l.Phone ORDER BY 4 DESC, 1");
    return printed(c, "rptTopCustomer", q,
                   (QString(staff ? "Top Sales Staff " : "Top Customers ") + c.from + " To " + c.to).toUpper());
}

RunOutput inactive(const Ctx& c)
{
    Query q;
    // The two uses of tblSales differ on purpose in their period: NOT EXISTS looks for a bill
    // within it, while PreviousSales adds up the live bills of all dates, later ones included. A
    // customer who has never bought still appears, with a NULL amount, thanks to the LEFT JOIN.
    q.add("SELECT l.LName AS \"LName\", l.LAliasName AS \"LAliasName\", l.Phone AS \"Phone\", l.Address AS \"Address\", "
          "l.Fax AS \"Fax\", l.DlNo AS \"DlNo\", p.A AS \"PreviousSales\" FROM tblLedger l LEFT JOIN (SELECT "
          "s.LedgerId AS LID, SUM(s.BillAmt) AS A FROM tblSales s WHERE s.Cancelled = 0 GROUP BY s.LedgerId) p "
          "ON p.LID = l.LID WHERE l.AccountGroupID = 10 AND NOT EXISTS (SELECT 1 FROM tblSales s "
          "WHERE s.LedgerId = l.LID AND s.Cancelled = 0 AND " + c.between("s.InvDate") + ") ORDER BY l.LName",
          c.period());
    return windowQuery(c, q, c.key + " From " + c.from + " To " + c.to, c.key, {}, false);
}

RunOutput volume(const Ctx& c)
{
    // Each customer's live bills of the period, estimates apart.
    Query q;
    // Grouping by LID keeps customers of the same name apart. A bill whose VchType is NULL drops
    // out, since a comparison with NULL is not true. The text ends in an open ORDER BY that one of
    // the branches below has to complete.
    q.add("SELECT l.LName AS \"CustomerName\", l.Address AS \"Address\", COUNT(s.InvId) AS \"NoOFBills\", "
          "SUM(s.BillAmt) AS \"BillAmount\" FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId "
          "WHERE s.Cancelled = 0 AND s.VchType <> 'Estimate' AND " + c.between("s.InvDate") +
              " GROUP BY l.LID, l.LName, l.Address ORDER BY ",
          c.period());
    const QString& k = c.key;
    // Column 3 is the number of bills and 4 their value; ties go by name. The last branch takes
    // every remaining key with the prefix that runCustomerKinds lets through.
    if (k == "Low volume Customer NoOfBills") q.add("3, 1");
    else if (k == "Low volume Customer SalesValue") q.add("4, 1");
    else if (k == "High volume Customer NoOfBills") q.add("3 DESC, 1");
    else q.add("4 DESC, 1");
    return windowQuery(c, q, k + " From " + c.from + " To " + c.to, k, {}, false);
}

// Has two forms. With a salesman chosen it gives one row per day for that person; without, one row
// per salesman for the whole period. The choice therefore changes the columns, the grouping, the
// sorting and the grid layout together.
RunOutput salesman(const Ctx& c)
{
    const std::optional<ListChoice> emp = c.chosen("cboSelect");
    const QString name = c.cat({"e.EmpFname", "'-'", "e.EmpCode"});
    const QString amount = mdlMain::NullIfZeroSql("SUM(s.BillAmt)");
    // A salesman without a percentage is reckoned at 0, as a NULL would make the whole product
    // NULL.
    const QString commission = mdlMain::NullIfZeroSql("SUM(s.BillAmt) * (COALESCE(e.CommissionPercent, 0) / 100)");
    Query q;
    q.add("SELECT " + name + " AS \"Salesman\", " + (emp ? QString("s.InvDate AS \"InvDate\", ") : QString()) + amount +
              " AS \"Amount\", " + commission + " AS \"Commission\" FROM tblSales s JOIN tblEmployeeMaster e ON "
              "e.Empid = s.SalesManID JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0 AND " +
              c.between("s.InvDate"),
          c.period());
    // For this kind the voucher-type list is read as a list of areas. The empty text matches
    // ledgers that have no area.
    if (auto a = c.chosen("cboVoucherType")) q.add(" AND COALESCE(l.Area, '') = ?", {a->text});
    if (emp) q.add(" AND e.Empid = ?", {emp->id});
    q.add(c.vt, "s");
    // The percentage has to be grouped too, because the commission uses it outside the SUM.
    q.add(" GROUP BY " + name + ", e.CommissionPercent" + (emp ? ", s.InvDate" : "") + " ORDER BY 1" +
          (emp ? ", s.InvDate" : ""));
    // The InvDate column moves amount and commission from columns 1 and 2 to 2 and 3, so each form
    // needs its own indexes and widths.
    std::vector<GridStep> shape;
    if (emp)
        shape = {sums({2, 3}), dates("1"), headings("<SalesMan|<InvDate|>Amount|>Commission"),
                 widths({3500, 1500, 1500, 1500, 0, 0}, false), mergeColumn0()};
    else
        shape = {sums({1, 2}), headings("<SalesMan|>Amount|>Commission"), widths({3500, 1500, 1500, 0}, false)};
    return windowQuery(c, q, "SALESMAN SALES FOR A PERIOD FROM " + c.from + " TO " + c.to, c.displayType,
                       std::move(shape));
}

// Defers the drawing until a ReportState is at hand; the lambdas given to it own copies of what
// they need.
RunOutput procedure(std::function<void(ReportState&)> call)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.procedure.call = std::move(call);
    return r;
}

} // namespace

// Keys are compared whole, except the volume reports, which share a prefix and are told apart
// inside volume(). An unknown key gives nullopt.
std::optional<RunOutput> runCustomerKinds(const Ctx& c)
{
    const QString& k = c.key;
    const QDate from = c.st.from, to = c.st.to;
    const QString display = c.displayType;
    if (k == "Top Customer") return top(c, false);
    if (k == "Top Sales Staff") return top(c, true);
    if (k == "InActive Customers") return inactive(c);
    if (k.startsWith("Low volume Customer") || k.startsWith("High volume Customer")) return volume(c);
    if (k == "Salesman") return salesman(c);
    if (k == "Outstanding") {
        // The text is taken as it stands, without asking whether the entry restricts; an empty one
        // is turned into "<ALL>" below. Of the period only the end date is passed on.
        const QString area = c.st.list("cboSalesMan").text;
        return procedure([to, area, display](ReportState& s) {
            reportwindow::Outstanding(s, to, true, area.isEmpty() ? QStringLiteral("<ALL>") : area, display);
        });
    }
    if (k == "Customer Ledger") {
        // Without a customer there is no account to show, so the run stops here with a message.
        if (c.st.tagId() == 0) return RunOutput::refuse("Select a Customer");
        const qint64 id = c.st.tagId();
        const QString name = c.st.boxText;
        return procedure([id, from, to, name](ReportState& s) {
            QString alias = name;
            reportwindow::FillLedger(s, id, from, to, alias, false, {});
        });
    }
    if (k == "Ageing Analysis") {
        const auto ticks = c.st.ticks;
        const ListChoice route = c.st.list("cboSelect");
        // The route list is hidden for this kind: it names nothing.
        const qint64 routeId = route.visible ? route.id : 0;
        const QString routeName = route.visible ? route.text : QString();
        // Everything used inside is a local value, so [=] copies it and nothing refers back to c
        // when the call runs later.
        return procedure([=](ReportState& s) {
            s.showRefresh = false;
            s.showDayBook = false;
            reportwindow::FillColumnAgeing(s, routeId, ticks, from, to, routeName, display);
            // Set again after the call, so both end up off whatever the filling did to them.
            s.showRefresh = false;
            s.showDayBook = false;
        });
    }
    return std::nullopt;
}

} // namespace reports::sales
