// The documents printed through printed reports, read from the database as
// saved: stock vouchers, orders, the order form, notes, the purchase price
// list and the re-order list.

#include "core/Globals.h"
#include "core/shell/WindowRegistry.h"
#include "printing/report/ReportWindow.h"
#include "core/ui/Registry.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportTestHelpers.h"
#include "support/DbTest.h"
#include "support/WorkerProcess.h"

#include <QProcess>

using namespace printing::report;

// Small fixed data whose values can be checked by hand. Most tests look first at the prepared rows
// and controls, which needs no outside program, and then at the PDF text if pdftotext is
// installed.
class DocumentPrintsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road";
        // The tests write their settings under this same application name, which is where the load
        // handlers look for them.
        gLogin().gApp = "VarnokTest";
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0";
        // The names sort against the ids: 'zeta labs' is 1 and 'Alpha Pharma' is 2. A list in name
        // order can thus be told from one in id order, and the lower case shows whether names are
        // put in capitals.
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'zeta labs', 'ZL'), (2, 'Alpha Pharma', 'AP')");
        // Item 2 has a zero purchase rate and item 3 is inactive; the order form test counts on
        // item 3 being left out.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Description, Unit, mnfID, ActiveStatus, PRate, MRP) VALUES "
                "(1, 'PCM', 'paracetamol 500', 'paracetamol', '10s', 1, 1, 10, 20), "
                "(2, 'AMX', 'amoxy 250', 'amoxicillin', '10s', 2, 1, 0, 30), "
                "(3, 'OLD', 'old syrup', '', '1', 2, 0, 5, 8)");
        // Name and alias differ so that a test can see which one is printed: the documents show
        // the alias 'Ravi Medicals'.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address) VALUES (10, 'Ravi', 'Ravi Medicals', 'Market Road')");
    }

    std::unique_ptr<ReportDocument> prepare(const ReportRequest& r)
    {
        QString error;
        auto doc = prepareReport(db, r, &error);
        EXPECT_TRUE(doc) << error.toStdString();
        return doc;
    }

    // Saves voucher 7 with one line going out (5) and one coming in (3); their amounts 50 and 81
    // make the header's 131. Only item 1 in batch B1 has a purchase to be traced to, PI-9; batch
    // NEVER has none. The other expense is a parameter because a zero hides its control.
    void stockVoucher(double otherExp)
    {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, OtherDisc, Amount, TaxAmt) "
                "VALUES (7, '77', 'PurchaseReturn', ?, 10, ?, 0, 131, -1.5)", {QDate(2026, 12, 1), otherExp});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut, PRate, SRate, MRP, Amount) VALUES "
                "(7, 1, 1, 'B1', 0, 5, 10, 15, 20, 50), (7, 2, 2, 'NEVER', 3, 0, 25, 28, 30, 81)");
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'PI-9', ?, 'Purchase', 10)",
                {QDate(2026, 11, 1)});
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty, Prate, MRP) VALUES (1, 1, 1, 'B1', 10, 10, 20)");
    }
};

