// The credit-note frame of the sales bill: a party's credit balance and its
// earliest postings.

#include "sales/frmOlvoSales.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/Prompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

namespace sales {

bool frmOlvoSales::ShowCreditNote(qint64 ledgerId)
{
    bool shown = false;
    try {
        const auto rows = companyDb().rows(
            "SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE Optional = 0 AND DrLID = ?", {ledgerId});
        if (rows.empty()) {
            fraCreditNote->hide();
        } else if (!rows.front()[0].isNull()) {
            const double balance = db::toDouble(rows.front()[0]);
            lblAccBAlance->setText(plainNumber(balance));
            if (balance <= 0) {
                fraCreditNote->hide();
                return false;
            }
            lblAccBAlance->show();
            fraCreditNote->show();
            fraCreditNote->raise();
            shown = true;
        }
        mdlControlManager::FillList(lsvAccounts,
                                    "SELECT MainID, TrType, AmountD, AmountC FROM tblVoucher WHERE Optional = 0 "
                                    "AND DrLID = ? ORDER BY TrDate LIMIT 10",
                                    false, false, {ledgerId});
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    return shown;
}

} // namespace sales
