#include "sales/SalesBillCalc.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/mdlMenu.h"
#include "sales/SalesColumns.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sales {

using Numbers::Val;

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
    double v = Numbers::RoundHalfUp(value, 9);
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'f', 9);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

bool isInterState(int stateCode, int companyStateCode) { return stateCode != companyStateCode; }

namespace {

// The figures of a bill go through text many times per line; the common
// patterns ("#0", "#0.00", "#0.000" ...) take a short path that gives exactly
// what Numbers::Format and Numbers::Val give: half away from zero on the
// value's 15-significant-digit decimal form.
int plainDecimals(const QString& pattern)
{
    if (!pattern.startsWith("#0")) return -1;
    if (pattern.size() == 2) return 0;
    if (pattern.at(2) != '.') return -1;
    for (int i = 3; i < pattern.size(); ++i)
        if (pattern.at(i) != '0') return -1;
    return int(pattern.size()) - 3;
}

// Formats |v| rounded to `decimals` places into buf; returns the text length.
int formatFixed(double v, int decimals, char* buf)
{
    char e[40];
    int n = 0;
    const bool neg = v < 0;
    char digits[40];
    int nd = 0, exp10 = 1;
    if (v != 0 && std::isfinite(v)) {
        // The digits printf's "%.14e" gives, without printf's cost.
        const auto res = std::to_chars(e, e + sizeof e - 1, std::fabs(v), std::chars_format::scientific, 14);
        *res.ptr = 0;
        for (const char* p = e; *p && *p != 'e'; ++p)
            if (*p != '.') digits[nd++] = *p;
        exp10 = std::atoi(std::strchr(e, 'e') + 1) + 1;
    } else {
        digits[nd++] = '0';
    }
    // Kept digits: the integer value scaled by 10^decimals.
    const int keep = exp10 + decimals;
    char kept[64];
    int nk = 0;
    if (keep < 0 || (nd == 1 && digits[0] == '0')) {
        kept[nk++] = '0';
    } else {
        for (int i = 0; i < keep; ++i) kept[nk++] = i < nd ? digits[i] : '0';
        if (nk == 0) kept[nk++] = '0';
        if (keep < nd && digits[keep] >= '5') {
            int i = nk - 1;
            while (i >= 0 && kept[i] == '9') kept[i--] = '0';
            if (i >= 0) ++kept[i];
            else {
                std::memmove(kept + 1, kept, size_t(nk));
                kept[0] = '1';
                ++nk;
            }
        }
    }
    // At least one integer digit.
    while (nk < decimals + 1) {
        std::memmove(kept + 1, kept, size_t(nk));
        kept[0] = '0';
        ++nk;
    }
    int start = 0;
    while (start < nk - decimals - 1 && kept[start] == '0') ++start;
    bool allZero = true;
    for (int i = start; i < nk; ++i)
        if (kept[i] != '0') allZero = false;
    if (neg && !allZero) buf[n++] = '-';
    for (int i = start; i < nk - decimals; ++i) buf[n++] = kept[i];
    if (decimals > 0) {
        buf[n++] = '.';
        for (int i = nk - decimals; i < nk; ++i) buf[n++] = kept[i];
    }
    buf[n] = 0;
    return n;
}

struct Fmt {
    const CalcSettings& s;
    int amtDec = plainDecimals(s.amtFormat);
    int qtyDec = plainDecimals(s.qtyFormat);
    QString amt(double v) const { return text(v, amtDec, s.amtFormat); }
    QString qty(double v) const { return text(v, qtyDec, s.qtyFormat); }
    static QString text(double v, int dec, const QString& pattern)
    {
        if (dec < 0) return Numbers::Format(v, pattern);
        char buf[64];
        const int n = formatFixed(v, dec, buf);
        return QString::fromLatin1(buf, n);
    }
    // Writes an amount and returns the value the next step reads back.
    double put(LineTable& t, int r, int c, double v) const
    {
        if (amtDec < 0) {
            const QString text = amt(v);
            t.setCell(r, c, text);
            return Val(text);
        }
        char buf[64];
        const int n = formatFixed(v, amtDec, buf);
        t.setCell(r, c, QString::fromLatin1(buf, n));
        double back = 0;
        std::from_chars(buf, buf + n, back);
        return back;
    }
};

// The numbers of the cells one CalcAmounts reads, each read from its text
// once: a cell written during the pass keeps the value its text reads back as,
// so every step sees exactly what reading the cell again would give.
class Shadow {
public:
    explicit Shadow(LineTable& t)
        : m_t(t), m_val(size_t(t.rowCount()) * ColCount), m_known(m_val.size(), 0) {}
    LineTable& table() { return m_t; }
    double value(int r, int c)
    {
        const size_t i = size_t(r) * ColCount + size_t(c);
        if (!m_known[i]) {
            m_val[i] = m_t.value(r, c);
            m_known[i] = 1;
        }
        return m_val[i];
    }
    void setCell(int r, int c, const QString& text, double value)
    {
        m_t.setCell(r, c, text);
        const size_t i = size_t(r) * ColCount + size_t(c);
        m_val[i] = value;
        m_known[i] = 1;
    }
    // Writes an amount and returns the value the next step reads back.
    double put(const Fmt& f, int r, int c, double v)
    {
        if (f.amtDec < 0) {
            const QString text = f.amt(v);
            setCell(r, c, text, cellValue(text));
            return Val(text);
        }
        char buf[64];
        const int n = formatFixed(v, f.amtDec, buf);
        double back = 0;
        std::from_chars(buf, buf + n, back);
        setCell(r, c, QString::fromLatin1(buf, n), back);
        return back;
    }

private:
    LineTable& m_t;
    std::vector<double> m_val;
    std::vector<unsigned char> m_known;
};

// The tax split over any source of line values (see GetTaxSplitString).
template <typename ValueOf>
QString taxSplit(const LineTable& t, ValueOf value);

} // namespace

