#pragma once
// The value each layout object prints from the bill print record.

#include "printing/BillPrintRecord.h"

#include <QString>

namespace printing {

// Caption followed by the object's value (no separator between them).
QString GetVariableString(const BillPrintRecord& bill, const QString& key, const QString& caption);

// Whether a layout's title is one a document replaces with its own
// (BillPrintRecord::DocumentTitle): "Tax Invoice", "Invoice", a return's kind.
bool isReplaceableTitle(const QString& caption);

// "Page p of n", the text of the PageNo object.
QString pageNoText(int page, int count);

// The company's own GSTIN as bills print it: "" when the company has none
// (a setting holding only the state code is none).
QString sellerGstin();
// A layout headed "Tax Invoice" of a company without a GSTIN is printed only
// after the user says so. True: go on printing.
bool confirmTaxInvoiceWithoutGstin(const QString& layoutText);

// The shortest decimal form of a number ("112.56", "0", "12.5").
QString shortestNumber(double v);

} // namespace printing
