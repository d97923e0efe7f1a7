// The voucher and note windows by keys alone: unsaved work is never closed
// without a question, an amount counts only on a line with a ledger, and the
// calculator of an amount cell leaves the cell as it was on Esc.

#include "VoucherWindowFixture.h"

#include "core/ui/Calculator.h"
#include "core/ui/GridEditController.h"
#include "vouchers/frmCreditNote.h"
#include "vouchers/frmReceipt.h"
#include "printing/BillPrintRecord.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ui/UiHelpers.h"

using namespace vouchers;

namespace {

const char* kCloseQuestion = "You are in the middle of a transaction. are you sure to close it now";

class VoucherKeysTest : public VoucherWindowTestBase {
protected:
    // Closes the window by Esc on its number box or as the close box, Ctrl+F4
    // and the main window's exit do.
    static void closeBy(QWidget* w, bool esc)
    {
        if (esc) QTest::keyClick(child<QLineEdit>(w, "txtVchNo"), Qt::Key_Escape);
        else w->close();
    }
};

} // namespace

// Every kind, every way of closing: a new voucher with one line asks, No
// keeps the line and its total, Yes closes. A stored voucher closes at once
// while unchanged and asks once its amount is changed.
TEST_P(VoucherKeysTest, UnsavedWorkAsksBeforeClosing)
{
    struct Case { const char* kind; qint64 ledger; bool esc; };
    const Case cases[] = {
        {"Receipt", kCustomer, true}, {"Payment", kRent, false},   {"Journal", kRent, true},
        {"Contra", kBank, false},     {"CreditNote", kRent, true}, {"DebitNote", kRent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.esc ? " Esc" : " close"));
        const bool note = QString(c.kind).endsWith("Note");
        QPointer<QWidget> w;
        LinesGrid* g = nullptr;
        if (note) {
            auto* n = new frmCreditNote;
            ASSERT_TRUE(n->LoadWindow(c.kind, false, 0));
            n->setParty(kSupplier, "CIPLA DIST");
            g = n->linesGrid();
            w = n;
        } else {
            auto* r = new frmReceipt;
            ASSERT_TRUE(r->LoadWindow(c.kind, false, 0));
            g = r->linesGrid();
            w = r;
        }
        w->show();
        typeLine(g, 0, alias(c.ledger), "75");
        ASSERT_EQ(g->lines().size(), 1u);
        prompts->expect(kCloseQuestion, ui::No);
        closeBy(w, c.esc);
        prompts->verifyAllShown();
        ASSERT_FALSE(gone(w));
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(g->lines().size(), 1u);
        EXPECT_EQ(g->ctl->text(0, 2), "75");
        EXPECT_EQ(child<QLineEdit>(w, "txtBalance")->text(), "75.00");
        prompts->expect(kCloseQuestion, ui::Yes);
        closeBy(w, c.esc);
        prompts->verifyAllShown();
        EXPECT_TRUE(gone(w));
    }
    EXPECT_EQ(notes(), 0);

    // A stored receipt: unchanged it closes at once, changed it asks.
    prompts->clear();
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    ASSERT_TRUE(store().save(v).saved);
    prompts->clear();
    QPointer<frmReceipt> r = new frmReceipt;
    ASSERT_TRUE(r->LoadWindow("Receipt", true, v.vchId));
    r->show();
    closeBy(r, true);
    EXPECT_TRUE(gone(r));
    r = new frmReceipt;
    ASSERT_TRUE(r->LoadWindow("Receipt", true, v.vchId));
    r->show();
    LinesGrid* g = r->linesGrid();
    g->ctl->goTo(0, 2);
    g->txtfloat->setText("150");
    emit g->txtfloat->textEdited("150");
    prompts->expect(kCloseQuestion, ui::No);
    closeBy(r, false);
    prompts->verifyAllShown();
    ASSERT_FALSE(gone(r));
    EXPECT_EQ(child<QLineEdit>(r, "txtBalance")->text(), "150.00");
    prompts->expect(kCloseQuestion, ui::Yes);
    closeBy(r, true);
    EXPECT_TRUE(gone(r));
    EXPECT_DOUBLE_EQ(net(kCash), 100);
}

