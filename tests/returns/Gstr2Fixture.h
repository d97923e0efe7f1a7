/*
 * Writes a month of purchases and expense vouchers into the test database as rows and runs GSTR-2
 * over them. SetUp() adds the suppliers and items that the later rows refer to, so it has to come
 * first. bill(), voucher() and purchaseReturn() each work out the tax and fill the tables of their
 * own kind of document. fillMonth() stores bills and one journal voucher; a test that needs a
 * purchase return adds it itself. The request then goes through run(), and total() adds up a
 * column of a section.
 */
#pragma once
// A month of a Kerala (state 32) chemist's purchases for the GSTR-2 tests,
// August 2024:
//   P1 from a registered supplier, 5 % on 400.00 and 18 % on 600.00 (1128.00);
//   P2, P3 unregistered suppliers in state 32 and 29, 12 % on 100.00;
//   P4 a bill whose PARTYGSTIN is NULL, 5 % on 200.00;
//   P5 from an SEZ unit, no tax, 1000.00;
//   P6 cancelled;
//   J1 a journal voucher "B2B" with the supplier's GSTIN, 18 % on 250.00.

#include "core/Globals.h"
#include "core/GstRules.h"
#include "returns/Gstr2.h"
#include "SectionLookup.h"
#include "support/DbTest.h"

#include <QStringList>
#include <cmath>

class Gstr2Test : public DbTest, protected SectionLookup {
protected:
    static constexpr qint64 kSupplier = 300, kLocal = 301, kSez = 302, kItem = 500, kItem2 = 501;
    const QString gstin = QStringLiteral("32AAACS1234A1Z5");
    // Begins with 33, the state P5 is stored with, so the supply comes from outside the company's
    // state 32.
    const QString sezGstin = QStringLiteral("33AAACZ9999A1Z5");
    const QDate from{2024, 8, 1}, to{2024, 8, 31};

    // The order differs from the sales fixture's Line: quantity and conversion come before the
    // item, and `igst` is last. {18, 600, 4, 1, kItem2} is four of kItem2 at conversion 1.
    struct Line {
        double rate;
        double taxable;
        double qty = 10;
        double conversion = 1;
        qint64 item = kItem;
        bool igst = false;
    };

