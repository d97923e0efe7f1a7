// The voucher and note windows as a user works them: new, save, reopen,
// change, save again, delete; and the accounts report selector's checks.

#include "VoucherWindowFixture.h"

#include "core/shell/WindowRegistry.h"
#include "core/ui/GridEditController.h"
#include "masters/parties/LedgerSelection.h"
#include "reportwindow/frmAccountsReport.h"
#include "vouchers/Register.h"
#include "vouchers/frmCreditNote.h"
#include "vouchers/frmReceipt.h"
#include "printing/AmountInWords.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/frmWindowsPrint.h"
#include "tests/printing/PdfWords.h"
#include "support/OtherStation.h"
#include "ui/UiHelpers.h"
#include "vouchers/VoucherText.h"
#include "core/Globals.h"
#include <QRegularExpression>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>

using namespace vouchers;

class VoucherWindowTest : public VoucherWindowTestBase {};

TEST_P(VoucherWindowTest, ReceiptFromNewToDeleted)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    EXPECT_EQ(w->windowTitle(), "Receipt");
    EXPECT_EQ(child<QLineEdit>(w, "txtVchNo")->text(), "1");
    EXPECT_EQ(child<QComboBox>(w, "cboDrCr")->currentText(), "Dr");
    EXPECT_EQ(child<QComboBox>(w, "cboLedger")->currentData().toLongLong(), kCash);
    auto* status = child<QComboBox>(w, "cboStatus");
    EXPECT_EQ(status->itemText(status->count() - 1), "Bounced");
    typeLine(w->linesGrid(), 0, "ANAND MEDICALS", "100");
    typeLine(w->linesGrid(), 1, "BANGALORE PHARMA", "50");
    EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "150.00");
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    prompts->expectInput("Please enter the starting ", "1");
    w->cmdSave_Click();
    ASSERT_EQ(notes(), 2);
    // Saved: the window is new again with the next number.
    ASSERT_TRUE(w);
    EXPECT_EQ(child<QLineEdit>(w, "txtVchNo")->text(), "2");
    const qint64 id = db::toInt(db.scalar("SELECT MAX(VchId) FROM tblNotes"));
    w->close();

    // Reopened, changed, saved again: the window closes.
    QPointer<frmReceipt> e = new frmReceipt;
    ASSERT_TRUE(e->LoadWindow("Receipt", true, id));
    EXPECT_EQ(e->linesGrid()->lines().size(), 2u);
    EXPECT_EQ(child<QLineEdit>(e, "txtBalance")->text(), "150.00");
    child<QCheckBox>(e, "chkAutoPrint")->setChecked(false);
    typeLine(e->linesGrid(), 1, "BANGALORE PHARMA", "70");
    e->cmdSave_Click();
    EXPECT_TRUE(gone(e));
    EXPECT_EQ(notes(), 2);
    EXPECT_DOUBLE_EQ(net(kCash), 170);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchId) FROM tblNotes"), 1);

    // Deleted from the window.
    QPointer<frmReceipt> d = new frmReceipt;
    ASSERT_TRUE(d->LoadWindow("Receipt", true, id));
    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    d->cmdCancel_Click();
    EXPECT_TRUE(gone(d));
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(postings(), 0);
}

// Print runs the save's checks first: a stored receipt given a party name
// nobody chose is refused with the save's message and nothing is printed;
// once every line names its ledger the paper lists them all, and its total
// and the total in words are those of the lines printed.
TEST_P(VoucherWindowTest, PrintShowsOnlyWhatTheSaveWouldStore)
{
    AccountsVoucher stored = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    stored.startingNumber = 1;
    ASSERT_TRUE(store().save(stored).saved);
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", true, stored.vchId));
    child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // composed, sent nowhere
    std::vector<VoucherLine> lines;
    for (int i = 0; i < 13; ++i)
        lines.push_back({i % 2 ? kFarCustomer : kCustomer, i % 2 ? "BANGALORE PHARMA" : "ANAND MEDICALS",
                         std::round((26210826.74 + i * 1000.01) * 100) / 100});
    lines[6] = {0, "ANAND MEDICLAS", 4500000};
    w->linesGrid()->setLines(lines);
    w->CalcTotal();
    prompts->expect("Please Select the Ledgers Properly");
    w->cmdPrint_Click();
    EXPECT_EQ(prompts->shown().size(), 1u);
    EXPECT_TRUE(w->lastVoucherText().isEmpty()) << w->lastVoucherText().toStdString();

    lines[6] = {kCustomer, "ANAND MEDICALS", 4500000};
    w->linesGrid()->setLines(lines);
    w->cmdPrint_Click();
    const QString text = w->lastVoucherText();
    double sum = 0;
    for (const VoucherLine& l : lines) {
        sum += l.amount;
        EXPECT_TRUE(text.contains(QString::number(l.amount, 'f', 2))) << l.amount;
    }
    EXPECT_TRUE(text.contains(QRegularExpression("Total :\\s+" + QString::number(sum, 'f', 2) + "\\r\\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(printing::AmountInWords(sum, true, gSettings().gMajorCurrency,
                                                      gSettings().gMinorCurrency, gSettings().gBlnArabCurrency)))
        << text.toStdString();
    EXPECT_EQ(notes(), 1) << "printing stores nothing";
    EXPECT_DOUBLE_EQ(net(kCash), 100);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
}

// Under an amount format with thousands groups a reopened receipt shows
// "1,500.00": its print reads no shown text again, so the total and its
// words are fifteen hundred, not one.
TEST_P(VoucherWindowTest, AReceiptShownWithGroupedAmountsPrintsThemWhole)
{
    gSettings().gAmtFormat = "#,##0.00";
    AccountsVoucher stored = voucher("Receipt", "Dr", kCash, {{kCustomer, 1000}, {kFarCustomer, 500}});
    stored.startingNumber = 1;
    ASSERT_TRUE(store().save(stored).saved);
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", true, stored.vchId));
    EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "1,500.00");
    EXPECT_EQ(w->linesGrid()->ctl->text(0, 2), "1,000.00");
    child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // composed, sent nowhere
    w->cmdPrint_Click();
    const QStringList text = w->lastVoucherText().split("\r\n");
    EXPECT_TRUE(text.contains("     " + QString("ANAND MEDICALS").leftJustified(47) + " : " + "    1000.00"))
        << text.join('\n').toStdString();
    EXPECT_TRUE(text.contains("Total :" + QString("1,500.00").rightJustified(60))) << text.join('\n').toStdString();
    EXPECT_TRUE(text.contains(printing::AmountInWords(1500, true, gSettings().gMajorCurrency,
                                                      gSettings().gMinorCurrency, gSettings().gBlnArabCurrency)))
        << text.join('\n').toStdString();
    w->close();
    EXPECT_TRUE(gone(w));
}

