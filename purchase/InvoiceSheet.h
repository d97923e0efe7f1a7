#pragma once
// The first worksheet of a supplier's invoice file as the import reads it: an
// .xlsx workbook, a legacy .xls workbook or a CSV text, told apart by the
// file's content. The files are only parsed, never opened in another program.
// Each cell reads as one text: a date cell as "dd-MMM-yyyy", a number in its
// shortest form ("12.5", "300"), TRUE/FALSE, or the cell's own text.

#include <QString>
#include <memory>

namespace purchase {

class InvoiceSheet {
public:
    virtual ~InvoiceSheet() = default;
    // The text of a cell (rows and columns count from 1); empty for an empty cell.
    virtual QString text(int row, int col) const = 0;
    // The last row that holds a value.
    virtual int rowCount() const = 0;
};

// Opens the file's first worksheet; nullptr with *error set to a message for
// the user when the file is no workbook or CSV text, or cannot be read.
std::unique_ptr<InvoiceSheet> openInvoiceSheet(const QString& path, QString* error);

// The text a number cell reads as: at most 15 significant digits, no
// exponent, no trailing zeros.
QString numberText(double v);

} // namespace purchase
