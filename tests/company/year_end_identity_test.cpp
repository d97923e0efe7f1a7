// The two years matched by the lasting identity of their ledgers, items,
// batches and cheques: a ledger, batch or cheque changed in either year after
// the roll-over is carried onto itself, once; names and group only for what
// was made after it, never across groups; the new year's own opening stock
// stays; and a carried pending cheque shows where the year's own do.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/Numbers.h"
#include "core/schema/Schema.h"
#include "masters/items/ItemMaster.h"
#include "masters/parties/CustomerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "purchase/PurchaseStore.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "stock/OpeningStock.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/MergeRecords.h"
#include "vouchers/VoucherStore.h"

#include <functional>
#include <map>

using namespace company;

class YearEndIdentityTest : public YearEndTestBase {
protected:
    const QDate yearStart{2024, 4, 1}, yearEnd{2025, 3, 31}, newStart{2025, 4, 1};

    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped())
            return;
        gLogin().gFyStartDate = yearStart;
        gLogin().gAccessLevel.clear();
        gSettings().gAmtFormat = "#0.00";
        gSettings().gStateCode = 32;
        gSettings().gBlnMfgDate = false;
    }

    static void post(const db::Database& on, const QDate& d, const QString& kind, qint64 dr, qint64 cr, double amount,
                     qint64 ref)
    {
        db::Transaction t(on);
        mdlAccounts::PostVoucher(on, kind, d, dr, cr, QString::number(ref), amount, ref, 0, QString::number(ref), "",
                                 0);
        t.commit();
    }
    static void sell(const db::Database& on, const QDate& d, qint64 ref, qint64 item, const QString& batch, double qty,
                     const QString& kind = "Sales", int mode = mdlStock::StockOut)
    {
        db::Transaction t(on);
        mdlStock::StockLine l;
        l.ItemID = qint32(item);
        l.Batch = batch;
        l.Qty = qty;
        l.PRate = 20;
        l.SRate = 22;
        l.MRP = 24;
        ASSERT_TRUE(mdlStock::UpdateStock(on, kind, mode, ref, {}, l, d, true));
        t.commit();
    }
    // A ledger saved through the ledger window's store; returns its id.
    static qint64 newLedger(const db::Database& on, const QString& alias, bool supplier, const QDate& fyStart)
    {
        masters::LedgerRow r;
        r.name = r.alias = alias;
        r.groupName = supplier ? "SUPPLIER" : "CUSTOMER";
        r.accountGroupId = supplier ? 11 : 10;
        r.type = supplier ? "Cr" : "Dr";
        QString focus;
        EXPECT_TRUE(masters::storeLedger(on, r, false, fyStart, &focus)) << alias.toStdString();
        return r.id;
    }
    static void rename(const db::Database& on, qint64 lid, const QString& name, const QString& alias,
                       const QDate& fyStart)
    {
        masters::LedgerRow r;
        ASSERT_TRUE(masters::readLedger(on, lid, &r));
        if (!name.isEmpty())
            r.name = name;
        r.alias = alias;
        QString focus;
        ASSERT_TRUE(masters::storeLedger(on, r, true, fyStart, &focus)) << alias.toStdString();
    }
    // A receipt from `party` into the bank by cheque, through the voucher store.
    static qint64 chequeReceipt(const db::Database& on, const QDate& d, qint64 party, double amount,
                                const QString& chequeNo)
    {
        gLogin().gUserName = "ADMIN";
        gLogin().gAppDate = d;
        vouchers::VoucherStore store(on, 32);
        vouchers::AccountsVoucher v;
        v.kind = "Receipt";
        v.vchNo = QString::number(store.nextAutoNum("Receipt") + 500);
        v.startingNumber = 500;
        v.vchDate = d;
        v.drCr = "Dr";
        v.salesManId = 0;
        v.headerLedger = 4;
        v.headerText = "BANK";
        v.chequeNo = chequeNo;
        v.chequeStatus = "Pending";
        v.lines.push_back({party, db::toText(on.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {party})),
                           amount});
        const vouchers::SaveResult saved = store.save(v);
        EXPECT_TRUE(saved.saved) << saved.refusal.message.toStdString();
        return v.vchId;
    }
    // A stored receipt changed as the voucher window changes it, on the working date `d`.
    static void changeVoucher(const db::Database& on, qint64 id, const QDate& d,
                              const std::function<void(vouchers::AccountsVoucher&)>& change)
    {
        gLogin().gAppDate = d;
        vouchers::VoucherStore store(on, 32);
        auto v = store.load(id);
        ASSERT_TRUE(v.has_value());
        v->salesManId = 0;
        change(*v);
        const vouchers::SaveResult saved = store.save(*v);
        ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    }
    static stock::OpeningLine openingLine(qint64 item, const QString& batch, double qty)
    {
        stock::OpeningLine l;
        l.itemId = item;
        l.set(stock::OColItem, "Item " + QString::number(item));
        l.set(stock::OColBatch, batch);
        l.set(stock::OColExpiry, "30/Jun/27");
        l.set(stock::OColRack, "R1");
        l.set(stock::OColPack, "1");
        l.set(stock::OColSRInc, "NO");
        l.set(stock::OColPRate, "10");
        l.set(stock::OColPtr, "11");
        l.set(stock::OColSRate, "15");
        l.set(stock::OColMrp, "20");
        stock::openingTyped(l, stock::OColQty, QString::number(qty), "#0.00");
        return l;
    }
    static purchase::PurchaseLine purchaseLine(qint64 item, const QString& batch, double qty)
    {
        purchase::PurchaseLine l;
        l.itemId = item;
        l.nameText = "Item " + QString::number(item);
        l.batch = batch;
        l.expiry = "30/Jun/27";
        l.mfgDate = "01/Jan/25";
        l.qty = qty;
        l.prate = 20;
        l.mrp = 40;
        l.ptr = 24;
        l.srate = 30;
        return l;
    }
    yearend::Result carry()
    {
        yearend::Options o;
        o.periodDate = yearEnd;
        return yearend::carryForward(nd, dbName, o);
    }
    // The ledgers of a company by their lasting identity.
    static std::map<QString, std::vector<qint64>> ledgersByGuid(const db::Database& on)
    {
        std::map<QString, std::vector<qint64>> m;
        for (const db::Row& r : on.rows("SELECT RowGuid, LID FROM tblLedger ORDER BY LID"))
            m[db::toText(r[0])].push_back(db::toInt(r[1]));
        return m;
    }
    // An item's code changed as the item window changes it.
    static void recode(const db::Database& on, qint64 item, const QString& code)
    {
        auto rec = masters::itemmaster::load(on, item);
        ASSERT_TRUE(rec.has_value());
        rec->itemCode = code;
        masters::itemmaster::save(on, *rec, true);
    }
    static std::pair<qint64, double> openingOf(const db::Database& on, qint64 lid)
    {
        const db::Row r = on.rows("SELECT COUNT(*), SUM(AmountD - AmountC) FROM tblVoucher WHERE TrType = 'Opening' "
                                  "AND DrLID = ? AND Optional = 0",
                                  {lid})
                              .at(0);
        return {db::toInt(r[0]), Numbers::RoundHalfUp(db::toDouble(r[1]), 2)};
    }
    static std::map<QString, double> pendingCheques(const db::Database& on)
    {
        std::map<QString, double> m;
        for (const db::Row& r : on.rows("SELECT n.ChequeNo, SUM(v.AmountD) FROM tblNotes n JOIN tblVoucher v ON "
                                        "v.TrType = n.VchType AND v.RefNo = n.VchId AND v.Optional <> 0 AND v.DrLID = "
                                        "n.DrLid GROUP BY n.ChequeNo"))
            m[db::toText(r[0])] = Numbers::RoundHalfUp(db::toDouble(r[1]), 2);
        return m;
    }
    // Every balance-sheet ledger of the old year (but the profit and loss
    // ledger, which takes the year's result as well): its closing balance.
    std::map<qint64, double> oldClosings()
    {
        std::map<qint64, double> m;
        for (const db::Row& r : db.rows("SELECT l.LID, COALESCE((SELECT SUM(v.AmountD - v.AmountC) FROM tblVoucher v "
                                        "WHERE v.DrLID = l.LID AND v.Optional = 0), 0) FROM tblLedger l JOIN "
                                        "tblAccountGroup a ON a.AccountGroupID = l.AccountGroupID WHERE a.Nature IN "
                                        "('Current Asset', 'Fixed Asset', 'Current Liability', 'LongTerm Liability', "
                                        "'Capital') AND l.LID NOT IN (0, 30)"))
            m[db::toInt(r[0])] = Numbers::RoundHalfUp(db::toDouble(r[1]), 2);
        return m;
    }
    QString guidOf(const db::Database& on, const QString& table, const QString& key, qint64 id)
    {
        return db::toText(on.scalar("SELECT RowGuid FROM " + table + " WHERE " + key + " = ?", {id}));
    }

    // A customer saved with its opening balance through the ledger store.
    static qint64 ledgerWithOpening(const db::Database& on, const QString& alias, double opening, const QDate& fyStart,
                                    qint64 id = 0)
    {
        masters::LedgerRow r;
        if (id > 0) {
            EXPECT_TRUE(masters::readLedger(on, id, &r));
        }
        r.name = r.alias = alias;
        r.groupName = "CUSTOMER";
        r.accountGroupId = 10;
        r.type = opening < 0 ? "Cr" : "Dr";
        r.opBalance = std::abs(opening);
        QString focus;
        EXPECT_TRUE(masters::storeLedger(on, r, id > 0, fyStart, &focus)) << alias.toStdString();
        return r.id;
    }
    // The acceptance after each carry: every batch here opens at the old
    // year's closing by identity (no other stock but `ownHere`, the stock the
    // new year typed or moved itself), none negative, no identity twice; every
    // old balance-sheet ledger opens at its closing on the ledger holding its
    // identity, and a ledger the old year no longer holds at nothing.
    // A record's identity as the new year holds it: the one a merge there
    // folded it into.
    QString mergedHere(const QString& table, QString guid)
    {
        for (int round = 0; round < 8; ++round) {
            const QVariant into = nd.scalar("SELECT IntoGuid FROM tblMergedRecord WHERE TableName = ? AND FromGuid = ?",
                                            {table, guid});
            if (!into.isValid() || into.isNull())
                break;
            guid = db::toText(into);
        }
        return guid;
    }
    // Each batch's stock (the new year's: its opening stock) by its lasting
    // identity as the new year holds it (the old year's batches folded as
    // merges here folded them).
    std::map<QString, double> stockByBatch(const db::Database& on, std::map<QString, int>* rows = nullptr)
    {
        std::map<QString, double> m;
        const QString opening = &on == &db ? QString() : QStringLiteral(" AND h.VchType = 'Opening Stock'");
        for (const db::Row& r : on.rows("SELECT s.RowGuid, COALESCE((SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory "
                                        "h WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch" + opening + "), 0) FROM "
                                        "tblStock s")) {
            const QString guid = &on == &db ? mergedHere("tblStock", db::toText(r[0])) : db::toText(r[0]);
            if (rows)
                ++(*rows)[guid];
            if (std::abs(db::toDouble(r[1])) > 1e-9)
                m[guid] += db::toDouble(r[1]);
        }
        return m;
    }
    void expectOpeningsAreTheOldClosings()
    {
        std::map<QString, int> rows;
        EXPECT_EQ(stockByBatch(nd, &rows), stockByBatch(db));
        for (const auto& [guid, n] : rows)
            EXPECT_EQ(n, 1) << guid.toStdString();
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStock WHERE Qty < 0")), 0);
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM (SELECT ItemID, Batch FROM tblStockHistory GROUP BY ItemID, "
                                      "Batch HAVING SUM(QtyIN - QtyOut) < 0) n")),
                  0);
        const auto here = ledgersByGuid(nd);
        std::map<qint64, double> expected;
        for (const auto& [lid, closing] : oldClosings()) {
            const auto it = here.find(mergedHere("tblLedger", guidOf(db, "tblLedger", "LID", lid)));
            ASSERT_TRUE(it != here.end()) << lid;
            expected[it->second.at(0)] += closing;
        }
        for (const auto& [lid, closing] : expected)
            EXPECT_NEAR(openingOf(nd, lid).second, closing, 0.001) << lid;
    }

    // The new year's books after a carry, as the reports show them: the
    // trial balance's two totals alike, and the first day's balance sheet
    // without a difference in the openings.
    void expectTheNewYearBalances()
    {
        reportwindow::ReportState trial;
        trial.db = nd;
        reportwindow::TrialBalance(trial, newStart.addDays(-1), yearend::yearEndOf(newStart));
        const int totals = trial.grid.lastRow() - 1;
        EXPECT_EQ(trial.grid.text(totals, 1), trial.grid.text(totals, 2));
        reportwindow::ReportState sheet;
        sheet.db = nd;
        reportwindow::BalanceSheet(sheet, newStart, yearend::yearEndOf(newStart));
        for (int row = 0; row < sheet.grid.rows(); ++row)
            EXPECT_FALSE(sheet.grid.text(row, 0).contains("Diff")) << sheet.grid.text(row, 2).toStdString();
    }
    // Each batch row of `items` here: "item/batch" with its stock.
    std::map<QString, double> batchesOf(const QString& items)
    {
        std::map<QString, double> m;
        for (const db::Row& row : nd.rows("SELECT ItemID, Batch, Qty FROM tblStock WHERE ItemID IN (" + items + ")"))
            m[db::toText(row[0]) + "/" + db::toText(row[1])] += db::toDouble(row[2]);
        return m;
    }
    double balanceHere(qint64 lid)
    {
        return Numbers::RoundHalfUp(
            db::toDouble(nd.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = ? AND Optional = 0",
                                   {lid})),
            2);
    }
    void merge(const db::Database& on, const QString& kind, qint64 from, qint64 into)
    {
        gLogin().gBlnAdmin = true;
        prompts->expect(kind == "Items" ? "You opted to merge the Items" : "You opted to merge the Ledger", ui::Yes);
        ASSERT_TRUE(vouchers::MergeRecords(on, kind, from, into));
    }

    db::Database nd;
};

