#pragma once
// What the voucher windows print: the fixed-width text of a receipt or a
// payment, the record the text voucher printer reads, and the bill print
// record of a debit or credit note.

#include "printing/VoucherPrint.h"
#include "vouchers/AccountsVoucher.h"

#include <QString>

namespace vouchers {

// The voucher text of a receipt or payment, lines joined by CR LF, its total
// that of the lines; companyName the company's name.
QString composeVoucherText(const AccountsVoucher& v, const QString& companyName);

// The record the text voucher printer ("DOS PRINT") reads: the lines with
// their ledger id, name and amount as shown, narration, number, date, the
// lines' total and caption.
printing::VoucherPrintRecord voucherPrintRecord(const AccountsVoucher& v, const QString& caption);

// BuildNoteText: fills the note's fields of printing::gBillPrint(), its bill
// amount the lines' total; every other field keeps what an earlier document
// left in it.
void BuildNoteText(const AccountsVoucher& v, const QString& caption);

} // namespace vouchers
