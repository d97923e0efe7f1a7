/*
 * Saves a customer as a ledger row in account group 10. The input passes the permission,
 * required-field, GSTIN and opening-balance checks in turn, and the first refusal ends the save,
 * naming the box to focus where one applies. storeLedger then writes the row, and only after it
 * succeeds do the stamp, the party picker and the activity log follow.
 */
#include "masters/parties/CustomerLogic.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PartyForms.h"
#include "masters/parties/frmLedgerSubWindow.h"

namespace masters {

SaveOutcome CustomerLogic::save(CustomerInput& in, bool editMode)
{
    SaveOutcome out;
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "Customer"))
        return out;
    try {
        // This id is provisional for a new customer: it is not copied into the row, and the id
        // storeLedger leaves in r.id replaces it below.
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
    if (in.code.trimmed().isEmpty())
        return refuse("txtLedgerName", "Code No");
    if (in.name.trimmed().isEmpty())
        return refuse("txtAliasName", "Name");
    try {
        if (!acceptTypedGstin(m_db, editMode ? in.id.toLongLong() : 0, in.taxNo)) {
            out.focus = "txtFax";
            return out;
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
        return out;
    }

    LedgerRow r;
    // The code is stored as the ledger's name and the customer's name as its alias; swapping them
    // would mix up the two boxes.
    r.name = in.code.trimmed();
    r.alias = in.name.trimmed();
    r.groupName = "CUSTOMER";
    r.type = in.credit ? "Cr" : "Dr";
    if (!takeOpeningBalance(in.opBalance, r, &out.focus))
        return out;
    r.appearIn = "Balancesheet";
    r.address = in.address.trimmed();
    r.creditDays = "0";
    r.phone = in.phone.trimmed();
    r.fax = in.taxNo;
    r.accountGroupId = 10;
    r.targetAmt = numberOf(in.creditLimit);
    r.area = in.area;
    r.notes = in.notes;
    r.dlNos = in.dlNos;
    r.stateId = in.stateId;
    if (editMode) r.id = in.id.toLongLong();
    r.stamp = in.stamp;
    if (!storeLedger(m_db, r, editMode, gLogin().gFyStartDate, &out.focus))
        return out;
    in.id = QString::number(r.id);
    in.stamp = r.stamp;
    // The picker is updated only if it already exists, so a save does not create it.
    if (frmLedgerSubWindow::exists())
        frmLedgerSubWindow::instance()->addUpdateRow(true, r.id, in.name, in.code, in.address, in.phone,
                                                      in.taxNo);
    mdlMain::WriteUserLog((editMode ? "Updated Party " : "Created Party ") + in.code);
    out.saved = true;
    out.id = r.id;
    return out;
}

} // namespace masters
