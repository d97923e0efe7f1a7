// The sales window and the party of its bill, as the counter meets them: a
// walk-in bill after a bill to a registered buyer starts clean, Refresh on a
// stored credit bill leaves it a credit bill, a Special Economic Zone bill
// without the buyer's GSTIN is refused, and a customer moved at another
// station is shown before anything is stored.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/BillFillers.h"
#include "printing/BillPrintRecord.h"
#include "printing/RawPrinter.h"
#include "returns/Gstr1.h"
#include "sales/SalesColumns.h"
#include "sales/SalesFixture.h"
#include "sales/frmOlvoSales.h"
#include "support/WaitFor.h"
#include "tests/printing/EscpText.h"
#include "ui/UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

using namespace sales;

namespace {

class SalesPartyWindowTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        mdlMain::AppSetting("SALESPREFIX", true, "S/");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'General Pharma', 'GP')");
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (1, 'ANIL')");
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (2, 'BINU')");
        addItem(1, "PCM500");
        db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 1000, 50);
        addCustomer(300, "CHENNAI", "CHENNAI PHARMA", "33AABCC1234D1ZI", 33);
        addCustomer(301, "JOSE", "JOSE", "", 32);
    }
    void TearDown() override
    {
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        delete w;
        DbTest::TearDown();
    }
    void addCustomer(qint64 lid, const QString& code, const QString& name, const QString& gstin, int state)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, Fax, StateID) "
                "VALUES (?, ?, ?, 'CUSTOMER', 10, 'MG Road', ?, ?)",
                {lid, code, name, gstin.isEmpty() ? QVariant() : QVariant(gstin), state});
    }
    frmOlvoSales* open(const QString& kind = "Sales")
    {
        db.exec("UPDATE tblItemMaster SET CategoryID = 1, mnfID = 1");
        masters::frmSubWindow::instance()->ReloadData();
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        delete w;
        w = new frmOlvoSales;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        EXPECT_TRUE(w->LoadWindow(kind, false, 0, "", false));
        EXPECT_TRUE(uitest::activate(w));
        w->chkAutoPrint->setChecked(false);
        w->chkPrintPriview->setChecked(false);
        return w;
    }
    QWidget* focus() const
    {
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    void type(const QString& text)
    {
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    // The customer through the list, by keys: his name typed into the empty
    // customer box opens the list with it in its search box; Enter takes him.
    void pickCustomer(qint64 lid, const QString& name)
    {
        w->txtParty->setFocus();
        ASSERT_EQ(focus(), w->txtParty);
        ASSERT_TRUE(w->txtParty->text().isEmpty());
        type(name);
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        EXPECT_EQ(parties->searchBox()->text(), name);
        EXPECT_SOON_EQ(parties->selectedLedgerId(), lid);
        key(Qt::Key_Return);
        uitest::activate(w);
        ASSERT_EQ(w->partyId(), lid);
    }
    // A line of PCM500 taxed as the place of supply the window shows.
    void putLine(const QString& qty, const QString& rate = "50")
    {
        w->gridController()->leaveCell();
        LineTable& t = w->lines();
        const int row = t.rowCount() - 1;
        t.addRow();
        t.setItemId(row, 1);
        const bool inter = w->cboState->currentData().toInt() != 32;
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColRate, rate}, {ColMrp, "112"}, {ColPRate, "20"}, {ColQoh, "1000"},
                 {ColRateIncl, "No"}, {ColCgstPer, inter ? "0" : "6"}, {ColSgstPer, inter ? "0" : "6"},
                 {ColIgstPer, inter ? "12" : "0"}})
            t.setCell(row, c, v);
        w->CalcAmounts();
    }
    int count(const QString& sql, const db::Params& p = {}) { return int(db::toInt(db.scalar(sql, p))); }
    // F5 from the window; the id of the bill stored (0: none).
    qint64 pressSave()
    {
        const int before = count("SELECT COUNT(*) FROM tblSales");
        w->txtNarration->setFocus();
        key(Qt::Key_F5);
        if (count("SELECT COUNT(*) FROM tblSales") == before) return 0;
        return db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales"));
    }
    double ledgerOf(qint64 lid)
    {
        return db::toDouble(
            db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ?", {lid}));
    }

    frmOlvoSales* w = nullptr;
};

} // namespace

