#include "masters/parties/LedgerStore.h"

#include "core/document/Figures.h"
#include "core/posting/DocumentLock.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "masters/MasterText.h"

#include <cmath>
#include <tuple>

namespace masters {

qint64 nextLedgerId(const db::Database& db) { return db.nextId("tblLedger", "LID"); }

QString typedGstinRefusal(const db::Database& db, qint64 ledgerId, const QString& gstin, const QString& kept)
{
    const QString g = gstin.trimmed();
    // "0" is what a bill shows for a party without a GSTIN.
    if (g.isEmpty() || g == QLatin1String("0") || gst::isValidGstin(g) || (!kept.trimmed().isEmpty() && g == kept.trimmed())) return {};
    if (ledgerId > 0 &&
        db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {ledgerId})).trimmed() == g)
        return {};
    return gst::invalidGstinText(g);
}

bool acceptTypedGstin(const db::Database& db, qint64 ledgerId, const QString& gstin, const QString& kept)
{
    const QString no = typedGstinRefusal(db, ledgerId, gstin, kept);
    if (no.isEmpty()) return true;
    ui::msgBox(no, ui::Ok, ui::Icon::Warning);
    return false;
}

document::MasterRecord ledgerRecord(const QString& noun)
{
    return document::masterRow(noun, QStringLiteral("tblLedger"), QStringLiteral("LID"));
}

QString ledgerNoun(const QString& groupName)
{
    const QString g = groupName.trimmed().toUpper();
    return g == QLatin1String("CUSTOMER") ? QStringLiteral("customer")
           : g == QLatin1String("SUPPLIER") ? QStringLiteral("supplier")
                                            : QStringLiteral("ledger");
}

std::optional<double> bookedOpening(const db::Database& db, qint64 ledgerId)
{
    const QVariant v = db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE TrType = 'Opening' AND "
                                 "DrLID = ? AND COALESCE(Optional, 0) = 0",
                                 {ledgerId});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Numbers::Round(db::toDouble(v), 4);
}

bool readLedger(const db::Database& db, qint64 id, LedgerRow* out)
{
    const auto rs = db.rows(ledgerRecord().select, {id});
    if (rs.empty())
        return false;
    const db::Row& r = rs.front();
    LedgerRow l;
    l.id = db::toInt(r["LID"]);
    l.name = db::toText(r["LName"]);
    l.alias = db::toText(r["LAliasName"]);
    l.groupName = db::toText(r["GroupName"]);
    l.type = db::toText(r["Type"]);
    l.opBalance = db::toDouble(r["OpBalance"]);
    l.appearIn = db::toText(r["AppearIn"]);
    l.address = db::toText(r["Address"]);
    l.creditDays = db::toText(r["CreditDays"]);
    l.phone = db::toText(r["Phone"]);
    l.fax = db::toText(r["Fax"]);
    l.accountGroupId = db::toInt(r["AccountGroupID"]);
    l.area = db::toText(r["Area"]);
    l.notes = db::toText(r["Notes"]);
    l.targetAmt = db::toDouble(r["TargetAmt"]);
    l.dlNos = db::toText(r["DlNos"]);
    l.mnfIds = db::toText(r["MnfIds"]);
    l.activeLedger = r["ActiveLedger"].isNull() ? 1 : int(db::toInt(r["ActiveLedger"]));
    l.stateId = r["StateID"].isNull() ? -1 : db::toInt(r["StateID"]);
    l.stamp = document::masterStamp(rs);
    // The opening the books hold, whatever the row's own field says (ledger
    // 0 stands against every opening and has none of its own).
    if (id != 0) {
        const std::optional<double> booked = bookedOpening(db, id);
        l.opBalance = booked ? std::abs(*booked) : 0.0;
        if (booked && *booked != 0)
            l.type = *booked < 0 ? QStringLiteral("Cr") : QStringLiteral("Dr");
    }
    *out = l;
    return true;
}