// The acceptance of the carry: renames in both years, a customer corrected in
// the customer window, an old-year supplier and a new-year customer of one
// alias, opening stock typed in the new year, a batch corrected in its
// purchase bill after 5 of it went out in the new year, cheques collected,
// redated and renumbered; three carries with old-year changes between. After
// each, every old ledger opens here at its own closing balance, once; nothing
// lands on a ledger of another group; the new year's opening stock stays; the
// corrected batch is carried onto itself, also once its item's code changed in
// either year; each cheque is pending once at most
// and never where it was collected; the late cheque shows in its party's
// statement and in the outstanding.
TEST_P(YearEndIdentityTest, EachRecordIsCarriedOntoItselfWhateverEitherYearChanged)
{
    // The old year.
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES "
            "(203, 'C203', 'C203', 'CUSTOMER', 10), (204, 'C204', 'C204', 'CUSTOMER', 10), "
            "(206, 'C206', 'C206', 'CUSTOMER', 10), (207, 'C207', 'C207', 'CUSTOMER', 10), "
            "(5001, 'Supplier A', 'Supplier A', 'SUPPLIER', 11)");
    post(db, QDate(2024, 6, 1), "SalesCredit", 203, 1, 2552, 1);
    post(db, QDate(2024, 6, 2), "SalesCredit", 204, 1, 861, 2);
    post(db, QDate(2024, 6, 3), "SalesCredit", 206, 1, 1949, 3);
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 6000, 4);
    addItem(8);
    gLogin().gAppDate = QDate(2025, 3, 10);
    purchase::PurchaseStore purchases(db, purchase::CalcSettings{2, 32});
    purchase::PurchaseBill bill;
    bill.invNo = "SUP/1";
    bill.invDate = bill.stockDate = QDate(2025, 3, 10);
    bill.mop = "Credit";
    bill.party = "Supplier A";
    bill.ledgerId = 5001;
    bill.stateId = 32;
    bill.lines = {purchaseLine(8, "P8-11Y", 30)};
    ASSERT_TRUE(purchases.save(bill).saved) << prompts->last().toStdString();
    const qint64 stockRow = db::toInt(db.scalar("SELECT StockId FROM tblStock WHERE ItemID = 8"));
    const qint64 chequeA = chequeReceipt(db, QDate(2025, 3, 25), 203, 1500, "CHA");
    const qint64 chequeB = chequeReceipt(db, QDate(2025, 3, 26), 204, 700, "CHB");

    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);

    // The new year: C203's alias changed, a customer of its own whose alias
    // the old year's new supplier will share, opening stock typed for a new
    // item and a new batch, 5 of the purchased batch sold, cheque A collected.
    rename(nd, 203, {}, "C203 NEW", newStart);
    const qint64 dupCustomer = newLedger(nd, "DUP", false, newStart);
    post(nd, QDate(2025, 4, 3), "SalesCredit", dupCustomer, 1, 400, 50);
    const qint64 newItem = 9;
    nd.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (?, 'NEW9', 'New item', "
            "5, 10, 8)",
            {newItem});
    qint64 typedOpening = 0;
    {
        stock::OpeningVoucher v;
        v.vchNo = "7";
        v.vchDate = newStart;
        v.lines = {openingLine(newItem, "N1", 30), openingLine(8, "P8-NEW", 10)};
        ASSERT_TRUE(stock::OpeningStockStore(nd, false).save(v).saved) << prompts->last().toStdString();
        typedOpening = v.vchId;
    }
    sell(nd, QDate(2025, 4, 5), 60, 8, "P8-11Y", 5);
    changeVoucher(nd, chequeA, QDate(2025, 4, 12), [](vouchers::AccountsVoucher& v) { v.chequeStatus = "Collected"; });

    // The old year goes on: renames, the customer window's correction, a new
    // supplier of the new customer's alias, a late customer paying by cheque,
    // the batch corrected in its bill, cheque A redated.
    rename(db, 204, {}, "C204 X", yearStart);
    rename(db, 206, "C206 RENAMED", "C206 R", yearStart);
    {
        masters::LedgerRow c;
        ASSERT_TRUE(masters::readLedger(db, 207, &c));
        masters::CustomerInput in;
        in.id = "207";
        in.code = c.name;
        in.name = "C207 KUMAR";
        in.opBalance = "0";
        in.stamp = c.stamp;
        ASSERT_TRUE(masters::CustomerLogic(db).save(in, true).saved) << prompts->last().toStdString();
    }
    const qint64 dupSupplier = newLedger(db, "DUP", true, yearStart);
    post(db, QDate(2025, 3, 30), "Purchase", 2, dupSupplier, 3000, 70);
    const qint64 late = newLedger(db, "C209", false, yearStart);
    chequeReceipt(db, QDate(2025, 3, 31), late, 800, "CHC");
    {
        gLogin().gAppDate = QDate(2025, 3, 31);
        auto again = purchases.load(bill.invId);
        ASSERT_TRUE(again.has_value());
        again->lines[0].batch = "P8-11Z";
        ASSERT_TRUE(purchases.save(*again).saved) << prompts->last().toStdString();
    }
    // Corrected in its bill, the batch is the same batch under its new text.
    EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tblStock WHERE StockId = ?", {stockRow})), "P8-11Z");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = 8")), 1);
    const QString chequeAGuid = guidOf(db, "tblNotes", "VchId", chequeA);
    changeVoucher(db, chequeA, QDate(2025, 3, 31), [](vouchers::AccountsVoucher& v) { v.vchDate = QDate(2025, 3, 27); });
    EXPECT_EQ(guidOf(db, "tblNotes", "VchId", chequeA), chequeAGuid);

    const qint64 ledgersAtFirst = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            // Told of the supplier, the user gives him an alias of his own;
            // cheque B is redated, renumbered and its voucher numbered anew,
            // C204 renamed again.
            rename(db, dupSupplier, {}, "DUP SUPPLIES", yearStart);
            changeVoucher(db, chequeB, QDate(2025, 3, 31), [](vouchers::AccountsVoucher& v) {
                v.chequeNo = "CHB2";
                v.vchNo = "B77";
                v.vchDate = QDate(2025, 3, 28);
            });
            rename(db, 204, {}, "C204 Y", yearStart);
            recode(db, 8, "IT8-OLD");
        }
        if (round == 3) {
            rename(db, 206, "C206 AGAIN", "C206 A", yearStart);
            post(db, QDate(2025, 3, 31), "SalesCredit", 203, 1, 100, 80);
            recode(nd, 8, "IT8-NEW");
        }
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        // The supplier and the new customer: listed until they differ, and no
        // balance of the one on the other.
        EXPECT_EQ(c.carried.contains("DUP ("), round == 1)
            << c.carried.toStdString();
        EXPECT_EQ(openingOf(nd, dupCustomer), std::make_pair(qint64(0), 0.0));

        // Every old ledger opens here at its own closing balance, once, on
        // the one ledger holding its identity.
        const auto here = ledgersByGuid(nd);
        for (const auto& [lid, closing] : oldClosings()) {
            if (round == 1 && lid == dupSupplier)
                continue;
            const QString guid = guidOf(db, "tblLedger", "LID", lid);
            const auto it = here.find(guid);
            ASSERT_TRUE(it != here.end()) << lid;
            ASSERT_EQ(it->second.size(), 1u) << lid;
            if (closing != 0) {
                EXPECT_EQ(openingOf(nd, it->second[0]), std::make_pair(qint64(1), closing)) << lid;
            } else {
                EXPECT_EQ(openingOf(nd, it->second[0]).second, 0) << lid;
            }
        }
        EXPECT_EQ(here.at(guidOf(db, "tblLedger", "LID", 203)), std::vector<qint64>{203});
        // No ledger twice: the late customer made here, the supplier too from
        // the second carry.
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), ledgersAtFirst + (round == 1 ? 1 : 2));
        EXPECT_EQ(db::toText(nd.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 203")), "C203 NEW");

        // The stock: the corrected batch is itself here, under its new text,
        // 30 in and 5 out; the new year's typed openings stay.
        std::map<QString, double> batches;
        for (const db::Row& row : nd.rows("SELECT ItemID, Batch, Qty FROM tblStock WHERE ItemID IN (8, 9)"))
            batches[db::toText(row[0]) + "/" + db::toText(row[1])] = db::toDouble(row[2]);
        EXPECT_EQ(batches, (std::map<QString, double>{{"8/P8-11Z", 25}, {"8/P8-NEW", 10}, {"9/N1", 30}}));
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStock WHERE Qty < 0")), 0);
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE Batch = 'P8-11Y'")), 0);
        EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = 8 AND "
                                                "Batch = 'P8-11Z'")),
                         25);

        // The cheques: A collected here is pending nowhere and credits C203
        // once; B pending once as the old year has it now; C carried.
        EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{round == 1 ? "CHB" : "CHB2", 700}, {"CHC", 800}}));
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(DISTINCT VchId) FROM tblNotes WHERE ChequeNo IN ('CHB', 'CHB2')")),
                  1);
        if (round > 1) {
            EXPECT_EQ(db::toText(nd.scalar("SELECT MIN(VchNo) FROM tblNotes WHERE ChequeNo = 'CHB2'")), "B77");
        }
        EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(AmountC) FROM tblVoucher WHERE DrLID = 203 AND TrType = "
                                                "'Receipt' AND Optional = 0")),
                         1500);
    }

    // The first day's balance sheet: no difference in the openings but the
    // stock typed in the new year, and none once that is deleted.
    const auto differences = [&] {
        reportwindow::ReportState sheet;
        sheet.db = nd;
        reportwindow::BalanceSheet(sheet, newStart, yearend::yearEndOf(newStart));
        QStringList found;
        for (int row = 0; row < sheet.grid.rows(); ++row)
            if (sheet.grid.text(row, 0).contains("Diff"))
                found << sheet.grid.text(row, 2);
        return found;
    };
    EXPECT_EQ(differences(), QStringList{"400.00"});
    {
        stock::OpeningStockStore store(nd, false);
        const auto typed = store.load(typedOpening);
        ASSERT_TRUE(typed.has_value());
        ASSERT_FALSE(store.tryDelete(*typed).has_value());
    }
    EXPECT_EQ(differences(), QStringList{});

    // The late customer's cheque, his only entry here, in his statement and
    // in the bill-wise outstanding.
    const qint64 lateHere = ledgersByGuid(nd).at(guidOf(db, "tblLedger", "LID", late)).at(0);
    reportwindow::ReportState statement;
    statement.db = nd;
    QString alias;
    reportwindow::FillLedger(statement, lateHere, newStart, yearend::yearEndOf(newStart), alias, false);
    QString uncleared;
    for (int row = 0; row < statement.grid.rows(); ++row)
        if (statement.grid.text(row, 1) == "Total Uncleared Balance")
            uncleared = statement.grid.text(row, 7);
    EXPECT_EQ(uncleared, "800.00");
    reportwindow::ReportState outstanding;
    outstanding.db = nd;
    reportwindow::FillOutstanding(outstanding, 0, QDate(2025, 4, 30), {}, 0, {}, false, nullptr, 0);
    QString shown;
    for (int row = 0; row < outstanding.grid.rows(); ++row) {
        if (outstanding.grid.text(row, 0).startsWith("C209("))
            shown = outstanding.grid.text(row, 7);
    }
    EXPECT_EQ(shown, "Cheque Pending:800.00");
    nd.close();
}

