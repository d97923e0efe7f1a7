// The year-end roll-over as the books see it: the new company opens with
// every balance-sheet ledger, the year's result and the uncleared cheques of
// the old one, its trial balance and balance sheet agree with the old
// company's closing figures; nothing is saved into the old year while it is
// rolled over; and a roll-over killed at any moment leaves nothing behind that
// the next one does not clear.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/document/CreditUses.h"
#include "core/AppPaths.h"
#include "core/db/LiveCopy.h"
#include "core/db/StatementCounts.h"
#include "core/Numbers.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/YearSeam.h"
#include "reportwindow/AccountsBooks.h"
#include "vouchers/VoucherStore.h"
#include "masters/parties/LedgerStore.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"
#include "core/provision/Provision.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "support/StockTotals.h"
#include "support/WorkerProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QRandomGenerator>
#include <QThread>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>

using namespace company;

TEST(YearEndDates, TheNewYearOpensAfterTheOldOneAndEndsOn31March)
{
    EXPECT_EQ(yearend::yearEndOf(QDate(2025, 4, 1)), QDate(2026, 3, 31));
    EXPECT_EQ(yearend::yearEndOf(QDate(2024, 1, 1)), QDate(2024, 12, 31));
    EXPECT_EQ(yearend::proposedPeriodDate(QDate(2026, 3, 31), QDate(2026, 12, 15)), QDate(2026, 4, 1));
    EXPECT_EQ(yearend::proposedPeriodDate(QDate(), QDate(2026, 12, 15)), QDate(2027, 4, 1));
    EXPECT_EQ(yearend::proposedPeriodDate(QDate(), QDate(2026, 3, 31)), QDate(2026, 4, 1));
}

class YearEndBooksTest : public YearEndTestBase {
protected:
    const QDate yearStart{2024, 4, 1}, yearEnd{2025, 3, 31}, newStart{2025, 4, 1};

    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped())
            return;
        gLogin().gFyStartDate = yearStart;
        gSettings().gAmtFormat = "#0.00";
    }

    void post(const QDate& d, const QString& kind, qint64 dr, qint64 cr, double amount, qint64 ref = 1,
              int optional = 0)
    {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, kind, d, dr, cr, QString::number(ref), amount, ref, 0, QString::number(ref), "",
                                 optional);
        t.commit();
    }
    void stock(const QDate& d, const QString& kind, qint64 ref, int mode, qint64 item, const QString& batch,
               double qty, double prate)
    {
        db::Transaction t(db);
        mdlStock::StockLine l;
        l.ItemID = qint32(item);
        l.Batch = batch;
        l.Qty = qty;
        l.PRate = prate;
        l.SRate = prate + 2;
        l.MRP = prate + 4;
        l.Expiry = QDate(2027, 3, 1);
        ASSERT_TRUE(mdlStock::UpdateStock(db, kind, mode, ref, {}, l, d, true));
        t.commit();
    }
    // A year of a small shop: capital and cash brought in, opening stock,
    // purchases, cash and credit sales, rent, a receipt by a cheque that is
    // not yet cleared.
    void year()
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES "
                "(200, 'C', 'C', 'CUSTOMER', 10), (201, 'S', 'S', 'SUPPLIER', 11), (202, 'RENT', 'RENT', "
                "'InDirect Expense', 9), (203, 'SHOP FITTINGS', 'SHOP FITTINGS', 'Fixed Asset', 8)");
        post(yearStart.addDays(-1), "Opening", 0, 24, 50000);      // capital
        post(yearStart.addDays(-1), "Opening", 3, 0, 30000);       // cash
        post(yearStart.addDays(-1), "Opening", 203, 0, 12000);     // fittings
        addItem(1);
        addItem(2);
        stock(yearStart.addDays(-1), "Opening Stock", 1, mdlStock::StockIn, 1, "B1", 100, 20);   // 2000
        post(QDate(2024, 5, 2), "Purchase", 2, 201, 9000, 2);
        stock(QDate(2024, 5, 2), "Purchase", 2, mdlStock::StockIn, 2, "P7", 300, 30);             // 9000
        post(QDate(2024, 6, 10), "Sales", 3, 1, 4321.5, 3);
        stock(QDate(2024, 6, 10), "Sales", 3, mdlStock::StockOut, 1, "B1", 60, 20);
        post(QDate(2024, 7, 1), "SalesCredit", 200, 1, 7000, 4);
        stock(QDate(2024, 7, 1), "SalesCredit", 4, mdlStock::StockOut, 2, "P7", 120, 30);
        post(QDate(2024, 8, 1), "Payment", 202, 3, 1500, 5);
        post(QDate(2024, 9, 1), "Payment", 201, 4, 5000, 6);       // the bank goes below 0
        post(QDate(2025, 1, 5), "Receipt", 4, 200, 2500, 7);
        // The receipt of 4,321.00 by a cheque not yet cleared.
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, DrCr, "
                "ChequeNo, ChequeStatus) VALUES (8, '8', ?, 4, 200, 4321, 'Receipt', 8, 'Dr', '000123', 'Pending')",
                {QDate(2025, 3, 28)});
        post(QDate(2025, 3, 28), "Receipt", 4, 200, 4321, 8, 1);
    }
    // Every ledger's balance (debit less credit, not pending) as plain sums.
    static std::map<qint64, double> balances(const db::Database& on)
    {
        std::map<qint64, double> m;
        for (const db::Row& r : on.rows("SELECT DrLID, SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE Optional = 0 "
                                        "GROUP BY DrLID"))
            if (std::abs(db::toDouble(r[1])) > 0.0001)
                m[db::toInt(r[0])] = Numbers::RoundHalfUp(db::toDouble(r[1]), 2);
        return m;
    }
    static std::set<qint64> balanceSheetLedgers(const db::Database& on)
    {
        std::set<qint64> s;
        for (const db::Row& r : on.rows("SELECT l.LID FROM tblLedger l JOIN tblAccountGroup a ON a.AccountGroupID = "
                                        "l.AccountGroupID WHERE a.Nature IN ('Current Asset', 'Fixed Asset', "
                                        "'Current Liability', 'LongTerm Liability', 'Capital')"))
            s.insert(db::toInt(r[0]));
        return s;
    }
    static std::map<QString, double> stockByBatch(const db::Database& on)
    {
        std::map<QString, double> m;
        for (const db::Row& r : on.rows("SELECT ItemID, Batch, blnNonSaleable, SUM(QtyIN - QtyOut) FROM "
                                        "tblStockHistory GROUP BY ItemID, Batch, blnNonSaleable"))
            if (db::toDouble(r[3]) != 0)
                m[db::toText(r[0]) + "/" + db::toText(r[1]) + "/" + db::toText(r[2])] = db::toDouble(r[3]);
        return m;
    }
    // The balance sheet's two totals.
    static std::pair<QString, QString> sheetTotals(const db::Database& on, const QDate& from, const QDate& to)
    {
        reportwindow::ReportState s;
        s.db = on;
        reportwindow::BalanceSheet(s, from, to);
        EXPECT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
        const int totals = s.grid.lastRow() - 1;
        return {s.grid.text(totals, 2), s.grid.text(totals, 7)};
    }
    yearend::Result rollOver(const yearend::Progress& progress = {})
    {
        yearend::Options o;
        o.periodDate = newStart;
        o.destination = "SHOP_2025";
        const auto r = yearend::rollOver(startup, db, o, progress);
        if (r.ok)
            made << r.database;
        return r;
    }
    // What a roll-over of this company may leave: its temporary databases
    // (files on SQLite) and dumps, and the new year's company made but not
    // listed yet.
    QStringList leftovers()
    {
        const QString mark = "_" + yearend::copyTag(dbName) + "_";
        QStringList out;
        QSet<QString> listed;
        for (const db::Row& r : startup.rows("SELECT CompanyCode FROM tblCompany"))
            listed.insert(db::toText(r[0]).trimmed().toLower());
        const QRegularExpression newYear("^A*" + QRegularExpression::escape(dbName) + "\\d+$",
                                         QRegularExpression::CaseInsensitiveOption);
        for (const QString& n : server->list())
            if (newYear.match(n).hasMatch() && !listed.contains(n.toLower()))
                out << n;
        for (const QString& folder : {QDir::tempPath(), AppPaths::dataFolder()})
            for (const QString& n : QDir(folder).entryList({"varnok_copy_*"}, QDir::Dirs))
                if (n.contains(mark))
                    out << n;
        if (isPg()) {
            for (const db::Row& r : db.rows("SELECT datname FROM pg_database"))
                if (db::toText(r[0]).contains(mark))
                    out << db::toText(r[0]);
        } else {
            for (const QString& n : QDir(server->config().sqliteFolder()).entryList(QDir::Files))
                if (n.contains(mark) || n.endsWith(".part"))
                    out << n;
        }
        return out;
    }

    // A receipt of `amount` from customer C (200) into the bank by cheque,
    // through the accounts voucher store of `on`, dated `on` the working date.
    qint64 chequeReceipt(const db::Database& on, const QDate& d, double amount, const QString& chequeNo,
                         const QString& status)
    {
        gLogin().gAccessLevel.clear();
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
        v.chequeStatus = status;
        v.lines.push_back({200, "C", amount});
        const vouchers::SaveResult saved = store.save(v);
        EXPECT_TRUE(saved.saved) << saved.refusal.message.toStdString();
        return v.vchId;
    }
    // Marks the stored receipt `id` of `on` collected on the working date `d`.
    void collect(const db::Database& on, qint64 id, const QDate& d)
    {
        gLogin().gAppDate = d;
        vouchers::VoucherStore store(on, 32);
        auto v = store.load(id);
        ASSERT_TRUE(v.has_value());
        v->chequeStatus = "Collected";
        v->salesManId = 0;
        const vouchers::SaveResult saved = store.save(*v);
        ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    }
    yearend::Result carry(const db::Database& into, bool ledger = true, bool stock = true)
    {
        yearend::Options o;
        o.periodDate = yearEnd;
        o.ledger = ledger;
        o.stock = stock;
        return yearend::carryForward(into, dbName, o);
    }
    // A ledger's id by its name.
    static qint64 lidOf(const db::Database& on, const QString& alias)
    {
        return db::toInt(on.scalar("SELECT LID FROM tblLedger WHERE LAliasName = ?", {alias}));
    }
    // The opening postings of a ledger: their rows debiting it, and what they come to.
    static std::pair<qint64, double> openingOf(const db::Database& on, qint64 lid)
    {
        const db::Row r = on.rows("SELECT COUNT(*), SUM(AmountD - AmountC) FROM tblVoucher WHERE TrType = 'Opening' "
                                  "AND DrLID = ? AND Optional = 0",
                                  {lid})
                              .at(0);
        return {db::toInt(r[0]), Numbers::RoundHalfUp(db::toDouble(r[1]), 2)};
    }
    // The pending cheques of a company: amount by cheque number, from the
    // vouchers and their pending postings.
    static std::map<QString, double> pendingCheques(const db::Database& on)
    {
        std::map<QString, double> m;
        for (const db::Row& r : on.rows("SELECT n.ChequeNo, SUM(v.AmountD) FROM tblNotes n JOIN tblVoucher v ON "
                                        "v.TrType = n.VchType AND v.RefNo = n.VchId AND v.Optional <> 0 AND v.DrLID = "
                                        "n.DrLid GROUP BY n.ChequeNo"))
            m[db::toText(r[0])] = Numbers::RoundHalfUp(db::toDouble(r[1]), 2);
        return m;
    }
};

