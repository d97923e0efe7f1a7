// Printing the purchase bill shown in the window through the purchase print
// layout: the window's boxes and lines go into the bill print record.

#include "purchase/frmPurchase.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/GridEditController.h"
#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"
#include "printing/BillFillers.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"
#include "purchase/PurchaseStore.h"
#include "core/document/Figures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace purchase {

bool frmPurchase::printable()
{
    m_ctl->commit();
    if (mblnEditMode && !hasUnsavedChanges()) {
        // Shown as opened, it prints as stored; once another computer has
        // changed it the window's figures are no longer the books'.
        const QString why = posting::changedSinceOpened(
            m_storedStamp, [&] { return PurchaseStore::storedBillStamp(companyDb(), m_invId); });
        if (why.isEmpty()) return true;
        ui::msgBox(why, ui::Ok, ui::Icon::Warning);
        return false;
    }
    // New or changed: the paper shows only what its save would store, its
    // questions asked as the save asks them.
    PurchaseBill b = readBill();
    if (!readBoxes(b)) return false;
    const PurchaseStore st(companyDb(), m_calc.settings());
    PurchaseBill checked;
    return document::askThrough(
               [&](const document::Answers& answers) {
                   checked = b;
                   return st.checkForPrint(checked, answers);
               },
               [&](const document::Refusal& r) { focusRefusal(r, checked); })
        .saved;
}

void frmPurchase::cmdPrint_Click()
{
    if (!printable()) return;
    const PurchaseBill b = readBill();
    printing::PurchaseBillData d;
    d.vchType = MVchType;
    d.caption = windowTitle();
    d.modeOfPayment = cboMOP->currentText();
    d.billDate = dtpVchDate->date();
    d.vchNo = txtVchNo->text();
    d.supplierName = cboParty->text();
    d.supplierLedgerId = m_ledgerId;
    d.partyGstin = txtpartyGSTN->text();
    d.discountAmtText = txtDiscountAmt->text();
    d.narration = txtNarration->text();
    d.balance = Numbers::Val(txtBalance->text());
    d.discountAmt = document::cellValue(txtDiscountAmt->text());
    d.otherExp = document::cellValue(txtOtherExp->text());
    d.grossAmount = Numbers::Val(txtGrossAmount->text());
    d.taxAmount = Numbers::Val(txtTaxAmount->text());
    d.taxableAmt = Numbers::Val(txtTaxableAmt->text());
    d.cessOnTax = document::cellValue(txtCessOnTax->text());
    d.roundOff = document::cellValue(txtRoundOff->text());
    for (const PurchaseLine& l : b.lines) {
        printing::PurchaseBillLine p;
        p.slNo = l.row;
        p.itemId = l.itemId;
        p.batch = l.batch;
        p.expiry = readDate(l.expiry);
        p.ptr = l.ptr;
        p.mrp = l.mrp;
        p.prate = l.prate;
        p.qty = l.qty;
        p.freeQty = l.free;
        p.amount = l.amount;
        p.discount = l.discount;
        p.cgstPer = l.cgstPer;
        p.sgstPer = l.sgstPer;
        p.igstPer = l.igstPer;
        p.cgstAmt = l.cgstAmt;
        p.sgstAmt = l.sgstAmt;
        p.igstAmt = l.igstAmt;
        p.netAmount = l.net;
        d.lines.push_back(p);
    }
    try {
        printing::FillPurchasePrintRecord(companyDb(), d, printing::gBillPrint());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    printing::PrintPurchaseGraphic(MVchType, printing::BillPrintOptions{}, this);
}

} // namespace purchase
