#pragma once
// How a sales bill shows its figures: the settings' amount and quantity
// formats, and the number each text shown stands for. The arithmetic goes on
// from a figure as it is shown, so that every step gives what the window
// shows.

#include "sales/SalesBillCalc.h"

#include <QString>

namespace sales {

// Decimals of a plain pattern ("#0" 0, "#0.00" 2); -1 for any other.
int plainDecimals(const QString& pattern);

struct ShownFormat {
    explicit ShownFormat(const CalcSettings& settings);
    const CalcSettings& s;
    int amtDec = -1;
    int qtyDec = -1;
    QString amt(double v) const { return text(v, amtDec, s.amtFormat); }
    QString qty(double v) const { return text(v, qtyDec, s.qtyFormat); }
    static QString text(double v, int dec, const QString& pattern);
    // The text of v in a format, and the number that text shows.
    static double shown(double v, int dec, const QString& pattern, QString& text);
    double amtShown(double v, QString& text) const { return shown(v, amtDec, s.amtFormat, text); }
    double qtyShown(double v, QString& text) const { return shown(v, qtyDec, s.qtyFormat, text); }
    double amtValue(double v) const
    {
        QString text;
        return amtShown(v, text);
    }
};

// A total shown in the amount format: its text and the number it shows.
struct ShownTotal {
    QString text = QStringLiteral("0");
    double value = 0;
    void add(const ShownFormat& f, double v) { value = f.amtShown(value + v, text); }
};

// The bill amount the round-off setting rounds a balance to (mdlMain::RoundAmount).
double roundedBalance(double balance, int mode, double block);

} // namespace sales