TEST_P(DocumentPrintsTest, ExpiredStockQuantitiesAndPurchaseInvoice)
{
    stockVoucher(0.5);
    auto doc = prepare(stockJournalRequest(db, 7, "Purchase Return"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 1u);
    // The document's data is a tree: one row for the voucher, whose first child set holds the
    // lines. The reference points into the document and is valid only while doc lives.
    const auto& lines = doc->data().rows[0].children.at(0).rows;
    ASSERT_EQ(lines.size(), 2u);
    // The balance is the quantity without its direction, so 5 out and 3 in both come out positive.
    EXPECT_DOUBLE_EQ(lines[0].value("QtyBal").toDouble(), 5);
    EXPECT_DOUBLE_EQ(lines[1].value("QtyBal").toDouble(), 3);
    EXPECT_EQ(lines[0].value("PurInvNo").toString(), "PI-9");
    // A batch that was never purchased prints "OP" in place of an invoice number.
    EXPECT_EQ(lines[1].value("PurInvNo").toString(), "OP");
    EXPECT_EQ(doc->design().name, "rptExpiredStock");
    // Other expense 0.50 prints; other discount 0 hides; tax -1.50 prints.
    EXPECT_TRUE(doc->design().control("txtOtherExp")->visible);
    EXPECT_FALSE(doc->design().control("txtOtherDisc")->visible);
    EXPECT_FALSE(doc->design().control("lblOtherDisc")->visible);
    EXPECT_TRUE(doc->design().control("txtTaxAmt")->visible);
    // A plain return and not a skip, since the checks above have already run and their result
    // should count; only the printed text needs the program.
    if (!testreport::havePdfToText()) return;
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    // A purchase return is the GST debit note.
    EXPECT_TRUE(p.contains("Debit Note"));
    // Label and value must stand on the same printed line, so a 0.50 elsewhere on the page would
    // not satisfy this.
    EXPECT_FALSE(testreport::lineWith(p, {"OtherExp:", "0.50"}).isEmpty()) << p.toStdString();
    EXPECT_TRUE(p.contains("1 of 1"));
    EXPECT_TRUE(p.contains("Ravi Medicals"));
}

TEST_P(DocumentPrintsTest, ReceiptNotePrintsItsKindAsHeading)
{
    stockVoucher(0);
    // The same voucher, saved as 'PurchaseReturn', is asked for as a receipt note. The design and
    // heading follow the kind in the request, not the saved one.
    auto doc = prepare(stockJournalRequest(db, 7, "Receipt Note"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->design().name, "rptPurchaseBill");
    EXPECT_EQ(doc->design().control("lblHeading")->caption, "Receipt Note");
    EXPECT_FALSE(doc->design().control("txtOtherExp")->visible);
    const auto& lines = doc->data().rows[0].children.at(0).rows;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value("ItemCode").toString(), "AMX") << "lines by item code";
    EXPECT_DOUBLE_EQ(lines[1].value("QTYIN").toDouble(), 5) << "quantity in plus quantity out";
    if (!testreport::havePdfToText()) return;
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    EXPECT_TRUE(p.contains("Receipt Note"));
    EXPECT_FALSE(p.contains("Purchase Return"));
}

TEST_P(DocumentPrintsTest, TaxAndLicenceLabels)
{
    // The first number is followed by a line break even when the second is empty, and only two
    // empty numbers hide the label.
    struct Case { const char* kgst; const char* cst; const char* text; bool shown; } cases[] = {
        {"K1", "", "K1\r\n", true}, {"", "", "", false}, {"K1", "C1", "K1\r\nC1", true}};
    for (const auto& c : cases) {
        // Reset for each case, so a result left over from the case before cannot pass for this
        // one.
        bool shown = false;
        EXPECT_EQ(taxLabel(c.kgst, c.cst, &shown), c.text);
        EXPECT_EQ(shown, c.shown);
    }
    ui::Registry::set("VarnokTest", "Settings", "KGST", "K1");
    ui::Registry::set("VarnokTest", "Settings", "LICENCENO", "DL-20/21");
    auto d = loadDesign("rptReturns");
    // The handler fills the labels from the settings and login values of the moment, so these must
    // be set before it runs. No saved document is needed for it.
    runLoadHandler(*d);
    EXPECT_EQ(d->control("lblTax")->caption, "K1\r\n");
    EXPECT_TRUE(d->control("lblTax")->visible);
    EXPECT_EQ(d->control("lblDlNos")->caption, "DL-20/21") << "EMAIL is empty: the licence number prints";
    EXPECT_EQ(d->control("lblTop")->caption, "Sree Medicals");
    // The address is printed in a second control of the same name, reached by index 1.
    EXPECT_EQ(d->control("lblCompanyName", 1)->caption, "MG Road");
}

TEST_P(DocumentPrintsTest, CreditNoteMarginAndTotalCaption)
{
    // The margin setting 10 becomes a left margin of 500, and no setting gives 0. The total's
    // caption changes with the company name.
    struct Case { const char* lmargin; const char* company; double left; const char* total; } cases[] = {
        {"10", "Sri Paints", 500, "TOTAL:"}, {nullptr, "Sree Medicals", 0, "Total:"}};
    for (const auto& c : cases) {
        if (c.lmargin) ui::Registry::set("VarnokTest", "Settings", "LMargin", c.lmargin);
        else ui::Registry::remove("VarnokTest", "Settings", "LMargin");
        gLogin().gCompanyName = c.company;
        auto d = loadDesign("rptCreditNote");
        runLoadHandler(*d);
        EXPECT_DOUBLE_EQ(d->leftMargin, c.left);
        EXPECT_EQ(d->control("lblGrandTotal")->caption, c.total);
        EXPECT_DOUBLE_EQ(d->topMargin, 0);
    }
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName) VALUES (11, 'Sales', 'Sales Account')");
    // Two rows with the same VchId form one note; 40 and 2.50 give the 42.50 expected in the
    // print.
    db.exec("INSERT INTO tblNotes (ID, VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, narration) VALUES "
            "(1, 3, 'CN3', ?, 11, 10, 40, 'CreditNote', 'rate difference'), (2, 3, 'CN3', ?, 11, 10, 2.5, 'CreditNote', 'rate difference')",
            {QDate(2026, 12, 2), QDate(2026, 12, 2)});
    auto doc = prepare(creditNoteRequest(3, "CreditNote", "Detail text"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 1u) << "one note, grouped";
    EXPECT_EQ(doc->data().rows[0].children[0].rows.size(), 2u);
    if (!testreport::havePdfToText()) return;
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    EXPECT_TRUE(p.contains("CREDIT NOTE"));
    EXPECT_TRUE(p.contains("42.50")) << p.toStdString();
    EXPECT_TRUE(p.contains("02-Dec-26"));
    EXPECT_FALSE(p.contains("Thank U Come Again"));
}

TEST_P(DocumentPrintsTest, OrderIsFoundUnderItsKindWithoutBlanks)
{
    // The order is saved under 'SalesOrder' and requested as "Sales Order". If the blank were not
    // dropped for the search, no row would be found, while the heading has to keep it.
    db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, Party, LedgerId, GrossAmt, BillAmount, OtherExpense, AdvanceAmt) "
            "VALUES (5, 'SO5', ?, 'SalesOrder', 'Ravi Medicals', 10, 100, 110, 10, 0)", {QDate(2026, 12, 3)});
    db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, Rate, Amount) VALUES (1, 5, 1, 10, 10, 100)");
    auto doc = prepare(orderRequest(5, "Sales Order"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 1u);
    EXPECT_EQ(doc->data().rows[0].children[0].rows.size(), 1u);
    EXPECT_EQ(doc->design().control("lblHeading")->caption, "Sales Order");
    if (!testreport::havePdfToText()) return;
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    EXPECT_FALSE(testreport::lineWith(p, {"paracetamol 500", "100.00"}).isEmpty()) << p.toStdString();
    // The order itself holds only the party's name, so the address has to come from ledger 10.
    EXPECT_TRUE(p.contains("Market Road"));
}