// An old-year ledger whose name here belongs to a ledger of another group is
// listed and nothing is carried for it; one of the same group made apart in
// the two years is the same ledger (and keeps the old year's identity from
// then on, so a later rename there does not part them).
TEST_P(YearEndIdentityTest, NamesMatchOnlyWithinTheGroupAndOnlyWhatNoIdentityClaims)
{
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    struct Case {
        const char* alias;
        bool oldSupplier, newSupplier;
        double oldBalance;    // debit less credit in the old year
        bool carried;
    };
    const Case cases[] = {
        {"SAME GROUP", false, false, 900, true},
        {"SUPPLIER THERE", true, false, -3000, false},
        {"CUSTOMER THERE", false, true, 1200, false},
    };
    std::map<QString, qint64> here;
    qint64 ref = 100;
    for (const Case& c : cases) {
        const qint64 old = newLedger(db, c.alias, c.oldSupplier, yearStart);
        if (c.oldBalance > 0)
            post(db, QDate(2025, 3, 30), "SalesCredit", old, 1, c.oldBalance, ++ref);
        else
            post(db, QDate(2025, 3, 30), "Purchase", 2, old, -c.oldBalance, ++ref);
        here[c.alias] = newLedger(nd, c.alias, c.newSupplier, newStart);
    }
    const qint64 before = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));
    yearend::Options o;
    o.periodDate = yearEnd;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = yearend::carryForward(nd, dbName, o);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        for (const Case& k : cases) {
            SCOPED_TRACE(k.alias);
            EXPECT_EQ(openingOf(nd, here[k.alias]),
                      k.carried ? std::make_pair(qint64(1), k.oldBalance) : std::make_pair(qint64(0), 0.0));
            EXPECT_EQ(c.carried.contains(QString(k.alias) + " ("), !k.carried) << c.carried.toStdString();
        }
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), before);
        // Matched by name once, found by identity after a rename there.
        rename(db, db::toInt(db.scalar("SELECT LID FROM tblLedger WHERE LName = 'SAME GROUP'")), {},
               round == 0 ? "SAME GROUP RENAMED" : "SAME GROUP", yearStart);
    }
    nd.close();
}

