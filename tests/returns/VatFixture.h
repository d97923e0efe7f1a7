/*
 * Sets up items, a working date and a workstation name for the Form No. 10 tests, and gives them
 * helpers to store VAT bills. There is no ready-made month: after SetUp() each test adds its own
 * sales and purchases. gridText() turns a result grid into text to compare, and refuseLastKey()
 * makes a settings save fail near its end.
 */
#pragma once
// A December 2024 of VAT and CST bills for the Form No. 10 tests, working date
// 15-Dec-2024, workstation "DESK1".

#include "core/Globals.h"
#include "returns/VatForm10.h"
#include "support/DbTest.h"

class VatTest : public DbTest {
protected:
    static constexpr qint64 kAlpha = 700, kBeta = 701, kGamma = 702;
    const QDate from{2024, 12, 1}, to{2024, 12, 31};

    // The tax is given, not worked out from the rate, and `amount` includes it.
    struct Line {
        qint64 item;
        double rate;
        double amount;
        double tax;
    };

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2024, 12, 15);
        gLogin().gSystemName = "DESK1";
        // The first element names std::pair so that the type of the list can be deduced; the
        // others can then be plain braces.
        for (const auto& [id, name] : {std::pair{kAlpha, "ALPHA SYRUP"}, {kBeta, "BETA TABS"}, {kGamma, "GAMMA GEL"}})
            db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, ?, ?)",
                    {id, QString::number(id), name});
    }

    void sale(qint64 id, const QString& taxType, const QVector<Line>& lines, const QDate& date = {2024, 12, 10},
              int cancelled = 0)
    {
        db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, TaxType, Cancelled) VALUES (?, ?, ?, "
                "'Sales', ?, ?)",
                {id, QString::number(id), date, taxType, cancelled});
        // With a quantity of 1, the Rate column is the amount before tax: 112.00 with 12.00 tax
        // gives 100.00. The line's own `rate` is the tax per cent and goes to TaxPer.
        int sl = 1;
        for (const Line& l : lines)
            db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Rate, TaxPer, TaxAmount, Amount) "
                    "VALUES (?, ?, ?, 1, ?, ?, ?, ?)",
                    {sl++, id, l.item, l.amount - l.tax, l.rate, l.tax, l.amount});
    }

    void purchase(qint64 id, const QString& taxType, const QVector<Line>& lines, const QDate& date = {2024, 12, 10},
                  int cancelled = 0)
    {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, TaxType, Cancelled) VALUES (?, ?, ?, "
                "'Purchase', ?, ?)",
                {id, QString::number(id), date, taxType, cancelled});
        int sl = 1;
        for (const Line& l : lines)
            db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, TaxPer, TaxAmount, Amount) "
                    "VALUES (?, ?, ?, 1, ?, ?, ?)",
                    {sl++, id, l.item, l.rate, l.tax, l.amount});
    }

    // Makes every later change of the scheme's last key (VAT_REVERSE_TAX) fail,
    // so that a save fails after its first fifteen statements.
    void refuseLastKey()
    {
        // PostgreSQL triggers call a function, so that is created first. It returns NEW for the
        // other keys, which lets their rows through.
        if (isPg()) {
            db.exec("CREATE FUNCTION vat_refuse() RETURNS trigger AS $$ BEGIN IF NEW.KeyName = 'VAT_REVERSE_TAX' "
                    "THEN RAISE EXCEPTION 'settings refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
            for (const char* when : {"INSERT", "UPDATE"})
                db.exec(QString("CREATE TRIGGER vat_refuse_%1 BEFORE %1 ON tblVATSettings FOR EACH ROW "
                                "EXECUTE FUNCTION vat_refuse()").arg(when));
        } else {
            // SQLite tests the key in the WHEN clause. ABORT undoes only the failing statement and
            // leaves the transaction open, so undoing the earlier statements is up to the save.
            for (const char* when : {"INSERT", "UPDATE"})
                db.exec(QString("CREATE TRIGGER vat_refuse_%1 BEFORE %1 ON tblVATSettings "
                                "WHEN NEW.KeyName = 'VAT_REVERSE_TAX' BEGIN SELECT RAISE(ABORT, 'settings refused'); END")
                            .arg(when));
        }
    }

    // The sales grid as text rows, for comparing whole grids.
    static QStringList gridText(const returns::vat::Grid& g)
    {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.colCount(); ++c) cells << g.text(r, c);
            out << cells.join('|');
        }
        return out;
    }
};
