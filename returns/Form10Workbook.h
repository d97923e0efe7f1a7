#pragma once
// The VAT return printed as "FORM No. 10" on one workbook sheet, as the window
// shows it at that moment (nothing is read from the database).

#include "returns/VatForm10.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace returns::vat {

// "VATFORMNo.10_" + the working date "dd-MM-yy" + "_" + the time "HH-mm-ss".
QString form10SheetName(const QDate& workingDate, const QTime& time);

// Writes the form into a new workbook at path with the one sheet sheetName.
// Returns the error text; empty on success. On failure the file is removed.
QString writeForm10(const Form10& form, const QString& path, const QString& sheetName);

} // namespace returns::vat
