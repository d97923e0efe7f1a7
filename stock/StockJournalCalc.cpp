#include "stock/StockJournalCalc.h"

#include "core/GstRules.h"
#include "core/Numbers.h"

namespace stock {

namespace {
QString amt3(double v) { return Numbers::Format(v, QStringLiteral("#0.000")); }
} // namespace

StockJournalCalc::StockJournalCalc(int companyStateCode, QString amtFormat)
    : m_state(companyStateCode), m_amtFormat(std::move(amtFormat))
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
    const double t = l.num(ColCgstPer) + l.num(ColSgstPer) + l.num(ColIgstPer);
    const double r = l.num(rateColumn(mode));
    const double d = l.yes(rateFlagColumn(mode)) ? r / (1 + t / 100) : r;
    const double qt = l.num(ColQtyIn) + l.num(ColQtyOut) + l.num(ColFree);
    const double qa = l.num(ColQtyIn) + l.num(ColQtyOut);
    if (changedColumn != ColCgstAmt) {
        l.set(ColCgstAmt, amt3(d * qt * l.num(ColCgstPer) / 100));
        l.set(ColSgstAmt, amt3(d * qt * l.num(ColSgstPer) / 100));
        l.set(ColIgstAmt, amt3(d * qt * l.num(ColIgstPer) / 100));
    }
    const double tax = l.num(ColCgstAmt) + l.num(ColSgstAmt) + l.num(ColIgstAmt);
    // Tax added to the value prices the line at the rate as it stands.
    const bool addTax = l.at(ColAddTax) == QLatin1String("YES");
    double amount = (addTax ? r : d) * qa + tax;
    l.set(ColTaxable, amt3(d * qa));
    l.set(ColCessAmt, amt3(l.num(ColTaxable) * l.num(ColCessPer) / 100));
    amount += l.num(ColCessAmt);
    l.set(ColAmount, plainNumber(Numbers::RoundHalfUp(amount, 6)));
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
    const double bill = total - Numbers::Val(v.discount) + Numbers::Val(v.otherExp);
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
        if (c.operation.trimmed() == QLatin1String("+")) plus += Numbers::Val(c.amount);
        else minus += Numbers::Val(c.amount);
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
    v.taxType = gst::gstr1Section(v.partyGstin.trimmed(), interState(v), v.amount, v.vchDate);
}

} // namespace stock
