// Supplier-invoice import: an invoice read through the window and written as
// a purchase bill through the purchase save (same stock and postings as the
// bill keyed by hand), unknown items, unknown suppliers and states, names with
// quotes, and the presses that must write nothing.

#include "ImportFixtures.h"
#include "PurchaseFixture.h"

#include "core/shell/Dispatcher.h"
#include "core/shell/WindowRegistry.h"
#include "masters/Masters.h"
#include "purchase/PurchaseImport.h"
#include "purchase/PurchaseQueries.h"
#include "purchase/Register.h"
#include "purchase/frmExcelTempl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace purchase;

namespace {

// Runs supplier invoices through the import and checks the stored rows and the prompts shown. The
// fixture stores one supplier and items 1 and 3, so a test that needs the whole sample invoice to
// go through adds item 2 itself. Some tests drive the window with a file read and then a press of
// the import button, while others call readInvoice and hand its header and lines to
// PurchaseImporter::run. Answers to prompts have to be queued before the call that raises them.
// The database, the temporary folder and the prompter come from the base fixture, and the login is
// global.
class PurchaseImportTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        // A skip in the base SetUp only returns from the base method, so without this check the
        // inserts below would still run for a skipped test.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (5001, 'Supplier A', 'SUPA', 'SUPPLIER', 11, '32ABCDE1234F1Z9', 32)");
        item(1, "PARA", "PARACETAMOL 500");
        item(3, "DOLO", "DOLO 650");
    }
    void TearDown() override
    {
        // An import that meets an unknown item leaves a top-level item window that no test owns.
        // The windows are collected first and deleted afterwards; QPointer turns null if deleting
        // one window takes another with it, and deleting null does nothing. This runs before the
        // base TearDown, while the rest of the fixture still stands.
        QList<QPointer<QWidget>> items;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmNewItem") items << w;
        for (const QPointer<QWidget>& w : items) delete w.data();
        PurchaseDbTest::TearDown();
    }
    // Adds the item through the shared helper, then gives it the name that invoice lines are
    // matched on and a cess rate of zero. Name and id are bound as parameters, which is why names
    // with quotes can be passed in.
    void item(qint64 id, const QString& code, const QString& name)
    {
        addItem(id, code);
        db.exec("UPDATE tblItemMaster SET ItemName = ?, CessPer = 0 WHERE ItemID = ?", {name, id});
    }
    // The window on the sample template, the invoice read from `cells` (its
    // total the sample bill's own, 316.66).
    std::unique_ptr<frmExcelTempl> readWindow(importtest::Cells cells, const QString& name = "inv.xlsx")
    {
        // `cells` is a copy, so the caller's sheet stays as it was, but a total the caller put in
        // H40 is replaced here. The figure agrees with the lines keyed in the second test: 125 +
        // 95 + 60.50 = 280.50, with 12 % added 314.16, and with the 2.50 expense 316.66.
        importtest::set(cells, "H40", 316.66);
        auto w = std::make_unique<frmExcelTempl>();
        w->LoadWindow();
        w->showTemplate(importtest::sampleTemplate());
        const QString path = tmp->filePath(name);
        // The ending of the name picks the writer, so one helper covers both file kinds. The
        // checks are EXPECT because ASSERT macros need a function returning void; after a failed
        // read the caller still gets the window.
        EXPECT_TRUE(name.endsWith(".csv") ? importtest::writeCsv(path, cells) : importtest::writeXlsx(path, cells));
        EXPECT_TRUE(w->readFile(path)) << prompts->last().toStdString();
        return w;
    }
    // Flattens a bill into text rows from four tables in a fixed order, so that two bills can be
    // compared as lists. InvId, StockHisId and MainID only filter or sort and are not in the
    // output, but AutoNumber and VchNo are, so bills compared this way must also get the same
    // numbers.
    QStringList snapshot(qint64 invId)
    {
        QStringList out;
        auto dump = [&](const QString& sql) { out << rowsAsText(sql, {invId}); };
        dump("SELECT InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId, Discount, OtherExpense, Tax, "
             "TaxType, BillAmount, OrderInvNo, StockDate, GSTType, StateID, CGSTTotal, SGSTTotal, IGSTTotal, "
             "PARTYGSTIN, CASHDISC FROM tblPurchase WHERE InvId = ?");
        dump("SELECT SlNo, ItemId, Qty, Free, Batch, MfgDate, Expiry, Prate, PTR, Srate, MRP, TaxPer, "
             "TaxAmount, Amount, Conversion, RateInclusive, DisPer, Discount, CGSTTaxAmt, SGSTTaxAmt, "
             "IGSTTaxAmt, itaxableamt FROM tblPurchaseItem WHERE InvID = ? ORDER BY SlNo");
        dump("SELECT VchDate, VchType, ItemID, Batch, Expiry, QtyIN, FreeQtyIn, PvalueIN, SValueIN, "
             "MrpValueIN FROM tblStockHistory WHERE RefId = ? ORDER BY StockHisId");
        // MainID keeps the rows of one posting together and AmountC settles their order inside it,
        // the row with the smaller credit first. Without the second key the two rows could come
        // back in either order.
        dump("SELECT TrType, TrDate, DrLID, CrLID, Narration, AmountD, AmountC, VchNo FROM tblVoucher "
             "WHERE RefNo = ? ORDER BY MainID, AmountC");
        return out;
    }
};