// An older company, without lasting identities, is given them by the upkeep:
// every row of the four tables, alike in a year and its successor brought up
// apart for a record both held at the roll-over and neither changed, apart
// for records made apart; and each later insert gets one of its own.
TEST_P(YearEndIdentityTest, TheUpkeepGivesAnOlderCompanyLastingIdentities)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (203, 'C203', 'C203', "
            "'CUSTOMER', 10)");
    addItem(8);
    sell(db, QDate(2024, 6, 1), 1, 8, "B1", 4, "Purchase", mdlStock::StockIn);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    // Made apart after the roll-over: the same id, another name.
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (300, 'OLD ONE', "
            "'OLD ONE', 'SUPPLIER', 11)");
    nd.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (300, 'NEW ONE', "
            "'NEW ONE', 'CUSTOMER', 10)");
    for (const db::Database* on : {&db, &nd}) {
        for (const QString t : {"tblLedger", "tblItemMaster", "tblStock", "tblNotes"}) {
            on->exec("DROP INDEX ix_" + t.toLower() + "_rowguid");
            if (!isPg())
                on->exec("DROP TRIGGER vk_rowguid_" + t.toLower());
            on->exec("ALTER TABLE " + t + " DROP COLUMN RowGuid");
        }
        schema::UpkeepLongStage(*on);
        EXPECT_EQ(db::toInt(on->scalar("SELECT COUNT(*) FROM tblLedger WHERE RowGuid IS NULL")), 0);
        EXPECT_EQ(db::toInt(on->scalar("SELECT COUNT(*) FROM tblStock WHERE RowGuid IS NULL")), 0);
    }
    EXPECT_EQ(guidOf(db, "tblLedger", "LID", 203), guidOf(nd, "tblLedger", "LID", 203));
    EXPECT_EQ(guidOf(db, "tblItemMaster", "ItemID", 8), guidOf(nd, "tblItemMaster", "ItemID", 8));
    EXPECT_EQ(db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 8")),
              db::toText(nd.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 8")));
    EXPECT_NE(guidOf(db, "tblLedger", "LID", 300), guidOf(nd, "tblLedger", "LID", 300));
    // Rows written later, by any path, get identities of their own.
    const qint64 a = newLedger(nd, "LATER A", false, newStart);
    nd.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (900, 'LATER B', "
            "'LATER B', 'CUSTOMER', 10)");
    const QString ga = guidOf(nd, "tblLedger", "LID", a), gb = guidOf(nd, "tblLedger", "LID", 900);
    EXPECT_FALSE(ga.isEmpty());
    EXPECT_FALSE(gb.isEmpty());
    EXPECT_NE(ga, gb);
    nd.close();
}


// A ledger the roll-over brought across and the old year then deleted opens at
// nothing, and the carry names it; a batch corrected in the opening stock the
// roll-over wrote stays itself (no second batch row, no stock carried twice);
// stock typed here for a batch the old year holds is replaced, and the carry
// names it as it does a ledger's opening changed here. The roll-over and the
// carry run again after each step.
TEST_P(YearEndIdentityTest, AGoneLedgerOpensAtNothingAndACorrectedBatchStaysItself)
{
    const qint64 dup = ledgerWithOpening(db, "DUP CUSTOMER", 1234, yearStart);
    const qint64 kept = ledgerWithOpening(db, "KEPT CUSTOMER", 500, yearStart);
    addItem(25);
    addItem(26);
    sell(db, QDate(2024, 5, 1), 1, 25, "B25A", 84, "Purchase", mdlStock::StockIn);
    sell(db, QDate(2024, 5, 2), 2, 26, "B26", 40, "Purchase", mdlStock::StockIn);
    sell(db, QDate(2024, 9, 2), 3, 26, "B26", 4);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    const QString b25a = db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 25"));
    const QString b26 = db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 26"));

    // A carry right after the roll-over changes nothing and names nothing.
    auto c = carry();
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
    expectOpeningsAreTheOldClosings();

    // The new year corrects B25A to B25AX in the opening stock the roll-over
    // wrote: the same batch row under its new text.
    {
        stock::OpeningStockStore store(nd, false);
        auto v = store.load(1);
        ASSERT_TRUE(v.has_value());
        for (stock::OpeningLine& l : v->lines) {
            l.set(stock::OColExpiry, "30/Jun/27");   // the old year's stock came without one
            if (l.at(stock::OColBatch) == "B25A")
                l.set(stock::OColBatch, "B25AX");
        }
        const auto saved = store.save(*v);
        ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    }
    EXPECT_EQ(db::toText(nd.scalar("SELECT Batch FROM tblStock WHERE RowGuid = ?", {b25a})), "B25AX");
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = 25")), 1);
    c = carry();
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(Qty) FROM tblStock WHERE ItemID = 25")), 84);
    EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
    expectOpeningsAreTheOldClosings();

    // The new year types 10 more of B26 in an opening stock voucher of its own
    // and changes KEPT CUSTOMER's opening; the old year clears DUP
    // CUSTOMER's opening and deletes the ledger.
    {
        stock::OpeningVoucher v;
        v.vchNo = "7";
        v.vchDate = newStart;
        v.lines = {openingLine(26, "B26", 10)};
        ASSERT_TRUE(stock::OpeningStockStore(nd, false).save(v).saved) << prompts->last().toStdString();
    }
    ledgerWithOpening(nd, "KEPT CUSTOMER", 650, newStart, kept);
    ledgerWithOpening(db, "DUP CUSTOMER", 0, yearStart, dup);
    prompts->expect("Are you sure to delete this Ledger", ui::Yes);
    gLogin().gBlnAdmin = true;
    ASSERT_EQ(vouchers::BrowserCommands(db).deleteRecord("Ledger", dup, "DUP CUSTOMER"), vouchers::DeleteOutcome::Deleted);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        // DUP CUSTOMER opens at nothing, once told; the stock typed here and
        // KEPT CUSTOMER's opening give way to the old closings, once told.
        EXPECT_EQ(openingOf(nd, dup), std::make_pair(qint64(0), 0.0));
        EXPECT_EQ(c.carried.contains("Openings cleared, " + dbName + " no longer holds them:\nDUP CUSTOMER: "
                                     "1,234.00 Dr"),
                  round == 1)
            << c.carried.toStdString();
        EXPECT_EQ(c.carried.contains("Openings changed in this company, replaced:\nKEPT CUSTOMER: 650.00 Dr here, "
                                     "500.00 Dr carried\nIT26 B26: 46 here, 36 carried"),
                  round == 1)
            << c.carried.toStdString();
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = 26")), 1);
        EXPECT_EQ(stockByBatch(nd)[b26], 36);
        expectOpeningsAreTheOldClosings();
    }
    nd.close();
}


