/*
 * Reads a stored sales bill back from the database and turns it into header values with their
 * display texts and into rows of the line grid. loadBill is the whole path: the header first,
 * which also fetches the line rows, then the grid from those same rows, then recalcBill over both.
 * keepStoredFigures is a separate, later step: it compares the recalculated grid with the rows
 * kept in LoadedBill and puts the stored figures back where they differ, so the grid must still
 * hold the lines in their stored order. The row arithmetic relies on grid row 0 being the heading
 * and the last row being the empty entry row.
 */
#include "sales/SalesBillLoad.h"

#include "core/Dates.h"
#include "core/GstRules.h"
#include "core/Numbers.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesColumns.h"
#include "sales/SalesCreditNotes.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sales {

QString gridDate(const QDate& d)
{
    return d.isValid() ? Dates::format(d, QStringLiteral("dd/MMM/yy")) : QString();
}

// Ids without a matching 'Delivery Note' row are left out silently, so the result can be shorter
// than ids, and it follows the note dates, not the order of ids.
QVector<DeliveryNoteEntry> deliveryNotesById(const db::Database& db, const QVector<qint64>& ids)
{
    QVector<DeliveryNoteEntry> notes;
    // Without this return the query would end in an empty IN list, which standard SQL does not
    // allow.
    if (ids.isEmpty()) return notes;
    QString marks;
    db::Params p;
    // One placeholder per id, with the ids bound as parameters in the same order: three ids give
    // "?, ?, ?".
    for (qint64 id : ids) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        p << id;
    }
    for (const db::Row& r : db.rows(QStringLiteral("SELECT VchID, VchNo, VchDate FROM tblStockJournal "
                                                   "WHERE VchType = 'Delivery Note' AND VchID IN (") +
                                        marks + QStringLiteral(") ORDER BY VchDate, VchID"),
                                    p)) {
        // The day and month are written without leading zeros. An invalid date would show as "0 /
        // 0 / 0", since QDate returns 0 for its parts.
        const QDate d = db::toDate(r["VchDate"]);
        notes.push_back({db::toInt(r["VchID"]), db::toText(r["VchNo"]) + QStringLiteral(" - ") +
                                                    QStringLiteral("%1 / %2 / %3").arg(d.day()).arg(d.month()).arg(d.year())});
    }
    return notes;
}

