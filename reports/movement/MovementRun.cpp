// The stock movement kinds. Every kind is a query for the shared report
// window; the two note item summaries call the report window's summary.

#include "reports/movement/MovementRun.h"

#include "reports/NoteItemSummary.h"

#include <map>

namespace reports::movement {

using namespace selector;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Shares of the grid's width for the listed columns; every other column of
// the count (the spare column included) is hidden.
QList<double> shares(const std::map<int, double>& listed, int count)
{
    // Every width starts at 0, and a listed column at or past count is skipped, so no write goes
    // out of range. The physical day book's call with count 8 gives 0, 0, 0, 0.08, 0.1, 0.3, 0.2,
    // 0.
    QList<double> w(count, 0.0);
    for (const auto& [col, share] : listed)
        if (col < count) w[col] = share;
    return w;
}

RunOutput physicalDayBook(const Ctx& c)
{
    // A voucher without a salesman is still a physical stock voucher.
    Query q;
    // The first three columns tell the window what a line opens, so their headings stay blank and
    // their widths 0. Seven selected columns and the spare one make the 8 passed to shares; a new
    // column shifts the indexes in headings, widths and dates together.
    q.add("SELECT 'OpenTrans' AS \"opentype\", sj.VchID AS \"vchid\", sj.VchType AS \"vchtype\", "
          "sj.VchDate AS \"VchDate\", sj.VchNo AS \"VchNo\", sj.Narration AS \"Narration\", "
          "em.EmpFname AS \"SalesMan\" FROM tblStockJournal sj "
          "LEFT JOIN tblEmployeeMaster em ON em.EmpID = sj.SalesManID "
          "WHERE sj.VchType = 'Physical Stock' AND " + c.between("sj.VchDate") +
              " ORDER BY sj.VchDate, sj.VchNo, sj.VchID",
          c.period());
    return windowQuery(c, q, "PHYSICAL STOCK DAYBOOK FROM " + c.from + " TO " + c.to, c.displayType,
                       {headings("|||<VchDate|<Vchno|<Narration|<Salesman"),
                        widths(shares({{3, 0.08}, {4, 0.1}, {5, 0.3}, {6, 0.2}}, 8)), dates("3")});
}

RunOutput physicalItems(const Ctx& c)
{
    Query q;
    // These lines open the item's history, so the second column holds the item's id where the day
    // book has the voucher's.
    q.add("SELECT 'OpenHistory' AS \"opentype\", i.ItemID AS \"ItemID\", '' AS \"vchtype\", i.ItemCode AS "
          "\"ItemCode\", i.ItemName AS \"ItemName\", sjd.Batch AS \"Batch\", sjd.Expiry AS \"Expiry\", "
          "sjd.QtyIN AS \"QtyIn\", sjd.QtyOut AS \"QtyOut\", sjd.PRate AS \"PRate\", sjd.Amount AS \"Amount\" "
          "FROM tblStockJournal sj JOIN tblStockJournalDetail sjd ON sjd.VchID = sj.VchID "
          "JOIN tblItemMaster i ON i.ItemID = sjd.ItemID WHERE sj.VchType = 'Physical Stock' AND " +
              c.between("sj.VchDate"),
          c.period());
    // The category condition must come before the ORDER BY, which is why the sort is added on its
    // own. Its id follows the period values, in the order of the placeholders. With nothing chosen
    // the condition is left out.
    if (auto cat = c.chosen("cboVchType")) q.add(" AND i.CategoryID = ?", {cat->id});
    q.add(" ORDER BY sj.VchDate, sj.VchNo, sj.VchID, sjd.SlNo");
    return windowQuery(c, q, "PHYSICAL STOCK DAYBOOK FROM " + c.from + " TO " + c.to, c.displayType,
                       {headings("|||<ItemCode|<ItemName|<Batch|>Expiry|>QtyIn|>QtyOut|>Rate|>Amount"),
                        widths(shares({{3, 0.2}, {4, 0.2}, {5, 0.08}, {6, 0.08}, {7, 0.08}, {8, 0.08}, {9, 0.08},
                                       {10, 0.08}},
                                      12)),
                        sums({7, 8, 9, 10}), dates("6")});
}

// One row per voucher under its date; receipt notes only with a line.
RunOutput noteDayBook(const Ctx& c, bool receipt)
{
    const QString kind = receipt ? "Receipt Note" : "Delivery Note";
    // The condition goes into both the date query and the voucher query, so a date whose receipt
    // notes all lack item lines is not listed as an empty parent row.
    const QString withLines =
        receipt ? QStringLiteral(" AND EXISTS (SELECT 1 FROM tblStockJournalDetail d JOIN tblItemMaster i ON "
                                 "i.ItemID = d.ItemID WHERE d.VchID = sj.VchID)")
                : QString();
    Query parent;
    // DISTINCT gives one parent row per date however many notes it has. The kind is bound before
    // the period because its placeholder comes first in the text.
    parent.add("SELECT DISTINCT sj.VchDate AS \"InvDate\" FROM tblStockJournal sj WHERE sj.VchType = ? AND " +
                   c.between("sj.VchDate") + withLines + " ORDER BY 1",
               db::Params{kind} + c.period());
    Query child;
    child.add("SELECT 'OpenTrans' AS \"opentype\", sj.VchID AS \"vchid\", sj.VchType AS \"vchtype\", "
              "sj.VchDate AS \"InvDate\", sj.VchNo AS \"InvNo\", l.LAliasName AS \"LAliasName\", sj.MOP AS \"MOP\", "
              "sj.TaxAmt AS \"TAXAmount\", sj.OtherDisc AS \"Discount\", sj.OtherExp AS \"OtherExpense\", "
              "sj.Amount AS \"BillAmt\" FROM tblStockJournal sj JOIN tblLedger l ON l.LID = sj.LedgerID "
              "WHERE sj.VchType = ? AND " + c.between("sj.VchDate") + withLines + " ORDER BY sj.VchNo, sj.VchID",
              db::Params{kind} + c.period());
    const QString title = receipt ? ("Receipt Note DayBook " + kCrLf + " from " + c.from + " To " + c.to).toUpper()
                                  : ("Delivery Note DayBook from " + c.from + " To " + c.to).toUpper();
    const QString heads = receipt ? "||||<VchDate|<VchNo|<Party|<MOP|>TaxAmount|>Discount|>OtherExp|>BillAmount"
                                  : "||||<InvDate|<InvNo|<Party|<MOP|>Tax Amt|>Discount|>Other Exp|>Bill Amt";
    const double mop = receipt ? 0.08 : 0.1;
    // Parent and child columns lie side by side: InvDate at 0, then the child's eleven from 1,
    // then the spare one, 13 in all. markersToFront(1) brings the child's markers to 0 to 2 and
    // pushes the parent date to 3, so the other steps count in that moved layout: column 3 is
    // hidden, and the voucher's own date shows at 4.
    RunOutput r = windowQuery(
        c, parent, title, c.displayType,
        {markersToFront(1), headings(heads), dates("3,4"),
         widths(shares({{4, 0.1}, {5, 0.1}, {6, 0.2}, {7, mop}, {8, 0.1}, {9, 0.1}, {10, 0.1}, {11, 0.1}}, 13)),
         sums({8, 9, 10, 11})});
    r.query.child = {child.sql, child.params};
    // Both queries name the date InvDate, and that value ties the vouchers to their date row.
    // Renaming the alias in one query means changing the key here too.
    r.query.parentKey = r.query.childKey = "InvDate";
    return r;
}

// Delivery notes summed per item, batch and expiry; receipt notes line by
// line. The category list belongs to "Physical Stock Item" and is not read.
RunOutput noteItems(const Ctx& c, bool receipt)
{
    const QString from = "FROM tblStockJournal sj JOIN tblStockJournalDetail sjd ON sjd.VchID = sj.VchID "
                         "JOIN tblItemMaster i ON i.ItemID = sjd.ItemID WHERE sj.VchType = ? AND " +
                         c.between("sj.VchDate");
    // In SQL a sum with NULL is NULL, so each side is turned to 0 first: QtyIN 5 with QtyOut NULL
    // gives 5.
    const QString qty = "COALESCE(sjd.QtyIN, 0) + COALESCE(sjd.QtyOut, 0)";
    Query q;
    if (receipt) {
        // The NULL Rate column holds position 3 and stays hidden, so the visible columns start at
        // 4 here and at 3 in the delivery list below. The shown rate is temprate, at 9.
        q.add("SELECT 'OpenHistory' AS \"opentype\", i.ItemID AS \"ItemID\", 'Receipt Note' AS \"vchtype\", "
              "NULL AS \"Rate\", i.ItemCode AS \"Variety\", i.ItemName AS \"Item\", sjd.Batch AS \"Batch\", "
              "sjd.Expiry AS \"Expiry\", " + qty + " AS \"Qty\", sjd.PRate AS \"temprate\", sjd.Amount AS \"Amount\" " +
                  from + " ORDER BY i.ItemName, sj.VchDate, sj.VchID, sjd.SlNo",
              db::Params{"Receipt Note"} + c.period());
        return windowQuery(c, q, ("Receipt Note Item from " + c.from + " To " + c.to).toUpper(), c.displayType,
                           {headings("||||<ItemCode|<ItemName|<Batch|<Expiry|>Qty|>Rate|>Amount"),
                            widths(shares({{4, 0.2}, {5, 0.2}, {6, 0.1}, {7, 0.1}, {8, 0.1}, {9, 0.1}, {10, 0.1}}, 12)),
                            sums({8, 9, 10}), dates("7")});
    }
    // The rate is the lines' average purchase rate.
    q.add("SELECT 'OpenHistory' AS \"opentype\", i.ItemID AS \"ItemID\", 'Delivery Note' AS \"vchtype\", "
          "i.ItemCode AS \"Variety\", i.ItemName AS \"Item\", sjd.Batch AS \"Batch\", sjd.Expiry AS \"Expiry\", "
          "SUM(" + qty + ") AS \"Qty\", AVG(sjd.PRate) AS \"Rate\", SUM(sjd.Amount) AS \"Amount\" " + from +
              " GROUP BY i.ItemID, i.ItemName, i.ItemCode, sjd.Batch, sjd.Expiry "
              "ORDER BY i.ItemName, i.ItemID, sjd.Batch, sjd.Expiry",
          db::Params{"Delivery Note"} + c.period());
    // An item with two batches, or one batch with two expiry dates, takes a row for each. AVG
    // counts each line once whatever its quantity: 10 pieces at 5 and 1 piece at 7 show the rate
    // 6.
    return windowQuery(c, q, ("Delivery Note Item from " + c.from + " To " + c.to).toUpper(), c.displayType,
                       {headings("|||<ItemCode|<ItemName|<Batch|<Expiry|>Qty|>Rate|>Amount"),
                        widths(shares({{3, 0.2}, {4, 0.2}, {5, 0.1}, {6, 0.1}, {7, 0.1}, {8, 0.1}, {9, 0.1}}, 11)),
                        sums({7, 8, 9}), dates("6")});
}

// One party's notes with their lines (both spellings of the kind).
RunOutput notesOfParty(const Ctx& c, bool receipt)
{
    // The id comes from the box's tag, not from its text, so typed text without a chosen party is
    // refused before a query is built.
    const qint64 party = c.st.tagId();
    if (party <= 0) return RunOutput::refuse("Select a Party");
    const db::Params kinds = receipt ? db::Params{"Receipt Note", "ReceiptNote"} : db::Params{"Delivery Note", "DeliveryNote"};
    const QString where = "sj.VchType IN (?, ?) AND sj.LedgerID = ? AND " + c.between("sj.VchDate");
    // Parent and child share this condition and these values, so they cover the same notes. The
    // order must follow the placeholders: two kinds, the party, then the period.
    const db::Params values = kinds + db::Params{party} + c.period();
    Query parent;
    // Ten parent columns come before the child's, which is the 10 given to markersToFront below.
    // Adding or removing one here moves that number and the later column indexes.
    parent.add("SELECT NULL AS \"stockdate\", sj.VchDate AS \"InvDate\", sj.VchNo AS \"vchno\", l.LAliasName AS "
               "\"LAliasName\", NULL AS \"EntryTax\", sj.OtherDisc AS \"Discount\", 0 AS \"OtherExpense\", "
               "0 AS \"BillAmount\", sj.VchNo AS \"InvNo\", sj.VchID AS \"InvId\" FROM tblStockJournal sj "
               "JOIN tblLedger l ON l.LID = sj.LedgerID WHERE " + where + " ORDER BY sj.VchDate, sj.VchID",
               values);
    Query child;
    // A receipt line carries 'Receipt Note' whichever spelling the voucher has, while a delivery
    // line passes on the stored one.
    child.add("SELECT 'OpenTrans' AS \"opentype\", sjd.VchID AS \"vchid\", " +
                  QString(receipt ? "'Receipt Note'" : "sj.VchType") +
                  " AS \"vchtype\", i.ItemName AS \"ItemName\", i.ItemCode AS \"ItemCode\", "
                  "COALESCE(sjd.QtyIN, 0) + COALESCE(sjd.QtyOut, 0) AS \"Qty\", 0 AS \"Rate\", sjd.PRate AS \"PRate\", "
                  "sjd.TaxAmount AS \"TaxAmount\", sjd.TaxPer AS \"TaxPer\", sjd.Amount AS \"Amount\", "
                  "sjd.VchID AS \"InvID\" FROM tblStockJournal sj JOIN tblStockJournalDetail sjd ON sjd.VchID = sj.VchID "
                  "JOIN tblItemMaster i ON i.ItemID = sjd.ItemID WHERE " + where + " ORDER BY sjd.VchID, sjd.SlNo",
              values);
    // Only the first part is put in capitals; the party's name is added afterwards and keeps its
    // own letters.
    const QString title = ((receipt ? "Receipt Note PartyWise from " : "Delivery Note PartyWise from ") + c.from +
                           " To " + c.to).toUpper() + kCrLf + " Party : " + c.st.boxText;
    // After the move the markers stand at 0 to 2, the parent's ten columns at 3 to 12 and the item
    // lines from 13. With the child's twelve columns and the spare one the count is 23.
    RunOutput r = windowQuery(
        c, parent, title, c.displayType,
        {markersToFront(10),
         headings("||||<VchDate|<VchNo|<Party|>Discount|>Other Exp|>Bill Amt||||<ItemName|<ItemCode|>Qty||>Rate|>Tax|"
                  ">Tax %|>Amount"),
         widths(shares({{4, 0.1}, {5, 0.1}, {6, 0.2}, {13, 0.2}, {14, 0.2}, {15, 0.1}, {17, 0.1}, {18, 0.1},
                        {20, 0.1}},
                       23)),
         sums({15, 16, 17, 18, 19, 20}), dates("3,4")});
    r.query.child = {child.sql, child.params};
    // The voucher id links the two levels. The aliases differ in case, InvId in the parent and
    // InvID in the child, and each key follows its own query.
    r.query.parentKey = "InvId";
    r.query.childKey = "InvID";
    return r;
}

// The report window's note item summary, for every item or the chosen one.
RunOutput noteSummary(const Ctx& c, bool receipt)
{
    NoteSummaryArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.criteria = c.key;
    a.receiptNotes = receipt;
    // An empty or blank box means every item, passed as -1. Otherwise the tag's id is passed,
    // whatever the text says.
    a.item = c.st.boxText.trimmed().isEmpty() ? -1 : c.st.tagId();
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    // The arguments are captured by value because the call is made after this function has
    // returned, when a and the context are gone.
    r.procedure.call = [a](ReportState& s) { DeliveryNoteItemSummary(s, a); };
    r.toggled = true;
    return r;
}

} // namespace