TEST_P(YearEndBooksTest, TheNewYearOpensWithTheOldYearsClosingFigures)
{
    year();
    const auto oldBalances = balances(db);
    const auto oldSheet = sheetTotals(db, yearStart, yearEnd);
    EXPECT_EQ(oldSheet.first, oldSheet.second);
    const double result = reportwindow::YearResult(db, yearStart, yearEnd);
    // Sales 11,321.50 less purchases 9,000 and rent 1,500, with the stock
    // grown from 2,000 to 40 x 20 + 180 x 30.
    EXPECT_DOUBLE_EQ(result, 11321.5 - 9000 - 1500 + (800 + 5400 - 2000));

    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    // The trial balance balances on the first day; every balance-sheet
    // ledger stands as it closed, the profit and loss ledger with the result;
    // no income or expense ledger carries anything.
    EXPECT_NEAR(db::toDouble(nd.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE Optional = 0")), 0,
                0.001);
    const auto newBalances = balances(nd);
    const auto sheetLedgers = balanceSheetLedgers(db);
    for (const auto& [lid, amount] : oldBalances) {
        if (lid == 0 || lid == 30)
            continue;
        if (sheetLedgers.count(lid))
            EXPECT_DOUBLE_EQ(newBalances.count(lid) ? newBalances.at(lid) : 0, amount) << lid;
        else
            EXPECT_EQ(newBalances.count(lid), 0u) << lid;
    }
    EXPECT_DOUBLE_EQ(newBalances.at(24), -50000);
    EXPECT_DOUBLE_EQ(newBalances.at(30), -result);
    // Batch by batch, the stock as it closed.
    EXPECT_EQ(stockByBatch(nd), stockByBatch(db));
    // The uncleared cheque is still pending in the new year, with its voucher.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblNotes WHERE VchType = 'Receipt' AND VchId = 8 AND "
                                  "ChequeNo = '000123'")),
              1);
    const auto cheque = nd.rows("SELECT DrLID, AmountD FROM tblVoucher WHERE Optional <> 0 AND AmountD > 0");
    ASSERT_EQ(cheque.size(), 1u);
    EXPECT_EQ(db::toInt(cheque[0][0]), 4);
    EXPECT_DOUBLE_EQ(db::toDouble(cheque[0][1]), 4321);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblNotes")), 1);

    // The balance sheet of the first day balances and comes to the old one's.
    const auto newSheet = sheetTotals(nd, newStart, newStart);
    EXPECT_EQ(newSheet.first, newSheet.second);
    EXPECT_EQ(newSheet.first, oldSheet.first);
    nd.close();
}

// The new year's day totals are its postings summed (the kept cheque's
// among them), and a posting saved in the new year still reaches them.
TEST_P(YearEndBooksTest, TheNewYearsDayTotalsAreItsPostingsSummed)
{
    year();
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    const auto totals = [&] {
        std::map<QString, double> m;
        for (const db::Row& row : nd.rows("SELECT LID, TrDate, Optional, AmountD, AmountC, Postings FROM "
                                          "tblLedgerDayTotal"))
            m[db::toText(row[0]) + "/" + db::toDate(row[1]).toString(Qt::ISODate) + "/" + db::toText(row[2])] =
                db::toDouble(row[3]) * 1e6 + db::toDouble(row[4]) + db::toDouble(row[5]) * 1e12;
        return m;
    };
    const auto sums = [&] {
        std::map<QString, double> m;
        for (const db::Row& row : nd.rows("SELECT DrLID, TrDate, Optional, SUM(AmountD), SUM(AmountC), COUNT(*) "
                                          "FROM tblVoucher GROUP BY DrLID, TrDate, Optional"))
            m[db::toText(row[0]) + "/" + db::toDate(row[1]).toString(Qt::ISODate) + "/" + db::toText(row[2])] =
                db::toDouble(row[3]) * 1e6 + db::toDouble(row[4]) + db::toDouble(row[5]) * 1e12;
        return m;
    };
    EXPECT_EQ(totals(), sums());
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblLedgerDayTotal WHERE LID = 4 AND Optional <> 0")), 1);
    {
        db::Transaction t(nd);
        mdlAccounts::PostVoucher(nd, "Receipt", newStart, 3, 200, "", 125, 9, 0, "9", "", 0);
        t.commit();
    }
    EXPECT_EQ(totals(), sums());
    nd.close();
}

// The new year's stock totals per batch and year are its ledger summed (the
// carried opening stock), a line saved in the new year still reaches them,
// and the old company keeps its own.
TEST_P(YearEndBooksTest, TheNewYearsStockTotalsAreItsLedgerSummed)
{
    year();
    const auto oldTotals = testsupport::stockTotals(db, false);
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    EXPECT_EQ(testsupport::stockTotals(nd, false), testsupport::stockTotals(nd, true));
    EXPECT_EQ(testsupport::stockTotals(nd, false).size(), 2);   // the two batches' opening stock
    {
        db::Transaction t(nd);
        mdlStock::StockLine l;
        l.ItemID = 1;
        l.Batch = "B1";
        l.Qty = 5;
        ASSERT_TRUE(mdlStock::UpdateStock(nd, "Sales", mdlStock::StockOut, 9, {}, l, newStart.addDays(3), true));
        t.commit();
    }
    EXPECT_EQ(testsupport::stockTotals(nd, false), testsupport::stockTotals(nd, true));
    EXPECT_EQ(testsupport::stockTotals(db, false), oldTotals);
    EXPECT_EQ(oldTotals, testsupport::stockTotals(db, true));
    nd.close();
}