// Receipt by keys: Enter on an empty ledger never reaches the amount; an
// amount on a line whose ledger is no ledger is not in the total and is not
// stored; Enter on the empty row after the lines leaves the grid.
TEST_P(VoucherKeysTest, ReceiptAmountNeedsALedger)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
    ASSERT_TRUE(uitest::activate(w));
    child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
    LinesGrid* g = w->linesGrid();
    auto* balance = child<QLineEdit>(w, "txtBalance");

    g->focusFirst();
    QTest::keyClick(g->cbo, Qt::Key_Return);
    EXPECT_EQ(g->msg->currentRow(), 0);
    EXPECT_EQ(g->msg->currentColumn(), 1);
    EXPECT_TRUE(g->cbo->view()->isVisible());   // the ledger list is open
    g->cbo->hidePopup();
    EXPECT_TRUE(g->lines().empty());

    // A name that is no ledger, then an amount.
    g->ctl->goTo(0, 1);
    g->cbo->setEditText("ZZZ NOBODY");
    QTest::keyClick(g->cbo, Qt::Key_Return);
    ASSERT_EQ(g->msg->currentColumn(), 2);
    QTest::keyClicks(g->txtfloat, "500");
    QTest::keyClick(g->txtfloat, Qt::Key_Return);
    EXPECT_EQ(balance->text(), "0.00");
    typeLine(g, 1, "ANAND MEDICALS", "100");
    EXPECT_EQ(balance->text(), "100.00");

    // The save refuses the line without a ledger: nothing is stored.
    QTest::keyClick(child<QLineEdit>(w, "txtVchNo"), Qt::Key_F5);
    EXPECT_EQ(prompts->last(), "Please Select the Ledgers Properly");
    EXPECT_EQ(notes(), 0);
    EXPECT_DOUBLE_EQ(net(kCustomer), 0);

    // The ledger put right, the receipt stores both lines.
    g->ctl->goTo(0, 1);
    g->chooseLedger("BANGALORE PHARMA");
    g->ctl->leaveCell();
    EXPECT_EQ(balance->text(), "600.00");
    ASSERT_EQ(g->lines().size(), 2u);
    // Enter on the empty row after the lines goes on to Ref No.
    g->ctl->goTo(2, 1);
    QTest::keyClick(g->cbo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtRefNo"));
    prompts->expectInput("Please enter the starting receipt no", "1");
    QTest::keyClick(child<QLineEdit>(w, "txtRefNo"), Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(notes(), 2);
    EXPECT_DOUBLE_EQ(net(kCustomer), -100);
    EXPECT_DOUBLE_EQ(net(kFarCustomer), -500);
    w->close();
    EXPECT_TRUE(gone(w));
}

// F10 and F3 take the focus out of the lines: the cell's editor closes (no
// ledger box or amount box left drawn over the line), the lines and the total
// stay, and the way back into the lines opens the editor again.
TEST_P(VoucherKeysTest, LeavingTheLinesByKeysClosesTheCellEditor)
{
    struct Case {
        const char* name;
        int row, column;       // the cell being edited
        Qt::Key key;
        const char* focusTo;
    } cases[] = {
        {"F10 from the empty row's ledger", 1, 1, Qt::Key_F10, "dtpVchDate"},
        {"F3 from a line's amount", 0, 2, Qt::Key_F3, "lstBillNos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmReceipt> w = new frmReceipt;
        ASSERT_TRUE(w->LoadWindow("Receipt", false, 0));
        ASSERT_TRUE(uitest::activate(w));
        LinesGrid* g = w->linesGrid();
        auto* balance = child<QLineEdit>(w, "txtBalance");
        typeLine(g, 0, "ANAND MEDICALS", "100");
        g->msg->setFocus();
        g->ctl->goTo(c.row, c.column);
        QWidget* editor = c.column == 1 ? static_cast<QWidget*>(g->cbo) : static_cast<QWidget*>(g->txtfloat);
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusTo);
        EXPECT_FALSE(g->cbo->isVisible());
        EXPECT_FALSE(g->txtfloat->isVisible());
        ASSERT_EQ(g->lines().size(), 1u);
        EXPECT_EQ(g->ctl->text(0, 2), "100");
        EXPECT_EQ(balance->text(), "100.00");
        // F9 goes back into the lines with the editor open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        EXPECT_TRUE(g->cbo->isVisible() || g->txtfloat->isVisible());
        EXPECT_TRUE(g->msg->isAncestorOf(QApplication::focusWidget()));
        prompts->expect(kCloseQuestion, ui::Yes);
        w->close();
        prompts->verifyAllShown();
        EXPECT_TRUE(gone(w));
    }
}

// A letter in an amount cell opens the calculator on the cell: Esc closes it
// and the cell keeps its figure; "=" puts the result in the cell and the total.
TEST_P(VoucherKeysTest, CalculatorOfAnAmountCell)
{
    QPointer<frmReceipt> w = new frmReceipt;
    ASSERT_TRUE(w->LoadWindow("Payment", false, 0));
    ASSERT_TRUE(uitest::activate(w));
    LinesGrid* g = w->linesGrid();
    auto* balance = child<QLineEdit>(w, "txtBalance");
    g->ctl->goTo(0, 1);
    g->chooseLedger("RENT");
    g->ctl->goTo(0, 2);
    g->txtfloat->selectAll();
    QTest::keyClicks(g->txtfloat, "250");
    ASSERT_EQ(g->txtfloat->text(), "250");

    struct Case { QString keys; bool escape; QString cell; QString total; };
    const Case cases[] = {
        {"+50", true, "250", "250.00"},     // Esc: as it was
        {"+50", false, "300.00", "300.00"}, // Enter is "="
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape ? "Esc" : "=");
        bool opened = false;
        uitest::onNextModal<frmCalculator>([&](frmCalculator* calc) {
            opened = true;
            QTest::keyClicks(calc, c.keys);
            QTest::keyClick(calc, c.escape ? Qt::Key_Escape : Qt::Key_Return);
        });
        QTest::keyClick(g->txtfloat, Qt::Key_C);
        EXPECT_TRUE(opened);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(g->txtfloat->text(), c.cell);
        QTest::keyClick(g->txtfloat, Qt::Key_Return);   // the cell taken
        EXPECT_EQ(g->ctl->text(0, 2), c.cell);
        EXPECT_EQ(balance->text(), c.total);
        g->ctl->goTo(0, 2);
    }
    // An empty cell: the calculator starts from 1, Esc leaves the cell empty.
    g->ctl->goTo(1, 1);
    g->chooseLedger("SALES DISCOUNT");
    g->ctl->goTo(1, 2);
    g->txtfloat->clear();
    uitest::onNextModal<frmCalculator>([](frmCalculator* calc) { QTest::keyClick(calc, Qt::Key_Escape); });
    QTest::keyClick(g->txtfloat, Qt::Key_X);
    EXPECT_EQ(g->txtfloat->text(), "");
    prompts->expect(kCloseQuestion, ui::Yes);
    w->close();
    EXPECT_TRUE(gone(w));
}

