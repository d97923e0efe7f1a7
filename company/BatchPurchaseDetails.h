#pragma once
// The console's purchase details of batches: every batch row takes the
// supplier, invoice, date and quantity of the latest purchase of its item and
// batch, first from the previous financial year's company, then from this one
// (so a batch bought in both years ends with this year's purchase). With a
// previous company, its sales lines are also copied into this company (their
// bill ids negated, so that they never meet this year's) and the view
// CombinedSales shows both years' sales lines together; the sales analyses read
// it. Everything runs in one transaction of this company and throws
// db::DbError (nothing is then changed); the previous company is only read.

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace company::batchdetails {

struct Result {
    int previousSalesLines = 0;   // sales lines copied from the previous company
    int fromPrevious = 0;         // batch rows given the previous year's purchase
    int fromThis = 0;             // batch rows given this year's purchase
};

// The companies of the startup list (their codes) other than `openCode`, the
// ones offered as the previous company.
QStringList otherCompanies(const db::Database& startup, const QString& openCode);

// Without `previous` (not open) only this company's purchases are read and the
// view is left as it is.
// `afterFirstStage` runs inside the transaction once the previous year's
// details are written (tests only).
Result setPurchaseDetails(const db::Database& open, const db::Database& previous,
                          const std::function<void()>& afterFirstStage = {});

// The local copy of the previous company's sales lines.
QString previousSalesTable();

} // namespace company::batchdetails
