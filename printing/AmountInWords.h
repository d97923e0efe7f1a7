#pragma once
// Amounts in words for printed bills.

#include <QString>

namespace printing {

// The amount in words: "<major> <words> [and <minor> <words>] Only".
// lakhStyle: lakhs and crores (1,00,000 = One Lakh), otherwise thousands,
// millions and billions. The fraction is the amount's two decimals, rounded half
// away from zero. middleEast: the minor unit is thousandths (three decimals).
QString AmountInWords(double amount, bool lakhStyle, const QString& majorCurrency,
                      const QString& minorCurrency, bool middleEast = false);

// Runs of blanks reduced to one blank, as the bill fillers write words.
QString CollapseBlanks(const QString& text);

// The words of a bill amount with the settings' style and currency names
// (NOKINWORDS, MAJORCURRENCY, MINORCURRENCY of the settings cache), blanks collapsed.
QString BillAmountInWords(double amount);

} // namespace printing
