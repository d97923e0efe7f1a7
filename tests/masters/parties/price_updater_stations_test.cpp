// The columnar price updater left open while another station changes what it
// read: a price list whose settings changed is not written with the old ones
// (the save says what changed), and an item deleted meanwhile gets no price
// row; both raced thirty times on two connections.

#include "core/document/RecordLock.h"
#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PriceUpdaterLogic.h"
#include "sales/SalesPricing.h"
#include "support/DbTest.h"
#include "support/OtherStation.h"
#include "vouchers/RecordGuards.h"

#include <QThread>

#include <random>

using namespace masters;

namespace {

class PriceUpdaterStationsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        for (qint64 id : {1, 2, 3}) addPricedItem(id);
        PriceListInput pl;
        pl.name = "RETAIL";
        pl.calculationType = "BasedonSRate";
        plid = savePriceList(db, pl, false);
        ASSERT_GT(plid, 0);
    }
    // An item sold at 81.00 and bought at 36.00.
    void addPricedItem(qint64 id)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, PRate, ActiveStatus) "
                "VALUES (?, ?, ?, 100, 81, 36, 1)",
                {id, QStringLiteral("IT%1").arg(id), QStringLiteral("ITEM %1").arg(id)});
    }
    // The updater as a window opens it: its columns' headings and rows, every
    // item priced at `percent` in the list.
    struct Opened {
        QVector<qint64> plids;
        QVector<QString> heads;
        QVector<PriceUpdaterRow> rows;
    };
    Opened openUpdater(const QString& percent)
    {
        Opened o;
        const QVector<PriceListColumn> cols = updaterColumns(db);
        for (const PriceListColumn& c : cols) {
            o.plids << c.plid;
            o.heads << priceColumnHeading(c);
        }
        o.rows = updaterRows(db, cols, 0, {});
        const int col = int(o.plids.indexOf(plid));
        for (PriceUpdaterRow& r : o.rows) r.cells[col] = percent;
        return o;
    }
    bool save(const Opened& o) { return savePriceUpdater(db, o.plids, o.heads, o.rows); }
    // The list's own settings, as its window saves them at the other station.
    void changeListElsewhere(const std::function<void(PriceListInput&)>& change)
    {
        db::Database other = db::Database::open(server->config(), dbName);
        const db::Row r = other.rows("SELECT PriceList, blnPercentage, BlnShowAsDiscount, CalculationType FROM "
                                     "tblPriceList WHERE PLID = ? AND ItemID = 0",
                                     {plid})
                              .front();
        PriceListInput in;
        in.id = plid;
        in.name = db::toText(r[0]);
        in.percentage = db::toInt(r[1]) != 0;
        in.showAsDiscount = db::toInt(r[2]) != 0;
        in.calculationType = db::toText(r[3]);
        in.stamp = document::masterStamp(other, priceListRecord(), plid);
        change(in);
        ASSERT_EQ(savePriceList(other, in, true), plid) << prompts->last().toStdString();
        other.close();
    }
    int count(const QString& sql, const db::Params& p = {}) { return int(db::toInt(db.scalar(sql, p))); }
    // Price rows of items no longer stored, and rows of the list whose base
    // is not the list's own.
    int orphans()
    {
        return count("SELECT COUNT(*) FROM tblPriceList p WHERE p.ItemID > 0 AND NOT EXISTS "
                     "(SELECT 1 FROM tblItemMaster i WHERE i.ItemID = p.ItemID)");
    }
    int offBase()
    {
        return count("SELECT COUNT(*) FROM tblPriceList p WHERE p.PLID = ? AND p.ItemID > 0 AND p.CalculationType <> "
                     "(SELECT l.CalculationType FROM tblPriceList l WHERE l.PLID = p.PLID AND l.ItemID = 0)",
                     {plid});
    }
    // The PTR a bill takes for the item from the list.
    double billedPtr(qint64 item)
    {
        const std::optional<sales::PriceListRow> row = sales::readPriceListRow(plid, item);
        return row ? sales::priceListPtr(*row, 81, 36) : 0;
    }

    qint64 plid = 0;
};

} // namespace

