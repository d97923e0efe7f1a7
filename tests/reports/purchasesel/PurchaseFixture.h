/*
 * Puts a small company on top of TaxTest and gives the selector tests one path through the code:
 * insert bills and returns, open a model, choose a kind with its filters, run it, then read the
 * result. A run works on the model's state at that moment, so choices have to be made first. Its
 * output is read back either through the print engine, as rows, or drawn into a ReportState, as a
 * grid. The login dates set in SetUp are shared by the tests, since the model takes its opening
 * range from them.
 */
#pragma once
// The purchase report selector over a small company: a supplier, two
// manufacturers, two categories, items with compositions and marketing
// companies (one of them inactive), purchase bills with invoice and stock
// dates, and purchase returns.

#include "../TaxFixture.h"
#include "printing/report/ReportData.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "reports/purchasesel/PurchaseSelector.h"
#include "reports/selector/SelectorModel.h"

#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace Qt itself was built in.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }
QT_END_NAMESPACE

class PurchaseSelectorTest : public TaxTest {
protected:
    static constexpr qint64 kOther = 303;

    void SetUp() override {
        TaxTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone; without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 4, 30);
        // The address holds a line break on purpose: the supplier tax statement is expected to
        // show it as "TRICHUR, KERALA".
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Fax, AccountGroupID) VALUES (?, ?, ?, ?, ?, 11)",
                {kOther, "MEDI AGENCIES", "MEDI AGENCIES", "TRICHUR\r\nKERALA", "32BBBBB0000B1Z5"});
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (91, 'ALPHA', 'ALP'), (92, 'BETA', 'BET')");
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (91, 'TABLETS'), (92, 'SYRUPS')");
        // Item 1 stands alone under id 91 while items 2 and 3 share 92, so a group by manufacturer
        // or category holds {1} or {2, 3}. Marketing companies split them differently, {1, 3} and
        // {2}, which tells the groupings apart.
        addItem(1, "3004", 12, 1, 91, 91);
        addItem(2, "3005", 18, 0, 92, 92);
        addItem(3, "3006", 5, 0, 92, 92);
        db.exec("UPDATE tblItemMaster SET Description = 'PARACETAMOL', Marketing = 'CIPLA', Unit = '10S' WHERE ItemID = 1");
        // Both names carry a quote and are bound here; tests choose them later to show that the
        // filters cope with it.
        db.exec("UPDATE tblItemMaster SET Description = ?, Marketing = ?, Unit = '100ML' WHERE ItemID = 2",
                {"O'Neil's Syrup", "D'SOUZA PHARMA"});
        // An item no longer sold: its purchases still count.
        db.exec("UPDATE tblItemMaster SET Description = 'ZINC', Marketing = 'CIPLA', ActiveStatus = 0 WHERE ItemID = 3");
        // These two voucher types are what the opening test expects in cboVchType after "<All
        // Vouchers>".
        for (const char* kind : {"Purchase", "Sales"})
            db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) "
                    "VALUES (?, ?, ?, 1, 1, 'B1', 1, 0)",
                    {QString(kind) == "Sales" ? 2 : 1, QDate(2024, 4, 2), kind});
    }

    // A purchase bill of the supplier (or of another one), dated by invoice
    // and by stock.
    void purchase(qint64 id, const QDate& inv, const QDate& stock, std::vector<Line> lines, const QString& taxType = "GST",
                  const QString& gstType = "GSTR2 B2B", qint64 supplier = kSupplier) {
        Bill b{id, inv, std::move(lines)};
        b.taxType = taxType;
        b.gstType = gstType;
        addPurchase(b, stock);
        // Has to follow addPurchase, as it changes the row just stored: half of the tax goes to
        // CGST and half to SGST, so a tax of 12 becomes 6 and 6.
        db.exec("UPDATE tblPurchase SET LedgerId = ?, CGSTTotal = Tax / 2, SGSTTotal = Tax / 2, IGSTTotal = 0 "
                "WHERE InvId = ?",
                {supplier, id});
    }
    void purchaseReturn(qint64 id, const QDate& date, double amount, const QString& mop) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, MOP, TaxAmt, OtherDisc, "
                "OtherExp) VALUES (?, ?, 'Purchase Return', ?, ?, ?, ?, 0, 0, 0)",
                {id, "PR" + QString::number(id), date, kSupplier, amount, mop});
        // The single line carries the same amount as the header, so a report adding up lines and
        // one adding up headers agree.
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, Free, Amount) "
                "VALUES (?, 1, 1, 'B1', 2, 1, ?)",
                {id, amount});
    }

    std::unique_ptr<reports::selector::SelectorModel> open() {
        auto m = std::make_unique<reports::selector::SelectorModel>(reports::purchasesel::purchaseSelectorSpec(), db);
        m->load(gLogin().gFyStartDate, gLogin().gAppDate);
        return m;
    }
    // A missing text fails the test but returns from pick alone: the earlier choice stays and the
    // caller goes on.
    static void pick(reports::selector::SelectorModel& m, const QString& list, const QString& text) {
        const int i = int(m.list(list).texts.indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        m.choose(list, i);
    }
    reports::selector::RunOutput run(const reports::selector::SelectorModel& m) {
        return reports::purchasesel::runPurchaseKind(m.state(), db);
    }
    static bool into(const reports::selector::RunOutput& out, reportwindow::ReportState& s) {
        return reports::selector::runInto(out, s);
    }
    // The printed report's rows as the engine loads them for its design.
    std::vector<printing::report::DataRow> printedRows(const reports::selector::RunOutput& out) {
        // A report that cannot be prepared is recorded as a failure with its message and gives no
        // rows, so callers should check the row count before indexing.
        QString error;
        auto doc = printing::report::prepareReport(db, out.printed, &error);
        EXPECT_NE(doc, nullptr) << error.toStdString();
        if (!doc) return {};
        return doc->data().rows;
    }
    static QString heading(const reports::selector::RunOutput& out) {
        for (const auto& c : out.printed.controls)
            if (c.control == "lblHeading" && c.caption) return *c.caption;
        return {};
    }
    // A column of the grid's data rows (row 1 up to the first empty or rule row).
    static QStringList column(const reportwindow::ReportGrid& g, int col) {
        QStringList out;
        // The first empty cell ends the list, so ask for a column that is filled in every data
        // row; a gap would hide the rows below it.
        for (int r = 1; r < g.rows() && !g.text(r, col).isEmpty() && !g.text(r, col).startsWith("__"); ++r)
            out << g.text(r, col);
        return out;
    }
    double sqlSum(const QString& sql, const db::Params& values = {}) {
        return db.scalar(sql, values).toDouble();
    }
};
