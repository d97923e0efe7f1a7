// A station saving new purchases and orders every 25 ms while another rolls
// the company over into its next year: each save is either refused with the
// year-end message or in the books the new year is made from. None is told
// "saved" and then missing from the new year.

#include "company/YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/posting/DocumentLock.h"
#include "purchase/OrderStore.h"
#include "purchase/PurchaseStore.h"
#include "support/WorkerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

using namespace company;

namespace {

struct Outcome {
    QString kind;        // "P" purchase, "O" order
    int no = 0;
    bool saved = false;
    qint64 began = 0, ended = 0;   // ms since the epoch
};

std::vector<Outcome> readOutcomes(const QString& path)
{
    std::vector<Outcome> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(QLatin1Char(' '));
        if (p.size() != 5) continue;
        out.push_back({p[0], p[1].toInt(), p[2] == QLatin1String("saved"), p[3].toLongLong(), p[4].toLongLong()});
    }
    return out;
}

} // namespace

class PurchaseYearEndTest : public YearEndTestBase {
protected:
    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped()) return;
        addItem(1);
    }
};

TEST_P(PurchaseYearEndTest, PurchasesAndOrdersSavedDuringTheRollOverAreRefusedOrInTheNewYear)
{
    const QString outcomes = QDir(tmp->path()).filePath(QStringLiteral("outcomes.txt"));
    const QString stop = QDir(tmp->path()).filePath(QStringLiteral("stop"));
    QProcess* worker = testsupport::startWorker(
        "YearEndSaveWorker.Run", dbName, isPg() ? QString() : server->config().sqliteFolder(), 1, 100000,
        {{QStringLiteral("VARNOK_YE_OUTCOMES"), outcomes}, {QStringLiteral("VARNOK_YE_STOP"), stop}});
    // The roll-over starts once the other station is saving.
    QElapsedTimer wait;
    wait.start();
    while (count("tblPurchase") < 3 && wait.elapsed() < 60000) QThread::msleep(20);
    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    o.destination = "SHOP_2025";
    qint64 locked = 0, lastStep = 0;
    const auto r = yearend::rollOver(startup, db, o, [&](const QString&, int done) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (locked == 0) locked = now;
        // The last step (100) is told once the books are let go.
        if (done < 100) lastStep = now;
    });
    const qint64 done = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    // A few saves more after it, then the station stops.
    QThread::msleep(300);
    QFile(stop).open(QIODevice::WriteOnly);
    testsupport::finishWorkers({worker}, 300000);

    const std::vector<Outcome> all = readOutcomes(outcomes);
    ASSERT_GT(all.size(), 10u);
    db::Database nd = server->open(r.database);
    int saved = 0, refused = 0, inNewYear = 0;
    for (const Outcome& x : all) {
        SCOPED_TRACE((x.kind + QString::number(x.no)).toStdString());
        // Nothing can be saved while the roll-over holds the books.
        if (x.began > locked && x.ended < lastStep) {
            EXPECT_FALSE(x.saved);
        }
        if (!x.saved) {
            ++refused;
            continue;
        }
        ++saved;
        // Every save of the open year is stored there.
        const QString stored = x.kind == QLatin1String("P") ? QStringLiteral("SELECT COUNT(*) FROM tblPurchase WHERE InvNo = ?")
                                                            : QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE InvNo = ?");
        EXPECT_EQ(db::toInt(db.scalar(stored, {x.kind + QString::number(x.no)})), 1);
        // A purchase told "saved" before the roll-over ended brings its batch
        // into the new year.
        if (x.kind == QLatin1String("P") && x.ended < done) {
            const qint64 n = db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE ItemID = 1 AND Batch = ?",
                                                 {QStringLiteral("P%1").arg(x.no)}));
            EXPECT_GT(n, 0) << "told saved at " << x.ended << ", the roll-over ended at " << done;
            inNewYear += n > 0 ? 1 : 0;
        }
    }
    nd.close();
    std::cout << saved << " saved, " << refused << " refused with the year-end message, " << inNewYear
              << " purchases in the new year; the roll-over held the books for " << (lastStep - locked) << " ms\n";
    EXPECT_GT(inNewYear, 0);
}

VARNOK_DB_TEST(PurchaseYearEndTest);

// The station saving: purchases (each its own batch) and orders in turn,
// every 25 ms, until told to stop; each outcome written down with its time.
class YearEndSaveWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gAppDate = QDate(2025, 3, 20);
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
        QFile out(qEnvironmentVariable("VARNOK_YE_OUTCOMES"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        const QString stop = qEnvironmentVariable("VARNOK_YE_STOP");
        purchase::PurchaseStore purchases(db, purchase::CalcSettings{2, 32});
        purchase::OrderStore orders(db);
        for (int i = 1; i <= testsupport::workerDocuments() && !QFile::exists(stop); ++i) {
            const bool purchase = i % 2 == 1;
            const qint64 began = QDateTime::currentMSecsSinceEpoch();
            document::Refusal refusal;
            bool saved = false;
            if (purchase) {
                purchase::PurchaseBill b;
                b.invNo = QStringLiteral("P%1").arg(i);
                b.invDate = b.stockDate = QDate(2025, 3, 20);
                b.mop = "Credit";
                b.party = "GEN";
                b.ledgerId = 101;
                b.stateId = 32;
                purchase::PurchaseLine l;
                l.itemId = 1;
                l.nameText = "Item 1";
                l.batch = QStringLiteral("P%1").arg(i);
                l.expiry = "30/Jun/27";
                l.qty = 1;
                l.prate = 5;
                l.mrp = 10;
                b.lines.push_back(l);
                const purchase::SaveOutcome r = purchases.trySave(b);
                saved = r.saved;
                refusal = r.refusal;
            } else {
                purchase::Order o;
                o.kind = "PurchaseOrder";
                o.invNo = QStringLiteral("O%1").arg(i);
                o.date = QDate(2025, 3, 20);
                o.ledgerId = 101;
                o.salesManId = 0;
                purchase::OrderLine l;
                l.itemId = 1;
                l.code = "IT1";
                l.qty = 2;
                l.rate = 5;
                l.amount = 10;
                o.lines.push_back(l);
                const purchase::OrderSaveOutcome r = orders.trySave(o);
                saved = r.saved;
                refusal = r.refusal;
            }
            const qint64 ended = QDateTime::currentMSecsSinceEpoch();
            if (!saved) {
                EXPECT_EQ(refusal.message, posting::yearEndBusyText()) << i;
            }
            out.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                          .arg(purchase ? "P" : "O")
                          .arg(i)
                          .arg(saved ? "saved" : "refused")
                          .arg(began)
                          .arg(ended)
                          .toUtf8());
            out.flush();
            QThread::msleep(25);
        }
        // Nothing is asked; a save into the year once rolled over is told so, once.
        const QStringList told = prompts->texts();
        EXPECT_LE(told.size(), 1) << prompts->last().toStdString();
        for (const QString& t : told)
            EXPECT_TRUE(t.startsWith("The year of ")) << t.toStdString();
        gLogin().gAdoConnection = db::Database();
    }
};
[[maybe_unused]] const bool kYearEndSaveWorker =
    testsupport::registerWorker<YearEndSaveWorker>("YearEndSaveWorker", "Run");
