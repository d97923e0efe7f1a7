// Saving a sales bill: the checks, the bill tables, the stock going out and
// the ledger postings, all in one transaction.

#include "support/DbDatesTest.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesCreditNotes.h"
#include "sales/SalesSaveFixture.h"

using namespace sales;

namespace {
class SalesSaveTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addItem(2, "B2");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        addBatch(2, 2, "B", QDate(2027, 6, 30), 3);
    }
    // The postings of a bill as "Dr>Cr:amount", in order.
    QStringList postings(const QString& kind, qint64 invId)
    {
        QStringList out;
        for (const auto& r : db.rows("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE TrType = ? AND RefNo = ? "
                                     "AND AmountD <> 0 ORDER BY MainID",
                                     {kind, invId}))
            out << QString("%1>%2:%3").arg(db::toInt(r[0])).arg(db::toInt(r[1])).arg(db::toDouble(r[2]));
        return out;
    }
};
} // namespace

TEST_P(SalesSaveTest, PostingsByKindPaymentAndTax)
{
    struct Case {
        QString kind; int mop; qint64 party; TaxMode mode; double cgst, fc; QString creditNote;
        QStringList expected; int stockRows;
    };
    // The credit the credit notes below draw on.
    putCreditNote(200, 77, 1000);
    // 2 x 100: without tax 200; with 6 + 6 % GST and 1 % flood cess tax 24 + 2.
    const std::vector<Case> cases = {
        {"SalesCash", 0, 100, TaxMode::GST, 0, 0, "", {"3>1:200"}, 1},
        {"SalesCredit", 1, 200, TaxMode::GST, 6, 1, "", {"200>1:200", "200>35:26"}, 1},
        {"Sales", 1, 200, TaxMode::VAT, 6, 0, "", {"200>1:200", "200>36:24"}, 1},
        {"Sales", 0, 200, TaxMode::GST, 0, 0, "10", {"3>1:200", "200>3:10"}, 1},
        // Against a credit bill the party's credit balance already stands in its ledger.
        {"Sales", 1, 200, TaxMode::GST, 0, 0, "10", {"200>1:200"}, 1},
        {"Estimate", 0, 100, TaxMode::GST, 6, 0, "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.expected.join(",").toStdString());
        SalesBillHeader h = header(c.kind, c.mop, c.party);
        h.taxMode = c.mode;
        h.creditNote = c.creditNote.toDouble();
        MemoryLineTable t(1);
        addLine(t, {.qty = 2, .rate = 100, .cgst = c.cgst, .sgst = c.cgst, .fc = c.fc});
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        EXPECT_EQ(postings(c.kind, h.invId), c.expected);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = ? AND RefId = ?", {c.kind, h.invId}),
                  c.stockRows);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {h.invId}), 1);
        const auto s = db.rows("SELECT VchType, MOP, LedgerId, TaxType, BillAmt, DebitNoteAmt, GSTType FROM tblSales "
                               "WHERE InvId = ?", {h.invId});
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(db::toText(s[0][0]), c.kind);
        EXPECT_EQ(db::toText(s[0][1]), c.mop ? "Credit" : "Cash");
        EXPECT_EQ(db::toInt(s[0][2]), c.party);
        EXPECT_EQ(db::toText(s[0][3]), taxModeText(c.mode));
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

TEST_P(SalesSaveTest, StockGoesOutWithFreeGoodsAndEmptyDatesStayEmpty)
{
    const double before = qoh(2, "B");
    prompts->expect("Negative stock", ui::Yes);
    const qint64 id = saveNew("Sales", 0, 100, {{.itemId = 2, .code = "B2", .batch = "B", .qty = 5, .free = 1,
                                                  .qoh = 100, .expiry = ""}});
    ASSERT_GT(id, 0);
    const auto h = db.rows("SELECT QtyOut, FreeQtyOut FROM tblStockHistory WHERE VchType = 'Sales' AND RefId = ?", {id});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][0]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][1]), 1);
    EXPECT_DOUBLE_EQ(qoh(2, "B"), before - 6);
    const auto l = db.rows("SELECT expiry, MfgDate, Qty, FREE FROM tblSalesItem WHERE InvID = ?", {id});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_TRUE(l[0][0].isNull());
    EXPECT_TRUE(l[0][1].isNull());
    EXPECT_DOUBLE_EQ(db::toDouble(l[0][2]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(l[0][3]), 1);
    // An estimate writes only its bill rows.
    const int vouchers = count("SELECT COUNT(*) FROM tblVoucher"), history = count("SELECT COUNT(*) FROM tblStockHistory");
    const qint64 est = saveNew("Estimate", 0, 100, {{.qty = 2}});
    ASSERT_GT(est, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), vouchers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory"), history);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {est}), 1);
}

// The checks and the save read the lines once while they stand; a line the
// window changes in between (a rate taken down to the MRP after the checks)
// is saved as it then stands.
TEST_P(SalesSaveTest, ALineChangedAfterTheChecksIsSavedAsItThenStands)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed after the checks" : "unchanged");
        SalesBillHeader h = header("Sales", 0, 100);
        MemoryLineTable t(1);
        addLine(t, {.qty = 2, .rate = 100});
        SalesBillSave s(db, h, t, calc);
        ASSERT_TRUE(s.check()) << prompts->last().toStdString();
        if (changed) {
            t.setCell(1, ColRate, "90");
            s.recalc();
        }
        ASSERT_TRUE(s.save()) << prompts->last().toStdString();
        const auto l = db.rows("SELECT Rate, Qty FROM tblSalesItem WHERE InvID = ?", {h.invId});
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(l[0][0]), changed ? 90 : 100);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {h.invId})),
                         changed ? 180 : 200);
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