// The close question compares what was typed: an amount retyped as no
// number ("12abc" over 12) is unsaved work even though it counts as 12 in the
// running total.
TEST_P(VoucherWindowTest, AnAmountRetypedAsNoNumberIsUnsavedWork)
{
    AccountsVoucher stored = voucher("Receipt", "Dr", kCash, {{kCustomer, 12}});
    stored.startingNumber = 1;
    ASSERT_TRUE(store().save(stored).saved);
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", true, stored.vchId));
    EXPECT_FALSE(w->hasUnsavedChanges());
    typeLine(w->linesGrid(), 0, "ANAND MEDICALS", "12abc");
    EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "12.00");
    EXPECT_TRUE(w->hasUnsavedChanges());
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
    prompts->verifyAllShown();
}

TEST_P(VoucherWindowTest, PaymentJournalAndMissingVoucher)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Payment", false, 0));
    EXPECT_EQ(child<QComboBox>(w, "cboDrCr")->currentText(), "Cr");
    auto* status = child<QComboBox>(w, "cboStatus");
    EXPECT_EQ(status->itemText(status->count() - 1), "Cancelled");
    // A voucher that is gone: the message, then a new voucher.
    prompts->expect("The voucher you are trying to edit Could not be located. Changing to New Mode.");
    EXPECT_TRUE(w->LoadWindow("Payment", true, 999));
    EXPECT_FALSE(w->mblnEditMode);
    w->close();

    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher j = voucher("Journal", "Dr", kRent, {{kCash, 10}});
    ASSERT_TRUE(store().save(j).saved);
    QPointer<frmReceipt> jw = new frmReceipt;
    ASSERT_TRUE(jw->LoadWindow("Journal", true, j.vchId));
    EXPECT_FALSE(child<QPushButton>(jw, "cmdPrint")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(jw, "cboInvScheme")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(jw, "chkAutoPrint")->isHidden());
    // The shared window turned to a contra offers cash and bank only, and
    // back to a journal every ledger again.
    ASSERT_TRUE(jw->LoadWindow("Contra", false, 0));
    EXPECT_EQ(jw->linesGrid()->cbo->count(), 2);
    ASSERT_TRUE(jw->LoadWindow("Journal", false, 0));
    EXPECT_GT(jw->linesGrid()->cbo->count(), 10);
    jw->close();
}

TEST_P(VoucherWindowTest, GstBlockShowsTheTaxes)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Payment", false, 0));
    auto* type = child<QComboBox>(w, "cboTaxType");
    const int narrow = w->width();
    type->setCurrentIndex(1);   // "B2B"
    EXPECT_GT(w->width(), narrow);
    typeLine(w->linesGrid(), 0, "RENT", "1000");
    gLedgerSelection().set("LedgerID", QString::number(kCustomer));
    gLedgerSelection().set("AliasName", "ANAND MEDICALS");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(child<QLineEdit>(w, "txtParty"), &in);
    EXPECT_EQ(child<QLineEdit>(w, "txtParty")->text(), "ANAND MEDICALS");
    EXPECT_EQ(child<QLabel>(w, "txtSGSTTot")->text(), "90");
    EXPECT_EQ(child<QLabel>(w, "txtIGSTTOT")->text(), "0");
    EXPECT_EQ(child<QLabel>(w, "txtBillAmount")->text(), "1180.00");
    EXPECT_EQ(child<QLabel>(w, "TXTINTERSTATE")->text(), "INTRA STATE");
    // No SGST ledger: refused, nothing stored.
    child<QComboBox>(w, "cboSGSTLedger")->setCurrentIndex(-1);
    w->cmdSave_Click();
    EXPECT_EQ(prompts->last(), "Please select the SGST ledger");
    EXPECT_EQ(notes(), 0);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
}

// In the main area at 1024 px: the GST block opens beside the lines, never
// over them, the frame grows with the form and stays on the screen, and
// NONE makes it narrow again.
TEST_P(VoucherWindowTest, GstBlockOpensBesideTheLinesInTheMainArea)
{
    QMdiArea area;
    area.resize(1020, 700);
    area.show();
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    QMdiSubWindow* frame = area.addSubWindow(w);
    frame->show();
    QApplication::processEvents();
    const int narrow = frame->width();
    auto* gst = child<QWidget>(w, "fraGST");
    auto* lines = child<QTabWidget>(w, "tabMain");
    auto* type = child<QComboBox>(w, "cboTaxType");
    type->setCurrentIndex(type->findText("CDNUR (Credit/Debit Note Unregistered)"));
    QApplication::processEvents();
    ASSERT_TRUE(gst->isVisible());
    EXPECT_GE(gst->x(), lines->mapTo(w, QPoint(lines->width(), 0)).x()) << "the block covers the lines";
    EXPECT_LE(gst->x() + gst->width(), w->width());
    EXPECT_GE(frame->contentsRect().width(), w->width()) << "the frame cuts the form";
    EXPECT_LE(frame->x() + frame->width(), area.width()) << "off the screen";
    // Every list of the block shows its choice whole.
    for (QComboBox* c : gst->findChildren<QComboBox*>())
        EXPECT_LE(c->x() + c->width(), gst->width()) << c->objectName().toStdString();
    type->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_FALSE(gst->isVisible());
    EXPECT_EQ(frame->width(), narrow);
    delete frame;
}

TEST_P(VoucherWindowTest, CreditNoteSavedReopenedAndDeleted)
{
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("CreditNote", false, 0));
    EXPECT_EQ(w->windowTitle(), "CreditNote");
    EXPECT_EQ(child<QLineEdit>(w, "txtVchNo")->text(), "1");
    w->setParty(kCustomer, "ANAND MEDICALS");
    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "100");
    typeLine(w->linesGrid(), 1, "FREIGHT & COOLY", "50");
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    w->cmdSave_Click();
    ASSERT_EQ(notes(), 2);
    EXPECT_DOUBLE_EQ(net(kCustomer), -150);
    const qint64 id = db::toInt(db.scalar("SELECT MAX(VchId) FROM tblNotes"));
    w->close();

    QPointer<frmCreditNote> e = new frmCreditNote;
    ASSERT_TRUE(e->LoadWindow("CreditNote", true, id));
    EXPECT_EQ(child<QLineEdit>(e, "txtParty")->text(), "ANAND MEDICALS");
    EXPECT_EQ(child<QLineEdit>(e, "txtBalance")->text(), "150.00");
    prompts->expect("Are you sure to delete this Voucher", ui::No);
    e->cmdCancel_Click();
    EXPECT_TRUE(gone(e));   // No closes the window too
    EXPECT_EQ(notes(), 2);
    QPointer<frmCreditNote> d = new frmCreditNote;
    ASSERT_TRUE(d->LoadWindow("CreditNote", true, id));
    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    d->cmdCancel_Click();
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(postings(), 0);
}

