#include "company/DataRepairs.h"

#include <QDateTime>

namespace company {

const QStringList& transactionTables()
{
    // Serial numbers and settled expired stock belong to the stock ledger they
    // came from; the outstanding statement's copy lists bills that are gone.
    static const QStringList tables = {
        "tblPurchase", "tblPurchaseItem", "tblStockJournal", "tblStockJournalDetail", "tblSales",
        "tblSalesItem", "tblOrder", "tblOrderItem", "tblStock", "tblStockHistory",
        "tblStockHistorySerialNo", "tblNotes", "tblCharges", "tblVoucher", "tblDamageSettlement",
        "tblOutStandingForReport"};
    return tables;
}

QString clearedLogText(const QString& userName)
{
    return QStringLiteral("All transactions of the company deleted by %1").arg(userName);
}

void clearAllData(const db::Database& db, const QString& userName,
                  const std::function<void(const QString& table)>& afterTable)
{
    db::Transaction t(db);
    for (const QString& table : transactionTables()) {
        db.exec("DELETE FROM " + table);
        if (afterTable)
            afterTable(table);
    }
    const QTime now = QTime::currentTime();
    db.exec("INSERT INTO tbluserLogs (LoginName, DateOf, Timeof, Action) VALUES (?, ?, ?, ?)",
            {userName, QDate::currentDate(),
             QDateTime(QDate(1900, 1, 1), QTime(now.hour(), now.minute(), now.second())),
             clearedLogText(userName)});
    t.commit();
}

schema::UpkeepResult safeRecovery(const db::Database& db, const QString& registryApp)
{
    schema::clearUpdateInfo(registryApp);
    return schema::databaseupdation(db, registryApp);
}

} // namespace company
