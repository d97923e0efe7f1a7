// Printing the bill shown: the print record filled from the window and the
// print flow of the chosen scheme.

#include "sales/frmOlvoSales.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"
#include "printing/BillExport.h"
#include "printing/BillFillers.h"
#include "printing/GraphicPrintFlow.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "sales/SalesPrintLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sales {


// Turns the bill on the window into paper, a preview or a spreadsheet. The buttons first ask
// printable whether the window's figures may go out; then printData copies the controls and lines
// into a record, FillSalesPrintRecord puts it into the shared gBillPrint, and the text or graphic
// printer is chosen by the scheme. Because gBillPrint is shared, it is filled again right before
// each output. printBill and previewBill do not ask printable themselves: their callers must have
// done so, or have just saved the bill.
printing::SalesBillData frmOlvoSales::printData(bool withLineDates) const
{
    printing::SalesBillData d;
    d.vchType = MVchType;
    d.internalId = m_invId;
    d.caption = windowTitle();
    d.modeOfPayment = cboMOP->currentText();
    d.billDate = dtpVchDate->date();
    d.vchNo = txtVchNo->text();
    d.partyName = txtParty->text();
    d.partyLedgerId = m_partyId;
    d.typedAddress = txtAddress->toPlainText();
    d.partyGstin = txtpartyGSTN->text();
    d.taxType = cboTaxType->currentText();
    // The place of supply with its state code, as a tax invoice names it.
    d.placeOfSale = cboState->currentIndex() >= 0
                        ? QStringLiteral("%1 (%2)").arg(cboState->currentText())
                              .arg(cboState->currentData().toInt(), 2, 10, QLatin1Char('0'))
                        : QString();
    d.billDiscPer = txtDiscPer->text();
    d.discountAmtText = txtDiscountAmt->text();
    d.payableAmount = txtBillAmount->text();
    d.itemsQtyCaption = txtTotQty->text();
    d.salesMan = cboSalesMan->currentText();
    // The split is read from a property on the label, not from its visible text; when it was not
    // set the result is an empty string.
    d.taxSplit = lblTaxSplit->property("taxSplit").toString();
    d.narration = txtNarration->text();
    d.billType = cboBillType->currentText();
    d.taxMode = cboTaxMode->currentText();
    // The amounts are parsed from the boxes instead of worked out again, so the paper carries the
    // figures on the screen.
    d.billAmount = document::cellValue(txtBalance->text());
    d.discount = document::cellValue(txtDiscountAmt->text());
    d.itemDiscount = document::cellValue(txtItemDisc->text());
    d.otherExpense = document::cellValue(txtOtherExp->text());
    d.amountTotal = document::cellValue(txtAmount->text());
    d.nonTaxable = document::cellValue(txtNTaxableAmt->text());
    d.taxableAmount = document::cellValue(txtTaxableAmt->text());
    d.taxAmount = document::cellValue(txtTaxAmount->text());
    d.creditNote = document::cellValue(txtCreditNote->text());
    d.cessOnTaxCaption = document::cellValue(lblCessOnTax->text());
    d.cessOnTax = document::cellValue(txtCessOnTax->text());
    d.roundOff = document::cellValue(txtRoundOff->text());
    d.floodCessTot = document::cellValue(txtFloodCessTot->text());
    d.sgstTotal = document::cellValue(txtSGSTTot->text());
    d.cgstTotal = document::cellValue(txtCGSTTot->text());
    d.igstTotal = document::cellValue(txtIGSTTOT->text());
    d.cashDiscount = document::cellValue(txtCashDisc->text());
    d.cashDisPer = document::cellValue(txtCashDiscPer->text());
    d.lines = billPrintLines(*m_lines, withLineDates);
    return d;
}

// Gives back an empty string when printable refuses, and no file is written.
QString frmOlvoSales::cmdToExcel_Click()
{
    if (!printable()) return {};
    printing::FillSalesPrintRecord(companyDb(), printData(), false, printing::gBillPrint());
    return printing::ExportBillToSpreadsheet(printing::exportGridFrom(msg), gLogin().gSystemName,
                                             QStringLiteral("Sales"), printing::gBillPrint());
}

