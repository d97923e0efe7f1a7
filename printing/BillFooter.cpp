#include "printing/BillFooter.h"

#include "core/GstRules.h"
#include "core/Numbers.h"

#include <QStringList>

namespace printing {
namespace {

QString footerFigure(double v)
{
    const QString s = QString::number(Numbers::RoundHalfUp(v, 2), 'f', 2);
    return s == QLatin1String("-0.00") ? QStringLiteral("0.00") : s;
}

QString footerRateText(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

bool nonZero(double v) { return footerFigure(v) != QLatin1String("0.00"); }

// The footer's group of a tax rate (to nine places), added in the order the
// rates first occur.
BillFooter::Rate& rateOf(BillFooter& f, double pct)
{
    const double rate = Numbers::RoundHalfUp(pct, 9);
    for (BillFooter::Rate& x : f.rates)
        if (x.rate == rate) return x;
    f.rates.push_back(BillFooter::Rate{rate});
    return f.rates.back();
}

// A term of the summary: shown when it comes to a paisa or more, or always.
void addTerm(BillFooter& f, const QString& caption, double amount, bool always = false)
{
    if (always || nonZero(amount)) f.rows.push_back(BillFooterRow{caption, amount, BillFooterRow::Term});
}

// The taxes of the summary, each the footer's table has a column for.
void addTaxTerms(BillFooter& f, double cgst, double sgst, double igst, double cess)
{
    if (f.hasCgst) addTerm(f, QStringLiteral("CGST"), cgst, true);
    if (f.hasSgst) addTerm(f, QStringLiteral("SGST"), sgst, true);
    if (f.hasIgst) addTerm(f, QStringLiteral("IGST"), igst, true);
    if (f.hasCess) addTerm(f, QStringLiteral("Cess"), cess, true);
}

} // namespace

BillFooter salesBillFooter(const SalesBillData& bill)
{
    BillFooter f;
    double free = 0, floodCess = 0, discount = bill.discount;
    // Tax on MRP keeps the whole GST of a line in one figure: on paper it is
    // the central and the state tax, half each per rate (the odd paisa to
    // the CGST).
    const bool onMrp = bill.taxMode.compare(QLatin1String("TaxOnMRP"), Qt::CaseInsensitive) == 0;
    for (const SalesBillLine& l : bill.lines) {
        f.hasCgst = f.hasCgst || l.cgstPer > 0;
        f.hasSgst = f.hasSgst || l.sgstPer > 0;
        f.hasIgst = f.hasIgst || l.igstPer > 0;
        f.hasCess = f.hasCess || l.cessAmt != 0;
        const double pct = l.cgstPer + l.sgstPer + l.igstPer;
        BillFooter::Rate* g = &rateOf(f, pct);
        // With tax on free goods the tax is charged on the free quantity too:
        // the rate's value is what the tax was charged on, and the free goods'
        // part of it is taken off apart, since the buyer does not pay for it.
        const double freeValue =
            gst::freeGoodsValue(l.taxableAmt, l.qty, l.freeQty, l.cgstAmt + l.sgstAmt + l.igstAmt, pct);
        g->taxable += l.taxableAmt + freeValue;
        g->cgst += l.cgstAmt;
        g->sgst += l.sgstAmt;
        g->igst += l.igstAmt;
        g->cess += l.cessAmt;
        free += freeValue;
        floodCess += l.floodCessAmt;
        discount += l.discAmt;
    }
    if (onMrp) {
        for (BillFooter::Rate& g : f.rates) {
            if (g.sgst != 0 || g.igst != 0 || g.cgst == 0) continue;
            const double whole = g.cgst;
            g.cgst = Numbers::RoundHalfUp(whole / 2, 2);
            g.sgst = whole - g.cgst;
            f.hasSgst = true;
        }
    }
    double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;
    for (const BillFooter::Rate& g : f.rates) {
        taxable += g.taxable;
        cgst += g.cgst;
        sgst += g.sgst;
        igst += g.igst;
        cess += g.cess;
    }
    auto term = [&](const QString& caption, double amount, bool always = false) { addTerm(f, caption, amount, always); };
    term(QStringLiteral("Taxable Value"), taxable, true);
    term(QStringLiteral("Less Free Goods"), -free);
    addTaxTerms(f, cgst, sgst, igst, cess);
    term(QStringLiteral("Flood Cess"), floodCess);
    term(QStringLiteral("Other Expense/Freight"), bill.otherExpense);
    term(QStringLiteral("Less Cash Discount"), -bill.cashDiscount);
    term(QStringLiteral("Round Off"), bill.roundOff);
    f.billAmount = bill.billAmount;
    f.rows.push_back(BillFooterRow{QStringLiteral("Bill Amount"), f.billAmount, BillFooterRow::Total});
    term(QStringLiteral("Less Credit Note"), -bill.creditSetAgainst());
    f.payable = bill.billAmount - bill.creditSetAgainst();
    f.rows.push_back(BillFooterRow{QStringLiteral("Amount Payable"), f.payable, BillFooterRow::Total});
    if (nonZero(discount))
        f.rows.push_back(BillFooterRow{QStringLiteral("Discount Included"), discount, BillFooterRow::Included});
    // A bill of this program is never one on which the buyer pays the tax.
    f.declarations << QStringLiteral("Whether tax is payable on reverse charge : No");
    // A zero-rated supply says whether its IGST was paid or it went under
    // bond or letter of undertaking, as the bill charged it.
    const QString type = bill.billType.trimmed().toUpper();
    const bool paid = igst > 0;
    if (type.startsWith(QLatin1String("EXPORT")))
        f.declarations << (paid ? QStringLiteral("Supply meant for export on payment of IGST")
                                : QStringLiteral("Supply meant for export under bond or letter of undertaking without "
                                                 "payment of IGST"));
    else if (type == QLatin1String("SPECIAL ECONOMIC ZONE"))
        f.declarations << (paid ? QStringLiteral("Supply meant for SEZ unit or SEZ developer for authorised "
                                                 "operations on payment of IGST")
                                : QStringLiteral("Supply meant for SEZ unit or SEZ developer for authorised "
                                                 "operations under bond or letter of undertaking without "
                                                 "payment of IGST"));
    return f;
}

bool zeroRatedSupply(const QString& billType)
{
    const QString type = billType.trimmed().toUpper();
    return type.startsWith(QLatin1String("EXPORT")) || type == QLatin1String("SPECIAL ECONOMIC ZONE");
}

QString salesBillTitle(const SalesBillData& bill)
{
    // An export or a supply to an SEZ is a zero-rated supply: a tax
    // invoice, with or without IGST.
    if (zeroRatedSupply(bill.billType)) return QStringLiteral("Tax Invoice");
    for (const SalesBillLine& l : bill.lines)
        if (l.cgstPer + l.sgstPer + l.igstPer > 0 || l.cgstAmt + l.sgstAmt + l.igstAmt != 0)
            return QStringLiteral("Tax Invoice");
    return bill.lines.isEmpty() ? QStringLiteral("Tax Invoice") : QStringLiteral("Bill of Supply");
}

BillFooter stockVoucherFooter(const QVector<VoucherFooterLine>& lines, double otherExpense, double discount,
                              double total)
{
    BillFooter f;
    double value = 0, free = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, floodCess = 0;
    for (const VoucherFooterLine& l : lines) {
        f.hasCgst = f.hasCgst || l.cgst != 0;
        f.hasSgst = f.hasSgst || l.sgst != 0;
        f.hasIgst = f.hasIgst || l.igst != 0;
        f.hasCess = f.hasCess || l.cess != 0;
        BillFooter::Rate* g = &rateOf(f, l.taxPer);
        // The line's amount holds its taxes: what is left is the value
        // charged. With tax on free goods the tax was charged on their value
        // too: the rate's value is what the tax was charged on, and the free
        // goods' part is taken off apart.
        const double taxed = l.amount - l.cgst - l.sgst - l.igst - l.cess - l.floodCess;
        const double freeValue = gst::freeGoodsValue(taxed, l.qty, l.free, l.cgst + l.sgst + l.igst, l.taxPer);
        g->taxable += taxed + freeValue;
        g->cgst += l.cgst;
        g->sgst += l.sgst;
        g->igst += l.igst;
        g->cess += l.cess;
        value += taxed + freeValue;
        free += freeValue;
        cgst += l.cgst;
        sgst += l.sgst;
        igst += l.igst;
        cess += l.cess;
        floodCess += l.floodCess;
    }
    addTerm(f, QStringLiteral("Gross Value"), value, true);
    addTerm(f, QStringLiteral("Less Free Goods"), -free);
    addTaxTerms(f, cgst, sgst, igst, cess);
    addTerm(f, QStringLiteral("Flood Cess"), floodCess);
    addTerm(f, QStringLiteral("Other Expense"), otherExpense);
    addTerm(f, QStringLiteral("Less Discount"), -discount);
    // A return's share of its bill's cash discount and round-off: what its
    // total holds beyond its lines and charges.
    const double share = Numbers::RoundHalfUp(
        total - (value - free + cgst + sgst + igst + cess + floodCess + otherExpense - discount), 2);
    addTerm(f, QStringLiteral("Bill's Cash Discount & Round Off"), share);
    f.billAmount = f.payable = total;
    f.rows.push_back(BillFooterRow{QStringLiteral("Total Amount"), total, BillFooterRow::Total});
    return f;
}

QString BillFooter::text() const
{
    // The tax table: a column as wide as its longest figure and a blank before it.
    int w = 10, wRate = 5;
    for (const Rate& g : rates) {
        wRate = qMax(wRate, int(footerRateText(g.rate).size()) + 1);
        for (double v : {g.taxable, g.cgst, g.sgst, g.igst, g.cess}) w = qMax(w, int(footerFigure(v).size()) + 1);
    }
    auto tableRow = [&](const QString& rate, const QStringList& cells) {
        QString out = rate.leftJustified(wRate);
        for (const QString& c : cells) out += c.rightJustified(w);
        return out;
    };
    QStringList head{QStringLiteral("Taxable")};
    if (hasCgst) head << QStringLiteral("CGST");
    if (hasSgst) head << QStringLiteral("SGST");
    if (hasIgst) head << QStringLiteral("IGST");
    if (hasCess) head << QStringLiteral("Cess");
    QStringList left{tableRow(QStringLiteral("Tax%"), head)};
    for (const Rate& g : rates) {
        QStringList cells{footerFigure(g.taxable)};
        if (hasCgst) cells << footerFigure(g.cgst);
        if (hasSgst) cells << footerFigure(g.sgst);
        if (hasIgst) cells << footerFigure(g.igst);
        if (hasCess) cells << footerFigure(g.cess);
        left << tableRow(footerRateText(g.rate), cells);
    }

    // The summary: each caption and its figure, the figures in one column;
    // a discount already inside the values stands in brackets.
    int wCaption = 0, wFigure = 0;
    for (const BillFooterRow& r : rows) {
        wCaption = qMax(wCaption, int(r.caption.size()));
        wFigure = qMax(wFigure, int(footerFigure(r.amount).size()) + 2);
    }
    QStringList right;
    for (const BillFooterRow& r : rows) {
        const QString figure = r.kind == BillFooterRow::Included ? '(' + footerFigure(r.amount) + ')'
                                                                 : footerFigure(r.amount) + ' ';
        right << r.caption.leftJustified(wCaption) + QStringLiteral(" : ") + figure.rightJustified(wFigure);
    }

    int wLeft = 0;
    for (const QString& l : left) wLeft = qMax(wLeft, int(l.size()));
    QStringList out;
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        QString line = (i < left.size() ? left[i] : QString()).leftJustified(wLeft + 4);
        if (i < right.size()) line += right[i];
        // Trailing blanks are of no use on paper.
        while (line.endsWith(u' ')) line.chop(1);
        out << line;
    }
    if (!declarations.isEmpty()) out << QString() << declarations;
    return out.join(QStringLiteral("\r\n"));
}

} // namespace printing