// Items and customers merged in the record browser, in the new year or in the
// old one: the carry follows the merge. Merged here, the old closings of both
// land on what they were merged into (the moved batch on its own row under the
// item it went to, the folded batch on the batch it went into, both customers'
// balances on the one kept); merged in the old year, the carry makes the same
// merge here first. Both items hold a batch of one text (letter case aside);
// the merged item's batch was partly sold here. The carry runs twice after the
// merge; no batch is negative or twice.
TEST_P(YearEndIdentityTest, AMergeInEitherYearIsCarriedAsAMerge)
{
    for (const bool mergedHere : {true, false}) {
        SCOPED_TRACE(mergedHere ? "merged in the new year" : "merged in the old year");
        if (!mergedHere) {
            TearDown();
            SetUp();
        }
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
                "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10)");
        post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 772, 1);
        post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
        addItem(28);
        addItem(29);
        sell(db, QDate(2024, 5, 1), 1, 28, "B28", 97, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 1), 2, 28, "BOTH", 50, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 2), 3, 29, "B29", 60, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 2), 4, 29, "both", 30, "Purchase", mdlStock::StockIn);
        const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        made << r.database;
        nd = server->open(r.database);
        // The new year sells 5 of the merged item's batches and C207 pays 500.
        sell(nd, QDate(2025, 4, 3), 70, 28, "B28", 5);
        sell(nd, QDate(2025, 4, 3), 71, 28, "BOTH", 5);
        post(nd, QDate(2025, 4, 4), "Receipt", 1, 207, 500, 72);
        const db::Database& on = mergedHere ? nd : db;
        gLogin().gBlnAdmin = true;
        prompts->expect("You opted to merge the Items", ui::Yes);
        ASSERT_TRUE(vouchers::MergeRecords(on, "Items", 28, 29));
        prompts->expect("You opted to merge the Ledger", ui::Yes);
        ASSERT_TRUE(vouchers::MergeRecords(on, "Customer", 207, 208));
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const auto c = carry();
            ASSERT_TRUE(c.ok) << c.message.toStdString();
            EXPECT_EQ(c.carried.contains("Merged here as in " + dbName + ":\nItem 28 into Item 29\nC207 into C208"),
                      !mergedHere && round == 1)
                << c.carried.toStdString();
            expectOpeningsAreTheOldClosings();
            // Everything under the item and the customer kept.
            std::map<QString, double> batches;
            for (const db::Row& row : nd.rows("SELECT ItemID, Batch, Qty FROM tblStock WHERE ItemID IN (28, 29)"))
                batches[db::toText(row[0]) + "/" + db::toText(row[1])] = db::toDouble(row[2]);
            EXPECT_EQ(batches, (std::map<QString, double>{{"29/B28", 92}, {"29/B29", 60}, {"29/both", 75}}));
            const auto balance = [&](qint64 lid) {
                return Numbers::RoundHalfUp(db::toDouble(nd.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher "
                                                                   "WHERE DrLID = ? AND Optional = 0",
                                                                   {lid})),
                                            2);
            };
            EXPECT_EQ(balance(207), 0);
            EXPECT_EQ(balance(208), 483);
            EXPECT_EQ(openingOf(nd, 208), std::make_pair(qint64(1), 983.0));
        }
        nd.close();
    }
}


