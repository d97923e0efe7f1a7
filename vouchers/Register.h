#pragma once

namespace vouchers {
// Registers the accounts voucher window (frmReceipt) and the debit and credit
// note window (frmCreditNote), the record browser (frmEditWindow) and the
// document search (frmSearch) with the shell.
void registerWindows();
} // namespace vouchers
