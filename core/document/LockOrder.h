#pragma once
// The one order in which every document store takes its locks inside its
// save, cancel or delete transaction, so that two stations never each hold
// what the other waits for:
//
//   1. the document's own lock (DocumentSave::reopen / newDocument),
//   2. the documents it draws on (lockDrawnOn: the bills a return takes goods
//      back from, a bill's order and delivery notes), each kind's in
//      ascending order of id,
//   3. the party's credit (lockPartyCredit: a bill that sets credit notes and
//      credit returns against itself, a note or credit return a bill may
//      draw on),
//   4. the masters (useMasters, useLedger, useItems, lockItems) and the stock
//      (batch rows, the stock ledger).
//
// A store that may touch the party's credit takes its lock before the masters
// and the stock, even when it finds afterwards that it draws on none.

#include "core/db/Database.h"

#include <QString>
#include <vector>

namespace document {

// Step 2: the locks of the stored documents of one family (`kind` as
// posting::lockDocument names it) that this one draws on; ids below 1 and
// repeats are skipped.
void lockDrawnOn(const db::Database& db, const QString& kind, std::vector<qint64> ids);

// Step 3: the credit of the parties (ids below 1 and repeats skipped), in
// ascending order. Taking it again in the same transaction costs nothing.
void lockPartyCredit(const db::Database& db, std::vector<qint64> parties);

} // namespace document
