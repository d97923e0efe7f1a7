#include "sales/SalesBillCalc.h"

#include "core/GstRules.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/mdlMenu.h"
#include "sales/SalesColumns.h"
#include "sales/SalesFormat.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace sales {

QString taxModeText(TaxMode m)
{
    switch (m) {
    case TaxMode::None: return QStringLiteral("<None>");
    case TaxMode::VAT: return QStringLiteral("VAT");
    case TaxMode::TaxOnMRP: return QStringLiteral("TaxOnMRP");
    case TaxMode::CST: return QStringLiteral("CST");
    case TaxMode::GST: return QStringLiteral("GST");
    }
    return {};
}

TaxMode taxModeFromText(const QString& text, TaxMode fallback)
{
    const QString t = text.trimmed().toUpper();
    if (t == "TAXONMRP") return TaxMode::TaxOnMRP;
    if (t == "GST") return TaxMode::GST;
    if (t == "VAT") return TaxMode::VAT;
    if (t == "<NONE>") return TaxMode::None;
    if (t == "CST") return TaxMode::CST;
    return fallback;
}

QString plainNumber(double value)
{
    // Most figures of a bill are short decimals well below a million: their
    // shortest text that reads back as the same number is the text wanted
    // (it has at most nine decimals and fifteen digits, so rounding to nine
    // places gives the same number, and below 2^20 nine decimals show it exactly).
    if (std::fabs(value) < 1048576.0 && value != 0) {
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (res.ec == std::errc()) {
            const char* const end = res.ptr;
            const char* p = buf + (buf[0] == '-' ? 1 : 0);
            int digits = 0, decimals = 0;
            bool dot = false, leading = true;
            for (; p < end; ++p) {
                if (*p == '.') {
                    dot = true;
                    continue;
                }
                if (dot) ++decimals;
                if (leading && *p == '0') continue;
                leading = false;
                ++digits;
            }
            if (decimals <= 9 && digits <= 15) return QString::fromLatin1(buf, end - buf);
        }
    }
    double v = Numbers::RoundHalfUp(value, 9);
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'f', 9);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

bool isInterState(int stateCode, int companyStateCode) { return stateCode != companyStateCode; }

bool billIsInterState(const gst::Supply& supply, bool stored, TaxMode mode, int place, int storedPlace,
                      double cgstAndSgst, double igst)
{
    // A supply to an SEZ or abroad is inter-state wherever it goes.
    if (!stored || mode != TaxMode::GST || supply.kind != gst::SupplyKind::Regular || place != storedPlace)
        return supply.igst();
    return gst::storedInterState(supply.igst(), cgstAndSgst, igst);
}

namespace {

// The lines one CalcAmounts works on: a cell written during the pass keeps
// the figure its text shows, so every step sees exactly what the window shows.
class Shadow {
public:
    explicit Shadow(SalesLines& t) : m_t(t) {}
    double value(int r, int c) const { return m_t.value(r, c); }
    void setCell(int r, int c, const QString& text, double value)
    {
        m_t.row(r)[c] = value;
        m_t.shown.push_back(ShownCell{r, c, text});
    }
    // Writes an amount and returns the value the next step reads back.
    double put(const ShownFormat& f, int r, int c, double v)
    {
        QString text;
        const double back = f.amtShown(v, text);
        setCell(r, c, text, back);
        return back;
    }

private:
    SalesLines& m_t;
};

// The tax split over any source of line values (see GetTaxSplitString).
template <typename ValueOf>
QString taxSplit(const SalesLines& t, ValueOf value);

} // namespace

QString formatAs(double value, const QString& pattern)
{
    return ShownFormat::text(value, plainDecimals(pattern), pattern);
}