// A pending cheque the roll-over carried and the new year then deleted (the
// shop booked the money afresh) is not carried again while the old year holds
// it as it was, and the carry names it; changed in the old year, it is carried
// again as it now stands.
TEST_P(YearEndIdentityTest, ACarriedChequeDeletedHereIsNotCarriedAgainWhileTheOldYearHoldsItUnchanged)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (210, 'C210', 'C210', "
            "'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 1), "SalesCredit", 210, 1, 1800, 1);
    const qint64 cheque = chequeReceipt(db, QDate(2025, 3, 28), 210, 1800, "CH18");
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{"CH18", 1800}}));
    {
        gLogin().gAppDate = QDate(2025, 4, 5);
        vouchers::VoucherStore store(nd, 32);
        const auto v = store.load(cheque);
        ASSERT_TRUE(v.has_value());
        const auto refused = store.deleteVoucher(*v);
        ASSERT_FALSE(refused.has_value()) << refused->message.toStdString();
    }
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{}));
        EXPECT_TRUE(c.carried.contains("Not carried:\nthe pending cheque CH18 of 28-Mar-2025 (Receipt "))
            << c.carried.toStdString();
        EXPECT_TRUE(c.carried.contains("): deleted in this company")) << c.carried.toStdString();
        EXPECT_TRUE(c.carried.contains("0 pending cheques")) << c.carried.toStdString();
    }
    // The old year corrects the cheque's amount: carried again as it stands.
    changeVoucher(db, cheque, QDate(2025, 3, 31), [](vouchers::AccountsVoucher& v) { v.lines[0].amount = 1700; });
    const auto c = carry();
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{"CH18", 1700}}));
    EXPECT_FALSE(c.carried.contains("CH18")) << c.carried.toStdString();
    nd.close();
}


// The same two customers and items merged in both years: the same way, or
// crossing (one way in the old year, the other way here), here before the old
// year merges them or once a carry has run between; the old year then bills
// the pair and buys more. Each carry joins the pair once, on the records this
// year kept: both closings on its customer, every batch under its item (the
// folded batch once), the pending cheque once and on that customer, nothing
// made again under the other; the books balance; a second carry changes
// nothing and tells the same.
TEST_P(YearEndIdentityTest, APairMergedInBothYearsIsJoinedOnceOnWhatThisYearKept)
{
    struct Case {
        const char* name;
        bool crossing;       // merged here the other way round
        bool carryBetween;   // a carry after the merge here, before the old year's
    };
    const Case cases[] = {{"the same way", false, false}, {"crossing", true, false},
                          {"crossing, carried between", true, true}};
    bool first = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
                "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10)");
        post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 1172, 1);
        post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
        chequeReceipt(db, QDate(2025, 3, 28), 207, 400, "CH7");
        addItem(28);
        addItem(29);
        sell(db, QDate(2024, 5, 1), 1, 28, "B28", 97, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 1), 2, 28, "BOTH", 50, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 2), 3, 29, "B29", 60, "Purchase", mdlStock::StockIn);
        sell(db, QDate(2024, 5, 2), 4, 29, "both", 30, "Purchase", mdlStock::StockIn);
        const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        made << r.database;
        nd = server->open(r.database);
        sell(nd, QDate(2025, 4, 3), 70, 28, "B28", 5);
        post(nd, QDate(2025, 4, 4), "Receipt", 1, 207, 500, 72);

        const qint64 keptCustomer = k.crossing ? 207 : 208, goneCustomer = k.crossing ? 208 : 207;
        const qint64 keptItem = k.crossing ? 28 : 29, goneItem = k.crossing ? 29 : 28;
        merge(nd, "Items", goneItem, keptItem);
        merge(nd, "Customer", goneCustomer, keptCustomer);
        if (k.carryBetween) {
            const auto c = carry();
            ASSERT_TRUE(c.ok) << c.message.toStdString();
        }
        sell(db, QDate(2025, 3, 29), 79, 28, "BOTH", 5);
        merge(db, "Items", 28, 29);
        merge(db, "Customer", 207, 208);
        post(db, QDate(2025, 3, 30), "SalesCredit", 208, 1, 100, 80);
        sell(db, QDate(2025, 3, 30), 81, 29, "B29", 10, "Purchase", mdlStock::StockIn);

        const qint64 ledgers = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));
        QString told;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const auto c = carry();
            ASSERT_TRUE(c.ok) << c.message.toStdString();
            EXPECT_EQ(openingOf(nd, keptCustomer), std::make_pair(qint64(1), 1483.0));
            EXPECT_EQ(openingOf(nd, goneCustomer), std::make_pair(qint64(0), 0.0));
            EXPECT_EQ(balanceHere(keptCustomer), 983);
            EXPECT_EQ(balanceHere(goneCustomer), 0);
            EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), ledgers);
            EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{"CH7", 400}}));
            EXPECT_EQ(db::toInt(nd.scalar("SELECT MIN(CrLid) FROM tblNotes WHERE ChequeNo = 'CH7'")), keptCustomer);
            const QString kept = QString::number(keptItem);
            EXPECT_EQ(batchesOf("28, 29"),
                      (std::map<QString, double>{{kept + "/B28", 92},
                                                 {kept + "/B29", 70},
                                                 {kept + (k.crossing ? "/BOTH" : "/both"), 75}}));
            EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
            EXPECT_FALSE(c.carried.contains("Merged")) << c.carried.toStdString();
            expectOpeningsAreTheOldClosings();
            expectTheNewYearBalances();
            if (round == 2) {
                EXPECT_EQ(c.carried, told);
            }
            told = c.carried;
        }
        nd.close();
    }
}

// A customer merged here, and one whose opening was cleared here and then
// deleted; a carry; the old year then bills both and renames the kept one,
// which the new year renamed too. The carry follows the merge here (the
// merged customer's bill lands on the one kept, nothing on him), finds the
// renamed one by identity, names no opening as changed here, and the deleted
// customer is one ledger here, never two; the books balance.
TEST_P(YearEndIdentityTest, TheCarryFollowsAMergeHereAfterTheOldYearBillsTheMergedCustomer)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
            "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10), (209, 'C209', 'C209', 'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 772, 1);
    post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
    post(db, QDate(2024, 6, 6), "SalesCredit", 209, 1, 300, 3);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    merge(nd, "Customer", 207, 208);
    ledgerWithOpening(nd, "C209", 0, newStart, 209);
    prompts->expect("Are you sure to delete this Ledger", ui::Yes);
    ASSERT_EQ(vouchers::BrowserCommands(nd).deleteRecord("Ledger", 209, "C209"), vouchers::DeleteOutcome::Deleted);
    rename(nd, 208, "C208 HERE", "C208 H", newStart);
    auto c = carry();
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const qint64 ledgers = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));

    post(db, QDate(2025, 3, 30), "SalesCredit", 207, 1, 100, 80);
    post(db, QDate(2025, 3, 30), "SalesCredit", 209, 1, 50, 81);
    rename(db, 208, "C208 THERE", "C208 T", yearStart);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(openingOf(nd, 208), std::make_pair(qint64(1), 1083.0));
        EXPECT_EQ(openingOf(nd, 207), std::make_pair(qint64(0), 0.0));
        EXPECT_EQ(db::toText(nd.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 208")), "C208 H");
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), ledgers);
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
        EXPECT_FALSE(c.carried.contains("Merged")) << c.carried.toStdString();
        // The deleted customer, whose balance the old year still holds, is
        // one ledger here (made by the first carry, never again), opening at
        // that balance.
        const auto holders = ledgersByGuid(nd)[guidOf(db, "tblLedger", "LID", 209)];
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(openingOf(nd, holders[0]), std::make_pair(qint64(1), 350.0));
        expectOpeningsAreTheOldClosings();
        expectTheNewYearBalances();
    }
    nd.close();
}

