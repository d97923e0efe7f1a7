// The credit-note frame of the sales bill: the party's credit notes and sales
// returns not yet set against a bill, and the credit that stands for it.

#include "sales/frmOlvoSales.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/ui/Prompt.h"
#include "sales/SalesCreditNotes.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

namespace sales {

namespace {

// Each row of lsvAccounts carries its note's kind, id and unrounded amount left under these roles
// on column 0. addCreditNote reads them back from there, so they must be set and read on the same
// column.
constexpr int kNoteKindRole = Qt::UserRole;
constexpr int kNoteIdRole = Qt::UserRole + 1;
constexpr int kNoteLeftRole = Qt::UserRole + 2;

QString creditAmount(double v) { return Numbers::Format(v, QStringLiteral("#0.00")); }

} // namespace

// Fills the list and the standing credit from one partyCredit read. The result is true only once
// the frame is on screen; a database error is shown to the user and gives false.
bool frmOlvoSales::ShowCreditNote(qint64 ledgerId)
{
    lsvAccounts->clear();
    bool shown = false;
    try {
        // A stored bill asks under its own kind and id; a new bill has no id yet and passes 0 with
        // the window's kind.
        const QString kind = mblnEditMode && !m_storedKind.isEmpty() ? m_storedKind : MVchType;
        const CreditStanding c = partyCredit(companyDb(), ledgerId, kind, mblnEditMode ? m_invId : 0);
        if (lsvAccounts->columnCount() != 5)
            lsvAccounts->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("Kind"),
                                          QStringLiteral("Amount"), QStringLiteral("Left")});
        for (const PartyCreditNote& n : c.notes) {
            auto* it = new QTreeWidgetItem(lsvAccounts, {n.vchNo, Dates::format(n.date, QStringLiteral("dd-MMM-yyyy")),
                                                         n.kind, creditAmount(n.amount), creditAmount(n.left)});
            it->setData(0, kNoteKindRole, n.kind);
            it->setData(0, kNoteIdRole, n.id);
            it->setData(0, kNoteLeftRole, n.left);
            it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            it->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        }
        const double standing = c.standing();
        lblAccBAlance->setText(creditAmount(standing));
        // The standing credit decides, not the number of rows: at zero or below the frame is
        // hidden even when notes were listed.
        if (standing <= 0) {
            fraCreditNote->hide();
            return false;
        }
        // With the first note current, "Add" works without a click. When the party has no notes
        // nothing is current, and addCreditNote falls back on the standing credit.
        if (lsvAccounts->topLevelItemCount() > 0) lsvAccounts->setCurrentItem(lsvAccounts->topLevelItem(0));
        // Above the credit-note box.
        const QPoint at = txtCreditNote->mapTo(this, QPoint(0, 0));
        // The frame is kept inside the window: with the box at y 150 and a frame 220 high the sum
        // gives -70, so it is placed at 0.
        fraCreditNote->move(std::max(0, at.x()), std::max(0, at.y() - fraCreditNote->height()));
        lblAccBAlance->show();
        fraCreditNote->show();
        fraCreditNote->raise();
        shown = true;
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    return shown;
}

// The amount starts as the standing credit and is lowered twice. With 500 standing, notes of 300
// picked and a bill of 250, the box gets 250.
void frmOlvoSales::addCreditNote()
{
    double amount = document::cellValue(lblAccBAlance->text());
    if (QTreeWidgetItem* it = lsvAccounts->currentItem()) {
        const QPair<QString, qint64> note{it->data(0, kNoteKindRole).toString(),
                                          it->data(0, kNoteIdRole).toLongLong()};
        // A note added twice is kept once, so its amount left cannot count double.
        if (!m_creditPicks.contains(note)) m_creditPicks.append(note);
        // Every note picked so far, at most what stands.
        double picked = 0;
        // The sum runs over the listed rows, so a pick that is not in the list adds nothing.
        for (int i = 0; i < lsvAccounts->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* n = lsvAccounts->topLevelItem(i);
            if (m_creditPicks.contains(QPair<QString, qint64>{n->data(0, kNoteKindRole).toString(),
                                                              n->data(0, kNoteIdRole).toLongLong()}))
                picked += n->data(0, kNoteLeftRole).toDouble();
        }
        amount = std::min(amount, picked);
    }
    // No more than the bill leaves to pay.
    const double bill = document::cellValue(txtBalance->text());
    if (bill > 0) amount = std::min(amount, bill);
    txtCreditNote->setText(creditAmount(std::max(0.0, amount)));
    fraCreditNote->hide();
    CalcAmounts();
    txtCreditNote->setFocus();
}

bool frmOlvoSales::keepCreditWithinBill(const QString& more)
{
    // Both figures are read before the box is rewritten, as the message at the end still needs the
    // amount that was typed.
    const double typed = document::cellValue(txtCreditNote->text());
    const double bill = document::cellValue(txtBalance->text());
    if (creditAboveBillRefusal(typed, bill).isEmpty()) return true;
    txtCreditNote->setText(creditAmount(creditWithinBill(typed, bill)));
    CalcAmounts();
    ui::info(creditLoweredToBillText(typed, bill) + more);
    return false;
}

} // namespace sales
