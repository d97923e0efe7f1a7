#pragma once
// The stock movement selector over a small company: two items in two
// categories, delivery notes to a customer, receipt notes from a supplier
// (one stored under the kind name without a blank) and physical-stock
// vouchers with and without a salesman.

#include "../TaxFixture.h"
#include "reports/movement/MovementRun.h"
#include "reports/movement/MovementSelector.h"
#include "reports/selector/SelectorModel.h"

#include <memory>

class StockMovementTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    int slNo = 0;

    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        gLogin().gFyStartDate = from;
        gLogin().gAppDate = to;
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (91, 'TABLETS'), (92, 'SYRUPS')");
        db.exec("INSERT INTO tblEmployeeMaster (EmpID, EmpCode, EmpFname) VALUES (7, 'S', 'SANJU')");
        addItem(1, "3004", 12, 1, 91);
        addItem(2, "3004", 12, 1, 92);
        // Delivery notes: item 1 batch B1 twice at purchase rates 10 and 14.
        note(1, "Delivery Note", {2024, 4, 5}, kParty, 160);
        line(1, 1, "B1", {2025, 6, 30}, 0, 5, 10, 50);
        line(1, 2, "C1", {2025, 1, 31}, 0, 3, 4, 12);
        note(2, "Delivery Note", {2024, 4, 9}, kParty, 98);
        line(2, 1, "B1", {2025, 6, 30}, 0, 7, 14, 98);
        note(3, "Delivery Note", {2024, 5, 2}, kParty, 500);     // after the period
        line(3, 1, "B1", {2025, 6, 30}, 0, 50, 10, 500);
        note(4, "DeliveryNote", {2024, 4, 12}, kParty, 20);      // the kind name without a blank
        line(4, 2, "C1", {2025, 1, 31}, 0, 2, 10, 20);
        // Receipt notes from the supplier.
        note(10, "Receipt Note", {2024, 4, 6}, kSupplier, 63);
        line(10, 1, "B1", {2025, 6, 30}, 7, 0, 9, 63);
        note(11, "ReceiptNote", {2024, 4, 8}, kSupplier, 40);
        line(11, 2, "C2", {2025, 3, 31}, 4, 0, 10, 40);
        note(12, "Receipt Note", {2024, 4, 9}, kSupplier, 0);    // no lines: not in the day book
        // Physical stock: one voucher with a salesman, one without.
        note(20, "Physical Stock", {2024, 4, 3}, 0, 0, 7);
        line(20, 1, "B1", {2025, 6, 30}, 2, 0, 10, 20);
        note(21, "Physical Stock", {2024, 4, 4}, 0, 0);
        line(21, 2, "C1", {2025, 1, 31}, 0, 1, 4, 4);
    }
    void note(qint64 id, const QString& kind, const QDate& date, qint64 ledger, double amount, qint64 salesman = 0) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, MOP, TaxAmt, OtherDisc, "
                "OtherExp, SalesManID, Narration) VALUES (?, ?, ?, ?, ?, ?, 'Credit', 0, 0, 0, ?, ?)",
                {id, QString::number(id), kind, date, ledger, amount, salesman, "V" + QString::number(id)});
    }
    void line(qint64 vch, qint64 item, const QString& batch, const QDate& expiry, double in, double out, double prate,
              double amount) {
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, PRate, "
                "TaxPer, TaxAmount, Amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)",
                {vch, ++slNo, item, batch, expiry, in, out, prate, amount});
    }

    std::unique_ptr<reports::selector::SelectorModel> open() {
        auto m = std::make_unique<reports::selector::SelectorModel>(reports::movement::movementSelectorSpec(), db);
        m->load(from, to);
        return m;
    }
    reports::selector::RunOutput run(const reports::selector::SelectorModel& m) {
        return reports::movement::runMovementKind(m.state(), db);
    }
    // The kind run into a bare report window.
    bool show(const reports::selector::SelectorModel& m, reportwindow::ReportState& s) {
        return reports::selector::runInto(run(m), s);
    }
    double plainSum(const QString& sql, const db::Params& values) { return db::toDouble(db.scalar(sql, values)); }
};