void CalcAmounts(SalesLines& t, BillBoxes& b, const CalcSettings& s)
{
    const ShownFormat f(s);
    Shadow sh(t);
    const int rows = t.rowCount();
    const bool registered = gst::isRegistered(b.partyGstin);
    // Where the goods go decides which taxes a new GST bill's lines bear: an
    // SEZ or export bill IGST (or none, exported without payment), the flood
    // cess only within Kerala to an unregistered buyer. A stored bill keeps
    // the rates it was saved with until its lines are taxed again.
    const gst::Supply supply = gst::supplyOf(b.stateCode, s.companyStateCode, b.partyGstin, b.billType);
    const bool taxBySupply = b.taxMode == TaxMode::GST && !b.editMode;

    // The line-tax arithmetic every document shares, to the amount format.
    const int decimals = f.amtDec >= 0 ? f.amtDec : document::decimalsOf(s.amtFormat);
    auto rates = [&](int r) {
        return document::TaxRates{sh.value(r, ColCgstPer), sh.value(r, ColSgstPer), sh.value(r, ColIgstPer),
                                  sh.value(r, ColCessPer), sh.value(r, ColFcPer)};
    };
    // Tax base of a line: with tax on free goods the taxable value per unit
    // times quantity plus free quantity.
    auto taxBase = [&](double taxable, double qty, double free) {
        return document::taxBase(taxable, qty, free, s.taxOnFree, decimals);
    };
    auto putTaxes = [&](int r, double base) {
        const document::TaxAmounts t = document::taxesOn(base, rates(r), decimals);
        sh.put(f, r, ColSgstAmt, t.sgst);
        sh.put(f, r, ColCgstAmt, t.cgst);
        sh.put(f, r, ColIgstAmt, t.igst);
        sh.put(f, r, ColCessAmt, t.cess);
        sh.put(f, r, ColFcAmt, t.floodCess);
    };

    b.totQty = b.cessOnTax = "0";
    ShownTotal gross;
    double totQty = 0;
    double sgstTot = 0, cgstTot = 0, igstTot = 0, fcTot = 0;
    double sumAmount = 0;

    // First pass: line values, item discounts and amounts.
    for (int r = 1; r < rows; ++r) {
        if (registered) {
            sh.setCell(r, ColFcPer, QStringLiteral("0"), 0);
            sh.setCell(r, ColFcAmt, QStringLiteral("0"), 0);
        }
        if (taxBySupply) {
            const document::TaxRates was = rates(r), now = document::ratesForSupply(was, supply);
            const std::pair<int, double> cells[] = {{ColCgstPer, now.cgst}, {ColSgstPer, now.sgst},
                                                    {ColIgstPer, now.igst}, {ColCessPer, now.cess},
                                                    {ColFcPer, now.floodCess}};
            for (const auto& [col, pct] : cells)
                if (sh.value(r, col) != pct) sh.setCell(r, col, plainNumber(pct), pct);
        }
        // An inclusive rate holds every tax of the line, the cess too.
        const double rate = sh.value(r, ColRate);
        const double rateWo = t.row(r).rateInclusive ? document::rateWithoutTax(rate, rates(r)) : rate;
        sh.setCell(r, ColSlNo, QString::number(r), r);
        const double qty = sh.value(r, ColQty);
        const double lineValue = rateWo * qty;
        gross.add(f, lineValue);
        const double typedDisc = sh.value(r, ColDiscAmt);
        if (sh.value(r, ColDiscPer) == 0 && typedDisc > 0 && lineValue > 0)
            sh.put(f, r, ColDiscPer, typedDisc / lineValue * 100);
        // A discount typed as an amount stays as typed: the percentage shown is
        // derived from it, and an amount within that percentage's rounding of
        // what the percentage gives is the amount the user meant.
        const double fromPer = lineValue * sh.value(r, ColDiscPer) / 100;
        const double perStep = (f.amtDec >= 0 ? 0.5 * std::pow(10.0, -f.amtDec) : 0.005) / 100;
        const bool keepTyped = typedDisc > 0 && std::fabs(fromPer - typedDisc) <= std::fabs(lineValue) * perStep + 1e-9;
        const double discAmt = sh.put(f, r, ColDiscAmt, keepTyped ? typedDisc : fromPer);
        const double amount = sh.put(f, r, ColAmount, lineValue - discAmt);
        sumAmount += amount;
        const double taxable = sh.put(f, r, ColTaxable, amount - sh.value(r, ColBillDisc));
        putTaxes(r, taxBase(taxable, qty, sh.value(r, ColFree)));
        if (qty > 0) totQty = f.qtyShown(totQty + qty, b.totQty);
    }

    b.grossAmount = gross.text;
    double amountValue = f.amtShown(sumAmount, b.amount);
    const double amountTotal = amountValue;
    // A percentage works the discount out; without one the amount typed is it.
    const double discount = b.discPer > 0 ? f.amtShown(amountTotal * b.discPer / 100, b.discountAmt) : b.discount;

    ShownTotal itemDisc, taxableTot, nonTaxableTot, taxTot, cessTot, netTot, freeTot;
    // Per line the value its taxes were computed on (with tax on free goods it
    // includes the free quantity): the bill's taxable total and its tax split
    // show that value, so that they add up with the taxes.
    std::vector<double> taxedOn(std::size_t(std::max(rows, 0)), 0.0);

    // Second pass: the bill discount shared by amount (the last line sharing it
    // takes the rounding remainder, so the shares add up to the discount), then
    // the taxes on the final taxable value in every tax mode, so one pass gives
    // the final figures.
    int lastShare = 0;
    if (amountTotal > 0)
        for (int r = 1; r < rows; ++r)
            if (sh.value(r, ColAmount) != 0) lastShare = r;
    double shared = 0;
    for (int r = 1; r < rows; ++r) {
        sh.setCell(r, ColBillDisc, QStringLiteral("0"), 0);
        double billDisc = 0;
        if (amountTotal > 0 && sh.value(r, ColAmount) != 0) {
            const double share = r == lastShare ? discount - shared : discount / amountTotal * sh.value(r, ColAmount);
            billDisc = sh.put(f, r, ColBillDisc, share);
            shared += billDisc;
        }
        double taxable = sh.put(f, r, ColTaxable, sh.value(r, ColAmount) - billDisc);
        const double qty = sh.value(r, ColQty);
        const double base = taxBase(taxable, qty, sh.value(r, ColFree));
        taxedOn[std::size_t(r)] = base;
        putTaxes(r, base);
        // A line sold at an inclusive rate without discounts is billed at that
        // price: the rounding of its taxes is taken up by its taxable value.
        if (t.row(r).rateInclusive && b.taxMode != TaxMode::CST &&
            billDisc == 0 && sh.value(r, ColDiscAmt) == 0 && base == taxable) {
            const double price = f.amtValue(sh.value(r, ColRate) * qty);
            const double taxes = sh.value(r, ColSgstAmt) + sh.value(r, ColCgstAmt) + sh.value(r, ColIgstAmt)
                                 + sh.value(r, ColCessAmt) + sh.value(r, ColFcAmt);
            const double delta = document::inclusiveRemainder(price, taxes, taxable, decimals);
            if (delta != 0) {
                const double amount = sh.put(f, r, ColAmount, sh.value(r, ColAmount) + delta);
                taxable = sh.put(f, r, ColTaxable, amount);
                amountValue = f.amtShown(amountValue + delta, b.amount);
            }
        }
        if (qty != 0) sh.setCell(r, ColSRateExcl, plainNumber(taxable / qty), Numbers::RoundHalfUp(taxable / qty, 9));
        else sh.setCell(r, ColSRateExcl, QStringLiteral("0"), 0);
        if (b.taxMode == TaxMode::CST) {
            // CST is charged on the MRP without tax.
            const double sgst = sh.value(r, ColSgstPer);
            const double mrpWo = mdlMain::RemoveTax(
                sh.value(r, ColMrp),
                sgst + sh.value(r, ColCgstPer) + sh.value(r, ColIgstPer) + sh.value(r, ColFcPer),
                sh.value(r, ColCessPer));
            sh.put(f, r, ColSgstAmt, mrpWo * qty * sgst / 100);
        }
        const double sg = sh.value(r, ColSgstAmt), cg = sh.value(r, ColCgstAmt),
                     ig = sh.value(r, ColIgstAmt), cess = sh.value(r, ColCessAmt),
                     fc = sh.value(r, ColFcAmt);
        sgstTot += sg;
        cgstTot += cg;
        igstTot += ig;
        fcTot += fc;
        const double net = sh.put(f, r, ColNet, sg + cg + ig + taxable + cess + fc);
        itemDisc.add(f, sh.value(r, ColDiscAmt));
        if (sg + cg + ig == 0) {
            nonTaxableTot.add(f, taxable);
        } else if (b.taxMode == TaxMode::CST) {
            taxableTot.add(f, taxable);
        } else {
            // TaxableAmt is what the lines charge, as the bill stores it; the
            // value of free goods taxed with the billed ones is shown beside
            // it, so that the two make the value the taxes were charged on.
            const double freeValue = gst::freeGoodsValue(taxable, qty, sh.value(r, ColFree), sg + cg + ig,
                                                         sh.value(r, ColCgstPer) + sh.value(r, ColSgstPer)
                                                             + sh.value(r, ColIgstPer));
            taxedOn[std::size_t(r)] = taxable + freeValue;
            taxableTot.add(f, taxable);
            freeTot.add(f, freeValue);
        }
        taxTot.add(f, sg + cg + ig);
        cessTot.add(f, cess);
        netTot.add(f, net);
    }
    b.itemDisc = itemDisc.text;
    b.taxableAmt = taxableTot.text;
    b.freeGoods = freeTot.text;
    b.nTaxableAmt = nonTaxableTot.text;
    b.taxAmount = taxTot.text;
    b.cessOnTax = cessTot.text;
    b.netAmt = netTot.text;
    b.sgstTot = plainNumber(sgstTot);
    b.cgstTot = plainNumber(cgstTot);
    b.igstTot = plainNumber(igstTot);
    b.floodCessTot = plainNumber(fcTot);

    // Bill amount: net less cash discount plus the other expense, then round-off.
    double balance = f.amtShown(netTot.value - b.cashDisc + b.otherExp, b.balance);
    double roundOff = b.roundOffTyped;
    if (s.roundOffMode >= 1 && s.roundOffMode <= 3) {
        const double rounded = roundedBalance(balance, s.roundOffMode, s.roundOffBlock);
        roundOff = f.amtShown(rounded - balance, b.roundOff);
    }
    balance = f.amtShown(balance + roundOff, b.balance);

    BillBoxes::Totals& n = b.totals;
    n.discount = discount;
    n.roundOff = roundOff;
    n.taxable = taxableTot.value;
    n.freeGoods = freeTot.value;
    n.nonTaxable = nonTaxableTot.value;
    n.tax = taxTot.value;
    n.cess = cessTot.value;
    n.floodCess = Numbers::RoundHalfUp(fcTot, 9);
    n.cgst = Numbers::RoundHalfUp(cgstTot, 9);
    n.sgst = Numbers::RoundHalfUp(sgstTot, 9);
    n.igst = Numbers::RoundHalfUp(igstTot, 9);
    n.net = netTot.value;
    n.balance = balance;

    b.taxSplit = taxSplit(t, [&](int r, int c) {
        if (c == ColTaxable && b.taxMode != TaxMode::CST && r < int(taxedOn.size())
            && sh.value(r, ColSgstAmt) + sh.value(r, ColCgstAmt) + sh.value(r, ColIgstAmt) != 0)
            return taxedOn[std::size_t(r)];
        return sh.value(r, c);
    });
    const bool inter =
        billIsInterState(supply, b.editMode, b.taxMode, b.stateCode, b.storedStateCode, n.cgst + n.sgst, n.igst);
    b.interState = inter ? QStringLiteral("INTER STATE") : QStringLiteral("INTRA STATE");
    // The GSTR-1 section follows the bill as it now stands, a stored bill too.
    b.taxType = gst::gstr1Section(b.partyGstin, inter, balance, b.billDate);
    b.billAmount = plainNumber(balance - b.creditNote);
}

