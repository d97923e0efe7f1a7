/*
 * Turns a stock voucher into the text fields a bill printer reads. FillPrintRecord writes the
 * header fields first, then one slot per voucher line, then the totals it added up on the way.
 * Figures come from the voucher; item names, contact details and purchase references come from the
 * database. The ledger, balance, item and batch lookups swallow a database error, so a failed one
 * leaves its fields unfilled, or on the grid's own text, and the bill still prints.
 * printedReportOf and printName give the names a print goes under.
 */
#include "stock/StockJournalPrint.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/posting/mdlAccounts.h"
#include "printing/AmountInWords.h"
#include "printing/BillFooter.h"
#include "printing/BuiltInLayouts.h"
#include "printing/ReturnNotes.h"
#include "stock/StockJournalCalc.h"

#include <QHash>
#include <QTime>

namespace stock {

// The two returns have reports of their own; any other mode, receipt and delivery notes included,
// falls through to the purchase bill's report.
QString printedReportOf(int mode)
{
    switch (mode) {
    case PurchaseReturn: return QStringLiteral("rptExpiredStock");
    case SalesReturn: return QStringLiteral("rptReturns");
    default: return QStringLiteral("rptPurchaseBill");
    }
}

QString printName(const QString& scheme, const QString& kind) { return scheme + QLatin1Char('-') + kind; }

// Overwrites r from the voucher and leaves v alone. The original-invoice text of a return is
// fetched outside the try blocks, so an error thrown there reaches the caller, unlike one from the
// other lookups.
void FillPrintRecord(const db::Database& db, const Voucher& v, const PrintTexts& texts,
                     printing::BillPrintRecord& r)
{
    // An empty format setting falls back to two decimals, so 12.5 prints as 12.50. The same
    // strings also round figures further down, so they decide sums as well as looks.
    const QString amt = gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
    const QString qtyFmt = gSettings().gQtyFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gQtyFormat;
    auto fa = [&](double x) { return Numbers::Format(x, amt); };
    auto fq = [&](double x) { return Numbers::Format(x, qtyFmt); };
    const int n = int(v.lines.size());
    // Slots 1 to n are written below and slot 0 is skipped, so the record's arrays must hold at
    // least n + 1 entries.
    r.reset(n + 200);

    r.CashBill = v.mop.toUpper();
    r.InvDate = Dates::format(v.vchDate, QStringLiteral("dd/MMM/yy"));
    r.InvNo = v.vchNo;
    // The time of printing, not of the voucher: printing the same voucher again shows another time
    // beside the same date.
    r.InvTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    r.VchTitle = texts.caption.toUpper();
    r.ServiceTax.clear();
    r.DespatchDetails.clear();
    r.PartyName = v.party;
    r.TaxType = v.taxType;
    r.PlaceOfSale = texts.placeOfSale;
    // The registration the voucher carries (a return: its invoice's), never
    // one the party's ledger took later.
    r.PartyGSTIN = printing::partyGstinText(v.partyGstin);
    try {
        const auto p = db.rows(QStringLiteral("SELECT Phone, Fax, Address, DlNos FROM tblLedger WHERE LID = ?"),
                               {v.ledgerId});
        // With no ledger row the contact fields are not touched. PartyTinNo is filled from the
        // ledger's Fax column.
        if (!p.empty()) {
            r.PartyPhNo = db::toText(p[0][0]);
            r.PartyTinNo = db::toText(p[0][1]);
            r.PartyAddress = db::toText(p[0][2]);
            r.PartyDlNos = db::toText(p[0][3]);
        }
    } catch (const db::DbError&) {
    }
    // A return is the GST credit note (sales) or debit note (purchase) and
    // names the invoice it goes against.
    r.DocumentTitle = printing::documentHeading(v.kind()).title;
    if (v.mode == SalesReturn || v.mode == PurchaseReturn) {
        QList<qint64> bills;
        // One entry per line, so a bill that several lines name is in the list as often.
        for (const JournalLine& l : v.lines) bills << l.retInvId;
        r.OrderDetails =
            printing::originalInvoiceText(db, v.mode == PurchaseReturn, bills, v.retInvNo, v.retInvDate);
    }
    const double discount = Numbers::Val(v.discount), other = Numbers::Val(v.otherExp);
    r.BillAmount = r.TotalAmount = fa(v.amount);
    r.Discount = fa(discount);
    r.OtherExpense = fa(other);
    // The gross figure below is worked back from the amount: 1150 with discount 10, other expense
    // 40, tax 120 and no bill share gives 1150 + 10 - 40 - 120 = 1000.
    r.TaxAmount = fa(v.taxAmt);
    // The lines' value: a return's share of its bill's cash discount and
    // round-off is in its amount apart.
    r.GrossAmount = fa(v.amount - v.billShare + discount - other - v.taxAmt);
    r.SGSTTotal = fa(v.sgstTot);
    r.CGSTTotal = fa(v.cgstTot);
    r.IGSTTotal = fa(v.igstTot);
    // A stock voucher has no figure for these here, so they print as a formatted zero instead of a
    // blank.
    for (QString* f : {&r.IDiscAmt, &r.NetValAmt, &r.NonTaxable, &r.TaxableAmount, &r.CessOnTax, &r.PtrTotal,
                       &r.RateTotal, &r.MRPTotal, &r.TaxOnMRP, &r.Items_Qty, &r.TaxExemptedSales, &r.FreeTaxAmt,
                       &r.DebitNote, &r.RoundOff})
        *f = fa(0);
    r.Inwords = printing::BillAmountInWords(v.amount);
    r.SalesMan = texts.salesMan;
    try {
        r.OutstandingAmt = QString::number(Numbers::Val(
            mdlAccounts::GetLedgerBalanceText(db, v.ledgerId, v.vchDate, v.kind(), v.vchId)));
    } catch (const db::DbError&) {
    }
    r.Narration = v.narration;

    // The items and the batches' purchase references, one query each.
    QHash<qint64, db::Row> items;
    // Keyed by item id and trimmed batch, as in "12|AB1"; the lookup in the line loop builds the
    // same key. Should two stock rows share a key, the later one replaces the earlier.
    QHash<QString, db::Row> purchases;
    try {
        QStringList marks;
        db::Params p;
        for (const JournalLine& l : v.lines) {
            marks << QStringLiteral("?");
            p << l.itemId;
        }
        // A voucher without lines skips both queries, since an empty IN () is not valid SQL. An
        // item on two lines is simply listed twice, which does not change the rows found.
        if (!marks.isEmpty()) {
            for (const db::Row& row : db.rows(QStringLiteral("SELECT ItemID, ItemName, ItemCode, Unit, HSNCode FROM "
                                                             "tblItemMaster WHERE ItemID IN (") +
                                                  marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                              p))
                items.insert(db::toInt(row[0]), row);
            for (const db::Row& row : db.rows(QStringLiteral("SELECT ItemID, Batch, PurchDate, PurchInvNo FROM tblStock "
                                                             "WHERE ItemID IN (") +
                                                  marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                              p))
                purchases.insert(QString::number(db::toInt(row[0])) + QLatin1Char('|') + db::toText(row[1]).trimmed(), row);
        }
    } catch (const db::DbError&) {
    }

    // Sales returns and delivery notes print the sales rate, the other kinds the purchase rate;
    // the inclusive flag is chosen to match.
    const bool salesRate = v.mode == SalesReturn || v.mode == DeliveryNote;
    QVector<printing::VoucherFooterLine> footerLines;
    footerLines.reserve(n);
    double tQty = 0, tFree = 0, tGross = 0, tDisc = 0, tNet = 0, tTax = 0, tTot = 0, tFloodCess = 0;
    for (int i = 1; i <= n; ++i) {
        // Voucher lines count from 0 and print slots from 1: slot 1 holds v.lines[0].
        const JournalLine& l = v.lines[size_t(i - 1)];
        auto set = [&](QVector<QString>& a, const QString& t) { a[i] = t; };
        set(r.SlNo, QString::number(i));
        set(r.MnfCode, QString());
        // An item not found, or a failed query, prints the name typed in the grid and leaves code,
        // unit and HSN unset.
        if (items.contains(l.itemId)) {
            const db::Row& it = items[l.itemId];
            set(r.ItemName, db::toText(it[1]));
            set(r.ItemCode, db::toText(it[2]));
            set(r.UNIT, db::toText(it[3]));
            set(r.HSNCode, db::toText(it[4]));
        } else {
            set(r.ItemName, l.at(ColItem));
        }
        const QString batch = l.at(ColBatch).trimmed();
        set(r.BatchCode, batch);
        set(r.Batch, batch);
        // The date kept with the line wins; the cell's text is read only when that date is not
        // valid.
        const QDate expiry = l.expiry.isValid() ? l.expiry : readCellDate(l.at(ColExpiry));
        const QDate mfg = l.mfgDate.isValid() ? l.mfgDate : readCellDate(l.at(ColMfgDate));
        set(r.ExpiryDate, expiry.isValid() ? Dates::format(expiry, QStringLiteral("MM/yy")) : QString());
        set(r.MnfDate, mfg.isValid() ? Dates::format(mfg, QStringLiteral("MM/yy")) : QString());
        set(r.PTR, fa(l.num(ColPtr)));
        set(r.MRP, fa(l.num(ColMrp)));
        // Each percent is rounded to one decimal before adding: CGST 2.5 and SGST 2.5 give 5.
        const double taxPer = Numbers::Val(Numbers::Format(l.num(ColCgstPer), QStringLiteral("#0.0"))) +
                              Numbers::Val(Numbers::Format(l.num(ColSgstPer), QStringLiteral("#0.0"))) +
                              Numbers::Val(Numbers::Format(l.num(ColIgstPer), QStringLiteral("#0.0")));
        set(r.TaxPer, plainNumber(taxPer));
        set(r.CGSTPer, Numbers::Format(l.num(ColCgstPer), QStringLiteral("#0.00")));
        set(r.SGSTPer, Numbers::Format(l.num(ColSgstPer), QStringLiteral("#0.00")));
        set(r.IGSTPer, Numbers::Format(l.num(ColIgstPer), QStringLiteral("#0.00")));
        set(r.CGSTAmt, Numbers::Format(l.num(ColCgstAmt), QStringLiteral("#0.00")));
        set(r.SGSTAmt, Numbers::Format(l.num(ColSgstAmt), QStringLiteral("#0.00")));
        set(r.IGSTAmt, Numbers::Format(l.num(ColIgstAmt), QStringLiteral("#0.00")));
        // The flood cess a return gives back with its bill's other taxes.
        set(r.FloodCessPer, Numbers::Format(l.num(ColFcPer), QStringLiteral("#0.00")));
        set(r.FloodCessAmt, Numbers::Format(l.num(ColFcAmt), QStringLiteral("#0.00")));
        tFloodCess += l.num(ColFcAmt);
        // The base rate's own inclusive flag decides whether the tax comes off.
        const int rateCol = salesRate ? ColSRate : ColPRate;
        const int flagCol = salesRate ? ColSalesRateIncl : ColPurchRateIncl;
        // The rate is rounded to the print format before the tax comes off. A line marked as
        // medicine keeps its rate even when the flag says inclusive.
        double rate = Numbers::Val(fa(l.num(rateCol)));
        if (l.yes(flagCol) && !l.yes(ColMedicine)) rate = mdlMain::RemoveTax(rate, taxPer, 0);
        set(r.Rate, fa(rate));
        // Adding both columns gives the quantity moved whichever way the kind moves stock.
        const double qty = l.num(ColQtyIn) + l.num(ColQtyOut);
        // Passing each figure through its printed form keeps the columns consistent on paper:
        // amount 112.00 with CGST 6.00 and SGST 6.00 gives tax 12.00 and gross 100.00.
        const double amount = Numbers::Val(fa(l.num(ColAmount)));
        const double gstTax = Numbers::Val(fa(l.num(ColCgstAmt))) + Numbers::Val(fa(l.num(ColSgstAmt))) +
                           Numbers::Val(fa(l.num(ColIgstAmt)));
        const double cess = Numbers::Val(fa(l.num(ColCessAmt))), floodCess = Numbers::Val(fa(l.num(ColFcAmt)));
        // Every tax inside the line's amount, cess included: the line's value
        // and its tax make its total.
        const double tax = gstTax + cess + floodCess;
        const double gross = amount - tax;
        set(r.GrossVal, fa(gross));
        set(r.RateINC, fa(l.num(ColPRate)));
        set(r.Qty, fq(qty));
        set(r.FreeQty, fq(l.num(ColFree)));
        set(r.DiscAmt, QStringLiteral("0"));
        set(r.TaxAmtFree, QStringLiteral("0"));
        set(r.NetVal, fa(gross));
        set(r.TaxAmt, fa(tax));
        set(r.ExtraTaxAmt, fa(tax));
        set(r.Total, fa(amount));
        set(r.TaxableAmt, fa(gross));
        // Filled by position, so the order must follow the fields of VoucherFooterLine.
        footerLines.push_back({taxPer, amount, Numbers::Val(fa(l.num(ColCgstAmt))), Numbers::Val(fa(l.num(ColSgstAmt))),
                               Numbers::Val(fa(l.num(ColIgstAmt))), cess, floodCess, qty, l.num(ColFree)});
        set(r.MRPExc, fa(l.num(ColMrp) - tax / (qty == 0 ? 1 : qty)));
        // The divisor above falls back to 1 for a line of free goods only, whose quantity is 0.
        // Without a matching stock row the purchase reference stays unset.
        const auto pit = purchases.constFind(QString::number(l.itemId) + QLatin1Char('|') + batch);
        if (pit != purchases.constEnd()) {
            set(r.PurchaseDate, db::toText((*pit)[2]).trimmed());
            set(r.PurchaseNo, db::toText((*pit)[3]).trimmed());
        }
        // For a batch called N, in either case, the expiry and batch set earlier are blanked, so
        // this must come after them. BatchCode keeps its text.
        if (batch.toUpper() == QLatin1String("N")) {
            set(r.ExpiryDate, QString());
            set(r.Batch, QString());
        }
        tQty += qty;
        tFree += l.num(ColFree);
        tGross += gross;
        tNet += gross;
        tTax += tax;
        tTot += l.num(ColAmount);
    }
    r.TQty = fq(tQty);
    r.TFQty = fa(tFree);
    r.TGVal = fa(tGross);
    // Nothing adds to tDisc, as the lines print a discount of 0, so this total is a formatted
    // zero; the voucher's own discount goes to TDAmt.
    r.TIDAmt = fa(tDisc);
    r.TNetVal = fa(tNet);
    r.TTAmt = fa(tTax);
    r.TTAmtFree = fa(0);
    r.TITot = fa(tTot);
    r.FloodCessTot = fa(tFloodCess);
    r.TDAmt = v.discount;
    r.ItemCount = n;
    // The footer: the lines' value, the taxes, the expense and the discount
    // that make the voucher's total, as on a tax invoice.
    r.TaxSplit = printing::stockVoucherFooter(footerLines, other, discount, v.amount).text();
    // A party without a GSTIN is named unregistered, as on a tax invoice.
    if (r.PartyGSTIN.trimmed().isEmpty() && (v.ledgerId > 0 || !v.party.trimmed().isEmpty()))
        r.PartyGSTIN = QStringLiteral("Unregistered");
}

} // namespace stock