// The base constructor has already run, so key is set when the body reads it. The two parts join
// without a space, as in "Stock Movement ReportPhysical Stock DayBook", and must stay that way to
// be recognised.
Ctx::Ctx(const SelectorState& s, const db::Database& d) : RunContext(s, d, QStringLiteral("frmStockJournalReport"))
{
    // The report window knows these reports by the window's caption and the key.
    displayType = QStringLiteral("Stock Movement Report") + key;
}

GridStep markersToFront(int n)
{
    return [n](ReportGrid& g) {
        // A grid too narrow to hold all three marker columns is left as it is: n = 1 needs at
        // least 4 columns.
        if (n + 2 >= g.cols()) return;
        for (int r = 0; r < g.rows(); ++r) {
            // The whole row is copied before anything is written back, so no cell is overwritten
            // before it is read. With n = 1, a row A, o, i, t, x becomes o, i, t, A, x.
            QList<reportwindow::GridCell> row;
            for (int col = 0; col < g.cols(); ++col) row << g.cell(r, col);
            QList<reportwindow::GridCell> moved = row.mid(n, 3);
            row.remove(n, 3);
            row = moved + row;
            for (int col = 0; col < g.cols(); ++col) *g.cellRef(r, col) = row[col];
        }
    };
}

RunOutput runMovementKind(const SelectorState& st, const db::Database& db)
{
    // The context lives only for this call, so a result that runs later must hold its own copies.
    const Ctx c(st, db);
    const QString& k = c.key;
    // The keys are compared exactly, capitals included, with the names in the selector's tree. A
    // kind renamed there but not here falls through to nothing, as the group headings do.
    if (k == "Physical Stock DayBook") return physicalDayBook(c);
    if (k == "Physical Stock Item") return physicalItems(c);
    if (k == "Delivery Note DayBook") return noteDayBook(c, false);
    if (k == "Receipt Note DayBook") return noteDayBook(c, true);
    if (k == "Delivery Note Item") return noteItems(c, false);
    if (k == "Receipt Note Item") return noteItems(c, true);
    if (k == "Delivery Note PartyWise") return notesOfParty(c, false);
    if (k == "Receipt Note PartyWise") return notesOfParty(c, true);
    if (k == "Delivery Note Item Summary") return noteSummary(c, false);
    if (k == "Receipt Note Item Summary") return noteSummary(c, true);
    return RunOutput::nothing();
}

} // namespace reports::movement