TEST_P(SalesSaveTest, ChecksThatStopOrQuestionTheSave)
{
    struct Case {
        QString name; int mop; qint64 party; LineSpec line; QString prompt; int answer; bool saved;
    };
    const std::vector<Case> cases = {
        {"credit without party", 1, 100, {}, "Please select a party for the credit sale", ui::Ok, false},
        {"zero rate, No", 0, 100, {.rate = 0}, "The Item A seems to be Zero Rate. Do you want to Save ", ui::No, false},
        {"negative stock, No", 0, 100, {.itemId = 2, .code = "B2", .batch = "B", .qty = 4, .qoh = 3},
         "The Item [ B2 ] seems to be billed on Negative stock.\n Are you sure to proceed ", ui::No, false},
        {"negative stock, Yes", 0, 100, {.itemId = 2, .code = "B2", .batch = "B", .qty = 4, .qoh = 3},
         "billed on Negative stock", ui::Yes, true},
        {"exactly the stock", 0, 100, {.qty = 3, .qoh = 3}, "", 0, true},
        // The loss check reads the net rate: 50 less 20 % is 40 a unit, below the purchase rate 45.
        {"loss after discount", 0, 100, {.rate = 50, .prate = 45, .discPer = 20},
         "The Item [ A ] seems to be billed on loss.\n Are you sure to proceed ", ui::No, false},
        {"purchase rate above rate, below MRP", 0, 100, {.rate = 50, .prate = 60, .mrp = 112},
         "billed on loss", ui::No, false},
        {"no loss", 0, 100, {.rate = 50, .prate = 45}, "", 0, true},
        {"without batch", 0, 100, {.batch = ""}, "The Item A seems to be invalid. Do you want to remove the item and Save again",
         ui::No, false},
        {"without MRP", 0, 100, {.mrp = 0}, "seems to be invalid", ui::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompts->clear();
        if (!c.prompt.isEmpty()) prompts->expect(c.prompt, c.answer);
        const int before = count("SELECT COUNT(*) FROM tblSales");
        SalesBillHeader h = header("Sales", c.mop, c.party);
        MemoryLineTable t(1);
        addLine(t, c.line);
        EXPECT_EQ(saveBill(h, t), c.saved) << prompts->last().toStdString();
        prompts->verifyAllShown();
        if (c.prompt.size() > 30) {
            EXPECT_TRUE(prompts->texts().contains(c.prompt));
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), before + (c.saved ? 1 : 0));
    }
}

// Driven without a window the checks ask and show nothing: each question comes
// back with its key, in the order the window asks them; checked again with the
// keys answered Yes the bill saves, and a No (the caller stopping) stores
// nothing and keeps the lines.
TEST_P(SalesSaveTest, ChecksReturnTheirQuestionsWithoutShowingThem)
{
    struct Asked { QString key; QString text; int defaultButton; };
    struct Case {
        QString name; std::vector<LineSpec> lines; std::vector<Asked> questions;
        bool saved; QString notice = {}; bool incomplete = false;
    };
    const QString zero = "The Item A seems to be Zero Rate. Do you want to Save ";
    const QString lossA = "The Item [ A ] seems to be billed on loss.\n Are you sure to proceed ";
    const QString negativeB2 = "The Item [ B2 ] seems to be billed on Negative stock.\n Are you sure to proceed ";
    const LineSpec shortB2{.itemId = 2, .code = "B2", .batch = "B", .qty = 4, .qoh = 3};
    const std::vector<Case> cases = {
        // Without a price the line also sells below its purchase rate.
        {"zero rate", {{.rate = 0}, {}}, {{"zero:1", zero, ui::No}, {"loss:1", lossA, 0}}, true},
        {"loss", {{.rate = 50, .prate = 60}}, {{"loss:1", lossA, 0}}, true},
        {"negative stock", {shortB2}, {{"negative:1", negativeB2, ui::No}}, true},
        // The lines are asked about from the last one up.
        {"loss and negative stock", {{.rate = 50, .prate = 60}, shortB2},
         {{"negative:2", negativeB2, ui::No}, {"loss:1", lossA, 0}}, true},
        // Yes removes the invalid line and stops the save.
        {"invalid item", {{.mrp = 0}},
         {{"invalid:1", "The Item A seems to be invalid. Do you want to remove the item and Save again", 0}}, false},
        {"general customer's incomplete bill", {{}}, {}, true, "Genereal customers can't keep incomplete Bills.", true},
    };
    prompts->setStrict(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        for (const bool answerYes : {false, true}) {
            SCOPED_TRACE(answerYes ? "Yes" : "No");
            const int before = count("SELECT COUNT(*) FROM tblSales");
            SalesBillHeader h = header();
            h.completed = !c.incomplete;
            MemoryLineTable t(1);
            for (const LineSpec& l : c.lines) addLine(t, l);
            const int rows = t.rowCount();
            SalesBillSave s(db, h, t, calc);
            document::Answers yes;
            SalesBillSave::CheckOutcome out;
            for (size_t k = 0;; ++k) {
                out = s.tryCheck(yes);
                EXPECT_EQ(out.notice.message, k == 0 ? c.notice : QString());
                if (!out.question) break;
                ASSERT_LT(k, c.questions.size()) << out.question->text.toStdString();
                EXPECT_EQ(out.question->key, c.questions[k].key);
                EXPECT_EQ(out.question->text, c.questions[k].text);
                EXPECT_EQ(out.question->buttons, ui::YesNo);
                EXPECT_EQ(out.question->icon, ui::Icon::Question);
                EXPECT_EQ(out.question->defaultButton, c.questions[k].defaultButton);
                EXPECT_FALSE(out.saved);
                EXPECT_EQ(s.focus(), SalesBillSave::Focus::Grid);
                if (!answerYes) break;
                yes.insert(out.question->key, {ui::Yes, {}});
            }
            EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
            if (!answerYes && !c.questions.empty()) {
                // The first question answered No: nothing stored, the lines kept.
                EXPECT_EQ(out.question->key, c.questions.front().key);
                EXPECT_EQ(t.rowCount(), rows);
                EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), before);
                continue;
            }
            EXPECT_EQ(out.saved, c.saved);
            if (!c.saved) {
                EXPECT_TRUE(out.refusal.message.isEmpty());
                EXPECT_EQ(s.focus(), SalesBillSave::Focus::ItemEditor);
                EXPECT_EQ(t.rowCount(), rows - 1);
                EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), before);
                continue;
            }
            EXPECT_FALSE(s.store().has_value());
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), before + 1);
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {h.invId}), int(c.lines.size()));
            EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        }
    }
    // A refusal comes back with its message and focus, shown by nobody.
    SalesBillHeader h = header("Sales", 1, 100);
    MemoryLineTable t(1);
    addLine(t, {});
    SalesBillSave s(db, h, t, calc);
    const SalesBillSave::CheckOutcome out = s.tryCheck();
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.question.has_value());
    EXPECT_EQ(out.refusal.message, "Please select a party for the credit sale");
    EXPECT_EQ(out.refusal.icon, ui::Icon::Information);
    EXPECT_EQ(s.focus(), SalesBillSave::Focus::Party);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// Every kind is checked under its own name: new bills (mode 1) and re-saves