// A bill to a registered buyer in another state, then a walk-in bill: the new
// bill shows no GSTIN, the shop's state and B2CS, and no cash discount of the
// last bill; it is stored so and GSTR-1 counts it in b2cs, the buyer's bill
// alone in b2b.
TEST_P(SalesPartyWindowTest, AWalkInBillAfterABillToARegisteredBuyerStartsClean)
{
    open();
    pickCustomer(300, "CHENNAI");
    EXPECT_EQ(w->txtpartyGSTN->text(), "33AABCC1234D1ZI");
    EXPECT_EQ(w->cboState->currentData().toInt(), 33);
    putLine("20");   // 1,000.00 + IGST 120.00
    w->txtCashDiscPer->setText("2");
    emit w->txtCashDiscPer->textEdited("2");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2B");
    const qint64 b2b = pressSave();
    ASSERT_GT(b2b, 0) << prompts->last().toStdString();

    // The new bill, as the counter sees it before typing anything.
    EXPECT_EQ(w->partyId(), 100);
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    EXPECT_EQ(w->cboState->currentData().toInt(), 32);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2CS");
    EXPECT_EQ(w->txtCashDiscPer->text(), "");
    EXPECT_EQ(w->txtCashDisc->text(), "");
    EXPECT_EQ(w->cboBillType->currentText(), "Regular Sales");
    putLine("1", "31.25");   // 31.25 + 6 % + 6 % = 35.00
    EXPECT_EQ(w->txtBalance->text(), "35.00");
    const qint64 walkIn = pressSave();
    ASSERT_GT(walkIn, 0) << prompts->last().toStdString();

    const db::Row r = db.rows("SELECT COALESCE(PARTYGSTIN, ''), GSTType, StateID, CGSTTotal, SGSTTotal, IGSTTotal, "
                              "CashDiscount, BillAmt FROM tblSales WHERE InvId = ?",
                              {walkIn})
                          .front();
    EXPECT_EQ(db::toText(r[0]), "");
    EXPECT_EQ(db::toText(r[1]), "GSTR1 B2CS");
    EXPECT_EQ(db::toInt(r[2]), 32);
    EXPECT_NEAR(db::toDouble(r[3]), 1.875, 0.01);
    EXPECT_NEAR(db::toDouble(r[4]), 1.875, 0.01);
    EXPECT_NEAR(db::toDouble(r[5]), 0, 1e-9);
    EXPECT_NEAR(db::toDouble(r[6]), 0, 1e-9);
    EXPECT_NEAR(db::toDouble(r[7]), 35, 0.001);

    returns::Gstr1 ret(db, {QDate(2025, 4, 1), QDate(2025, 4, 30), {"Sales"}, 32, QString()});
    const returns::Section b2bTab = ret.b2b();
    ASSERT_EQ(b2bTab.rows.size(), 1);
    EXPECT_EQ(b2bTab.rows.text(0, 0), "33AABCC1234D1ZI");
    const returns::Section b2csTab = ret.b2cs();
    ASSERT_EQ(b2csTab.rows.size(), 1);
    EXPECT_TRUE(b2csTab.rows.at(0).join('|').contains("32-Kerala")) << b2csTab.rows.at(0).join('|').toStdString();
}