// The note window prints through the same checks as its save: a stored note
// given a line whose ledger was mistyped is refused with the save's message
// and nothing reaches the paper; once the line names its ledger, the page
// lists every line and its amount and words are those of the lines printed.
TEST_P(VoucherWindowTest, NotePrintShowsOnlyWhatTheSaveWouldStore)
{
    AccountsVoucher stored = note("CreditNote", kCustomer, {{kDiscount, 100}});
    ASSERT_TRUE(store().saveNote(stored).saved);
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("CreditNote", true, stored.vchId));
    child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // filled, sent nowhere
    std::vector<VoucherLine> lines{{kDiscount, "SALES DISCOUNT", 125000}, {0, "RENTT", 450000},
                                   {kRent, "RENT", 37500.50}};
    w->linesGrid()->setLines(lines);
    w->CalcTotal();
    printing::BillPrintRecord& paper = printing::gBillPrint();
    paper.BillAmount = paper.Inwords = QString();
    paper.ItemCount = 0;
    prompts->expect("Please Select the Ledgers Properly");
    w->cmdPrint_Click();
    EXPECT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(paper.ItemCount, 0);
    EXPECT_TRUE(paper.BillAmount.isEmpty()) << paper.BillAmount.toStdString();

    lines[1] = {kRent, "RENT", 450000};
    w->linesGrid()->setLines(lines);
    w->cmdPrint_Click();
    ASSERT_EQ(paper.ItemCount, 3);
    double sum = 0;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(paper.ItemName[i], lines[size_t(i - 1)].ledger);
        sum += paper.Total[i].toDouble();
    }
    EXPECT_DOUBLE_EQ(sum, 612500.50);
    EXPECT_EQ(paper.BillAmount, "612500.50");
    EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "612500.50");
    EXPECT_TRUE(paper.Inwords.simplified().contains(
        printing::AmountInWords(612500.50, gSettings().gBlnAmountInWords, gSettings().gMajorCurrency,
                                gSettings().gMinorCurrency, gSettings().gBlnArabCurrency)
            .simplified()))
        << paper.Inwords.toStdString();
    EXPECT_EQ(notes(), 1) << "printing stores nothing";
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -100);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
}

// A credit or debit note keyed while another workstation stores its own under
// the number this window proposes: Print before Save asks to save first. Yes
// with no party gives the save's refusal; No leaves it unsaved and unprinted;
// Yes once it is whole saves it under the next free number (Auto Print not
// ticked) and the previewed FLEXI-PRINT page bears that number, read back
// from its PDF (where pdftotext is installed); the window then offers the
// number after it.
TEST_P(VoucherWindowTest, AnUnsavedNoteIsPrintedWithTheNumberItIsSavedUnder)
{
    testsupport::OtherStation other(server->config(), dbName);
    const QString unsaved = "This voucher is not saved yet. It is printed with the number it is saved under: save "
                            "it now and print it?";
    const struct Case {
        const char* kind;
        qint64 party, ledger;
        double amount;
    } cases[] = {{"CreditNote", kCustomer, kDiscount, 250.75}, {"DebitNote", kSupplier, kRent, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = c.kind;
        // The numbers of the kind's notes but `theirs` (all when none is named).
        auto ours = [&](const QString& theirs) {
            return db.rows("SELECT DISTINCT VchNo FROM tblNotes WHERE VchType = ? AND VchNo <> ?",
                           {kind, theirs.isNull() ? QString("-") : theirs});
        };
        QPointer<frmCreditNote> w = new frmCreditNote;
        ASSERT_TRUE(w->LoadWindow(kind, false, 0));
        child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(1);   // FLEXI-PRINT
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
        child<QCheckBox>(w, "chkPrintPriview")->setChecked(true);
        auto* print = child<QPushButton>(w, "cmdPreview");
        const QString proposed = child<QLineEdit>(w, "txtVchNo")->text();
        typeLine(w->linesGrid(), 0, alias(c.ledger), QString::number(c.amount, 'f', 2));

        // The other counter stores its own note of the kind meanwhile.
        AccountsVoucher theirs = note(kind, c.party, {{c.ledger, 10}});
        theirs.vchNo = proposed;
        other.start(0, [&](const db::Database& o) {
            if (!VoucherStore(o, 32).saveNote(theirs).saved) throw db::DbError("not saved");
        });
        other.wait();
        ASSERT_FALSE(other.failed());
        ASSERT_EQ(ours({}).size(), 1u);
        EXPECT_EQ(db::toText(ours({}).front()[0]), proposed);

        // What a bill printed earlier left in the print record.
        printing::gBillPrint().reset(3);
        printing::gBillPrint().PartyAddress = "KOTTAKKAL ROAD";
        printing::gBillPrint().PartyGSTIN = "32AAACK1234F1Z5";
        printing::gBillPrint().HSNCode[1] = "30049099";
        printing::gBillPrint().TaxSplit = "GST 12% 1000.00";
        prompts->clear();
        prompts->expect(unsaved, ui::Yes);
        prompts->expect("Please enter Party");
        print->click();
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), (QStringList{unsaved, "Please enter Party"}));
        w->setParty(c.party, alias(c.party));
        prompts->clear();
        prompts->expect(unsaved, ui::No);
        print->click();
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved});
        EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
        EXPECT_FALSE(printing::graphicPrintWindow() && printing::graphicPrintWindow()->isVisible());
        EXPECT_TRUE(ours(proposed).empty());

        prompts->clear();
        prompts->expect(unsaved, ui::Yes);
        print->click();
        QApplication::processEvents();
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved}) << "no second question";
        const auto mine = ours(proposed);
        ASSERT_EQ(mine.size(), 1u);
        const QString stored = db::toText(mine.front()[0]);
        EXPECT_NE(stored, proposed);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblNotes WHERE VchType = ? AND VchNo = ?",
                                                {kind, stored})),
                         c.amount);
        EXPECT_EQ(printing::gBillPrint().InvNo, stored) << "the paper bears the number the books hold";
        printing::frmWindowsPrint* paper = printing::graphicPrintWindow();
        ASSERT_TRUE(paper && paper->isVisible());
        if (testpdf::havePdfToText()) {
            const QString pdf = tmp->filePath(kind + ".pdf");
            paper->setPrintToFile(pdf);
            paper->cmdPrint_Click();
            const std::vector<testpdf::Page> pages = testpdf::readPdf(pdf);
            ASSERT_EQ(pages.size(), 1u);
            const testpdf::Page& page = pages.front();
            QStringList numbered;   // what the page's lines give as the note's number
            for (const testpdf::Word& word : page.words)
                if (const QString line = page.lineOf(word).join(' '); word.text == "Vch" && line.contains("Vch No"))
                    numbered << line.mid(line.indexOf("Vch No"));
            EXPECT_EQ(numbered, QStringList{"Vch No : " + stored}) << page.joined().toStdString();
            // Nothing of another party's bill.
            for (const char* left : {"KOTTAKKAL", "32AAACK1234F1Z5", "30049099", "1000.00"})
                EXPECT_FALSE(page.has(left)) << left << ": " << page.joined().toStdString();
        }
        printing::closeGraphicPrintWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(child<QLineEdit>(w, "txtVchNo")->text(), QString::number(stored.toInt() + 1))
            << "the window starts the next note";
        w->close();
    }
}