QString formatAs(double value, const QString& pattern)
{
    return Fmt::text(value, plainDecimals(pattern), pattern);
}

namespace {

// Adds to a total shown in the amount format and returns the new text.
QString addAmt(const Fmt& f, const QString& total, double v) { return f.amt(cellValue(total) + v); }

} // namespace

void CalcAmounts(LineTable& t, BillBoxes& b, const CalcSettings& s)
{
    const Fmt f{s};
    Shadow sh(t);
    const int rows = t.rowCount();
    const bool registered = gst::isRegistered(b.partyGstin);

    // Tax base of a line: with tax on free goods the taxable value per unit
    // times quantity plus free quantity.
    auto taxBase = [&](double taxable, double qty, double free) {
        if (!s.taxOnFree) return taxable;
        if (qty <= 0) return 0.0;
        return cellValue(f.amt(taxable / qty * (qty + free)));
    };
    auto putTaxes = [&](int r, double base) {
        sh.put(f, r, ColSgstAmt, base * sh.value(r, ColSgstPer) / 100);
        sh.put(f, r, ColCgstAmt, base * sh.value(r, ColCgstPer) / 100);
        sh.put(f, r, ColIgstAmt, base * sh.value(r, ColIgstPer) / 100);
        sh.put(f, r, ColCessAmt, base * sh.value(r, ColCessPer) / 100);
        sh.put(f, r, ColFcAmt, base * sh.value(r, ColFcPer) / 100);
    };

    b.grossAmount = b.totQty = b.cessOnTax = "0";
    double sgstTot = 0, cgstTot = 0, igstTot = 0, fcTot = 0;
    double sumAmount = 0;

    // First pass: line values, item discounts and amounts.
    for (int r = 1; r < rows; ++r) {
        if (registered) {
            sh.setCell(r, ColFcPer, QStringLiteral("0"), 0);
            sh.setCell(r, ColFcAmt, QStringLiteral("0"), 0);
        }
        const double taxSum = sh.value(r, ColSgstPer) + sh.value(r, ColCgstPer)
                              + sh.value(r, ColIgstPer) + sh.value(r, ColFcPer);
        const double rate = sh.value(r, ColRate);
        const double rateWo = t.cell(r, ColRateIncl).compare("YES", Qt::CaseInsensitive) == 0
                                  ? mdlMain::RemoveTax(rate, taxSum, 0)
                                  : rate;
        t.setCell(r, ColSlNo, QString::number(r));
        const double qty = sh.value(r, ColQty);
        const double lineValue = rateWo * qty;
        b.grossAmount = addAmt(f, b.grossAmount, lineValue);
        if (sh.value(r, ColDiscPer) == 0 && sh.value(r, ColDiscAmt) > 0 && lineValue > 0)
            sh.put(f, r, ColDiscPer, sh.value(r, ColDiscAmt) / lineValue * 100);
        const double discAmt = sh.put(f, r, ColDiscAmt, lineValue * sh.value(r, ColDiscPer) / 100);
        const double amount = sh.put(f, r, ColAmount, lineValue - discAmt);
        sumAmount += amount;
        const double taxable = sh.put(f, r, ColTaxable, amount - sh.value(r, ColBillDisc));
        putTaxes(r, taxBase(taxable, qty, sh.value(r, ColFree)));
        if (qty > 0) b.totQty = f.qty(cellValue(b.totQty) + qty);
    }

    b.amount = f.amt(sumAmount);
    const double amountTotal = Val(b.amount);
    if (Val(b.discPer) > 0) b.discountAmt = f.amt(amountTotal * Val(b.discPer) / 100);

    b.itemDisc = b.taxableAmt = b.nTaxableAmt = b.taxAmount = b.cessOnTax = b.netAmt = "0";
    const double discount = Val(b.discountAmt);

    // Second pass: the bill discount shared by amount, then the taxes on the
    // final taxable value in every tax mode, so one pass gives the final figures.
    for (int r = 1; r < rows; ++r) {
        sh.setCell(r, ColBillDisc, QStringLiteral("0"), 0);
        double billDisc = 0;
        if (amountTotal > 0)
            billDisc = sh.put(f, r, ColBillDisc, discount / amountTotal * sh.value(r, ColAmount));
        const double taxable = sh.put(f, r, ColTaxable, sh.value(r, ColAmount) - billDisc);
        const double qty = sh.value(r, ColQty);
        const double base = taxBase(taxable, qty, sh.value(r, ColFree));
        t.setCell(r, ColSRateExcl, qty != 0 ? plainNumber(taxable / qty) : QStringLiteral("0"));
        putTaxes(r, base);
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
        b.itemDisc = addAmt(f, b.itemDisc, sh.value(r, ColDiscAmt));
        if (sg + cg + ig == 0) b.nTaxableAmt = addAmt(f, b.nTaxableAmt, taxable);
        else b.taxableAmt = addAmt(f, b.taxableAmt, taxable);
        b.taxAmount = addAmt(f, b.taxAmount, sg + cg + ig);
        b.cessOnTax = addAmt(f, b.cessOnTax, cess);
        b.netAmt = addAmt(f, b.netAmt, net);
    }
    b.sgstTot = plainNumber(sgstTot);
    b.cgstTot = plainNumber(cgstTot);
    b.igstTot = plainNumber(igstTot);
    b.floodCessTot = plainNumber(fcTot);

    // Bill amount: net less cash discount plus the other expense, then round-off.
    b.balance = f.amt(Val(b.netAmt) - Val(b.cashDisc) + Val(b.otherExp));
    if (s.roundOffMode >= 1 && s.roundOffMode <= 3) {
        const double rounded =
            Val(mdlMain::RoundAmount(Val(b.balance), s.roundOffMode, s.roundOffBlock, 2));
        b.roundOff = f.amt(rounded - Val(b.balance));
    }
    b.balance = f.amt(Val(b.balance) + Val(b.roundOff));

    b.taxSplit = taxSplit(t, [&](int r, int c) { return sh.value(r, c); });
    const bool inter = isInterState(b.stateCode, s.companyStateCode);
    b.interState = inter ? QStringLiteral("INTER STATE") : QStringLiteral("INTRA STATE");
    if (!b.editMode) b.taxType = gst::gstr1Section(b.partyGstin, inter, Val(b.balance), b.billDate);
    b.billAmount = plainNumber(Val(b.balance) - Val(b.creditNote));
}

QString GetTaxSplitString(const LineTable& t)
{
    return taxSplit(t, [&](int r, int c) { return t.value(r, c); });
}

namespace {

template <typename ValueOf>
QString taxSplit(const LineTable& t, ValueOf value)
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
            if (t.cell(r, ColItemName).isEmpty()) continue;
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