QString GetTaxSplitString(const SalesLines& t)
{
    return taxSplit(t, [&](int r, int c) { return t.value(r, c); });
}

namespace {

template <typename ValueOf>
QString taxSplit(const SalesLines& t, ValueOf value)
{
    struct Group { double rate, taxable = 0, sgst = 0, cgst = 0, igst = 0; };
    QVector<Group> groups;
    bool hasC = false, hasS = false, hasI = false;
    for (int r = 1; r < t.rowCount(); ++r) {
        const double c = value(r, ColCgstPer), s = value(r, ColSgstPer), i = value(r, ColIgstPer);
        hasC = hasC || c > 0;
        hasS = hasS || s > 0;
        hasI = hasI || i > 0;
        const double rate = Numbers::RoundHalfUp(c + s + i, 9);
        Group* g = nullptr;
        for (auto& x : groups)
            if (x.rate == rate) g = &x;
        if (!g) {
            if (t.row(r).name.isEmpty()) continue;
            groups.push_back(Group{rate});
            g = &groups.back();
        }
        g->taxable += value(r, ColTaxable);
        g->sgst += value(r, ColSgstAmt);
        g->cgst += value(r, ColCgstAmt);
        g->igst += value(r, ColIgstAmt);
    }
    using mdlMenu::WrapText;
    // Columns widen for the longest figure, so that no digit is cut and a
    // blank always stands between two figures.
    // Amounts in paise, without the binary noise of a large sum.
    auto figure = [](double v) {
        QString s = QString::number(Numbers::RoundHalfUp(v, 2), 'f', 2);
        while (s.contains('.') && s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    };
    int w = 10, wRate = 8;
    for (const auto& g : groups) {
        wRate = qMax(wRate, int(plainNumber(g.rate).size()) + 1);
        for (double v : {g.taxable, g.cgst, g.sgst, g.igst})
            w = qMax(w, int(figure(v).size()) + 1);
    }
    auto left = [](const QString& x, int width) { return WrapText(x, width, 3, false); };
    auto right = [](const QString& x, int width) { return WrapText(x, width, 4, false); };
    QString out = left("Tax%", wRate) + right("Taxable", w);
    if (hasC) out += right("CGST", w);
    if (hasS) out += right("SGST", w);
    if (hasI) out += right("IGST", w);
    out += "\r\n";
    for (const auto& g : groups) {
        out += left(plainNumber(g.rate), wRate) + right(figure(g.taxable), w);
        if (hasC) out += right(figure(g.cgst), w);
        if (hasS) out += right(figure(g.sgst), w);
        if (hasI) out += right(figure(g.igst), w);
        out += "\r\n";
    }
    return out;
}

} // namespace

} // namespace sales