TEST_P(YearEndBooksTest, SavesAreRefusedWhileTheYearIsRolledOver)
{
    year();
    int tries = 0;
    const auto r = rollOver([&](const QString& step, int) {
        if (step != "Transfer  Completed " && step != "Posting Startup Entry ")
            return;
        // Another station saves a receipt into the old year meanwhile.
        db::Database other = server->open(dbName);
        {
            db::Transaction t(other);
            try {
                posting::lockDocument(other, "Notes", 99);
                ADD_FAILURE() << "saved during the roll-over at " << step.toStdString();
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.text(), posting::yearEndBusyText());
            }
        }
        other.close();
        ++tries;
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(tries, 2);
    // Once the new year is listed the old one takes saves again.
    db::Transaction t(db);
    EXPECT_NO_THROW(posting::lockDocument(db, "Notes", 99));
    t.commit();
    // A second roll-over of the same company waits for nobody but itself.
    db::Database other = server->open(dbName);
    {
        posting::YearEndLock first(db);
        EXPECT_THROW(posting::YearEndLock second(other), db::DbError);
    }
    EXPECT_NO_THROW(posting::YearEndLock again(other));
    other.close();
}

// The roll-over runs in another process, which is killed at a few moments:
// while the copy is made, while it is filled, while it is listed. The old
// company is untouched each time, the list names only whole companies, and
// the next roll-over clears what was left and takes its proper name.
TEST_P(YearEndBooksTest, AKilledRollOverLeavesNothingTheNextOneDoesNotClear)
{
    year();
    const auto before = booksCounts();
    struct Moment {
        const char* step;
        int maxDelayMs;
    };
    const Moment moments[] = {{"Transfer  Started ", 80}, {"Transfer  Completed ", 40},
                              {"Starting to transfer ledger Balances", 10}, {"Posting Startup Entry ", 3}};
    int round = 0;
    QString namedBefore;
    for (const Moment& m : moments) {
        // Each kill under a name of its own: a roll-over that finished before
        // its kill came keeps its name, and the next round is not refused for it.
        QProcess* w = testsupport::startWorker(
            "YearEndKillWorker.RollOver", dbName, isPg() ? QString() : server->config().sqliteFolder(), 1, 0,
            {{"VARNOK_YE_STARTUP", startupName},
             {"VARNOK_YE_DEST", QStringLiteral("SHOP_2025 K%1").arg(++round)},
             {"VARNOK_YE_DATA", AppPaths::dataFolder()}});
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains(m.step) && w->state() == QProcess::Running && waited.elapsed() < 120000) {
            w->waitForReadyRead(50);
            out += w->readAll();
        }
        ASSERT_TRUE(out.contains(m.step)) << out.toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(m.maxDelayMs + 1));
        ::kill(pid_t(w->processId()), SIGKILL);
        w->waitForFinished(30000);
        delete w;

        // The old company as it was; every listed company whole.
        EXPECT_EQ(booksCounts(), before) << m.step;
        QString listedNow;
        for (const db::Row& row : startup.rows("SELECT CompanyCode FROM tblCompany")) {
            const QString code = db::toText(row[0]);
            ASSERT_TRUE(server->exists(code)) << code.toStdString();
            if (code == dbName)
                continue;
            if (!made.contains(code))
                listedNow = code;
            made << code;
            db::Database nd = server->open(code);
            EXPECT_EQ(db::toText(nd.scalar("SELECT CompanyCode FROM tblCompanyMaster")), code);
            nd.close();
        }
        // Once the start of the program has removed what was left: the old
        // year names the company this round listed, or the one it named
        // before (none at first), never one that is gone.
        yearend::removeStoppedRollOvers(startup);
        const auto into = posting::rolledOverInto(db);
        if (!listedNow.isEmpty()) {
            ASSERT_TRUE(into.has_value()) << m.step;
            EXPECT_EQ(into->database, listedNow) << m.step;
        } else {
            EXPECT_EQ(into ? into->database : QString(), namedBefore) << m.step;
        }
        namedBefore = into ? into->database : QString();
    }
    // The next roll-over: its own name, nothing left over. A roll-over that
    // finished before its kill came is whole (checked above) and listed.
    const qint64 listed = db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany"));
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.database, dbName + QString::number(r.id));
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany")), listed + 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_EQ(booksCounts(), before);
    // No company database of this one's making that nobody lists.
    for (const QString& n : server->list()) {
        if (n.contains(dbName, Qt::CaseInsensitive)) {
            EXPECT_TRUE(n == dbName || made.contains(n)) << n.toStdString();
        }
    }
}

// Roll-overs killed (kill -9) at random moments, from the start of the work
// to its end: each time, nothing blocks the company (every kind of document
// saves at once), no dump of the books was ever where another user could read
// it; the next start of the program removes every copy and dump left, and the
// next roll-over runs. VARNOK_YE_KILLS sets the number of kills (4 by default).
TEST_P(YearEndBooksTest, RollOversKilledAtRandomLeaveNothingThatBlocksOrStays)
{
    year();
    const auto before = booksCounts();
    const int kills = qEnvironmentVariableIsEmpty("VARNOK_YE_KILLS") ? 4 : qEnvironmentVariableIntValue("VARNOK_YE_KILLS");
    // How long a whole roll-over takes here (the first runs whole), to spread
    // the kills over it.
    qint64 whole = 0;
    for (int round = 0; round <= kills; ++round) {
        SCOPED_TRACE(round);
        QProcess* w = testsupport::startWorker(
            "YearEndKillWorker.RollOver", dbName, isPg() ? QString() : server->config().sqliteFolder(), 1, 0,
            {{"VARNOK_YE_STARTUP", startupName},
             {"VARNOK_YE_DEST", QStringLiteral("SHOP_2025 R%1").arg(round)},
             {"VARNOK_YE_DATA", AppPaths::dataFolder()}});
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("START") && w->state() == QProcess::Running && waited.elapsed() < 120000) {
            w->waitForReadyRead(20);
            out += w->readAll();
        }
        ASSERT_TRUE(out.contains("START")) << out.toStdString();
        QElapsedTimer took;
        took.start();
        if (round == 0) {
            w->waitForFinished(300000);
            out += w->readAll();
            ASSERT_TRUE(out.contains("DONE 1")) << out.toStdString();
            whole = took.elapsed();
        } else {
            QThread::msleep(QRandomGenerator::global()->bounded(int(whole) + 1));
            ::kill(pid_t(w->processId()), SIGKILL);
            w->waitForFinished(30000);
        }
        delete w;
        for (const db::Row& row : startup.rows("SELECT CompanyCode FROM tblCompany"))
            if (db::toText(row[0]) != dbName && !made.contains(db::toText(row[0])))
                made << db::toText(row[0]);

        EXPECT_EQ(booksCounts(), before);
        // Never a dump in the shared temporary folder; one in the data folder
        // is this user's alone.
        const QString mark = "_" + yearend::copyTag(dbName) + "_";
        for (const QString& n : QDir(QDir::tempPath()).entryList({"varnok_copy_*"}, QDir::Dirs))
            EXPECT_FALSE(n.contains(mark)) << n.toStdString();
        const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
        for (const QFileInfo& dump : QDir(AppPaths::dataFolder()).entryInfoList({"varnok_copy_*"}, QDir::Dirs)) {
            EXPECT_EQ(dump.permissions() & (others | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions())
                << dump.fileName().toStdString();
            QDirIterator it(dump.absoluteFilePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                EXPECT_EQ(f.permissions() & others, QFile::Permissions()) << f.absoluteFilePath().toStdString();
            }
        }
        // The lock went with the process (the server notices a moment later):
        // every kind of document saves.
        waited.restart();
        while (posting::yearEndHeld(db, dbName) && waited.elapsed() < 10000)
            QThread::msleep(20);
        db::Database other = server->open(dbName);
        for (const char* family : {"Notes", "Purchase", "StockJournal", "Sales", "Order"}) {
            db::Transaction t(other);
            EXPECT_NO_THROW(posting::lockDocument(other, family, 1)) << family;
        }
        other.close();
    }
    // The next start of the program: whatever the killed roll-overs left goes.
    // A lock file a killed roll-over left (SQLite) goes too.
    const auto lockFiles = [&] {
        return isPg() ? QStringList()
                      : QDir(server->config().sqliteFolder()).entryList({"*.year-end.lock"}, QDir::Files);
    };
    const QStringList left = leftovers() + lockFiles();
    const QStringList removed = yearend::removeStoppedRollOvers(startup);
    EXPECT_EQ(removed.size(), left.size()) << removed.join(", ").toStdString() << " / "
                                           << left.join(", ").toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(", ").toStdString();
    EXPECT_TRUE(yearend::removeStoppedRollOvers(startup).isEmpty());
    EXPECT_EQ(booksCounts(), before);
    // The old year names a company that is listed and there.
    const auto into = posting::rolledOverInto(db);
    ASSERT_TRUE(into.has_value());
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {into->database})), 1)
        << into->database.toStdString();
    EXPECT_TRUE(server->exists(into->database)) << into->database.toStdString();
    // The next roll-over runs; the list names only whole companies.
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    for (const db::Row& row : startup.rows("SELECT CompanyCode FROM tblCompany"))
        EXPECT_TRUE(server->exists(db::toText(row[0]))) << db::toText(row[0]).toStdString();
}

