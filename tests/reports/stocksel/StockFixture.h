/*
 * Builds a small stock database and drives the stock report selector through its model. SetUp sets
 * the login dates, the number formats and the master rows that items refer to; a test then adds
 * items, batches and ledger rows, opens the model, picks list entries by their text and runs the
 * model's state. The result is read in one of two ways: a window output is carried into a report
 * state, and a printed output has its query executed against the same database.
 */
#pragma once
// The stock report selector over a small company: two manufacturers, two
// categories, items with batches, and stock-ledger rows added per test.

#include "../TaxFixture.h"
#include "reports/selector/SelectorModel.h"
#include "reports/stocksel/StockRun.h"
#include "reports/stocksel/StockSelector.h"

#include <memory>

class StockSelectorTest : public TaxTest {
protected:
    static constexpr qint64 kAlpha = 91, kBeta = 92, kTablets = 91, kSyrups = 92;
    const QDate fy{2024, 4, 1}, working{2025, 3, 31};
    qint64 nextHist = 1, nextStock = 1000;

    void SetUp() override {
        TaxTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        gLogin().gFyStartDate = fy;
        gLogin().gAppDate = working;
        gSettings().gQtyFormat = "#0";
        gSettings().gAmtFormat = "#0.00";
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (?, 'ALPHA', 'ALP'), (?, 'BETA', 'BET')",
                {kAlpha, kBeta});
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (?, 'TABLETS'), (?, 'SYRUPS')",
                {kTablets, kSyrups});
    }
    void TearDown() override {
        // The quantity format is a global that SetUp changed, so it is put back for tests that run
        // later.
        gSettings().gQtyFormat = "#0.00";
        TaxTest::TearDown();
    }
    // An item of a manufacturer and a category, with its master rates.
    void item(qint64 id, qint64 mnf, qint64 cat, const QString& marketing = "ACME", double prate = 5) {
        addItem(id, "3004", 12, 1, cat, mnf);
        db.exec("UPDATE tblItemMaster SET Marketing = ?, Manufacturer = ?, PRate = ?, SRate = 8, MRP = 10, "
                "Unit = 'TAB', GSTPER = 12 WHERE ItemID = ?",
                {marketing, mnf == kAlpha ? "ALPHA" : "BETA", prate, id});
    }
    void batch(qint64 itemId, const QString& b, double prate, double qty = 0) {
        // The fixed expiry lies after the working date of 31 March 2025, so these batches do not
        // expire within the year.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate, SRate, Mrp, QTY, Expiry) "
                "VALUES (?, ?, ?, ?, 8, 10, ?, ?)",
                {++nextStock, itemId, b, prate, qty, QDate(2026, 12, 31)});
    }
    // A stock-ledger row (free quantities are part of QtyIN / QtyOut).
    void hist(qint64 itemId, const QDate& date, const QString& kind, double in, double out, double freeIn = 0,
              double freeOut = 0, const QString& b = "B1", int nonSaleable = 0) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)",
                {nextHist++, date, kind, itemId, b, in, out, freeIn, freeOut, nonSaleable});
    }

    std::unique_ptr<reports::selector::SelectorModel> open() {
        auto m = std::make_unique<reports::selector::SelectorModel>(reports::stocksel::stockSelectorSpec(), db);
        m->load(fy, working);
        return m;
    }
    static void pick(reports::selector::SelectorModel& m, const QString& list, const QString& text) {
        // A missing text gives -1. The assertion then leaves pick before choose is called, but the
        // calling test goes on.
        const int i = int(m.list(list).texts.indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        m.choose(list, i);
    }
    reports::selector::RunOutput run(const reports::selector::SelectorModel& m) {
        return reports::stocksel::runStockKind(m.state(), db);
    }
    // A window output carried out on a bare report state.
    static bool into(const reports::selector::RunOutput& out, reportwindow::ReportState& s) {
        return reports::selector::runInto(out, s);
    }
    std::vector<db::Row> printedRows(const reports::selector::RunOutput& out) {
        return db.rows(out.printed.sql, out.printed.values);
    }
    static QString heading(const reports::selector::RunOutput& out) {
        // Takes the first lblHeading that has a caption; without one the heading is empty.
        for (const auto& c : out.printed.controls)
            if (c.control == "lblHeading" && c.caption) return *c.caption;
        return {};
    }
};
