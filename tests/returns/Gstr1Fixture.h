/*
 * Writes a month of sales bills and return notes straight into the test database as rows and runs
 * GSTR-1 over them. SetUp() has to come first, as it adds the ledgers and items the bills refer to
 * and makes the setting request() reads. bill() and note() work the tax out from each line's rate
 * and store a header row, then its item rows. A test hands request() to run() and checks the
 * sections with the inherited lookups or with total().
 */
#pragma once
// A month of a Kerala (state 32) wholesaler's bills and sales-return notes for
// the GSTR-1 tests, August 2024:
//   S1 to a registered party, 5 % on 400.00 and 18 % on 600.00 (bill 1128.00);
//   S2 unregistered, Karnataka (29), 12 % IGST on 90000.00 (bill 100800.00),
//      stored "GSTR1 B2CS";
//   S3, S4 unregistered in-state 5 % on 200.00 and 300.00;
//   S5 unregistered Karnataka 12 % on 1000.00;
//   S6 an export without pay, 5000.00;
//   S7 cancelled; an estimate;
//   R1 a note to an unregistered in-state buyer, 5 % on 50.00;
//   R2 a note to S1's party, 18 % on 100.00 (value 118.00).

#include "core/Globals.h"
#include "returns/Gstr1.h"
#include "SectionLookup.h"
#include "support/DbTest.h"

#include <QStringList>

class Gstr1Test : public DbTest, protected SectionLookup {
protected:
    static constexpr qint64 kRegistered = 300, kWalkIn = 301, kItem = 500, kItem2 = 501;
    const QString gstin = QStringLiteral("32AAACR1234A1Z5");
    const QDate from{2024, 8, 1}, to{2024, 8, 31};

