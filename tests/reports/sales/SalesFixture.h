/*
 * Fills the company that the sales report tests share and gives them short ways to drive the
 * selector. A test stores bills, takes a loaded model from open(), sets its kind and filters with
 * chooseKind and pick, and hands it to run(). The output then goes to into(), which carries it out
 * on a ReportState, or to printedRows() and heading(), which read a printed design without paper.
 * SetUp writes ledgers, salesman and items first, so that bills can refer to them.
 */
#pragma once
// The sales report selector over a small company: two customers in two
// areas, a supplier of one manufacturer, a salesman, items in a category,
// and bills added per test.

#include "../TaxFixture.h"
#include "reports/sales/SalesSelector.h"
#include "reports/selector/SelectorModel.h"

#include <memory>

class SalesSelectorTest : public TaxTest {
protected:
    static constexpr qint64 kSouza = 302, kSalesman = 7;
    const QDate day{2024, 4, 10};

    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        // open() passes these two dates to load(), so its models start with the period 1 to 30
        // April 2024.
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 4, 30);
        db.exec("UPDATE tblLedger SET Area = 'MG ROAD' WHERE LID = ?", {kParty});
        // This text ties the supplier to manufacturer 91; with NULL here the supplier kind finds
        // no rows.
        db.exec("UPDATE tblLedger SET MnfIds = '91' WHERE LID = ?", {kSupplier});
        // The apostrophe in the area shows whether a filter by area survives a quote in its value.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Area, AccountGroupID) VALUES (?, ?, ?, ?, ?, 10)",
                {kSouza, "SOUZA STORES", "SOUZA STORES", "NAGAR", "D'Souza Nagar"});
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname, CommissionPercent) VALUES (?, 'S', 'SANJU', 2)",
                {kSalesman});
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (91, 'ALPHA', 'ALP')");
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (91, 'TABLETS')");
        addItem(1, "3004", 5, 1, 91, 91);
        addItem(2, "3005", 18, 0, 91, 91);
    }

    std::unique_ptr<reports::selector::SelectorModel> open() {
        auto m = std::make_unique<reports::selector::SelectorModel>(reports::sales::salesSelectorSpec(), db);
        m->load(gLogin().gFyStartDate, gLogin().gAppDate);
        return m;
    }
    // Chooses the entry of a list by its text.
    static void pick(reports::selector::SelectorModel& m, const QString& list, const QString& text) {
        const int i = int(m.list(list).texts.indexOf(text));
        // indexOf gives -1 for a text not in the list. The ASSERT leaves pick() alone: the calling
        // test goes on with the choice it had before.
        ASSERT_GE(i, 0) << text.toStdString();
        m.choose(list, i);
    }
    reports::selector::RunOutput run(const reports::selector::SelectorModel& m) {
        return reports::sales::runSalesKind(m.state(), db);
    }
    // A window or procedure output carried out on a bare report state.
    static bool into(const reports::selector::RunOutput& out, reportwindow::ReportState& s) {
        return reports::selector::runInto(out, s);
    }
    // The parent rows of a printed report.
    std::vector<db::Row> printedRows(const reports::selector::RunOutput& out) {
        return db.rows(out.printed.sql, out.printed.values);
    }
    static QString heading(const reports::selector::RunOutput& out) {
        // A design without a captioned lblHeading gives an empty string, which fails the callers'
        // comparisons.
        for (const auto& c : out.printed.controls)
            if (c.control == "lblHeading" && c.caption) return *c.caption;
        return {};
    }
    void setSalesman(qint64 inv, qint64 emp) {
        db.exec("UPDATE tblSales SET SalesManID = ? WHERE InvId = ?", {emp, inv});
    }
    void addReturnVoucher(qint64 id, const QDate& date, double amount) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, MOP) "
                "VALUES (?, ?, 'Sales Return', ?, ?, ?, 'Cash')",
                {id, QString::number(id), date, kParty, amount});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, Amount) VALUES (?, 1, 1, 'B1', 1, ?)",
                {id, amount});
    }
};