// The list changed at the other station while the updater stood open: its
// save writes nothing and says what changed; opened again, it prices the
// items as the list now stands, and a bill takes that price.
TEST_P(PriceUpdaterStationsTest, TheUpdaterWritesAPriceListAsItNowStands)
{
    struct Case {
        const char* name;
        std::function<void(PriceListInput&)> change;
        const char* told;   // "" when the save goes ahead
        double ptr;         // the PTR a bill takes at 10 % once saved (-1: a fixed amount of 10)
    };
    const Case cases[] = {
        {"nothing changed", [](PriceListInput&) {}, "", 89.10},
        {"based on the purchase rate", [](PriceListInput& in) { in.calculationType = "BasedonPRate"; },
         "The price list RETAIL was changed at another workstation: it is now based on the purchase rate, not based "
         "on the sales rate. Nothing is saved; close this window and open it again to price its items as it now "
         "stands.",
         39.60},
        {"based on the sales rate again", [](PriceListInput& in) { in.calculationType = "BasedonSRate"; },
         "it is now based on the sales rate, not based on the purchase rate", 89.10},
        {"shown as a discount", [](PriceListInput& in) { in.showAsDiscount = true; },
         "it is now shown as a discount", 89.10},
        {"amounts, not percentages", [](PriceListInput& in) { in.percentage = false; },
         "it now takes amounts, not percentages", -1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString percent = QString::number(10 + round);   // a new figure each time
        Opened o = openUpdater(percent);
        changeListElsewhere(c.change);
        const QString before = db::toText(db.scalar(
            "SELECT COALESCE(SUM(SrPercent), 0) || '/' || COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID > 0",
            {plid}));
        prompts->clear();
        if (*c.told) {
            EXPECT_FALSE(save(o));
            EXPECT_TRUE(prompts->last().contains(QLatin1String(c.told))) << prompts->last().toStdString();
            EXPECT_EQ(db::toText(db.scalar("SELECT COALESCE(SUM(SrPercent), 0) || '/' || COUNT(*) FROM tblPriceList "
                                           "WHERE PLID = ? AND ItemID > 0",
                                           {plid})),
                      before);
            o = openUpdater("10");
        } else {
            for (PriceUpdaterRow& r : o.rows) r.cells[o.plids.indexOf(plid)] = "10";
        }
        ASSERT_TRUE(save(o)) << prompts->last().toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID > 0", {plid}), 3);
        EXPECT_EQ(offBase(), 0);
        if (c.ptr < 0) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID > 0 AND blnPercentage = 0 AND "
                            "PLSrate = 10",
                            {plid}),
                      3);
        } else {
            for (qint64 item : {1, 2, 3}) EXPECT_NEAR(billedPtr(item), c.ptr, 0.001) << item;
        }
        ++round;
    }
}

// An item deleted at the other station while the updater stands open gets
// no price row from its save; the other items are priced.
TEST_P(PriceUpdaterStationsTest, AnItemDeletedMeanwhileGetsNoPrice)
{
    Opened o = openUpdater("25");
    ASSERT_EQ(o.rows.size(), 3);
    {
        db::Database other = db::Database::open(server->config(), dbName);
        prompts->expect("Are you sure to delete the item IT2", ui::Yes);
        EXPECT_EQ(vouchers::MasterDelete(other).run("Items", 2, "IT2"), vouchers::DeleteOutcome::Deleted);
        other.close();
    }
    ASSERT_TRUE(save(o)) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE ItemID = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID IN (1, 3) AND SrPercent = 25", {plid}),
              2);
    EXPECT_EQ(orphans(), 0);
}