// Most figures are kept twice, as a number in h and as the text for its box in b. When no row is
// found, the result comes back with found false and its defaults, without any line rows.
LoadedBill loadBillHeader(const db::Database& db, const QString& kind, qint64 refID, const CalcSettings& settings)
{
    LoadedBill b;
    auto rows = db.rows(QStringLiteral("SELECT * FROM tblSales WHERE VchType = ? AND InvId = ?"), {kind, refID});
    // The id alone decides when no bill of the asked kind has it; h.vchType then comes from the
    // row, so callers must not assume it equals kind.
    if (rows.empty()) rows = db.rows(QStringLiteral("SELECT * FROM tblSales WHERE InvId = ?"), {refID});
    if (rows.empty()) return b;
    const db::Row& r = rows.front();
    auto text = [&](const char* c) { return db::toText(r[QLatin1String(c)]); };
    auto dbl = [&](const char* c) { return db::toDouble(r[QLatin1String(c)]); };
    auto isNull = [&](const char* c) { return r[QLatin1String(c)].isNull(); };
    auto amt = [&](const char* c) { return Numbers::Format(dbl(c), settings.amtFormat); };
    // Keeps a null column apart from a stored zero: null gives an empty text, zero is written as a
    // number. amt makes no such difference and formats a number in either case.
    auto plain = [&](const char* c) { return isNull(c) ? QString() : plainNumber(dbl(c)); };
    SalesBillHeader& h = b.h;
    b.found = true;
    h.editMode = true;
    h.vchType = text("VchType").isEmpty() ? kind : text("VchType");
    h.vchNo = text("InvNo");
    h.invId = db::toInt(r["InvId"]);
    // The lines are read once: the stamp and the grid take the same rows.
    b.lineRows = storedBillLineRows(db, h.invId);
    // The stamp is taken from the header row and the line rows exactly as read, before anything is
    // recalculated.
    h.storedStamp = storedBillStamp(r, b.lineRows);
    h.billDate = db::toDate(r["InvDate"]);
    h.cessPer = dbl("cessPercentage");
    // 0 stands for CASH in any letter case, 1 for every other text, an empty one included.
    h.mop = text("MOP").compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    h.taxMode = taxModeFromText(text("TaxType"), TaxMode::GST);
    h.partyId = db::toInt(r["LedgerId"]);
    h.party = text("Party");
    h.billType = text("BillType").isEmpty() ? QStringLiteral("Regular Sales") : text("BillType");
    h.gstType = text("GSTType").isEmpty() ? QStringLiteral("NONE") : text("GSTType");
    h.stateId = int(db::toInt(r["StateID"]));
    // Remembers the place of supply at opening, because stateId can change while the bill is open;
    // billSection hands both to billIsInterState.
    h.storedStateId = h.stateId;
    h.partyGstin = text("PARTYGSTIN");
    h.address = text("Address");
    // The column names do not match the fields: GrossAmt fills the net amount and BillAmt, below,
    // the balance. keepStoredFigures carries them on as totals.net and totals.balance.
    h.netAmt = dbl("GrossAmt");
    b.netAmtText = amt("GrossAmt");
    h.balance = dbl("BillAmt");
    b.balanceText = amt("BillAmt");
    h.otherExp = dbl("OtherExpense");
    b.otherExpText = plain("OtherExpense");
    h.roundOff = dbl("RoundOff");
    b.roundOffText = amt("RoundOff");
    h.creditNote = dbl("DebitNoteAmt");
    b.creditNoteText = plain("DebitNoteAmt");
    h.creditPicks = creditNotesOfBill(db, h.invId);
    h.taxable = dbl("taxable");
    b.taxableText = plain("taxable");
    h.nonTaxable = dbl("Nontaxable");
    b.nonTaxableText = plain("Nontaxable");
    h.discPer = dbl("DiscPer");
    b.discPerText = plain("DiscPer");
    h.discount = dbl("Discount");
    b.discountText = amt("Discount");
    b.hasSalesMan = !isNull("SalesManID");
    h.salesManId = db::toInt(r["SalesManID"]);
    h.completed = db::toInt(r["blnPetty"]) != 0;
    // This column only feeds the caption; the cess total comes from CSTAmount further down.
    h.cessOnTaxCaption = dbl("CessOnTax");
    b.cessCaptionText = plainNumber(dbl("CessOnTax"));
    h.floodCessTot = dbl("FloodCessTot");
    b.floodCessText = plainNumber(dbl("FloodCessTot"));
    // Replaces the cessPercentage value read above: with 0.5 in CessOnTax and 0 in CessOnMedTax,
    // cessPer becomes 1 whatever that column held. When the sum is zero, the earlier value stays.
    if (dbl("CessOnTax") + dbl("CessOnMedTax") > 0) h.cessPer = 1;
    // TaxMedicine is read as the bill's whole tax amount, the figure that keepStoredFigures puts
    // into totals.tax.
    h.taxAmount = dbl("TaxMedicine");
    b.taxAmountText = plainNumber(dbl("TaxMedicine"));
    h.narration = text("Narration");
    h.noteIds = text("NoteIDS");
    b.hasPriceList = !isNull("PLID");
    h.priceListId = db::toInt(r["PLID"]);
    h.cessOnTaxTotal = dbl("CSTAmount");
    b.cessOnTaxText = plainNumber(dbl("CSTAmount"));
    b.hasCashDiscPer = !isNull("CashDiscPer");
    b.hasCashDisc = !isNull("CashDiscount");
    h.cashDiscPer = dbl("CashDiscPer");
    b.cashDiscPerText = plain("CashDiscPer");
    h.cashDisc = dbl("CashDiscount");
    b.cashDiscText = plain("CashDiscount");
    h.portCode = text("Portcode");
    h.shippingBillNo = text("ShippingBillNo");
    h.shippingBillDate = text("ShippingBillDate");
    b.cancelled = db::toInt(r["Cancelled"]) == 1;
    h.orderId = db::toInt(r["OrderInvNo"]);

    // The party's ledger: its address and phone now, the bill's own GSTIN.
    const auto led = db.rows(QStringLiteral("SELECT Address, Phone, DlNos FROM tblLedger WHERE LID = ?"), {h.partyId});
    // The address read from the bill is overwritten here and survives only when the ledger row is
    // gone.
    if (!led.empty()) {
        h.address = db::toText(led.front()["Address"]);
        b.phone = db::toText(led.front()["Phone"]);
        b.dlNos = db::toText(led.front()["DlNos"]);
    }
    // Looked up while orderId still has its stored value, so orderNo stays filled even when the
    // delivery notes reset orderId below.
    if (h.orderId > 0) {
        const auto o = db.rows(QStringLiteral("SELECT InvNo FROM tblOrder WHERE InvId = ? AND VchType = 'SalesOrder'"),
                               {h.orderId});
        if (!o.empty()) b.orderNo = db::toText(o.front()[0]);
    }
    const QVector<qint64> ids = noteIdsOf(h.noteIds);
    if (!ids.isEmpty()) {
        b.notes = deliveryNotesById(db, ids);
        // Only notes that still exist count: if none of the stored ids is found, the bill does not
        // count as made from delivery notes and keeps its order.
        h.fromDeliveryNote = !b.notes.isEmpty();
        for (const DeliveryNoteEntry& n : b.notes) h.tickedNotes << n.id;
        // Ticking the notes clears the chosen order.
        h.orderId = h.fromDeliveryNote ? 0 : h.orderId;
    }
    return b;
}