// A stored credit note of 5,000.00 that sales bill SK/7 draws 3,000.00 of,
// reopened and changed to 1,000.00: Print shows the save's refusal and fills
// no paper; changed to 4,000.00 (what the save takes) it prints.
TEST_P(VoucherWindowTest, AChangedNotePrintsOnlyWhatItsSaveTakes)
{
    AccountsVoucher c = note("CreditNote", kCustomer, {{kDiscount, 5000}});
    ASSERT_TRUE(store().saveNote(c).saved);
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId) VALUES (7, 'SK/7', 'Sales', ?)", {kCustomer});
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (7, 1, 'CreditNote', ?, 3000)",
            {c.vchId});
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("CreditNote", true, c.vchId));
    child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // filled, sent nowhere
    printing::BillPrintRecord& paper = printing::gBillPrint();
    paper.BillAmount.clear();
    paper.ItemCount = 0;
    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "1000");
    prompts->clear();
    w->cmdPrint_Click();
    EXPECT_EQ(prompts->texts(), QStringList{"This credit note is set against sales bill SK/7 (3000.00): it cannot be "
                                            "made smaller than that or given to another party. Nothing was saved."});
    EXPECT_EQ(paper.ItemCount, 0);
    EXPECT_TRUE(paper.BillAmount.isEmpty()) << paper.BillAmount.toStdString();

    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "4000");
    prompts->clear();
    w->cmdPrint_Click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(paper.BillAmount, "4000.00");
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -5000) << "printing stores nothing";
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
}

// A credit note of 1,000.00 open in the note window at one station while
// another pays 400.00 of it back and sets a journal of 300.00 against it:
// cut to 650.00 or given to another party, Save refuses naming both and the
// window keeps what was typed; Delete is refused; cut to 700.00 it is saved.
TEST_P(VoucherWindowTest, ANoteOpenWhileAnotherStationPaysItBackKeepsWhatWasUsed)
{
    AccountsVoucher c = note("CreditNote", kCustomer, {{kDiscount, 1000}});
    ASSERT_TRUE(store().saveNote(c).saved);
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("CreditNote", true, c.vchId));
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);

    AccountsVoucher pay = voucher("Payment", "Cr", kCash, {{kCustomer, 400}});
    pay.startingNumber = 1;
    AccountsVoucher journal = voucher("Journal", "Dr", kCustomer, {{kRent, 300}});
    journal.startingNumber = 1;
    {
        testsupport::OtherStation office(server->config(), dbName);
        bool saved = false;
        office.start(0, [&](const db::Database& o) {
            vouchers::VoucherStore there(o, 32);
            saved = there.save(pay).saved && there.save(journal).saved;
        });
        office.wait();
        ASSERT_TRUE(saved);
    }
    EXPECT_DOUBLE_EQ(
        db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = ?", {c.vchId})), 700);
    const QString held = QString("This credit note is set against Payment %1, Journal %2 (700.00)")
                             .arg(pay.vchNo, journal.vchNo);

    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "650");
    prompts->clear();
    w->cmdSave_Click();
    EXPECT_EQ(prompts->texts(), QStringList{held + ": it cannot be made smaller than that or given to another "
                                                   "party. Nothing was saved."});
    EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "650.00") << "what was typed is kept";
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -1000);

    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "1000");
    w->setParty(kFarCustomer, "BANGALORE PHARMA");
    prompts->clear();
    w->cmdSave_Click();
    EXPECT_EQ(prompts->texts(), QStringList{held + ": it cannot be made smaller than that or given to another "
                                                   "party. Nothing was saved."});
    EXPECT_EQ(child<QLineEdit>(w, "txtParty")->text(), "BANGALORE PHARMA");
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -1000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE DrLID = ?", {kFarCustomer}), 0);
    w->setParty(kCustomer, "ANAND MEDICALS");

    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    prompts->expect(held + ". Nothing was deleted: change or delete what uses it first.");
    w->cmdCancel_Click();
    prompts->verifyAllShown();
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -1000);

    if (gone(w)) {
        w = new frmCreditNote;
        ASSERT_TRUE(w->LoadWindow("CreditNote", true, c.vchId));
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    }
    typeLine(w->linesGrid(), 0, "SALES DISCOUNT", "700");
    prompts->clear();
    w->cmdSave_Click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -700);
    EXPECT_DOUBLE_EQ(
        db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = ?", {c.vchId})), 700);
    if (!gone(w)) {
        prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
        w->close();
    }
}

// Credit note No 2 reopened and given No 1, which another credit note holds:
// Print shows the save's refusal, fills no paper and puts the focus on the
// number; Save refuses the same and both notes keep their numbers.
TEST_P(VoucherWindowTest, AReopenedNoteGivenAHeldNumberPrintsNothing)
{
    AccountsVoucher first = note("CreditNote", kCustomer, {{kDiscount, 100}});
    ASSERT_TRUE(store().saveNote(first).saved);
    AccountsVoucher second = note("CreditNote", kCustomer, {{kDiscount, 200}});
    ASSERT_TRUE(store().saveNote(second).saved);
    ASSERT_EQ(second.vchNo, "2");
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("CreditNote", true, second.vchId));
    ASSERT_TRUE(uitest::activate(w));
    child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // filled, sent nowhere
    printing::BillPrintRecord& paper = printing::gBillPrint();
    paper.InvNo.clear();
    paper.ItemCount = 0;
    auto* no = child<QLineEdit>(w, "txtVchNo");
    no->setText(first.vchNo);
    const QString held = "Credit Note No 1 is stored already. Please give this Credit Note another number.";
    prompts->clear();
    child<QPushButton>(w, "cmdPrint")->click();
    EXPECT_EQ(prompts->texts(), QStringList{held});
    EXPECT_EQ(paper.ItemCount, 0);
    EXPECT_TRUE(paper.InvNo.isEmpty()) << paper.InvNo.toStdString();
    EXPECT_TRUE(no->hasFocus());
    prompts->clear();
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_EQ(prompts->texts(), QStringList{held});
    for (const AccountsVoucher* n : {&first, &second})
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchId = ? AND VchNo = ?", {n->vchId, n->vchNo}), 1);
    EXPECT_EQ(notes(), 2);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
}