// What the start of the program removes: copies and dumps of a roll-over no
// longer at work, told to the administrator and written in the activity log;
// never those of a roll-over at work, nor the recent ones of a company not
// listed (another program's roll-over may be making them).
TEST_P(YearEndBooksTest, TheStartOfTheProgramRemovesWhatAStoppedRollOverLeft)
{
    const auto makeCopy = [&](const QString& company) {
        const QString name = db::temporaryCopyName(yearend::copyTag(company));
        if (isPg()) {
            server->create(name);
        } else {
            const QStringList suffixes = company == dbName ? QStringList{QString(), ".part", "-wal"} : QStringList{""};
            for (const QString& suffix : suffixes) {
                QFile f(server->sqliteFile(name) + suffix);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
        const QString dump = QDir(db::copyDumpFolder()).filePath("varnok_copy_" + name + "_Ab12Cd");
        EXPECT_TRUE(QDir().mkpath(dump + "/image"));
        QFile f(dump + "/image/toc.dat");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return name;
    };
    const QString ours = makeCopy(dbName);
    const QString unlisted = makeCopy("OTHERSHOP");
    made << ours << unlisted;
    {
        // A roll-over at work: nothing of it goes.
        db::Database other = server->open(dbName);
        posting::YearEndLock atWork(other);
        EXPECT_EQ(yearend::removeStoppedRollOvers(startup), QStringList());
        other.close();
    }
    EXPECT_EQ(leftovers().size(), isPg() ? 2 : 4);
    gLogin().gStartupConnection = startup;
    gLogin().gBlnAdmin = true;
    gLogin().gUserName = "ADMIN";
    yearend::removeStoppedRollOversAtStart();
    gLogin().gStartupConnection = db::Database();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    ASSERT_FALSE(prompts->texts().isEmpty());
    const QString told = prompts->last();
    EXPECT_TRUE(told.startsWith("A year-end roll-over that was stopped")) << told.toStdString();
    EXPECT_TRUE(told.contains(ours)) << told.toStdString();
    EXPECT_FALSE(told.contains(unlisted)) << told.toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action LIKE ?",
                                  {"Removed what a stopped year-end roll-over left: %" + ours + "%"})),
              1);
    // The unlisted company's recent copy stays.
    if (isPg())
        EXPECT_TRUE(server->exists(unlisted));
    else
        EXPECT_TRUE(QFile::exists(server->sqliteFile(unlisted)));
    // Nothing left: nothing to say.
    prompts->clear();
    yearend::removeStoppedRollOversAtStart();
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// A cheque marked bounced (collected, then bounced) will never be cleared:
// the bank's uncleared total leaves it out, and the new year does not carry
// it; the cheque really pending stays in both.
TEST_P(YearEndBooksTest, ABouncedChequeIsNeitherUnclearedNorCarried)
{
    year();
    // A receipt of 7,000 by cheque, collected, then marked "Bounced" (its
    // postings pending again), and one of 4,000 still pending.
    struct Cheque {
        qint64 id;
        double amount;
        const char* status;
    };
    for (const Cheque& c : {Cheque{9, 7000, "Bounced"}, Cheque{10, 4000, "Pending"}, Cheque{11, 600, "cancelled "}}) {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, DrCr, "
                "ChequeNo, ChequeStatus) VALUES (?, ?, ?, 4, 200, ?, 'Receipt', ?, 'Dr', ?, ?)",
                {c.id, QString::number(c.id), QDate(2025, 3, 20), c.amount, c.id, "00" + QString::number(c.id),
                 QString::fromLatin1(c.status)});
        post(QDate(2025, 3, 20), "Receipt", 4, 200, c.amount, c.id, 1);
    }
    // The bank's statement: uncleared 4,321 + 4,000.
    reportwindow::ReportState s;
    s.db = db;
    QString alias = "BANK";
    reportwindow::FillLedger(s, 4, yearStart, yearEnd, alias, false);
    int line = -1;
    for (int r = 1; r < s.grid.rows(); ++r)
        if (s.grid.text(r, 1) == "Total Uncleared Balance")
            line = r;
    ASSERT_GE(line, 0);
    EXPECT_EQ(s.grid.text(line, 6), "8321.00");
    // The bank reconciliation lists only those two among its pending entries.
    reportwindow::ReportState rec;
    rec.db = db;
    reportwindow::BankReconciliation(rec, yearStart, yearEnd);
    QStringList amounts;
    for (int r = 1; r < rec.grid.rows(); ++r)
        for (const char* a : {"7000.00", "4000.00", "4321.00", "600.00"})
            if (rec.grid.text(r, 6) == a)
                amounts << a;
    EXPECT_TRUE(amounts.contains("4000.00"));
    EXPECT_TRUE(amounts.contains("4321.00"));
    EXPECT_FALSE(amounts.contains("7000.00"));
    EXPECT_FALSE(amounts.contains("600.00"));

    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    std::set<qint64> kept;
    for (const db::Row& row : nd.rows("SELECT DISTINCT RefNo FROM tblVoucher WHERE Optional <> 0"))
        kept.insert(db::toInt(row[0]));
    EXPECT_EQ(kept, (std::set<qint64>{8, 10}));
    std::set<qint64> notes;
    for (const db::Row& row : nd.rows("SELECT DISTINCT VchId FROM tblNotes"))
        notes.insert(db::toInt(row[0]));
    EXPECT_EQ(notes, (std::set<qint64>{8, 10}));
    EXPECT_NEAR(db::toDouble(nd.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE DrLID = 4 AND "
                                       "Optional <> 0")),
                8321, 0.001);
    nd.close();
}

// The cheque of 4,321.00 pending at the roll-over is collected in the new
// year: its postings fall on the day of collection inside the new year (the
// working date), never before the year's first day; every ledger of the new
// year opens at the old year's closing balance, and a second save keeps the
// day of collection.
TEST_P(YearEndBooksTest, AChequeCarriedPendingIsCollectedInsideTheNewYear)
{
    year();
    const auto closing = balances(db);
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    gLogin().gAccessLevel.clear();
    gLogin().gUserName = "ADMIN";
    vouchers::VoucherStore store(nd, 32);
    for (const QDate& working : {QDate(2025, 4, 10), QDate(2025, 5, 2)}) {
        gLogin().gAppDate = working;
        auto v = store.load(8);
        ASSERT_TRUE(v.has_value());
        v->chequeStatus = "Collected";
        v->salesManId = 0;
        const vouchers::SaveResult saved = store.save(*v);
        ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
        // Collected on 10 April, and still so after the second save.
        const auto dates = nd.rows("SELECT DISTINCT TrDate, Optional FROM tblVoucher WHERE TrType = 'Receipt' AND "
                                   "RefNo = 8");
        ASSERT_EQ(dates.size(), 1u);
        EXPECT_EQ(db::toDate(dates[0][0]), QDate(2025, 4, 10));
        EXPECT_EQ(db::toInt(dates[0][1]), 0);
    }
    // Every ledger's books before the new year's first day are its openings:
    // what counts there equals the old year's closing balance.
    std::map<qint64, double> before;
    for (const db::Row& row : nd.rows("SELECT DrLID, SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE Optional = 0 "
                                      "AND (TrDate < ? OR TrType = 'Opening') GROUP BY DrLID",
                                      {newStart}))
        if (std::abs(db::toDouble(row[1])) > 0.0001)
            before[db::toInt(row[0])] = Numbers::RoundHalfUp(db::toDouble(row[1]), 2);
    for (const qint64 lid : balanceSheetLedgers(db)) {
        if (lid != 30) {
            EXPECT_NEAR(before[lid], closing.count(lid) ? closing.at(lid) : 0, 0.005) << lid;
        }
    }
    // The bank's statement in the new year: the old closing on its first
    // day (with the openings), then the cheque.
    EXPECT_NEAR(*reportwindow::GetLedgerBalance(nd, 4, QDate(2025, 4, 9)), closing.at(4), 0.005);
    EXPECT_NEAR(*reportwindow::GetLedgerBalance(nd, 4, QDate(2025, 4, 10)), closing.at(4) + 4321, 0.005);
    EXPECT_EQ(sheetTotals(nd, newStart, yearend::yearEndOf(newStart)).first,
              sheetTotals(nd, newStart, yearend::yearEndOf(newStart)).second);
    nd.close();
}

