/*
 * Turns a word typed at the administrator console into a repair and runs it on the company
 * database. The two account group repairs are then run again on the model database through
 * onModel, in a transaction of their own. A database error on the company reaches the caller,
 * while one on the model is logged and leaves the company's result standing.
 */
#include "company/ConsoleRepairs.h"

#include "company/DataRepairs.h"
#include "core/db/DatabaseServer.h"
#include "core/db/Dialect.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"

#include <QtDebug>

namespace company {
namespace {

const QString kIndirectIncome = QStringLiteral("InDirect Income");

// Group names are unique: a group already carrying the name is not made twice.
bool nameTakenByOther(const db::Database& db, qint64 groupId)
{
    // The group being renamed is left out of the count, so renaming group 7 again when it already
    // has the name is no conflict.
    return db::toInt(db.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroup = ? AND AccountGroupID <> ?",
                               {kIndirectIncome, groupId})) > 0;
}

bool renameGroup7(const db::Database& db)
{
    db::Transaction t(db);
    if (nameTakenByOther(db, 7))
        return false;
    db.exec("UPDATE tblAccountGroup SET AccountGroup = ?, Nature = ? WHERE AccountGroupID = 7",
            {kIndirectIncome, kIndirectIncome});
    t.commit();
    return true;
}

bool addIndirectIncome(const db::Database& db)
{
    db::Transaction t(db);
    // The new group has no id yet, so -1 is passed and a group of that name under any other id is
    // a conflict.
    if (nameTakenByOther(db, -1))
        return false;
    const qint64 id = db.nextId("tblAccountGroup", "AccountGroupID");
    db.exec("INSERT INTO tblAccountGroup (AccountGroupID, AccountGroup, Nature) VALUES (?, ?, ?)",
            {id, kIndirectIncome, kIndirectIncome});
    t.commit();
    return true;
}

// The repair's answer is dropped: when another group of the model already has the name, the model
// stays as it is and the caller still reports success for the company.
void onModel(const ModelOpener& openModel, const std::function<bool(const db::Database&)>& repair)
{
    if (!openModel)
        return;
    try {
        db::Database model = openModel();
        // openInstalledModel answers a missing model, or one that fails to open, with an unopened
        // handle, which ends here without a log line.
        if (!model.isOpen())
            return;
        repair(model);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "administrator console: model database not changed:" << e.text();
    }
}

} // namespace

QString indirectIncomeExistsText()
{
    return QStringLiteral("An account group named 'InDirect Income' already exists. Nothing was changed.");
}

ConsoleWord consoleWord(const QString& typed)
{
    if (typed == QLatin1String("KOTRU"))
        return ConsoleWord::UpdateDatabase;
    if (typed == QLatin1String("WEP"))
        return ConsoleWord::RenameIndirectIncome;
    if (typed == QLatin1String("ZAX"))
        return ConsoleWord::AddIndirectIncome;
    return ConsoleWord::None;
}

db::Database openInstalledModel()
{
    const db::ServerConfig server = mdlConnection::serverConfig();
    const QString name = mdlConnection::databaseNames().model;
    if (!db::isValidDatabaseName(name))
        return {};
    // A missing model (a client install) is no error: there is nothing to change.
    try {
        const db::DatabaseServer place(server);
        if (!place.exists(name))
            return {};
        return place.open(name);
    } catch (const db::DbError&) {
        return {};
    }
}

QString runConsoleRepair(ConsoleWord word, const db::Database& company, const QString& registryApp,
                         const ModelOpener& openModel)
{
    switch (word) {
    case ConsoleWord::UpdateDatabase: {
        // safeRecovery can report trouble in its result. It is thrown as DbError so that the
        // caller meets one kind of failure, and the column below is not added after a failed
        // upkeep.
        const schema::UpkeepResult r = safeRecovery(company, registryApp);
        if (!r.error.isEmpty())
            throw db::DbError(r.error);
        db::Transaction t(company);
        company.dialect().addColumnIfMissing(company, "tblNotes", "DrCr", "{TEXT}");
        t.commit();
        return QStringLiteral("Successfully Updated.");
    }
    case ConsoleWord::RenameIndirectIncome:
        if (!renameGroup7(company))
            return indirectIncomeExistsText();
        onModel(openModel, renameGroup7);
        return QStringLiteral("Successfully Updated 'InDirect Income'.");
    case ConsoleWord::AddIndirectIncome:
        if (!addIndirectIncome(company))
            return indirectIncomeExistsText();
        onModel(openModel, addIndirectIncome);
        return QStringLiteral("Successfully Inserted 'InDirect Income'.");
    case ConsoleWord::None:
        break;
    }
    return {};
}

} // namespace company
