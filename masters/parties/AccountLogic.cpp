/*
 * Writes what the employee, account-group, asset and price-list windows hold into their tables. A
 * save checks permission, required entries and name lengths before it opens its transaction.
 * Inside it, checkMaster compares a record about to be replaced with the stamp its window read,
 * and then the rows are written. All but the account-group save also read a fresh stamp before the
 * commit and hand it to the caller after it, so a failed save leaves the caller's id and stamp as
 * they were. The check and the fresh stamp must use the same record function, or the next save
 * would compare unlike stamps.
 */
#include "masters/parties/AccountLogic.h"

#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PartyForms.h"
#include "masters/MasterText.h"

#include <tuple>

namespace masters {

// ---------------------------------------------------------------- employees

document::MasterRecord employeeRecord()
{
    return document::masterRow(QStringLiteral("employee"), QStringLiteral("tblEmployeeMaster"), QStringLiteral("Empid"));
}

// The cleaned code and name go back into `in` even when a later check refuses the save; the id and
// stamp change only after the commit. An edit without an id returns 0 with no message, as there is
// no row to replace.
qint64 saveEmployee(const db::Database& db, EmployeeInput& in, bool isNew)
{
    if (!mdlControlManager::CheckPermission(isNew ? 1 : 2, "SalesMan"))
        return 0;
    const QString required = QStringLiteral("Required fields are not filled properly. Fill the items properly");
    if (in.code.trimmed().isEmpty() || in.name.trimmed().isEmpty() || in.sex.trimmed().isEmpty()) {
        ui::msgBox(required, ui::Ok, ui::Icon::Information);
        return 0;
    }
    if (!isNew && in.id == 0)
        return 0;
    in.code = cleanName(in.code);
    in.name = cleanName(in.name);
    // With createLedger the code of a new employee also becomes the ledger's name and alias, so it
    // is held to kLedgerNameLength; in other cases kNameLength applies.
    for (const auto& [field, text, length] : {std::tuple{"employee code", in.code, isNew && in.createLedger ? kLedgerNameLength : kNameLength},
                                              std::tuple{"employee's name", in.name, kNameLength}}) {
        const QString no = nameRefusal(QString::fromLatin1(field), text, length);
        if (!no.isEmpty()) {
            ui::msgBox(no, ui::Ok, ui::Icon::Information);
            return 0;
        }
    }
    qint64 id = in.id;
    try {
        db::Transaction t(db);
        if (!isNew) document::checkMaster(db, employeeRecord(), id, in.stamp);
        if (isNew) {
            // Only a new employee's code is looked up here. The transaction is rolled back before
            // the message, so it does not stay open while the user reads it.
            if (db.scalar("SELECT EmpCode FROM tblEmployeeMaster WHERE EmpCode = ?", {in.code.trimmed()}).isValid()) {
                t.rollback();
                ui::msgBox("The employee code already exists. Please choose another one", ui::Ok,
                           ui::Icon::Information);
                return 0;
            }
            id = db.nextId("tblEmployeeMaster", "Empid");
        } else {
            // An edit deletes the row and inserts it again under the same Empid, so a column left
            // out of the INSERT below would lose its stored value.
            db.exec("DELETE FROM tblEmployeeMaster WHERE Empid = ?", {id});
        }
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, DesId, EmpFname, EmpMname, EmpLNAme, Sex, "
                "Maritialstatus, address, Phone, Email, Edn, CommissionPercent) "
                "VALUES (?, ?, 0, ?, '', '', ?, ?, ?, ?, ?, ?, ?)",
                {id, in.code.trimmed(), in.name.trimmed(), in.sex.trimmed(), in.marital.trimmed(),
                 in.address.trimmed(), in.phone.trimmed(), in.email.trimmed(), in.remarks.trimmed(),
                 numberOf(in.commission)});
        // Runs in the employee's transaction, so neither row is stored without the other. The
        // employee row does not keep the ledger's id; the two share only the code, and a later
        // edit here does not touch the ledger.
        if (isNew && in.createLedger) {
            LedgerRow r;
            r.id = nextLedgerId(db);
            r.name = r.alias = in.code;
            r.groupName = "Employee";
            r.type = "Dr";
            r.address = in.address;
            r.phone = in.phone;
            r.accountGroupId = 20;
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AppearIn, "
                    "Address, Phone, AccountGroupID, ActiveLedger) VALUES (?, ?, ?, ?, ?, 0, '', ?, ?, ?, 1)",
                    {r.id, r.name, r.alias, r.groupName, r.type, r.address, r.phone, r.accountGroupId});
        }
        // Read before the commit, so the stamp describes the row this transaction wrote and not a
        // change another user makes right after it.
        const QString saved = document::masterStamp(db, employeeRecord(), id);
        t.commit();
        in.stamp = saved;
    } catch (const db::DbError& e) {
        // A unique violation from either INSERT, employee or ledger, shows the duplicate-alias
        // text; other database errors show their own.
        ui::msgBox(e.isUniqueViolation() ? duplicateAliasText() : e.text(), ui::Ok, ui::Icon::Information);
        return 0;
    }
    mdlMain::WriteUserLog((isNew ? "Created Employee " : "Updated Employee ") + in.name);
    in.id = id;
    return id;
}