// A receipt or payment keyed while another workstation stores its own under
// the number this window proposes: the small print button before Save asks
// to save first. No prints nothing; Yes saves it under the next free number
// (Auto Print not ticked) and the voucher text printed bears that number.
TEST_P(VoucherWindowTest, AnUnsavedReceiptIsPrintedWithTheNumberItIsSavedUnder)
{
    testsupport::OtherStation other(server->config(), dbName);
    const QString unsaved = "This voucher is not saved yet. It is printed with the number it is saved under: save "
                            "it now and print it?";
    const struct Case {
        const char* kind;
        const char* side;
        qint64 ledger;
        double amount;
    } cases[] = {{"Receipt", "Dr", kCustomer, 725.50}, {"Payment", "Cr", kRent, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = c.kind;
        AccountsVoucher first = voucher(kind, c.side, kCash, {{c.ledger, 5}});
        first.startingNumber = 1;
        ASSERT_TRUE(store().save(first).saved);
        QPointer<frmReceipt> w = new frmReceipt;
        ASSERT_TRUE(w->LoadWindow(kind, false, 0));
        child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // composed, sent nowhere
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
        const QString proposed = child<QLineEdit>(w, "txtVchNo")->text();
        ASSERT_EQ(proposed, "2");
        typeLine(w->linesGrid(), 0, alias(c.ledger), QString::number(c.amount, 'f', 2));

        AccountsVoucher theirs = voucher(kind, c.side, kCash, {{c.ledger, 10}});
        theirs.vchNo = proposed;
        other.start(0, [&](const db::Database& o) {
            if (!VoucherStore(o, 32).save(theirs).saved) throw db::DbError("not saved");
        });
        other.wait();
        ASSERT_FALSE(other.failed());

        auto* print = child<QPushButton>(w, "cmdPreview");
        prompts->clear();
        prompts->expect(unsaved, ui::No);
        print->click();
        prompts->verifyAllShown();
        EXPECT_TRUE(w->lastVoucherText().isEmpty()) << "nothing printed under the proposed number";
        EXPECT_EQ(count("SELECT COUNT(DISTINCT VchId) FROM tblNotes WHERE VchType = ?", {kind}), 2);

        prompts->clear();
        prompts->expect(unsaved, ui::Yes);
        print->click();
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved}) << "no second question";
        const auto mine = db.rows("SELECT DISTINCT VchNo FROM tblNotes WHERE VchType = ? AND Amount = ?",
                                  {kind, c.amount});
        ASSERT_EQ(mine.size(), 1u);
        const QString stored = db::toText(mine.front()[0]);
        EXPECT_EQ(stored, "3");
        const QStringList text = w->lastVoucherText().split("\r\n");
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.front().startsWith("VCh No : " + stored + " ")) << text.join('\n').toStdString();
        EXPECT_TRUE(text.contains("     " + alias(c.ledger).leftJustified(47) + " : " +
                                  QString::number(c.amount, 'f', 2).rightJustified(11)))
            << text.join('\n').toStdString();
        ASSERT_TRUE(w);
        EXPECT_EQ(child<QLineEdit>(w, "txtVchNo")->text(), "4") << "the window starts the next voucher";
        w->close();
    }
}

// A stored receipt or note shown unchanged while another workstation saves a
// change to it: Print tells that it changed and prints nothing of the old
// figures; reopened, it prints what the books now hold. A receipt given the
// number another receipt holds is refused as its save refuses it.
TEST_P(VoucherWindowTest, AReprintAfterAnotherStationChangedItShowsTheBooks)
{
    testsupport::OtherStation other(server->config(), dbName);
    const QString elsewhere =
        "This voucher was changed or deleted at another computer. Reopen it to see its present state.";
    AccountsVoucher receipt = voucher("Receipt", "Dr", kCash, {{kCustomer, 400}});
    receipt.startingNumber = 1;
    ASSERT_TRUE(store().save(receipt).saved);
    AccountsVoucher credit = note("CreditNote", kCustomer, {{kDiscount, 300}});
    ASSERT_TRUE(store().saveNote(credit).saved);
    printing::BillPrintRecord& paper = printing::gBillPrint();
    auto printed = [&](VoucherWindow* w) {
        return qobject_cast<frmReceipt*>(w) ? qobject_cast<frmReceipt*>(w)->lastVoucherText() : paper.BillAmount;
    };
    const struct Case {
        const char* kind;
        AccountsVoucher* stored;
        std::function<VoucherWindow*()> open;
    } cases[] = {{"Receipt", &receipt, [] { return new frmReceipt; }},
                 {"CreditNote", &credit, [] { return new frmCreditNote; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QPointer<VoucherWindow> w = c.open();
        ASSERT_TRUE(w->LoadWindow(c.kind, true, c.stored->vchId));
        child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // composed, sent nowhere
        other.start(0, [&](const db::Database& o) {
            AccountsVoucher theirs = *VoucherStore(o, 32).load(c.stored->vchId);
            theirs.lines[0].amount = 950;
            const bool isNote = theirs.isNote();
            if (!(isNote ? VoucherStore(o, 32).saveNote(theirs) : VoucherStore(o, 32).save(theirs)).saved)
                throw db::DbError("not saved");
        });
        other.wait();
        ASSERT_FALSE(other.failed());
        paper.BillAmount.clear();
        prompts->clear();
        w->cmdPrint_Click();
        EXPECT_EQ(prompts->texts(), QStringList{elsewhere});
        EXPECT_TRUE(printed(w).isEmpty()) << printed(w).toStdString();
        w->close();
        ASSERT_TRUE(gone(w));

        QPointer<VoucherWindow> again = c.open();
        ASSERT_TRUE(again->LoadWindow(c.kind, true, c.stored->vchId));
        child<QComboBox>(again, "cboInvScheme")->setCurrentIndex(-1);
        prompts->clear();
        again->cmdPrint_Click();
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
        EXPECT_TRUE(printed(again).contains("950.00")) << printed(again).toStdString();
        again->close();
    }

    AccountsVoucher second = voucher("Receipt", "Dr", kCash, {{kCustomer, 200}});
    ASSERT_TRUE(store().save(second).saved);
    QPointer<frmReceipt> r = new frmReceipt;
    ASSERT_TRUE(r->LoadWindow("Receipt", true, second.vchId));
    child<QComboBox>(r, "cboInvScheme")->setCurrentIndex(-1);
    child<QLineEdit>(r, "txtVchNo")->setText(receipt.vchNo);
    prompts->clear();
    r->cmdPrint_Click();
    EXPECT_EQ(prompts->texts(),
              QStringList{"Receipt No 1 is stored already. Please give this Receipt another number."});
    EXPECT_TRUE(r->lastVoucherText().isEmpty()) << r->lastVoucherText().toStdString();
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    r->close();
}

// A payment of six lines on the half-sheet FLEXI-PRINT layout (five lines a
// sheet), read back from its PDF: each sheet says which of how many it is,
// the first that it goes on, and the total stands on the last.
TEST_P(VoucherWindowTest, AVoucherOfSeveralSheetsNumbersEverySheet)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    AccountsVoucher v = voucher("Payment", "Cr", kCash, {});
    for (int i = 0; i < 6; ++i) v.lines.push_back({kRent, "RENT", 1000.0 + i});
    v.vchNo = "7";
    v.vchDate = QDate(2025, 4, 10);
    BuildNoteText(v, "Payment");
    printing::BillPrintOptions o;
    o.autoPrint = true;
    o.printToFile = tmp->filePath("payment.pdf");
    printing::PrintBillGraphic("FLEXI-PRINT-Payment", o);
    const std::vector<testpdf::Page> pages = testpdf::readPdf(o.printToFile);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const QString text = pages[p].joined();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 2").arg(p + 1))) << text.toStdString();
        EXPECT_EQ(text.contains("Continued on page 2"), p == 0) << text.toStdString();
        EXPECT_EQ(text.contains("6015.00"), p == 1) << text.toStdString();
    }
    printing::closeGraphicPrintWindow();
}

