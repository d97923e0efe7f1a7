/*
 * Turns a sales or purchase bill into the texts that a printed layout shows. Each filler sizes the
 * record, writes the header fields, looks up the party's ledger row, formats the bill totals, and
 * then fills parallel per-line arrays, where one index, starting at 1, stands for one printed row.
 * Item details come from a single query made before the line loop. The column totals are added up
 * from the formatted line texts, so they agree with the figures on the paper. Failed look-ups do
 * not stop the filling.
 */
#include "printing/BillFillers.h"

#include "core/GstRules.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "printing/AmountInWords.h"
#include "printing/BillFooter.h"
#include "printing/TemplateVariables.h"

#include <QHash>
#include <QTime>
#include <cmath>

namespace printing {
namespace {

// Amounts and quantities follow the settings' formats. The fillers read these texts back with
// Numbers::Val for the words and the column totals, so a change of format also changes what is
// summed.
QString amt(double v) { return Numbers::Format(v, gSettings().gAmtFormat); }
QString qty(double v) { return Numbers::Format(v, gSettings().gQtyFormat); }
QString mmyy(const QDate& d) { return d.isValid() ? Dates::format(d, QStringLiteral("MM/yy")) : QString(); }

// The order of the fields must match the columns selected after ItemID in readItems, because the
// rows are built by position.
struct ItemRow {
    QString name, code, hsn, marketing, unit, mnfCode;
};

// The item master rows of the bill's items, in one query.
QHash<qint64, ItemRow> readItems(const db::Database& db, const QVector<qint64>& ids)
{
    QHash<qint64, ItemRow> out;
    QVariantList params;
    QStringList marks;
    for (qint64 id : ids) {
        // Id 0 and repeated ids are left out: 7, 7, 0, 9 gives two markers and the parameters 7
        // and 9, so markers and parameters stay equal in number.
        if (id == 0 || params.contains(QVariant(id))) continue;
        params << QVariant(id);
        marks << QStringLiteral("?");
    }
    // With no ids the IN list would be empty, which is not valid SQL in common databases.
    if (params.isEmpty() || !db.isOpen()) return out;
    try {
        // The LEFT JOIN keeps items that have no manufacturer; only their manufacturer code is
        // missing.
        const auto rows = db.rows(
            "SELECT i.ItemID, i.ItemName, i.ItemCode, i.HSNCODE, i.Marketing, i.Unit, m.MnfCode "
            "FROM tblItemMaster i LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID "
            "WHERE i.ItemID IN (" + marks.join(',') + ")",
            params);
        for (const db::Row& r : rows)
            out.insert(db::toInt(r[0]), ItemRow{db::toText(r[1]), db::toText(r[2]),
                                                db::toText(r[3]), db::toText(r[4]),
                                                db::toText(r[5]), db::toText(r[6])});
    } catch (const db::DbError&) {
        // A failing look-up leaves the item fields empty; the lines still print.
    }
    return out;
}

struct LedgerRow {
    // Tells a missing ledger row from one with empty fields; the sales filler keeps the typed
    // address only when this is false.
    bool found = false;
    // The fax column is what both fillers pass on as the party's tax number.
    QString phone, fax, address, dlNos;
};

LedgerRow readLedger(const db::Database& db, qint64 id)
{
    LedgerRow l;
    // Id 0, a closed database and a failing query all give the same result: found is false and the
    // texts are empty.
    if (id == 0 || !db.isOpen()) return l;
    try {
        const auto rows = db.rows("SELECT Phone, Fax, Address, DlNos FROM tblLedger WHERE LID = ?",
                                  {QVariant(id)});
        if (!rows.empty()) {
            l.found = true;
            l.phone = db::toText(rows[0][0]);
            l.fax = db::toText(rows[0][1]);
            l.address = db::toText(rows[0][2]);
            l.dlNos = db::toText(rows[0][3]);
        }
    } catch (const db::DbError&) {
    }
    return l;
}

// A text in lines of at most `width` characters, broken at blanks (a word
// longer than a line breaks where the line ends).
QStringList wrapAtBlanks(const QString& text, int width)
{
    QStringList out;
    QString rest = text.trimmed();
    if (width <= 0) return {rest};
    while (rest.size() > width) {
        // The search runs backwards from index width itself, so a word that ends exactly at the
        // limit still fits: Paracetamol Tablet at width 11 breaks into Paracetamol and Tablet.
        qsizetype cut = rest.lastIndexOf(u' ', width);
        // Without a blank in reach the word is cut at the width. The cut is therefore at least 1,
        // and the loop always shortens the rest.
        if (cut <= 0) cut = width;
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    // An empty text still gives one empty line, so a caller gets at least one piece.
    if (!rest.isEmpty() || out.isEmpty()) out << rest;
    return out;
}

// A ledger address of 0 counts as no address and prints as nothing.
QString noZeroAddress(const QString& a) { return a.trimmed() == QLatin1String("0") ? QString() : a; }

// The party's tax number on a bill's paper: the registration the bill holds,
// never a GSTIN his master took since (none when the bill was made with him
// unregistered); a tax number of the older kind in his master stays.
QString taxNumberAsBilled(const QString& ledgerTaxNumber, const QString& billGstin)
{
    // An empty text and 0 both mean that the bill holds no registration.
    const QString held = billGstin.trimmed() == QLatin1String("0") ? QString() : billGstin.trimmed();
    if (!held.isEmpty()) return held;
    return gst::isValidGstin(ledgerTaxNumber) ? QString() : ledgerTaxNumber;
}

} // namespace

QString WrapForPrint(const QString& text, int width)
{
    if (width <= 0 || text.size() <= width) return text;
    const qsizetype len = text.size();
    qint64 pieces = Numbers::CLng(double(len) / width);
    if (len % width != 0) ++pieces;
    // Unlike wrapAtBlanks this cuts at fixed positions, also inside a word, and marks the first
    // piece too: at width 4, ABCDEFGH becomes £ABCD£EFGH.
    QString out;
    for (qint64 k = 1; k <= pieces; ++k)
        out += QChar(0x00A3) + text.mid((k - 1) * width, width).trimmed();
    return out;
}

// Works from the header to the lines, and the order matters in places: the ledger row may replace
// fields already taken from the bill, and the words and the outstanding amount read back the
// formatted BillAmount. An error while reading the balance is shown to the user, whereas failed
// ledger and item look-ups are silent.
void FillSalesPrintRecord(const db::Database& db, const SalesBillData& bill, bool testPrint,
                          BillPrintRecord& r)
{
    // The 200 extra entries leave room for long item names, whose further pieces take an entry
    // each.
    r.reset(int(bill.lines.size()) + 2 + 200);
    r.CashBill = bill.modeOfPayment.toUpper();
    r.InvDate = Dates::format(bill.billDate, QStringLiteral("dd/MMM/yy"));
    r.InvNo = bill.vchNo;
    r.InvTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP"));
    r.VchTitle = bill.caption.toUpper();
    r.DocumentTitle = salesBillTitle(bill);
    r.PartyName = bill.partyName;
    r.PartyAddress = bill.typedAddress;
    r.BillDiscPer = bill.billDiscPer;
    // The payable amount as an amount, whatever the box showed (a sum of
    // doubles would print its binary tail).
    // A credit note above the bill is set against the bill only up to it.
    r.PayableAmount = bill.payableAmount.trimmed().isEmpty() ? QString()
                      : bill.creditNote != bill.creditSetAgainst() ? amt(bill.billAmount - bill.creditSetAgainst())
                                                                  : amt(Numbers::Val(QString(bill.payableAmount).remove(u',')));

    // A ledger row replaces the typed address even when its own address is empty. The clean-up of
    // the tax number and of the address has to come after this step, since it works on whichever
    // value won.
    const LedgerRow led = readLedger(db, bill.partyLedgerId);
    if (led.found) {
        r.PartyPhNo = led.phone;
        r.PartyTinNo = led.fax;
        r.PartyAddress = led.address;
        r.PartyDlNos = led.dlNos;
    }
    r.PartyTinNo = taxNumberAsBilled(r.PartyTinNo, bill.partyGstin);
    r.TaxType = bill.taxType;
    r.PlaceOfSale = bill.placeOfSale;
    // A tax invoice names the buyer's GSTIN, or says the buyer has none.
    r.PartyGSTIN = bill.partyGstin.trimmed().isEmpty() ? QStringLiteral("Unregistered")
                                                       : bill.partyGstin.trimmed();
    r.FloodCessTot = amt(bill.floodCessTot);
    r.PartyAddress = noZeroAddress(r.PartyAddress);

    r.BillAmount = amt(bill.billAmount);
    r.Discount = amt(bill.discount);
    r.IDiscAmt = amt(bill.itemDiscount);
    r.OtherExpense = amt(bill.otherExpense);
    // The item discount is added back to get the gross: an amountTotal of 90 with a discount of 10
    // prints 100.
    r.GrossAmount = amt(bill.amountTotal + bill.itemDiscount);
    r.NetValAmt = amt(bill.taxableAmount);
    r.TaxAmount = amt(bill.taxAmount);
    r.GrossLessTax = amt(bill.amountTotal + bill.itemDiscount - bill.taxAmount);
    r.TotalAmount = amt(bill.billAmount);
    r.NonTaxable = amt(bill.nonTaxable);
    r.TaxableAmount = amt(bill.taxableAmount);
    // The note counts only up to the bill amount: a note of 800 on a bill of 500 prints 500 here,
    // and a payable amount that is not blank becomes zero.
    r.CreditNote = amt(bill.creditSetAgainst());
    // The cess is a tax of its own on the paper: its total, and its part in
    // the tax table.
    double cess = 0;
    // The sum of the lines' cess comes first; only when it is zero does the bill's own cess figure
    // count, and after that the one from the caption.
    for (const SalesBillLine& l : bill.lines) cess += l.cessAmt;
    r.CessOnTax = amt(cess != 0 ? cess : bill.cessOnTax != 0 ? bill.cessOnTax : bill.cessOnTaxCaption);
    r.RateTotalWOFree = amt(0);
    // Spelled from the formatted text rather than the raw double, so the words match the printed
    // figure; BillAmount must be set before this.
    r.Inwords = BillAmountInWords(Numbers::Val(r.BillAmount));
    r.SalesMan = bill.salesMan;
    // The tax per rate beside every figure from the lines to the amount
    // payable, worked out once for every layout.
    r.TaxSplit = bill.lines.isEmpty() ? bill.taxSplit : salesBillFooter(bill).text();

    // Outstanding: the party's balance before this bill, and this bill's own part.
    // The balance is the booked one (a debit balance above zero): a cheque
    // still pending, or one that bounced, has paid nothing.
    double previous = 0;
    if (bill.partyLedgerId != 0 && db.isOpen()) {
        QString sql = QStringLiteral("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE COALESCE(Optional, 0) = 0 "
                                     "AND DrLID = ? AND TrDate <= ") + db.dialect().dateParam();
        // The values must stand in the order of the markers: ledger, date, and then the three of
        // the exclusion below.
        db::Params p{bill.partyLedgerId, bill.billDate};
        // A stored bill may already be booked. Its own entries are left out of the previous
        // balance, because the bill is added again below as the current part and would count
        // twice. A new bill has no id to exclude.
        if (bill.internalId != 0) {
            sql += QStringLiteral(" AND NOT (TrType = ? AND RefNo = ? AND Particulars = ?)");
            p << bill.vchType << bill.internalId << QString::number(bill.internalId);
        }
        try {
            // Rounding to four decimals takes off the binary tail that a sum of doubles can leave.
            previous = Numbers::Round(db::toDouble(db.scalar(sql, p)), 4);
        } catch (const db::DbError& e) {
            // After the warning the previous balance stays 0 and the filling goes on.
            ui::warn(e.text());
        }
    }
    // Only a credit bill adds to what the party owes: with 200 outstanding, a credit bill of 500
    // gives a total of 700, while a cash bill leaves it at 200.
    const double current =
        bill.modeOfPayment.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0
            ? Numbers::Val(r.BillAmount) : 0.0;
    r.OutstandingAmt = "Previous Balance  : " + amt(previous) + "\r\n" + "Current Bill      : "
                       + amt(current) + "\r\n" + "Total Outstanding : " + amt(previous + current);
    // This field carries the total outstanding as a bare amount, without the labels of the text
    // above.
    r.DespatchDetails = amt(previous + current);
    r.CSTAMOUNT = amt(bill.cessOnTax);

    r.Narration = bill.narration;
    // These totals are not worked out from the lines; they are set to a formatted zero.
    r.PtrTotal = r.RateTotal = r.MRPTotal = r.TaxOnMRP = r.FreeTaxAmt = amt(0);
    r.Items_Qty = bill.itemsQtyCaption;
    r.TaxExemptedSales = amt(bill.nonTaxable);
    r.DebitNote = amt(bill.creditSetAgainst());
    r.RoundOff = amt(bill.roundOff);
    r.SGSTTotal = amt(bill.sgstTotal);
    r.CGSTTotal = amt(bill.cgstTotal);
    r.IGSTTotal = amt(bill.igstTotal);
    r.CashDiscount = amt(bill.cashDiscount);
    r.CashDisPer = amt(bill.cashDisPer);

    QVector<qint64> ids;
    for (const SalesBillLine& l : bill.lines) ids << l.itemId;
    const QHash<qint64, ItemRow> items = readItems(db, ids);

    double sQty = 0, sFree = 0, sGross = 0, sDisc = 0, sNet = 0, sTax = 0, sTotal = 0;
    const int nameWidth = gSettings().gItemNameLength;
    const int upper = r.upperBound();
    // The index counts printed rows, not bill lines, and moves by more than one when a name wraps.
    int idx = 1;
    for (const SalesBillLine& l : bill.lines) {
        // Wrapped names can use up the spare entries, so the loop stops before it would write past
        // the arrays.
        if (idx > upper) break;
        // An item that was not found gives an empty row here; its line still prints with the
        // bill's own figures.
        const ItemRow item = items.value(l.itemId);
        // This rate includes the flood cess and serves only to take tax out of prices; the printed
        // TaxPer leaves the flood cess out.
        const double taxPer =
            Numbers::Round(l.cgstPer + l.sgstPer + l.igstPer + l.floodCessPer, 1);
        // A rate entered with tax is brought back to its value before tax: 118 at 18 percent
        // becomes 100. With tax on MRP the entered rate stays as it is. RateINC below keeps the
        // entered rate in either case.
        const double rate =
            (l.rateIncludesTax && !l.taxOnMrp) ? l.rate / (1 + taxPer / 100) : l.rate;
        const double taxAmt = l.cgstAmt + l.sgstAmt + l.igstAmt;
        // A batch of N stands for no batch: Batch and ExpiryDate print empty, while BatchCode
        // still shows the N.
        const bool noBatch = l.batch.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
        const QString name = testPrint ? QStringLiteral("Test Print Item") : item.name;

        r.SlNo[idx] = Numbers::Format(l.slNo, QStringLiteral("#0"));
        r.MnfCode[idx] = l.mnfCode.trimmed();
        r.ItemName[idx] = name;
        r.ItemCode[idx] = testPrint ? QStringLiteral("Test Print Item") : item.code;
        r.HSNCode[idx] = item.hsn;
        r.Batch[idx] = noBatch ? QString() : l.batch.trimmed();
        r.BatchCode[idx] = l.batch.trimmed();
        r.ExpiryDate[idx] = noBatch ? QString() : mmyy(l.expiry);
        r.ExtraTaxAmt[idx] = amt(l.extraTaxAmt);
        r.MnfDate[idx] = mmyy(l.mnfDate);
        r.Marketing[idx] = item.marketing;
        r.PTR[idx] = amt(l.ptr);
        r.MRP[idx] = amt(l.mrp);
        r.UNIT[idx] = item.unit;
        r.TaxPer[idx] = Numbers::Format(l.cgstPer + l.sgstPer + l.igstPer, QStringLiteral("#0.0"));
        r.Rate[idx] = amt(rate);
        r.RateINC[idx] = amt(l.rate);
        // The tax is taken out of the MRP by rate, whatever the line's tax flags say: 112 at 12
        // percent gives 100.
        r.MRPExc[idx] = amt(l.mrp / (1 + taxPer / 100));
        r.Qty[idx] = qty(l.qty);
        r.FreeQty[idx] = qty(l.freeQty);
        r.GrossVal[idx] = amt(rate * l.qty);
        r.DiscAmt[idx] = amt(l.discAmt);
        r.DiscPer[idx] = amt(l.discPer);
        // On a sales bill NetVal and Total hold the same figure; the purchase filler keeps them
        // apart.
        r.NetVal[idx] = amt(l.netAmount);
        r.TaxAmt[idx] = amt(taxAmt);
        r.TaxAmtFree[idx] = QStringLiteral("NA");
        // Tax percentages and split tax amounts have a fixed two-decimal format, independent of
        // the amount format in the settings.
        r.FloodCessPer[idx] = Numbers::Format(l.floodCessPer, QStringLiteral("#0.00"));
        r.FloodCessAmt[idx] = Numbers::Format(l.floodCessAmt, QStringLiteral("#0.00"));
        r.SGSTPer[idx] = Numbers::Format(l.sgstPer, QStringLiteral("#0.00"));
        r.CGSTPer[idx] = Numbers::Format(l.cgstPer, QStringLiteral("#0.00"));
        r.IGSTPer[idx] = Numbers::Format(l.igstPer, QStringLiteral("#0.00"));
        r.SGSTAmt[idx] = Numbers::Format(l.sgstAmt, QStringLiteral("#0.00"));
        r.CGSTAmt[idx] = Numbers::Format(l.cgstAmt, QStringLiteral("#0.00"));
        r.IGSTAmt[idx] = Numbers::Format(l.igstAmt, QStringLiteral("#0.00"));
        // The value the line's GST was charged on (with tax on free goods, paid
        // and free goods), so that taxable value times rate gives the tax.
        r.TaxableAmt[idx] = Numbers::Format(gst::taxedValue(l.taxableAmt, l.qty, l.freeQty,
                                                            l.cgstAmt + l.sgstAmt + l.igstAmt,
                                                            l.cgstPer + l.sgstPer + l.igstPer),
                                            QStringLiteral("#0.00"));
        r.Total[idx] = amt(l.netAmount);
        // Taken from the printed text, so a rate that shows as 0.0 counts as untaxed and leaves
        // TYPE empty, unless the tax is on MRP.
        const double pct = Numbers::Val(r.TaxPer[idx]);
        r.TYPE[idx] = l.taxOnMrp ? QStringLiteral("MRP")
                                 : (pct == 0 ? QString() : shortestNumber(pct) + "SRT");

        // Adding the printed texts makes the column add up on paper: with two decimals, two lines
        // of 1.004 print 1.00 each and total 2.00, where the raw sum would print 2.01.
        sQty += Numbers::Val(r.Qty[idx]);
        sFree += Numbers::Val(r.FreeQty[idx]);
        sGross += Numbers::Val(r.GrossVal[idx]);
        sDisc += Numbers::Val(r.DiscAmt[idx]);
        sNet += Numbers::Val(r.NetVal[idx]);
        sTax += Numbers::Val(r.TaxAmt[idx]);
        sTotal += Numbers::Val(r.Total[idx]);

        // The first piece replaces the full name in the line's own entry; further pieces get
        // entries where only ItemName is set. A width of 0 leaves the name in one piece.
        if (nameWidth < name.size()) {
            // A long name goes on at a blank; its further lines have no number.
            const QStringList pieces = wrapAtBlanks(name, nameWidth);
            for (const QString& piece : pieces) {
                if (piece.trimmed().isEmpty()) continue;
                // This leaves only the loop over the pieces; the check at the top of the line loop
                // then ends the filling.
                if (idx > upper) break;
                r.ItemName[idx] = piece;
                ++idx;
            }
        } else {
            ++idx;
        }
    }
    r.TQty = qty(sQty);
    r.TFQty = qty(sFree);
    r.TGVal = amt(sGross);
    r.TIDAmt = amt(sDisc);
    r.TNetVal = amt(sNet);
    r.TTAmt = amt(sTax);
    r.TTAmtFree = amt(0);
    r.TITot = amt(sTotal);
    r.TDAmt = bill.discountAmtText;
    // Counts printed rows, further name rows included: three lines, one of them with a name over
    // two rows, give 4. The index already points at the next free entry, hence the minus 1.
    r.ItemCount = idx - 1;
}

// Simpler than the sales filler: names are not wrapped, so a line takes one entry, and neither an
// outstanding balance nor a tax split is worked out.
void FillPurchasePrintRecord(const db::Database& db, const PurchaseBillData& bill,
                             BillPrintRecord& r)
{
    r.reset(int(bill.lines.size()) + 1 + 200);
    r.CashBill = bill.modeOfPayment.toUpper();
    r.InvDate = Dates::format(bill.billDate, QStringLiteral("dd/MMM/yy"));
    r.InvNo = bill.vchNo;
    r.InvTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP"));
    r.VchTitle = bill.caption.toUpper();
    r.PartyName = bill.supplierName;
    const LedgerRow led = readLedger(db, bill.supplierLedgerId);
    // The found flag is not needed here, as there is no typed address to keep; a missing ledger
    // row just leaves these fields empty.
    r.PartyPhNo = led.phone;
    r.PartyTinNo = taxNumberAsBilled(led.fax, bill.partyGstin);
    r.PartyAddress = noZeroAddress(led.address);
    r.BillAmount = r.TotalAmount = amt(bill.balance);
    r.Discount = amt(bill.discountAmt);
    r.IDiscAmt = amt(0);
    r.OtherExpense = amt(bill.otherExp);
    r.GrossAmount = amt(bill.grossAmount);
    r.TaxAmount = r.TaxOnMRP = amt(bill.taxAmount);
    r.TaxableAmount = amt(bill.taxableAmt);
    r.CessOnTax = r.GrossLessTax = amt(bill.cessOnTax);
    // A plain 0, not in the settings' amount format, for figures that are not worked out for a
    // purchase.
    r.NonTaxable = r.RateTotalWOFree = r.Items_Qty = r.TaxExemptedSales = r.FreeTaxAmt =
        QStringLiteral("0");
    r.RoundOff = amt(bill.roundOff);
    r.Inwords = BillAmountInWords(Numbers::Val(r.BillAmount));
    // The bill is printed by whoever is logged in.
    r.SalesMan = gLogin().gUserName;
    r.Narration = bill.narration;

    QVector<qint64> ids;
    for (const PurchaseBillLine& l : bill.lines) ids << l.itemId;
    const QHash<qint64, ItemRow> items = readItems(db, ids);

    double sQty = 0, sFree = 0, sGross = 0, sDisc = 0, sNet = 0, sTax = 0, sTotal = 0;
    int idx = 0;
    for (const PurchaseBillLine& l : bill.lines) {
        if (l.itemId == 0) continue;   // the empty entry row
        // Counted up only after the empty row is skipped, so the entries have no gaps. The index
        // cannot exceed the number of lines, so no bounds check is made.
        ++idx;
        const ItemRow item = items.value(l.itemId);
        const bool noBatch = l.batch.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
        const double taxAmt = l.cgstAmt + l.sgstAmt + l.igstAmt;
        r.SlNo[idx] = Numbers::Format(l.slNo, QStringLiteral("#0"));
        // The code comes from the item master here, whereas the sales filler takes it from the
        // bill line.
        r.MnfCode[idx] = item.mnfCode;
        r.ItemName[idx] = item.name;
        r.ItemCode[idx] = item.code;
        r.UNIT[idx] = item.unit;
        r.Batch[idx] = noBatch ? QString() : l.batch.trimmed();
        r.BatchCode[idx] = l.batch.trimmed();
        r.ExpiryDate[idx] = noBatch ? QString() : mmyy(l.expiry);
        r.PTR[idx] = amt(l.ptr);
        r.MRP[idx] = r.RateINC[idx] = amt(l.mrp);
        r.Rate[idx] = amt(l.prate);
        r.TaxPer[idx] = Numbers::Format(l.cgstPer + l.sgstPer + l.igstPer, QStringLiteral("#0.0"));
        r.GrossVal[idx] = amt(l.amount);
        r.Qty[idx] = qty(l.qty);
        r.FreeQty[idx] = qty(l.freeQty);
        r.DiscAmt[idx] = amt(l.discount);
        // The net is the amount less the discount, while Total below takes the line's netAmount.
        r.NetVal[idx] = amt(l.amount - l.discount);
        r.TaxAmt[idx] = amt(taxAmt);
        // Here the tax is taken out per piece, not by rate: an MRP of 112 with 60 tax on 5 pieces
        // gives 112 - 12 = 100. A quantity of 0 divides by 1 instead.
        r.MRPExc[idx] = amt(l.mrp - taxAmt / (l.qty == 0 ? 1 : l.qty));
        r.Total[idx] = amt(l.netAmount);
        // Summed from the printed texts, for the same reason as in the sales filler.
        sQty += Numbers::Val(r.Qty[idx]);
        sFree += Numbers::Val(r.FreeQty[idx]);
        sGross += Numbers::Val(r.GrossVal[idx]);
        sDisc += Numbers::Val(r.DiscAmt[idx]);
        sNet += Numbers::Val(r.NetVal[idx]);
        sTax += Numbers::Val(r.TaxAmt[idx]);
        sTotal += Numbers::Val(r.Total[idx]);
    }
    r.TQty = qty(sQty);
    r.TFQty = qty(sFree);
    r.TGVal = amt(sGross);
    r.TIDAmt = amt(sDisc);
    r.TNetVal = amt(sNet);
    r.TTAmt = amt(sTax);
    r.TTAmtFree = amt(0);
    r.TITot = amt(sTotal);
    r.TDAmt = bill.discountAmtText;
    // Has to follow the assignment of TNetVal, whose text it copies.
    r.NetValAmt = r.TNetVal;   // the Net column's total
    // The index starts at 0 and is raised before an entry is filled, so it is already the count.
    r.ItemCount = idx;
}

} // namespace printing
