#pragma once
// The item-master repairs of the command window. Each runs in one transaction
// of the given connection and throws db::DbError (nothing is then changed).

#include "core/db/Database.h"

#include <QString>

namespace company::itemrepairs {

// Deletes the items no document line, batch, stock-ledger row or price list
// names. Returns how many went.
int deleteUnusedItems(const db::Database& db);
// Every item becomes MRP inclusive. Returns the rows changed.
int setMrpInclusive(const db::Database& db);
// The item form (Marketing) from the words of the item name: SUS, SYP, TAB,
// INJ, CAP, OINT, CREAM, LOTION, GEL, SOAP (a later word wins).
void setItemForms(const db::Database& db);
// The sales-rate percentage for the PTR calculation becomes the GST rate.
void setTaxPercentForPtr(const db::Database& db);
// The taxable amount of every sales line from its amount and taxes.
void recomputeSalesTaxable(const db::Database& db);
// Reorder levels: what was purchased (quantity and free) divided by `divisor`;
// items never purchased keep their level. Returns the items changed.
int fixReorderLevels(const db::Database& db, int divisor);

struct FloodCess {
    int byIgst = 0;       // IGST above 5 %
    int byCgstSgst = 0;   // no IGST, CGST + SGST above 5 %
};
// Kerala flood cess: 1 % where IGST is above 5, or IGST is 0 and CGST + SGST
// is above 5; 0 for every other item.
FloodCess setFloodCess(const db::Database& db);
// Flood cess 0 for every item, with its activity-log line. Returns the rows.
int removeFloodCess(const db::Database& db);

} // namespace company::itemrepairs
