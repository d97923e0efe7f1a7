#include "masters/parties/PartyData.h"

#include <algorithm>
#include <utility>

namespace masters {

std::vector<PartyRow> loadParties(const db::Database& db)
{
    // LID is the key, so every row is one ledger already.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT LID, LName, LAliasName, GroupName, Address, CreditDays, Phone, Fax, DlNos "
        "FROM tblLedger WHERE (GroupName = 'Supplier' OR GroupName = 'Customer')"));
    std::vector<PartyRow> out;
    out.reserve(q.size() > 0 ? q.size() : 256);
    while (q.next()) {
        PartyRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.alias = q.value(2).toString();
        r.groupName = q.value(3).toString();
        r.address = q.value(4).toString().trimmed();
        r.phone = q.value(6).toString();
        r.taxNo = q.value(7).toString();
        r.dlNos = q.value(8).toString();
        out.push_back(std::move(r));
    }
    // Ordered by name as the database compares names (letter case aside); sorting
    // here spares the server a case-blind sort of every party.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        keys.emplace_back(out[i].alias.toCaseFolded(), i);
    std::sort(keys.begin(), keys.end());
    std::vector<PartyRow> sorted;
    sorted.reserve(out.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(out[k.second]));
    return sorted;
}

} // namespace masters
