// DocumentPosting: a document's stock lines and ledger postings written at
// once give exactly the rows of the line-by-line routines; refused entries,
// errors and the ids of the postings.

#include "support/DbDatesTest.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "support/DbTest.h"

#include <QStringList>
#include <cstdio>
#include <functional>

using mdlStock::StockLine;

namespace {

// A posting call in either form.
struct Step {
    // The kind decides which fields count: a removal needs only type and ref, a stock step adds
    // mode, line and date, and a voucher uses date, dr, cr and amount, with ref also written as
    // its number.
    enum Kind { RemoveStock, Stock, RemoveVouchers, Voucher } kind;
    QString type;
    int mode = 0;
    qint64 ref = 0;
    StockLine line;
    QDate date;
    qint64 dr = 0, cr = 0;
    double amount = 0;
};

// Replays the same steps by two routes, lineByLine and atOnce, and lists the tables after each.
// Both start from the rows SetUp commits, because after() undoes what it ran.
class DocumentPostingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base class does not end this function, so it has to return here before it
        // touches the database.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP) VALUES "
                "(1, 'A', 'A', 1, 2), (2, 'B', 'B', 1, 2), (3, 'C', 'C', 1, 2)");
        // Two batches in stock: 10.1 of B1 for item 1 and 2 of a batch with a non-ASCII name for
        // item 2, which the scenario later buys under the same name in capitals.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, "
                "blnBanned, RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, LastPurchaseQty) "
                "VALUES (4, 1, 'B1', ?, 10.1, 4, 6, 9, 5, 0, 1, 7, 'ACME', 'P-1', '01-Jan-2024', 3), "
                "(9, 2, ?, ?, 2, 4, 6, 9, 5, 0, 0, 0, '', '', '', 2)",
                {QDate(2026, 6, 30), QString::fromUtf8("äx"), QDate(2026, 6, 30)});
        // Sales bill 1 takes 5 of B1 and leaves 5.1. Later tests count on this, and on its ledger
        // posting having used up MainID 1.
        StockLine l = line(1, "B1", 5);
        db::Transaction t(db);
        ASSERT_TRUE(mdlStock::UpdateStock("Sales", mdlStock::StockOut, 1, {}, l, QDate(2024, 4, 1), true));
        mdlAccounts::PostVoucher("Sales", QDate(2024, 4, 1), 10, 1, "1", 50, 1, 0, "S1", "", 0);
        t.commit();
    }
    // Rates and expiry follow from the quantity, so lines of different quantity carry different
    // values and a mix-up of lines shows. A quantity of 3 gives a PRate of 3.3 and an expiry in
    // April 2027.
    static StockLine line(qint32 item, const QString& batch, double qty, double free = 0) {
        StockLine l;
        l.ItemID = item;
        l.Batch = batch;
        l.Qty = qty;
        l.Free = free;
        l.PRate = 1.1 * qty;
        l.SRate = 1.7 * qty;
        l.MRP = 2.3 * qty;
        l.PTR = 1.3 * qty;
        l.Expiry = QDate(2027, 1 + int(qty) % 12, 5);
        l.MfgDate = QDate(2025, 2, 1);
        return l;
    }

    // Two documents: a purchase (new and known batches, one batch three times in
    // different spellings, a blank expiry, supplier texts on some lines) and the
    // re-save of sales bill 1 (its earlier rows removed, mixed modes).
    std::vector<Step> scenario() {
        std::vector<Step> s;
        auto stock = [&](const QString& type, int mode, qint64 ref, StockLine l, const QDate& d) {
            Step st{Step::Stock, type, mode, ref, l, d};
            s.push_back(st);
        };
        auto voucher = [&](const QString& type, qint64 ref, qint64 dr, qint64 cr, double amount) {
            Step v{Step::Voucher, type, 0, ref, StockLine(), QDate(2024, 5, 2)};
            v.dr = dr;
            v.cr = cr;
            v.amount = amount;
            s.push_back(v);
        };
        const QDate p(2024, 5, 2);
        StockLine a = line(1, "NEW1", 3, 1);
        a.SupplierID = 12;
        a.SupplierName = "Supplier 'A'";
        a.PurchInvNo = "INV-9";
        stock("Purchase", mdlStock::StockIn, 7, a, p);
        // B1 is bought here and again at the end of the purchase, with other batches between.
        // Neither 0.1 nor 0.2 is exact in binary, so adding them in another order or as one sum
        // could leave different last digits in the stock quantity.
        stock("Purchase", mdlStock::StockIn, 7, line(1, "B1", 0.1), p);
        // The same batch text under item 2, which is not one of the spellings of item 1's batch.
        stock("Purchase", mdlStock::StockIn, 7, line(2, "new1", 2), p);
        StockLine blank = line(1, "nEw1 ", 0.2, 2);
        // The batch already has an expiry from the first line, so both routes must agree on what a
        // blank one does to it.
        blank.Expiry = QDate();
        stock("Purchase", mdlStock::StockIn, 7, blank, p);
        stock("Purchase", mdlStock::StockIn, 7, line(1, " new1", 4), p);
        stock("Purchase", mdlStock::StockIn, 7, line(2, QString::fromUtf8("ÄX"), 6), p);
        stock("Purchase", mdlStock::BatchIn, 7, line(3, "C9", 1), p);
        stock("Purchase", mdlStock::StockIn, 7, line(1, "B1", 0.2), p);
        // More decimals than money has, so any rounding must be alike in both routes.
        voucher("Purchase", 7, 20, 11, 123.456789);
        voucher("Purchase", 7, 21, 11, 0.1);

        s.push_back({Step::RemoveStock, "Sales", 0, 1, StockLine(), QDate()});
        s.push_back({Step::RemoveVouchers, "Sales", 0, 1, StockLine(), QDate()});
        for (int i = 0; i < 12; ++i) {
            // Items go round in threes and batches alternate, so some lines sell a batch that has
            // no stock row: i = 1 takes B1 of item 2, which was never bought.
            StockLine l = line(1 + i % 3, i % 2 ? "B1" : "NEW1", 1 + i);
            // Set for item 1 alone (i = 0, 3, 6, 9), so lines with and without this rate stand
            // side by side.
            l.SRateWOTax = i % 3 ? 0 : 2.5;
            stock("Sales", i == 5 ? mdlStock::BatchOut : mdlStock::StockOut, 1, l, QDate(2024, 5, 3));
        }
        voucher("Sales", 1, 10, 1, 99.99);
        // The type in capitals checks that both routes treat its spelling alike.
        voucher("SALES", 1, 10, 35, 12);
        voucher("Receipt", 1, 1, 10, 50);
        return s;
    }

    void lineByLine(const std::vector<Step>& steps) {
        for (const Step& st : steps) {
            // A copy, because UpdateStock resets the line it is given and the steps are replayed
            // several times.
            StockLine l = st.line;
            switch (st.kind) {
            case Step::RemoveStock:
                ASSERT_TRUE(mdlStock::UpdateStock(st.type, mdlStock::RemoveDocument, st.ref, {}, l, QDate(), true));
                break;
            case Step::Stock:
                ASSERT_TRUE(mdlStock::UpdateStock(st.type, st.mode, st.ref, {}, l, st.date, true));
                break;
            case Step::RemoveVouchers:
                ASSERT_TRUE(mdlAccounts::DeleteVoucherPostings(st.type, st.ref));
                break;
            case Step::Voucher:
                mdlAccounts::PostVoucher(st.type, st.date, st.dr, st.cr, QString::number(st.ref), st.amount,
                                         st.ref, 3, "V", "note", 0);
                break;
            }
        }
    }

    // The calls in the loop queue the entries, and write() posts them together. A row count of 0
    // leaves the posting's own number of rows per statement in force.
    void atOnce(const std::vector<Step>& steps, int rowsPerStatement) {
        posting::DocumentPosting post(db);
        if (rowsPerStatement > 0) post.setRowsPerStatement(rowsPerStatement);
        for (const Step& st : steps) {
            StockLine l = st.line;
            switch (st.kind) {
            case Step::RemoveStock: post.removeStock(st.type, st.ref); break;
            case Step::Stock: ASSERT_TRUE(post.addStock(st.type, st.mode, st.ref, {}, l, st.date)); break;
            case Step::RemoveVouchers: post.removeVouchers(st.type, st.ref); break;
            case Step::Voucher:
                post.addVoucher(st.type, st.date, st.dr, st.cr, QString::number(st.ref), st.amount, st.ref, 3,
                                "V", "note", 0);
                break;
            }
        }
        ASSERT_TRUE(post.write());
    }

    QStringList dump(const QString& sql) {
        QStringList out;
        for (const db::Row& r : db.rows(sql)) {
            QStringList cells;
            // NULL is spelt out so that it does not compare equal to an empty text.
            for (int i = 0; i < r.count(); ++i) cells << (r[i].isNull() ? "NULL" : r[i].toString());
            out << cells.join("|");
        }
        return out;
    }
    // The ids are among the compared values and set the order of the rows, so both routes must
    // number new rows alike. Ledger rows with the same MainID are ordered by AmountC, which keeps
    // the listing from depending on the engine.
    QStringList tables() {
        // The batch rows' values; each new one has a lasting identity of its own.
        return dump("SELECT StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, blnBanned, MfgDate, "
                    "RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, LastPurchaseQty, PurchasedQ, "
                    "CASE WHEN RowGuid IS NULL THEN 'no identity' END FROM tblStock ORDER BY StockId") +
               dump("SELECT * FROM tblStockHistory ORDER BY StockHisId") +
               dump("SELECT * FROM tblVoucher ORDER BY MainID, AmountC") +
               dump("SELECT ItemID, PRate, MRP FROM tblItemMaster ORDER BY ItemID");
    }
    // The tables after `post`, which runs inside a transaction rolled back afterwards.
    QStringList after(const std::function<void()>& post) {
        // Never committed, so the changes are undone when this goes out of scope. The listing is
        // built before that, as the return value is made before local objects are destroyed.
        db::Transaction t(db);
        post();
        return tables();
    }
};

