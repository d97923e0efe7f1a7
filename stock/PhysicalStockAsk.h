#pragma once
// What the physical-stock window asks around the store's save: the store
// asks nothing, so that an import or a repair can save a count without a
// person.

#include "stock/PhysicalStock.h"

namespace stock {

// The administrator and the save right; for a stored count the question
// "You are trying to update a Physical stock Voucher. ..." (No: nothing
// saved); then the save, and for a count without differences the question
// "Update the rack of <item> to <rack>?" (Yes: the rack alone).
PhysicalStockStore::Outcome saveCountAsking(PhysicalStockStore& store, PhysicalVoucher& v);

} // namespace stock
