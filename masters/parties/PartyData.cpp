#include "masters/parties/PartyData.h"

namespace masters {

std::vector<PartyRow> loadParties(const db::Database& db)
{
    // LID is the key, so every row is one ledger already.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT LID, LName, LAliasName, GroupName, Address, CreditDays, Phone, Fax, DlNos "
        "FROM tblLedger WHERE (GroupName = 'Supplier' OR GroupName = 'Customer') "
        "ORDER BY LAliasName"));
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
    return out;
}

} // namespace masters
