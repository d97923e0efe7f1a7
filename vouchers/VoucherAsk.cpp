#include "vouchers/VoucherAsk.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"

namespace vouchers {

SaveResult saveAsking(VoucherStore& store, AccountsVoucher& v, bool note)
{
    SaveResult r = note ? store.saveNote(v) : store.save(v);
    if (!r.needsStartingNumber) return r;
    bool ok = false;
    const QString typed = ui::inputBox(startingNumberQuestion(v.kind), gLogin().gTitle, QStringLiteral("1"), &ok);
    QString problem;
    const auto start = VoucherStore::readStartingNumber(ok ? typed : QString(), &problem);
    if (!start) {
        SaveResult refused;
        refused.focus = SaveFocus::VchNo;
        refused.refusal = document::Refusal{problem};
        return refused;
    }
    v.startingNumber = *start;
    r = note ? store.saveNote(v) : store.save(v);
    v.startingNumber = 0;
    return r;
}

bool deleteAsking(VoucherStore& store, const AccountsVoucher& v, bool* deleted)
{
    if (deleted) *deleted = false;
    if (const auto no = store.deleteRight(v)) {
        no->show();
        return false;
    }
    if (ui::msgBox(VoucherStore::deleteQuestion(), ui::YesNo, ui::Icon::Question) != ui::Yes) return true;
    if (const auto refusal = store.deleteVoucher(v)) {
        refusal->show();
        return false;
    }
    if (deleted) *deleted = true;
    return true;
}

} // namespace vouchers
