// Views of the company database. The same SELECT text serves both engines.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

// The views read base tables only and never each other, so their order in the list carries no
// dependency. VwStockQty and Stock both compute a batch's quantity but differ on purpose-critical
// points: the first skips ledger rows with blnNonSaleable set and gives NULL when none are left,
// the second counts every row and turns NULL into 0. With saleable rows of 10 in and 3 out and a
// non-saleable row of 2 in, VwStockQty shows QOH 7 and Stock shows 9. Stock's Value multiplies
// that 9 by the batch's Prate; free goods add nothing to it.
const std::vector<ViewDef>& companyViews() {
    // In purchasehsn the column names come from the first SELECT and the other two match by
    // position, so a column added or moved must change at the same place in all three; the
    // constants 1, 0 and '' fill columns that a branch has no value for. A journal line's quantity
    // is QtyIN + QtyOut, so 0 in and 4 out gives 4, without a direction. In the tblNotes branch,
    // two rows of one voucher with amounts 100 and 50, alike in every grouped column and each
    // repeating a CGSTTotal of 9, give one row with taxable value 150 and CGST 9, not 18.
    static const std::vector<ViewDef> views = {
        // Every batch with its quantity on hand: the saleable stock-ledger rows
        // of the batch (NULL when it has none); free goods included.
        {"VwStockQty", R"(
            SELECT s.PurchInvNo, s.PurchDate, s.SupplierName, s.SupplierID, s.ItemID,
                   i.RateInclusive, s.Batch, s.SRate, s.Prate, s.Mrp, s.StockId, s.Expiry,
                   (SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h
                     WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch AND h.blnNonSaleable = 0) AS QOH,
                   (SELECT SUM(h.FreeQtyIn - h.FreeQtyOut) FROM tblStockHistory h
                     WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch AND h.blnNonSaleable = 0) AS Free,
                   s.PTR, s.MfgDate,
                   i.CGSTTaxPer, i.SGSTTaxPer, i.IGSTTaxPer, i.CessPer, i.HSNCODE, i.HSNID,
                   i.RateInclusive AS Expr1
              FROM tblStock s
             INNER JOIN tblItemMaster i ON i.ItemID = s.ItemID
        )"},
        // Stock movement totals for the stock reports (items with a category only).
        {"tblStockView", R"(
            SELECT h.VchType, h.VchDate, h.Batch AS batch,
                   SUM(h.QtyIN) AS QtyIN, SUM(h.QtyOut) AS QtyOut,
                   SUM(h.FreeQtyIn) AS FreeQtyIn, SUM(h.FreeQtyOut) AS FreeQtyOut,
                   c.CategoryID, i.Manufacturer, i.PRate AS Prate, i.SRate AS srate, i.MRP,
                   c.Category, i.ItemID
              FROM tblCategories c
             INNER JOIN tblItemMaster i ON i.CategoryID = c.CategoryID
             INNER JOIN tblStockHistory h ON h.ItemID = i.ItemID
             GROUP BY h.VchType, h.VchDate, h.Batch, i.PRate, i.SRate, i.MRP, c.CategoryID,
                      i.Manufacturer, c.Category, i.ItemID
        )"},
        // HSN-wise lines of purchases, stock vouchers and accounts vouchers for
        // the GST returns. Every line counts (UNION ALL: two equal lines of one
        // bill are two lines). An accounts voucher repeats its GST totals on
        // each of its rows, so it gives one row with its lines' amounts summed.
        {"purchasehsn", R"(
            SELECT p.VchType AS Vchtype, i.HSNCODE AS hsnid, p.StateID AS stateid,
                   p.LedgerId AS LedgerId, pi.ItemId AS itemid, p.InvId AS invid, p.InvNo AS invno,
                   i.HSNCODE AS HSNCode, pi.Conversion AS Conversion, i.HSNCODE AS HSNDECRIPTION,
                   p.InvDate AS invdate, i.Unit AS Unit, pi.Qty AS qty, pi.Amount AS NetAmount,
                   pi.CGSTTaxAmt AS CGST, pi.SGSTTaxAmt AS SGST, pi.IGSTTaxAmt AS IGST,
                   pi.itaxableamt AS TaxableValue, pi.icessAmt AS CessAmount
              FROM tblPurchase p
             INNER JOIN tblPurchaseItem pi ON pi.InvID = p.InvId
             INNER JOIN tblItemMaster i ON i.ItemID = pi.ItemId
            UNION ALL
            SELECT j.VchType, i.HSNCODE, j.StateID, j.LedgerID, d.ItemID, j.VchID, j.VchNo,
                   i.HSNCODE, 1, i.HSNCODE, j.VchDate, i.Unit, d.QtyIN + d.QtyOut, d.Amount,
                   d.CGSTTaxAmt, d.SGSTTaxAmt, d.IGSTTaxAmt, d.ItaxableAmt, d.IcessAmt
              FROM tblStockJournal j
             INNER JOIN tblStockJournalDetail d ON d.VchID = j.VchID
             INNER JOIN tblItemMaster i ON i.ItemID = d.ItemID
            UNION ALL
            SELECT n.VchType, n.HSNID, n.StateID, n.partyID, 0, n.VchId, n.VchNo,
                   n.HSNID, 1, n.HSNID, n.Vchdate, '', n.QTY, n.BillAmount,
                   n.CGSTTotal, n.SGSTTotal, n.IGSTTotal, SUM(n.amount), 0
              FROM tblNotes n
             GROUP BY n.VchType, n.HSNID, n.StateID, n.partyID, n.VchId, n.VchNo, n.Vchdate,
                      n.QTY, n.BillAmount, n.CGSTTotal, n.SGSTTotal, n.IGSTTotal
        )"},
        // The five flat views the report designer's user reports run over.
        {"Sales", R"(
            SELECT s.VchType, s.InvDate, s.InvNo, s.AutoNum, s.MOP, s.TaxType, s.Party,
                   l.LAliasName AS ledgerName, l.Area, l.Phone, l.Fax AS TaxRegNo, l.Address,
                   s.Cancelled, s.Medicine, s.OtherExpense, s.Taxable, s.NonTaxable, s.TaxAmt,
                   s.ValueMedicine, s.TaxMedicine, s.TaxOnMRP, s.Taxable4, s.Tax4, s.Taxable12,
                   s.Tax12, s.PtrTotal, s.RateTotal, s.MRPTotal, s.TaxSuffTotal, s.FreeTax,
                   s.GrossAmt, s.CessOnMedTax, s.CessOnTax, s.CessOnMedTax + s.CessOnTax AS CessOnTaxTot,
                   s.DebitNoteAmt, s.BillAmt, s.RoundOff,
                   i.ItemCode, i.ItemName, i.Unit, c.Category, m.MnfName AS Mnfname,
                   si.Batch, si.Expiry, si.Qty AS ItemQty, si.Free AS ItemFreeQty,
                   si.Qty + si.Free AS TotItemQty, si.PTR, si.Rate AS ItemRate,
                   si.Qty * si.Rate AS SaleValue, si.MRP, si.Discount, si.TaxPer AS ItemTaxPer,
                   si.TaxAmount AS ItemTaxAmt, si.Amount AS ItemTaxableAmt
              FROM tblSales s
             INNER JOIN tblSalesItem si ON s.InvId = si.InvID
             INNER JOIN tblLedger l ON s.LedgerId = l.LID
             INNER JOIN tblItemMaster i ON si.ItemId = i.ItemID
             INNER JOIN tblCategories c ON i.CategoryID = c.CategoryID
             INNER JOIN tblManufacturers m ON i.mnfID = m.MnfID
        )"},
        {"Purchase", R"(
            SELECT p.VchType, p.InvDate, p.StockDate, p.InvNo, p.MOP, p.TaxType, p.Party,
                   l.LAliasName AS LedgerName, l.Area, l.Phone, l.Fax, l.Address,
                   p.Discount, p.OtherExpense, p.Tax AS taxAmount, p.CessOnTax, p.RoundOff,
                   p.BillAmount, i.ItemCode, i.ItemName, c.Category, m.MnfCode,
                   pi.Qty, pi.Free, pi.Qty + pi.Free AS TotQty, pi.Batch, pi.Expiry, pi.Prate,
                   pi.Qty * pi.Prate AS PValue, pi.PTR, pi.Srate, pi.MRP, pi.TaxPer,
                   pi.TaxAmount AS ITaxAmount, pi.Discount AS DiscountAmt, pi.Amount
              FROM tblPurchaseItem pi
             INNER JOIN tblPurchase p ON pi.InvID = p.InvId
             INNER JOIN tblItemMaster i ON pi.ItemId = i.ItemID
             INNER JOIN tblCategories c ON i.CategoryID = c.CategoryID
             INNER JOIN tblLedger l ON p.LedgerId = l.LID
             INNER JOIN tblManufacturers m ON i.mnfID = m.MnfID
        )"},
        {"Accounts", R"(
            SELECT v.TrDate AS VchDate, v.TrType AS VchType, v.Particulars AS VchNo,
                   v.UserNarration, l1.LAliasName AS Debitledger, l2.LAliasName AS CreditLedger,
                   v.AmountD, v.AmountC, l2.Area AS AreaC, l1.Area AS AreaD
              FROM tblVoucher v
             INNER JOIN tblLedger l1 ON v.DrLID = l1.LID
             INNER JOIN tblLedger l2 ON v.CrLID = l2.LID
        )"},
        {"StockMovement", R"(
            SELECT DISTINCT j.VchNo, j.VchType, j.VchDate, l.LAliasName, j.MOP, j.TaxType,
                   j.Narration, j.TaxAmt, j.OtherDisc AS otherDisc, j.OtherExp, j.Amount, d.SlNo,
                   i.ItemCode, i.ItemName, m.MnfName, c.Category, d.QtyIN, d.QtyOut, d.FreeIn,
                   d.FreeOut, d.PRate AS Prate, d.SRate, d.MRP, d.TaxAmount, d.Amount AS iAmount
              FROM tblStockJournal j, tblStockJournalDetail d, tblItemMaster i, tblManufacturers m,
                   tblLedger l, tblCategories c
             WHERE j.VchID = d.VchID AND d.ItemID = i.ItemID AND i.mnfID = m.MnfID
               AND j.LedgerID = l.LID AND i.CategoryID = c.CategoryID
        )"},
        {"Stock", R"(
            SELECT i.ItemName, i.ItemCode, i.Unit, s.Batch, s.Expiry, i.RateInclusive, i.GSTPER,
                   i.CSTPER,
                   COALESCE((SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h
                              WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch), 0) AS QOH,
                   COALESCE((SELECT SUM(h.FreeQtyIn - h.FreeQtyOut) FROM tblStockHistory h
                              WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch), 0) AS FreeQOH,
                   c.Category, i.Description, s.Prate, s.PTR, s.SRate AS Srate, s.Mrp AS MRP,
                   m.MnfName, i.Rack, i.ROL,
                   COALESCE((SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h
                              WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch), 0) * s.Prate AS Value,
                   i.RateInclusivePurchase
              FROM tblItemMaster i, tblStock s, tblCategories c, tblManufacturers m
             WHERE i.mnfID = m.MnfID AND s.ItemID = i.ItemID AND i.CategoryID = c.CategoryID
        )"},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid for callers. The joins in these views are inner, also where they are written as a
    // WHERE over several tables: an item whose mnfID or CategoryID finds no match drops out of
    // Sales, Purchase, StockMovement and Stock without an error. StockMovement's DISTINCT merges
    // rows equal in all selected columns; SlNo is one of them, so equal goods on differently
    // numbered lines of a voucher stay apart.
    return views;
}

} // namespace schema::detail
