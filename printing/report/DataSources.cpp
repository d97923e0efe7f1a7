/*
 * Keeps a table of named report queries and finds entries in it by name. build() puts the table
 * together from child queries and shared SQL fragments, and dataCommand() returns a copy of one
 * entry. No query runs here: placeholders stand as "?" and take their values in the order they
 * appear. Column aliases matter as much as the tables, since relating columns and grouping fields
 * refer to them by name.
 */
#include "printing/report/DataSources.h"

namespace printing::report {

// A null ItemName falls back to ItemCode, and a null or empty Unit adds nothing, not even the
// blank: "PCM" with Unit "10S" gives "PCM 10S". The alias must be the one the surrounding query
// gives tblItemMaster.
QString productWithPacking(const QString& alias)
{
    return QStringLiteral("COALESCE(%1.ItemName, %1.ItemCode) || CASE WHEN COALESCE(%1.Unit, '') = '' THEN '' "
                          "ELSE ' ' || %1.Unit END")
        .arg(alias);
}

namespace {

ChildQuery child(const QString& name, const QString& sql, const QStringList& parent, const QStringList& child,
                 QList<ChildQuery> deeper = {})
{
    ChildQuery c;
    c.name = name;
    c.sql = sql;
    c.parentColumns = parent;
    c.childColumns = child;
    c.children = deeper;
    return c;
}

// The stock-journal voucher's header, with or without the party's address.
QString journalHeader(bool withAddress)
{
    // The address fragment brings its own comma, so the select list stays valid without it. VchID
    // has to stay selected because the detail queries relate to it.
    return QStringLiteral(
               "SELECT j.VchNo, j.VchDate, l.LAliasName, %1j.OtherExp, j.Amount, j.OtherDisc, j.TaxAmt, j.VchID "
               "FROM tblStockJournal j LEFT JOIN tblLedger l ON l.LID = j.LedgerID WHERE j.VchID = ?")
        .arg(withAddress ? "l.Address, " : "");
}

// Entries are filled by position: name, sql, children, groupBy, groupChild, parameters. The final
// number counts the parent query's placeholders and must change with them; a child's are not
// added, as in cmdOrders, with two in the parent and one in the child.
QList<DataCommand> build()
{
    QList<DataCommand> list;
    auto add = [&](DataCommand c) { list << c; };

    // ---------------------------------------------------------- DeEnterDocuments
    add({"DeEnterDocuments.cmdRoot", {}, {}, {}, {}, 0});
    // DetailAliasName and amount stay out of groupBy because they belong to the single line;
    // listing them would split one note into several groups.
    add({"DeEnterDocuments.cmdDummy_Grouping",
         "SELECT c.LAliasName, n.VchId, c.Address, d.LAliasName AS DetailAliasName, n.amount, n.RefNo, "
         "n.narration, n.VchType, n.Vchdate, n.VchNo "
         "FROM tblNotes n LEFT JOIN tblLedger c ON c.LID = n.CrLid LEFT JOIN tblLedger d ON d.LID = n.DrLid "
         "WHERE n.VchId = ? AND n.VchType = ? ORDER BY n.ID",
         {},
         {"LAliasName", "VchId", "Address", "RefNo", "narration", "VchType", "Vchdate", "VchNo"},
         "cmdDummy", 2});
    add({"DeEnterDocuments.cmdTaxStatement", {}, {child("cmdTaxStatement1", {}, {}, {})}, {}, {}, 0});

    // ------------------------------------------------------------------- DeStock
    add({"DeStock.cmdStockValue", {}, {child("cmdstockValueChild", {}, {}, {})}, {}, {}, 0});
    add({"DeStock.cmdStockItem", {}, {child("cmdStockItemChild", {}, {}, {})}, {}, {}, 0});
    add({"DeStock.cmdStockExpired", {},
         {child("cmdStockExpiredChildBatch", {}, {}, {}, {child("cmdStockExpiredChildBatchChild", {}, {}, {})})},
         {}, {}, 0});
    // Balance and Value cover the two bound dates, but the reorder test sums the item's whole
    // history. With 50 in before the period and 5 in during it, Balance shows 5 while 55 is
    // compared with ROL. A null ROL is compared as 0.
    add({"DeStock.cmdStockReorderLastPurchase",
         "SELECT i.ItemName, m.MnfName, SUM(COALESCE(h.QtyIN, 0)) - SUM(COALESCE(h.QtyOut, 0)) AS Balance, i.ROL, "
         "SUM(COALESCE(h.MrpValueIN, 0)) - SUM(COALESCE(h.MrpValueOut, 0)) AS Value, i.ItemID "
         "FROM tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID "
         "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID "
         "WHERE h.VchDate >= ? AND h.VchDate <= ? "
         "AND (SELECT COALESCE(SUM(a.QtyIN), 0) - COALESCE(SUM(a.QtyOut), 0) FROM tblStockHistory a "
         "     WHERE a.ItemID = i.ItemID) <= COALESCE(i.ROL, 0) "
         "GROUP BY i.ItemID, i.ItemName, m.MnfName, i.ROL ORDER BY i.ItemName",
         // Each item's own three latest purchase lines.
         {child("cmdStockReorderLastPurchaseChild",
                "SELECT InvNo, InvDate, Party, Batch, Prate, Qty, ItemId FROM ("
                " SELECT p.InvNo, p.InvDate, p.Party, pi.Batch, pi.Prate, pi.Qty, pi.ItemId,"
                " ROW_NUMBER() OVER (PARTITION BY pi.ItemId ORDER BY p.InvDate DESC, p.InvId DESC, pi.SlNo) AS rn"
                " FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId"
                " WHERE pi.ItemId IN (SELECT DISTINCT h.ItemID FROM tblStockHistory h WHERE h.VchDate >= ? AND h.VchDate <= ?)"
                ") x WHERE rn <= 3 ORDER BY ItemId, rn",
                {"ItemID"}, {"ItemId"})},
         {}, {}, 2});
    add({"DeStock.tempStockHistory", {}, {}, {}, {}, 0});
    add({"DeStock.cmdOrderForm",
         "SELECT UPPER(MnfName) AS MnfName, MnfCode, MnfID FROM tblManufacturers ORDER BY UPPER(MnfName), MnfID",
         {child("cmdOrderChild",
                "SELECT ItemCode, UPPER(ItemName) AS ItemName, UPPER(Description) AS Description, Unit, "
                "mnfID AS MnfID, MRP, PRate, SRate, PTR FROM tblItemMaster WHERE ActiveStatus = 1 "
                "ORDER BY UPPER(ItemName), ItemID",
                {"MnfID"}, {"MnfID"})},
         {}, {}, 0});
    // One row, so that a text report's detail prints once.
    add({"DeStock.Command1", "SELECT 1 AS RowNo", {}, {}, {}, 0});

    // ---------------------------------------------------------------- dePurchase
    add({"dePurchase.cmdPurchaseDetail", {}, {child("cmdPurchaseDetailChild", {}, {}, {})}, {}, {}, 0});
    add({"dePurchase.cmdsalesRegister", {}, {child("cmdSalesRegisterChild", {}, {}, {})}, {}, {}, 0});
    add({"dePurchase.cmdOrders",
         "SELECT o.InvNo, o.InvDate, o.MOP, o.Party, o.GrossAmt, o.BillAmount, o.OtherExpense, o.AdvanceAmt, "
         "o.OrderDate, o.OrderExecDate, o.InvId, o.VchType, l.Address "
         "FROM tblOrder o LEFT JOIN tblLedger l ON l.LID = o.LedgerId WHERE o.InvId = ? AND o.VchType = ?",
         {child("cmdOrderItem",
                "SELECT i.ItemCode, i.ItemName, oi.Qty, oi.Rate, oi.Amount, oi.InvID, oi.SlNo, m.MnfCode, i.Unit "
                "FROM tblOrderItem oi JOIN tblItemMaster i ON i.ItemID = oi.ItemId "
                "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE oi.InvID = ? ORDER BY oi.SlNo",
                {"InvId"}, {"InvID"})},
         {}, {}, 2});
    // QTYIN adds both quantity columns, so a line shows its quantity whichever side it was booked
    // on: 0 in and 12 out gives 12, as does 12 in and 0 out.
    add({"dePurchase.cmdPurchaseRet", journalHeader(false),
         {child("CmdPurchaseRetBillDetail",
                "SELECT i.ItemCode, i.ItemName, " + productWithPacking("i") + " AS Product, m.MnfCode, d.Batch, "
                "COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0) AS QTYIN, d.QtyOut, d.PTR AS Prate, d.SRate, d.MRP, "
                "d.Amount, d.Expiry, d.VchID "
                "FROM tblStockJournalDetail d JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE d.VchID = ? ORDER BY i.ItemCode, d.SlNo",
                {"VchID"}, {"VchID"})},
         {}, {}, 1});
    // QtyBal is the net movement without its sign: 2 in and 5 out gives 3. PurInvNo is the lowest
    // InvNo that bought the same item and batch; with no match, as for a null Batch, it reads
    // 'OP'.
    add({"dePurchase.cmdExpiredStock", journalHeader(true),
         {child("cmdExpiredStockDetail",
                "SELECT i.ItemCode, i.ItemName, " + productWithPacking("i") + " AS Product, m.MnfCode, d.Batch, "
                "ABS(COALESCE(d.QtyIN, 0) - COALESCE(d.QtyOut, 0)) AS QtyBal, d.PRate AS Prate, d.SRate, d.MRP, "
                "d.Amount, d.Expiry, d.VchID, "
                "COALESCE((SELECT MIN(p.InvNo) FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId "
                "          WHERE pi.ItemId = d.ItemID AND pi.Batch = d.Batch), 'OP') AS PurInvNo "
                "FROM tblStockJournalDetail d JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE d.VchID = ? ORDER BY d.SlNo",
                {"VchID"}, {"VchID"})},
         {}, {}, 1});
    // MarginPer is taken on the purchase rate: MRP 100 and Prate 80 give 20, or 25 percent. A zero
    // Prate matches no CASE branch and yields null instead of a division by zero. Sorting by
    // LAliasName first brings a supplier's rows together, newest first.
    add({"dePurchase.cmdPurchasePrice_Grouping",
         "SELECT p.InvDate, p.InvNo, p.InvId, i.ItemName, pi.Prate, "
         "COALESCE(l.LAliasName, '') || ', ' || COALESCE(l.Address, '') AS Supplier, i.ItemID, pi.Batch, pi.Qty, "
         "(SELECT COALESCE(SUM(h.QtyIN), 0) - COALESCE(SUM(h.QtyOut), 0) FROM tblStockHistory h "
         " WHERE h.ItemID = pi.ItemId AND h.Batch = pi.Batch) AS BalQty, pi.MRP, "
         "pi.MRP - pi.Prate AS MArgin, "
         "CASE WHEN pi.Prate <> 0 THEN (pi.MRP - pi.Prate) / pi.Prate * 100 END AS MarginPer "
         "FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId JOIN tblItemMaster i ON i.ItemID = pi.ItemId "
         "LEFT JOIN tblLedger l ON l.LID = p.LedgerId WHERE pi.ItemId = ? "
         "ORDER BY l.LAliasName, p.InvDate DESC, p.InvId DESC",
         {}, {"Supplier"}, "cmdPurchasePrice", 1});
    add({"dePurchase.cmdComposition_Grouping", {}, {}, {"MnfName", "ItemCode", "ItemName", "Description"},
         "cmdComposition", 0});
    add({"dePurchase.OutStandingreport", {}, {child("Outstandingchild", {}, {}, {})}, {}, {}, 0});
    add({"dePurchase.manufacturerWiseFree", {}, {child("cmdPartyDetails", {}, {}, {})}, {}, {}, 0});
    return list;
}

} // namespace

std::optional<DataCommand> dataCommand(const QString& name)
{
    static const QList<DataCommand> all = build();
    for (const DataCommand& c : all) {
        // Takes what follows the first dot, so "DeStock.cmdOrderForm" is also found as
        // "cmdOrderForm". The first match wins: a short name repeated under another prefix would
        // reach the earlier entry.
        const QString shortName = c.name.section('.', 1);
        if (c.name.compare(name, Qt::CaseInsensitive) == 0 || shortName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

// Full names in table order. This function holds its own static table, but both come from build(),
// so a new entry there appears here and in dataCommand().
QStringList dataCommandNames()
{
    QStringList n;
    static const QList<DataCommand> all = build();
    for (const auto& c : all) n << c.name;
    return n;
}

} // namespace printing::report