TEST_P(PurchaseImportTest, UnknownItemOpensTheItemMasterThenTheWholeBillIsWritten)
{
    // The first press has to open the item master, so its windows are registered before anything
    // is read.
    masters::registerItemWindows();
    auto w = readWindow(importtest::sampleInvoice());
    auto* grid = w->findChild<QTableWidget*>("msg");
    EXPECT_EQ(grid->rowCount(), 4);   // three lines and the empty row
    EXPECT_TRUE(w->findChild<QPushButton*>("CmdImport")->isEnabled());
    EXPECT_EQ(w->findChild<QLabel*>("lblInvNo")->text(), " 1234");
    EXPECT_EQ(w->findChild<QLabel*>("lblMOP")->text(), "CREDIT");

    // CROCIN ADVANCE (line 2) is not in the item master: nothing is written.
    w->CmdImport_Click();
    for (const char* t : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblVoucher"})
        EXPECT_EQ(count(t), 0) << t;
    // The import hands back no pointer to the window it opened, so it is looked for among the
    // visible top-level widgets. The ASSERT stops the test before the pointer is used if none was
    // found.
    QWidget* itemWindow = nullptr;
    for (QWidget* tw : QApplication::topLevelWidgets())
        if (tw->objectName() == "frmNewItem" && tw->isVisible()) itemWindow = tw;
    ASSERT_NE(itemWindow, nullptr);
    EXPECT_EQ(itemWindow->findChild<QLineEdit*>("txtItemName")->text(), "CROCIN ADVANCE");
    EXPECT_EQ(itemWindow->findChild<QLineEdit*>("txtitemcode")->text(), "CROC");
    EXPECT_FALSE(prompts->wasShown("imported."));
    // The entries the import put there are not saved: closing asks first.
    prompts->expect("The item has changes that are not saved", ui::Yes);
    // The question comes up inside close(), so its answer is queued first. The window goes without
    // storing the item; the next step puts it into the table directly under id 2.
    itemWindow->close();

    // The item saved, the next press writes all lines under one header.
    item(2, "CROC", "CROCIN ADVANCE");
    prompts->expect("imported.", ui::Ok);
    // The file is not read again: the same window retries with the lines it already holds, so an
    // item added since the first press has to be found at this press.
    w->CmdImport_Click();
    EXPECT_EQ(count("tblPurchase"), 1);
    EXPECT_EQ(count("tblPurchaseItem"), 3);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT InvID) FROM tblPurchaseItem")), 1);
    const qint64 invId = db::toInt(db.scalar("SELECT InvId FROM tblPurchase"));
    EXPECT_EQ(db::toInt(db.scalar("SELECT InvID FROM tblPurchaseItem WHERE SlNo = 1")), invId);
    // The mark is checked both in the window's own lines and in the grid, since the two could
    // drift apart. A refused import leaves it at "0", as the refusal test checks.
    for (const auto& l : w->lines()) EXPECT_EQ(l[ICDummy], "1");
    EXPECT_EQ(grid->item(0, ICDummy)->text(), "1");
    const auto h = db.rows("SELECT InvNo, MOP, Party, LedgerId, StateID, PARTYGSTIN, OtherExpense, vchtypeID, CCID "
                           "FROM tblPurchase");
    EXPECT_EQ(db::toText(h[0][0]), "1234");
    EXPECT_EQ(db::toText(h[0][1]), "CREDIT");
    EXPECT_EQ(db::toInt(h[0][3]), 5001);
    EXPECT_EQ(db::toInt(h[0][4]), 32);
    EXPECT_EQ(db::toDouble(h[0][6]), 2.5);
    EXPECT_EQ(db::toInt(h[0][8]), 1);   // the cost-centre list's own entry
    // The pack of each line is the item's conversion.
    EXPECT_EQ(db::toDouble(db.scalar("SELECT Conversion FROM tblPurchaseItem WHERE SlNo = 2")), 10);
    // Without a sale-rate column the items keep their sale rate; the MRP is the invoice's.
    EXPECT_EQ(db::toDouble(db.scalar("SELECT Srate FROM tblPurchaseItem WHERE SlNo = 2")), 1);
    EXPECT_EQ(db::toDouble(db.scalar("SELECT SRate FROM tblItemMaster WHERE ItemID = 2")), 1);
    EXPECT_EQ(db::toDouble(db.scalar("SELECT MRP FROM tblPurchaseItem WHERE SlNo = 2")), 30);

    // A second press writes nothing.
    prompts->expect("This invoice has been imported already.", ui::Ok);
    w->CmdImport_Click();
    EXPECT_EQ(count("tblPurchase"), 1);
    EXPECT_EQ(count("tblPurchaseItem"), 3);
}