void insertLedger(const db::Database& db, const LedgerRow& r)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AppearIn, "
            "Address, CreditDays, Phone, Fax, AccountGroupID, Area, Notes, TargetAmt, DlNos, MnfIds, "
            "ActiveLedger, StateID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {r.id, r.name, r.alias, r.groupName, r.type, r.opBalance, r.appearIn, r.address,
             r.creditDays, r.phone, r.fax, r.accountGroupId, r.area, r.notes, r.targetAmt, r.dlNos,
             r.mnfIds, r.activeLedger, r.stateId});
}

// The stored row changed in place; 0 when there is none.
static int updateLedger(const db::Database& db, const LedgerRow& r)
{
    return db.execAffected("UPDATE tblLedger SET LName = ?, LAliasName = ?, GroupName = ?, Type = ?, OpBalance = ?, AppearIn = ?, "
            "Address = ?, CreditDays = ?, Phone = ?, Fax = ?, AccountGroupID = ?, Area = ?, Notes = ?, TargetAmt = ?, "
            "DlNos = ?, MnfIds = ?, ActiveLedger = ?, StateID = ? WHERE LID = ?",
            {r.name, r.alias, r.groupName, r.type, r.opBalance, r.appearIn, r.address, r.creditDays, r.phone,
             r.fax, r.accountGroupId, r.area, r.notes, r.targetAmt, r.dlNos, r.mnfIds, r.activeLedger, r.stateId,
             r.id});
}

bool storeLedger(const db::Database& db, LedgerRow& r, bool editMode, const QDate& fyStart, QString* focus)
{
    focus->clear();
    r.name = cleanName(r.name);
    r.alias = cleanName(r.alias);
    const QString noun = ledgerNoun(r.groupName);
    const bool customer = noun == QLatin1String("customer");
    // A customer's code is LName and his name LAliasName; the other ledgers
    // keep one name in both.
    for (const auto& [text, field, box] :
         {std::tuple{r.alias, noun + QStringLiteral("'s name"), "txtAliasName"},
          std::tuple{r.name, noun + (customer ? QStringLiteral("'s code") : QStringLiteral("'s name")),
                     customer ? "txtLedgerName" : "txtAliasName"}}) {
        const QString no = nameRefusal(field, text, kLedgerNameLength);
        if (!no.isEmpty()) {
            ui::msgBox(no, ui::Ok, ui::Icon::Warning);
            *focus = QString::fromLatin1(box);
            return false;
        }
    }
    try {
        db::Transaction t(db);
        const document::MasterRecord rec = ledgerRecord(noun);
        if (editMode) document::checkMaster(db, rec, r.id, r.stamp);
        // The name is checked under the ledgers' id lock, in the saving
        // transaction: two stations saving one name store it once.
        db.lockForNewId(QStringLiteral("tblLedger"));
        if (db.scalar("SELECT LID FROM tblLedger WHERE LAliasName = ? AND LID <> ?",
                      {r.alias, editMode ? r.id : qint64(-1)})
                .isValid()) {
            t.rollback();
            ui::msgBox(duplicateAliasText(), ui::Ok, ui::Icon::Critical);
            *focus = "txtAliasName";
            return false;
        }
        // An edit changes the row in place: a document saved meanwhile at
        // another workstation holds the row and sees it stored throughout
        // (a delete and insert would show it a ledger that is gone).
        if (!editMode || updateLedger(db, r) == 0) {
            if (!editMode) r.id = nextLedgerId(db);
            insertLedger(db, r);
        }
        postOpeningBalance(db, r.id, r.opBalance, r.type != "Cr", fyStart);
        const QString saved = document::masterStamp(db, rec, r.id);
        t.commit();
        r.stamp = saved;
    } catch (const mdlAccounts::PostingError&) {
        return false;   // already shown
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation() || e.text().contains("duplicate")) {
            ui::msgBox(duplicateAliasText(), ui::Ok, ui::Icon::Critical);
            *focus = "txtAliasName";
        } else {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
        }
        return false;
    }
    return true;
}

std::optional<double> readOpeningBalance(const QString& text, QString* problem)
{
    // A negative balance stored by older data is saved again as it is.
    return document::readFigure(text, document::Figure::Amount, QStringLiteral("the opening balance"),
                                document::Formats::current(), problem, true);
}