// Three cases: a new bill passes at once, a stored bill shown unchanged needs its stamp to match
// still, and an edited one must pass the checks of a save, although nothing is saved here.
bool frmOlvoSales::printable()
{
    if (!mblnEditMode) return true;
    // Both tests must hold; a difference in the printed boxes alone already makes the bill count
    // as edited.
    const bool unchanged = !hasUnsavedChanges() && printedBoxes() == m_unchangedPrintedBoxes;
    if (mblnCancelledBill && !unchanged) {
        // No save takes a cancelled bill back: its paper is the bill as stored.
        ui::msgBox(QStringLiteral("This is a cancelled Sales: only the bill as it is stored is printed. Nothing was "
                                  "printed: reopen the bill to print it."),
                   ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (unchanged) {
        // Shown as opened, it prints as stored; once another computer has
        // changed it the window's figures are no longer the books'.
        const QString why =
            posting::changedSinceOpened(m_storedStamp, [&] { return storedBillStamp(companyDb(), m_invId); });
        // An empty reason means the stored bill still carries the stamp it was opened with.
        if (why.isEmpty()) return true;
        ui::msgBox(why, ui::Ok, ui::Icon::Warning);
        return false;
    }
    // Comes before the header is read: it closes the cell being edited, so its value is in the
    // lines, and gives the empty combos their defaults.
    prepareForSave();
    // checkForSave may change this copy as well as the controls, so the later steps must go on
    // with the same h.
    SalesBillHeader h = headerFromControls();
    if (!readBoxes(h)) return false;
    SalesBillSave s(companyDb(), h, *m_lines, m_calc);
    if (!checkForSave(h, s, QStringLiteral(" Nothing was printed: check the amount payable and print again.")))
        return false;
    const std::optional<document::Refusal> refused = s.checkForPrint();
    if (!refused) return true;
    refused->show();
    // A retaken party is put on the window from h; any other refusal moves the focus to the box
    // concerned, with -1 for no particular line.
    if (s.partyRetaken()) showRetakenParty(h);
    else focusRefusal(SalesBillSave::Focus(refused->focus), -1);
    return false;
}

void frmOlvoSales::cmdPrint_Click()
{
    // Done before printable, because it can lower the credit note box, which the checks and the
    // print record both read.
    keepCreditWithinBill();   // the paper never asks the shop to pay
    if (!printable()) return;
    printBill();
}

// Also called by saveShown right after a save, while the window still shows the saved bill; that
// is why the credit is limited here again.
void frmOlvoSales::printBill()
{
    keepCreditWithinBill();   // the paper never asks the shop to pay
    // Without a chosen scheme the first in the list is used.
    if (cboInvScheme->currentIndex() < 0) cboInvScheme->setCurrentIndex(0);
    const QString scheme = cboInvScheme->currentText();
    // Scheme and bill kind together name the layout: "A4" for kind "Sales" gives "A4-Sales".
    const QString printName = scheme + QStringLiteral("-") + MVchType;
    printing::BillPrintOptions o;
    o.autoPrint = chkAutoPrint->isChecked();
    o.confirm = chkPRintConfirmation->isChecked();
    o.preview = chkPrintPriview->isChecked();
    // Taken before any print dialog can move the focus; it is false when printing follows a save
    // started from elsewhere.
    o.callerPrintActive = cmdPrint->hasFocus();
    o.printToFile = property("printToFile").toString();
    printing::FillSalesPrintRecord(companyDb(), printData(), false, printing::gBillPrint());
    if (printing::usesTextPrinter(scheme, cboInvScheme->currentData().toInt()))
        printing::PrintBillText(printName, o);
    else
        printing::PrintBillGraphic(printName, o, this);
}

// A stored bill goes through printable; a new one is saved first, and previewBill is handed to
// saveShown, which runs it after a successful save and before the window is emptied. If the save
// is refused, nothing is previewed.
void frmOlvoSales::cmdPrintPreview_Click()
{
    keepCreditWithinBill();   // the paper never asks the shop to pay
    if (!mblnEditMode) {
        // A preview prints too: before the save it would carry the proposed
        // number, which another counter's save may take meanwhile.
        if (ui::msgBox(QStringLiteral("This bill is not saved yet. It is printed with the number it is saved under: "
                                      "save it now and print it?"),
                       ui::YesNo, ui::Icon::Question) == ui::Yes)
            saveShown([this] { previewBill(); });
        return;
    }
    if (!printable()) return;
    previewBill();
}

// Follows printBill's choice of scheme and printer, but takes no print options and leaves the
// credit note to its callers.
void frmOlvoSales::previewBill()
{
    if (cboInvScheme->currentIndex() < 0) cboInvScheme->setCurrentIndex(0);
    const QString scheme = cboInvScheme->currentText();
    const QString printName = scheme + QStringLiteral("-") + MVchType;
    picSettings->hide();
    printing::FillSalesPrintRecord(companyDb(), printData(), false, printing::gBillPrint());
    if (printing::usesTextPrinter(scheme, cboInvScheme->currentData().toInt()))
        printing::PreviewBillText(printName);
    else
        printing::PreviewBillGraphic(printName);
}

} // namespace sales