// The F3 list by keys, in both windows: an arrow loads the entry it moves to,
// Enter hides the list and gives the number box the focus, Esc the same. An
// entry with unsaved work asks before the list or Shift+F3 replaces it; No
// keeps every line. The list stays inside the window.
TEST_P(VoucherKeysTest, VoucherListByKeysKeepsUnsavedWork)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher r1 = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    ASSERT_TRUE(store().save(r1).saved);
    AccountsVoucher n1 = note("CreditNote", kSupplier, {{kRent, 40}});
    prompts->expectInput("Please enter the starting ", "1");
    ASSERT_TRUE(store().saveNote(n1).saved);
    prompts->clear();

    struct Case { const char* kind; qint64 ledger; qint64 stored; const char* storedTotal; };
    const Case cases[] = {{"Receipt", kRent, r1.vchId, "100.00"}, {"CreditNote", kRent, n1.vchId, "40.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QPointer<VoucherWindow> w;
        if (QString(c.kind).endsWith("Note")) w = new frmCreditNote;
        else w = new frmReceipt;
        ASSERT_TRUE(w->LoadWindow(c.kind, false, 0));
        ASSERT_TRUE(uitest::activate(w));
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
        auto* list = child<QListWidget>(w, "lstBillNos");
        auto* vchNo = child<QLineEdit>(w, "txtVchNo");
        auto* balance = child<QLineEdit>(w, "txtBalance");
        LinesGrid* g = w->linesGrid();
        typeLine(g, 0, alias(c.ledger), "75");

        // Down to the stored entry: the typed line is asked about; No keeps it.
        QTest::keyClick(vchNo, Qt::Key_F3);
        ASSERT_TRUE(list->isVisible());
        EXPECT_TRUE(list->hasFocus());
        EXPECT_EQ(list->currentRow(), 0);   // "<New>", nothing loaded by opening
        const QRect inside = list->parentWidget()->rect();
        EXPECT_TRUE(inside.contains(list->geometry())) << "the list is cut by its window";
        prompts->expect(kCloseQuestion, ui::No);
        QTest::keyClick(list, Qt::Key_Down);
        prompts->verifyAllShown();
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(vchNo->hasFocus());
        ASSERT_EQ(g->lines().size(), 1u);
        EXPECT_EQ(balance->text(), "75.00");
        EXPECT_FALSE(w->mblnEditMode);

        // Shift+F3 (a new entry) asks the same; No keeps the line.
        prompts->expect(kCloseQuestion, ui::No);
        QTest::keyClick(vchNo, Qt::Key_F3, Qt::ShiftModifier);
        prompts->verifyAllShown();
        EXPECT_EQ(g->lines().size(), 1u);

        // Yes: the arrow loads the stored entry; Enter hides the list.
        QTest::keyClick(vchNo, Qt::Key_F3);
        prompts->expect(kCloseQuestion, ui::Yes);
        QTest::keyClick(list, Qt::Key_Down);
        prompts->verifyAllShown();
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(w->mblnEditMode);
        EXPECT_EQ(w->vchId(), c.stored);
        EXPECT_EQ(balance->text(), c.storedTotal);
        // Up to "<New>" and down again: nothing unsaved, nothing asked.
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_FALSE(w->mblnEditMode);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(w->vchId(), c.stored);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(vchNo->hasFocus());
        // Esc on an open list closes only the list.
        QTest::keyClick(vchNo, Qt::Key_F3);
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(vchNo->hasFocus());
        ASSERT_FALSE(gone(w));
        w->close();
        EXPECT_TRUE(gone(w));
    }
    prompts->verifyAllShown();
    EXPECT_EQ(notes(), 2);
}