// The old year, after the roll-over, merges a customer into another and then
// deletes him, and sells out a batch the roll-over carried. The carry makes
// the merge here, opens the kept customer at both closings and the deleted
// one at nothing, the sold-out batch at nothing; told once, and the second
// carry changes nothing and tells the same; the books balance.
TEST_P(YearEndIdentityTest, AnOldYearCustomerMergedAndDeletedAndABatchSoldOutOpenAtNothing)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
            "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 772, 1);
    post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
    addItem(28);
    sell(db, QDate(2024, 5, 1), 1, 28, "B28", 97, "Purchase", mdlStock::StockIn);
    sell(db, QDate(2024, 5, 1), 2, 28, "GONE", 12, "Purchase", mdlStock::StockIn);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    post(nd, QDate(2025, 4, 4), "Receipt", 1, 207, 500, 72);

    merge(db, "Customer", 207, 208);
    prompts->expect("Are you sure to delete this Customer", ui::Yes);
    ASSERT_EQ(vouchers::BrowserCommands(db).deleteRecord("Customer", 207, "C207"), vouchers::DeleteOutcome::Deleted);
    sell(db, QDate(2025, 3, 30), 3, 28, "GONE", 12);
    const qint64 ledgers = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));
    QString told;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(c.carried.contains("Merged here as in " + dbName + ":\nC207 into C208"), round == 1)
            << c.carried.toStdString();
        EXPECT_EQ(openingOf(nd, 208), std::make_pair(qint64(1), 983.0));
        EXPECT_EQ(openingOf(nd, 207), std::make_pair(qint64(0), 0.0));
        EXPECT_EQ(balanceHere(208), 483);
        EXPECT_EQ(balanceHere(207), 0);
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), ledgers);
        EXPECT_EQ(batchesOf("28"), (std::map<QString, double>{{"28/B28", 97}, {"28/GONE", 0}}));
        expectOpeningsAreTheOldClosings();
        expectTheNewYearBalances();
        if (round == 2) {
            EXPECT_EQ(c.carried, told.replace("\nMerged here as in " + dbName + ":\nC207 into C208", ""));
        }
        told = c.carried;
    }
    nd.close();
}

// A customer and an item made apart in both years after the roll-over, of one
// name and code; the new year merges its own into a customer and an item the
// roll-over brought. The old year's are matched by name and code, and land on
// what the new year merged them into: the balance on the customer kept, the
// batch under the item kept (never on the deactivated item); the merged
// customer keeps his own identity; twice alike; the books balance.
TEST_P(YearEndIdentityTest, ARecordMatchedByNameThatWasMergedHereLandsOnWhatItWentInto)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (208, 'C208', 'C208', "
            "'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
    addItem(29);
    sell(db, QDate(2024, 5, 2), 3, 29, "B29", 60, "Purchase", mdlStock::StockIn);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    const qint64 oldNew = newLedger(db, "C210", false, yearStart);
    post(db, QDate(2025, 3, 30), "SalesCredit", oldNew, 1, 300, 5);
    const qint64 hereNew = newLedger(nd, "C210", false, newStart);
    post(nd, QDate(2025, 4, 5), "SalesCredit", hereNew, 1, 40, 6);
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (40, 'X40', 'X old', 5, "
            "10, 8)");
    sell(db, QDate(2025, 3, 30), 7, 40, "BX", 20, "Purchase", mdlStock::StockIn);
    nd.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (41, 'X40', 'X new', 5, "
            "10, 8)");
    sell(nd, QDate(2025, 4, 6), 8, 41, "BY", 7, "Purchase", mdlStock::StockIn);
    merge(nd, "Customer", hereNew, 208);
    merge(nd, "Items", 41, 29);
    const QString hereNewGuid = guidOf(nd, "tblLedger", "LID", hereNew);
    const qint64 ledgers = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(openingOf(nd, 208), std::make_pair(qint64(1), 511.0));
        EXPECT_EQ(openingOf(nd, hereNew), std::make_pair(qint64(0), 0.0));
        EXPECT_EQ(balanceHere(208), 551);
        EXPECT_EQ(guidOf(nd, "tblLedger", "LID", hereNew), hereNewGuid);
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedger")), ledgers);
        EXPECT_EQ(batchesOf("29, 40, 41"),
                  (std::map<QString, double>{{"29/B29", 60}, {"29/BX", 20}, {"29/BY", 7}}));
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
        expectTheNewYearBalances();
    }
    nd.close();
}

// A batch the roll-over carried, corrected in the new year's opening stock
// window: the carry keeps the new year's text (the old year still has the one
// carried), twice, with the stock once; once the old year corrects it in its
// own opening stock window, the carry takes that text, and a second carry
// keeps it. The item merged here meanwhile: the batch under the item kept.
TEST_P(YearEndIdentityTest, ABatchRenamedInEitherYearsOpeningStockKeepsTheTextLastGivenIt)
{
    addItem(25);
    addItem(26);
    post(db, yearStart.addDays(-1), "Opening", 0, 24, 840, 1);   // the capital the stock came with
    qint64 oldOpening = 0;
    {
        stock::OpeningVoucher v;
        v.vchNo = "1";
        v.vchDate = yearStart;
        v.lines = {openingLine(25, "B25A", 84)};
        ASSERT_TRUE(stock::OpeningStockStore(db, false).save(v).saved) << prompts->last().toStdString();
        oldOpening = v.vchId;
    }
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    const auto renameIn = [&](const db::Database& on, qint64 voucher, const QString& from, const QString& to) {
        stock::OpeningStockStore store(on, false);
        auto v = store.load(voucher);
        ASSERT_TRUE(v.has_value());
        for (stock::OpeningLine& l : v->lines) {
            l.set(stock::OColExpiry, "30/Jun/27");
            if (l.at(stock::OColBatch) == from)
                l.set(stock::OColBatch, to);
        }
        const auto saved = store.save(*v);
        ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    };
    renameIn(nd, 1, "B25A", "B25AX");
    merge(nd, "Items", 25, 26);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        if (round == 3)
            renameIn(db, oldOpening, "B25A", "B25B");
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(batchesOf("25, 26"), (std::map<QString, double>{{round < 3 ? "26/B25AX" : "26/B25B", 84}}))
            << c.carried.toStdString();
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE Batch <> ?",
                                      {round < 3 ? "B25AX" : "B25B"})),
                  0);
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
        expectOpeningsAreTheOldClosings();
        expectTheNewYearBalances();
    }
    nd.close();
}

// The old year merges a customer and an item after the roll-over. A carry of
// the ledger balances alone makes the customers' merge here and leaves the
// items and the stock as they were; a carry of the stock alone then makes the
// items' merge and leaves every ledger's opening; each names only the merge it
// made, and a carry of both after them changes nothing.
TEST_P(YearEndIdentityTest, ACarryOfOnePartMakesOnlyThatPartsMerges)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
            "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 772, 1);
    post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
    addItem(28);
    addItem(29);
    sell(db, QDate(2024, 5, 1), 1, 28, "B28", 97, "Purchase", mdlStock::StockIn);
    sell(db, QDate(2024, 5, 2), 3, 29, "B29", 60, "Purchase", mdlStock::StockIn);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    merge(db, "Items", 28, 29);
    merge(db, "Customer", 207, 208);
    const std::map<QString, double> stockBefore = batchesOf("28, 29");
    const auto openings = [&] {
        return std::vector<std::pair<qint64, double>>{openingOf(nd, 207), openingOf(nd, 208)};
    };

    yearend::Options o;
    o.periodDate = yearEnd;
    o.stock = false;
    auto c = yearend::carryForward(nd, dbName, o);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_TRUE(c.carried.contains("Merged here as in " + dbName + ":\nC207 into C208")) << c.carried.toStdString();
    EXPECT_FALSE(c.carried.contains("Item 28")) << c.carried.toStdString();
    EXPECT_EQ(openings(), (std::vector<std::pair<qint64, double>>{{0, 0.0}, {1, 983.0}}));
    EXPECT_EQ(batchesOf("28, 29"), stockBefore);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblMergedRecord WHERE TableName <> 'tblLedger'")), 0);

    o.stock = true;
    o.ledger = false;
    c = yearend::carryForward(nd, dbName, o);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_TRUE(c.carried.contains("Merged here as in " + dbName + ":\nItem 28 into Item 29")) << c.carried.toStdString();
    EXPECT_FALSE(c.carried.contains("C207")) << c.carried.toStdString();
    EXPECT_EQ(openings(), (std::vector<std::pair<qint64, double>>{{0, 0.0}, {1, 983.0}}));
    EXPECT_EQ(batchesOf("28, 29"), (std::map<QString, double>{{"29/B28", 97}, {"29/B29", 60}}));

    c = carry();
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_FALSE(c.carried.contains("Merged")) << c.carried.toStdString();
    EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
    EXPECT_EQ(openings(), (std::vector<std::pair<qint64, double>>{{0, 0.0}, {1, 983.0}}));
    expectOpeningsAreTheOldClosings();
    expectTheNewYearBalances();
    nd.close();
}

