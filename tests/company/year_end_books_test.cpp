// The year-end roll-over as the books see it: the new company opens with
// every balance-sheet ledger, the year's result and the uncleared cheques of
// the old one, its trial balance and balance sheet agree with the old
// company's closing figures; nothing is saved into the old year while it is
// rolled over; and a roll-over killed at any moment leaves nothing behind that
// the next one does not clear.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/AppPaths.h"
#include "core/db/LiveCopy.h"
#include "core/Numbers.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/YearSeam.h"
#include "reportwindow/AccountsBooks.h"
#include "vouchers/VoucherStore.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"
#include "core/provision/Provision.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "support/StockTotals.h"
#include "support/WorkerProcess.h"

#include <QDir>
#include <QDirIterator>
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
        for (const db::Row& row : startup.rows("SELECT CompanyCode FROM tblCompany")) {
            const QString code = db::toText(row[0]);
            ASSERT_TRUE(server->exists(code)) << code.toStdString();
            if (code == dbName)
                continue;
            made << code;
            db::Database nd = server->open(code);
            EXPECT_EQ(db::toText(nd.scalar("SELECT CompanyCode FROM tblCompanyMaster")), code);
            nd.close();
        }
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
