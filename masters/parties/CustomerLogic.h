#pragma once
// The customer window's save: checks, the ledger row and the opening balance,
// all in one transaction. Messages go through the prompt layer.

#include "core/db/Database.h"
#include <QString>

namespace masters {

struct CustomerInput {
    QString id;           // txtLedgerID: the id being saved ("" for a new customer)
    QString code;         // LName
    QString name;         // LAliasName
    QString address;
    QString dlNos;
    QString phone;
    QString creditLimit;  // TargetAmt as typed
    QString taxNo;        // Fax
    QString opBalance;    // as typed
    bool credit = false;  // the "Cr" option; else "Dr"
    QString area;
    QString notes;
    qint64 stateId = 0;
    QString stamp;         // of the stored ledger as the window read it (LedgerRow::stamp)
};

struct SaveOutcome {
    bool saved = false;
    qint64 id = 0;
    QString focus;  // object name of the box to focus after a refusal
};

class CustomerLogic {
public:
    explicit CustomerLogic(db::Database db) : m_db(std::move(db)) {}
    // Saves a new customer (editMode false) or replaces the stored one. Updates
    // the party picker's customer list and writes the activity line.
    SaveOutcome save(CustomerInput& in, bool editMode);

private:
    db::Database m_db;
};

} // namespace masters