    void SetUp() override
    {
        DbTest::SetUp();
        // Needed because a skip in the base SetUp() does not end this one.
        if (IsSkipped()) return;
        gSettings().gStateCode = 32;
        gLogin().gAppDate = QDate(2024, 8, 31);
        ledger(kSupplier, "CHEM DISTRIBUTORS", gstin);
        ledger(kLocal, "ANIL AGENCIES", QString());
        ledger(kSez, "ZONE PHARMA", sezGstin);
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit) VALUES (?, ?, ?, ?, ?)",
                {kItem, "I1", "ITEM 1", "3004", "STRIP"});
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit) VALUES (?, ?, ?, ?, ?)",
                {kItem2, "I2", "ITEM 2", "30049099", "BOTTLE"});
    }

    // `fax` carries the GSTIN. Each ledger is put in state 32, so an out-of-state purchase is
    // marked by the state given to bill(), not by its supplier.
    void ledger(qint64 id, const QString& name, const QString& fax)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Fax, StateID) VALUES (?, ?, ?, ?, ?, ?)",
                {id, name, name.left(6), "SUPPLIER", fax, 32});
    }

    // Rupees times per cent is paise, rounded to a whole one: 400.00 at 5 % is 2000 paise, 20.00.
    static double tax(const Line& l) { return std::round(l.taxable * l.rate) / 100.0; }

    // A purchase bill; `partyGstin` null stores NULL. Its tax mode and GSTR-1
    // section are what the purchase save stores.
    void bill(qint64 id, const QDate& date, qint64 party, int state, const QVariant& partyGstin,
              const QVector<Line>& lines, const QString& billType = "Regular Purchase", int cancelled = 0,
              const QString& taxMode = "GST")
    {
        double total = 0;
        for (const Line& l : lines) total += l.taxable + tax(l);
        // A NULL GSTIN turns into an empty string here, so it gets the same section as an empty
        // one, while the row below still stores the NULL. The total must be complete by now, as it
        // is passed on too.
        const QString gstType = gst::gstr1Section(partyGstin.toString(), state != 32, total, date);
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId, BillAmount, Cancelled, GSTType, "
                "StateID, Billtype, PARTYGSTIN, TaxType) VALUES (?, ?, ?, 'Purchase', ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, "P" + QString::number(id), date, party, total, cancelled, gstType, state, billType, partyGstin,
                 taxMode});
        int sl = 1;
        for (const Line& l : lines) {
            // Half the tax each to CGST and SGST, or all of it to IGST: 108.00 is stored as 54.00
            // and 54.00, or as 0, 0 and 108.00.
            const double t = tax(l), half = l.igst ? 0 : t / 2, halfPer = l.igst ? 0 : l.rate / 2;
            db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Conversion, Amount, itaxableamt, "
                    "CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, icessAmt) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                    {sl++, id, l.item, l.qty, l.conversion, l.taxable + t, l.taxable, halfPer, half, halfPer, half,
                     l.igst ? l.rate : 0.0, l.igst ? t : 0.0});
        }
    }

    // An expense voucher of one line carrying its GST totals.
    void voucher(qint64 id, const QString& kind, const QDate& date, const QString& gstType, const QVariant& partyGstn,
                 double rate, double amount)
    {
        // For J1, 250.00 at 18 % gives 45.00: 22.50 each of CGST and SGST at 9 %, `amount` 250.00
        // and BillAmount 295.00. The voucher is an in-state one, with IGST fixed at 0.
        const double t = std::round(amount * rate) / 100.0;
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, partyID, "
                "partyGSTN, StateID, GSTType, BillType, HSNID, QTY, CGSTTotal, SGSTTotal, IGSTTotal, BillAmount, "
                "CGSTTaxPer, SGSTTaxPer, IGSTTaxPer) VALUES (?, ?, ?, 23, ?, ?, ?, ?, ?, ?, 32, ?, 'Regular Purchase', "
                "'9983', 1, ?, ?, 0, ?, ?, ?, 0)",
                {id, "J" + QString::number(id), date, kSupplier, amount, kind, id, kSupplier, partyGstn, gstType,
                 t / 2, t / 2, amount + t, rate / 2, rate / 2});
    }

    // A purchase return note of one line.
    void purchaseReturn(qint64 id, const QDate& date, const QVariant& partyGstin, const QString& gstType,
                        const Line& l, const QString& retDate, const QString& billType = "Regular Purchase")
    {
        const double t = tax(l);
        // The note's id also names the bill it returns: note 1 is R1 against P1.
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, GSTType, StateID, "
                "PARTYGSTIN, RetInvNo, RetInvDate, BillType, TaxType) VALUES (?, ?, 'Purchase Return', ?, ?, ?, ?, 32, "
                "?, ?, ?, ?, 'GST')",
                {id, "R" + QString::number(id), date, kSupplier, l.taxable + t, gstType, partyGstin,
                 "P" + QString::number(id), retDate, billType});
        // Goods going back leave the stock, so the quantity is in QtyOut and QtyIN is 0. The tax
        // is split into CGST and SGST whatever the line's `igst` says, so pass in-state lines.
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, QtyIN, QtyOut, Amount, ItaxableAmt, "
                "CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessAmt) "
                "VALUES (?, 1, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)",
                {id, l.item, l.qty, l.taxable + t, l.taxable, l.rate / 2, t / 2, l.rate / 2, t / 2});
    }

    void fillMonth()
    {
        bill(1, QDate(2024, 8, 5), kSupplier, 32, gstin, {{5, 400}, {18, 600, 4, 1, kItem2}});
        // An empty GSTIN here against the NULL of P4: two ways a row can say that the supplier has
        // none.
        bill(2, QDate(2024, 8, 6), kLocal, 32, QString(""), {{12, 100}});
        // The state 29 and the line's IGST flag are set separately and have to agree.
        bill(3, QDate(2024, 8, 7), kLocal, 29, QString(""), {{12, 100, 10, 1, kItem, true}});
        bill(4, QDate(2024, 8, 8), kLocal, 32, QVariant(), {{5, 200}});
        // The supplier has a GSTIN, so it is the bill type that tells this bill from an ordinary
        // registered purchase.
        bill(5, QDate(2024, 8, 9), kSez, 33, sezGstin, {{0, 1000}}, "Special Economic Zone");
        bill(6, QDate(2024, 8, 10), kSupplier, 32, gstin, {{5, 300}}, "Regular Purchase", 1);
        voucher(1, "Journal", QDate(2024, 8, 12), "B2B", gstin, 18, 250);
    }

    // Purchase returns are not among the default kinds; a test that stores one passes its kind
    // here.
    returns::Gstr2Request request(const QStringList& kinds = {"Purchase", "Journal"}) const
    {
        returns::Gstr2Request r;
        r.from = from;
        r.to = to;
        r.kinds = kinds;
        r.companyState = 32;
        return r;
    }

    QVector<returns::Section> run(const returns::Gstr2Request& r) { return returns::Gstr2(db, r).sections(); }

    static qint64 total(const returns::Section& s, const QString& heading)
    {
        // `heading` must be a column of the section.
        const int c = s.columnOf(heading);
        qint64 sum = 0;
        // Added in whole paise, so the sum can be compared exactly.
        for (int r = 0; r < s.rows.size(); ++r) sum += returns::textPaise(s.text(r, c));
        return sum;
    }
};