// A stored credit bill opened from the day's list (F3), refreshed (F11) and
// updated (F5) stays a completed credit bill of its customer and salesman:
// his debt stays on his ledger, nothing goes to the cash. A new credit bill
// refreshed before its save is stored as a completed credit bill too.
TEST_P(SalesPartyWindowTest, RefreshLeavesACreditBillACreditBill)
{
    open();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findData(2));
    putLine("10", "100");   // 1,000.00 + 6 % + 6 % = 1,120.00
    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    const double amount = db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {bill}));
    EXPECT_NEAR(amount, 1120, 0.001);
    EXPECT_NEAR(ledgerOf(301), amount, 0.001);

    // F3: the day's bills; the stored bill chosen from the list.
    w->txtNarration->setFocus();
    key(Qt::Key_F3);
    ASSERT_TRUE(w->lstBillNos->isVisible());
    int row = -1;
    for (int i = 0; i < w->lstBillNos->count(); ++i)
        if (w->lstBillNos->item(i)->data(Qt::UserRole).toLongLong() == bill) row = i;
    ASSERT_GE(row, 0);
    w->lstBillNos->setCurrentRow(row);
    key(Qt::Key_Return);
    ASSERT_EQ(w->invId(), bill);
    ASSERT_EQ(w->cboMOP->currentText(), "Credit");

    key(Qt::Key_F11);
    EXPECT_EQ(w->cboMOP->currentText(), "Credit");
    EXPECT_EQ(w->cboSalesMan->currentData().toLongLong(), 2);
    EXPECT_EQ(w->partyId(), 301);
    EXPECT_TRUE(w->chkPetty->isChecked());
    const int bills = count("SELECT COUNT(*) FROM tblSales");
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    ASSERT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills) << prompts->last().toStdString();
    const db::Row r =
        db.rows("SELECT MOP, LedgerId, SalesManID, blnPetty FROM tblSales WHERE InvId = ?", {bill}).front();
    EXPECT_EQ(db::toText(r[0]), "Credit");
    EXPECT_EQ(db::toInt(r[1]), 301);
    EXPECT_EQ(db::toInt(r[2]), 2);
    EXPECT_EQ(db::toInt(r[3]), 1);
    EXPECT_NEAR(ledgerOf(301), amount, 0.001);
    EXPECT_NEAR(ledgerOf(3), 0, 0.001);   // the cash

    // A new credit bill to him, refreshed before its save. He has no bill
    // left incomplete to be offered.
    prompts->clear();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findData(2));
    putLine("1", "100");   // 112.00
    w->txtNarration->setFocus();
    key(Qt::Key_F11);
    EXPECT_EQ(w->cboMOP->currentText(), "Credit");
    EXPECT_EQ(w->cboSalesMan->currentData().toLongLong(), 2);
    const qint64 second = pressSave();
    ASSERT_GT(second, 0) << prompts->last().toStdString();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    EXPECT_EQ(db::toText(db.scalar("SELECT MOP FROM tblSales WHERE InvId = ?", {second})), "Credit");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE blnPetty = 1"), 2);
    EXPECT_NEAR(ledgerOf(301), amount + 112, 0.001);
    EXPECT_NEAR(ledgerOf(3), 0, 0.001);
}

// "Special Economic Zone" chosen for a walk-in customer: F5 is refused with
// the reason and the focus goes to the customer; nothing is stored. For the
// registered buyer the same bill is stored with IGST.
TEST_P(SalesPartyWindowTest, ASpecialEconomicZoneBillWithoutTheBuyersGstinIsRefused)
{
    open();
    putLine("1", "100");
    w->cboBillType->setCurrentIndex(w->cboBillType->findText("Special Economic Zone"));
    w->CalcAmounts();
    EXPECT_EQ(pressSave(), 0);
    EXPECT_EQ(prompts->last(),
              "A \"Special Economic Zone\" bill is a supply to a registered buyer and needs his GSTIN. Nothing was "
              "saved: choose the registered customer (or type his GSTIN), or choose another bill type.");
    EXPECT_EQ(focus(), w->txtParty);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);

    pickCustomer(300, "CHENNAI");
    w->CalcAmounts();
    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    const db::Row r =
        db.rows("SELECT BillType, PARTYGSTIN, IGSTTotal, CGSTTotal FROM tblSales WHERE InvId = ?", {bill}).front();
    EXPECT_EQ(db::toText(r[0]), "Special Economic Zone");
    EXPECT_EQ(db::toText(r[1]), "33AABCC1234D1ZI");
    EXPECT_NEAR(db::toDouble(r[2]), 12, 0.001);
    EXPECT_NEAR(db::toDouble(r[3]), 0, 1e-9);
}