TEST_P(DocumentPrintsTest, OrderFormListsActiveItemsUnderManufacturersByName)
{
    auto doc = prepare(orderFormRequest());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 2u);
    // Manufacturers come in name order and capitals; by id, ZETA LABS would be first.
    EXPECT_EQ(doc->data().rows[0].value("MnfName").toString(), "ALPHA PHARMA");
    EXPECT_EQ(doc->data().rows[1].value("MnfName").toString(), "ZETA LABS");
    // Alpha Pharma has two items, but 'old syrup' is inactive, so one is left.
    const auto& alpha = doc->data().rows[0].children[0].rows;
    ASSERT_EQ(alpha.size(), 1u) << "the inactive item is left out";
    EXPECT_EQ(alpha[0].value("ItemName").toString(), "AMOXY 250");
    EXPECT_DOUBLE_EQ(doc->design().leftMargin, 800);
}

TEST_P(DocumentPrintsTest, PurchasePriceListWithAZeroRate)
{
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'P1', ?, 'Purchase', 10), "
            "(2, 'P2', ?, 'Purchase', 10)", {QDate(2026, 10, 1), QDate(2026, 11, 1)});
    // The same item bought twice, first at a rate of 0 and later at 20, both with an MRP of 30.
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty, Prate, MRP) VALUES (1, 1, 2, 'X', 10, 0, 30), "
            "(1, 2, 2, 'Y', 5, 20, 30)");
    auto doc = prepare(purchasePriceListRequest(2, "AMX"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 1u);
    // Both purchases are from one supplier and so form one group, headed by the ledger's alias and
    // address.
    EXPECT_EQ(doc->data().rows[0].value("Supplier").toString(), "Ravi Medicals, Market Road");
    const auto& lines = doc->data().rows[0].children[0].rows;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value("InvNo").toString(), "P2") << "newest first";
    // The margin is taken on the purchase rate: (30 - 20) / 20 is 50 percent. Taken on the MRP it
    // would be 33.33.
    EXPECT_DOUBLE_EQ(lines[0].value("MarginPer").toDouble(), 50);
    // With a rate of 0 that division has no result, so the value must be null and not 0.
    EXPECT_TRUE(lines[1].value("MarginPer").isNull()) << "a zero rate leaves the margin empty";
    if (!testreport::havePdfToText()) return;
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    EXPECT_TRUE(p.contains("Purchase Pricelist of AMX"));
    EXPECT_FALSE(p.contains("Sree Medicals")) << "no company name on this report";
}