// ---------------------------------------------------------------- account groups

document::MasterRecord accountGroupRecord()
{
    return document::masterRow(QStringLiteral("account group"), QStringLiteral("tblAccountGroup"),
                               QStringLiteral("AccountGroupID"));
}

// `opened` is only read and no new stamp comes back, so a caller that goes on editing the same
// group has to read its stamp again before the next save.
int saveAccountGroup(const db::Database& db, const QString& nature, const QString& typed, bool editMode,
                     int editId, const QString& opened)
{
    const QString name = cleanName(typed);
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "Account Group"))
        return 0;
    if (name.trimmed().isEmpty()) {
        ui::msgBox("Name the New Designation Name", ui::Ok, ui::Icon::Information);
        return 0;
    }
    if (const QString no = nameRefusal(QStringLiteral("account group"), name); !no.isEmpty()) {
        ui::msgBox(no, ui::Ok, ui::Icon::Information);
        return 0;
    }
    int id = editId;
    const QString taken =
        QStringLiteral("An account group named %1 already exists. Please choose another name.").arg(name.trimmed());
    try {
        db::Transaction t(db);
        if (editMode) document::checkMaster(db, accountGroupRecord(), id, opened);
        // The lookup leaves out the edited group itself, so group 25 can be saved again under its
        // own name. A new group passes -1 and is compared with the stored groups.
        refuseTakenName(
            db, QStringLiteral("tblAccountGroup"),
            [&] {
                return db.scalar("SELECT 1 FROM tblAccountGroup WHERE AccountGroup = ? AND AccountGroupID <> ?",
                                 {name.trimmed(), editMode ? qint64(id) : qint64(-1)})
                    .isValid();
            },
            taken);
        if (editMode) {
            db.exec("DELETE FROM tblAccountGroup WHERE AccountGroupID = ?", {id});
        } else {
            id = int(db.nextId("tblAccountGroup", "AccountGroupID"));
            // Keeps new groups out of the ids below 20: with 7 as the highest stored id the next
            // would be 8 and becomes 20, while after 31 it stays 32.
            if (id < 20)
                id = 20;
        }
        // The INSERT gets the same `taken` text as the lookup above, so a name clash that only the
        // write brings up reads the same to the user.
        writeUnique(
            [&] {
                db.exec("INSERT INTO tblAccountGroup (AccountGroupID, Nature, AccountGroup) VALUES (?, ?, ?)",
                        {id, nature, name});
            },
            taken);
        t.commit();
    } catch (const NameTaken& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return 0;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return 0;
    }
    mdlMain::WriteUserLog((editMode ? "Updated AccountGroup " : "Created AccountGroup ") + name);
    return id;
}

// ---------------------------------------------------------------- assets

document::MasterRecord assetsRecord()
{
    // The stamp covers all asset rows of the ledger, so an added, removed or changed row counts as
    // a change. ORDER BY keeps the row order fixed; without it the same rows could give different
    // stamps.
    return {QStringLiteral("asset register"), QStringLiteral("tblAssetRegister"),
            QStringLiteral("SELECT * FROM tblAssetRegister WHERE LedgerID = ? ORDER BY AssetID"), true};
}

