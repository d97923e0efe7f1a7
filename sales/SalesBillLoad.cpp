#include "sales/SalesBillLoad.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "sales/SalesColumns.h"

namespace sales {

QString gridDate(const QDate& d)
{
    return d.isValid() ? Dates::format(d, QStringLiteral("dd/MMM/yy")) : QString();
}

QVector<DeliveryNoteEntry> deliveryNotesById(const db::Database& db, const QVector<qint64>& ids)
{
    QVector<DeliveryNoteEntry> notes;
    if (ids.isEmpty()) return notes;
    QString marks;
    db::Params p;
    for (qint64 id : ids) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        p << id;
    }
    for (const db::Row& r : db.rows(QStringLiteral("SELECT VchID, VchNo, VchDate FROM tblStockJournal "
                                                   "WHERE VchType = 'Delivery Note' AND VchID IN (") +
                                        marks + QStringLiteral(") ORDER BY VchDate, VchID"),
                                    p)) {
        const QDate d = db::toDate(r["VchDate"]);
        notes.push_back({db::toInt(r["VchID"]), db::toText(r["VchNo"]) + QStringLiteral(" - ") +
                                                    QStringLiteral("%1 / %2 / %3").arg(d.day()).arg(d.month()).arg(d.year())});
    }
    return notes;
}

LoadedBill loadBillHeader(const db::Database& db, const QString& kind, qint64 refID, const CalcSettings& settings)
{
    LoadedBill b;
    auto rows = db.rows(QStringLiteral("SELECT * FROM tblSales WHERE VchType = ? AND InvId = ?"), {kind, refID});
    if (rows.empty()) rows = db.rows(QStringLiteral("SELECT * FROM tblSales WHERE InvId = ?"), {refID});
    if (rows.empty()) return b;
    const db::Row& r = rows.front();
    auto text = [&](const char* c) { return db::toText(r[QLatin1String(c)]); };
    auto dbl = [&](const char* c) { return db::toDouble(r[QLatin1String(c)]); };
    auto isNull = [&](const char* c) { return r[QLatin1String(c)].isNull(); };
    auto amt = [&](const char* c) { return Numbers::Format(dbl(c), settings.amtFormat); };
    auto plain = [&](const char* c) { return isNull(c) ? QString() : plainNumber(dbl(c)); };
    SalesBillHeader& h = b.h;
    b.found = true;
    h.editMode = true;
    h.vchType = text("VchType").isEmpty() ? kind : text("VchType");
    h.vchNo = text("InvNo");
    h.invId = db::toInt(r["InvId"]);
    h.billDate = db::toDate(r["InvDate"]);
    h.cessPer = dbl("cessPercentage");
    h.mop = text("MOP").compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    h.taxMode = taxModeFromText(text("TaxType"), TaxMode::GST);
    h.partyId = db::toInt(r["LedgerId"]);
    h.party = text("Party");
    h.billType = text("BillType").isEmpty() ? QStringLiteral("Regular Sales") : text("BillType");
    h.gstType = text("GSTType").isEmpty() ? QStringLiteral("NONE") : text("GSTType");
    h.stateId = int(db::toInt(r["StateID"]));
    h.partyGstin = text("PARTYGSTIN");
    h.address = text("Address");
    h.netAmt = amt("GrossAmt");
    h.balance = amt("BillAmt");
    h.otherExp = plain("OtherExpense");
    h.roundOff = amt("RoundOff");
    h.creditNote = plain("DebitNoteAmt");
    h.taxable = plain("taxable");
    h.nonTaxable = plain("Nontaxable");
    h.discPer = plain("DiscPer");
    h.discount = amt("Discount");
    b.hasSalesMan = !isNull("SalesManID");
    h.salesManId = db::toInt(r["SalesManID"]);
    h.completed = db::toInt(r["blnPetty"]) != 0;
    h.cessOnTaxCaption = plainNumber(dbl("CessOnTax"));
    h.floodCessTot = plainNumber(dbl("FloodCessTot"));
    if (dbl("CessOnTax") + dbl("CessOnMedTax") > 0) h.cessPer = 1;
    h.taxAmount = plainNumber(dbl("TaxMedicine"));
    h.narration = text("Narration");
    h.noteIds = text("NoteIDS");
    b.hasPriceList = !isNull("PLID");
    h.priceListId = db::toInt(r["PLID"]);
    h.cessOnTaxTotal = plainNumber(dbl("CSTAmount"));
    b.hasCashDiscPer = !isNull("CashDiscPer");
    b.hasCashDisc = !isNull("CashDiscount");
    h.cashDiscPer = plain("CashDiscPer");
    h.cashDisc = plain("CashDiscount");
    h.portCode = text("Portcode");
    h.shippingBillNo = text("ShippingBillNo");
    h.shippingBillDate = text("ShippingBillDate");
    b.cancelled = db::toInt(r["Cancelled"]) == 1;
    h.orderId = db::toInt(r["OrderInvNo"]);

    // The party's ledger: its address and phone now, the bill's own GSTIN.
    const auto led = db.rows(QStringLiteral("SELECT Address, Phone, DlNos FROM tblLedger WHERE LID = ?"), {h.partyId});
    if (!led.empty()) {
        h.address = db::toText(led.front()["Address"]);
        b.phone = db::toText(led.front()["Phone"]);
        b.dlNos = db::toText(led.front()["DlNos"]);
    }
    if (h.orderId > 0) {
        const auto o = db.rows(QStringLiteral("SELECT InvNo FROM tblOrder WHERE InvId = ? AND VchType = 'SalesOrder'"),
                               {h.orderId});
        if (!o.empty()) b.orderNo = db::toText(o.front()[0]);
    }
    const QVector<qint64> ids = noteIdsOf(h.noteIds);
    if (!ids.isEmpty()) {
        b.notes = deliveryNotesById(db, ids);
        h.fromDeliveryNote = !b.notes.isEmpty();
        for (const DeliveryNoteEntry& n : b.notes) h.tickedNotes << n.id;
        // Ticking the notes clears the chosen order.
        h.orderId = h.fromDeliveryNote ? 0 : h.orderId;
    }
    return b;
}

