// A sales return of goods from two invoices, saved through the return store
// with each line stored against the bill it takes goods back from: GSTR-1
// files each line in the table, place and rate its own invoice decides (never
// by the note's own bill boxes nor by a bill number typed on it), and a note
// whose invoices the table tells apart is filed in parts, one per invoice.
#include "Gstr1FilingFixture.h"

#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"

using returns::Section;

namespace {

class Gstr1NoteInvoicesTest : public Gstr1FilingTest {
protected:
    static constexpr qint64 kGloves = 5;

    void SetUp() override
    {
        Gstr1FilingTest::SetUp();
        if (IsSkipped()) return;
        // Item 5: gloves, HSN 40151100, boxes, 12 %.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit, MRP, PRate, SRate, "
                "RateInclusive, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, GSTPER, ActiveStatus) "
                "VALUES (5, 'I5', 'GLOVES', '40151100', 'BOX', 500, 1, 250, 0, 6, 6, 12, 0, 0, 12, 1)");
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, MfgDate) "
                "VALUES (5, 5, 'B5', ?, 100000, 1, 250, 500, 45, ?)",
                {QDate(2027, 6, 30), QDate(2024, 1, 1)});
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, "
                "QtyOut, FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (5, ?, 'Purchase', 1, 5, 'B5', ?, 100000, 0, "
                "0, 0, 0)",
                {QDate(2025, 1, 1), QDate(2027, 6, 30)});
    }

    // What a line of the return takes back: `qty` of `item` from bill `bill`.
    struct Back {
        qint64 bill, item;
        double qty;
    };
    // One sales return of `party` on 20-May of lines from several bills, each
    // line priced as its bill charged and stored against it; the return's
    // bill boxes are left as a new return has them (no bill number, a local
    // regular sale). Returns the note's id, 0 when it was refused (the
    // refusal in `refusal` when asked for, else a failure).
    qint64 giveBack(qint64 party, const QVector<Back>& backs, QString* refusal = nullptr)
    {
        const stock::StockJournalCalc calc(32);
        std::vector<stock::JournalLine> lines;
        for (const Back& b : backs) {
            const QString batch = QStringLiteral("B%1").arg(b.item);
            stock::JournalLine l = stockLine(b.item, batch, b.qty, 0, 0, 100);
            const auto billed = stock::billedLine(db, party, b.item, batch, {}, b.bill);
            if (!billed) {
                ADD_FAILURE() << "no billed line of item " << b.item << " in bill " << b.bill;
                return 0;
            }
            stock::priceAsBilled(l, *billed, calc);
            l.retInvId = b.bill;
            lines.push_back(l);
        }
        const QString gstin = db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {party}));
        stock::Voucher v = gstReturn(stock::SalesReturn, party, gstin, QDate(2025, 5, 20), lines.front());
        v.lines = lines;
        for (stock::JournalLine& l : v.lines) calc.computeLine(l, stock::SalesReturn, stock::ColQtyIn);
        calc.CalculateAmount(v);
        stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
        const stock::SaveOutcome out = store.save(v);
        if (!out.saved) {
            if (refusal)
                *refusal = out.refusal.message;
            else
                ADD_FAILURE() << "return not saved: " << out.refusal.message.toStdString();
            return 0;
        }
        return v.vchId;
    }

    // Σ taxable × rate of a note table's rows but those of the types
    // `untaxed` (the tool's own check), paise.
    static qint64 toolTax(const Section& s, const QStringList& untaxed)
    {
        qint64 total = 0;
        const int rate = s.columnOf("Rate"), taxable = s.columnOf("Taxable Value"), type = s.columnOf("UR Type");
        for (int r = 0; r < s.rows.size(); ++r) {
            if (type >= 0 && untaxed.contains(s.text(r, type))) continue;
            total += std::llround(double(returns::textPaise(s.text(r, taxable))) *
                                  double(returns::textPaise(s.text(r, rate))) / 10000.0);
        }
        return total;
    }
    // The hsn rows of both tables.
    static QStringList hsnRows(const QVector<Section>& all)
    {
        return lines(section(all, "hsn(b2b)")) + lines(section(all, "hsn(b2c)"));
    }
};

} // namespace

