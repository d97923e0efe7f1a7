#pragma once
// The ledger window's save (general ledgers and suppliers): checks, the ledger
// row and the opening balance in one transaction.

#include "core/db/Database.h"
#include "masters/parties/CustomerLogic.h"
#include <QList>
#include <QString>

namespace masters {

struct LedgerInput {
    QString id;            // txtLedgerID
    QString name;          // LName and LAliasName
    QString groupText;     // GroupName: the group list's text
    qint64 groupId = -1;   // AccountGroupID; -1: no group chosen
    QString address;
    qint64 stateId = 0;
    QString dlNos;
    QString opBalance;
    bool credit = true;
    QString phone;
    QString fax;
    QString creditDays;
    bool active = true;
    QString mnfIds;        // GetMnfDet()
    QString stamp;         // of the stored ledger as the window read it (LedgerRow::stamp)
};

// The MnfIds text of the ticked manufacturers: each id and a comma, then -1;
// "" when none is ticked.
QString mnfIdsText(const QList<qint64>& ticked);
// True when the stored MnfIds text lists the manufacturer.
bool mnfListed(const QString& mnfIds, qint64 mnfId);

class LedgerLogic {
public:
    explicit LedgerLogic(db::Database db) : m_db(std::move(db)) {}
    SaveOutcome save(LedgerInput& in, bool editMode);

private:
    db::Database m_db;
};

} // namespace masters