int loadBillLines(const db::Database& db, qint64 refID, LineTable& lines, const CalcSettings& settings)
{
    while (lines.rowCount() > 2) lines.removeRow(1);
    while (lines.rowCount() < 2) lines.addRow();
    for (int c = 0; c < ColCount; ++c) lines.setCell(1, c, QString());
    lines.setItemId(1, 0);
    const auto rows = db.rows(
        QStringLiteral("SELECT si.*, i.ItemCode AS vkItemCode, i.ItemName AS vkItemName, m.MnfCode AS vkMnfCode "
                       "FROM tblSalesItem si LEFT JOIN tblItemMaster i ON i.ItemID = ABS(si.ItemId) "
                       "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE si.InvID = ? ORDER BY si.slno"),
        {refID});
    // The entry row stays last: lines are written into it and a new one added.
    int n = 0;
    for (const db::Row& l : rows) {
        const int r = lines.rowCount() - 1;
        auto set = [&](int c, const QString& t) { lines.setCell(r, c, t); };
        auto num = [&](const char* col) { return plainNumber(db::toDouble(l[QLatin1String(col)])); };
        set(ColSlNo, QString::number(++n));
        set(ColItemCode, db::toText(l["vkItemCode"]));
        set(ColItemName, db::toText(l["vkItemName"]));
        set(ColBatch, db::toText(l["Batch"]));
        set(ColExpiry, gridDate(db::toDate(l["expiry"])));
        set(ColQty, Numbers::Format(db::toDouble(l["Qty"]), settings.qtyFormat));
        set(ColFree, Numbers::Format(db::toDouble(l["FREE"]), settings.qtyFormat));
        set(ColPtr, num("PTR"));
        set(ColRate, num("Rate"));
        set(ColMrp, num("MRP"));
        set(ColDiscPer, num("DiscPer"));
        set(ColDiscAmt, num("Discount"));
        set(ColCgstPer, num("CGSTTaxPer"));
        set(ColCgstAmt, num("CGSTTaxAmt"));
        set(ColSgstPer, num("SGSTTaxPer"));
        set(ColSgstAmt, num("SGSTTaxAmt"));
        set(ColIgstPer, num("IGSTTaxPer"));
        set(ColIgstAmt, num("IGSTTaxAmt"));
        set(ColCessAmt, num("Icessamt"));
        set(ColCessPer, num("IcessPer"));
        set(ColFcPer, num("IfloodCessPer"));
        set(ColFcAmt, num("IFloodCessAmt"));
        set(ColFreeMedTax, num("FreeMedTax"));
        set(ColNet, num("Amount"));
        set(ColSratePercent, num("SratePercent"));
        set(ColRateIncl, db::toInt(l["RateInclusive"]) == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        set(ColAst, num("AstAmount"));
        set(ColStoredDisc, num("Discount"));
        set(ColPRate, num("Prate"));
        set(ColMfgDate, gridDate(db::toDate(l["MfgDate"])));
        const QString mnf = db::toText(l["vkMnfCode"]);
        set(ColMnfCode, mnf.isEmpty() ? QStringLiteral("GEN") : mnf);
        set(ColTaxOnMrp, num("TaxonMRP"));
        set(ColAddTax, num("AddTaxTovalueSales"));
        set(ColFirstPoint, num("firstpoint"));
        set(ColMrpTaxIncl, num("BlnMRPTaxInclusive"));
        set(ColSRateExcl, l["SRateTaxExclusive"].isNull() ? QString() : num("SRateTaxExclusive"));
        lines.setItemId(r, db::toInt(l["ItemId"]));
        lines.addRow();
    }
    return n;
}

LoadedBill loadBill(const db::Database& db, const QString& kind, qint64 refID, LineTable& lines,
                    const CalcSettings& settings)
{
    LoadedBill b = loadBillHeader(db, kind, refID, settings);
    loadBillLines(db, refID, lines, settings);
    if (b.found) recalcBill(b.h, lines, settings);
    return b;
}

} // namespace sales