// (mode 2) of a group denied them are refused with the check's message.
TEST_P(SalesSaveTest, RightsAreCheckedForEveryKindNewAndEdit)
{
    struct Case { QString denied; bool edit; QString message; };
    const std::vector<Case> cases = {
        {"ÜNEWÜ", false, "User Permission denied for Creating New."},
        {"ÜEDITÜ", true, "User Permission denied for Updation."},
    };
    for (const QString kind : {"Sales", "SalesCash", "SalesCredit", "PettySales", "Estimate"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((kind + " " + c.denied).toStdString());
            prompts->clear();
            gLogin().gAccessLevel = c.denied;
            SalesBillHeader h = header(kind, 0, 100);
            h.editMode = c.edit;
            MemoryLineTable t(1);
            addLine(t, {});
            SalesBillSave save(db, h, t, calc);
            EXPECT_FALSE(save.check());
            EXPECT_EQ(prompts->texts(), QStringList{c.message});
        }
        // A group denied the kind by name.
        prompts->clear();
        gLogin().gAccessLevel = "Ü" + kind + "Ü";
        SalesBillHeader h = header(kind, 0, 100);
        MemoryLineTable t(1);
        addLine(t, {});
        EXPECT_FALSE(saveBill(h, t)) << kind.toStdString();
        EXPECT_EQ(prompts->texts(), QStringList{"User Permission denied for all Activities."});
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    // Without those denials the cash kind saves.
    gLogin().gAccessLevel = "ÜSALESÜ";
    prompts->clear();
    EXPECT_GT(saveNew("SalesCash", 0, 100, {LineSpec{}}), 0) << prompts->last().toStdString();
}

// A cash discount above the bill would save a bill below zero: refused.
TEST_P(SalesSaveTest, CashDiscountAboveTheBillIsRefused)
{
    struct Case { QString cashDisc; bool saved; };
    for (const Case& c : {Case{"151", false}, Case{"100", true}}) {
        SCOPED_TRACE(c.cashDisc.toStdString());
        prompts->clear();
        SalesBillHeader h = header("Sales", 0, 100);
        h.cashDisc = c.cashDisc.toDouble();
        MemoryLineTable t(1);
        addLine(t, {});   // 100.00
        EXPECT_EQ(saveBill(h, t), c.saved);
        EXPECT_EQ(prompts->texts(), c.saved ? QStringList()
                                            : QStringList{"The cash discount is more than the bill. Please correct it."});
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales")), 0);
}

TEST_P(SalesSaveTest, GeneralCustomerBillIsCompletedAndBlankLinesGo)
{
    SalesBillHeader h = header();
    h.completed = false;
    MemoryLineTable t(1);
    addLine(t, {.qty = 1});
    t.addRow();   // an all-empty line in the middle
    addLine(t, {.qty = 2});
    prompts->expect("Genereal customers can't keep incomplete Bills.");
    ASSERT_TRUE(saveBill(h, t));
    EXPECT_EQ(db::toInt(db.scalar("SELECT blnPetty FROM tblSales WHERE InvId = ?", {h.invId})), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {h.invId}), 2);

    // A real customer's bill may stay incomplete.
    SalesBillHeader p = header("Sales", 1, 200);
    p.completed = false;
    MemoryLineTable t2(1);
    addLine(t2, {.qty = 1});
    prompts->clear();
    ASSERT_TRUE(saveBill(p, t2));
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_EQ(db::toInt(db.scalar("SELECT blnPetty FROM tblSales WHERE InvId = ?", {p.invId})), 0);
}

TEST_P(SalesSaveTest, NumbersOfNewBills)
{
    // The first bill of a kind keeps the typed number; later ones take prefix and sequence.
    SalesBillHeader first = header();
    first.vchNo = "100";
    MemoryLineTable t(1);
    addLine(t, {});
    ASSERT_TRUE(saveBill(first, t));
    EXPECT_EQ(first.vchNo, "100");
    EXPECT_EQ(db::toInt(db.scalar("SELECT AutoNum FROM tblSales WHERE InvId = ?", {first.invId})), 100);
    SalesBillHeader next = header();
    next.prefix = "S/";
    next.vchNo = "7";
    MemoryLineTable t2(1);
    addLine(t2, {});
    ASSERT_TRUE(saveBill(next, t2));
    EXPECT_EQ(next.vchNo, "S/101");
    EXPECT_EQ(next.invId, first.invId + 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT AutoNum FROM tblSales WHERE InvId = ?", {next.invId})), 101);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(SalesSaveTest, DuplicateIdKeepsTheBillAndTheNextSaveSucceeds)
{
    SalesBillHeader h = header();
    MemoryLineTable t(1);
    addLine(t, {.qty = 2});
    SalesBillSave s(db, h, t, calc);
    // Another workstation's bill takes the id between the look-up and the insert.
    s.afterIds = [this](qint64 id) {
        db.exec("INSERT INTO tblSales (InvId, InvNo, VchType) VALUES (?, 'X', 'Sales')", {id});
    };
    ASSERT_TRUE(s.check());
    const qint64 proposed = h.invId;
    EXPECT_FALSE(s.save());
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_TRUE(prompts->last().endsWith("\nDatabase server is busy. Please save again to  proceed"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'"), 0);
    EXPECT_EQ(h.invId, proposed + 1);
    EXPECT_EQ(t.rowCount(), 3);   // the line is still there
    s.afterIds = nullptr;
    ASSERT_TRUE(s.save());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A save without a person (an import, a repair): the posting's problem comes
// back as the refusal, and nothing is shown.
TEST_P(SalesSaveTest, APostingProblemIsAnsweredNotShown)
{
    SalesBillHeader h = header();
    MemoryLineTable t(1);
    addLine(t, {.qty = 2});
    addLine(t, {.batch = "  "});
    recalcBill(h, t, calc);
    SalesBillSave s(db, h, t, calc);
    prompts->clear();
    const std::optional<document::Refusal> r = s.store();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "Batch\nFailed to update stock. Plz contact vendor before proceeding");
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), 0);
}

TEST_P(SalesSaveTest, AStockLineThatCannotBePostedRollsTheWholeSaveBack)
{
    SalesBillHeader h = header();
    MemoryLineTable t(1);
    addLine(t, {.qty = 2});
    addLine(t, {.batch = "  "});   // refused by the stock posting
    recalcBill(h, t, calc);
    SalesBillSave s(db, h, t, calc);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(prompts->wasShown("Batch"));
    EXPECT_TRUE(prompts->wasShown("Failed to update stock. Plz contact vendor before proceeding"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'"), 0);
}

// A long bill is written several lines a statement: every line is stored once,
// in its order, with its own figures, and saved again the same way.
TEST_P(SalesSaveTest, EveryLineOfALongBillIsStoredOnceWithItsOwnFigures)
{
    const int n = 75;
    SalesBillHeader h = header();
    MemoryLineTable t(1);
    for (int i = 0; i < n; ++i)
        addLine(t, {.qty = double(1 + i % 4), .rate = 100.0 + i, .qoh = 1000, .expiry = i % 2 ? "" : "30/Jun/27"});
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    auto stored = [&] {
        return db.rows("SELECT slno, Qty, Rate, expiry, Amount, Batch FROM tblSalesItem WHERE InvID = ? ORDER BY slno",
                       {h.invId});
    };
    auto expectLines = [&](double firstQty) {
        const auto rows = stored();
        ASSERT_EQ(int(rows.size()), n);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const double qty = i == 0 ? firstQty : double(1 + i % 4);
            EXPECT_EQ(db::toInt(rows[size_t(i)][0]), i + 1);
            EXPECT_DOUBLE_EQ(db::toDouble(rows[size_t(i)][1]), qty);
            EXPECT_DOUBLE_EQ(db::toDouble(rows[size_t(i)][2]), 100.0 + i);
            EXPECT_EQ(rows[size_t(i)][3].isNull(), i % 2 == 1);
            if (i % 2 == 0) {
                EXPECT_EQ(db::toDate(rows[size_t(i)][3]), QDate(2027, 6, 30));
            }
            EXPECT_NEAR(db::toDouble(rows[size_t(i)][4]), qty * (100.0 + i), 1e-6);
            EXPECT_EQ(db::toText(rows[size_t(i)][5]), "B1");
        }
    };
    expectLines(1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND RefId = ?", {h.invId}), n);

    // Reopened, its first line changed and saved again.
    MemoryLineTable back(1);
    LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
    ASSERT_TRUE(b.found);
    ASSERT_EQ(back.rowCount(), n + 2);
    b.h.editMode = true;
    back.setCell(1, ColQty, "7");
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    expectLines(7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem"), n);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A walk-in bill corrected to a buyer with GSTIN is stored in the B2B section
// at its re-save; taken back to a walk-in bill, in B2CS again.
TEST_P(SalesSaveTest, ResaveStoresTheSectionOfTheCorrectedBill)
{
    SalesBillHeader h = header("Sales", 0, 100);
    MemoryLineTable t(1);
    addLine(t, {});
    ASSERT_TRUE(saveBill(h, t));
    auto section = [&] { return db::toText(db.scalar("SELECT GSTType FROM tblSales WHERE InvId = ?", {h.invId})); };
    EXPECT_EQ(section(), "GSTR1 B2CS");
    {
        // Five characters are no GSTIN: refused, the stored bill unchanged.
        MemoryLineTable back(1);
        LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
        b.h.editMode = true;
        b.h.partyGstin = "URP00";
        EXPECT_FALSE(saveBill(b.h, back));
        EXPECT_EQ(prompts->texts(), QStringList{"The GSTIN URP00 is not valid."});
        EXPECT_EQ(section(), "GSTR1 B2CS");
        prompts->clear();
    }
    for (const auto& [gstin, expected] : {std::pair<QString, QString>{"32AAACR5055K1ZG", "GSTR1 B2B"},
                                          std::pair<QString, QString>{"", "GSTR1 B2CS"}}) {
        SCOPED_TRACE(gstin.toStdString());
        MemoryLineTable back(1);
        LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
        ASSERT_TRUE(b.found);
        b.h.editMode = true;
        b.h.partyGstin = gstin;
        ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
        EXPECT_EQ(section(), expected);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
}

TEST_P(SalesSaveTest, StoredBillLoadsWholeEvenWithoutItsItemRow)
{
    SalesBillHeader h = header("Sales", 1, 200);
    h.portCode = "INCOK1";
    h.shippingBillNo = "SB-9";
    h.shippingBillDate = "01/04/2025";
    h.narration = "by hand";
    MemoryLineTable t(1);
    addLine(t, {.qty = 2});
    addLine(t, {.itemId = 2, .code = "B2", .batch = "B", .qty = 1, .qoh = 3});
    ASSERT_TRUE(saveBill(h, t));
    db.exec("DELETE FROM tblItemMaster WHERE ItemID = 2");

    MemoryLineTable back(1);
    const LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
    ASSERT_TRUE(b.found);
    EXPECT_EQ(back.rowCount(), 4);
    EXPECT_EQ(back.itemId(2), 2);
    EXPECT_EQ(back.cell(2, ColBatch), "B");
    EXPECT_EQ(back.cell(2, ColMnfCode), "GEN");
    EXPECT_EQ(b.h.portCode, "INCOK1");
    EXPECT_EQ(b.h.shippingBillNo, "SB-9");
    EXPECT_EQ(b.h.shippingBillDate, "01/04/2025");
    EXPECT_EQ(b.h.address, "MG ROAD");
    EXPECT_EQ(b.dlNos, "DL-7");
    EXPECT_EQ(b.h.mop, 1);
    EXPECT_EQ(b.h.narration, "by hand");
    EXPECT_EQ(back.cell(1, ColExpiry), "30/Jun/27");
}

VARNOK_DB_TEST_DATES(SalesSaveTest);

// An expense is kept to the paisa, as a stock voucher keeps the expense typed
// in its box: what is stored is what the bill adds.
TEST_P(SalesSaveTest, AnExpenseIsKeptToThePaisaAsTheStockVouchersKeepIt)
{
    struct Case { double typed, kept; };
    int no = 0;
    for (const Case& c : {Case{12.345, 12.35}, Case{12.344, 12.34}, Case{0.005, 0.01}, Case{7, 7}}) {
        SCOPED_TRACE(c.typed);
        SalesBillHeader h = header("Sales", 0, 100);
        h.vchNo = QString::number(++no);
        h.otherExp = c.typed;
        MemoryLineTable t(1);
        addLine(t, {});   // 100.00
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(h.otherExp, c.kept);
        const auto r = db.rows("SELECT OtherExpense, BillAmt FROM tblSales WHERE InvId = ?", {h.invId});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), c.kept);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), 100 + c.kept);
    }
}

// What a bill sets against its amount comes from the party's credit notes that
// stand in the books: recorded with the bill, never used twice, freed again by
// a delete; the printed payable is what the books then hold.
TEST_P(SalesSaveTest, ACreditNoteIsSetAgainstOneBillOnlyAndNeverAboveTheStandingCredit)
{
    putCreditNote(200, 77, 7325.50, "CN/7");
    auto bill = [&](int mop, const QString& no, double creditNote) {
        SalesBillHeader h = header("Sales", mop, 200);
        h.vchNo = no;
        h.creditNote = creditNote;
        MemoryLineTable t(1);
        addLine(t, {.qty = 100, .rate = 100, .cgst = 6, .sgst = 6});   // 11,200.00
        prompts->clear();
        const bool saved = saveBill(h, t);
        return std::make_pair(saved, h);
    };
    const QString tooMuch = "The credit note of %1 set against this bill is more than the credit RAM MEDICALS has "
                            "standing in the books (%2: credit notes and sales returns not yet set against a bill nor "
                            "paid back to the party). Nothing was saved: set at most %2 against this bill.";
    // More than the note: refused, nothing written.
    auto [refused, r] = bill(1, "SK/1", 8000);
    EXPECT_FALSE(refused);
    EXPECT_EQ(prompts->last(), tooMuch.arg("8000.00", "7325.50"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 0);

    // The whole note on credit bill SK/2: recorded with it, and the party owes
    // what the bill prints as payable.
    auto [saved, sk2] = bill(1, "SK/2", 7325.50);
    ASSERT_TRUE(saved) << prompts->last().toStdString();
    const auto link = db.rows("SELECT InvId, NoteKind, NoteId, Amount FROM tblSalesCreditNote");
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(db::toInt(link[0][0]), sk2.invId);
    EXPECT_EQ(db::toText(link[0][1]), "CreditNote");
    EXPECT_EQ(db::toInt(link[0][2]), 77);
    EXPECT_DOUBLE_EQ(db::toDouble(link[0][3]), 7325.50);
    EXPECT_NEAR(ledgerOf(200), 11200 - 7325.50, 0.001);
    EXPECT_NEAR(ledgerOf(200), sk2.balance - sk2.creditNote, 0.001);

    // Used: the note is offered no more, and SK/11 may not set it again, on
    // credit or cash.
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 0);
    EXPECT_TRUE(partyCredit(db, 200, "Sales", 0).notes.empty());
    for (const int mop : {1, 0}) {
        auto [again, h] = bill(mop, "SK/11", 7325.50);
        EXPECT_FALSE(again);
        EXPECT_EQ(prompts->last(), tooMuch.arg("7325.50", "0.00"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);

    // SK/2 opened and saved again keeps its own credit.
    {
        MemoryLineTable t(1);
        LoadedBill b = loadBill(db, "Sales", sk2.invId, t, calc);
        ASSERT_TRUE(b.found);
        EXPECT_EQ(b.h.creditPicks, (QVector<CreditNoteRef>{{"CreditNote", 77}}));
        EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", sk2.invId).standing(), 7325.50);
        ASSERT_TRUE(saveBill(b.h, t)) << prompts->last().toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote WHERE InvId = ? AND Amount = 7325.5", {sk2.invId}), 1);
    }

    // Deleted, SK/2 gives the note back: a cash bill takes part of it, the
    // party pays the rest in cash, and its ledger keeps what is left.
    ASSERT_TRUE(DeleteEntry(db, sk2.invId, false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 0);
    auto [cash, sk3] = bill(0, "SK/3", 5000);
    ASSERT_TRUE(cash) << prompts->last().toStdString();
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 3 AND RefNo = ?",
                                       {sk3.invId})),
                sk3.balance - 5000, 0.001);
    EXPECT_NEAR(ledgerOf(200), -2325.50, 0.001);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 2325.50);
    ASSERT_EQ(partyCredit(db, 200, "Sales", 0).notes.size(), 1u);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).notes.front().left, 2325.50);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);

    // A bill stored before its credit notes were recorded with it (no link)
    // is saved again with the credit note it holds; a changed one is checked.
    db.exec("DELETE FROM tblSalesCreditNote");
    db.exec("DELETE FROM tblVoucher WHERE TrType = 'CreditNote'");
    for (const double creditNote : {5000.0, 4000.0}) {
        MemoryLineTable t(1);
        LoadedBill b = loadBill(db, "Sales", sk3.invId, t, calc);
        ASSERT_TRUE(b.h.creditPicks.isEmpty());
        b.h.creditNote = creditNote;
        prompts->clear();
        EXPECT_EQ(saveBill(b.h, t), creditNote == 5000) << prompts->last().toStdString();
    }
    EXPECT_EQ(prompts->last(), tooMuch.arg("4000.00", "0.00"));
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT DebitNoteAmt FROM tblSales WHERE InvId = ?", {sk3.invId})), 5000);
}

