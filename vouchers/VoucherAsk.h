#pragma once
// What the voucher windows (and the record browser) ask around the store: the
// store itself asks nothing, so that an import or a repair can save and
// delete vouchers without a person.

#include "vouchers/VoucherStore.h"

#include <optional>

namespace vouchers {

// The answer to the starting-number question, read as every typed figure is
// ("1,001" is 1001): empty, cancelled or 0 gives 1. nullopt with *problem set
// when it is no whole number the series can start at.
std::optional<qint64> readStartingNumber(const QString& typed, QString* problem);

// The ledger whose alias is the name for the windows' lists (0: none); a
// failing read is shown.
qint64 ledgerIdShown(const VoucherStore& store, const QString& name);

// The delete command: the delete right, the question "Are you sure to delete
// this Voucher", then the delete; a refusal is shown. True when the window
// should close (Yes or No); false when the right was refused or the delete
// failed. *deleted tells whether it was deleted.
bool deleteAsking(VoucherStore& store, const AccountsVoucher& v, bool* deleted = nullptr);

} // namespace vouchers