TEST_P(DocumentPrintsTest, ReorderListShowsEachItemsOwnLatestPurchases)
{
    // Puts the level far above the quantities 10, 4 and 1 saved below, so stock is low for every
    // item and the period decides which ones are listed.
    db.exec("UPDATE tblItemMaster SET ROL = 100");
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, MrpValueIN, MrpValueOut) "
            "VALUES (1, ?, 'Purchase', 1, 1, 'B', 10, 0, 200, 0), (2, ?, 'Purchase', 1, 2, 'C', 4, 0, 120, 0), "
            "(3, ?, 'Purchase', 1, 3, 'D', 1, 0, 8, 0)",
            {QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2025, 1, 1)});
    // Bills P1 to P4 are for item 1 and the newest, P5, is for item 2. Taking the three latest
    // bills of all items would leave item 1 with only two, so a count of three shows that the
    // limit applies per item.
    for (int i = 1; i <= 5; ++i) {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, Party) VALUES (?, ?, ?, 'Purchase', 'Ravi')",
                {i, QString("P%1").arg(i), QDate(2026, 11, i)});
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty, Prate) VALUES (1, ?, ?, 'B', 1, 10)",
                {i, i <= 4 ? 1 : 2});
    }
    ReportRequest r;
    r.design = "rptStockReorderLastPurchase";
    // The period's first and last day, in this order.
    r.values << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    auto doc = prepare(r);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->data().rows.size(), 2u) << "item 3 has no history in the period";
    EXPECT_EQ(doc->data().rows[0].value("ItemName").toString(), "amoxy 250");
    EXPECT_EQ(doc->data().rows[0].children[0].rows.size(), 1u);
    const auto& pcm = doc->data().rows[1].children[0].rows;
    ASSERT_EQ(pcm.size(), 3u) << "the item's own three latest";
    // Newest first: P4, P3 and P2 are listed and P1 falls away.
    EXPECT_EQ(pcm[0].value("InvNo").toString(), "P4");
}

TEST_P(DocumentPrintsTest, ItemPickerOpensThePriceListThroughTheRegistry)
{
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'P1', ?, 'Purchase', 10)",
            {QDate(2026, 10, 1)});
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty, Prate, MRP) VALUES (1, 1, 1, 'X', 10, 10, 20)");
    // Emptied first, so that the factory found below can only come from registerWindows.
    shell::clearRegistry();
    registerWindows();
    // The pointer leads into the registry, so it must not be used after the registry is cleared.
    const shell::WindowFactory* f = shell::windowFactory("rptPurchasePriceList");
    ASSERT_TRUE(f);
    shell::WindowRequest req;
    req.key = "rptPurchasePriceList";
    // The request carries the item's id and the finished caption, which becomes the report's
    // heading.
    req.refId = 1;
    req.caption = "Purchase Pricelist of PCM";
    (*f)(req, nullptr);
    // The window is looked up by its key, as the test does not keep what the factory returns.
    ReportWindow* w = openReportWindow("rptPurchasePriceList");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->document().design().control("lblHeading")->caption, "Purchase Pricelist of PCM");
    EXPECT_EQ(w->document().data().rows.size(), 1u);
    // Export: each printed line's fields as a row of the workbook.
    const QString path = tmp->filePath("price.xlsx");
    EXPECT_TRUE(w->exportFile("Excel [*.xlsx]", path));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_TRUE(w->exportFile("OpenDocument [*.odt]", tmp->filePath("price.odt")));
    // The test removes the window itself, before the registry is cleared, so it does not remain
    // open for later tests.
    delete w;
    shell::clearRegistry();
}

