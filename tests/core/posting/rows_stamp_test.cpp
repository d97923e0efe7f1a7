// A stamp taken from rows read as views (SQLite: straight from the statement)
// is the stamp of the same rows read as Rows: every kind of value, text that
// is plain, not plain, empty or longer than the stamper gathers at once; and
// a change of any one value changes it.
#include "core/posting/DocumentStamp.h"
#include "support/DbTest.h"

namespace {

class RowsStampTest : public DbTest {
protected:
    QString viewed(const QString& sql, const db::Params& params = {})
    {
        posting::RowsStamper stamper;
        stamper.startSet();
        db.eachRowView(sql, params, [&](const db::RowView& r) { stamper.row(r); });
        return stamper.take();
    }
    QString read(const QString& sql, const db::Params& params = {})
    {
        return posting::rowsStamp({db.rows(sql, params)});
    }
};

TEST_P(RowsStampTest, ViewedRowsStampAsTheRowsRead)
{
    db.exec(db.dialect().ddl("CREATE TABLE tStamp (ID {ID} NOT NULL PRIMARY KEY, N {ID}, R {FLOAT}, T {TEXT}, "
                             "B {BLOB}, Flag {BIT})"));
    const QString longText = QString(3000, QLatin1Char('x')) + QStringLiteral("END");   // 6 KB as UTF-16
    struct Value {
        const char* name;
        QVariant n, r, t, b, flag;
    };
    const Value values[] = {
        {"numbers", qint64(-42), 81.25, QStringLiteral("RETAIL"), QByteArray("\x01\x02", 2), 1},
        {"nulls", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"empty text", qint64(0), 0.0, QString(""), QByteArray(""), 0},
        {"not plain text", qint64(1) << 40, -0.1, QString::fromUtf8("\u20b9 \u0927\u0928 caf\u00e9"),
         QByteArray("abc"), 0},
        {"long text", qint64(7), 1e15, longText, QVariant(), 1},
        {"integral real", qint64(7), 6.0, QStringLiteral("a\tb"), QVariant(), 0},
    };
    const QString all = QStringLiteral("SELECT * FROM tStamp ORDER BY ID");
    const QString one = QStringLiteral("SELECT * FROM tStamp WHERE ID = ?");
    QStringList stamps;
    for (int i = 0; i < int(std::size(values)); ++i) {
        const Value& v = values[i];
        SCOPED_TRACE(v.name);
        db.exec("INSERT INTO tStamp (ID, N, R, T, B, Flag) VALUES (?, ?, ?, ?, ?, ?)",
                {i + 1, v.n, v.r, v.t, v.b, v.flag});
        const QString row = viewed(one, {i + 1});
        EXPECT_EQ(row, read(one, {i + 1}));
        EXPECT_EQ(row.size(), 40);
        stamps << row;
        EXPECT_EQ(viewed(all), read(all));   // without parameters too
    }
    stamps.removeDuplicates();
    EXPECT_EQ(stamps.size(), int(std::size(values)));
    EXPECT_EQ(viewed(one, {99}), QString());   // no row: no stamp

    // Any one value changed, the stamp of the rows is another.
    const QString before = viewed(all);
    for (const char* change : {"UPDATE tStamp SET N = N + 1 WHERE ID = 1", "UPDATE tStamp SET R = 81.26 WHERE ID = 1",
                               "UPDATE tStamp SET T = 'RETAIl' WHERE ID = 1", "UPDATE tStamp SET T = NULL WHERE ID = 3",
                               "UPDATE tStamp SET T = T || 'x' WHERE ID = 5", "UPDATE tStamp SET Flag = 0 WHERE ID = 1"}) {
        SCOPED_TRACE(change);
        db::Transaction t(db);
        db.exec(QString::fromLatin1(change));
        EXPECT_NE(viewed(all), before);
        EXPECT_EQ(viewed(all), read(all));
        t.rollback();
    }
    EXPECT_EQ(viewed(all), before);
}

} // namespace

VARNOK_DB_TEST(RowsStampTest);