// A credit note saved and printed on the FLEXI-PRINT layout, read back from
// its PDF: titled in words, and its reference, narration and details each on
// a line of its own, never run together.
TEST_P(VoucherWindowTest, ACreditNoteOnFlexiPrintKeepsItsNarrationOffItsDetails)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    AccountsVoucher n = note("CreditNote", kCustomer, {{kDiscount, 100}, {kFreight, 50}});
    n.refNo = "R1";
    n.narration = "Rate difference April";
    n.details = "Against bill 77";
    ASSERT_TRUE(store().saveNote(n).saved);
    BuildNoteText(*store().load(n.vchId), "CreditNote");
    printing::BillPrintOptions o;
    o.autoPrint = true;
    o.printToFile = tmp->filePath("note.pdf");
    printing::PrintBillGraphic("FLEXI-PRINT-CreditNote", o);
    const std::vector<testpdf::Page> pages = testpdf::readPdf(o.printToFile);
    ASSERT_EQ(pages.size(), 1u);
    const testpdf::Page& page = pages.front();
    EXPECT_TRUE(page.joined().contains("Credit Note")) << page.joined().toStdString();
    EXPECT_FALSE(page.has("CreditNote")) << page.joined().toStdString();
    auto lineOfWord = [&](const QString& word) {
        for (const testpdf::Word& w : page.words)
            if (w.text == word) return page.lineOf(w).join(' ');
        return QString();
    };
    EXPECT_EQ(lineOfWord("Ref"), "Ref No : R1");
    EXPECT_EQ(lineOfWord("Narration"), "Narration : Rate difference April");
    EXPECT_EQ(lineOfWord("Against"), "Against bill 77");
    printing::closeGraphicPrintWindow();
}

TEST_P(VoucherWindowTest, WindowsCheckTheirRightsUnlessSuppressed)
{
    shell::clearRegistry();
    vouchers::registerWindows();
    gLogin().gAccessLevel = QStringLiteral("\u00DCRECEIPT\u00DC\u00DCCREDIT NOTE\u00DC");
    shell::WindowRequest req;
    req.key = "Receipt";
    req.vchType = "Receipt";
    req.fifth = false;
    EXPECT_EQ((*shell::windowFactory("frmReceipt"))(req, nullptr), nullptr);
    EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
    req.fifth = true;
    QWidget* w = (*shell::windowFactory("frmReceipt"))(req, nullptr);
    ASSERT_NE(w, nullptr);
    w->close();
    req.key = req.vchType = "CreditNote";
    req.fifth = false;
    EXPECT_EQ((*shell::windowFactory("frmCreditNote"))(req, nullptr), nullptr);
    gLogin().gAccessLevel.clear();
    shell::clearRegistry();
}

TEST_P(VoucherWindowTest, AccountsReportSelectorChecksItsInputs)
{
    QPointer<reportwindow::frmAccountsReport> w = new reportwindow::frmAccountsReport;
    EXPECT_EQ(w->currentKey(), "Ledger Reports");
    w->cmdShow_Click();   // a root does nothing
    EXPECT_TRUE(prompts->texts().isEmpty());
    struct Case { QString node; QString message; };
    const Case cases[] = {{"Group - Ledger", "Select atleast one group to display"},
                          {"Customer Wise Ageing", "Select atleast one group to display"}};
    for (const Case& c : cases) {
        w->selectNode(c.node);
        w->cmdShow_Click();
        EXPECT_EQ(prompts->last(), c.message) << c.node.toStdString();
    }
    // "VoucherType Wise" without kinds, "Ledger" without ledgers.
    db.exec("DELETE FROM tblVoucher");
    w->selectNode("VoucherType Wise");
    w->cmdShow_Click();
    EXPECT_EQ(prompts->last(), "Please select the voucher type");
    db.exec("DELETE FROM tblLedger");
    w->selectNode("Ledger");
    w->cmdShow_Click();
    EXPECT_EQ(prompts->last(), "Select the ledger Properly");
    w->close();
}

// A ledger made through F3 from the ledger box is in the lists when the
// focus comes back, with the header ledger and the typed line kept.
TEST_P(VoucherWindowTest, ALedgerMadeThroughF3JoinsTheLists)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    w->show();
    auto* header = child<QComboBox>(w, "cboLedger");
    LinesGrid* g = w->linesGrid();
    ASSERT_EQ(g->cbo->findText("NEW CHEMIST"), -1);
    g->ctl->goTo(0, 1);
    g->cbo->setEditText("NEW");
    QTest::keyClick(g->cbo, Qt::Key_F3);
    addLedger(9001, "NEW CHEMIST", "CUSTOMER", 10, 32);   // saved in the ledger window
    QFocusEvent back(QEvent::FocusIn);
    QApplication::sendEvent(g->cbo, &back);
    EXPECT_GE(g->cbo->findText("NEW CHEMIST"), 0);
    EXPECT_EQ(g->cbo->currentText(), "NEW");
    EXPECT_EQ(header->currentData().toLongLong(), kCash);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);   // the typed "NEW" is unsaved
    w->close();
}

TEST_P(VoucherWindowTest, KeysListAndQuestionsOfTheVoucherWindow)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher stored = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    ASSERT_TRUE(store().save(stored).saved);

    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    w->show();
    auto* vchNo = child<QLineEdit>(w, "txtVchNo");
    auto* list = child<QListWidget>(w, "lstBillNos");
    auto* date = child<QDateEdit>(w, "dtpVchDate");
    auto* tabs = child<QTabWidget>(w, "tabMain");
    ASSERT_TRUE(vchNo && list && date && tabs);
    EXPECT_EQ(vchNo->text(), "2");

    // F3: the stored vouchers from the voucher date on, "<New>" first; Esc
    // hides the list and leaves the window open.
    QTest::keyClick(vchNo, Qt::Key_F3);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "<New>");
    EXPECT_EQ(list->item(1)->text(), "1");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(w->isVisible());
    // F3 again and the stored one chosen: it opens for editing.
    QTest::keyClick(vchNo, Qt::Key_F3);
    list->setCurrentRow(1);
    emit list->itemClicked(list->item(1));
    EXPECT_TRUE(w->mblnEditMode);
    EXPECT_EQ(vchNo->text(), "1");
    // Shift+F3: a new voucher with the next number.
    QTest::keyClick(vchNo, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_FALSE(w->mblnEditMode);
    EXPECT_EQ(vchNo->text(), "2");

    // F9 the lines, F10 the date, F11 the cheque page and back.
    QTest::keyClick(vchNo, Qt::Key_F11);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(vchNo, Qt::Key_F11);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // A number that is taken: No keeps the new voucher, Yes loads the stored one.
    struct Case { ui::Button answer; bool edit; };
    for (const Case& c : {Case{ui::No, false}, Case{ui::Yes, true}}) {
        ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
        vchNo->setText("1");
        prompts->expect("A Receipt with Similar Number Already Exists. Do you want to load that Receipt", c.answer);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(vchNo, &out);
        EXPECT_EQ(w->mblnEditMode, c.edit);
    }

    // A date after the working date asks; No puts the working date back.
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    date->setDate(QDate(2025, 4, 20));
    prompts->expect("Voucher date is Greater than the Current date. Are you sure to Proceed with this date.", ui::No);
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(date, &leave);
    EXPECT_EQ(date->date(), QDate(2025, 4, 10));

    // Esc in the middle of a new voucher asks; No keeps it open, Yes closes.
    LinesGrid* g = w->linesGrid();
    typeLine(g, 0, "ANAND MEDICALS", "10");
    typeLine(g, 1, "BANGALORE PHARMA", "20");
    ASSERT_GE(g->msg->rowCount(), 3);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::No);
    QTest::keyClick(vchNo, Qt::Key_Escape);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // F5 saves the typed voucher; the window is new again.
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    QTest::keyClick(vchNo, Qt::Key_F5);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchId) FROM tblNotes"), 2);
    EXPECT_EQ(vchNo->text(), "3");
    // Nothing typed: Esc closes without a question.
    QTest::keyClick(vchNo, Qt::Key_Escape);
    EXPECT_TRUE(gone(w));
}

