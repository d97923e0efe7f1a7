#pragma once
// Number rules the program's figures depend on.

#include <QString>

#include <vector>

namespace Numbers {

// The number a text begins with (blanks are skipped): "12.50abc" -> 12.5,
// "abc" -> 0, "" -> 0, "-3" -> -3, "1e2" -> 100.
double Val(const QString& text);

// Formats with a pattern such as "#0.00", "0.000", "#0", "#,##0.00".
// Rounds the value's 15-significant-digit decimal form half away from zero,
// so 1.005 gives "1.01" and 2.675 gives "2.68".
QString Format(double value, const QString& pattern);
// The number Format(value, pattern) shows, read back as Val reads it: the
// figure a report cell holds once written. Quick for plain patterns ("#0",
// "0.00": digits and a point only), which are most of them.
double FormatValue(double value, const QString& pattern);
// A pattern read once for the many figures of a report's column: each
// figure's text as Format writes it and the figure that text shows as
// FormatValue gives it. Every figure that shows as zero gets the one text,
// shared (no copy of it is made), and so does each figure of a plain pattern
// ("#0", "#0.00") below a thousand of its last decimal's units (most of a
// register's quantities).
class Formatter {
public:
    explicit Formatter(const QString& pattern);
    QString text(double value) const;
    double shown(double value) const;
    // The text, and the figure it shows in *shown.
    QString text(double value, double* shown) const;
    const QString& pattern() const { return m_pattern; }

private:
    static constexpr int kSmall = 1000;
    QString m_pattern, m_zero;
    std::vector<QString> m_small;   // the texts of 0 to kSmall - 1 units of a plain pattern
    // Digits and points alone (no grouping, nothing around them): the quick
    // writing, with the pattern's least integer and fraction digits.
    bool m_plain = false, m_dot = false;
    int m_minInt = 0, m_minFrac = 0, m_maxFrac = 0;
    // Digits and one point alone: the quick reading back, with its decimals.
    bool m_plainValue = false;
    int m_decimals = 0;
};
// Format with n decimals ("#0.00" for n = 2).
QString Fixed(double value, int decimals);
// Pattern "#0" / "#0.0…0" for n decimals.
QString decimalPattern(int decimals);

// Half-to-even rounding to n decimals on the value's 15-digit decimal form.
double Round(double value, int decimals = 0);
// Half-away-from-zero rounding to n decimals on the 15-digit decimal form.
double RoundHalfUp(double value, int decimals);
// Integer conversion as the original's CInt/CLng: half to even.
qint64 CLng(double value);
inline int CInt(double value) { return int(CLng(value)); }
// Whole part toward minus infinity (Int) and toward zero (Fix).
double Int(double value);
double Fix(double value);

} // namespace Numbers
