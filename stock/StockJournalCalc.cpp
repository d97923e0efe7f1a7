/*
 * Computes the figures of stock voucher lines and their totals as numbers, and runs the window's
 * voucher through the same arithmetic by reading its cells into figures and writing the results
 * back as text. A typed cell or a change of percentages leads first to the line computation, then
 * to the totals, and for percentages to the GST section too. That order matters: the totals add up
 * line amounts already computed, and the section may depend on the total. The calculator's own
 * settings stay fixed here, so results go only into the voucher, document or line passed in.
 */
#include "stock/StockJournalCalc.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"

namespace stock {

StockJournalCalc::StockJournalCalc(int companyStateCode, QString amtFormat, bool taxOnFree)
    : m_state(companyStateCode), m_amtFormat(std::move(amtFormat)), m_taxOnFree(taxOnFree)
{
}

// The test must stay the same as in rateFlagColumn: priceAsBilled writes the rate through one and
// its flag through the other, while computeLine picks both by this one.
int StockJournalCalc::rateColumn(int mode)
{
    return mode == DeliveryNote || mode == SalesReturn ? ColSRate : ColPRate;
}

int StockJournalCalc::rateFlagColumn(int mode)
{
    return mode == DeliveryNote || mode == SalesReturn ? ColSalesRateIncl : ColPurchRateIncl;
}

void StockJournalCalc::computeLine(LineFigures& f, int mode, int changedColumn) const
{
    document::LineTaxInput in;
    const bool sales = rateColumn(mode) == ColSRate;
    in.rate = sales ? f.srate : f.prate;
    in.inclusive = sales ? f.salesRateIncl : f.purchRateIncl;
    // A line moves goods one way, so the sum is simply the quantity that is not zero; typed()
    // keeps the other at 0.
    in.qty = f.qtyIn + f.qtyOut;
    in.free = f.free;
    in.rates.cgst = f.cgstPer;
    in.rates.sgst = f.sgstPer;
    in.rates.igst = f.igstPer;
    in.rates.cess = f.cessPer;
    in.rates.floodCess = f.floodCessPer;
    in.taxOnFree = m_taxOnFree;
    in.decimals = document::decimalsOf(m_amtFormat);
    const document::LineTax t = document::computeLine(in);
    // A typed CGST amount keeps all three GST amounts as they stand; taxable value, cess and flood
    // cess are still replaced below.
    if (changedColumn != ColCgstAmt) {
        f.cgstAmt = t.tax.cgst;
        f.sgstAmt = t.tax.sgst;
        f.igstAmt = t.tax.igst;
    }
    f.taxable = t.taxable;
    f.cessAmt = t.tax.cess;
    f.floodCessAmt = t.tax.floodCess;
    // Tax added to the value prices the line at the rate as it stands.
    const bool addTax = in.inclusive && f.addTax;
    // With a rate of 112 marked inclusive, a quantity of 2, a taxable value of 200 and taxes of
    // 24, the amount is 224 + 24 = 248 when tax is added to the value, else 200 + 24 = 224.
    const double value = addTax ? document::roundAmount(in.rate * in.qty, in.decimals) : t.taxable;
    f.amount = document::roundAmount(value + f.taxes(), in.decimals);
}

void StockJournalCalc::computeLine(JournalLine& l, int mode, int changedColumn) const
{
    LineFigures f = shownFigures(l);
    computeLine(f, mode, changedColumn);
    auto amt = [&](double v) { return Numbers::Format(v, m_amtFormat); };
    if (changedColumn != ColCgstAmt) {
        l.set(ColCgstAmt, amt(f.cgstAmt));
        l.set(ColSgstAmt, amt(f.sgstAmt));
        l.set(ColIgstAmt, amt(f.igstAmt));
    }
    l.set(ColTaxable, amt(f.taxable));
    l.set(ColCessAmt, amt(f.cessAmt));
    l.set(ColFcAmt, amt(f.floodCessAmt));
    l.set(ColAmount, plainNumber(f.amount));
}

void StockJournalCalc::typed(Voucher& v, size_t index, int column, const QString& text) const
{
    if (index >= v.lines.size()) return;
    JournalLine& l = v.lines[index];
    l.set(column, text);
    // Read after the cell is set, so the tests see the new quantity. Typing 3 into Qty+ over a
    // Qty- of 5 sets Qty- to 0, and the line is computed for 3, not 8; typing 0 leaves the other
    // side alone.
    const LineFigures f = shownFigures(l);
    if (column == ColQtyIn && f.qtyIn > 0) l.set(ColQtyOut, QStringLiteral("0"));
    if (column == ColQtyOut && f.qtyOut > 0) l.set(ColQtyIn, QStringLiteral("0"));
    switch (column) {
    case ColQtyIn: case ColQtyOut: case ColFree: case ColPRate: case ColSRate: case ColMrp: case ColCgstAmt:
        computeLine(l, v.mode, column);
        break;
    default:
        break;
    }
    CalculateAmount(v);
}

void StockJournalCalc::CalculateAmount(StockDocument& d) const
{
    d.interState = supply(d).igst();
    double total = 0, tax = 0, cgst = 0, sgst = 0, igst = 0;
    for (const StockLine& l : d.lines) {
        total += l.f.amount;
        tax += l.f.taxes();
        cgst += l.f.cgstAmt;
        sgst += l.f.sgstAmt;
        igst += l.f.igstAmt;
    }
    // The line amounts already hold their taxes, so the tax sums are reported separately and not
    // added again. Lines of 100 with a discount of 10, expenses of 5 and no bill share give 95.
    const double bill = total - d.discount + d.otherExp + d.billShare;
    // The totals as the window shows them, so that what is stored is what was seen.
    const int decimals = document::decimalsOf(m_amtFormat);
    auto shown = [&](double x) { return document::roundAmount(x, decimals); };
    d.amount = shown(bill);
    d.taxAmt = shown(tax);
    d.cgstTot = shown(cgst);
    d.sgstTot = shown(sgst);
    d.igstTot = shown(igst);
}

void StockJournalCalc::CalculateAmount(Voucher& v) const
{
    StockDocument d = shownDocument(v);
    CalculateAmount(d);
    // Copies only the header part of the numeric document back; the line cells keep their text,
    // apart from the serial numbers renewed below.
    static_cast<VoucherHeader&>(v) = d;
    int n = 0;
    for (JournalLine& l : v.lines) l.set(ColSlNo, QString::number(++n));
}

void StockJournalCalc::GetCarges(Voucher& v) const
{
    double plus = 0, minus = 0;
    // "1,000" pasted is a thousand; the save refuses what is no number.
    for (const StockCharge& c : shownDocument(v).charges) {
        // Charges of +50, -20 and one of 5 with no operation give other expenses of 50 and a
        // discount of 25.
        if (c.operation == QLatin1String("+")) plus += c.amount;
        else minus += c.amount;
    }
    v.otherExp = Numbers::Format(plus, m_amtFormat);
    v.discount = Numbers::Format(minus, m_amtFormat);
    CalculateAmount(v);
}

void StockJournalCalc::ChangeTaxPercentages(Voucher& v, int index, const ItemTaxTable& rates) const
{
    const QString zero = QStringLiteral("0");
    const gst::Supply place = supply(v);
    const size_t from = index < 0 ? 0 : size_t(index);
    // With three lines, index 1 covers the second line only, a negative index covers all three,
    // and index 5 covers none, though the totals still run.
    const size_t to = index < 0 ? v.lines.size() : std::min(v.lines.size(), size_t(index) + 1);
    for (size_t i = from; i < to; ++i) {
        JournalLine& l = v.lines[i];
        if (l.itemId == 0) continue;
        // Cleared before the rates are looked up, so an item missing from the table ends with no
        // GST instead of the percentages of an earlier mode. Its cess is kept unless the mode is
        // TaxNone.
        for (int c : {ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt}) l.set(c, zero);
        if (v.taxMode == TaxNone) {
            for (int c : {ColCessAmt, ColCessPer, ColFcPer, ColFcAmt}) l.set(c, zero);
        } else {
            const auto it = rates.constFind(l.itemId);
            if (it != rates.constEnd()) {
                const ItemTaxRates& r = *it;
                auto pct = [&](double x) { return Numbers::Format(x, m_amtFormat); };
                switch (v.taxMode) {
                case TaxGST:
                    if (place.untaxed()) {
                        for (int c : {ColCessAmt, ColCessPer, ColFcPer, ColFcAmt}) l.set(c, zero);
                    } else if (place.igst()) {
                        l.set(ColIgstPer, pct(r.igst));
                    } else {
                        l.set(ColCgstPer, pct(r.cgst));
                        l.set(ColSgstPer, pct(r.sgst));
                    }
                    break;
                // These modes have a single rate, which is carried in the SGST column.
                case TaxVAT: case TaxKGST: l.set(ColSgstPer, pct(r.gst)); break;
                case TaxCST: l.set(ColSgstPer, pct(r.cst)); break;
                default: break;
                }
            }
        }
        // ColQtyIn stands for any column but ColCgstAmt, so the tax amounts are worked out anew
        // from the percentages just set.
        computeLine(l, v.mode, ColQtyIn);
    }
    CalculateAmount(v);
    if (to > from) setGstSection(v);
}

gst::Supply StockJournalCalc::supply(const VoucherHeader& v) const
{
    return gst::supplyOf(int(v.stateId), m_state, v.partyGstin, v.billType);
}

void StockJournalCalc::setGstSection(Voucher& v) const
{
    setGstSection(v, shownDocument(v).retInvValue);
}

void StockJournalCalc::setGstSection(StockDocument& d) const { setGstSection(d, d.retInvValue); }

void StockJournalCalc::setGstSection(VoucherHeader& v, double invoiceValue) const
{
    if (v.taxMode != TaxGST) return;
    // A note against an invoice belongs where the invoice does: the limit of a
    // large supply applies to the invoice's value on its date.
    const bool againstInvoice = invoiceValue > 0;
    // Without an invoice value the voucher's own amount decides, so the totals must be current
    // before this runs. A note of 5,000 against an invoice of 300,000 is judged by the 300,000.
    v.taxType = gst::gstr1Section(v.partyGstin.trimmed(), interState(v), againstInvoice ? invoiceValue : v.amount,
                                  againstInvoice && v.retInvDate.isValid() ? v.retInvDate : v.vchDate);
}

} // namespace stock