// "Cheque Pending" of the bill-wise outstanding on four dates: the cheques
// received by the date, not cleared by it, never one bounced or cancelled,
// as plain SQL counts them.
TEST_P(YearEndBooksTest, ChequesPendingAreThoseOfTheReportsDate)
{
    year();
    struct Cheque {
        qint64 id;
        QDate received;
        double amount;
        const char* status;
        QDate cleared;   // the collection's postings (invalid: pending postings)
    };
    const Cheque cheques[] = {
        {9, QDate(2024, 10, 1), 7500, "Bounced", QDate()},                // bounced, and replaced by
        {10, QDate(2024, 10, 8), 7500, "Collected", QDate(2024, 10, 8)},  // one collected at once
        {11, QDate(2024, 12, 1), 900, "Collected", QDate(2025, 1, 20)},   // collected later
        {12, QDate(2024, 11, 2), 300, " cancelled", QDate()},
        {13, QDate(2024, 7, 20), 250, "Holding", QDate()},
    };
    for (const Cheque& c : cheques) {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, DrCr, "
                "ChequeNo, ChequeStatus) VALUES (?, ?, ?, 4, 200, ?, 'Receipt', ?, 'Dr', ?, ?)",
                {c.id, QString::number(c.id), c.received, c.amount, c.id, "7" + QString::number(c.id),
                 QString::fromLatin1(c.status)});
        post(c.cleared.isValid() ? c.cleared : c.received, "Receipt", 4, 200, c.amount, c.id, c.cleared.isValid() ? 0 : 1);
    }
    const QString on = db.dialect().dateParam();
    for (const QDate& d : {QDate(2024, 6, 30), QDate(2024, 10, 31), QDate(2024, 12, 31), QDate(2025, 3, 31)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const double expected = db::toDouble(db.scalar(
            "SELECT SUM(n.amount) FROM tblNotes n WHERE n.CrLid = 200 AND n.ChequeNo <> '' AND n.Vchdate <= " + on +
                " AND UPPER(TRIM(n.ChequeStatus)) NOT IN ('BOUNCED', 'CANCELLED') AND NOT EXISTS (SELECT 1 FROM "
                "tblVoucher v WHERE v.TrType = 'Receipt' AND v.RefNo = n.VchId AND v.Optional = 0 AND v.TrDate <= " +
                on + ")",
            {d, d}));
        reportwindow::ReportState s;
        s.db = db;
        reportwindow::FillOutstanding(s, 0, d, {}, 0, {}, false, nullptr, 0);
        QString shown;
        for (int row = 0; row < s.grid.rows(); ++row)
            if (s.grid.text(row, 0).startsWith("C(") && s.grid.text(row, 7).startsWith("Cheque Pending:"))
                shown = s.grid.text(row, 7);
        EXPECT_EQ(shown, expected > 0 ? "Cheque Pending:" + QString::number(expected, 'f', 2) : QString());
    }
}

// The carry-forward after a roll-over and later changes in the old year:
// proposed the day before the new year, it brings the old closing balances,
// the year's result in PROFIT & LOSS ACCOUNT, dated the new year's first day;
// the new balance sheet shows no difference in the openings.
TEST_P(YearEndBooksTest, TheCarryForwardBringsTheOldClosingBalancesAndTheYearsResult)
{
    year();
    // The old year's openings balanced (the capital is the cash, the
    // fittings and the stock brought in).
    post(yearStart.addDays(-1), "Opening", 3, 0, 6000);
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The old year goes on: a cash sale and more rent.
    post(QDate(2025, 3, 30), "Sales", 3, 1, 1865.44, 20);
    stock(QDate(2025, 3, 30), "Sales", 20, mdlStock::StockOut, 2, "P7", 10, 30);
    post(QDate(2025, 3, 31), "Payment", 202, 3, 600, 21);
    const auto closing = balances(db);
    const double result = reportwindow::YearResult(db, yearStart, yearEnd);

    EXPECT_EQ(yearend::proposedCarryDate(newStart, QDate(2025, 6, 1)), yearEnd);
    db::Database nd = server->open(r.database);
    yearend::Options o;
    o.periodDate = yearend::proposedCarryDate(newStart, QDate(2025, 6, 1));
    const auto c = yearend::carryForward(nd, dbName, o);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_TRUE(c.carried.contains(Numbers::Format(result, "#0.00"))) << c.carried.toStdString();

    std::map<qint64, double> openings;
    for (const db::Row& row : nd.rows("SELECT DrLID, SUM(AmountD) - SUM(AmountC), MIN(TrDate), MAX(TrDate) FROM "
                                      "tblVoucher WHERE TrType = 'Opening' GROUP BY DrLID")) {
        openings[db::toInt(row[0])] = Numbers::RoundHalfUp(db::toDouble(row[1]), 2);
        EXPECT_EQ(db::toDate(row[2]), newStart);
        EXPECT_EQ(db::toDate(row[3]), newStart);
    }
    for (const qint64 lid : balanceSheetLedgers(db)) {
        const double old = closing.count(lid) ? closing.at(lid) : 0;
        EXPECT_NEAR(openings[lid], lid == 30 ? old - result : old, 0.005) << lid;
    }
    EXPECT_EQ(stockByBatch(nd), stockByBatch(db));
    reportwindow::ReportState s;
    s.db = nd;
    reportwindow::BalanceSheet(s, newStart, yearend::yearEndOf(newStart));
    for (int row = 0; row < s.grid.rows(); ++row)
        for (int col = 0; col < s.grid.cols(); ++col)
            EXPECT_FALSE(s.grid.text(row, col).contains("Diff")) << s.grid.text(row, col).toStdString();
    nd.close();
}

// A save into the old year once it was rolled over is told once a session,
// naming the newer company and the carry-forward; none before.
TEST_P(YearEndBooksTest, ASaveIntoARolledOverYearIsToldOnce)
{
    year();
    gLogin().gAccessLevel.clear();
    gLogin().gUserName = "ADMIN";
    gLogin().gAppDate = QDate(2025, 3, 30);
    vouchers::VoucherStore store(db, 32);
    const auto receipt = [&](double amount) {
        vouchers::AccountsVoucher v;
        v.kind = "Receipt";
        v.vchNo = QString::number(store.nextAutoNum("Receipt") + 100);
        v.startingNumber = 100;
        v.vchDate = QDate(2025, 3, 30);
        v.drCr = "Dr";
        v.salesManId = 0;
        v.headerLedger = 3;
        v.headerText = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 3"));
        v.lines.push_back({200, "C", amount});
        const vouchers::SaveResult saved = store.save(v);
        EXPECT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    };
    receipt(10);
    EXPECT_TRUE(prompts->texts().isEmpty());
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(posting::rolledOverInto(server->open(r.database)).has_value());
    receipt(20);
    receipt(30);
    const QStringList told = prompts->texts();
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told[0].contains("SHOP_2025")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("\"Prev Yr Balance\"")) << told[0].toStdString();
}

// A roll-over killed between naming its new company and listing it leaves
// that company whole and unlisted, and (SQLite) an empty lock file: the next
// start removes both; a company of the same look that no roll-over made stays.
TEST_P(YearEndBooksTest, TheStartRemovesTheUnlistedCompanyAndTheLockOfAKilledRollOver)
{
    const QString unlisted = dbName + "12", other = dbName + "13";
    made << unlisted << other;
    for (const QString& n : {unlisted, other}) {
        db::Database c = testsupport::freshCompanyDb(*server, n);
        if (n == unlisted)
            c.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('RollOverNotListed', ?)", {dbName});
        c.close();
    }
    QString lock;
    if (!isPg()) {
        lock = server->sqliteFile(dbName) + posting::yearEndLockSuffix();
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
    }
    const QStringList removed = yearend::removeStoppedRollOvers(startup);
    EXPECT_TRUE(removed.contains(unlisted)) << removed.join(", ").toStdString();
    EXPECT_FALSE(server->exists(unlisted));
    EXPECT_TRUE(server->exists(other));
    if (!isPg()) {
        EXPECT_FALSE(QFile::exists(lock));
        EXPECT_EQ(removed.size(), 2) << removed.join(", ").toStdString();
    }
    // The company itself still saves and rolls over.
    year();
    EXPECT_TRUE(rollOver().ok);
}


