/*
 * Builds the books that tax statement tests read, and turns report grids into text they can
 * compare. SetUp fixes the login and adds one customer and one supplier ledger; a test then adds
 * items and passes Bill values to addSale or addPurchase, which write a header row and its
 * numbered lines. Taxes and default amounts come from the small static functions, so header sums
 * and line figures agree unless a test sets an amount itself. After the report has run, rowText,
 * colOf and rowOf read the finished grid, whose row 0 holds the headings.
 */
#pragma once
// Sales and purchase bills for the tax statement tests: items with HSN codes
// and rates, bills whose lines carry their GST parts as the bill saves write
// them (intra-state: CGST and SGST at half the rate each; inter-state: IGST).

#include "core/Globals.h"
#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "reportwindow/ReportState.h"
#include "support/DbTest.h"
#include "support/QStringPrinter.h"

#include <QStringList>
#include <ostream>
#include <vector>

class TaxTest : public DbTest {
protected:
    static constexpr qint64 kParty = 300, kSupplier = 301;

    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped()) return;
        gLogin().gApp = "VarnokTest";
        gLogin().gSystemName = "DESK1";
        gLogin().gAppDate = QDate(2024, 4, 1);
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Fax, AccountGroupID) VALUES (?, ?, ?, ?, ?, 10)",
                {kParty, "RAVI MEDICALS", "RAVI MEDICALS", "MG ROAD", "32AAAAA0000A1Z5"});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Fax, AccountGroupID) VALUES (?, ?, ?, ?, ?, 11)",
                {kSupplier, "PHARMA DIST", "PHARMA DIST", "KOCHI", QVariant()});
    }

    // Code and name follow from the id: item 1 becomes "I1" and "ITEM 1", the texts the tests
    // expect in the grid. A null hsn is stored as NULL, while an empty but non-null string is
    // stored as text.
    void addItem(qint64 id, const QString& hsn, double rate, int medicine = 0, qint64 category = 0, qint64 mnf = 0) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, IGSTTaxPer, blnMedicine, "
                "CategoryID, MnfID, ActiveStatus) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                {id, "I" + QString::number(id), "ITEM " + QString::number(id), hsn.isNull() ? QVariant() : QVariant(hsn),
                 rate, medicine, category, mnf});
    }

    struct Line {
        qint64 item;
        double rate;          // the full GST rate
        double taxable;
        bool inter = false;   // IGST instead of CGST + SGST
        bool onMrp = false;
        // Any negative value means "work it out"; 0 is a real amount and is kept.
        double amount = -1;   // default: taxable + tax
        QString batch = "B1";
        double qty = 1;
    };
    struct Bill {
        qint64 id;
        QDate date;
        std::vector<Line> lines;
        QString kind = "Sales";
        int cancelled = 0;
        QString taxType = "GST";
        QString gstType = "GSTR1 B2B";
        qint64 party = kParty;
        QString mop = "Cash";
        double billAmt = -1;  // default: sum of the line amounts
    };
    static double tax(const Line& l) { return l.taxable * l.rate / 100; }
    // A line of 100 at 12 percent gives 100 + 12 = 112 unless the test states its own amount.
    static double amountOf(const Line& l) { return l.amount >= 0 ? l.amount : l.taxable + tax(l); }
    // Sums amountOf, not taxable plus tax, so an amount set on a line carries through to the bill
    // total.
    static double billAmount(const Bill& b) {
        if (b.billAmt >= 0) return b.billAmt;
        double s = 0;
        for (const Line& l : b.lines) s += amountOf(l);
        return s;
    }

    // The header is written before the lines, with its sums taken over all of them. The Party text
    // is fixed, so a bill given another party id still carries the customer's name. MRPTotal is
    // taxable plus tax and ignores amounts set by hand.
    void addSale(const Bill& b) {
        double taxable = 0, taxAmt = 0;
        for (const Line& l : b.lines) { taxable += l.taxable; taxAmt += tax(l); }
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, MOP, LedgerId, Party, Cancelled, "
                "TaxType, GSTType, RateTotal, MRPTotal, TaxExempted, CessOnTax, CessOnMedTax, FloodCessTot, BillAmt, "
                "OtherExpense, RoundOff, Discount, DebitNoteAmt, NonTaxable, Taxable, TaxAmt, Astamt) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, 0, 0, 0, 0, 0, ?, ?, 0)",
                {b.id, "S" + QString::number(b.id), b.id, b.date, b.kind, b.mop, b.party, "RAVI MEDICALS", b.cancelled,
                 b.taxType, b.gstType, taxable, taxable + taxAmt, billAmount(b), taxable, taxAmt});
        int sl = 0;
        for (const Line& l : b.lines) {
            // Inside the state, 12 percent on 100 is stored as 6 and 6 percent with 6 and 6 of
            // tax; between states both halves are 0 and the IGST columns take 12 percent and 12.
            // TaxPer and TaxAmount hold the full figures either way.
            const double t = tax(l), half = l.inter ? 0 : l.rate / 2;
            // The unit rate is derived by division, so qty must not be 0: a taxable 100 with qty 2
            // is stored at rate 50.
            db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Rate, Batch, TaxPer, TaxAmount, Amount, "
                    "CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CGSTTaxAmt, SGSTTaxAmt, IGSTTaxAmt, iTaxableAmt, TaxonMRP, "
                    "IFloodCessAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                    {++sl, b.id, l.item, l.qty, l.taxable / l.qty, l.batch, l.rate, t, amountOf(l), half, half,
                     l.inter ? l.rate : 0, l.inter ? 0 : t / 2, l.inter ? 0 : t / 2, l.inter ? t : 0, l.taxable,
                     l.onMrp ? 1 : 0});
        }
    }
    // Books to the supplier ledger whatever the bill's party says, and uses neither its kind nor
    // its cancelled flag. Without a valid stockDate the bill date serves for both date columns.
    void addPurchase(const Bill& b, const QDate& stockDate = {}) {
        double taxAmt = 0;
        for (const Line& l : b.lines) taxAmt += tax(l);
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, StockDate, VchType, MOP, LedgerId, Party, TaxType, "
                "GSTType, Tax, CessOnTax, CreditNote, OtherExpense, RoundOff, Discount, BillAmount) "
                "VALUES (?, ?, ?, ?, 'Purchase', ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, ?)",
                {b.id, "P" + QString::number(b.id), b.date, stockDate.isValid() ? stockDate : b.date, b.mop,
                 kSupplier, "PHARMA DIST", b.taxType, b.gstType, taxAmt, billAmount(b)});
        int sl = 0;
        for (const Line& l : b.lines) {
            const double t = tax(l), half = l.inter ? 0 : l.rate / 2;
            db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, Prate, TaxPer, TaxAmount, "
                    "Amount, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CGSTTaxAmt, SGSTTaxAmt, IGSTTaxAmt, itaxableamt) "
                    "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {++sl, b.id, l.item, l.qty, l.batch, l.taxable / l.qty, l.rate, t, amountOf(l), half, half,
                     l.inter ? l.rate : 0, l.inter ? 0 : t / 2, l.inter ? 0 : t / 2, l.inter ? t : 0, l.taxable});
        }
    }

    // Grid rows as "c0|c1|..." with trailing empty cells cut.
    static QStringList lines(const reportwindow::ReportGrid& g) {
        QStringList out;
        for (int r = 0; r < g.rows(); ++r) out << rowText(g, r);
        return out;
    }
    // Blanks between filled cells stay, so a value's position still tells its column:
    // "BETA||||50.00|-50.00" has its first figure in column 4.
    static QString rowText(const reportwindow::ReportGrid& g, int r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c) cells << g.text(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        return cells.join('|');
    }
    // Needs the exact heading and gives -1 when there is none, so check the result before using it
    // as a column.
    static int colOf(const reportwindow::ReportGrid& g, const QString& heading) {
        for (int c = 0; c < g.cols(); ++c)
            if (g.text(0, c) == heading) return c;
        return -1;
    }
    // The search skips the heading row by default; a larger from passes over earlier rows with the
    // same text, such as subtotals before a grand total. Cells are trimmed before comparing, the
    // wanted text is not. Gives -1 when nothing matches.
    static int rowOf(const reportwindow::ReportGrid& g, int col, const QString& text, int from = 1) {
        for (int r = from; r < g.rows(); ++r)
            if (g.text(r, col).trimmed() == text) return r;
        return -1;
    }
    // Date placeholder in the form the connected database wants, for SQL that a test builds
    // itself.
    QString d() const { return db.dialect().dateParam(); }
};