    // Filled by position in braces, so the order of the fields matters to the callers: {18, 600,
    // false, 0, kItem2, 4} is 18 % on 600.00, no IGST, no cess, four of kItem2.
    struct Line {
        double rate;            // total GST per cent
        double taxable;
        // Puts the whole rate in the IGST columns instead of halves in CGST and SGST. The caller
        // sets it to suit the state, which bill() and note() store without looking at it.
        bool igst = false;
        double cess = 0;
        qint64 item = kItem;
        double qty = 10;
    };

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        gSettings().gStateCode = 32;
        gSettings().gMyEcommerceGstin = "32ECOMM1234E1Z5";
        gLogin().gAppDate = QDate(2024, 8, 31);
        // The party's GSTIN is kept in the ledger's Fax column.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Fax, StateID) VALUES (?, ?, ?, ?, ?, ?)",
                {kRegistered, "RAVI", "RAVI MEDICALS", "CUSTOMER", gstin, 32});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Fax, StateID) VALUES (?, ?, ?, ?, ?, ?)",
                {kWalkIn, "WALKIN", "WALK IN", "CUSTOMER", QString(), 32});
        addItem(kItem, "3004", "STRIP");
        addItem(kItem2, "30049099", "BOTTLE");
    }

    void addItem(qint64 id, const QString& hsn, const QString& unit)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit) VALUES (?, ?, ?, ?, ?)",
                {id, "I" + QString::number(id), "ITEM " + QString::number(id), hsn, unit});
    }

    // Rupees times per cent gives paise, so rounding there rounds to the whole paisa: 600.00 at 18
    // % is 10800 paise, 108.00.
    static double tax(const Line& l) { return std::round(l.taxable * l.rate) / 100.0; }

    // A bill; its amount is the lines' taxable value and tax unless given.
    void bill(qint64 id, const QDate& date, qint64 party, int state, const QString& gstType,
              const QVector<Line>& lines, const QString& billType = "Regular Sales", int cancelled = 0,
              const QString& kind = "Sales", double amount = -1)
    {
        // For S1 this adds 400.00 + 20.00 and 600.00 + 108.00 to 1128.00.
        double total = 0;
        for (const Line& l : lines) total += l.taxable + tax(l) + l.cess;
        // A negative `amount` means "use the lines' total", so a test can store 0 or a figure that
        // disagrees with the lines. Only kRegistered gets a GSTIN on the bill, and only a bill
        // type beginning with "Export", in either case, gets a port and shipping bill.
        db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, LedgerId, BillAmt, Cancelled, GSTType, "
                "StateID, BillType, PARTYGSTIN, Portcode, ShippingBillNo, ShippingBillDate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, "S" + QString::number(id), date, kind, party, amount >= 0 ? amount : total, cancelled, gstType,
                 state, billType, party == kRegistered ? gstin : QString(), billType.startsWith("Export", Qt::CaseInsensitive) ? "INCOK4" : "",
                 billType.startsWith("Export", Qt::CaseInsensitive) ? "SB" + QString::number(id) : "",
                 billType.startsWith("Export", Qt::CaseInsensitive) ? "07/Aug/24" : ""});
        int sl = 1;
        for (const Line& l : lines) {
            const double t = tax(l);
            // The halves are not rounded again, so they add up to the tax even when it is an odd
            // number of paise: 0.05 is stored as 0.025 twice.
            const double half = l.igst ? 0 : t / 2, halfPer = l.igst ? 0 : l.rate / 2;
            // The line's Amount is taxable value and tax without the cess, while the bill's total
            // above includes it.
            db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Amount, iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, "
                    "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, Icessamt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {sl++, id, l.item, l.qty, l.taxable + t, l.taxable, halfPer, half, halfPer, half,
                     l.igst ? l.rate : 0.0, l.igst ? t : 0.0, l.cess});
        }
    }

    // A sales-return note.
    void note(qint64 id, const QDate& date, qint64 party, int state, const QString& partyGstin, const QString& gstType,
              const QVector<Line>& lines, const QString& billType = "Regular Sales", double retValue = 0,
              const QString& retDate = {})
    {
        double total = 0;
        for (const Line& l : lines) total += l.taxable + tax(l) + l.cess;
        // A null `partyGstin` is stored as NULL and an empty one as an empty string. The note
        // refers to bill S1 whoever the party is.
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, GSTType, StateID, "
                "PARTYGSTIN, RetInvNo, RetInvDate, RetInvValue, BillType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, "R" + QString::number(id), "Sales Return", date, party, total, gstType, state,
                 partyGstin.isNull() ? QVariant() : QVariant(partyGstin), "S1", retDate, retValue, billType});
        int sl = 1;
        for (const Line& l : lines) {
            const double t = tax(l);
            const double half = l.igst ? 0 : t / 2, halfPer = l.igst ? 0 : l.rate / 2;
            // Goods coming back are stock received, so the quantity goes in QtyIN.
            db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, QtyIN, Amount, ItaxableAmt, CGSTTaxPer, "
                    "CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessAmt) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, sl++, l.item, l.qty, l.taxable + t, l.taxable, halfPer, half, halfPer, half,
                     l.igst ? l.rate : 0.0, l.igst ? t : 0.0, l.cess});
        }
    }

    // The month of the header comment; S2 on the date given.
    void fillMonth(const QDate& s2Date = QDate(2024, 8, 6))
    {
        bill(1, QDate(2024, 8, 5), kRegistered, 32, "GSTR1 B2B", {{5, 400}, {18, 600, false, 0, kItem2, 4}});
        // 90000.00 + 10800.00 IGST makes 100800.00. The date is a parameter so that a test can put
        // the same bill in another period.
        bill(2, s2Date, kWalkIn, 29, "GSTR1 B2CS", {{12, 90000, true}});
        bill(3, QDate(2024, 8, 7), kWalkIn, 32, "GSTR1 B2CS", {{5, 200}});
        bill(4, QDate(2024, 8, 8), kWalkIn, 32, "GSTR1 B2CS", {{5, 300}});
        bill(5, QDate(2024, 8, 9), kWalkIn, 29, "GSTR1 B2CS", {{12, 1000, true}});
        // The upper-case bill type still gets the shipping details, as bill() compares without
        // regard to case.
        bill(6, QDate(2024, 8, 10), kWalkIn, 32, "GSTR1 B2CS", {{0, 5000}}, "EXPORT WITHOUT PAY");
        bill(7, QDate(2024, 8, 11), kWalkIn, 32, "GSTR1 B2CS", {{5, 100}}, "Regular Sales", 1);
        // Left out of the default request by its voucher kind, not by a cancelled mark as S7 is.
        bill(8, QDate(2024, 8, 12), kWalkIn, 32, "GSTR1 B2CS", {{5, 70}}, "Regular Sales", 0, "Estimate");
        // The GSTIN is empty, not null, so the row holds an empty string.
        note(1, QDate(2024, 8, 20), kWalkIn, 32, "", "GSTR1 B2CS", {{5, 50, false, 0, kItem, 1}});
        note(2, QDate(2024, 8, 21), kRegistered, 32, gstin, "GSTR1 B2B", {{18, 100, false, 0, kItem2, 1}});
    }

    // The e-commerce GSTIN is read when this is called, so a test that changes the setting must do
    // so first.
    returns::Gstr1Request request(const QStringList& kinds = {"Sales", "Sales Return"}) const
    {
        returns::Gstr1Request r;
        r.from = from;
        r.to = to;
        r.kinds = kinds;
        r.companyState = 32;
        r.ecommerceGstin = gSettings().gMyEcommerceGstin;
        return r;
    }

    // Builds a new Gstr1 each time, so a test may change rows and run again.
    QVector<returns::Section> run(const returns::Gstr1Request& r) { return returns::Gstr1(db, r).sections(); }

    // The column's figures added (paise).
    static qint64 total(const returns::Section& s, const QString& heading)
    {
        // `heading` must be one of the section's own column headings.
        const int c = s.columnOf(heading);
        qint64 sum = 0;
        for (int r = 0; r < s.rows.size(); ++r) sum += returns::textPaise(s.text(r, c));
        return sum;
    }
};