TEST_P(VoucherWindowTest, NoteWindowListAndKeys)
{
    QPointer<frmCreditNote> w = new frmCreditNote;
    ASSERT_TRUE(w->LoadWindow("DebitNote", false, 0));
    w->show();
    auto* vchNo = child<QLineEdit>(w, "txtVchNo");
    auto* list = child<QListWidget>(w, "lstBillNos");
    w->setParty(kSupplier, "CIPLA DIST");
    typeLine(w->linesGrid(), 0, "RENT", "40");
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    QTest::keyClick(vchNo, Qt::Key_F5);   // F5 saves
    ASSERT_EQ(notes(), 1);
    EXPECT_EQ(vchNo->text(), "2");

    QTest::keyClick(vchNo, Qt::Key_F3);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "1");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(vchNo, Qt::Key_F3);
    emit list->itemClicked(list->item(1));
    EXPECT_TRUE(w->mblnEditMode);
    EXPECT_EQ(child<QLineEdit>(w, "txtParty")->text(), "CIPLA DIST");
    QTest::keyClick(vchNo, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_FALSE(w->mblnEditMode);
    EXPECT_EQ(vchNo->text(), "2");

    typeLine(w->linesGrid(), 0, "RENT", "10");
    typeLine(w->linesGrid(), 1, "SALES DISCOUNT", "5");
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::No);
    QTest::keyClick(vchNo, Qt::Key_Escape);
    ASSERT_TRUE(w);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    QTest::keyClick(vchNo, Qt::Key_Escape);
    EXPECT_TRUE(gone(w));
    EXPECT_EQ(notes(), 1);
}

VARNOK_DB_TEST(VoucherWindowTest);

// The amount box takes the largest amount with its decimals, typed key by key.
TEST_P(VoucherWindowTest, AmountBoxTakesTheLargestAmount)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    LinesGrid* g = w->linesGrid();
    g->ctl->goTo(0, 1);
    g->chooseLedger("ANAND MEDICALS");
    g->ctl->goTo(0, 2);
    g->txtfloat->clear();
    QTest::keyClicks(g->txtfloat, "999999999.99");
    EXPECT_EQ(g->txtfloat->text(), "999999999.99");
    g->ctl->leaveCell();
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    prompts->expectInput("Please enter the starting ", "1");
    w->cmdSave_Click();
    ASSERT_EQ(notes(), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblNotes")), 999999999.99);
    EXPECT_DOUBLE_EQ(net(kCash), 999999999.99);
    EXPECT_DOUBLE_EQ(net(kCustomer), -999999999.99);
    w->close();
}

// A receipt with GST: the customer is credited what it paid, the tax is
// output tax, credited to the tax ledgers against the receipt's own ledger;
// the books balance. A payment keeps the inward supply's postings.
TEST_P(VoucherWindowTest, ReceiptWithGstCreditsTheCustomerWhatWasReceived)
{
    addLedger(163, "SGST OUTPUT", "Duties & Taxes", 15, 32);
    addLedger(164, "CGST OUTPUT", "Duties & Taxes", 15, 32);
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    child<QComboBox>(w, "cboTaxType")->setCurrentIndex(1);   // "B2B"
    typeLine(w->linesGrid(), 0, "ANAND MEDICALS", "1000");
    gLedgerSelection().set("LedgerID", QString::number(kCustomer));
    gLedgerSelection().set("AliasName", "ANAND MEDICALS");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(child<QLineEdit>(w, "txtParty"), &in);
    for (const auto& [box, name] : {std::pair{"cboSGSTLedger", "SGST OUTPUT"}, std::pair{"cboCGSTLedger", "CGST OUTPUT"}}) {
        auto* c = child<QComboBox>(w, box);
        c->setCurrentIndex(c->findText(name));
        ASSERT_GE(c->currentIndex(), 0) << box;
    }
    EXPECT_EQ(child<QLabel>(w, "txtBillAmount")->text(), "1180.00");
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    prompts->expectInput("Please enter the starting ", "1");
    w->cmdSave_Click();
    ASSERT_GE(notes(), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(net(kCustomer), -1000);
    EXPECT_DOUBLE_EQ(net(163), -90);
    EXPECT_DOUBLE_EQ(net(164), -90);
    EXPECT_DOUBLE_EQ(net(kCash), 1180);
    for (qint64 input : {kSgst, kCgst, kIgst})
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE DrLID = ?", {input}), 0);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0, 1e-9);
}

namespace {

// An amount put into line `row`'s amount box: typed key by key, or pasted
// with Ctrl+V (the key filter lets a paste through).
void enterAmount(LinesGrid* g, int row, const QString& ledger, const QString& text, bool paste)
{
    g->ctl->goTo(row, 1);
    g->chooseLedger(ledger);
    g->ctl->goTo(row, 2);
    g->txtfloat->clear();
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(g->txtfloat, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(g->txtfloat, text);
    }
    g->ctl->leaveCell();
}

} // namespace

// An amount typed or pasted into a receipt or a credit note is read by the
// documents' one rule: "1,000" is a thousand, an amount is rounded to the
// paisa before it is stored and posted, and a negative, endless or too large
// amount is refused with a message naming the line, storing nothing.
TEST_P(VoucherWindowTest, AmountsTypedOrPastedIntoVouchersAndNotes)
{
    const QString line1 = "line 1 (ANAND MEDICALS)";
    const QString note1 = "line 1 (SALES DISCOUNT)";
    struct Case {
        QString text;
        bool paste;
        double stored;     // the amount stored and posted; -1: refused
        QString message;   // the refusal, with %1 for the line
    };
    const std::vector<Case> cases = {
        {"1,000", true, 1000, ""},
        {"12.345678", true, 12.35, ""},
        {"12.345678", false, 12.35, ""},
        {"-500", true, -1, "The value of the amount of %1 cannot be below zero."},
        {"1e308", true, -1, "The value of the amount of %1 is more than the largest the program holds (99,99,99,999.99)."},
        {"inf", true, -1, "\"inf\" in the amount of %1 is not a number. Please correct it."},
        {"1000000000", false, -1,
         "The value of the amount of %1 is more than the largest the program holds (99,99,99,999.99)."},
        {"12abc", true, -1, "\"12abc\" in the amount of %1 is not a number. Please correct it."},
    };
    for (bool isNote : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((isNote ? "note " : "receipt ") + c.text.toStdString() + (c.paste ? " pasted" : " typed"));
            db.exec("DELETE FROM tblNotes");
            db.exec("DELETE FROM tblVoucher");
            prompts->clear();
            QWidget* w = nullptr;
            LinesGrid* g = nullptr;
            if (isNote) {
                auto* n = new frmCreditNote;
                ASSERT_TRUE(n->LoadWindow("CreditNote", false, 0));
                child<QCheckBox>(n, "chkAutoPrint")->setChecked(false);
                n->setParty(kCustomer, "ANAND MEDICALS");
                g = n->linesGrid();
                enterAmount(g, 0, "SALES DISCOUNT", c.text, c.paste);
                n->cmdSave_Click();
                w = n;
            } else {
                auto* r = new frmReceipt;
                ASSERT_TRUE(r->LoadWindow("Receipt", false, 0));
                child<QCheckBox>(r, "chkAutoPrint")->setChecked(false);
                g = r->linesGrid();
                enterAmount(g, 0, "ANAND MEDICALS", c.text, c.paste);
                if (c.stored >= 0) prompts->expectInput("Please enter the starting ", "1");
                r->cmdSave_Click();
                w = r;
            }
            if (c.stored < 0) {
                EXPECT_EQ(prompts->last(), c.message.arg(isNote ? note1 : line1));
                EXPECT_EQ(notes(), 0);
                EXPECT_EQ(postings(), 0);
                // The window keeps the line as it was, the focus on its amount.
                EXPECT_EQ(g->ctl->text(0, 2), c.text.left(10));
                EXPECT_EQ(g->msg->currentRow(), 0);
                EXPECT_EQ(g->msg->currentColumn(), 2);
            } else {
                EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE amount = ?", {c.stored}), 1);
                const qint64 party = kCustomer;
                EXPECT_DOUBLE_EQ(std::fabs(net(party)), c.stored);
                EXPECT_DOUBLE_EQ(isNote ? net(kDiscount) : net(kCash), c.stored);
            }
            // A refused line is unsaved work: closing asks.
            if (c.stored < 0) prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
            w->close();
        }
    }
}

