/*
 * Runs the guarded maintenance commands: a console repair with its follow-up checks, the schema
 * upkeep, and the deletion of all transactions. Each goes through its gates first, the
 * administrator check before the user's own password, and a gate that is refused or cancelled
 * returns before the work starts. The console asks for its command word between those two;
 * clearing all data adds the typed company name and a last question after them. The work then runs
 * on companyDb() under an hourglass, and a reported failure ends the command without its closing
 * success message.
 */
#include "company/AdminCommands.h"

#include "company/AdminGuard.h"
#include "company/DataRepairs.h"
#include "company/PurchaseVerification.h"
#include "company/StockVerification.h"
#include "core/Globals.h"
#include "core/schema/Schema.h"
#include "core/ui/Prompt.h"

#include <QGuiApplication>
#include <vector>

namespace company {
namespace {

// The hourglass while a repair runs (only where there is a screen to show it on).
struct Hourglass {
    // Remembers whether the constructor pushed a cursor. Qt stacks override cursors, so each push
    // needs exactly one restore.
    bool on = false;
    Hourglass()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    ~Hourglass()
    {
        if (on)
            QGuiApplication::restoreOverrideCursor();
    }
};

// Takes the session's name, else the first stored name in sort order, else gCompanyDb. A database
// error only moves on to that last choice, so the confirmation can still be asked.
QString companyName()
{
    const LoginState& g = gLogin();
    if (!g.gCompanyName.trimmed().isEmpty())
        return g.gCompanyName.trimmed();
    try {
        const QString stored = db::toText(companyDb().scalar(
            "SELECT CompanyName FROM tblCompanyMaster ORDER BY CompanyName LIMIT 1")).trimmed();
        if (!stored.isEmpty())
            return stored;
    } catch (const db::DbError&) {
    }
    return g.gCompanyDb;
}

} // namespace

QString consolePasswordText()
{
    return QStringLiteral("Type your own password again to run the repair.");
}

QString companyNameText(const QString& name)
{
    return QStringLiteral("To confirm, type the name of this company:\n%1").arg(name);
}

QString companyNameMismatchText()
{
    return QStringLiteral("The company name does not match. Nothing was deleted.");
}

void mnuAdminConsole_Click() { runAdminConsole(openInstalledModel); }

void runAdminConsole(const ModelOpener& openModel)
{
    if (!isAdministrator("AdminConsole"))
        return;
    bool ok = false;
    // The console word is a password: typed into a masked box on screen.
    const QString typed = askPassword("ENTER ADMIN PASSWORD", "ADMIN CONSOLE", {}, &ok);
    // A cancelled box counts as no word; the command then ends silently, before the user's own
    // password is asked for.
    const ConsoleWord word = ok ? consoleWord(typed) : ConsoleWord::None;
    if (word == ConsoleWord::None)
        return;
    if (!confirmOwnPassword(consolePasswordText(), "ADMIN CONSOLE"))
        return;

    const db::Database& db = companyDb();
    // A repair was chosen: the next login runs the full schema upkeep as well.
    schema::clearUpdateInfo(gLogin().gApp);
    // The update info is already cleared at this point, so the next login does the full upkeep
    // even if the repair fails.
    try {
        QString done;
        {
            // The inner block ends the hourglass before the message box opens; on an exception it
            // is gone before the handler runs.
            Hourglass busy;
            done = runConsoleRepair(word, db, gLogin().gApp, openModel);
        }
        ui::msgBox(done, ui::Ok, ui::Icon::Information);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }

    struct Check {
        const char* question;
        int (*run)(const db::Database&);
    };
    const std::vector<Check> checks = {
        {"Do you want to verify Sales Free Qty with Stock", verifySalesQty},
        {"Do you want to verify  Free Qty with Stock", verifyFreeQty},
        {"Do you want to verify  Manufacturer Wise Stock", verifySalesValues},
        {"Do you want to check purchase Accounts", rebuildPurchasePostings},
    };
    // Answering No skips just that one check, while a database error ends the loop, drops the
    // remaining questions and leaves out "Completed".
    for (const Check& c : checks) {
        if (ui::msgBox(QString::fromUtf8(c.question), ui::YesNo, ui::Icon::Question) != ui::Yes)
            continue;
        try {
            Hourglass busy;
            c.run(db);
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
            return;
        }
    }
    ui::msgBox("Completed", ui::Ok, ui::Icon::Information);
}

void mnuSaferecovery_Click()
{
    if (!isAdministrator("Safe Recovery"))
        return;
    if (!confirmOwnPassword("Enter the admin administrative console password", "Varnok Administrative Console"))
        return;
    schema::UpkeepResult r;
    {
        Hourglass busy;
        r = safeRecovery(companyDb(), gLogin().gApp);
    }
    // safeRecovery hands back its failure as text; an empty text means the upkeep completed.
    if (!r.error.isEmpty()) {
        ui::msgBox(QStringLiteral("The database upkeep did not complete: %1").arg(r.error), ui::Ok,
                   ui::Icon::Warning);
        return;
    }
    ui::msgBox("Updated", ui::Ok, ui::Icon::Information);
}

void mnuapplicationShelter_Click()
{
    if (!isAdministrator("Clear all Data"))
        return;
    const QString title = QStringLiteral("Varnok administrative console");
    if (!confirmOwnPassword(
            "This option is to delete all transactions of your company.All data will be permanently deleted. "
            "you won't be able to recover it anymore.please backup your database to prevent data loss. "
            "Please enter the password to proceed",
            title, "Enter password here"))
        return;
    const QString name = companyName();
    bool ok = false;
    const QString typedName = ui::inputBox(companyNameText(name), title, {}, &ok);
    if (!ok)
        return;
    // Case and extra blanks do not count: "  acme   traders " matches "Acme Traders", but
    // "AcmeTraders" does not.
    if (typedName.simplified().compare(name.simplified(), Qt::CaseInsensitive) != 0) {
        ui::msgBox(companyNameMismatchText(), ui::Ok, ui::Icon::Warning);
        return;
    }
    if (ui::msgBox("You opted to deltete all transactions of this company. you may not be able to reproduce "
                   "it later.Are you sure to proceed",
                   ui::YesNo, ui::Icon::Question) != ui::Yes)
        return;
    try {
        Hourglass busy;
        clearAllData(companyDb(), gLogin().gUserName);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
        return;
    }
    ui::msgBox("All transaction are deleted successfully", ui::Ok, ui::Icon::Information);
}

} // namespace company
