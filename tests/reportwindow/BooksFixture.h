#pragma once
// A small company's books for the statement tests: a cash opening of 1000 the
// day before the year, a cash sale of 500, a credit sale of 800 to customer C,
// a credit purchase of 600 from supplier S, a cash payment of 200 to OTHER
// EXPENSES and a receipt of 300 from C into the bank by an uncleared cheque.

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/posting/mdlAccounts.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "support/DbTest.h"

#include <QStringList>

class BooksTest : public DbTest {
protected:
    static constexpr qint64 kCustomer = 200, kSupplier = 201;
    const QDate fyStart{2024, 4, 1};
    const QDate workDate{2024, 9, 15};

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gFyStartDate = fyStart;
        gLogin().gAppDate = workDate;
        gLogin().gApp = "VarnokTest";
        gLogin().gSystemName = "DESK1";
        addLedger(kCustomer, "C", "CUSTOMER", 10);
        addLedger(kSupplier, "S", "SUPPLIER", 11);
    }

    void addLedger(qint64 id, const QString& name, const QString& group, qint64 groupId) {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES (?, ?, ?, ?, ?)",
                {id, name, name, group, groupId});
    }
    qint64 post(const QString& kind, const QDate& date, qint64 dr, qint64 cr, double amount, qint64 ref,
                int optional = 0, const QString& narration = {}) {
        db::Transaction t(db);
        const qint64 id = mdlAccounts::PostVoucher(db, kind, date, dr, cr, QString::number(ref), amount, ref, 0,
                                                   "V" + QString::number(ref), narration, optional);
        t.commit();
        return id;
    }
    void postFixture() {
        post("Opening", fyStart.addDays(-1), 3, 0, 1000, 0);
        post("Sales", QDate(2024, 5, 10), 3, 1, 500, 1);
        post("Sales", QDate(2024, 5, 11), kCustomer, 1, 800, 2);
        post("Purchase", QDate(2024, 5, 12), 2, kSupplier, 600, 1);
        post("Payment", QDate(2024, 5, 13), 23, 3, 200, 1);
        post("Receipt", QDate(2024, 5, 14), 4, kCustomer, 300, 1, 1);
    }

    // Rows of the grid as "col0|col1|...|col9" with trailing empty cells cut.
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
    // The first row whose column holds the text (trimmed), or -1.
    static int rowOf(const reportwindow::ReportGrid& g, int col, const QString& text, int from = 1) {
        for (int r = from; r < g.rows(); ++r)
            if (g.text(r, col).trimmed() == text) return r;
        return -1;
    }
    // A ledger's balance (debit less credit) from the postings, not pending.
    double sumOf(qint64 lid, const QDate& from, const QDate& to) {
        const QString d = db.dialect().dateParam();
        return db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE DrLID = ? "
                                      "AND Optional = 0 AND TrDate >= " + d + " AND TrDate <= " + d,
                                      {lid, from, to}));
    }
};