TEST_P(PurchaseImportTest, ImportedBillBooksAsTheSameBillKeyedByHand)
{
    item(2, "CROC", "CROCIN ADVANCE");
    auto w = readWindow(importtest::sampleInvoice());
    prompts->expect("imported.", ui::Ok);
    w->CmdImport_Click();
    ASSERT_EQ(count("tblPurchase"), 1);
    // The tables were empty, so the imported bill is expected under InvId 1. The snapshot has to
    // be taken before the deletes below remove its rows.
    const QStringList imported = snapshot(1);

    // Stock goes as well as the bill, so the keyed bill starts from the same state as the imported
    // one. Supplier and items stay.
    for (const char* t : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblStock", "tblVoucher"})
        db.exec(QStringLiteral("DELETE FROM ") + t);
    // The same invoice keyed as the purchase window does: item picked, then the
    // invoice's batch, expiry, quantities, rates and discounts typed.
    PurchaseCalc calc(CalcSettings{2, 32});
    PurchaseBill b;
    b.invNo = "1234";
    b.invDate = b.stockDate = QDate(2025, 3, 15);
    b.mop = "CREDIT";
    b.party = "Supplier A";
    b.ledgerId = 5001;
    b.stateId = 32;
    b.partyGstin = "32ABCDE1234F1Z9";
    b.otherExp = 2.5;
    struct K { qint64 id; const char* batch; QDate expiry; double qty, free, prate, mrp, disc; };
    // The expiries are month ends, with 29 February for the leap year 2028. The snapshot compares
    // the expiry of lines and stock rows, so the import has to arrive at these same days. Only the
    // first line has free goods and only the second a discount.
    const K keyed[] = {{1, "B1", {2027, 3, 31}, 10, 1, 12.5, 20, 0},
                       {2, "C7", {2028, 2, 29}, 5, 0, 20, 30, 5},
                       {3, "D9", {2026, 11, 30}, 2, 0, 30.25, 45, 0}};
    for (const K& k : keyed) {
        // The line has to be in the bill before the calculator is called, because the calculator
        // is given the bill and an index. The reference taken further down stays valid for the
        // rest of the pass, as no line is added until the next one.
        b.lines.emplace_back();
        const int i = int(b.lines.size()) - 1;
        ItemPick pick;
        pick.itemId = k.id;
        pick.conversion = 10;
        pick = completeItemPick(pick);
        // The item's own values go in first and the typed ones are set over them afterwards, in
        // the order of a user at the purchase window.
        calc.fillFromItem(b, i, pick, itemTaxLookup());
        PurchaseLine& l = b.lines.back();
        l.batch = k.batch;
        l.expiry = gridDate(k.expiry);
        l.qty = k.qty;
        l.free = k.free;
        l.prate = k.prate;
        l.mrp = k.mrp;
        l.srate = 1;   // the item's sale rate, as picked (the invoice has none)
        l.rateInclusive = false;
        calc.lineDiscountTyped(b, i, k.disc);
    }
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    EXPECT_EQ(snapshot(b.invId), imported);
    // Two empty snapshots would also compare equal, so the number of rows is checked too: 1 + 3 +
    // 3 + 4 = 11.
    EXPECT_EQ(imported.size(), 1 + 3 + 3 + 4);   // header, lines, stock rows, two postings of two rows
}

TEST_P(PurchaseImportTest, UnknownSupplierAndStateGoToTheGeneralSupplierAndState32)
{
    item(2, "CROC", "CROCIN ADVANCE");
    importtest::Cells c = importtest::sampleInvoice();
    importtest::set(c, "B5", "New Traders");
    importtest::set(c, "B7", "Atlantis");
    auto w = readWindow(c);
    // The user is warned by colour alone; the import still goes ahead without a question about the
    // supplier. The bill keeps the name printed on the invoice, while ledger and state fall back
    // to 101 and 32.
    EXPECT_TRUE(w->findChild<QLabel*>("lblParty")->styleSheet().contains("red"));
    prompts->expect("imported.", ui::Ok);
    w->CmdImport_Click();
    const auto h = db.rows("SELECT LedgerId, StateID, Party FROM tblPurchase");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(db::toInt(h[0][0]), 101);
    EXPECT_EQ(db::toInt(h[0][1]), 32);
    EXPECT_EQ(db::toText(h[0][2]), "New Traders");

    // A known supplier read next turns the label black again.
    w->readFile(tmp->filePath("inv.xlsx"));
    importtest::writeXlsx(tmp->filePath("known.xlsx"), importtest::sampleInvoice());
    w->readFile(tmp->filePath("known.xlsx"));
    EXPECT_FALSE(w->findChild<QLabel*>("lblParty")->styleSheet().contains("red"));
}

// A template without a GSTIN box: the bill takes the supplier's GSTIN from his
// ledger and claims its input tax; an unknown supplier's bill is stored as an
// unregistered supplier's (an empty GSTIN, never none) and claims none.
TEST_P(PurchaseImportTest, AnInvoiceWithoutAGstinTakesTheSuppliersOwn)
{
    item(2, "CROC", "CROCIN ADVANCE");
    purchase::ImportTemplate t = importtest::sampleTemplate();
    // An empty cell address in the template means that the invoice has no such field, so the GSTIN
    // has to come from elsewhere.
    t.master[MGstNo] = "";
    struct Case { const char* name; const char* party; const char* gstin; bool taxPaid; };
    for (const Case& c : {Case{"known", "Supplier A", "32ABCDE1234F1Z9", true}, Case{"unknown", "New Traders", "", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty tables. Otherwise the second pass would find two bills, and
        // its voucher sum would include the tax claimed in the first.
        for (const char* table : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblStock", "tblVoucher"})
            db.exec(QStringLiteral("DELETE FROM ") + table);
        importtest::Cells cells = importtest::sampleInvoice();
        importtest::set(cells, "B5", c.party);
        importtest::set(cells, "H40", 316.66);
        frmExcelTempl w;
        w.LoadWindow();
        w.showTemplate(t);
        const QString path = tmp->filePath("nogstin.xlsx");
        ASSERT_TRUE(importtest::writeXlsx(path, cells));
        ASSERT_TRUE(w.readFile(path)) << prompts->last().toStdString();
        prompts->expect("imported.", ui::Ok);
        w.CmdImport_Click();
        const auto h = db.rows("SELECT PARTYGSTIN, Tax FROM tblPurchase");
        ASSERT_EQ(h.size(), 1u) << prompts->last().toStdString();
        // NULL is tested apart from the text, because a comparison with "" may not tell a NULL
        // from an empty string.
        EXPECT_FALSE(h[0][0].isNull());
        EXPECT_EQ(db::toText(h[0][0]), c.gstin);
        EXPECT_GT(db::toDouble(h[0][1]), 0);
        // SUM over no rows gives NULL, which COALESCE turns into 0 for the supplier whose tax is
        // not claimed. The bill itself carries tax in both cases, as the check above requires.
        const double claimed = db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) FROM tblVoucher WHERE DrLID = 38"));
        EXPECT_EQ(claimed > 0, c.taxPaid) << claimed;
    }
}

TEST_P(PurchaseImportTest, QuotesSqlLikeTextAndNonAsciiImportUnchanged)
{
    const QString odd = "O'Neil \"Forte\"; DROP TABLE tblPurchase;--";
    const QString hindi = "पैरासिटामोल 500";
    item(2, "CR'OC", odd);
    db.exec("UPDATE tblItemMaster SET ItemName = ? WHERE ItemID = 1", {hindi});
    importtest::Cells c = importtest::sampleInvoice();
    // The three lines take different ways to their item. The first has no code and is found by its
    // Hindi name, the second has a code that must win over a name matching nothing, and the third
    // has no code and a name in lower case.
    importtest::set(c, "A12", "");
    importtest::set(c, "B12", hindi);
    importtest::set(c, "A13", "CR'OC");
    importtest::set(c, "B13", "something else");
    importtest::set(c, "A14", "");
    importtest::set(c, "B14", "dolo 650");
    importtest::set(c, "B5", "Suppliér 'X';--");
    // The text up to the colon is a label and is dropped, so the stored number is "A'1;--", quote
    // and dashes included.
    importtest::set(c, "F3", "Inv: A'1;--");
    auto w = readWindow(c, "odd.csv");
    prompts->expect("imported.", ui::Ok);
    w->CmdImport_Click();
    const auto h = db.rows("SELECT Party, InvNo FROM tblPurchase");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(db::toText(h[0][0]), "Suppliér 'X';--");
    EXPECT_EQ(db::toText(h[0][1]), "A'1;--");
    const auto items = db.rows("SELECT ItemId FROM tblPurchaseItem ORDER BY SlNo");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(db::toInt(items[0][0]), 1);   // by name
    EXPECT_EQ(db::toInt(items[1][0]), 2);   // by code
    EXPECT_EQ(db::toInt(items[2][0]), 3);   // by name in another letter case
}

// An invoice priced inclusive of tax is booked at its own total; a total that
// differs beyond the round-off is shown and asked; the same supplier's invoice
// is booked once.
TEST_P(PurchaseImportTest, InvoiceIsBookedAtItsOwnTotalAndOnlyOnce)
{
    ImportTemplate t = importtest::sampleTemplate();
    t.detail[DRateIn] = "L12";
    auto readWith = [&](const QString& invNo, double total) {
        importtest::Cells c = importtest::sampleInvoice();
        // Empties the second and third lines so that a single line makes up the whole bill, which
        // keeps the expected totals easy to work out by hand.
        for (const char* cell : {"A13", "B13", "A14", "B14"}) importtest::set(c, cell, "");
        importtest::set(c, "F3", "Invoice No: " + invNo);
        importtest::set(c, "H9", 0.0);
        importtest::set(c, "E12", 2.0);
        importtest::set(c, "F12", 0.0);
        importtest::set(c, "G12", 118.0);
        importtest::set(c, "H12", 150.0);
        importtest::set(c, "I12", 9.0);
        importtest::set(c, "J12", 9.0);
        importtest::set(c, "L12", "YES");
        importtest::set(c, "H40", total);
        const QString path = tmp->filePath("inc-" + invNo + ".xlsx");
        EXPECT_TRUE(importtest::writeXlsx(path, c));
        QString error;
        const InvoiceRead r = readInvoice(*openInvoiceSheet(path, &error), t, {}, db);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r;
    };
    PurchaseImporter importer(db, CalcSettings{2, 32});
    auto bill = [&](const QString& invNo) {
        return db.rows("SELECT BillAmount, RoundOff, CGSTTotal FROM tblPurchase WHERE InvNo = ?", {invNo});
    };

    // 2 x 118 at 9 % + 9 %, the rate holding the tax: 236.00, as the invoice says.
    InvoiceRead r = readWith("INC-1", 236);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0][ICRateIn], "YES");
    EXPECT_EQ(importer.run(r.header, r.lines, {}).status, ImportResult::Imported) << prompts->last().toStdString();
    auto h = bill("INC-1");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][0]), 236);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][1]), 0);
    // The rate holds the tax, so 236 / 1.18 = 200 is taxable, and 9 % of that is 18.
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][2]), 18);
    EXPECT_EQ(db::toInt(db.scalar("SELECT RateInclusive FROM tblPurchaseItem")), 1);

    // The same invoice again: refused, naming the stored bill.
    prompts->clear();
    // Read afresh, so the lines do not carry the mark of the first import and the refusal has to
    // come from the bill already stored.
    r = readWith("INC-1", 236);
    EXPECT_EQ(importer.run(r.header, r.lines, {}).status, ImportResult::Refused);
    EXPECT_EQ(prompts->texts(), QStringList{"The invoice INC-1 of Supplier A is already stored as the purchase bill no. 1 "
                                            "of 15-Mar-2025. The invoice was not imported."});
    EXPECT_EQ(count("tblPurchase"), 1);

    // Within the round-off: booked at the invoice's total.
    prompts->clear();
    r = readWith("INC-2", 236.4);
    EXPECT_EQ(importer.run(r.header, r.lines, {}).status, ImportResult::Imported);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    h = bill("INC-2");
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][0]), 236.4);
    // The difference of 236.40 - 236.00 is booked as round-off, so the bill still matches the
    // paper invoice.
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][1]), 0.4);

    // Beyond it: both figures shown; No writes nothing, Yes books the bill's own figure.
    const QString question = "The invoice's own total is 278.48, but the bill comes to 236.00. "
                             "Do you want to import it at 236.00?";
    // No has to come first: after Yes the invoice would be stored, and a second try would be
    // refused as a duplicate instead of asking.
    for (int answer : {int(ui::No), int(ui::Yes)}) {
        prompts->clear();
        prompts->expect(question, answer);
        r = readWith("INC-3", 278.48);
        const ImportResult res = importer.run(r.header, r.lines, {});
        prompts->verifyAllShown();
        EXPECT_EQ(res.status, answer == ui::Yes ? ImportResult::Imported : ImportResult::Refused);
        EXPECT_EQ(bill("INC-3").size(), answer == ui::Yes ? 1u : 0u);
    }
    EXPECT_DOUBLE_EQ(db::toDouble(bill("INC-3")[0][0]), 236);
}