// The two companies number their new ledgers and items apart: a supplier
// added in the old year and a customer added in the new one share an id, and
// so do two items. The carry brings each balance to its own ledger by name
// (making the supplier here), and each batch to its own item by code; an item
// this company lacks is named and nothing is carried until it is added.
TEST_P(YearEndBooksTest, TheCarryBringsEachBalanceToItsOwnLedgerAndItem)
{
    year();
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    const qint64 sameLid = db.nextId("tblLedger", "LID");
    ASSERT_EQ(sameLid, nd.nextId("tblLedger", "LID"));
    // The old year: the supplier, his bill of 3,000.00, and a new item.
    masters::LedgerRow sup;
    sup.name = sup.alias = "LATE SUPPLIER";
    sup.groupName = "SUPPLIER";
    sup.accountGroupId = 11;
    sup.type = "Cr";
    QString focus;
    ASSERT_TRUE(masters::storeLedger(db, sup, false, yearStart, &focus));
    ASSERT_EQ(sup.id, sameLid);
    post(QDate(2025, 3, 30), "Purchase", 2, sup.id, 3000, 30);
    const qint64 sameItem = db.nextId("tblItemMaster", "ItemID");
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, 'LATE1', 'Late item')", {sameItem});
    stock(QDate(2025, 3, 30), "Purchase", 30, mdlStock::StockIn, sameItem, "L1", 7, 40);
    // The new year: a customer with an opening of 5,000.00, and an item of its own.
    masters::LedgerRow cust;
    cust.name = "NC1";
    cust.alias = "NEW CUSTOMER";
    cust.groupName = "CUSTOMER";
    cust.accountGroupId = 10;
    cust.opBalance = 5000;
    ASSERT_TRUE(masters::storeLedger(nd, cust, false, newStart, &focus));
    ASSERT_EQ(cust.id, sameLid);
    nd.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, 'NEW1', 'New item')", {sameItem});

    // The old year's item is not here yet: named, and nothing changes.
    QMap<QString, qint64> counts;
    for (const QString& t : nd.dialect().tables(nd))
        counts[t.toLower()] = db::toInt(nd.scalar("SELECT COUNT(*) FROM " + t));
    auto c = carry(nd);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.message.contains("LATE1")) << c.message.toStdString();
    for (const QString& t : nd.dialect().tables(nd))
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM " + t)), counts[t.toLower()]) << t.toStdString();
    const qint64 lateHere = sameItem + 1;
    nd.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, 'LATE1', 'Late item')", {lateHere});

    // Twice: the same books give the same openings.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        c = carry(nd);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        // The customer keeps his own opening; the supplier, made here under
        // the next id, opens with his credit.
        EXPECT_EQ(openingOf(nd, cust.id), std::make_pair(qint64(1), 5000.0));
        const qint64 supHere = lidOf(nd, "LATE SUPPLIER");
        EXPECT_NE(supHere, sameLid);
        EXPECT_GT(supHere, sameLid);
        EXPECT_EQ(openingOf(nd, supHere), std::make_pair(qint64(1), -3000.0));
        EXPECT_EQ(db::toText(nd.scalar("SELECT Type FROM tblLedger WHERE LID = ?", {supHere})), "Cr");
        EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT OpBalance FROM tblLedger WHERE LID = ?", {supHere})), 3000);
        masters::LedgerRow shown;
        ASSERT_TRUE(masters::readLedger(nd, cust.id, &shown));
        EXPECT_DOUBLE_EQ(shown.opBalance, 5000);
        // Every other ledger opens at its old closing balance, by name.
        const auto closing = balances(db);
        for (const qint64 lid : balanceSheetLedgers(db)) {
            if (lid == 30 || lid == sup.id)
                continue;
            const QString alias = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {lid}));
            EXPECT_NEAR(openingOf(nd, lidOf(nd, alias)).second, closing.count(lid) ? closing.at(lid) : 0, 0.005)
                << alias.toStdString();
        }
        // The batch goes to its own item; the new item has no opening stock.
        EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = ? AND "
                                                "VchType = 'Opening Stock'",
                                                {lateHere})),
                         7);
        EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE ItemID = ?", {sameItem})), 0);
        EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT Qty FROM tblStock WHERE ItemID = ? AND Batch = 'L1'",
                                                {lateHere})),
                         7);
        // Its batch row made here as the older company's row says.
        const db::Row row = nd.rows("SELECT Prate, SRate, Mrp, Expiry FROM tblStock WHERE ItemID = ? AND Batch = 'L1'",
                                    {lateHere})
                                .at(0);
        EXPECT_DOUBLE_EQ(db::toDouble(row[0]), 40);
        EXPECT_DOUBLE_EQ(db::toDouble(row[1]), 42);
        EXPECT_DOUBLE_EQ(db::toDouble(row[2]), 44);
        EXPECT_EQ(db::toDate(row[3]), QDate(2027, 3, 31));
    }
    nd.close();
}

// A carry of the stock alone touches no ledger: every opening box and
// posting stays; a master's opening box shows the opening the books hold,
// and saving a customer (only his phone changed) keeps his opening, also
// where an earlier carry left his row's own field at 0.
TEST_P(YearEndBooksTest, AStockOnlyCarryLeavesEveryOpeningAndTheCustomerKeepsHis)
{
    year();
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    stock(QDate(2025, 3, 30), "Purchase", 40, mdlStock::StockIn, 1, "B9", 5, 20);
    const auto openings = [&] {
        return nd.rows("SELECT MainID, TrID, DrLID, CrLID, AmountD, AmountC FROM tblVoucher WHERE TrType = 'Opening' "
                       "ORDER BY MainID, TrID, DrLID");
    };
    const auto fields = [&] { return nd.rows("SELECT LID, Type, OpBalance FROM tblLedger ORDER BY LID"); };
    const auto before = openings();
    const auto fieldsBefore = fields();
    const auto c = carry(nd, false, true);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const auto after = openings();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].values, before[i].values);
    const auto fieldsAfter = fields();
    ASSERT_EQ(fieldsAfter.size(), fieldsBefore.size());
    for (size_t i = 0; i < fieldsAfter.size(); ++i)
        EXPECT_EQ(fieldsAfter[i].values, fieldsBefore[i].values);
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT Qty FROM tblStock WHERE ItemID = 1 AND Batch = 'B9'")), 5);

    // C's opening as the books hold it: 7,000 billed, 2,500 received.
    const auto held = openingOf(nd, 200);
    EXPECT_EQ(held, std::make_pair(qint64(1), 4500.0));
    nd.exec("UPDATE tblLedger SET OpBalance = 0 WHERE LID = 200");
    masters::LedgerRow cust;
    ASSERT_TRUE(masters::readLedger(nd, 200, &cust));
    EXPECT_DOUBLE_EQ(cust.opBalance, 4500);
    EXPECT_EQ(cust.type, "Dr");
    cust.phone = "98470 12345";
    QString focus;
    ASSERT_TRUE(masters::storeLedger(nd, cust, true, newStart, &focus));
    EXPECT_EQ(openingOf(nd, 200), held);
    // A changed opening replaces it, once.
    cust.opBalance = 4000;
    ASSERT_TRUE(masters::storeLedger(nd, cust, true, newStart, &focus));
    EXPECT_EQ(openingOf(nd, 200), std::make_pair(qint64(1), 4000.0));
    nd.close();
}