bool takeOpeningBalance(const QString& text, LedgerRow& r, QString* focus)
{
    QString problem;
    const std::optional<double> opening = readOpeningBalance(text, &problem);
    if (!opening) {
        ui::msgBox(problem, ui::Ok, ui::Icon::Warning);
        *focus = "txtOpeningBalance";
        return false;
    }
    r.opBalance = *opening;
    return true;
}

void postOpeningBalance(const db::Database& db, qint64 ledgerId, double amount, bool debit,
                        const QDate& fyStart)
{
    // An opening balance is a posting: it waits for, or is refused by, the
    // year-end roll-over and the carry of balances like every document's save
    // (the ledger's own lock).
    posting::lockDocument(db, QStringLiteral("Opening"), ledgerId);
    // The opening the books hold already (the box shows it) stays as it is.
    const double typed = debit ? amount : -amount;
    if (std::abs(bookedOpening(db, ledgerId).value_or(0) - typed) < 0.005)
        return;
    // Every opening posting of the ledger goes (each pair has its row debiting
    // the ledger against ledger 0), whoever made it.
    db.lockForNewId(QStringLiteral("tblVoucher"));
    db.exec("DELETE FROM tblVoucher WHERE TrType = 'Opening' AND MainID IN (SELECT o.MainID FROM tblVoucher o WHERE "
            "o.TrType = 'Opening' AND o.DrLID = ? AND o.CrLID = 0)",
            {ledgerId});
    if (amount == 0)
        return;
    mdlAccounts::PostVoucher(db, "Opening", fyStart, debit ? ledgerId : 0, debit ? 0 : ledgerId,
                             "Opening Balance", amount, ledgerId, 0, "Opening", QString(), 0);
}

bool ledgerInPostings(const db::Database& db, qint64 ledgerId)
{
    return db.scalar("SELECT 1 FROM tblVoucher WHERE DrLID = ? OR CrLID = ? LIMIT 1", {ledgerId, ledgerId})
        .isValid();
}

bool ledgerInNotes(const db::Database& db, qint64 ledgerId)
{
    // The tax ledger columns are stored as floating numbers; the comparison
    // with a whole id is exact on both engines.
    return db.scalar("SELECT 1 FROM tblNotes WHERE DrLid = ? OR CrLid = ? OR partyID = ? OR CGSTLID = ? "
                     "OR SGSTLID = ? OR IGSTLID = ? LIMIT 1",
                     {ledgerId, ledgerId, ledgerId, ledgerId, ledgerId, ledgerId})
        .isValid();
}

bool ledgerInDocuments(const db::Database& db, qint64 ledgerId)
{
    for (const char* table : {"tblSales", "tblPurchase", "tblOrder", "tblStockJournal"})
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE LedgerID = ? LIMIT 1").arg(QLatin1String(table)),
                      {ledgerId})
                .isValid())
            return true;
    return ledgerInNotes(db, ledgerId);
}

bool ledgerInUse(const db::Database& db, qint64 ledgerId)
{
    return ledgerInPostings(db, ledgerId) || ledgerInDocuments(db, ledgerId);
}

bool CheckCustomersBfrDelete(const db::Database& db, qint64 ledgerId)
{
    bool inUse = true;  // a failing look-up keeps the ledger
    try {
        inUse = ledgerInUse(db, ledgerId);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
        return false;
    }
    if (inUse) {
        ui::msgBox("This will erase all related records,You can't delete this record.", ui::Ok,
                   ui::Icon::Critical);
        return false;
    }
    return true;
}

QString duplicateAliasText()
{
    return QStringLiteral("Ledger with Same Alias Name Already Exists.Choose another one to Continue");
}

QString requiredFieldsText() { return QStringLiteral("Required fields are not filled properly, Can't Save now"); }

QString requiredFieldText(const QString& field)
{
    return requiredFieldsText() + QStringLiteral("\nPlease enter ") + field;
}

} // namespace masters