TEST_P(DocumentPostingTest, AtOnceWritesTheRowsOfTheLineByLineRoutines) {
    const auto steps = scenario();
    // Documents post stock before their ledger postings.
    std::vector<Step> ordered;
    // The first pass collects the stock steps and the second the ledger steps, each in their old
    // order. Only the line-by-line route needs this: atOnce gets the steps as they stand and must
    // itself write stock first.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < steps.size(); ++i) {
            const bool stockSide = steps[i].kind == Step::Stock || steps[i].kind == Step::RemoveStock;
            if (stockSide == (pass == 0)) ordered.push_back(steps[i]);
        }
    const QStringList expected = after([&] { lineByLine(ordered); });
    ASSERT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    // Keeps two nearly empty listings from passing as equal.
    ASSERT_GT(expected.size(), 30);
    // 0 is the default, 1 writes each row alone, 3 spreads the lines of one batch over several
    // statements, and 200 exceeds the scenario's 20 stock lines.
    for (int rows : {0, 1, 3, 200}) {
        EXPECT_EQ(after([&] { atOnce(steps, rows); }), expected) << "rows per statement " << rows;
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    }
}

TEST_P(DocumentPostingTest, RefusedEntriesAreNotQueuedAndLeaveTheRecord) {
    posting::DocumentPosting post(db);
    const struct { qint32 item; QString batch; QDate date; int mode; QString message; } cases[] = {
        {0, "B1", QDate(2024, 5, 1), mdlStock::StockOut, "Item id missing"},
        {1, "  ", QDate(2024, 5, 1), mdlStock::StockIn, "Batch"},
        {1, "B1", QDate(), mdlStock::StockOut, "The stock date is missing or cannot be read."},
    };
    for (const auto& c : cases) {
        prompts->clear();
        StockLine l = line(c.item, c.batch, 2);
        EXPECT_FALSE(post.addStock("Sales", c.mode, 2, {}, l, c.date));
        // Told to the save that collects the postings, never shown here.
        EXPECT_EQ(post.problem(), c.message);
        EXPECT_TRUE(prompts->texts().isEmpty());
        // A refused line is left untouched, whereas a queued one is cleared, as checked further
        // down.
        EXPECT_EQ(l.Qty, 2);
    }
    prompts->clear();
    // A refused posting returns -1; an accepted one returns its place in the queue, counted from
    // 0.
    EXPECT_EQ(post.addVoucher("Sales", QDate(), 10, 1, "", 5, 2, 0, "", "", 0), -1);
    EXPECT_EQ(post.problem(), "The posting date is missing or cannot be read.");
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_TRUE(post.isEmpty());

    // A line queued is reset for the next one, as UpdateStock resets it.
    StockLine l = line(1, "B1", 2);
    l.Expiry = QDate(2027, 2, 3);
    ASSERT_TRUE(post.addStock("Sales", mdlStock::StockOut, 2, {}, l, QDate(2024, 5, 1)));
    EXPECT_EQ(l.ItemID, 0);
    EXPECT_TRUE(l.Batch.isEmpty());
    // The expiry outlives the reset but is moved to the last day of its month, from 3 to 28
    // February 2027.
    EXPECT_EQ(l.Expiry, QDate(2027, 2, 28));
    EXPECT_EQ(post.stockLineCount(), 1);

    // Writing needs the document's transaction.
    prompts->clear();
    // No transaction is open here, so write() returns false and keeps the reason in problem().
    // refuse() then throws that reason as a DbError, which is how a save is brought to a stop.
    EXPECT_FALSE(post.write());
    EXPECT_EQ(post.problem(), posting::outsideTransactionText());
    EXPECT_TRUE(prompts->texts().isEmpty());
    try {
        post.refuse();
        ADD_FAILURE() << "refuse() returned";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.text(), posting::outsideTransactionText());
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE RefId = 2")), 0);
}