// Cuts the grid down to the heading and one row, then writes each stored line into the last row
// and adds a fresh one after it. Earlier grid contents are lost even when the bill has no lines.
int loadBillLines(const db::Database& db, qint64 refID, LineTable& lines, const CalcSettings& settings,
                  const std::vector<db::Row>* lineRows)
{
    while (lines.rowCount() > 2) lines.removeRow(1);
    while (lines.rowCount() < 2) lines.addRow();
    // The row that survives the trimming may still hold an old line, so its cells and its item id
    // are emptied.
    for (int c = 0; c < ColCount; ++c) lines.setCell(1, c, QString());
    lines.setItemId(1, 0);
    std::vector<db::Row> read;
    // Without rows from the caller they are read into the local vector and the pointer is turned
    // to it, so read has to live as long as rows is used.
    if (!lineRows) {
        read = storedBillLineRows(db, refID);
        lineRows = &read;
    }
    const std::vector<db::Row>& rows = *lineRows;
    // The lines' items with their makers, read set-wise; a line whose item
    // is gone shows no code or name.
    struct ItemNames { QString code, name, mnf; };
    QHash<qint64, ItemNames> items;
    if (!rows.empty()) {
        // Stored item ids can be negative, so the query matches on ABS(ItemId) and the lookup
        // below uses std::abs. The LEFT JOIN keeps items that have no manufacturer row.
        const auto names = db.rows(
            QStringLiteral("SELECT i.ItemID, i.ItemCode, i.ItemName, m.MnfCode FROM tblItemMaster i "
                           "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID "
                           "WHERE i.ItemID IN (SELECT ABS(ItemId) FROM tblSalesItem WHERE InvID = ?)"),
            {refID});
        items.reserve(qsizetype(names.size()));
        for (const db::Row& n : names)
            items.insert(db::toInt(n[0]), ItemNames{db::toText(n[1]), db::toText(n[2]), db::toText(n[3])});
    }
    // Columns by position, found once: a bill may hold a thousand lines.
    enum {
        // These values index kNames and at, so both lists must keep the same order: a new column
        // goes into the same place in each, before cColumns.
        cBatch, cExpiry, cQty, cFree, cPtr, cRate, cMrp, cDiscPer, cDisc, cCgstPer, cCgst, cSgstPer, cSgst,
        cIgstPer, cIgst, cCess, cCessPer, cFcPer, cFc, cFreeTax, cAmount, cSratePer, cRateIncl, cAst, cPrate, cMfg,
        cTaxOnMrp, cAddTax, cFirst, cMrpIncl, cSRateExcl, cItem, cColumns
    };
    static const char* const kNames[cColumns] = {
        "Batch", "expiry", "Qty", "FREE", "PTR", "Rate", "MRP", "DiscPer", "Discount", "CGSTTaxPer", "CGSTTaxAmt",
        "SGSTTaxPer", "SGSTTaxAmt", "IGSTTaxPer", "IGSTTaxAmt", "Icessamt", "IcessPer", "IfloodCessPer",
        "IFloodCessAmt", "FreeMedTax", "Amount", "SratePercent", "RateInclusive", "AstAmount", "Prate", "MfgDate",
        "TaxonMRP", "AddTaxTovalueSales", "firstpoint", "BlnMRPTaxInclusive", "SRateTaxExclusive", "ItemId"};
    // Positions are taken from the first row and serve all of them. With no rows they are -1 and
    // go unused, because the loop over the lines never runs.
    int at[cColumns];
    for (int k = 0; k < cColumns; ++k)
        at[k] = rows.empty() || !rows.front().columns ? -1 : rows.front().columns->indexOf(QLatin1String(kNames[k]));
    // A bill's lines share few dates: each is put in words once.
    QHash<qint64, QString> dates;
    // Cached by Julian day, one whole number per calendar day. Invalid dates return early and
    // never enter the cache.
    auto dateText = [&](const QDate& d) {
        if (!d.isValid()) return QString();
        auto it = dates.constFind(d.toJulianDay());
        if (it == dates.cend()) it = dates.insert(d.toJulianDay(), gridDate(d));
        return *it;
    };
    // The entry row stays last: lines are written into it and a new one added.
    int n = 0;
    for (const db::Row& l : rows) {
        // The last row takes the line. Two stored lines go into rows 1 and 2 and leave four rows:
        // heading, two lines and the entry row.
        const int r = lines.rowCount() - 1;
        auto set = [&](int c, const QString& t) { lines.setCell(r, c, t); };
        auto val = [&](int col) { return l[at[col]]; };
        auto num = [&](int col) { return plainNumber(db::toDouble(val(col))); };
        const qint64 itemId = db::toInt(val(cItem));
        const auto item = items.constFind(std::abs(itemId));
        // A named empty value, so that names can refer to it for a missing item just as it refers
        // to the map's entry otherwise.
        const ItemNames none;
        const ItemNames& names = item == items.cend() ? none : *item;
        set(ColSlNo, QString::number(++n));
        set(ColItemCode, names.code);
        set(ColItemName, names.name);
        set(ColBatch, db::toText(val(cBatch)));
        set(ColExpiry, dateText(db::toDate(val(cExpiry))));
        set(ColQty, formatAs(db::toDouble(val(cQty)), settings.qtyFormat));
        set(ColFree, formatAs(db::toDouble(val(cFree)), settings.qtyFormat));
        set(ColPtr, num(cPtr));
        set(ColRate, num(cRate));
        set(ColMrp, num(cMrp));
        set(ColDiscPer, num(cDiscPer));
        set(ColDiscAmt, num(cDisc));
        set(ColCgstPer, num(cCgstPer));
        set(ColCgstAmt, num(cCgst));
        set(ColSgstPer, num(cSgstPer));
        set(ColSgstAmt, num(cSgst));
        set(ColIgstPer, num(cIgstPer));
        set(ColIgstAmt, num(cIgst));
        set(ColCessAmt, num(cCess));
        set(ColCessPer, num(cCessPer));
        set(ColFcPer, num(cFcPer));
        set(ColFcAmt, num(cFc));
        set(ColFreeMedTax, num(cFreeTax));
        set(ColNet, num(cAmount));
        set(ColSratePercent, num(cSratePer));
        set(ColRateIncl, db::toInt(val(cRateIncl)) == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        set(ColAst, num(cAst));
        set(ColStoredDisc, num(cDisc));
        set(ColPRate, num(cPrate));
        set(ColMfgDate, dateText(db::toDate(val(cMfg))));
        set(ColMnfCode, names.mnf.isEmpty() ? QStringLiteral("GEN") : names.mnf);
        set(ColTaxOnMrp, num(cTaxOnMrp));
        set(ColAddTax, num(cAddTax));
        set(ColFirstPoint, num(cFirst));
        set(ColMrpTaxIncl, num(cMrpIncl));
        set(ColSRateExcl, val(cSRateExcl).isNull() ? QString() : num(cSRateExcl));
        // The id goes in with its sign as stored; the absolute value served only to find the
        // names.
        lines.setItemId(r, itemId);
        lines.addRow();
    }
    return n;
}

// The first pass only looks for a difference; the second rewrites every line and the totals. When
// nothing differs, neither the grid nor the boxes are touched.
bool keepStoredFigures(const LoadedBill& b, LineTable& t, BillBoxes& boxes, const CalcSettings& settings)
{
    if (!b.found) return false;
    // Stored column, grid column: the rates first, then the figures.
    static const std::pair<const char*, int> kStored[] = {
        {"CGSTTaxPer", ColCgstPer}, {"SGSTTaxPer", ColSgstPer}, {"IGSTTaxPer", ColIgstPer},
        {"IcessPer", ColCessPer},   {"IfloodCessPer", ColFcPer}, {"iTaxableAmt", ColTaxable},
        {"CGSTTaxAmt", ColCgstAmt}, {"SGSTTaxAmt", ColSgstAmt}, {"IGSTTaxAmt", ColIgstAmt},
        {"Icessamt", ColCessAmt},   {"IFloodCessAmt", ColFcAmt}, {"Amount", ColNet}};
    // Rows without the heading and the entry row: a grid of 5 rows holds 3 lines. The smaller
    // count keeps both the grid and lineRows within their bounds.
    const int lines = std::min(int(b.lineRows.size()), t.rowCount() - 2);
    // Grid row r belongs to lineRows[r - 1], as the heading takes row 0.
    auto stored = [&](int r, const char* column) { return db::toDouble(b.lineRows[size_t(r - 1)][QLatin1String(column)]); };
    bool differs = false;
    // One cell off by more than 0.0005 is enough to restore the whole bill: a stored 18.0004
    // against 18 passes, 18.001 does not.
    for (int r = 1; r <= lines && !differs; ++r)
        for (const auto& [column, col] : kStored)
            if (std::fabs(stored(r, column) - t.value(r, col)) > 0.0005) {
                differs = true;
                break;
            }
    if (!differs) return false;
    double cgst = 0, sgst = 0, igst = 0, freeGoods = 0;
    for (int r = 1; r <= lines; ++r) {
        const double taxable = stored(r, "iTaxableAmt");
        // The line's value before the bill's discount moves with its taxable value.
        t.setCell(r, ColAmount, plainNumber(t.value(r, ColAmount) + taxable - t.value(r, ColTaxable)));
        // Must come after the ColAmount line, which still needs the calculated ColTaxable that
        // this loop overwrites. With an amount of 105, a calculated taxable value of 100 and a
        // stored one of 99.5, the amount becomes 104.5.
        for (const auto& [column, col] : kStored) t.setCell(r, col, plainNumber(stored(r, column)));
        const double qty = t.value(r, ColQty);
        // The rate before tax follows from the stored taxable value: 190 on a quantity of 4 gives
        // 47.5. A zero quantity gives "0" instead of a division by zero.
        t.setCell(r, ColSRateExcl, qty != 0 ? plainNumber(taxable / qty) : QStringLiteral("0"));
        const double cg = stored(r, "CGSTTaxAmt"), sg = stored(r, "SGSTTaxAmt"), ig = stored(r, "IGSTTaxAmt");
        cgst += cg;
        sgst += sg;
        igst += ig;
        // Lines without tax, and bills in CST mode, add nothing to the value of free goods.
        if (cg + sg + ig != 0 && b.h.taxMode != TaxMode::CST)
            freeGoods += gst::freeGoodsValue(taxable, qty, t.value(r, ColFree), cg + sg + ig,
                                             stored(r, "CGSTTaxPer") + stored(r, "SGSTTaxPer") + stored(r, "IGSTTaxPer"));
    }
    const SalesBillHeader& h = b.h;
    const QString& amt = settings.amtFormat;
    BillBoxes::Totals& n = boxes.totals;
    n.roundOff = h.roundOff;
    // Free goods and the CGST, SGST and IGST totals are summed from the lines, since
    // loadBillHeader reads no such totals. Rounding to 9 places removes the noise of adding
    // doubles, as when 0.1 + 0.2 gives 0.30000000000000004.
    n.freeGoods = Numbers::RoundHalfUp(freeGoods, 9);
    n.taxable = h.taxable;
    n.nonTaxable = h.nonTaxable;
    n.tax = h.taxAmount;
    n.cess = h.cessOnTaxTotal;
    n.floodCess = h.floodCessTot;
    n.cgst = Numbers::RoundHalfUp(cgst, 9);
    n.sgst = Numbers::RoundHalfUp(sgst, 9);
    n.igst = Numbers::RoundHalfUp(igst, 9);
    n.net = h.netAmt;
    n.balance = h.balance;
    boxes.taxableAmt = formatAs(n.taxable, amt);
    boxes.freeGoods = formatAs(n.freeGoods, amt);
    boxes.nTaxableAmt = formatAs(n.nonTaxable, amt);
    boxes.taxAmount = formatAs(n.tax, amt);
    boxes.cessOnTax = formatAs(n.cess, amt);
    boxes.floodCessTot = plainNumber(n.floodCess);
    boxes.cgstTot = plainNumber(n.cgst);
    boxes.sgstTot = plainNumber(n.sgst);
    boxes.igstTot = plainNumber(n.igst);
    boxes.netAmt = formatAs(n.net, amt);
    boxes.balance = formatAs(n.balance, amt);
    boxes.roundOff = formatAs(n.roundOff, amt);
    // The credit note comes from the boxes, not from the stored header: a balance of 500 with a
    // credit note of 120 shows 380.
    boxes.billAmount = plainNumber(n.balance - boxes.creditNote);
    // Built from the grid, so it has to wait until the stored rates and taxes are back in the
    // cells.
    boxes.taxSplit = GetTaxSplitString(t);
    return true;
}

LoadedBill loadBill(const db::Database& db, const QString& kind, qint64 refID, LineTable& lines,
                    const CalcSettings& settings)
{
    LoadedBill b = loadBillHeader(db, kind, refID, settings);
    // For a bill that was not found, null makes loadBillLines query the lines by refID itself
    // instead of taking the empty lineRows.
    loadBillLines(db, refID, lines, settings, b.found ? &b.lineRows : nullptr);
    if (b.found) recalcBill(b.h, lines, settings);
    return b;
}

} // namespace sales
