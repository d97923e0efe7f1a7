// The stock the year-end roll-over carries into the new company: every batch
// with a stock, saleable and non-saleable apart, as an opening-stock voucher
// with its stock-ledger rows and batch rows, written row for row as the stock
// posting writes the same balances; and the uncleared cheques that stay.
#include "YearEndFixture.h"

#include "company/OpeningTransfer.h"
#include "company/YearEnd.h"
#include "core/posting/DocumentPosting.h"

#include <map>

using namespace company;

namespace {

// A batch row as stored (NULL where the text says "NULL") and its stock-ledger
// movements, saleable and not.
struct StoredBatch {
    qint64 stockId, item;
    QString batch;
    const char* expiry;        // yyyy-MM-dd or NULL
    const char* prate;         // a figure or NULL
    const char* supplier;      // SupplierName
    double saleable, nonSaleable;
};

const StoredBatch kBatches[] = {
    {1, 1, "A1", "2026-07-15", "5.5", "SUPPLIER ONE", 10, 0},
    {2, 1, "Z0", "2026-08-01", "5", "", 0, 0},                  // sold out: not carried
    {3, 2, "NEG", "2026-09-30", "6.125", "S", -7, 0},            // sold beyond its stock
    {4, 2, "D1", "2027-02-10", "7", "S", 4, 3},                  // part of it damaged
    {5, 3, "DMG", "2027-01-01", "8", "S", 0, -2},                // damaged, more out than in
    {6, 3, " SP ", "2026-05-20", "9", "", 2, 0},                 // stored with blanks around it
    {7, 4, "  ", "2026-05-20", "4", "S", 1, 0},                  // no batch text
    {8, 5, "N1", nullptr, nullptr, nullptr, 6, 0},              // nothing but its stock
    {9, 1, "A2", "2026-12-31", "6.75", "SUPPLIER TWO", 3.5, 0},
    {10, 3, "SP", nullptr, "9.5", "T", 1.25, 0},                 // the same batch as " SP " once trimmed
};

QVariant stored(const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); }

// A table's rows in a stable order, each value as text (NULL marked).
QStringList tableRows(const db::Database& on, const QString& select, const db::Params& p = {})
{
    QStringList out;
    for (const db::Row& r : on.rows(select, p)) {
        QStringList cells;
        for (const QVariant& v : r.values)
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                   : db::toText(v));
        out << cells.join(" | ");
    }
    return out;
}

} // namespace

class YearEndStockTest : public YearEndTestBase {
protected:
    const QDate newStart{2025, 4, 1};

    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped())
            return;
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        for (qint64 i = 1; i <= 5; ++i)
            addItem(i);
        qint64 row = 0;
        for (const StoredBatch& b : kBatches) {
            db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, MfgDate, "
                    "RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate) VALUES (?, ?, ?, " +
                        db.dialect().dateParam() + ", 0, ?, ?, ?, ?, " + db.dialect().dateParam() + ", ?, ?, ?, ?, ?)",
                    {b.stockId, b.item, b.batch, stored(b.expiry), stored(b.prate),
                     b.prate ? QVariant(8.5) : QVariant(), b.prate ? QVariant(11.0) : QVariant(),
                     b.prate ? QVariant(7.25) : QVariant(), b.prate ? QVariant("2024-02-01") : QVariant(),
                     b.prate ? QVariant(1) : QVariant(), b.prate ? QVariant(700 + b.stockId) : QVariant(),
                     stored(b.supplier), b.prate ? QVariant("INV" + QString::number(b.stockId)) : QVariant(),
                     b.prate ? QVariant("2024-05-02") : QVariant()});
            // Each part in by a purchase and out by a sale, so that a
            // batch at nil has rows too.
            for (int ns : {0, 1}) {
                const double qty = ns ? b.nonSaleable : b.saleable;
                if (qty == 0 && (ns || b.stockId != 2))
                    continue;
                for (const auto& [in, out] : {std::pair{qty > 0 ? qty + 5 : 5.0, 0.0},
                                              std::pair{0.0, qty > 0 ? 5.0 : 5 - qty}})
                    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, "
                            "QtyOut, blnNonSaleable) VALUES (?, " + db.dialect().dateParam() + ", 'Purchase', 1, ?, "
                            "?, ?, ?, ?)",
                            {++row, QDate(2024, 6, 1), b.item, b.batch, in, out, ns});
            }
        }
    }

    yearend::Result rollOver()
    {
        yearend::Options o;
        o.periodDate = newStart;
        o.destination = "SHOP_2025";
        const auto r = yearend::rollOver(startup, db, o);
        if (r.ok)
            made << r.database;
        return r;
    }

    // Every row of the stock tables and the items' rates.
    static std::map<QString, QStringList> stockTables(const db::Database& on)
    {
        // A batch row's values (its lasting identity apart: the roll-over
        // keeps the old year's, a posting gives a new batch a new one).
        return {{"batches", tableRows(on, "SELECT StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, blnBanned, "
                                          "MfgDate, RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, "
                                          "LastPurchaseQty, PurchasedQ FROM tblStock ORDER BY StockId")},
                {"ledger", tableRows(on, "SELECT * FROM tblStockHistory ORDER BY StockHisId")},
                {"vouchers", tableRows(on, "SELECT * FROM tblStockJournal ORDER BY VchID")},
                {"lines", tableRows(on, "SELECT * FROM tblStockJournalDetail ORDER BY VchID, SlNo")},
                {"items", tableRows(on, "SELECT ItemID, PRate, Mrp FROM tblItemMaster ORDER BY ItemID")}};
    }
};