TEST_P(DocumentPostingTest, PostingIdsAndAFailedWrite) {
    {
        db::Transaction t(db);
        posting::DocumentPosting post(db);
        for (int i = 0; i < 3; ++i) {
            StockLine l = line(1, "B1", 1);
            ASSERT_TRUE(post.addStock("Sales", mdlStock::StockOut, 5, {}, l, QDate(2024, 6, 1)));
        }
        // The results 0 and 1 are places in the queue and not ids. The ids are known only after
        // write(), through mainId(), and go on from SetUp's posting, hence 2 and 3.
        EXPECT_EQ(post.addVoucher("Sales", QDate(2024, 6, 1), 10, 1, "5", 30, 5, 0, "S5", "", 0), 0);
        EXPECT_EQ(post.addVoucher("Receipt", QDate(2024, 6, 1), 1, 10, "5", 30, 5, 0, "R5", "", 0), 1);
        ASSERT_TRUE(post.write());
        t.commit();
        EXPECT_EQ(post.mainId(0), 2);
        EXPECT_EQ(post.mainId(1), 3);
        EXPECT_TRUE(post.isEmpty());
    }
    // TrID counts within each voucher type: SetUp posted one sale, so this sale is number 2, while
    // the receipt is the first of its type.
    EXPECT_EQ(db::toInt(db.scalar("SELECT TrID FROM tblVoucher WHERE MainID = 2 AND AmountC = 0")), 2);
    EXPECT_EQ(db::toInt(db.scalar("SELECT TrID FROM tblVoucher WHERE MainID = 3 AND AmountC = 0")), 1);
    // 10.1 less the 5 of SetUp's bill less three lines of 1 leaves 2.1.
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE StockId = 4")), 2.1, 1e-9);

    // A failing statement: the database's own error stops the save, which
    // rolls back; nothing is shown here.
    db.exec("ALTER TABLE tblVoucher RENAME TO tblVoucherAway");
    {
        db::Transaction t(db);
        posting::DocumentPosting post(db);
        StockLine l = line(1, "B1", 1);
        // The stock entry is in order and only the ledger table is missing, so the count after the
        // block shows that no stock row outlives a failed posting.
        ASSERT_TRUE(post.addStock("Sales", mdlStock::StockOut, 6, {}, l, QDate(2024, 6, 1)));
        post.addVoucher("Sales", QDate(2024, 6, 1), 10, 1, "6", 1, 6, 0, "S6", "", 0);
        // The database error does not escape from write(): it is kept as the problem, and refuse()
        // throws it with the same text.
        EXPECT_FALSE(post.write());
        EXPECT_TRUE(prompts->texts().isEmpty());
        EXPECT_FALSE(post.problem().isEmpty());
        try {
            post.refuse();
            ADD_FAILURE() << "refuse() returned";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), post.problem());
        }
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE RefId = 6")), 0);
}

