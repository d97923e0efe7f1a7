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

// Saves (a note when `note`); when the store needs the starting number of a
// kind's first voucher, asks it ("Please enter the starting receipt no", "1"
// proposed) and saves again. An answer that is no number is shown and ends
// the save (focus on the number box).
SaveResult saveAsking(VoucherStore& store, AccountsVoucher& v, bool note = false);

// The delete command: the delete right, the question "Are you sure to delete
// this Voucher", then the delete; a refusal is shown. True when the window
// should close (Yes or No); false when the right was refused or the delete
// failed. *deleted tells whether it was deleted.
bool deleteAsking(VoucherStore& store, const AccountsVoucher& v, bool* deleted = nullptr);

} // namespace vouchers
