#pragma once
// The party a sales bill names, as its save sees him: his GSTIN and state as
// they stand in his master under the save's locks, the bill's GSTIN, state,
// registration and GSTR-1 section taken from him, and the bill types that
// need a registered buyer.
//
// A customer of his own (a ledger above the system ledgers) carries his GSTIN
// and state onto a new bill. When they are no longer what the window read of
// him (he moved, got or lost his registration at another station), the save
// refuses, saying what changed, and gives the bill his details with its lines
// taxed again for them; the next save stores that. A stored bill saved again
// for the customer it was issued to keeps the GSTIN, state and rates it was
// issued with, whatever his master says now; a stored bill the user gave
// another customer is compared with him as a new bill is, its lines keeping
// their billed rates under the heads of his place. The general customer (a
// walk-in, a typed name) carries no customer's GSTIN: a GSTIN typed for him
// must be nobody's in the books.

#include "core/db/Database.h"
#include "sales/SalesBill.h"
#include "sales/SalesLineTable.h"

#include <QString>
#include <optional>

namespace sales {

struct PartyStanding {
    qint64 id = 0;
    QString name;      // as bills show him (his alias)
    QString gstin;     // "" when he has none
    int stateId = 0;   // 0 when his master names no state
};

// The customer of his own a bill names, as he stands; nullopt for the general
// customer, the system ledgers and a party no longer stored.
std::optional<PartyStanding> partyStanding(const db::Database& db, qint64 partyId);

// What of the party is no longer what the bill read of him, as a sentence
// naming each change ("" when nothing): his GSTIN (and so whether he is
// registered) and his state. A bill that read nothing of him (a repair
// saving stored bills again) is not compared.
QString partyChangeText(const db::Database& db, const SalesBillHeader& h, const PartyStanding& now,
                        bool issued = false);

// The refusal of a bill whose type needs a registered buyer (a supply to a
// Special Economic Zone) without his GSTIN; "" when the bill may be saved.
QString registeredBuyerRefusal(const SalesBillHeader& h);

// The refusal of a general customer's bill that carries the GSTIN of a party
// of the books ("" when none does).
QString foreignGstinRefusal(const db::Database& db, const SalesBillHeader& h);

// The bill takes the party as he stands: his GSTIN and state (the place of
// supply, and what is read of him), its lines' tax percentages set again
// from their items for the bill's tax mode and the new place of supply. A
// stored bill (`issued`) keeps each line's billed rate, only its heads
// following the new place (moveTaxHeads).
void takeParty(const db::Database& db, SalesBillHeader& h, LineTable& lines, const PartyStanding& now,
               int companyState, bool issued = false);

// The GSTR-1 section of the bill as it stands (its GSTIN, place of supply,
// bill type and amount).
QString billSection(const SalesBillHeader& h, int companyState);

} // namespace sales