// A 100-line purchase (new batches, item rates) and the re-save of a 100-line
// sales bill (its earlier rows removed first), each with its ledger postings,
// counted from BEGIN to COMMIT.
TEST_P(DocumentPostingTest, HundredLineDocumentTakesFewStatements) {
    auto purchase = [&](bool atOnce) {
        db::Transaction t(db);
        posting::DocumentPosting post(db);
        for (int i = 0; i < 100; ++i) {
            // Two neighbouring lines share a batch name but not an item: i = 0 and 1 are both P0,
            // for items 1 and 2. That makes 100 different batches, the case with the most rows to
            // write.
            StockLine l = line(1 + i % 3, QString("P%1").arg(i / 2), 2);
            if (atOnce)
                ASSERT_TRUE(post.addStock("Purchase", mdlStock::StockIn, 50, {}, l, QDate(2024, 6, 1)));
            else
                ASSERT_TRUE(mdlStock::UpdateStock("Purchase", mdlStock::StockIn, 50, {}, l, QDate(2024, 6, 1), true));
        }
        for (double amount : {200.0, 24.0}) {
            if (atOnce)
                post.addVoucher("Purchase", QDate(2024, 6, 1), 20, 11, "50", amount, 50, 0, "P50", "", 0);
            else
                mdlAccounts::PostVoucher("Purchase", QDate(2024, 6, 1), 20, 11, "50", amount, 50, 0, "P50", "", 0);
        }
        if (atOnce) {
            ASSERT_TRUE(post.write());
        }
        t.commit();
    };
    auto sale = [&](bool atOnce) {
        db::Transaction t(db);
        posting::DocumentPosting post(db);
        // Removing a document uses no line, but UpdateStock takes one by reference.
        StockLine none;
        if (atOnce) {
            post.removeStock("Sales", 1);
            post.removeVouchers("Sales", 1);
        } else {
            ASSERT_TRUE(mdlStock::UpdateStock("Sales", mdlStock::RemoveDocument, 1, {}, none, QDate(), true));
            ASSERT_TRUE(mdlAccounts::DeleteVoucherPostings("Sales", 1));
        }
        for (int i = 0; i < 100; ++i) {
            // Items repeat after 3 lines and batch names after 40, so a pair would recur only
            // after 120 and the 100 lines touch 100 different batches.
            StockLine l = line(1 + i % 3, QString("P%1").arg(i % 40), 1);
            if (atOnce)
                ASSERT_TRUE(post.addStock("Sales", mdlStock::StockOut, 1, {}, l, QDate(2024, 6, 2)));
            else
                ASSERT_TRUE(mdlStock::UpdateStock("Sales", mdlStock::StockOut, 1, {}, l, QDate(2024, 6, 2), true));
        }
        for (qint64 cr : {1, 35}) {
            if (atOnce)
                post.addVoucher("Sales", QDate(2024, 6, 2), 10, cr, "1", 100, 1, 0, "S1", "", 0);
            else
                mdlAccounts::PostVoucher("Sales", QDate(2024, 6, 2), 10, cr, "1", 100, 1, 0, "S1", "", 0);
        }
        if (atOnce) {
            ASSERT_TRUE(post.write());
        }
        t.commit();
    };
    const struct { const char* name; std::function<void(bool)> run; } docs[] = {{"purchase", purchase},
                                                                                {"sale", sale}};
    for (const auto& doc : docs) {
        for (bool atOnce : {false, true}) {
            {
                // The commit inside doc.run is nested in this transaction, which is never
                // committed, so the document's rows are gone before the next run.
                db::Transaction outer(db);   // both forms start from the same rows
                // The counters keep running, so the cost is the difference of two readings. The
                // first is taken after the outer transaction has begun, which leaves its start out
                // of the count.
                const db::StatementCounts inner = db::statementCounts(db);
                doc.run(atOnce);
                const db::StatementCounts after = db::statementCounts(db);
                const qint64 all = after.executed - inner.executed, prepared = after.prepared - inner.prepared;
                std::printf("[ statements ] %s %s, %s: %lld (%lld prepared)\n", doc.name,
                            atOnce ? "at once" : "line by line", isPg() ? "PostgreSQL" : "SQLite",
                            all, prepared);
                // Multi-row statements on PostgreSQL; on SQLite one prepared statement
                // per table and line (batch row, stock-ledger row, item rates).
                if (atOnce) {
                    // With multi-row statements 20 must do for the whole document; otherwise up to
                    // four per line and 20 more, 420 in all. The line-by-line form is printed for
                    // comparison and has no limit.
                    EXPECT_LE(all, db.dialect().rowsPerStatement() > 1 ? 20 : 4 * 100 + 20) << doc.name;
                }
            }
        }
    }
    // Makes sure that PostgreSQL is held to the limit of 20 and does not slip into the looser one.
    EXPECT_GT(db::dialectFor(db::Engine::PostgreSQL).rowsPerStatement(), 1);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
}

VARNOK_DB_TEST_DATES(DocumentPostingTest);

} // namespace