// The note window's keys do what its buttons and their tips name. F6 (both
// print buttons say "Print [F6]") is a click on Print, from any box: on a new
// note it asks about the note not saved yet (No: nothing stored or printed;
// Yes: stored, and printed under the number it is stored under), on a stored
// note it prints at once, and a change the save refuses is refused the same.
// F8 refills the ledger list, F11 goes to the details and F7 deletes the
// stored note.
TEST_P(VoucherKeysTest, NoteKeysDoWhatTheirButtonsName)
{
    const QString unsaved = "This voucher is not saved yet. It is printed with the number it is saved under: save "
                            "it now and print it?";
    printing::BillPrintRecord& paper = printing::gBillPrint();
    auto blankPaper = [&] {
        paper.InvNo.clear();
        paper.ItemCount = 0;
    };
    for (const char* kind : {"CreditNote", "DebitNote"}) {
        SCOPED_TRACE(kind);
        auto stored = [&] { return count("SELECT COUNT(*) FROM tblNotes WHERE VchType = ?", {QString(kind)}); };
        QPointer<frmCreditNote> w = new frmCreditNote;
        ASSERT_TRUE(w->LoadWindow(kind, false, 0));
        ASSERT_TRUE(uitest::activate(w));
        child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);   // the paper filled, sent nowhere
        child<QCheckBox>(w, "chkAutoPrint")->setChecked(false);
        auto* vchNo = child<QLineEdit>(w, "txtVchNo");
        auto* print = child<QPushButton>(w, "cmdPrint");
        LinesGrid* g = w->linesGrid();

        // F8 takes a ledger renamed meanwhile into the list; F11 the details.
        db.exec("UPDATE tblLedger SET LAliasName = ? WHERE LID = ?", {QString("RENT PAID %1").arg(kind), kRent});
        QTest::keyClick(vchNo, Qt::Key_F8);
        EXPECT_GE(g->cbo->findText(QString("RENT PAID %1").arg(kind)), 0);
        QTest::keyClick(vchNo, Qt::Key_F11);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w, "txtDetail"));

        w->setParty(kCustomer, alias(kCustomer));
        typeLine(g, 0, alias(kDiscount), "250");
        const QString proposed = vchNo->text();
        ASSERT_FALSE(print->isEnabled());

        // F6 on the new note: No stores and prints nothing.
        blankPaper();
        prompts->clear();
        prompts->expect(unsaved, ui::No);
        QTest::keyClick(vchNo, Qt::Key_F6);
        prompts->verifyAllShown();
        EXPECT_EQ(stored(), 0);
        EXPECT_EQ(paper.ItemCount, 0);
        // Yes, F6 from the amount cell: stored and printed under its number.
        g->ctl->goTo(0, 2);
        ASSERT_TRUE(g->txtfloat->isVisible());
        prompts->clear();
        prompts->expect(unsaved, ui::Yes);
        QTest::keyClick(g->txtfloat, Qt::Key_F6);
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved}) << "no second question";
        ASSERT_EQ(stored(), 1);
        const qint64 id = db::toInt(db.scalar("SELECT VchId FROM tblNotes WHERE VchType = ?", {QString(kind)}));
        EXPECT_EQ(db::toText(db.scalar("SELECT VchNo FROM tblNotes WHERE VchId = ?", {id})), proposed);
        EXPECT_EQ(paper.InvNo, proposed);
        EXPECT_EQ(paper.ItemCount, 1);
        EXPECT_FALSE(w->mblnEditMode);
        EXPECT_EQ(vchNo->text(), QString::number(proposed.toInt() + 1)) << "the window starts the next note";

        // The stored note: F6 prints it at once, from the number box as from
        // the lines.
        ASSERT_TRUE(w->LoadWindow(kind, true, id));
        child<QComboBox>(w, "cboInvScheme")->setCurrentIndex(-1);
        ASSERT_TRUE(print->isEnabled());
        for (QWidget* from : {static_cast<QWidget*>(vchNo), static_cast<QWidget*>(g->msg)}) {
            SCOPED_TRACE(from->objectName().toStdString());
            blankPaper();
            prompts->clear();
            QTest::keyClick(from, Qt::Key_F6);
            EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
            EXPECT_EQ(paper.InvNo, proposed);
            EXPECT_EQ(paper.ItemCount, 1);
        }
        // A ledger typed that is no ledger: F6 gives the save's refusal.
        g->ctl->goTo(0, 1);
        g->cbo->setEditText("ZZZ NOBODY");
        QTest::keyClick(g->cbo, Qt::Key_Return);
        blankPaper();
        prompts->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(prompts->texts(), QStringList{"Please Select the Ledgers Properly"});
        EXPECT_EQ(paper.ItemCount, 0);
        EXPECT_TRUE(paper.InvNo.isEmpty());

        // F7 deletes the stored note; the window closes.
        ASSERT_TRUE(w->LoadWindow(kind, true, id));
        prompts->clear();
        prompts->expect(VoucherStore::deleteQuestion(), ui::Yes);
        QTest::keyClick(vchNo, Qt::Key_F7);
        prompts->verifyAllShown();
        EXPECT_EQ(stored(), 0);
        EXPECT_TRUE(gone(w));
    }
}

VARNOK_DB_TEST(VoucherKeysTest);
