/*
 * Fills a small set of ledgers, items and bills and prepares the field ticks that a user report is
 * built from. SetUp must run first, because addSale reads the party's name back from its ledger
 * row. Tests call addBills or addSale for the data, rowsWith for the ticked fields, and lines to
 * compare the finished grid as text.
 */
#pragma once
// A small company for the report designer's tests: two parties, two items in
// one category and one manufacturer, and sales bills in April and May 2024.

#include "core/Globals.h"
#include "reports/designer/DesignerLogic.h"
#include "reports/designer/ReportDefinition.h"
#include "reports/designer/ViewFields.h"
#include "reportwindow/ReportState.h"
#include "support/DbTest.h"
#include "support/QStringPrinter.h"

#include <QStringList>
#include <ostream>

class UserReportTest : public DbTest {
protected:
    // No bill from addBills uses the kCash ledger; it shares account group 10 with the two
    // parties.
    static constexpr qint64 kRavi = 300, kOneil = 301, kCash = 302;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gApp = "VarnokTest";
        gLogin().gSystemName = "DESK1";
        gLogin().gAppDate = QDate(2024, 4, 1);
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (900, 'TABLETS'), (901, 'SYRUPS')");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (900, 'CIPLA', 'CIP')");
        addLedger(kRavi, "RAVI MEDICALS", "KOCHI");
        // The apostrophe makes a report fail if a party name reaches its SQL unescaped.
        addLedger(kOneil, "O'Neil", "ALUVA");
        addLedger(kCash, "CASH BOOK", "KOCHI");
        addItem(1, "PARA", "Paracetamol", 900);
        addItem(2, "COUGH", "Cough Syrup", 901);
    }

    void addLedger(qint64 id, const QString& name, const QString& area) {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Area, AccountGroupID) VALUES (?, ?, ?, ?, 10)",
                {id, name, name, area});
    }
    void addItem(qint64 id, const QString& code, const QString& name, qint64 category) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, CategoryID, MnfID, ActiveStatus) "
                "VALUES (?, ?, ?, ?, 900, 1)",
                {id, code, name, category});
    }
    struct Line { qint64 item; double qty; double rate; QString batch = "B1"; };
    // Each bill is stored at 100 whatever its lines add up to, so a sum of bill amounts cannot be
    // confused with a sum of line amounts. The party's ledger must exist, as its alias becomes the
    // Party text. An empty invNo falls back to the id.
    void addSale(qint64 id, const QDate& date, qint64 party, const std::vector<Line>& lines, int cancelled = 0,
                 const QString& invNo = {}) {
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, MOP, LedgerId, Party, Cancelled, "
                "CessOnTax, CessOnMedTax, BillAmt) VALUES (?, ?, ?, ?, 'Sales', 'Cash', ?, ?, ?, 1.5, 2, 100)",
                {id, invNo.isEmpty() ? QString::number(id) : invNo, id, date, party,
                 db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {party})), cancelled});
        int sl = 0;
        for (const Line& l : lines)
            db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Rate, Batch, Amount) "
                    "VALUES (?, ?, ?, ?, 0, ?, ?, ?)",
                    {++sl, id, l.item, l.qty, l.rate, l.batch, l.qty * l.rate});
    }
    // The usual bills: April to Ravi (Paracetamol 10, Cough 2) and to O'Neil
    // (Paracetamol 5); May to Ravi (Paracetamol 7).
    void addBills() {
        // Two lines on one bill: a report that joins lines to bills and adds up BillAmt must still
        // count 100 here, not 200.
        addSale(1, QDate(2024, 4, 3), kRavi, {{1, 10, 2}, {2, 2, 50}});
        addSale(2, QDate(2024, 4, 20), kOneil, {{1, 5, 2}});
        addSale(3, QDate(2024, 5, 2), kRavi, {{1, 7, 2}});
    }

public:
    // Fresh rows of a view with some ticks: view fields with display name and
    // function, sort fields, input fields.
    struct Tick { QString field; QString display; QString function = "None"; };
    // Starts from freshRows, so fields that are not named keep their defaults for view, name and
    // function. A tick whose field is not in the view is silently passed over, so a misspelt name
    // shows up only as a missing column.
    static reports::designer::FieldRows rowsWith(const QString& type, const std::vector<Tick>& view,
                                                 const QStringList& sort = {}, const QStringList& input = {}) {
        reports::designer::FieldRows rows = reports::designer::freshRows(type);
        for (auto& r : rows) {
            for (const Tick& t : view)
                if (t.field == r.field) {
                    r.view = true;
                    // An empty display name keeps the one from freshRows.
                    if (!t.display.isEmpty()) r.displayName = t.display;
                    r.function = t.function;
                }
            // Set on every row, not just the ticked ones: a field can sort or ask for input
            // without being shown, and any preset is replaced.
            r.sort = sort.contains(r.field);
            r.input = input.contains(r.field);
        }
        return rows;
    }

    // Row 0 is included, so callers that want only data start at index 1.
    static QStringList lines(const reportwindow::ReportGrid& g) {
        QStringList out;
        for (int r = 0; r < g.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.cols(); ++c) cells << g.text(r, c);
            while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
            out << cells.join('|');
        }
        return out;
    }
};