// Paper printed from a stored bill with unsaved changes shows only what its
// save would accept: the save's trial answers as the save itself does (a
// Credit Note figure beyond what stands refused in the save's words) and
// keeps nothing: the bill, the credit drawn, the books and the activity log
// stay as they were, whether the trial passes or not.
TEST_P(SalesSaveTest, APrintTrialAnswersAsTheSaveAndKeepsNothing)
{
    putCreditNote(200, 77, 30000, "CN/7");
    SalesBillHeader h = header("Sales", 1, 200);
    h.vchNo = "SK/7";
    h.creditNote = 25000;
    MemoryLineTable t(1);
    addLine(t, {.qty = 50, .rate = 1000, .cgst = 6, .sgst = 6});   // 56,000.00
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    auto drawn = [&] { return db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote")); };
    auto logs = [&] { return count("SELECT COUNT(*) FROM tbluserLogs"); };
    const QString stamp = storedBillStamp(db, h.invId);
    const double ledger = ledgerOf(200);
    const int logged = logs();
    const double stock = qoh(1, "B1");

    struct Case {
        double creditNote;
        bool accepted;
    };
    for (const Case c : {Case{40000, false}, Case{28000, true}}) {
        SCOPED_TRACE(c.creditNote);
        MemoryLineTable back(1);
        LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
        b.h.editMode = true;
        b.h.creditNote = c.creditNote;
        back.setCell(1, ColQty, "49");
        prompts->clear();
        SalesBillSave trial(db, b.h, back, calc);
        ASSERT_TRUE(trial.check()) << prompts->last().toStdString();
        const std::optional<document::Refusal> printed = trial.checkForPrint();
        EXPECT_EQ(printed.has_value(), !c.accepted);
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        EXPECT_EQ(storedBillStamp(db, h.invId), stamp);
        EXPECT_DOUBLE_EQ(drawn(), 25000);
        EXPECT_NEAR(ledgerOf(200), ledger, 0.001);
        EXPECT_DOUBLE_EQ(qoh(1, "B1"), stock);
        EXPECT_EQ(logs(), logged);
        // The save itself answers alike.
        MemoryLineTable same(1);
        LoadedBill again = loadBill(db, "Sales", h.invId, same, calc);
        again.h.editMode = true;
        again.h.creditNote = c.creditNote;
        same.setCell(1, ColQty, "49");
        SalesBillSave save(db, again.h, same, calc);
        ASSERT_TRUE(save.check());
        if (c.accepted) continue;
        const std::optional<document::Refusal> saved = save.store();
        ASSERT_TRUE(saved.has_value());
        ASSERT_TRUE(printed.has_value());
        EXPECT_FALSE(printed->message.isEmpty());
        EXPECT_EQ(printed->message, saved->message);
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

namespace {

// The party's credit and what stands of it, as an accountant reads the books
// after each step: the party's ledger is what his credit bills leave him to
// pay less the credit still standing for later bills.
struct CreditBooks {
    double ledger = 0;     // the party's ledger, debit less credit
    double standing = 0;   // credit a new bill may still draw
    double drawn = 0;      // what the bills recorded as drawn
    double cash = 0;       // what the cash ledger took, debit less credit
};

} // namespace

// A bill draws on the party's credit at most what it charges: a figure above
// the bill is refused at the store with nothing written, on credit as on
// cash (a sales bill never pays cash out of the drawer); the whole bill is
// drawn, and the payable is then nothing.
TEST_P(SalesSaveTest, ACreditNoteAboveTheBillIsRefusedAndTheWholeBillMayBeDrawn)
{
    putCreditNote(200, 77, 20000, "CN/7");
    auto books = [&] {
        CreditBooks b;
        b.ledger = ledgerOf(200);
        b.standing = partyCredit(db, 200, "Sales", 0).standing();
        b.drawn = db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote"));
        b.cash = ledgerOf(3);
        return b;
    };
    struct Case {
        const char* name;
        int mop;
        LineSpec line;
        double typed, bill;
    };
    const std::vector<Case> cases = {
        {"credit bill of 672.00 with 784.00 typed", 1, {.qty = 6, .rate = 100, .cgst = 6, .sgst = 6}, 784, 672},
        {"1,000.00 on a credit bill of 336.00", 1, {.qty = 3, .rate = 100, .cgst = 6, .sgst = 6}, 1000, 336},
        {"10,000.00 on a credit bill of 2,550.00", 1, {.qty = 1, .rate = 2550}, 10000, 2550},
        {"cash bill of 70.00 with 500.00 typed", 0, {.qty = 1, .rate = 70}, 500, 70},
        {"a paisa above a cash bill of 336.00", 0, {.qty = 3, .rate = 100, .cgst = 6, .sgst = 6}, 336.01, 336},
    };
    int bills = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CreditBooks before = books();
        SalesBillHeader h = header("Sales", c.mop, 200);
        h.vchNo = QString::number(++bills);
        h.creditNote = c.typed;
        MemoryLineTable t(1);
        addLine(t, c.line);
        SalesBillSave s(db, h, t, calc);
        ASSERT_TRUE(s.check()) << prompts->last().toStdString();
        ASSERT_DOUBLE_EQ(h.balance, c.bill);
        const std::optional<document::Refusal> refused = s.store();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message, creditAboveBillRefusal(c.typed, c.bill));
        EXPECT_EQ(refused->focus, int(SalesBillSave::Focus::CreditNote));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills - 1);
        const CreditBooks after = books();
        EXPECT_DOUBLE_EQ(after.ledger, before.ledger);
        EXPECT_DOUBLE_EQ(after.standing, before.standing);
        EXPECT_DOUBLE_EQ(after.drawn, before.drawn);
        EXPECT_DOUBLE_EQ(after.cash, before.cash);

        // The whole bill drawn: saved, nothing left to pay, the cash untouched
        // and exactly the bill taken from the credit.
        h.creditNote = c.bill;
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        const CreditBooks saved = books();
        EXPECT_NEAR(saved.standing, before.standing - c.bill, 0.001);
        EXPECT_NEAR(saved.drawn, before.drawn + c.bill, 0.001);
        EXPECT_NEAR(saved.cash, before.cash, 0.001);
        EXPECT_NEAR(saved.ledger, before.ledger + c.bill, 0.001);
        EXPECT_NEAR(saved.standing + saved.drawn, 20000, 0.001);
        EXPECT_NEAR(saved.ledger, -saved.standing, 0.001);
    }
    EXPECT_EQ(creditAboveBillRefusal(784, 672),
              "The credit note of 784.00 set against this bill is more than the bill amount (672.00). Nothing was "
              "saved: set at most 672.00 against this bill; the rest of the party's credit stays standing for his "
              "later bills.");
    EXPECT_EQ(creditAboveBillRefusal(672, 672), "");
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A stored bill cut below the credit note it drew is refused until the draw
// is lowered with it; lowered, what the bill no longer draws stands again for
// the party. Reopened, the bill shows what it draws now. On credit and cash.
TEST_P(SalesSaveTest, ABillCutBelowItsCreditNoteLowersTheDrawAndStrandsNoCredit)
{
    for (const int mop : {1, 0}) {
        SCOPED_TRACE(mop ? "credit" : "cash");
        db.exec("DELETE FROM tblSalesCreditNote");
        db.exec("DELETE FROM tblVoucher WHERE DrLID = 200 OR CrLID = 200");
        putCreditNote(200, 77, 500, "CN/7");
        SalesBillHeader h = header("Sales", mop, 200);
        h.vchNo = mop ? "SK/1" : "SK/2";
        h.creditNote = 200;
        MemoryLineTable t(1);
        addLine(t, {.qty = 3, .rate = 100, .cgst = 6, .sgst = 6});   // 336.00
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        // The party pays 136.00 for the bill; 300.00 of the note stands.
        const double owes = mop ? 136 : 0;
        EXPECT_NEAR(ledgerOf(200), owes - 300, 0.001);
        EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 300);

        MemoryLineTable cut(1);
        LoadedBill b = loadBill(db, "Sales", h.invId, cut, calc);
        ASSERT_TRUE(b.found);
        EXPECT_DOUBLE_EQ(b.h.creditNote, 200);
        cut.setCell(1, ColQty, "1");   // 112.00
        prompts->clear();
        EXPECT_FALSE(saveBill(b.h, cut));
        EXPECT_EQ(prompts->last(), creditAboveBillRefusal(200, 112));
        // Nothing changed: the bill, its draw and the books are as they were.
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {h.invId})), 336);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE InvId = ?", {h.invId})),
                         200);
        EXPECT_NEAR(ledgerOf(200), owes - 300, 0.001);

        b.h.creditNote = 112;
        ASSERT_TRUE(saveBill(b.h, cut)) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE InvId = ?", {h.invId})),
                         112);
        EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 388);
        // Nothing to pay for the bill; the 388.00 left of the note is the party's.
        EXPECT_NEAR(ledgerOf(200), -388, 0.001);
        if (!mop) {
            EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 3 AND "
                                               "RefNo = ? AND TrType = 'Sales'",
                                               {h.invId})),
                        0, 0.001);
        }

        MemoryLineTable again(1);
        LoadedBill r = loadBill(db, "Sales", h.invId, again, calc);
        EXPECT_DOUBLE_EQ(r.h.creditNote, 112);
        EXPECT_EQ(r.h.creditPicks, (QVector<CreditNoteRef>{{"CreditNote", 77}}));
        ASSERT_TRUE(DeleteEntry(db, h.invId, false));
        EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 500);
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// 3,000.00 of a 7,325.50 note set against a credit bill of 79,544.00: the
// party pays 76,544.00 for the bill, and the 4,325.50 left of the note stands
// for later bills (the ledger: 76,544.00 less the 4,325.50). The customer
// buys more on credit: the rest still stands, the first bill saves again
// unchanged with its own draw, and a cash bill draws the rest.
TEST_P(SalesSaveTest, ACreditNoteUsedInPartLeavesTheRestStandingAndDrawable)
{
    putCreditNote(200, 77, 7325.50, "CN/7");
    auto bill = [&](int mop, const QString& no, const LineSpec& line, double creditNote) {
        SalesBillHeader h = header("Sales", mop, 200);
        h.vchNo = no;
        h.creditNote = creditNote;
        MemoryLineTable t(1);
        addLine(t, line);
        prompts->clear();
        const bool saved = saveBill(h, t);
        return std::make_pair(saved, h);
    };
    auto standing = [&](qint64 invId = 0) { return partyCredit(db, 200, "Sales", invId).standing(); };

    auto [saved1, first] = bill(1, "SK/1", {.qty = 4, .rate = 19886}, 3000);
    ASSERT_TRUE(saved1) << prompts->last().toStdString();
    ASSERT_DOUBLE_EQ(first.balance, 79544);
    EXPECT_DOUBLE_EQ(standing(), 4325.50);
    ASSERT_EQ(partyCredit(db, 200, "Sales", 0).notes.size(), 1u);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).notes.front().left, 4325.50);
    EXPECT_NEAR(ledgerOf(200), 76544 - 4325.50, 0.001);

    // More on credit, nothing drawn: the rest of the note still stands.
    auto [saved2, second] = bill(1, "SK/2", {.qty = 100, .rate = 100, .cgst = 6, .sgst = 6}, 0);
    ASSERT_TRUE(saved2) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(standing(), 4325.50);
    EXPECT_NEAR(ledgerOf(200), 76544 + 11200 - 4325.50, 0.001);

    // The first bill saved again unchanged: its own 3,000.00 stands for it.
    {
        MemoryLineTable t(1);
        LoadedBill b = loadBill(db, "Sales", first.invId, t, calc);
        ASSERT_TRUE(b.found);
        EXPECT_DOUBLE_EQ(standing(first.invId), 7325.50);
        prompts->clear();
        ASSERT_TRUE(saveBill(b.h, t)) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE InvId = ?",
                                                {first.invId})),
                         3000);
        // More than its own draw and the rest together is refused.
        b.h.creditNote = 7400;
        EXPECT_FALSE(saveBill(b.h, t));
        EXPECT_EQ(prompts->last(), creditAboveStandingText(7400, "RAM MEDICALS", 7325.50));
    }
    EXPECT_DOUBLE_EQ(standing(), 4325.50);

    // A cash bill draws the rest: the drawer takes only what is left to pay.
    auto [saved3, third] = bill(0, "SK/3", {.qty = 50, .rate = 100}, 4325.50);
    ASSERT_TRUE(saved3) << prompts->last().toStdString();
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 3 AND RefNo = ? "
                                       "AND TrType = 'Sales'",
                                       {third.invId})),
                5000 - 4325.50, 0.001);
    EXPECT_DOUBLE_EQ(standing(), 0);
    // Nothing stands now: the ledger is what the two credit bills leave to pay.
    EXPECT_NEAR(ledgerOf(200), (79544 - 3000) + 11200, 0.001);
    auto [again, refused] = bill(1, "SK/4", {.qty = 1, .rate = 100}, 1);
    EXPECT_FALSE(again);
    EXPECT_EQ(prompts->last(), creditAboveStandingText(1, "RAM MEDICALS", 0));
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// Credit paid back to the party (a payment out of the cash) has used the
// note: what stands is what is left after it, whatever he bought on credit.
TEST_P(SalesSaveTest, CreditPaidBackToThePartyNoLongerStands)
{
    putCreditNote(200, 77, 1000, "CN/7");
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
            "Optional) VALUES (900, 1, 'Payment', ?, 200, 3, 400, 0, 5, 'P/5', 0), "
            "(900, 1, 'Payment', ?, 3, 200, 0, 400, 5, 'P/5', 0)",
            {QDate(2025, 4, 2), QDate(2025, 4, 2)});
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 600);
    const qint64 onCredit = saveNew("Sales", 1, 200, {{.qty = 20, .rate = 100}});
    ASSERT_GT(onCredit, 0);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 600);
    // Its opening debt from before the books does not use it either.
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
            "Optional) VALUES (901, 1, 'Opening', ?, 200, 0, 5000, 0, 200, 'Opening', 0)",
            {QDate(2025, 4, 1)});
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 600);
}
