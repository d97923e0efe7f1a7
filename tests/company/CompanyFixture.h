/*
 * Builds bills out of independent pieces: the document lines are plain inserts, while stock and
 * ledger entries go through the program's own posting functions. A test can therefore make lines
 * and postings agree or differ on purpose. The helpers share fixed prices of 5 for purchase, 8 for
 * sale and 10 for MRP, so their rows match unless a caller passes others.
 */
#pragma once
// Fixture of the administration tests: a logged-in administrator (ADMIN, whose
// seeded password is "quort"), the administration commands registered, and
// helpers that write bills and their postings.

#include "company/Register.h"
#include "core/db/Dialect.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "core/shell/WindowRegistry.h"
#include "support/DbTest.h"

#include <QMap>

class CompanyTest : public DbTest {
protected:
    static constexpr const char* kPassword = "quort";

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gBlnAdmin = true;
        gLogin().gUserName = "ADMIN";
        gLogin().gCompanyName = "Test Traders";
        // Emptied first, so that registration starts from nothing whatever ran before.
        shell::clearRegistry();
        company::registerWindows();
    }
    void TearDown() override {
        shell::clearRegistry();
        DbTest::TearDown();
    }

    void addItem(qint64 id) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) VALUES (?, ?, ?, 5, 10, 8)",
                {id, QString("IT%1").arg(id), QString("Item %1").arg(id)});
    }
    qint64 count(const QString& table, const QString& where = {}, const db::Params& p = {}) {
        // The table and condition become part of the SQL text; values belong in p, one for each
        // question mark.
        return db::toInt(db.scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where), p));
    }
    // Every table of the database with its number of rows.
    QMap<QString, qint64> tableCounts() {
        QMap<QString, qint64> m;
        // The keys are lower case, so look-ups must be too, however the database spells its names.
        for (const QString& t : db.dialect().tables(db)) m[t.toLower()] = count(t);
        return m;
    }
    // One stock-ledger row of a document line through the stock posting.
    void postStock(const QString& kind, int mode, qint64 ref, qint64 item, const QString& batch,
                   double qty, double free, double srate = 8, double mrp = 10) {
        db::Transaction t(db);
        mdlStock::StockLine l;
        // Narrowed to 32 bits, so test item ids must fit.
        l.ItemID = qint32(item);
        l.Batch = batch;
        l.Qty = qty;
        l.Free = free;
        l.PRate = 5;
        l.SRate = srate;
        l.MRP = mrp;
        l.Expiry = QDate(2027, 3, 1);
        // A refused posting leaves the helper before the commit, but the calling test goes on.
        ASSERT_TRUE(mdlStock::UpdateStock(db, kind, mode, ref, {}, l, QDate(2024, 5, 2), true));
        t.commit();
    }
    void postVoucher(const QString& kind, qint64 dr, qint64 cr, double amount, qint64 ref) {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, kind, QDate(2024, 5, 2), dr, cr, "", amount, ref, 0, QString::number(ref), "", 0);
        t.commit();
    }
    // A sales bill line (the stock posting is separate).
    void addSalesLine(qint64 inv, int slno, qint64 item, const QString& batch, double qty, double free,
                      double amount) {
        // Amount is stored as given and not worked out from qty and the fixed rate of 8.
        db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, FREE, Batch, Amount, Rate) VALUES (?, ?, ?, ?, ?, ?, ?, 8)",
                {slno, inv, item, qty, free, batch, amount});
    }
    void addPurchaseLine(qint64 inv, int slno, qint64 item, const QString& batch, double qty, double free) {
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, Prate) VALUES (?, ?, ?, ?, ?, ?, 5)",
                {slno, inv, item, qty, free, batch});
    }
};
