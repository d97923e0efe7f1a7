/*
 * Saves a general, supplier or customer ledger and converts the ticked manufacturers to and from
 * their stored text. The save follows the same path as the customer save: checks, opening balance,
 * storeLedger, then the new id and stamp back into the input. The group's text decides whether the
 * tax number is checked as a GSTIN and whether the party picker is updated.
 */
#include "masters/parties/LedgerLogic.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PartyForms.h"
#include "masters/parties/frmLedgerSubWindow.h"

namespace masters {

// Ids 3 and 7 give "3,7,-1"; the closing -1 takes the place after the last comma, so the text is a
// complete comma list.
QString mnfIdsText(const QList<qint64>& ticked)
{
    QString s;
    for (qint64 id : ticked)
        s += QString::number(id) + ",";
    if (!s.isEmpty())
        s += "-1";
    return s;
}

bool mnfListed(const QString& mnfIds, qint64 mnfId)
{
    // The added commas make only whole ids match: 7 is not found in "17,-1", because ",17,-1,"
    // does not contain ",7,". An empty text lists no manufacturer.
    return ("," + mnfIds + ",").contains("," + QString::number(mnfId) + ",");
}

SaveOutcome LedgerLogic::save(LedgerInput& in, bool editMode)
{
    SaveOutcome out;
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "Ledger"))
        return out;
    try {
        if (!editMode || in.id.trimmed().isEmpty())
            in.id = QString::number(nextLedgerId(m_db));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
        return out;
    }
    auto refuse = [&](const char* focus, const char* field) {
        ui::msgBox(requiredFieldText(QString::fromLatin1(field)), ui::Ok, ui::Icon::Information);
        out.focus = QString::fromLatin1(focus);
        return out;
    };
    if (in.name.trimmed().isEmpty())
        return refuse("txtAliasName", "Name");
    // Both the id and the text are needed, since the row stores both; group id 0 is accepted.
    if (in.groupId < 0 || in.groupText.trimmed().isEmpty())
        return refuse("cboAccountGroup", "Group");
    // A supplier's or customer's tax number box holds its GSTIN.
    const QString group = in.groupText.trimmed().toUpper();
    if (group == "SUPPLIER" || group == "CUSTOMER") {
        try {
            if (!acceptTypedGstin(m_db, editMode ? in.id.toLongLong() : 0, in.fax)) {
                out.focus = "txtFax";
                return out;
            }
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
            return out;
        }
    }

    LedgerRow r;
    r.name = r.alias = in.name.trimmed();
    r.groupName = in.groupText.trimmed();
    r.type = in.credit ? "Cr" : "Dr";
    if (!takeOpeningBalance(in.opBalance, r, &out.focus))
        return out;
    r.appearIn = QString();
    r.address = in.address.trimmed();
    r.creditDays = QString::number(numberOf(in.creditDays));
    r.phone = in.phone.trimmed();
    r.fax = in.fax.trimmed();
    r.accountGroupId = in.groupId;
    r.mnfIds = in.mnfIds;
    r.activeLedger = in.active ? 1 : 0;
    r.dlNos = in.dlNos;
    r.stateId = in.stateId;
    // A new ledger's row keeps its default id here; storeLedger supplies the final one, which is
    // read back below.
    if (editMode) r.id = in.id.toLongLong();
    r.stamp = in.stamp;
    if (!storeLedger(m_db, r, editMode, gLogin().gFyStartDate, &out.focus))
        return out;
    in.id = QString::number(r.id);
    in.stamp = r.stamp;
    // Suppliers appear in the party picker at once.
    if (frmLedgerSubWindow::exists()) {
        // Compared in upper case, so "Supplier" counts too; ledgers of other groups do not go to
        // the picker.
        const QString g = r.groupName.toUpper();
        if (g == "SUPPLIER" || g == "CUSTOMER")
            frmLedgerSubWindow::instance()->addUpdateRow(g == "CUSTOMER", r.id, r.alias, r.name, r.address,
                                                          r.phone, r.fax);
    }
    out.saved = true;
    out.id = r.id;
    return out;
}

} // namespace masters