// The first receipt's starting number is read as a typed figure: "12abc" is
// refused (nothing stored, the window keeps the voucher), "1,001" starts the
// series at 1001. A number typed ahead of the series is passed over by it.
TEST_P(VoucherWindowTest, StartingNumberAndNumbersTypedAhead)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    auto* no = child<QLineEdit>(w, "txtVchNo");
    typeLine(w->linesGrid(), 0, "ANAND MEDICALS", "100");
    prompts->expectInput("Please enter the starting receipt no", "12abc");
    w->cmdSave_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->last(), "\"12abc\" in the starting number is not a number. Please correct it.");
    EXPECT_EQ(notes(), 0);
    prompts->expectInput("Please enter the starting receipt no", "1,001");
    w->cmdSave_Click();
    prompts->verifyAllShown();
    ASSERT_EQ(notes(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchNo = '1001' AND AutoNum = 1001"), 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(no->text(), "1002");

    // 1003 typed ahead (it takes the series' 1002 as its sequence number);
    // the series then passes over 1003: 1004, 1005.
    const char* typed[] = {"1003", nullptr, nullptr};
    const char* stored[] = {"1003", "1004", "1005"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (typed[i]) {
            no->selectAll();
            QTest::keyClicks(no, typed[i]);
        }
        typeLine(w->linesGrid(), 0, "ANAND MEDICALS", "10");
        w->cmdSave_Click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchNo = ?", {QString(stored[i])}), 1);
    }
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchNo) FROM tblNotes"), 4);
    w->close();
}

// Another station types a number ahead of the series (series at 5, "6"
// typed): a new voucher here is offered the first free number and saved
// with it; no number is stored twice.
TEST_P(VoucherWindowTest, NewVoucherOffersTheFreeNumberAfterOneTypedAheadElsewhere)
{
    db::Database other = server->open(dbName);
    const VoucherStore station(other, 32);
    struct Case { const char* kind; bool note; const char* ledger; };
    for (const Case& c : {Case{"Receipt", false, "ANAND MEDICALS"}, Case{"Payment", false, "RENT"},
                          Case{"DebitNote", true, "RENT"}}) {
        SCOPED_TRACE(c.kind);
        auto stored = [&](const QString& no) {
            return count("SELECT COUNT(*) FROM tblNotes WHERE VchType = ? AND VchNo = ?", {QString(c.kind), no});
        };
        auto saveThere = [&](const QString& no) {
            AccountsVoucher v = c.note ? note(c.kind, kSupplier, {{kRent, 10}}) : voucher(c.kind, "Dr", kCash, {{kRent, 10}});
            v.vchNo = no;
            v.startingNumber = 1;
            VoucherStore s = station;
            ASSERT_TRUE((c.note ? s.saveNote(v) : s.save(v)).saved);
        };
        for (int i = 1; i <= 4; ++i) saveThere(QString::number(i));
        saveThere("6");

        QPointer<VoucherWindow> w;
        if (c.note) {
            auto* n = new frmCreditNote;
            w = n;
            ASSERT_TRUE(n->LoadWindow(c.kind, false, 0));
            n->setParty(kSupplier, "CIPLA DIST");
        } else {
            w = new frmReceipt;
            ASSERT_TRUE(w->LoadWindow(c.kind, false, 0));
        }
        auto* no = child<QLineEdit>(w, "txtVchNo");
        EXPECT_EQ(no->text(), "7");
        typeLine(w->linesGrid(), 0, c.ledger, "25");
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
        w->cmdSave_Click();
        EXPECT_EQ(stored("7"), 1);
        EXPECT_EQ(stored("5"), 0);
        ASSERT_TRUE(w);
        EXPECT_EQ(no->text(), "8");

        // The same while the window is open: the other station types the
        // number it shows and the one after; this voucher takes the next free one.
        saveThere("8");
        saveThere("9");
        if (c.note) static_cast<frmCreditNote*>(w.data())->setParty(kSupplier, "CIPLA DIST");
        typeLine(w->linesGrid(), 0, c.ledger, "30");
        w->cmdSave_Click();
        EXPECT_EQ(stored("10"), 1);
        EXPECT_EQ(no->text(), "11");
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT VchNo FROM (SELECT DISTINCT VchNo, VchId FROM tblNotes "
                        "WHERE VchType = ?) d GROUP BY VchNo HAVING COUNT(*) > 1) x",
                        {QString(c.kind)}),
                  0);
        w->close();
    }
}

// Voucher GST is worked out to the paisa: 33.33 at 9 % + 9 % is 3.00 a tax.
TEST_P(VoucherWindowTest, VoucherGstIsRoundedToThePaisa)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Payment", false, 0));
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    enterAmount(w->linesGrid(), 0, "RENT", "33.33", false);
    AccountsVoucher v = w->readVoucher();
    v.partyId = kCustomer;
    v.gstType = "B2B";
    v.sgstLid = kSgst;
    v.cgstLid = kCgst;
    const VoucherTotals t = calcTotal(v, 32);
    EXPECT_DOUBLE_EQ(t.sgst, 3.0);
    EXPECT_DOUBLE_EQ(t.cgst, 3.0);
    EXPECT_DOUBLE_EQ(t.billAmount, 39.33);
    prompts->expectInput("Please enter the starting ", "1");
    ASSERT_TRUE(store().save(v).saved);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT MAX(SGSTTotal) FROM tblNotes")), 3.0);
    EXPECT_DOUBLE_EQ(net(kSgst), 3.0);
    EXPECT_DOUBLE_EQ(net(kCgst), 3.0);
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);   // saved by the store, not the window
    w->close();
}
