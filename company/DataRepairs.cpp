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

namespace {

// Emptying a year of transactions must not rewrite the whole database file.
// SQLite as the system builds it zeroes every page it frees (secure deletion);
// for the clearing, freed pages only go to the free list (the setting is the
// connection's and is put back afterwards). PostgreSQL empties a table at once
// with TRUNCATE, which a rollback undoes like any statement.
class FastEmptying {
public:
    explicit FastEmptying(const db::Database& db) : m_db(db)
    {
        if (db.engine() != db::Engine::SQLite)
            return;
        m_previous = db::toInt(db.scalar("PRAGMA secure_delete"));
        db.exec("PRAGMA secure_delete = FAST");
        m_changed = true;
    }
    ~FastEmptying()
    {
        try {
            if (m_changed)
                m_db.exec(QStringLiteral("PRAGMA secure_delete = %1").arg(m_previous));
        } catch (const db::DbError&) {
        }
    }
    void empty(const QString& table) const
    {
        m_db.exec((m_db.engine() == db::Engine::PostgreSQL ? "TRUNCATE TABLE " : "DELETE FROM ") + table);
    }

private:
    db::Database m_db;
    qint64 m_previous = 1;
    bool m_changed = false;
};

} // namespace

void clearAllData(const db::Database& db, const QString& userName,
                  const std::function<void(const QString& table)>& afterTable)
{
    const FastEmptying emptying(db);
    db::Transaction t(db);
    for (const QString& table : transactionTables()) {
        emptying.empty(table);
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