TEST_P(YearEndStockTest, EveryBatchWithStockOpensTheNewYear)
{
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);

    struct Expected {
        qint64 item;
        QString batch;      // as the new year's batch row and stock ledger have it
        int voucher;        // 1 saleable, 2 not
        double in, out;     // the opening-stock line and its stock-ledger row
    };
    const Expected lines[] = {
        {1, "A1", 1, 10, 0},   {1, "A2", 1, 3.5, 0}, {2, "NEG", 1, 0, 7}, {2, "D1", 1, 4, 0},
        {3, "SP", 1, 2, 0},    {3, "SP", 1, 1.25, 0}, {5, "N1", 1, 6, 0}, {2, "D1", 2, 3, 0},
        {3, "DMG", 2, 0, 2},
    };
    for (const Expected& e : lines) {
        SCOPED_TRACE(QString("%1 %2 voucher %3").arg(e.item).arg(e.batch).arg(e.voucher).toStdString());
        const auto ledger = nd.rows("SELECT VchType, RefId, blnNonSaleable, VchDate FROM tblStockHistory WHERE "
                                    "ItemID = ? AND Batch = ? AND RefId = ? AND QtyIN = ? AND QtyOut = ?",
                                    {e.item, e.batch, e.voucher, e.in, e.out});
        ASSERT_EQ(ledger.size(), 1u);
        EXPECT_EQ(db::toText(ledger[0][0]), "Opening Stock");
        EXPECT_EQ(db::toInt(ledger[0][2]), e.voucher - 1);
        EXPECT_EQ(db::toDate(ledger[0][3]), QDate(2025, 3, 31));
    }
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory")), 9);

    // One batch row per batch: a damaged part adds to the same row, blanks
    // around a batch text go, the expiry is its month's last day.
    const auto batch = [&](qint64 item, const QString& b) {
        return tableRows(nd, "SELECT Qty, Expiry FROM tblStock WHERE ItemID = ? AND Batch = ?", {item, b});
    };
    EXPECT_EQ(batch(2, "D1"), QStringList{"7 | 2027-02-28"});
    EXPECT_EQ(batch(2, "NEG"), QStringList{"-7 | 2026-09-30"});
    EXPECT_EQ(batch(3, "SP"), QStringList{"3.25 | 2026-05-31"});
    EXPECT_EQ(batch(3, "DMG"), QStringList{"-2 | 2027-01-31"});
    EXPECT_EQ(batch(1, "Z0"), QStringList{});
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStock")), 7);

    // The voucher lines: every batch with stock, the one without a batch text
    // too, numbered per voucher, the batch and expiry as they were stored.
    EXPECT_EQ(tableRows(nd, "SELECT VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Prate FROM "
                            "tblStockJournalDetail ORDER BY VchID, SlNo"),
              (QStringList{"1 | 1 | 1 | A1 | 2026-07-15 | 10 | 0 | 5.5",
                           "1 | 2 | 1 | A2 | 2026-12-31 | 3.5 | 0 | 6.75",
                           "1 | 3 | 2 | NEG | 2026-09-30 | 0 | 7 | 6.125",
                           "1 | 4 | 2 | D1 | 2027-02-10 | 4 | 0 | 7",
                           "1 | 5 | 3 |  SP  | 2026-05-20 | 2 | 0 | 9",
                           "1 | 6 | 3 | SP | NULL | 1.25 | 0 | 9.5",
                           "1 | 7 | 4 |    | 2026-05-20 | 1 | 0 | 4",
                           "1 | 8 | 5 | N1 | NULL | 6 | 0 | 0",
                           "2 | 1 | 2 | D1 | 2027-02-10 | 3 | 0 | 7",
                           "2 | 2 | 3 | DMG | 2027-01-01 | 0 | 2 | 8"}));
    EXPECT_EQ(prompts->texts().count("Batch"), 1) << prompts->texts().join("; ").toStdString();
    // The last batch of an item brought in gives the item its rates.
    EXPECT_EQ(tableRows(nd, "SELECT PRate, Mrp FROM tblItemMaster WHERE ItemID IN (1, 2) ORDER BY ItemID"),
              (QStringList{"6.75 | 11", "7 | 11"}));
    nd.close();
}