// The customer moves to another state at the other station while his bill
// stands open: F5 stores nothing and says so; the window then shows his new
// state, the inter-state mark and the line taxed with IGST; F5 again stores
// that.
TEST_P(SalesPartyWindowTest, ACustomerMovedElsewhereIsShownBeforeTheBillIsStored)
{
    open();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    putLine("10", "100");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
    {
        db::Database other = db::Database::open(server->config(), dbName);
        db::Transaction t(other);
        other.exec("UPDATE tblLedger SET StateID = 29 WHERE LID = 301");
        t.commit();
    }
    EXPECT_EQ(pressSave(), 0);
    EXPECT_TRUE(prompts->last().startsWith("The customer JOSE stands in his master otherwise than this bill read him: "
                                           "his state is 29-"))
        << prompts->last().toStdString();
    EXPECT_EQ(w->cboState->currentData().toInt(), 29);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTER STATE");
    EXPECT_EQ(w->lines().cell(1, ColIgstPer).toDouble(), 12);
    EXPECT_EQ(w->lines().cell(1, ColCgstPer).toDouble(), 0);
    EXPECT_EQ(w->txtIGSTTOT->text(), "120.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);

    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    const db::Row r = db.rows("SELECT StateID, IGSTTotal, CGSTTotal, BillAmt FROM tblSales WHERE InvId = ?", {bill})
                          .front();
    EXPECT_EQ(db::toInt(r[0]), 29);
    EXPECT_NEAR(db::toDouble(r[1]), 120, 0.001);
    EXPECT_NEAR(db::toDouble(r[2]), 0, 1e-9);
    EXPECT_NEAR(ledgerOf(301), db::toDouble(r[3]), 0.001);
}

// A stored bill opened from the day's list while another station saves its
// customer's registration and cuts the item's rate: F5 stores it at once as
// it was issued (no GSTIN, 12 %, B2CS). Another customer picked on it: the
// line keeps its 12 %, moved to IGST for his state, and F5 stores his GSTIN.
TEST_P(SalesPartyWindowTest, AStoredBillKeepsItsIssuedDetailsAndRates)
{
    open();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    putLine("10", "100");   // 1,000.00 + 6 % + 6 %
    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    ASSERT_TRUE(w->LoadWindow("Sales", true, bill, "", false));
    {
        db::Database other = db::Database::open(server->config(), dbName);
        db::Transaction t(other);
        other.exec("UPDATE tblLedger SET Fax = '32AAACR5055K1ZG' WHERE LID = 301");
        other.exec("UPDATE tblItemMaster SET CGSTTaxPer = 2.5, SGSTTaxPer = 2.5, IGSTTaxPer = 5 WHERE ItemID = 1");
        t.commit();
    }
    auto storedRow = [&] {
        return db.rows("SELECT StateID, COALESCE(PARTYGSTIN, ''), GSTType, CGSTTotal, SGSTTotal, IGSTTotal, BillAmt, "
                       "Narration FROM tblSales WHERE InvId = ?",
                       {bill})
            .front();
    };
    w->txtNarration->setText("UPDATED");
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    EXPECT_FALSE(w->mblnEditMode);   // updated: the window took a new bill
    db::Row r = storedRow();
    EXPECT_EQ(db::toInt(r[0]), 32);
    EXPECT_EQ(db::toText(r[1]), "");
    EXPECT_EQ(db::toText(r[2]), "GSTR1 B2CS");
    EXPECT_NEAR(db::toDouble(r[3]), 60, 0.005);
    EXPECT_NEAR(db::toDouble(r[4]), 60, 0.005);
    EXPECT_NEAR(db::toDouble(r[6]), 1120, 0.001);
    EXPECT_EQ(db::toText(r[7]), "UPDATED");
    // Its paper, reprinted, names no GSTIN of his later registration.
    ASSERT_TRUE(w->LoadWindow("Sales", true, bill, "", false));
    {
        printing::BillPrintRecord paper;
        printing::FillSalesPrintRecord(db, w->printData(), false, paper);
        EXPECT_EQ(paper.PartyGSTIN, "Unregistered");
        EXPECT_EQ(paper.PartyTinNo, "");
    }

    // Opened again, given CHENNAI PHARMA of Tamil Nadu.
    ASSERT_TRUE(w->LoadWindow("Sales", true, bill, "", false));
    EXPECT_EQ(w->lines().cell(1, ColCgstPer).toDouble(), 6);
    w->txtParty->clear();
    pickCustomer(300, "CHENNAI");
    EXPECT_EQ(w->cboState->currentData().toInt(), 33);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTER STATE");
    EXPECT_EQ(w->lines().cell(1, ColIgstPer).toDouble(), 12);
    EXPECT_EQ(w->lines().cell(1, ColCgstPer).toDouble(), 0);
    EXPECT_EQ(w->txtIGSTTOT->text(), "120.00");
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    EXPECT_FALSE(w->mblnEditMode) << prompts->last().toStdString();
    r = storedRow();
    EXPECT_EQ(db::toInt(r[0]), 33);
    EXPECT_EQ(db::toText(r[1]), "33AABCC1234D1ZI");
    EXPECT_EQ(db::toText(r[2]), "GSTR1 B2B");
    EXPECT_NEAR(db::toDouble(r[3]) + db::toDouble(r[4]), 0, 0.005);
    EXPECT_NEAR(db::toDouble(r[5]), 120, 0.005);
    EXPECT_NEAR(ledgerOf(300), 1120, 0.001);
    EXPECT_NEAR(ledgerOf(301), 0, 0.001);
}

// A bill issued to JOSE (Kerala, unregistered) at 6 % + 6 %. Another
// station then raises the item to 18 % and renames it, and registers JOSE.
// Opened again, the bill shows its own rates, tax, GSTIN and section; printed
// again on the dot-matrix printer, the page bears them (6 % + 6 %, 60.00
// each, the buyer unregistered, the bill's own total); F5 as it stands
// writes nothing new.
TEST_P(SalesPartyWindowTest, AStoredBillReopenedAfterItsMastersMovedOnShowsAndPrintsItAsIssued)
{
    printing::MemoryRawPrinter sink;
    printing::setRawPrinter(&sink);
    struct Restore {
        QString gstin = gSettings().gMyGstin;
        ~Restore()
        {
            printing::setRawPrinter(nullptr);
            gSettings().gMyGstin = gstin;
        }
    } restore;
    gSettings().gMyGstin = "32AABCS1234F1Z5";
    open();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    putLine("10", "100");   // 1,000.00 + 60.00 + 60.00
    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    const auto written = [&] {
        QStringList out;
        for (const char* sql : {"SELECT * FROM tblSales WHERE InvId = ?", "SELECT * FROM tblSalesItem WHERE InvID = ?",
                                "SELECT TrType, DrLID, CrLID, AmountD, AmountC FROM tblVoucher WHERE RefNo = ? "
                                "ORDER BY DrLID, CrLID, AmountD"})
            for (const db::Row& r : db.rows(QString::fromLatin1(sql), {bill})) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
                out << cells.join(QLatin1Char('|'));
            }
        return out.join(QLatin1Char('\n'));
    };
    const QString issued = written();
    {
        db::Database other = db::Database::open(server->config(), dbName);
        db::Transaction t(other);
        other.exec("UPDATE tblLedger SET Fax = '32AAACR5055K1ZG' WHERE LID = 301");
        other.exec("UPDATE tblItemMaster SET CGSTTaxPer = 9, SGSTTaxPer = 9, IGSTTaxPer = 18, HSNCODE = '30049099' "
                   "WHERE ItemID = 1");
        t.commit();
    }

    ASSERT_TRUE(w->LoadWindow("Sales", true, bill, "", false));
    EXPECT_EQ(w->lines().cell(1, ColCgstPer).toDouble(), 6);
    EXPECT_EQ(w->lines().cell(1, ColSgstPer).toDouble(), 6);
    EXPECT_EQ(w->txtCGSTTot->text(), "60.00");
    EXPECT_EQ(w->txtSGSTTot->text(), "60.00");
    EXPECT_EQ(w->txtBalance->text(), "1120.00");
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    EXPECT_EQ(w->cboState->currentData().toInt(), 32);
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2CS");

    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-FAST"));
    ASSERT_GE(w->cboInvScheme->currentIndex(), 0);
    w->chkAutoPrint->setChecked(true);
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    prompts->clear();
    w->cmdPrint_Click();
    ASSERT_EQ(sink.jobs.size(), 1) << prompts->last().toStdString();
    const QString page = testescp::plainText(sink.jobs.back().data);
    const std::string where = page.toStdString();
    EXPECT_TRUE(page.contains("1120.00")) << where;
    EXPECT_TRUE(page.contains(QRegularExpression("\\b60\\.00\\b"))) << where;
    EXPECT_FALSE(page.contains("32AAACR5055K1ZG")) << where;
    EXPECT_FALSE(page.contains(QRegularExpression("\\b(9\\.00|18\\.0|18\\.00|90\\.00|180\\.00)\\b"))) << where;
    EXPECT_EQ(printing::gBillPrint().PartyGSTIN, "Unregistered");
    EXPECT_EQ(printing::gBillPrint().TaxPer.value(1), "12.0");
    EXPECT_EQ(printing::gBillPrint().CGSTPer.value(1), "6.00");
    EXPECT_EQ(printing::gBillPrint().CGSTTotal, "60.00");

    prompts->clear();
    ASSERT_TRUE(uitest::activate(w));
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    EXPECT_FALSE(w->mblnEditMode) << prompts->last().toStdString();
    EXPECT_EQ(written().toStdString(), issued.toStdString());
}

