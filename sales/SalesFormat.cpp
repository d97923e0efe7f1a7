#include "sales/SalesFormat.h"

#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/mdlMain.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sales {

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

namespace {

// The size of the buffers formatFixed writes into.
constexpr int kFixedBuffer = 64;

// Formats v rounded to `decimals` places into buf (kFixedBuffer bytes);
// returns the text length, or -1 when the text would not fit (or v is not
// finite): the caller then formats with Numbers::Format.
int formatFixed(double v, int decimals, char* buf)
{
    // A sign, the digits, a dot and the terminator must fit every buffer below.
    if (!std::isfinite(v) || decimals < 0 || decimals > 20 || std::fabs(v) >= 1e30) return -1;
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
    char kept[kFixedBuffer];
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

} // namespace

ShownFormat::ShownFormat(const CalcSettings& settings)
    : s(settings), amtDec(plainDecimals(settings.amtFormat)), qtyDec(plainDecimals(settings.qtyFormat))
{
}

QString ShownFormat::text(double v, int dec, const QString& pattern)
{
    if (dec < 0) return Numbers::Format(v, pattern);
    char buf[kFixedBuffer];
    const int n = formatFixed(v, dec, buf);
    if (n < 0) return Numbers::Format(v, pattern);
    return QString::fromLatin1(buf, n);
}

double ShownFormat::shown(double v, int dec, const QString& pattern, QString& text)
{
    char buf[kFixedBuffer];
    const int n = dec < 0 ? -1 : formatFixed(v, dec, buf);
    if (n < 0) {
        text = Numbers::Format(v, pattern);
        return document::cellValue(text);
    }
    text = QString::fromLatin1(buf, n);
    double back = 0;
    std::from_chars(buf, buf + n, back);
    return back;
}

double roundedBalance(double balance, int mode, double block)
{
    return document::cellValue(mdlMain::RoundAmount(balance, mode, block, 2));
}

} // namespace sales
