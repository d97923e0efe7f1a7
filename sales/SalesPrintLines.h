#pragma once
// The lines of a sales bill as the printed bill takes them, from the bill's
// grid (without its empty entry row).

#include "printing/BillFillers.h"
#include "sales/SalesLineTable.h"

#include <QVector>

namespace sales {

// withDates false: the lines' figures only, without their expiry and
// manufacturing dates (what the window's footer adds up).
QVector<printing::SalesBillLine> billPrintLines(const LineTable& t, bool withDates = true);

} // namespace sales
