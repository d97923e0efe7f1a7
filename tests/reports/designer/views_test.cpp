// The designer's field tables against the five views, and what the views give.

#include "DesignerFixture.h"

#include "core/posting/mdlAccounts.h"
#include "reports/designer/ViewFields.h"

#include <QSqlRecord>

using namespace reports::designer;

// Checks the designer's hand-kept field tables against what the database reports, then the rows
// the views return for known postings, stock movements and bills. The fixture reads a view's
// columns twice: viewColumns gives their names in order, engineTypes maps each name to Date, Text
// or Numeric. The first test compares both with viewFields. The others write rows through the
// inherited database handle and read the view back, so their expected figures follow from the rows
// inserted just above.
class DesignerViewsTest : public UserReportTest {
protected:
    // The type a view column has on this engine: Date, Text or Numeric.
    QHash<QString, QString> engineTypes(const QString& view) {
        QHash<QString, QString> out;
        // PostgreSQL folds unquoted names to lower case, so the view name is lowered before it is
        // compared. The schema condition keeps out a view of the same name in another schema.
        if (isPg()) {
            for (const db::Row& r : db.rows("SELECT column_name, data_type, udt_name FROM information_schema.columns "
                                            "WHERE table_name = ? AND table_schema = current_schema()",
                                            {view.toLower()})) {
                // udt_name is needed for citext, an extension type that data_type does not name.
                // Whatever is neither date nor text falls through to Numeric.
                const QString t = db::toText(r[1]).toLower(), udt = db::toText(r[2]).toLower();
                out[db::toText(r[0]).toLower()] = t == "date" || t.startsWith("timestamp") ? kDate
                    : (t == "text" || t.startsWith("character") || udt == "citext") ? kText : kNumeric;
            }
        } else {
            for (const db::Row& r : db.rows("PRAGMA table_info(" + view + ")")) {
                const QString t = db::toText(r[2]).toUpper();
                out[db::toText(r[1]).toLower()] = t.contains("DATE") ? kDate : t.contains("TEXT") ? kText : kNumeric;
            }
        }
        return out;
    }
    QStringList viewColumns(const QString& view) {
        // The condition is false for any row, so nothing is fetched, yet the record still
        // describes the columns in view order.
        const QSqlRecord rec = db.exec("SELECT * FROM " + view + " WHERE 1 = 0").record();
        QStringList out;
        for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i).toLower();
        return out;
    }
};

TEST_P(DesignerViewsTest, FieldTablesMatchTheViewsColumnForColumn) {
    for (const QString& view : reportTypes()) {
        SCOPED_TRACE(view.toStdString());
        QStringList ours;
        for (const ViewField& f : viewFields(view)) ours << f.name.toLower();
        // List equality also checks the order, so a field added to the table in the wrong place
        // fails here.
        EXPECT_EQ(ours, viewColumns(view));
        const QHash<QString, QString> types = engineTypes(view);
        for (const ViewField& f : viewFields(view)) {
            // Invoice number fields must be Text whatever type the engine reports. For a name the
            // view lacks, value() gives an empty string, which matches no type.
            const QString expected = f.name.contains("InvNo", Qt::CaseInsensitive) ? kText : types.value(f.name.toLower());
            EXPECT_EQ(f.type, expected) << f.name.toStdString();
        }
    }
    EXPECT_EQ(fieldType("Sales", "InvNo"), kText);
    // The lower-case spelling shows that the lookup ignores case.
    EXPECT_EQ(fieldType("Purchase", "invno"), kText);
    EXPECT_EQ(fieldType("Stock", "QOH"), kNumeric);
    EXPECT_EQ(fieldType("Stock", "Value"), kNumeric);
    EXPECT_EQ(fieldType("Sales", "CessOnTaxTot"), kNumeric);
    EXPECT_TRUE(viewFields("tblSales").isEmpty());
}

TEST_P(DesignerViewsTest, AccountsShowBothRowsOfAPosting) {
    {
        db::Transaction tx(db);
        mdlAccounts::PostVoucher(db, "Journal", QDate(2024, 4, 5), kRavi, kCash, "", 100, 1, 0, "J1", "", 0);
        tx.commit();
    }
    const auto rows = db.rows("SELECT Debitledger, CreditLedger, AmountD, AmountC, AreaD, AreaC FROM Accounts "
                              "ORDER BY Debitledger");
    ASSERT_EQ(rows.size(), 2u);
    // Each row puts its own ledger in Debitledger and the opposite one in CreditLedger. Cash is
    // the credited side, so its row carries 100 in AmountC and 0 in AmountD.
    EXPECT_EQ(db::toText(rows[0][0]), "CASH BOOK");
    EXPECT_EQ(db::toText(rows[0][1]), "RAVI MEDICALS");
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][3]), 100);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][2]), 0);
    EXPECT_EQ(db::toText(rows[1][0]), "RAVI MEDICALS");
    EXPECT_EQ(db::toText(rows[1][1]), "CASH BOOK");
    EXPECT_DOUBLE_EQ(db::toDouble(rows[1][2]), 100);
    EXPECT_EQ(db::toText(rows[1][4]), "KOCHI");
}

TEST_P(DesignerViewsTest, StockWithAndWithoutHistory) {
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate, SRate, Mrp, PTR) VALUES "
            "(1, 1, 'NEW', 2, 3, 4, 3), (2, 1, 'OLD', 2, 3, 4, 3)");
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, ItemID, Batch, QtyIN, QtyOut, FreeQtyIn, "
            "FreeQtyOut, blnNonSaleable) VALUES (1, ?, 'Purchase', 1, 'OLD', 10, 0, 2, 0, 0), "
            "(2, ?, 'Sales', 1, 'OLD', 0, 4, 0, 1, 0), (3, ?, 'Breakage', 1, 'OLD', 0, 1, 0, 0, 1)",
            {QDate(2024, 4, 1), QDate(2024, 4, 2), QDate(2024, 4, 3)});
    const auto rows = db.rows("SELECT Batch, QOH, FreeQOH, Value FROM Stock ORDER BY Batch");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db::toText(rows[0][0]), "NEW");
    EXPECT_FALSE(rows[0][1].isNull());
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][1]), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][2]), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][3]), 0);
    // Every history row counts, saleable or not.
    EXPECT_DOUBLE_EQ(db::toDouble(rows[1][1]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[1][2]), 1);
    // Value is the quantity on hand times Prate, 5 x 2 = 10; the one free unit adds nothing.
    EXPECT_DOUBLE_EQ(db::toDouble(rows[1][3]), 10);
}

TEST_P(DesignerViewsTest, CancelledBillKeepsItsLines) {
    addSale(7, QDate(2024, 4, 9), kRavi, {{1, 1, 2}, {2, 1, 50}, {1, 3, 2, "B2"}}, 1, "0042");
    const auto rows = db.rows("SELECT InvNo, Cancelled, CessOnTaxTot, TotItemQty FROM Sales WHERE Cancelled = 1");
    // One row per bill line, with the bill's own figures such as the cess total repeated on each.
    ASSERT_EQ(rows.size(), 3u);
    for (const db::Row& r : rows) {
        EXPECT_EQ(db::toText(r[0]), "0042");
        EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 3.5);
    }
}

VARNOK_DB_TEST(DesignerViewsTest);
