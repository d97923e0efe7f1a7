#pragma once
// The stock-and-sales work table: one row per item with its opening stock,
// purchases, returns, sales, physical-stock corrections, free quantities,
// closing stock, proposed order quantity and its expired, not saleable and
// dead stock for one period.
//
// Each connection (each workstation) builds its own rows in a temporary table
// of that connection, so two users building different periods at once each
// read their own. The build is a fixed number of set-wise statements in one
// transaction: a failure leaves the previous build as it was.

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>

namespace reports::stocksel {

// The connection's work table, as readers name it in their queries.
inline const QString kWorkTable = QStringLiteral("tmpStockAndSales");

// Builds the connection's rows for the period, both days included. False with
// *error when a statement failed; the previous build then stays untouched.
bool CreateTempStockAndSales(const db::Database& db, const QDate& from, const QDate& to, QString* error = nullptr);

// The period of the connection's last successful build, or nullopt.
std::optional<std::pair<QDate, QDate>> builtPeriod(const db::Database& db);

// Makes the work table hold the period: builds it when refresh is set or the
// last build covered another period (or none), else keeps it. False with
// *error when the build failed.
bool ensureWorkTable(const db::Database& db, const QDate& from, const QDate& to, bool refresh,
                     QString* error = nullptr);

} // namespace reports::stocksel