// Another workstation saves the voucher again and again, its total and its
// lines changed together; every printout here shows one version whole: the
// total equals the sum of the printed lines.
TEST_P(DocumentPrintsTest, APrintWhileAnotherStationSavesShowsOneVersion)
{
    stockVoucher(0);
    db.exec("UPDATE tblStockJournal SET Amount = 100 WHERE VchID = 7");
    db.exec("UPDATE tblStockJournalDetail SET Amount = CASE SlNo WHEN 1 THEN 60 ELSE 40 END WHERE VchID = 7");
    // The writer runs as a separate process with its own connection and saves 400 times. The
    // SQLite folder is passed only when the database is not PostgreSQL.
    QProcess* writer = testsupport::startWorker("PrintWorker.ResaveVoucher", dbName,
                                                isPg() ? QString() : server->config().sqliteFolder(), 1, 400);
    int prints = 0;
    bool running = true;
    while (running || prints == 0) {
        auto doc = prepare(stockJournalRequest(db, 7, "Purchase Return"));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->data().rows.size(), 1u);
        const auto& head = doc->data().rows[0];
        double lines = 0;
        for (const auto& l : head.children.at(0).rows) lines += l.value("Amount").toDouble();
        // A mixed reading shows at once: the total of version 5 is 500, the lines of version 4 add
        // up to 400. The values are whole numbers, so the sums are exact.
        ASSERT_DOUBLE_EQ(head.value("Amount").toDouble(), lines) << "print " << prints;
        ++prints;
        // waitForFinished returns false both on a timeout and when the process has already ended,
        // so the state is checked too; otherwise the loop might not stop. The wait of 1 ms also
        // lets the process state be updated between prints.
        running = !writer->waitForFinished(1) && writer->state() != QProcess::NotRunning;
    }
    EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer->exitCode(), 0) << writer->readAll().toStdString();
    delete writer;
    // The last save has k = 401, so 40100 shows that the writer went through all its saves and the
    // prints did not hold any back.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblStockJournal WHERE VchID = 7")), 100.0 * 401);
}

namespace {

// The body of the writing process. It overrides TestBody directly instead of using a TEST macro,
// so it is known to the test program only through the registration below.
class PrintWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        db::Database db = testsupport::openWorkerDatabase();
        // Starts at 2 because version 1 is saved by the parent test; with 400 documents k ends at
        // 401.
        for (int k = 2; k <= testsupport::workerDocuments() + 1; ++k) {
            // The header and both lines change in one commit. With separate commits a reader could
            // rightly see a new total over old lines, and the parent's check would prove nothing.
            db::Transaction t(db);
            db.exec("UPDATE tblStockJournal SET Amount = ? WHERE VchID = 7", {100.0 * k});
            db.exec("UPDATE tblStockJournalDetail SET Amount = ? WHERE VchID = 7 AND SlNo = 1", {60.0 * k});
            db.exec("UPDATE tblStockJournalDetail SET Amount = ? WHERE VchID = 7 AND SlNo = 2", {40.0 * k});
            t.commit();
        }
    }
};

// The registration is a side effect of setting this constant at program start; its value is never
// read, hence the attribute.
[[maybe_unused]] const bool kPrintWorker =
    testsupport::registerWorker<PrintWorker>("PrintWorker", "ResaveVoucher");

} // namespace

VARNOK_DB_TEST(DocumentPrintsTest);
