/*
 * Runs stock report kinds directly from a selector state built by hand, with no selector model in
 * between. A test adds items, batches and ledger rows, takes a state with a key and a date range,
 * fills in the list choices the kind needs and passes it to run. For printed kinds the main query
 * and the child queries can then be executed with their bound values. SetUp leaves the login dates
 * alone, so a derived fixture has to set them.
 */
#pragma once
// The stock report selector's runs over a small company: a manufacturer, a
// category, items with batches and stock-ledger rows added per test, and a
// hand-made selector state.

#include "../TaxFixture.h"
#include "printing/report/ReportRequest.h"
#include "reports/stocksel/StockRun.h"

class StockSelTest : public TaxTest {
protected:
    static constexpr qint64 kMnf = 91, kCategory = 81;
    qint64 nextHist = 1, nextStock = 1;

    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (?, 'ALPHA', 'ALP')", {kMnf});
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (?, 'TABLETS')", {kCategory});
    }

    void item(qint64 id, const QVariant& rol = 0, const QString& marketing = "ACME") {
        addItem(id, "3004", 12, 1, kCategory, kMnf);
        // The master rates start at 1 while batch defaults to 8, 10 and 6, so a test can tell
        // which of the two a rate came from.
        db.exec("UPDATE tblItemMaster SET ROL = ?, Marketing = ?, Unit = 'TAB', SRate = 1, MRP = 1, PTR = 1 "
                "WHERE ItemID = ?",
                {rol, marketing, id});
    }
    void batch(qint64 itemId, const QString& b, double prate, const QDate& expiry = {2026, 12, 31},
               double srate = 8, double mrp = 10, double ptr = 6) {
        // Qty is stored as 0, so stock figures come out right only when they are summed from the
        // ledger rows.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR) "
                "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)",
                {nextStock++, itemId, b, expiry, prate, srate, mrp, ptr});
    }
    // A stock-ledger row with its values (purchase value at prate for every
    // quantity, selling value at srate for the quantity without free goods).
    struct H {
        // Tests fill this by position, so the order of the fields matters: 12, 0, 2 after the kind
        // means 12 in, 0 out and 2 of the 12 free.
        qint64 item;
        QDate date;
        QString kind;
        double in = 0, out = 0, freeIn = 0, freeOut = 0;
        QString batch = "B1";
        double prate = 5, srate = 8;
        int nonSaleable = 0;
        QDate expiry = {2026, 12, 31};
    };
    void hist(const H& h) {
        // With 12 in, 2 of them free, at rates 5 and 8, PvalueIN is 12 x 5 = 60 and SValueIN is
        // (12 - 2) x 8 = 80.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut, SrateWOTax, blnNonSaleable) "
                "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {nextHist++, h.date, h.kind, h.item, h.batch, h.expiry, h.in, h.out, h.freeIn, h.freeOut,
                 h.in * h.prate, h.out * h.prate, (h.in - h.freeIn) * h.srate, (h.out - h.freeOut) * h.srate,
                 h.srate, h.nonSaleable});
    }

    static reports::selector::ListChoice list(const QString& text, int index, qint64 id = 0) {
        reports::selector::ListChoice l;
        // Index 0 is the list's first entry and -1 means that nothing is chosen.
        l.text = text;
        l.index = index;
        l.id = id;
        l.visible = true;
        l.count = 3;
        return l;
    }
    reports::selector::SelectorState state(const QString& key, const QDate& from, const QDate& to) {
        reports::selector::SelectorState s;
        s.key = key;
        s.nodeText = key;
        s.from = from;
        s.to = to;
        return s;
    }
    reports::selector::RunOutput run(const reports::selector::SelectorState& s) {
        return reports::stocksel::runStockKind(s, db);
    }
    static QString heading(const reports::selector::RunOutput& out) {
        for (const auto& c : out.printed.controls)
            if (c.control == "lblHeading" && c.caption) return *c.caption;
        return {};
    }
    std::vector<db::Row> printedRows(const reports::selector::RunOutput& out) {
        return db.rows(out.printed.sql, out.printed.values);
    }
    std::vector<db::Row> childRows(const reports::selector::RunOutput& out, int i = 0) {
        const auto& ch = out.printed.children.at(i);
        return db.rows(ch.sql, ch.values);
    }
    double num(const QString& sql, const db::Params& p = {}) { return db::toDouble(db.scalar(sql, p)); }
};