TEST_P(YearEndStockTest, TheCarriedStockIsWhatTheStockPostingWritesForTheSameBalances)
{
    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    const auto carried = stockTables(nd);
    // Each batch carried keeps its identity (of two rows there that are one
    // batch once trimmed, the first one's).
    const QString identities = "SELECT ItemID, Batch, RowGuid FROM tblStock WHERE EXISTS (SELECT 1 FROM tblStockHistory "
                               "h WHERE h.ItemID = tblStock.ItemID AND h.Batch = tblStock.Batch AND h.VchType = "
                               "'Opening Stock') ORDER BY ItemID, Batch";
    const QStringList carriedIds = tableRows(nd, identities);
    EXPECT_FALSE(carriedIds.isEmpty());
    for (const QString& row : carriedIds) {
        const QStringList parts = row.split(" | ");
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = ? AND TRIM(Batch) = ? ORDER BY "
                                       "StockId LIMIT 1",
                                       {parts[0].toLongLong(), parts[1]})),
                  parts[2])
            << row.toStdString();
    }

    // The same balances through the stock posting, in the new company with
    // its stock emptied again (rolled back).
    {
        db::Transaction t(nd);
        for (const char* table : {"tblStock", "tblStockHistory", "tblStockJournal", "tblStockJournalDetail"})
            nd.exec(QStringLiteral("DELETE FROM ") + table);
        posting::DocumentPosting post(nd);
        opening::StockTransfer how;
        how.voucherDate = newStart;
        EXPECT_EQ(opening::transferStock(nd, post, opening::batchBalances(db, {}), how), 2);
        ASSERT_TRUE(post.write());
        const auto posted = stockTables(nd);
        for (const auto& [table, rows] : posted)
            EXPECT_EQ(carried.at(table), rows) << table.toStdString();
    }
    nd.close();
}

// The accounts vouchers whose cheque is not yet cleared stay with their
// pending postings, every value as it was; pending postings without such a
// voucher and vouchers without a pending posting go.
TEST_P(YearEndStockTest, UnclearedChequesStayWithTheirPendingPostingsAsTheyWere)
{
    const auto note = [&](qint64 id, const QString& kind, const QDate& d) {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, DrCr, ChequeNo, "
                "ChequeStatus) VALUES (?, ?, ?, 4, 100, 10, ?, ?, 'Dr', '000777', 'Pending')",
                {id, QString::number(id), d, kind, id});
    };
    const auto posting = [&](qint64 main, const QString& kind, qint64 ref, qint64 dr, qint64 cr, double debit,
                             double credit, int optional, const QVariant& narration) {
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, "
                "AmountC, UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo, VchNarration) VALUES "
                "(?, ?, ?, " + db.dialect().dateParam() + ", ?, ?, 'Cheque', ?, ?, ?, ?, 2, 7, ?, ?, ?, NULL)",
                {main, main * 10, kind, QDate(2025, 3, 20 + int(ref)), dr, cr, narration, debit, credit,
                 QString("for bill %1").arg(ref), optional, ref, QString::number(ref)});
    };
    note(1, "Receipt", QDate(2025, 3, 21));     // pending: stays
    posting(901, "Receipt", 1, 4, 100, 1234.567, 0, 1, "ONE");
    posting(901, "Receipt", 1, 100, 4, 0, 1234.567, 1, QVariant());
    note(2, "Payment", QDate(2025, 3, 22));     // cleared: the voucher goes
    posting(902, "Payment", 2, 100, 4, 55, 0, 0, "TWO");
    posting(903, "Receipt", 3, 4, 100, 66, 0, 1, "THREE");   // pending, without its voucher: goes
    const QString kept = "SELECT * FROM tblVoucher WHERE MainID = 901 ORDER BY DrLID";
    const QStringList before = tableRows(db, kept);
    ASSERT_EQ(before.size(), 2);

    const auto r = rollOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(r.database);
    EXPECT_EQ(tableRows(nd, kept), before);
    EXPECT_EQ(tableRows(nd, "SELECT VchId, VchType, ChequeNo FROM tblNotes"), QStringList{"1 | Receipt | 000777"});
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType <> 'Opening' AND MainID <> 901")), 0);
    EXPECT_EQ(tableRows(nd, "SELECT LID, TrDate, Optional, AmountD, AmountC, Postings FROM tblLedgerDayTotal WHERE "
                            "Optional <> 0 ORDER BY LID"),
              (QStringList{"4 | 2025-03-21 | 1 | 1234.567 | 0 | 1", "100 | 2025-03-21 | 1 | 0 | 1234.567 | 1"}));
    nd.close();
}

VARNOK_DB_TEST(YearEndStockTest);
