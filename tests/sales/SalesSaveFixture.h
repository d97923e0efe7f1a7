#pragma once
// Bills for the save, reversal and order tests: a header and lines as the
// window would hand them over, and the checks of what a saved bill wrote.

#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "sales/SalesFixture.h"

struct LineSpec {
    qint64 itemId = 1;
    QString code = "A";
    QString batch = "B1";
    double qty = 1, free = 0, rate = 100;
    double cgst = 0, sgst = 0, fc = 0;
    double prate = 40, qoh = 100, mrp = 112;
    QString expiry = "30/Jun/27";
    double discPer = 0;
};

class SalesSaveDbTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (IsSkipped()) return;
        calc.companyStateCode = 32;
        calc.roundOffMode = 0;
        db.exec("INSERT INTO tblLedger (LID, LName, Address, Phone, DLNos) VALUES "
                "(200, 'RAM MEDICALS', 'MG ROAD', '9999', 'DL-7')");
    }
    sales::SalesBillHeader header(const QString& kind = "Sales", int mop = 0, qint64 party = 100)
    {
        sales::SalesBillHeader h;
        h.vchType = kind;
        h.mop = mop;
        h.partyId = party;
        h.party = party == 200 ? "RAM MEDICALS" : "CASH";
        // The cash and credit kinds number under prefixes of their own, as a
        // new company's do (a number is once a year across the kinds).
        h.prefix = kind == "SalesCash" ? "SC/" : kind == "SalesCredit" ? "CR/" : "";
        h.vchNo = h.prefix + "1";
        h.billDate = QDate(2025, 4, 10);
        h.stateId = 32;
        h.salesManId = 1;
        h.roundOff = 0;
        return h;
    }
    static void addLine(sales::LineTable& t, const LineSpec& s)
    {
        using namespace sales;
        const int r = t.rowCount() - 1;
        t.setItemId(r, s.itemId);
        t.setCell(r, ColSlNo, QString::number(r));
        t.setCell(r, ColItemCode, s.code);
        t.setCell(r, ColItemName, "Item " + s.code);
        t.setCell(r, ColBatch, s.batch);
        t.setCell(r, ColExpiry, s.expiry);
        t.setCell(r, ColQty, QString::number(s.qty));
        t.setCell(r, ColFree, s.free ? QString::number(s.free) : QString());
        t.setCell(r, ColRate, QString::number(s.rate));
        t.setCell(r, ColPtr, "45");
        t.setCell(r, ColMrp, QString::number(s.mrp));
        t.setCell(r, ColPRate, QString::number(s.prate));
        t.setCell(r, ColQoh, QString::number(s.qoh));
        t.setCell(r, ColCgstPer, QString::number(s.cgst));
        t.setCell(r, ColSgstPer, QString::number(s.sgst));
        t.setCell(r, ColIgstPer, "0");
        t.setCell(r, ColFcPer, QString::number(s.fc));
        t.setCell(r, ColRateIncl, "No");
        t.setCell(r, ColDiscPer, s.discPer ? QString::number(s.discPer) : QString());
        t.addRow();
    }
    // Checks and saves; true when saved.
    bool saveBill(sales::SalesBillHeader& h, sales::LineTable& t)
    {
        sales::SalesBillSave s(db, h, t, calc);
        return s.check() && s.save();
    }
    qint64 saveNew(const QString& kind, int mop, qint64 party, const std::vector<LineSpec>& lines)
    {
        sales::SalesBillHeader h = header(kind, mop, party);
        sales::MemoryLineTable t(1);
        for (const auto& l : lines) addLine(t, l);
        return saveBill(h, t) ? h.invId : 0;
    }
    // A credit note of `amount` crediting `party` (against ledger 5), as the
    // note window posts it: kind "CreditNote", internal id `id`.
    void putCreditNote(qint64 party, qint64 id, double amount, const QString& no = "CN/1",
                       const QDate& date = QDate(2025, 4, 1))
    {
        const qint64 main = db::toInt(db.scalar("SELECT COALESCE(MAX(MainID), 0) + 1 FROM tblVoucher"));
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
                "Optional) VALUES (?, 1, 'CreditNote', ?, ?, 5, 0, ?, ?, ?, 0), "
                "(?, 1, 'CreditNote', ?, 5, ?, ?, 0, ?, ?, 0)",
                {main, date, party, amount, id, no, main, date, party, amount, id, no});
    }
    // The party's ledger: debit less credit over its postings.
    double ledgerOf(qint64 party)
    {
        return db::toDouble(
            db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ?", {party}));
    }
    // Σ debit − Σ credit over the books (0 when they balance).
    double booksDifference()
    {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) - COALESCE(SUM(AmountC), 0) FROM tblVoucher"));
    }
    double qoh(qint64 itemId, const QString& batch)
    {
        return db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = ? AND Batch = ?", {itemId, batch}));
    }
    int count(const QString& sql, const db::Params& p = {}) { return int(db::toInt(db.scalar(sql, p))); }

    sales::CalcSettings calc;
};
