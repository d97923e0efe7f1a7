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

int StockJournalCalc::rateColumn(int mode)
{
    return mode == DeliveryNote || mode == SalesReturn ? ColSRate : ColPRate;
}

int StockJournalCalc::rateFlagColumn(int mode)
{
    return mode == DeliveryNote || mode == SalesReturn ? ColSalesRateIncl : ColPurchRateIncl;
}

void StockJournalCalc::computeLine(JournalLine& l, int mode, int changedColumn) const
{
    document::LineTaxInput in;
    in.rate = l.num(rateColumn(mode));
    in.inclusive = l.yes(rateFlagColumn(mode));
    in.qty = l.num(ColQtyIn) + l.num(ColQtyOut);
    in.free = l.num(ColFree);
    in.rates.cgst = l.num(ColCgstPer);
    in.rates.sgst = l.num(ColSgstPer);
    in.rates.igst = l.num(ColIgstPer);
    in.rates.cess = l.num(ColCessPer);
    in.taxOnFree = m_taxOnFree;
    in.decimals = document::decimalsOf(m_amtFormat);
    const document::LineTax t = document::computeLine(in);
    auto amt = [&](double v) { return Numbers::Format(v, m_amtFormat); };
    if (changedColumn != ColCgstAmt) {
        l.set(ColCgstAmt, amt(t.tax.cgst));
        l.set(ColSgstAmt, amt(t.tax.sgst));
        l.set(ColIgstAmt, amt(t.tax.igst));
    }
    l.set(ColTaxable, amt(t.taxable));
    l.set(ColCessAmt, amt(t.tax.cess));
    const double taxes = l.num(ColCgstAmt) + l.num(ColSgstAmt) + l.num(ColIgstAmt) + l.num(ColCessAmt);
    // Tax added to the value prices the line at the rate as it stands.
    const bool addTax = in.inclusive && l.at(ColAddTax) == QLatin1String("YES");
    const double value = addTax ? document::roundAmount(in.rate * in.qty, in.decimals) : t.taxable;
    l.set(ColAmount, plainNumber(document::roundAmount(value + taxes, in.decimals)));
}

void StockJournalCalc::typed(Voucher& v, size_t index, int column, const QString& text) const
{
    if (index >= v.lines.size()) return;
    JournalLine& l = v.lines[index];
    l.set(column, text);
    if (column == ColQtyIn && l.num(ColQtyIn) > 0) l.set(ColQtyOut, QStringLiteral("0"));
    if (column == ColQtyOut && l.num(ColQtyOut) > 0) l.set(ColQtyIn, QStringLiteral("0"));
    switch (column) {
    case ColQtyIn: case ColQtyOut: case ColFree: case ColPRate: case ColSRate: case ColMrp: case ColCgstAmt:
        computeLine(l, v.mode, column);
        break;
    default:
        break;
    }
    CalculateAmount(v);
}

void StockJournalCalc::CalculateAmount(Voucher& v) const
{
    v.interState = interState(v);
    double total = 0, tax = 0, cgst = 0, sgst = 0, igst = 0;
    int n = 0;
    for (JournalLine& l : v.lines) {
        l.set(ColSlNo, QString::number(++n));
        total += l.num(ColAmount);
        tax += l.num(ColCgstAmt) + l.num(ColSgstAmt) + l.num(ColIgstAmt) + l.num(ColCessAmt);
        cgst += l.num(ColCgstAmt);
        sgst += l.num(ColSgstAmt);
        igst += l.num(ColIgstAmt);
    }
    const double bill = total - document::cellValue(v.discount) + document::cellValue(v.otherExp);
    // The totals as the window shows them, so that what is stored is what was seen.
    auto shown = [&](double x) { return Numbers::Val(Numbers::Format(x, m_amtFormat)); };
    v.amount = shown(bill);
    v.taxAmt = shown(tax);
    v.cgstTot = shown(cgst);
    v.sgstTot = shown(sgst);
    v.igstTot = shown(igst);
}

void StockJournalCalc::GetCarges(Voucher& v) const
{
    double plus = 0, minus = 0;
    for (const Charge& c : v.charges) {
        // "1,000" pasted is a thousand; the save refuses what is no number.
        if (c.operation.trimmed() == QLatin1String("+")) plus += document::cellValue(c.amount);
        else minus += document::cellValue(c.amount);
    }
    v.otherExp = Numbers::Format(plus, m_amtFormat);
    v.discount = Numbers::Format(minus, m_amtFormat);
    CalculateAmount(v);
}

void StockJournalCalc::ChangeTaxPercentages(Voucher& v, int index, const ItemTaxTable& rates) const
{
    const QString zero = QStringLiteral("0");
    const bool inter = interState(v);
    const size_t from = index < 0 ? 0 : size_t(index);
    const size_t to = index < 0 ? v.lines.size() : std::min(v.lines.size(), size_t(index) + 1);
    for (size_t i = from; i < to; ++i) {
        JournalLine& l = v.lines[i];
        if (l.itemId == 0) continue;
        for (int c : {ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt}) l.set(c, zero);
        if (v.taxMode == TaxNone) {
            l.set(ColCessAmt, zero);
            l.set(ColCessPer, zero);
        } else {
            const auto it = rates.constFind(l.itemId);
            if (it != rates.constEnd()) {
                const ItemTaxRates& r = *it;
                auto pct = [&](double x) { return Numbers::Format(x, m_amtFormat); };
                switch (v.taxMode) {
                case TaxGST:
                    if (inter) {
                        l.set(ColIgstPer, pct(r.igst));
                    } else {
                        l.set(ColCgstPer, pct(r.cgst));
                        l.set(ColSgstPer, pct(r.sgst));
                    }
                    break;
                case TaxVAT: case TaxKGST: l.set(ColSgstPer, pct(r.gst)); break;
                case TaxCST: l.set(ColSgstPer, pct(r.cst)); break;
                default: break;
                }
            }
        }
        computeLine(l, v.mode, ColQtyIn);
    }
    CalculateAmount(v);
    if (to > from) setGstSection(v);
}

void StockJournalCalc::setGstSection(Voucher& v) const
{
    if (v.taxMode != TaxGST) return;
    // A note against an invoice belongs where the invoice does: the limit of a
    // large supply applies to the invoice's value on its date.
    const double invoiceValue = Numbers::Val(v.retInvValue);
    const bool againstInvoice = invoiceValue > 0;
    v.taxType = gst::gstr1Section(v.partyGstin.trimmed(), interState(v), againstInvoice ? invoiceValue : v.amount,
                                  againstInvoice && v.retInvDate.isValid() ? v.retInvDate : v.vchDate);
}

} // namespace stock
