#pragma once

namespace vouchers {
// Registers the accounts voucher window (frmReceipt) and the debit and credit
// note window (frmCreditNote) with the shell.
void registerWindows();
} // namespace vouchers