// The old year makes a customer after the roll-over and merges one the
// roll-over carried into him. The first carry makes the new customer here and
// the merge with him, at once: the new year's receipt from the merged one
// lands on him too, the words name the merge once; the books balance.
TEST_P(YearEndIdentityTest, AMergeThereIntoACustomerMadeThereIsMadeHereByTheFirstCarry)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
            "'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 772, 1);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    post(nd, QDate(2025, 4, 4), "Receipt", 1, 207, 500, 72);
    const qint64 newer = newLedger(db, "C230", false, yearStart);
    merge(db, "Customer", 207, newer);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        const auto here = ledgersByGuid(nd)[guidOf(db, "tblLedger", "LID", newer)];
        ASSERT_EQ(here.size(), 1u);
        EXPECT_EQ(openingOf(nd, here[0]), std::make_pair(qint64(1), 772.0));
        EXPECT_EQ(balanceHere(here[0]), 272);
        EXPECT_EQ(balanceHere(207), 0);
        EXPECT_EQ(c.carried.contains("1 ledgers added\n"), round == 1) << c.carried.toStdString();
        EXPECT_EQ(c.carried.contains("Merged here as in " + dbName + ":\nC207 into C230"), round == 1)
            << c.carried.toStdString();
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
        expectOpeningsAreTheOldClosings();
        expectTheNewYearBalances();
    }
    nd.close();
}

// The old year makes an item after the roll-over and merges one the roll-over
// carried into it. The carry names the item this company lacks and carries
// nothing; once the item is added here under its code, the carry makes the
// merge here too: the batch, sold from here meanwhile, is one row under the
// item kept, at its closing less the sale; named once; twice alike.
TEST_P(YearEndIdentityTest, AnItemMergedThereIntoANewItemIsMergedHereOnceThatItemIsAdded)
{
    addItem(28);
    sell(db, QDate(2024, 5, 1), 1, 28, "B28", 97, "Purchase", mdlStock::StockIn);
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    sell(nd, QDate(2025, 4, 3), 70, 28, "B28", 5);
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (40, 'X40', 'X old', 5, "
            "10, 8)");
    merge(db, "Items", 28, 40);
    auto c = carry();
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.message.contains("are not in this company: X40.")) << c.message.toStdString();
    nd.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (41, 'X40', 'X new', 5, "
            "10, 8)");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(c.carried.contains("Merged here as in " + dbName + ":\nItem 28 into X new"), round == 1)
            << c.carried.toStdString();
        EXPECT_EQ(batchesOf("28, 40, 41"), (std::map<QString, double>{{"41/B28", 92}}));
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM (SELECT RowGuid FROM tblStock GROUP BY RowGuid HAVING "
                                      "COUNT(*) > 1) d")),
                  0);
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
    }
    nd.close();
}

// The new year merges one customer into another; the old year then clears the
// opening of either and deletes him. The one kept here opens at the closing
// of the one the old year still holds, and the carry names the opening it
// cleared, once.
TEST_P(YearEndIdentityTest, ACustomerOfAPairMergedHereThatTheOldYearDeletesIsNamedAsCleared)
{
    struct Case {
        const char* name;
        qint64 deletedThere;
    };
    bool first = true;
    for (const Case& k : {Case{"the merged one deleted there", 207}, Case{"the kept one deleted there", 208}}) {
        SCOPED_TRACE(k.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        const qint64 a = ledgerWithOpening(db, "C207", 772, yearStart);
        const qint64 b = ledgerWithOpening(db, "C208", 211, yearStart);
        const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        made << r.database;
        nd = server->open(r.database);
        merge(nd, "Customer", a, b);
        const qint64 gone = k.deletedThere == 207 ? a : b;
        ledgerWithOpening(db, k.deletedThere == 207 ? "C207" : "C208", 0, yearStart, gone);
        prompts->expect("Are you sure to delete this Ledger", ui::Yes);
        ASSERT_EQ(vouchers::BrowserCommands(db).deleteRecord("Ledger", gone, "X"), vouchers::DeleteOutcome::Deleted);
        const double kept = k.deletedThere == 207 ? 211 : 772;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const auto c = carry();
            ASSERT_TRUE(c.ok) << c.message.toStdString();
            EXPECT_EQ(openingOf(nd, b), std::make_pair(qint64(1), kept));
            EXPECT_EQ(openingOf(nd, a), std::make_pair(qint64(0), 0.0));
            EXPECT_EQ(c.carried.contains("Openings cleared, " + dbName + " no longer holds them:\n" +
                                         (k.deletedThere == 207 ? "C207: 772.00 Dr" : "C208: 211.00 Dr")),
                      round == 1)
                << c.carried.toStdString();
            EXPECT_FALSE(c.carried.contains("Openings changed")) << c.carried.toStdString();
        }
        nd.close();
    }
}

// A customer with a cheque pending at the roll-over is merged into another
// here and the cheque collected here; the old year then bills him. The carry
// keeps the cheque collected (pending nowhere, credited once, on the one
// kept), and his bill lands on the one kept; twice alike.
TEST_P(YearEndIdentityTest, ACollectedChequeOfACustomerMergedHereStaysCollected)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (207, 'C207', 'C207', "
            "'CUSTOMER', 10), (208, 'C208', 'C208', 'CUSTOMER', 10)");
    post(db, QDate(2024, 6, 4), "SalesCredit", 207, 1, 1172, 1);
    post(db, QDate(2024, 6, 5), "SalesCredit", 208, 1, 211, 2);
    const qint64 cheque = chequeReceipt(db, QDate(2025, 3, 28), 207, 400, "CH7");
    const auto r = yearend::rollOver(startup, db, {newStart, "SHOP_2025"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    nd = server->open(r.database);
    merge(nd, "Customer", 207, 208);
    changeVoucher(nd, cheque, QDate(2025, 4, 12), [](vouchers::AccountsVoucher& v) { v.chequeStatus = "Collected"; });
    post(db, QDate(2025, 3, 30), "SalesCredit", 207, 1, 100, 80);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry();
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{}));
        EXPECT_EQ(openingOf(nd, 208), std::make_pair(qint64(1), 1483.0));
        EXPECT_EQ(openingOf(nd, 207), std::make_pair(qint64(0), 0.0));
        EXPECT_EQ(balanceHere(208), 1083);
        EXPECT_EQ(balanceHere(207), 0);
        EXPECT_FALSE(c.carried.contains("Openings")) << c.carried.toStdString();
        expectTheNewYearBalances();
    }
    nd.close();
}

VARNOK_DB_TEST(YearEndIdentityTest);