// The pending cheques are derived afresh from the old year at each carry: a
// cheque collected there after the roll-over is no longer pending here (its
// collection is in the carried openings), one entered there late is carried,
// the one still pending stays so; a second carry changes nothing. A cheque
// collected in both years is named, and nothing is carried.
TEST_P(YearEndBooksTest, TheCarryTakesThePendingChequesAsTheOldYearNowHasThem)
{
    year();
    const qint64 early = chequeReceipt(db, QDate(2025, 3, 25), 1000, "C1000", "Pending");
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{"000123", 4321}, {"C1000", 1000}}));
    // The old year after the roll-over: the cheque of 1,000 collected, one of
    // 800 received.
    collect(db, early, QDate(2025, 3, 31));
    chequeReceipt(db, QDate(2025, 3, 31), 800, "C800", "Pending");
    EXPECT_EQ(pendingCheques(db), (std::map<QString, double>{{"000123", 4321}, {"C800", 800}}));
    // A receipt of the new year keeps its own id.
    const qint64 own = chequeReceipt(nd, QDate(2025, 4, 3), 50, "N50", "Pending");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto c = carry(nd);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_EQ(pendingCheques(nd),
                  (std::map<QString, double>{{"000123", 4321}, {"C800", 800}, {"N50", 50}}));
        EXPECT_EQ(db::toText(nd.scalar("SELECT ChequeNo FROM tblNotes WHERE VchId = ?", {own})), "N50");
        // C opens with the old closing, the 1,000 collected in it.
        EXPECT_NEAR(openingOf(nd, 200).second, balances(db).at(200), 0.005);
        EXPECT_NEAR(openingOf(nd, 200).second, 4500 - 1000, 0.005);
        // The bank's pending total in the new year: the cheques still out.
        EXPECT_NEAR(db::toDouble(nd.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 4 AND "
                                           "Optional <> 0")),
                    4321 + 800 + 50, 0.005);
    }
    // The carried cheque of 800 is collected here: pending no more.
    const qint64 late = db::toInt(nd.scalar("SELECT VchId FROM tblNotes WHERE ChequeNo = 'C800'"));
    collect(nd, late, QDate(2025, 4, 12));
    auto c = carry(nd);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(pendingCheques(nd), (std::map<QString, double>{{"000123", 4321}, {"N50", 50}}));
    // ...and then in the old year too: named, nothing carried.
    const qint64 lateOld = db::toInt(db.scalar("SELECT VchId FROM tblNotes WHERE ChequeNo = 'C800'"));
    collect(db, lateOld, QDate(2025, 3, 31));
    const auto before = nd.rows("SELECT COUNT(*), SUM(AmountD) FROM tblVoucher");
    c = carry(nd);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.message.contains("C800")) << c.message.toStdString();
    EXPECT_EQ(nd.rows("SELECT COUNT(*), SUM(AmountD) FROM tblVoucher")[0].values, before[0].values);
    nd.close();
}


// A credit note of 1,000.00 to customer C paid back 400.00 by a cheque still
// pending at the roll-over (the payment entered first, set against the note
// when saved again) and 300.00 by a journal: the payment comes into the new
// year with its cheque, and collected there it is still the old note's
// payment back. The old year's uses of its notes stay in the old year: a
// note of the new year, though it is given the old note's id, stands whole
// for C's bills, before and after the collection.
TEST_P(YearEndBooksTest, APaymentBackByAChequeCarriedPendingTakesNoNoteOfTheNewYear)
{
    year();
    gLogin().gAccessLevel.clear();
    gLogin().gUserName = "ADMIN";
    gLogin().gAppDate = QDate(2025, 3, 25);
    auto creditNote = [&](const db::Database& on, const QDate& d, double amount) {
        vouchers::VoucherStore store(on, 32);
        vouchers::AccountsVoucher v;
        v.kind = "CreditNote";
        v.vchNo = QString::number(store.nextAutoNum("CreditNote"));
        v.vchDate = d;
        v.drCr = "Dr";
        v.noteParty = 200;
        v.partyText = "C";
        v.lines.push_back({202, "RENT", amount});
        const vouchers::SaveResult saved = store.saveNote(v);
        EXPECT_TRUE(saved.saved) << saved.refusal.message.toStdString();
        return v.vchId;
    };
    auto voucher = [&](const QString& kind, const QString& side, qint64 header, const QString& headerText, qint64 line,
                       double amount, const QDate& d) {
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchNo = QString::number(vouchers::VoucherStore(db, 32).nextAutoNum(kind) + 500);
        v.startingNumber = 500;
        v.vchDate = d;
        v.drCr = side;
        v.salesManId = 0;
        v.headerLedger = header;
        v.headerText = headerText;
        v.lines.push_back({line, line == 200 ? "C" : "RENT", amount});
        return v;
    };
    vouchers::VoucherStore store(db, 32);
    vouchers::AccountsVoucher pay = voucher("Payment", "Cr", 4, "BANK", 200, 400, QDate(2025, 3, 25));
    pay.chequeNo = "P400";
    pay.chequeStatus = "Pending";
    ASSERT_TRUE(store.save(pay).saved);
    const qint64 oldNote = creditNote(db, QDate(2025, 3, 20), 1000);
    ASSERT_GT(oldNote, pay.vchId);
    ASSERT_TRUE(store.save(pay).saved);
    vouchers::AccountsVoucher journal = voucher("Journal", "Dr", 200, "C", 202, 300, QDate(2025, 3, 26));
    ASSERT_TRUE(store.save(journal).saved);
    auto leftOf = [](const db::Database& on, qint64 note) {
        for (const document::CreditNoteLeft& n : document::creditNotesLeft(on, 200, QString(), 0))
            if (n.id == note) return n.left;
        return 0.0;
    };
    EXPECT_DOUBLE_EQ(leftOf(db, oldNote), 300);

    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    EXPECT_EQ(pendingCheques(nd).count("P400"), 1u);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSalesCreditNote")), 0)
        << "no note of the old year is in the new one";
    const qint64 newNote = creditNote(nd, QDate(2025, 4, 5), 500);
    EXPECT_EQ(newNote, oldNote) << "the new year numbers its vouchers after those it holds";
    EXPECT_DOUBLE_EQ(leftOf(nd, newNote), 500);
    collect(nd, pay.vchId, QDate(2025, 4, 12));
    EXPECT_TRUE(pendingCheques(nd).count("P400") == 0);
    EXPECT_DOUBLE_EQ(leftOf(nd, newNote), 500) << "the old note's payment back takes nothing of the new one";
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSalesCreditNote")), 0);
    nd.close();
    // The old year keeps its uses.
    EXPECT_DOUBLE_EQ(leftOf(db, oldNote), 300);
}

// A payment to customer C by a cheque carried pending into the new year is
// moved there to a day of the new year, after a note of 500.00 to C, and
// takes 400.00 of it. The carry puts the older company's payment back in
// its place: the note stands whole again.
TEST_P(YearEndBooksTest, ACarriedPaymentTheCarryReplacesLeavesTheNewYearsNotesWhole)
{
    year();
    gLogin().gAccessLevel.clear();
    gLogin().gUserName = "ADMIN";
    gLogin().gAppDate = QDate(2025, 3, 25);
    vouchers::VoucherStore store(db, 32);
    vouchers::AccountsVoucher pay;
    pay.kind = "Payment";
    pay.vchNo = QString::number(store.nextAutoNum("Payment") + 500);
    pay.startingNumber = 500;
    pay.vchDate = QDate(2025, 3, 25);
    pay.drCr = "Cr";
    pay.salesManId = 0;
    pay.headerLedger = 4;
    pay.headerText = "BANK";
    pay.chequeNo = "P400";
    pay.chequeStatus = "Pending";
    pay.lines.push_back({200, "C", 400});
    ASSERT_TRUE(store.save(pay).saved);
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    gLogin().gAppDate = QDate(2025, 4, 10);
    vouchers::VoucherStore here(nd, 32);
    vouchers::AccountsVoucher note;
    note.kind = "CreditNote";
    note.vchNo = QString::number(here.nextAutoNum("CreditNote"));
    note.vchDate = QDate(2025, 4, 5);
    note.drCr = "Dr";
    note.noteParty = 200;
    note.partyText = "C";
    note.lines.push_back({202, "RENT", 500});
    ASSERT_TRUE(here.saveNote(note).saved);
    auto left = [&] {
        const auto notes = document::creditNotesLeft(nd, 200, QString(), 0);
        return notes.empty() ? 0.0 : notes.front().left;
    };
    EXPECT_DOUBLE_EQ(left(), 500);
    vouchers::AccountsVoucher moved = *here.load(pay.vchId);
    moved.vchDate = QDate(2025, 4, 10);
    moved.salesManId = 0;
    const vouchers::SaveResult saved = here.save(moved);
    ASSERT_TRUE(saved.saved) << saved.refusal.message.toStdString();
    EXPECT_DOUBLE_EQ(left(), 100);

    const auto c = carry(nd);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(pendingCheques(nd).count("P400"), 1u);
    EXPECT_DOUBLE_EQ(left(), 500) << "the payment the carry took away uses nothing";
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSalesCreditNote")), 0);
    nd.close();
}