// Thirty saves of the updater, each raced by the other station deleting an
// item it shows or turning the list to the other base: no price row is left
// for a deleted item, every row of the list carries the list's own base, and
// a save that began after the list's change was saved writes nothing.
TEST_P(PriceUpdaterStationsTest, TwoStationsNeverLeaveAnOldBaseOrAPricedDeletedItem)
{
    testsupport::OtherStation other(server->config(), dbName);
    std::mt19937 rng(98);
    int staleSaves = 0, refused = 0;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const qint64 item = 100 + i;
        addPricedItem(item);
        const bool deleting = i % 2 == 0;
        const QString base = db::toText(db.scalar("SELECT CalculationType FROM tblPriceList WHERE PLID = ? AND ItemID = 0",
                                                  {plid}));
        const QString otherBase = base == "BasedonSRate" ? "BasedonPRate" : "BasedonSRate";
        const Opened o = openUpdater(QString::number(5 + i));
        const qint64 list = plid;
        other.start(rng() % 8, [=](const db::Database& od) {
            db::Transaction t(od);
            if (deleting) {
                // As the item's delete does: the item taken, then its prices and itself.
                document::lockForDelete(od, document::Master::Item, item);
                od.exec("DELETE FROM tblPriceList WHERE ItemID = ? AND PLID > 0", {item});
                od.exec("DELETE FROM tblItemMaster WHERE ItemID = ?", {item});
            } else {
                // As the list's save does: under the lists' lock, every row of the list.
                od.lockForNewId(QStringLiteral("tblPriceList"));
                od.exec("UPDATE tblPriceList SET CalculationType = ? WHERE PLID = ?", {otherBase, list});
            }
            t.commit();
        });
        QThread::msleep(rng() % 8);
        const bool changedBefore = other.finished();
        const bool saved = save(o);
        other.wait();
        ASSERT_FALSE(other.failed());
        if (!saved) ++refused;
        if (!deleting && changedBefore && saved) ++staleSaves;
        EXPECT_EQ(orphans(), 0);
        EXPECT_EQ(offBase(), 0);
        if (deleting) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE ItemID = ?", {item}), 0);
        }
    }
    EXPECT_EQ(staleSaves, 0);
    RecordProperty("refused", refused);
}

// Hundreds of items saved in two lists (percentages on the sales rate, and
// amounts on the purchase rate shown as a discount), then saved again with
// rows changed, emptied and added: every item's row in each list is what a
// save of that one item would leave. Rows kept are changed in place (the same
// row, its MRP as first written); an emptied cell leaves no row.
TEST_P(PriceUpdaterStationsTest, ASaveOfManyItemsLeavesEachItemAsItsOwnSaveWould)
{
    const int n = 700;
    db.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
            "INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus, MRP, SRate, PRate) "
            "SELECT 100 + i, 'MI' || i, 'MANY ' || i, 1, 100 + i % 17, 50 + i % 13, 30 FROM k",
            {n});
    PriceListInput pl;
    pl.name = "STOCKIST";
    pl.percentage = false;
    pl.showAsDiscount = true;
    pl.calculationType = "BasedonPRate";
    const qint64 amounts = savePriceList(db, pl, false);
    ASSERT_GT(amounts, 0);
    struct List {
        qint64 plid;
        bool percentage;
        const char* base;
        int discount;
    };
    const List lists[] = {{plid, true, "BasedonSRate", 0}, {amounts, false, "BasedonPRate", 1}};
    // Each round's cell of item 100 + i in each list ("" and "0" clear it).
    using Rule = std::function<QString(int)>;
    const Rule rounds[][2] = {
        {[](int i) { return i % 4 == 0 ? QString() : QString::number(i % 9 + 1); },
         [](int i) { return i % 5 == 0 ? QStringLiteral("0") : QString::number(i % 11 + 0.5); }},
        {[](int i) { return i % 3 == 0 ? QString() : QString::number(i % 7 + 2); },
         [](int i) { return i % 5 == 1 ? QString() : QString::number(i % 6 + 1.25); }},
    };
    QHash<QPair<qint64, qint64>, qint64> firstRow;   // (list, item) -> SlNo of the first round
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Opened o = openUpdater({});
        for (PriceUpdaterRow& r : o.rows)
            for (int l = 0; l < 2; ++l)
                r.cells[int(o.plids.indexOf(lists[l].plid))] =
                    r.itemId > 100 ? rounds[round][l](int(r.itemId - 100)) : QString();
        ASSERT_TRUE(save(o)) << prompts->last().toStdString();
        for (int l = 0; l < 2; ++l) {
            const List& list = lists[l];
            QHash<qint64, db::Row> stored;
            for (const db::Row& r : db.rows("SELECT * FROM tblPriceList WHERE PLID = ? AND ItemID > 0", {list.plid})) {
                EXPECT_FALSE(stored.contains(db::toInt(r["ItemID"]))) << "two rows of item " << db::toInt(r["ItemID"]);
                stored.insert(db::toInt(r["ItemID"]), r);
            }
            int priced = 0;
            for (int i = 1; i <= n; ++i) {
                const qint64 item = 100 + i;
                const double value = rounds[round][l](i).toDouble();
                if (value == 0) {
                    EXPECT_FALSE(stored.contains(item)) << "list " << l << " item " << item;
                    continue;
                }
                ++priced;
                ASSERT_TRUE(stored.contains(item)) << "list " << l << " item " << item;
                const db::Row& r = stored[item];
                EXPECT_EQ(db::toInt(r["blnPercentage"]), list.percentage ? 1 : 0);
                EXPECT_DOUBLE_EQ(db::toDouble(r["SrPercent"]), list.percentage ? value : 0) << item;
                EXPECT_DOUBLE_EQ(db::toDouble(r["PLSrate"]), list.percentage ? 0 : value) << item;
                EXPECT_DOUBLE_EQ(db::toDouble(r["SRate"]), 50 + i % 13) << item;
                EXPECT_EQ(db::toText(r["CalculationType"]), list.base);
                EXPECT_EQ(db::toInt(r["BlnShowAsDiscount"]), list.discount);
                EXPECT_EQ(db::toText(r["PriceList"]).trimmed(), l == 0 ? "RETAIL" : "STOCKIST");
                const auto key = qMakePair(list.plid, item);
                if (round == 0) {
                    firstRow.insert(key, db::toInt(r["SlNo"]));
                    EXPECT_DOUBLE_EQ(db::toDouble(r["MRP"]), 100 + i % 17) << item;
                } else if (firstRow.contains(key)) {
                    EXPECT_EQ(db::toInt(r["SlNo"]), firstRow.value(key)) << "item " << item << " row replaced";
                    EXPECT_DOUBLE_EQ(db::toDouble(r["MRP"]), 100 + i % 17) << item;
                }
            }
            EXPECT_EQ(int(stored.size()), priced);
        }
        // Opened again, the updater shows what was saved.
        const QVector<PriceListColumn> cols = updaterColumns(db);
        QVector<qint64> shown;
        for (const PriceListColumn& c : cols) shown << c.plid;
        for (const PriceUpdaterRow& r : updaterRows(db, cols, 0, {})) {
            if (r.itemId <= 100) continue;
            for (int l = 0; l < 2; ++l) {
                const double value = rounds[round][l](int(r.itemId - 100)).toDouble();
                EXPECT_EQ(r.cells[int(shown.indexOf(lists[l].plid))],
                          value == 0 ? QString() : QString::number(value))
                    << "list " << l << " item " << r.itemId;
            }
        }
    }
    EXPECT_EQ(orphans(), 0);
}