// `opened` goes in as the stamp the window read and comes out as the stamp of the saved rows. When
// no row has a description, the ledger's assets are all deleted and the save still returns true.
bool saveAssets(const db::Database& db, qint64 ledgerId, const QVector<AssetRow>& rows, QString& opened)
{
    if (!mdlControlManager::CheckPermission(1, "Asset Register"))
        return false;
    if (ledgerId <= 0) {
        ui::msgBox("Asset Ledger is not selected Properly", ui::Ok, ui::Icon::Critical);
        return false;
    }
    // All rows are checked before the transaction starts, so one refused description stops the
    // save before anything is deleted. Blank descriptions are no reason to refuse, as those rows
    // are skipped below.
    for (const AssetRow& a : rows) {
        const QString no = nameRefusal(QStringLiteral("asset's description"), a.description, kNameLength, false);
        if (!no.isEmpty()) {
            ui::msgBox(no, ui::Ok, ui::Icon::Information);
            return false;
        }
    }
    try {
        db::Transaction t(db);
        document::checkMaster(db, assetsRecord(), ledgerId, opened);
        db.exec("DELETE FROM tblAssetRegister WHERE LedgerID = ?", {ledgerId});
        for (const AssetRow& a : rows) {
            // Skips the whole row, whatever its other cells hold: "Lathe", "  ", "Drill" are
            // stored as two assets.
            if (a.description.trimmed().isEmpty())
                continue;
            // AssetID is left to the database, so code elsewhere cannot count on an asset keeping
            // its id from one save to the next. The cast cuts a life time to whole units: 7.5 is
            // stored as 7.
            db.exec("INSERT INTO tblAssetRegister (AssetDescription, Qty, Value, SerialNo, Location, "
                    "DepreciationPercent, Remarks, LedgerID, AcquiredOn, LifeTime, MarketValue) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {a.description.trimmed(), numberOf(a.qty), numberOf(a.value), a.serialNo.trimmed(),
                     a.location.trimmed(), numberOf(a.depreciation), a.remarks.trimmed(), ledgerId,
                     a.acquiredOn.trimmed(), qint64(numberOf(a.lifeTime)), numberOf(a.marketValue)});
        }
        const QString saved = document::masterStamp(db, assetsRecord(), ledgerId);
        t.commit();
        opened = saved;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- price lists

document::MasterRecord priceListRecord()
{
    // The same header stands on every row of the list; the rows of its items
    // (the price updater's) are not the header window's.
    return {QStringLiteral("price list"), QStringLiteral("tblPriceList"),
            QStringLiteral("SELECT DISTINCT PriceList, blnPercentage, ActiveStatus, Description, CalculationType, "
                           "BlnShowAsDiscount, ServChargePer FROM tblPriceList WHERE PLID = ? "
                           "ORDER BY 1, 2, 3, 4, 5, 6, 7"),
            false};
}

// Removing the suffix first keeps it from doubling when a stored name is saved again:
// "Room-ServCharge" stays as it is for "As Service charge" and becomes "Room" for another type.
// The match is case-sensitive.
QString storedPriceListName(const QString& typed, const QString& calculationType)
{
    QString name = cleanName(typed);
    name.remove("-ServCharge");
    if (calculationType == "As Service charge")
        name += "-ServCharge";
    return name;
}

qint64 savePriceList(const db::Database& db, PriceListInput& in, bool editMode)
{
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "PriceList"))
        return 0;
    if (in.calculationType.isEmpty()) {
        ui::msgBox("Please Select a CalculationType name", ui::Ok, ui::Icon::Information);
        return 0;
    }
    if (in.name.trimmed().isEmpty()) {
        ui::msgBox("Please enter a Pricelist name", ui::Ok, ui::Icon::Information);
        return 0;
    }
    // The checks below run on the name as it will be stored, so the 11 characters of "-ServCharge"
    // count towards its length.
    const QString name = storedPriceListName(in.name, in.calculationType);
    for (const auto& [field, text] : {std::pair{"price list's name", name}, std::pair{"description", in.description}}) {
        // The last argument comes out true for the name and false for a description that differs
        // from it.
        const QString no = nameRefusal(QString::fromLatin1(field), text, kNameLength, text == name);
        if (!no.isEmpty()) {
            ui::msgBox(no, ui::Ok, ui::Icon::Information);
            return 0;
        }
    }
    const QString taken =
        QStringLiteral("The pricelist is already exists. Please choose a different pricelist name to  proceed");
    try {
        const int pct = in.percentage ? 1 : 0, act = in.active ? 1 : 0, disc = in.showAsDiscount ? 1 : 0;
        const double serv = numberOf(in.servCharge);
        db::Transaction t(db);
        qint64 id = in.id;
        // Edit mode without a list id counts as a new list: no stamp is checked and a new PLID is
        // taken.
        const bool rename = editMode && id > 0;
        if (rename) document::checkMaster(db, priceListRecord(), id, in.stamp);
        // The name is checked, and the list stored, under the lists' id lock.
        refuseTakenName(
            db, QStringLiteral("tblPriceList"),
            [&] {
                // One list can have many rows with the same name, so its own PLID is excluded as a
                // whole and a single foreign row is enough to refuse.
                return db.scalar("SELECT 1 FROM tblPriceList WHERE PriceList = ? AND PLID <> ? LIMIT 1",
                                 {name, rename ? id : qint64(-1)})
                    .isValid();
            },
            taken);
        writeUnique(
            [&] {
                if (rename) {
                    // Changes the header columns on all rows of the list and leaves the item
                    // prices alone. Updating only the ItemID 0 row would give the list two
                    // different headers.
                    db.exec("UPDATE tblPriceList SET PriceList = ?, blnPercentage = ?, ActiveStatus = ?, "
                            "Description = ?, CalculationType = ?, BlnShowAsDiscount = ?, ServChargePer = ? "
                            "WHERE PLID = ?",
                            {name, pct, act, in.description, in.calculationType, disc, serv, id});
                } else {
                    // The id is set through the reference capture, because the stamp and the
                    // return value below need it. The new row is the list's header: ItemID 0 and
                    // zero prices.
                    id = db.nextId("tblPriceList", "PLID");
                    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, SRate, SrPercent, "
                            "PLSrate, MRP, MRPPercent, PLMRP, CatchAll, ActiveStatus, Description, "
                            "CalculationType, BlnShowAsDiscount, ServChargePer) "
                            "VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?)",
                            {id, name, pct, act, in.description, in.calculationType, disc, serv});
                }
            },
            taken);
        const QString saved = document::masterStamp(db, priceListRecord(), id);
        t.commit();
        in.stamp = saved;
        in.id = id;
        // Hands back the stored name, suffix included, which may differ from what was typed.
        in.name = name;
        return id;
    } catch (const NameTaken& e) {
        // A taken name shows as a warning, other database errors as information; in both cases
        // `in` still holds its old id, name and stamp.
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return 0;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return 0;
    }
}

} // namespace masters