// The carry reads and writes set-wise: on PostgreSQL (where each statement is
// a round trip) it sends no more statements for 60 new customers with their
// balances and 60 new batches as for 20 (rows go in multi-row statements of
// a bounded size); on both engines each balance and batch arrives.
TEST_P(YearEndBooksTest, TheCarrysStatementsDoNotGrowWithTheLedgersAndBatches)
{
    year();
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    std::vector<qint64> sent;
    int added = 0;
    for (const int upTo : {20, 60}) {
        for (; added < upTo; ++added) {
            const qint64 lid = 1000 + added;
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (?, ?, ?, "
                    "'CUSTOMER', 10)",
                    {lid, QString("G%1").arg(added), QString("GROWN %1").arg(added)});
            post(QDate(2025, 3, 29), "SalesCredit", lid, 1, 100 + added, 100 + added);
            stock(QDate(2025, 3, 29), "Purchase", 100 + added, mdlStock::StockIn, 2, QString("G%1").arg(added),
                  1 + added, 30);
        }
        db::resetStatementCounts(nd);
        const auto c = carry(nd);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        sent.push_back(db::statementCounts(nd).executed);
        for (int k = 0; k < upTo; ++k) {
            EXPECT_EQ(openingOf(nd, lidOf(nd, QString("GROWN %1").arg(k))), std::make_pair(qint64(1), 100.0 + k));
            EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT Qty FROM tblStock WHERE ItemID = 2 AND Batch = ?",
                                                    {QString("G%1").arg(k)})),
                             1 + k);
        }
    }
    if (isPg()) {
        EXPECT_LE(sent[1], sent[0]);
    }
    nd.close();
}

// The carry takes the year-end lock: refused while another station rolls
// the company over (or carries into it), and a customer saved again and again
// at another station while it runs never ends with two openings.
TEST_P(YearEndBooksTest, TheCarryHoldsTheYearEndLockAgainstOtherStations)
{
    year();
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    {
        db::Database other = server->open(r.database);
        {
            posting::YearEndLock atWork(other);
            const auto c = carry(nd);
            EXPECT_FALSE(c.ok);
            EXPECT_EQ(c.message, "The year is being closed on another workstation already.");
        }
        other.close();
    }
    // The other station saves until told to stop, so that carries and saves
    // meet however slowly either side is scheduled on a busy machine.
    const QString stop = QDir(QDir::tempPath()).filePath(dbName + ".carry-stop");
    QFile::remove(stop);
    QProcess* w = testsupport::startWorker("YearEndCarryWorker.SaveCustomer", r.database,
                                           isPg() ? QString() : server->config().sqliteFolder(), 1, 150,
                                           {{"VARNOK_CARRY_STOP", stop}});
    QByteArray out;
    while (!out.contains("START") && w->state() == QProcess::Running) {
        w->waitForReadyRead(50);
        out += w->readAll();
    }
    int carried = 0;
    QElapsedTimer spent;
    spent.start();
    // At least three carries, with saves of the other station landing
    // between them and refused during them.
    while (w->state() == QProcess::Running && spent.elapsed() < 60000 &&
           (carried < 3 || out.count("ONE\n") < 3)) {
        const auto c = carry(nd);
        if (c.ok)
            ++carried;
        w->waitForReadyRead(20);
        out += w->readAll();
    }
    QFile(stop).open(QIODevice::WriteOnly);
    w->waitForFinished(120000);
    out += w->readAll();
    QFile::remove(stop);
    EXPECT_EQ(w->exitCode(), 0) << out.toStdString();
    delete w;
    EXPECT_GE(carried, 3);
    const QRegularExpressionMatch saves = QRegularExpression("SAVED (\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(saves.hasMatch()) << out.toStdString();
    EXPECT_GT(saves.captured(1).toInt(), 0);
    EXPECT_EQ(openingOf(nd, 200), std::make_pair(qint64(1), 4500.0));
    ASSERT_TRUE(carry(nd).ok);
    EXPECT_EQ(openingOf(nd, 200), std::make_pair(qint64(1), 4500.0));
    nd.close();
}

// The ends of the roll-over's last step: stopped after the new company took
// its name and the old one was marked, before the list names it (the start
// of the program removes it and the old company names the earlier newer one
// again); stopped after the list names it (the old company names it).
TEST_P(YearEndBooksTest, AStoppedRollOverLeavesTheOldYearMarkedOrTheNewCompanyGone)
{
    year();
    const auto first = rollOver();
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    ASSERT_TRUE(posting::rolledOverInto(db).has_value());
    EXPECT_EQ(posting::rolledOverInto(db)->database, first.database);
    // Named and marked, not listed.
    const QString unlisted = dbName + "77";
    made << unlisted;
    db::Database c = testsupport::freshCompanyDb(*server, unlisted);
    c.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('RollOverNotListed', ?), "
           "('RollOverPreviousMark', ?)",
           {dbName, "SHOP_2025\n" + first.database});
    c.close();
    posting::markRolledOver(db, "SHOP_2026", unlisted);
    EXPECT_TRUE(yearend::removeStoppedRollOvers(startup).contains(unlisted));
    EXPECT_FALSE(server->exists(unlisted));
    ASSERT_TRUE(posting::rolledOverInto(db).has_value());
    EXPECT_EQ(posting::rolledOverInto(db)->database, first.database);
    EXPECT_EQ(posting::rolledOverInto(db)->listName, "SHOP_2025");
    // Listed, its marks not cleared yet: it stays, and the old year names it.
    yearend::Options o;
    o.periodDate = newStart;
    o.destination = "SHOP_2025 B";
    const auto second = yearend::rollOver(startup, db, o);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    made << second.database;
    db::Database sd = server->open(second.database);
    sd.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('RollOverNotListed', ?)", {dbName});
    sd.close();
    EXPECT_FALSE(yearend::removeStoppedRollOvers(startup).contains(second.database));
    EXPECT_TRUE(server->exists(second.database));
    EXPECT_EQ(posting::rolledOverInto(db)->database, second.database);
    // Its own roll-over later is not stopped by the marks it carries.
    yearend::Options o2;
    o2.periodDate = QDate(2026, 4, 1);
    o2.destination = "SHOP_2026";
    db::Database sd2 = server->open(second.database);
    const auto third = yearend::rollOver(startup, sd2, o2);
    sd2.close();
    ASSERT_TRUE(third.ok) << third.message.toStdString();
    made << third.database;
}

VARNOK_DB_TEST(YearEndBooksTest);

// The station that rolls over, in its own process (killed by the test).
class YearEndKillWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        if (!qEnvironmentVariableIsEmpty("VARNOK_YE_DATA"))
            AppPaths::setDataFolder(qEnvironmentVariable("VARNOK_YE_DATA"));
        db::Database db = testsupport::openWorkerDatabase();
        db::Database startup = db::Database::open(db.server(), qEnvironmentVariable("VARNOK_YE_STARTUP"));
        yearend::Options o;
        o.periodDate = QDate(2025, 4, 1);
        o.destination = qEnvironmentVariable("VARNOK_YE_DEST");
        std::printf("START\n");
        std::fflush(stdout);
        const auto r = yearend::rollOver(startup, db, o, [](const QString& step, int) {
            std::printf("%s\n", step.toUtf8().constData());
            std::fflush(stdout);
        });
        std::printf("DONE %d %s\n", r.ok ? 1 : 0, r.message.toUtf8().constData());
        std::fflush(stdout);
    }
};
[[maybe_unused]] const bool kYearEndKillWorker =
    testsupport::registerWorker<YearEndKillWorker>("YearEndKillWorker", "RollOver");

// The other station of the carry's lock test: saves customer C again and
// again (his phone changed), as the customer window does.
class YearEndCarryWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        std::printf("START\n");
        std::fflush(stdout);
        // Saves until the test leaves the stop file (a minute at most).
        const QString stop = qEnvironmentVariable("VARNOK_CARRY_STOP");
        QElapsedTimer spent;
        spent.start();
        int saved = 0;
        for (int i = 0; !QFile::exists(stop) && spent.elapsed() < 60000; ++i) {
            masters::LedgerRow r;
            ASSERT_TRUE(masters::readLedger(db, 200, &r));
            r.phone = QString::number(i);
            QString focus;
            if (masters::storeLedger(db, r, true, QDate(2025, 4, 1), &focus)) {
                ++saved;
                std::printf("ONE\n");
                std::fflush(stdout);
            }
            QThread::msleep(2);
        }
        std::printf("SAVED %d\n", saved);
        std::fflush(stdout);
    }
};
[[maybe_unused]] const bool kYearEndCarryWorker =
    testsupport::registerWorker<YearEndCarryWorker>("YearEndCarryWorker", "SaveCustomer");