TEST_P(PurchaseImportTest, RefusedImportsWriteNothing)
{
    item(2, "CROC", "CROCIN ADVANCE");
    ImportChoice choice;
    PurchaseImporter importer(db, CalcSettings{2, 32});
    const importtest::Cells cells = importtest::sampleInvoice();
    const QString path = tmp->filePath("inv.xlsx");
    ASSERT_TRUE(importtest::writeXlsx(path, cells));
    QString error;
    const InvoiceRead read = readInvoice(*openInvoiceSheet(path, &error), importtest::sampleTemplate(), {}, db);
    ASSERT_TRUE(read.ok());

    struct Case { int line, col; const char* text; const char* message; };
    // `line` counts from 0, while the messages count from 1. A batch of one blank counts as none,
    // 30 February is refused even in a leap year, and "5abc" is not taken as 5. The whole message
    // is compared, so any change of wording has to be made here too.
    const Case cases[] = {
        {1, ICExpiry, "", "Line 2 (CROCIN ADVANCE) has no expiry date. The invoice was not imported."},
        {1, ICExpiry, "30-02-2028", "Line 2 (CROCIN ADVANCE): the expiry \"30-02-2028\" is not a date. The invoice "
                                    "was not imported."},
        {2, ICBatch, " ", "Line 3 (DOLO 650) has no batch. The invoice was not imported."},
        {0, ICQty, "0", "Line 1 (PARACETAMOL 500) has no quantity. The invoice was not imported."},
        // Figures no bill can hold, negative or no number at all.
        {0, ICQty, "1e308", "The value of the quantity of Line 1 (PARACETAMOL 500) is more than the largest the "
                            "program holds (99,99,999). The invoice was not imported."},
        {0, ICQty, "-5", "The value of the quantity of Line 1 (PARACETAMOL 500) cannot be below zero. The invoice "
                         "was not imported."},
        {0, ICQty, "5abc", "Line 1 (PARACETAMOL 500): the quantity \"5abc\" is not a number. The invoice was not "
                           "imported."},
        {2, ICPrate, "1e70", "The value of the purchase rate of Line 3 (DOLO 650) is more than the largest the "
                             "program holds (99,99,99,999.99). The invoice was not imported."},
    };
    for (const Case& k : cases) {
        // A fresh copy for each case, so every run has just one fault and the message can only be
        // about that one.
        std::vector<QStringList> lines = read.lines;
        lines[size_t(k.line)][k.col] = k.text;
        // The first line also brings free goods; they are set to zero so that only the quantity
        // under test decides the result.
        if (k.col == ICQty) lines[size_t(k.line)][ICFree] = "0";
        const ImportResult r = importer.run(read.header, lines, choice);
        EXPECT_EQ(r.status, ImportResult::Refused);
        EXPECT_EQ(prompts->last(), k.message);
        EXPECT_EQ(lines[0][ICDummy], "0");
    }
    InvoiceHeader h = read.header;
    h.date = "";
    std::vector<QStringList> lines = read.lines;
    importer.run(h, lines, choice);
    EXPECT_EQ(prompts->last(), "The invoice has no date. The invoice was not imported.");
    // The good header is restored first, or the missing date would still be there beside the bad
    // expense. The blank before "Rs 5" is gone in the message, so the text is trimmed before it is
    // shown.
    h = read.header;
    h.expense = " Rs 5";
    importer.run(h, lines, choice);
    EXPECT_EQ(prompts->last(), "The expense \"Rs 5\" is not a number. The invoice was not imported.");

    // Without the create right.
    gLogin().gAccessLevel = QString::fromUtf8("ÜNEWÜÜ");
    // Header and lines are the good ones here, so the missing right is the only ground left for
    // the refusal.
    EXPECT_EQ(importer.run(read.header, lines, choice).status, ImportResult::Refused);
    EXPECT_EQ(prompts->last(), "User Permission denied for Creating New.");
    // The login is global, so the rights are put back before anything else runs.
    gLogin().gAccessLevel.clear();

    std::vector<QStringList> none;
    // An empty list has its own status, so a caller can tell it from an invoice that was refused.
    EXPECT_EQ(importer.run(read.header, none, choice).status, ImportResult::NothingToImport);
    for (const char* t : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblVoucher"})
        EXPECT_EQ(count(t), 0) << t;
}

TEST_P(PurchaseImportTest, ReadingsWithoutLinesOrWithFaultsLeaveNothingToImport)
{
    auto w = readWindow(importtest::sampleInvoice());
    auto* grid = w->findChild<QTableWidget*>("msg");
    auto* import = w->findChild<QPushButton*>("CmdImport");
    ASSERT_TRUE(import->isEnabled());

    // No line: one empty grid row; the button stays as it was.
    importtest::Cells none = importtest::sampleInvoice();
    // Only the names are cleared; a row without a name does not count as a line, whatever its code
    // cell holds. Such a reading still succeeds, unlike the faulty file further down.
    for (const char* cell : {"B12", "B13", "B14"}) importtest::set(none, cell, "");
    ASSERT_TRUE(importtest::writeXlsx(tmp->filePath("none.xlsx"), none));
    EXPECT_TRUE(w->readFile(tmp->filePath("none.xlsx")));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(import->isEnabled());
    prompts->expect("There are no lines to import. Please read an invoice first.", ui::Ok);
    w->CmdImport_Click();

    // A fault: reported once; nothing of the file stays on view.
    importtest::Cells bad = importtest::sampleInvoice();
    importtest::set(bad, "D14", "99/99");
    ASSERT_TRUE(importtest::writeXlsx(tmp->filePath("bad.xlsx"), bad));
    prompts->expect("Line 3 (row 14, DOLO 650): the Expiry \"99/99\"", ui::Ok);
    EXPECT_FALSE(w->readFile(tmp->filePath("bad.xlsx")));
    EXPECT_EQ(grid->rowCount(), 1);
    // The button was enabled before this reading, so the fault has to switch it off; otherwise a
    // press could act on an invoice no longer on view.
    EXPECT_FALSE(import->isEnabled());
    EXPECT_EQ(w->findChild<QLabel*>("lblInvNo")->text(), "");
    EXPECT_EQ(count("tblPurchase"), 0);
}

TEST_P(PurchaseImportTest, RegisteredForTheDispatcherKey)
{
    purchase::registerWindows();
    ASSERT_TRUE(shell::hasWindow("frmExcelTempl"));
    const shell::DispatchRow* row = shell::findKey("PurchaseImport");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->target, "frmExcelTempl");
    EXPECT_EQ(row->mode, 5);   // opened under the right to open "Purchase"
    EXPECT_EQ(row->caption, "Purchase");
    shell::WindowRequest req;
    req.key = "PurchaseImport";
    // The window is built through the registered factory with no parent, so the test owns it and
    // the unique_ptr deletes it.
    std::unique_ptr<QWidget> opened((*shell::windowFactory("frmExcelTempl"))(req, nullptr));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "Purchase Invoice Excel Import");
    EXPECT_EQ(opened->findChild<QComboBox*>("cboFormatName")->currentText(), "<New>");
    // Without a saved template the file dialog does not open.
    prompts->expect("Please choose a valid Excel format", ui::Ok);
    // The cast relies on the factory making a frmExcelTempl under this name. The prompt has to
    // come before the file dialog, which would wait for a user and hold up the test run.
    static_cast<frmExcelTempl*>(opened.get())->cmdBrowse_Click();
}

} // namespace

// TEST_P bodies do not run until their suite is instantiated, so the fixture has to be named here
// for the tests above to take part.
VARNOK_DB_TEST(PurchaseImportTest);
