#pragma once
// Numbers of new sales bills: the visible number (the kind's prefix and its
// next sequence number) and the internal id (one sequence over all kinds).

#include "core/db/Database.h"

#include <QString>
#include <optional>

namespace sales {

// The five kinds; the comparison ignores letter case, and "Petty Sales" is
// taken as "PettySales".
enum class SalesKind { Sales, SalesCash, SalesCredit, PettySales, Estimate, Other };
SalesKind salesKind(const QString& vchType);
// The rights name checked when the kind's window opens ("" for none).
QString openRightsName(SalesKind kind);
// The setting holding the kind's number prefix ("" for an estimate and others).
QString prefixSettingKey(SalesKind kind);

struct NumberProposal {
    bool numbered = false;      // false for a kind outside the five
    QString prefix;
    QString number;             // prefix + next sequence number
    qint64 sequence = 0;        // the kind's highest AutoNum + 1
    qint64 invId = 0;           // the highest InvId + 1
    bool askStartingNumber = false;   // "Please enter the starting invoice no"
};

// The kind's next sequence number and the next id over all kinds, in one
// reading (1 where none is stored).
struct NextNumbers {
    qint64 sequence = 1;
    qint64 invId = 1;
};
NextNumbers nextNumbers(const db::Database& db, const QString& vchType);

// Proposes the next number and id of a kind (nothing is reserved). The prefix
// comes from the company setting of the kind.
NumberProposal proposeNumber(const QString& vchType);

// The first bill of a kind: the number read as a number from its start is 1.
bool isStartingNumber(const QString& number);

// The starting number typed for the first bill of a kind ("1001", "1,001",
// with or without the kind's prefix): a whole number from 1, or nullopt with
// *problem saying what is wrong with it.
std::optional<qint64> readStartingNumber(const QString& typed, const QString& prefix, QString* problem);

// The starting number given for the first bill of a kind of a company, asked
// once a run: a new bill before the first is saved takes it again rather than
// asking anew. `company` tells the company (server and database) apart.
std::optional<qint64> startingNumberGiven(const QString& company, const QString& vchType);
void rememberStartingNumber(const QString& company, const QString& vchType, qint64 number);
// The company of a connection as startingNumberGiven takes it.
QString companyKey(const db::Database& db);

} // namespace sales
