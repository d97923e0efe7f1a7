/*
 * Locks documents and party credits one by one through posting::lockDocument, after ascendingIds
 * has put the ids in one order. Two transactions that need the same ids therefore ask for them in
 * the same sequence.
 */
#include "core/document/LockOrder.h"

#include "core/posting/DocumentLock.h"

#include <algorithm>

namespace document {

namespace {

std::vector<qint64> ascendingIds(std::vector<qint64> ids)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](qint64 id) { return id < 1; }), ids.end());
    std::sort(ids.begin(), ids.end());
    // std::unique drops only neighbouring repeats, so the sort must come first.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

void lockDrawnOn(const db::Database& db, const QString& kind, std::vector<qint64> ids)
{
    for (qint64 id : ascendingIds(std::move(ids))) posting::lockDocument(db, kind, id);
}

void lockPartyCredit(const db::Database& db, std::vector<qint64> parties)
{
    for (qint64 id : ascendingIds(std::move(parties))) posting::lockDocument(db, QStringLiteral("PartyCredit"), id);
}

} // namespace document
