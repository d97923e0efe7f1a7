/*
 * Fills the test database with a few masters and three orders, then lets a derived test drive the
 * selector without its window. A test calls open() for a model loaded with the period, sets a kind
 * and list entries on it, and passes it to run(), which hands the model's state and the
 * administrator flag to the report code. Rows are written straight through db, so a test can add
 * more before it runs a report. SetUp also sets shared settings and login values that the reports
 * depend on.
 */
#pragma once
// The order report selector over a small company: sales and purchase
// orders (pending and processed), a salesman, two manufacturers, items in
// two categories, one inactive, and batches with rates.

#include "../TaxFixture.h"
#include "reports/orders/OrderRun.h"
#include "reports/orders/OrderSelector.h"
#include "reports/selector/SelectorModel.h"

#include <memory>

class OrderReportTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    int slNo = 0;

    void SetUp() override {
        TaxTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is tested again before
        // the database is used.
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gLogin().gFyStartDate = from;
        gLogin().gAppDate = to;
        gLogin().gBlnAdmin = true;
        db.exec("INSERT INTO tblEmployeeMaster (EmpID, EmpCode, EmpFname) VALUES (1, 'E1', 'ANIL')");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (91, 'Alpha Labs', 'ALP'), "
                "(92, 'Beta Pharma', 'BET')");
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (91, 'TABLETS'), (92, 'SYRUPS')");
        // The last two arguments are category and manufacturer: item 2 is a syrup from Alpha Labs,
        // item 3 a tablet from Beta Pharma.
        addItem(1, "3004", 12, 1, 91, 91);
        addItem(2, "3004", 12, 1, 92, 91);
        addItem(3, "3004", 12, 1, 91, 92);
        addItem(4, "3004", 12, 1, 91, 92);
        db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 4");
        // Without a WHERE this reaches every item, so it must follow the addItem calls.
        db.exec("UPDATE tblItemMaster SET PTR = 1, SRate = 2, MRP = 3, PRate = 4, Unit = '10S', Marketing = 'MK'");
        order(1, "SO1", {2024, 4, 2}, "SalesOrder", kParty, 0);
        order(2, "SO2", {2024, 4, 3}, "SalesOrder", kParty, 1);
        order(3, "PO3", {2024, 4, 4}, "PurchaseOrder", kSupplier, 0);
        // The last argument is the open balance: order 1 has all 5 open, order 2 none.
        line(1, 1, 5, 10, 5);
        line(2, 2, 3, 20, 0);
        line(3, 1, 9, 8, 9);
    }
    void order(qint64 id, const QString& no, const QDate& date, const QString& kind, qint64 party, int processed) {
        db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, LedgerId, SalesManID, BlnProcessed, BillAmount, "
                "AdvanceAmt) VALUES (?, ?, ?, ?, ?, 1, ?, 100, 0)",
                {id, no, date, kind, party, processed});
    }
    void line(qint64 inv, qint64 item, double qty, double rate, double bal) {
        db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, Rate, BalQty, BlnProcessed) "
                "VALUES (?, ?, ?, ?, ?, ?, 0)",
                {++slNo, inv, item, qty, rate, bal});
    }
    void batch(qint64 id, qint64 item, const QString& batch, const QVariant& expiry, double ptr, double srate,
               double mrp, double prate) {
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, PTR, SRate, Mrp, Prate) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)",
                {id, item, batch, expiry, ptr, srate, mrp, prate});
    }
    // The item must exist, because front() is taken without a check.
    QVariantList rates(qint64 item) {
        const db::Row r = db.rows("SELECT PTR, SRate, MRP, PRate FROM tblItemMaster WHERE ItemID = ?", {item}).front();
        return {db::toDouble(r[0]), db::toDouble(r[1]), db::toDouble(r[2]), db::toDouble(r[3])};
    }

    std::unique_ptr<reports::selector::SelectorModel> open() {
        auto m = std::make_unique<reports::selector::SelectorModel>(reports::orders::orderSelectorSpec(), db);
        m->load(from, to);
        return m;
    }
    reports::selector::RunOutput run(const reports::selector::SelectorModel& m, bool admin = true) {
        return reports::orders::runOrderKind(m.state(), db, admin);
    }
    // ASSERT_GE leaves only this helper; the caller goes on with its old choice and a recorded
    // failure.
    static void pick(reports::selector::SelectorModel& m, const QString& list, const QString& text) {
        const int i = int(m.list(list).texts.indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        m.choose(list, i);
    }
};