// Syrups (12 %) and gloves (12 %) exported with payment on two invoices, 5
// and 2 of them back on one return: cdnur EXPWP abroad at 12 %, its IGST the
// books gave back; nothing in b2cs; the hsn rows at 12 % less what came back.
// Goods of an export with payment and of one without cannot come back on one
// note (a note is of one kind, as its bills): that return is refused, naming
// both bills, and nothing is filed.
TEST_P(Gstr1NoteInvoicesTest, AReturnFromTwoExportInvoicesIsFiledByEachInvoice)
{
    struct Case {
        const char* what;
        const char* secondType;   // the gloves' invoice
        bool secondTaxed;
        QString refusal;          // empty: the return is saved
        QStringList cdnur;
        qint64 tax;               // IGST given back, paise
    } cases[] = {
        {"both with payment", "Export With pay", true, {},
         {"EXPWP|1|20-May-2025|C|96-Foreign Country|1120.00||12.00|1000.00|0.00"}, 12000},
        {"one with payment, one without", "Export Withpout Pay", false,
         "The bills this Sales Return takes goods back from are not of one kind: Bill No 1 is Export With pay, "
         "Bill No 2 Export Withpout Pay. Please make one return for the goods of each kind of bill.",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM tblStockJournalDetail");
        db.exec("DELETE FROM tblStockJournal");
        db.exec("DELETE FROM tblStockJournalDeleted");
        db.exec("DELETE FROM tblSalesItem");
        db.exec("DELETE FROM tblSales");
        db.exec("DELETE FROM tblVoucher");
        const qint64 syrups =
            bill("Sales", QDate(2025, 5, 6), kForeignBuyer, 96, {{.qty = 10, .igst = true}}, "Export With pay");
        const qint64 gloves = bill("Sales", QDate(2025, 5, 7), kForeignBuyer, 96,
                                   {{.item = kGloves, .qty = 4, .rate = 250, .gst = c.secondTaxed ? 12.0 : 0.0,
                                     .igst = true}},
                                   c.secondType);
        ASSERT_TRUE(syrups > 0 && gloves > 0);
        QString refusal;
        const qint64 note = giveBack(kForeignBuyer, {{syrups, 1, 5}, {gloves, kGloves, 2}}, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(note, 0);
            EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal")), 0);
            continue;
        }
        ASSERT_GT(note, 0);
        EXPECT_EQ(db::toText(db.scalar("SELECT COALESCE(RetInvNo, '') FROM tblStockJournal WHERE VchID = ?", {note})),
                  "");

        returns::frmGSTReturns* w = showMonth();
        ASSERT_NE(w, nullptr);
        const QVector<Section> all = w->shownSections();
        const Section& cdnur = section(all, "cdnur");
        EXPECT_EQ(lines(cdnur), c.cdnur);
        EXPECT_TRUE(section(all, "b2cs").rows.isEmpty()) << lines(section(all, "b2cs")).join('\n').toStdString();
        EXPECT_TRUE(section(all, "cdnr").rows.isEmpty());
        // The tool's IGST of the note (taxable × rate of its taxed rows) is
        // what the books gave back.
        const qint64 books = paise("SELECT IGSTTotal FROM tblStockJournal WHERE VchID = ?", {note});
        EXPECT_EQ(books, c.tax);
        EXPECT_EQ(toolTax(cdnur, {"EXPWOP"}), books);
        // Every hsn row at the goods' 12 %, none negative, none at 0 %.
        for (const QString& row : hsnRows(all)) {
            EXPECT_EQ(row.section('|', 5, 5), "12.00") << row.toStdString();
            EXPECT_FALSE(row.section('|', 6, 6).startsWith('-')) << row.toStdString();
        }
        EXPECT_TRUE(hsnRows(all).contains(
            QString("30049099|30049099|OTH-OTHERS|5.00|560.00|12.00|500.00|60.00|0.00|0.00|0.00")))
            << hsnRows(all).join('\n').toStdString();

        // The workbook as the tool reads it: the same rows.
        const QString path = w->cmdExport_Click();
        ASSERT_FALSE(path.isEmpty());
        xlsx::Reader book;
        ASSERT_TRUE(book.open(path));
        const QStringList sheet = sheetRows(book, "cdnur", 10);
        ASSERT_EQ(sheet.size(), c.cdnur.size()) << sheet.join('\n').toStdString();
        for (int r = 0; r < sheet.size(); ++r) {
            const QStringList cells = sheet[r].split('|'), shown = c.cdnur[r].split('|');
            for (int col : {0, 1, 4, 5, 7, 8}) EXPECT_EQ(cells.value(col), shown.value(col)) << sheet[r].toStdString();
        }
    }
}

// Strips and gloves supplied under bond to an SEZ unit in the company's own
// state on two invoices, some of each back on one return: cdnr "SEZ supplies
// without payment" at the goods' 12 % in Kerala, one row; the hsn rows at
// 12 % less what came back, no row at 0 % and none negative.
TEST_P(Gstr1NoteInvoicesTest, AReturnFromTwoSezInvoicesWithoutPaymentIsFiledAtTheGoodsRate)
{
    const qint64 strips =
        bill("Sales", QDate(2025, 5, 5), kZoneFirm, 32, {{.qty = 10, .gst = 0}}, "Special Economic Zone");
    const qint64 gloves = bill("Sales", QDate(2025, 5, 6), kZoneFirm, 32,
                               {{.item = kGloves, .qty = 4, .rate = 250, .gst = 0}}, "Special Economic Zone");
    ASSERT_TRUE(strips > 0 && gloves > 0);
    const qint64 note = giveBack(kZoneFirm, {{strips, 1, 5}, {gloves, kGloves, 1}});
    ASSERT_GT(note, 0);

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(lines(section(all, "cdnr")),
              QStringList({"32AAACZ9999K1ZA|ZONE EXPORTS|1|20-May-2025|C|32-Kerala|N|SEZ supplies without payment|"
                           "750.00||12.00|750.00|0.00"}));
    EXPECT_TRUE(section(all, "cdnur").rows.isEmpty());
    EXPECT_TRUE(section(all, "b2cs").rows.isEmpty());
    EXPECT_EQ(lines(section(all, "hsn(b2b)")),
              QStringList({"30049099|30049099|OTH-OTHERS|5.00|500.00|12.00|500.00|0.00|0.00|0.00|0.00",
                           "40151100|40151100|BOX-BOX|3.00|750.00|12.00|750.00|0.00|0.00|0.00|0.00"}));
    EXPECT_TRUE(section(all, "hsn(b2c)").rows.isEmpty()) << lines(section(all, "hsn(b2c)")).join('\n').toStdString();
    // The books gave back no tax, and the return files none.
    EXPECT_EQ(paise("SELECT TaxAmt FROM tblStockJournal WHERE VchID = ?", {note}), 0);

    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    const QStringList sheet = sheetRows(book, "cdnr", 13);
    ASSERT_EQ(sheet.size(), 1) << sheet.join('\n').toStdString();
    const QStringList cells = sheet.front().split('|');
    EXPECT_EQ(cells.value(7), "SEZ supplies without payment");
    EXPECT_EQ(cells.value(10), "12.00");
    EXPECT_EQ(cells.value(11), "750.00");
}

VARNOK_DB_TEST(Gstr1NoteInvoicesTest);