// A bill of 1,12,000.00 issued within Kerala; the company's own state then
// set to Karnataka. Opened again in a new window, the bill is still a supply
// within the state, as its CGST and SGST say (not one of 1,12,000.00 to
// another state, GSTR1 B2CL); F5 as it stands writes nothing new.
TEST_P(SalesPartyWindowTest, AStoredBillKeepsItsSideOfTheBorderWhenTheCompanysStateIsSetOtherwise)
{
    open();
    pickCustomer(301, "JOSE");
    w->cboMOP->setCurrentIndex(1);
    putLine("1000", "100");   // 1,00,000.00 + 6,000.00 + 6,000.00
    const qint64 bill = pressSave();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    const auto written = [&] {
        QStringList out;
        for (const char* sql : {"SELECT * FROM tblSales WHERE InvId = ?", "SELECT * FROM tblSalesItem WHERE InvID = ?",
                                "SELECT TrType, DrLID, CrLID, AmountD, AmountC FROM tblVoucher WHERE RefNo = ? "
                                "ORDER BY DrLID, CrLID, AmountD"})
            for (const db::Row& r : db.rows(QString::fromLatin1(sql), {bill})) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
                out << cells.join(QLatin1Char('|'));
            }
        return out.join(QLatin1Char('\n'));
    };
    const QString issued = written();
    ASSERT_TRUE(issued.contains("GSTR1 B2CS")) << issued.toStdString();

    gSettings().gStateCode = 29;
    open();
    ASSERT_TRUE(w->LoadWindow("Sales", true, bill, "", false));
    EXPECT_EQ(w->cboState->currentData().toInt(), 32);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2CS");
    EXPECT_EQ(w->txtCGSTTot->text(), "6000.00");
    EXPECT_EQ(w->txtIGSTTOT->text(), "0.00");
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    EXPECT_FALSE(w->mblnEditMode) << prompts->last().toStdString();
    EXPECT_EQ(written().toStdString(), issued.toStdString());
}

VARNOK_DB_TEST(SalesPartyWindowTest);