// The updater open over items close together (read by their range of ids on
// SQLite) or far apart (by a list of ids), while the other station changes
// one column of an item's price row, replaces the row, deletes it or adds
// another: each save is refused with the documents' message and writes
// nothing. Opened again, it saves.
TEST_P(PriceUpdaterStationsTest, AnyChangeOfAnItemsPriceRowsElsewhereRefusesTheSave)
{
    addPricedItem(9);
    const auto reprice = [&] {
        db.exec("DELETE FROM tblPriceList WHERE ItemID > 0");
        ASSERT_TRUE(save(openUpdater("10"))) << prompts->last().toStdString();
    };
    struct Case {
        const char* name;
        const char* sql;   // run at the other station; the list's id bound to every ?
    };
    const Case cases[] = {
        {"list", "UPDATE tblPriceList SET PLID = PLID + 1000 WHERE PLID = ? AND ItemID = 2"},
        {"list name", "UPDATE tblPriceList SET PriceList = 'RETAIL2' WHERE PLID = ? AND ItemID = 2"},
        {"percentage", "UPDATE tblPriceList SET blnPercentage = 0 WHERE PLID = ? AND ItemID = 2"},
        {"item", "UPDATE tblPriceList SET ItemID = 3 WHERE PLID = ? AND ItemID = 2"},
        {"sales rate", "UPDATE tblPriceList SET SRate = 82 WHERE PLID = ? AND ItemID = 2"},
        {"MRP", "UPDATE tblPriceList SET MRP = 101 WHERE PLID = ? AND ItemID = 2"},
        {"percent", "UPDATE tblPriceList SET SrPercent = 10.5 WHERE PLID = ? AND ItemID = 2"},
        {"MRP percent", "UPDATE tblPriceList SET MRPPercent = 1 WHERE PLID = ? AND ItemID = 2"},
        {"amount", "UPDATE tblPriceList SET PLSrate = 5 WHERE PLID = ? AND ItemID = 2"},
        {"MRP amount", "UPDATE tblPriceList SET PLMRP = 5 WHERE PLID = ? AND ItemID = 2"},
        {"catch-all", "UPDATE tblPriceList SET CatchAll = 1 WHERE PLID = ? AND ItemID = 2"},
        {"active", "UPDATE tblPriceList SET ActiveStatus = 1 WHERE PLID = ? AND ItemID = 2"},
        {"description", "UPDATE tblPriceList SET Description = 'NOTE' WHERE PLID = ? AND ItemID = 2"},
        {"description not plain", "UPDATE tblPriceList SET Description = '\u0926\u0930' WHERE PLID = ? AND ItemID = 2"},
        {"base", "UPDATE tblPriceList SET CalculationType = 'BasedonPRate' WHERE PLID = ? AND ItemID = 2"},
        {"row's guid", "UPDATE tblPriceList SET MyGuid = 'another' WHERE PLID = ? AND ItemID = 2"},
        {"discount", "UPDATE tblPriceList SET BlnShowAsDiscount = 1 WHERE PLID = ? AND ItemID = 2"},
        {"service charge", "UPDATE tblPriceList SET ServChargePer = 2 WHERE PLID = ? AND ItemID = 2"},
        {"row replaced", "UPDATE tblPriceList SET SlNo = SlNo + 100000 WHERE PLID = ? AND ItemID = 2"},
        {"row deleted", "DELETE FROM tblPriceList WHERE PLID = ? AND ItemID = 2"},
        {"row added", "INSERT INTO tblPriceList (PLID, PriceList, ItemID, SrPercent) VALUES (?, 'RETAIL', 2, 10)"},
    };
    const struct {
        const char* name;
        std::vector<qint64> items;
    } shown[] = {{"close together", {1, 2, 3}}, {"far apart", {2, 9}}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            reprice();
            Opened o = openUpdater("20");
            o.rows.removeIf([&](const PriceUpdaterRow& r) {
                return std::find(s.items.begin(), s.items.end(), r.itemId) == s.items.end();
            });
            ASSERT_EQ(o.rows.size(), qsizetype(s.items.size()));
            {
                db::Database other = db::Database::open(server->config(), dbName);
                db::Params p;
                for (const QChar ch : QString::fromUtf8(c.sql))
                    if (ch == QLatin1Char('?')) p << plid;
                ASSERT_EQ(other.execAffected(QString::fromUtf8(c.sql), p), 1);
                other.close();
            }
            prompts->clear();
            EXPECT_FALSE(save(o));
            EXPECT_EQ(prompts->last(), posting::changedElsewhereText("price list"));
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE SrPercent = 20"), 0);
        }
    }
    reprice();
    Opened o = openUpdater("20");
    ASSERT_TRUE(save(o)) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID > 0 AND SrPercent = 20", {plid}), 4);
}

// The updater open over items 1 and 3 only: a change of item 2's price row at
// the other station (among them by id, read with them on SQLite) leaves the
// save to go ahead, and item 2 keeps what the other station wrote.
TEST_P(PriceUpdaterStationsTest, AnItemNotShownMayChangeMeanwhile)
{
    ASSERT_TRUE(save(openUpdater("10")));
    Opened o = openUpdater("20");
    o.rows.removeIf([](const PriceUpdaterRow& r) { return r.itemId == 2; });
    ASSERT_EQ(o.rows.size(), 2);
    {
        db::Database other = db::Database::open(server->config(), dbName);
        ASSERT_EQ(other.execAffected("UPDATE tblPriceList SET SrPercent = 33 WHERE PLID = ? AND ItemID = 2", {plid}), 1);
        other.close();
    }
    ASSERT_TRUE(save(o)) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID IN (1, 3) AND SrPercent = 20", {plid}),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID = 2 AND SrPercent = 33", {plid}), 1);
}

VARNOK_DB_TEST(PriceUpdaterStationsTest);
