// GSTR-1 filed as a shop files it: bills saved and reopened through the sales
// save path, the month shown in the GST Returns window and exported, the
// workbook read back. What the offline tool works out from the workbook must
// be the tax on the bills, and every row one the tool accepts.
#include "Gstr1FilingFixture.h"

#include "core/db/Dialect.h"
#include "core/mdlMain.h"
#include "core/schema/Schema.h"
#include "core/schema/Seeds.h"
#include "printing/BillFillers.h"
#include "printing/BillPrintRecord.h"
#include "returns/GovtWorkbook.h"
#include "returns/GstTexts.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesQueries.h"

#include <QFile>
#include <QSet>

using returns::Section;

namespace {

// Σ taxable × rate of a table's rows (paise), and the row count.
struct RateCheck {
    qint64 worked = 0;
    int rows = 0;
};

RateCheck workedOut(const Section& s, const QString& rateHeading = "Rate", const QString& taxableHeading = "Taxable Value",
                    const std::function<bool(int)>& take = {})
{
    RateCheck c;
    const int rate = s.columnOf(rateHeading), taxable = s.columnOf(taxableHeading);
    for (int r = 0; r < s.rows.size(); ++r) {
        if (take && !take(r)) continue;
        c.worked += std::llround(double(returns::textPaise(s.text(r, taxable))) * double(returns::textPaise(s.text(r, rate))) / 10000.0);
        ++c.rows;
    }
    return c;
}

} // namespace

// 1. A line of 24 aerated drinks worth 960.00 at 28 % + 12 % cess: taxable
// 960.00 on the bill, in b2b and in the hsn summary, whose total value counts
// the cess once; a bill stored the old way reports the same after the upkeep.
TEST_P(Gstr1FilingTest, CessStaysOutOfTheTaxableValue)
{
    const qint64 id = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32, {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}});
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {id})), 960.0);
    // Opened and saved again as it is: the same.
    resave(id, "Sales", [](sales::LineTable&) {});
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {id})), 960.0);

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> shown = w->shownSections();
    EXPECT_EQ(lines(section(shown, "b2b,sez,de")),
              QStringList({"32AAACR5055K1ZG|RAVI MEDICALS|1|05-May-2025|1344.00|32-Kerala|N||Regular B2B||28.00|960.00|115.20"}));
    EXPECT_EQ(lines(section(shown, "hsn(b2b)")),
              QStringList({"22021010|22021010|BTL-BOTTLES|24.00|1344.00|28.00|960.00|0.00|134.40|134.40|115.20"}));

    // The workbook, read back: what the tool reads.
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty()) << prompts->last().toStdString();
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(sheetRows(book, "b2b,sez,de", 13),
              QStringList({"32AAACR5055K1ZG|RAVI MEDICALS|1|05-May-2025|1344.00|32-Kerala|N||Regular B2B||28.00|960.00|115.20"}));
    ASSERT_TRUE(book.selectSheet("hsn(b2b)"));
    EXPECT_DOUBLE_EQ(book.value(5, 5).toDouble(), 1344.0);   // total value: taxable + GST + cess
    EXPECT_DOUBLE_EQ(book.value(5, 7).toDouble(), 960.0);

    // The same bill as older versions stored it (the cess inside the taxable
    // value): the upkeep mends it once and the return is the same.
    db.exec("UPDATE tblSalesItem SET iTaxableAmt = iTaxableAmt + Icessamt WHERE InvID = ?", {id});
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {id})), 1075.2);
    schema::UpkeepLongStage(db);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {id})), 960.0);
    schema::UpkeepLongStage(db);   // nothing left to mend
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {id})), 960.0);
    w->cmdShow_Click();
    EXPECT_EQ(lines(section(w->shownSections(), "b2b,sez,de")), lines(section(shown, "b2b,sez,de")));
    EXPECT_EQ(lines(section(w->shownSections(), "hsn(b2b)")), lines(section(shown, "hsn(b2b)")));
}

// 2. Tax on free goods: 10 + 2 free at 12 % is taxed on 12; the return, the
// hsn summary and the printed taxable column report the value taxed, the hsn
// quantity counts the free goods. Without tax on free goods the paid value.
TEST_P(Gstr1FilingTest, FreeGoodsTaxedAreInTheTaxableValue)
{
    const qint64 taxed = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.qty = 10, .free = 2, .rate = 100}});
    ASSERT_GT(taxed, 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT CGSTTaxAmt + SGSTTaxAmt FROM tblSalesItem WHERE InvID = ?", {taxed})),
                     144.0);
    calc.taxOnFree = false;
    ASSERT_GT(bill("Sales", QDate(2025, 5, 7), kGeneral, 32, {{.qty = 10, .free = 2, .rate = 100}}), 0);
    calc.taxOnFree = true;

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const Section& b2cs = section(w->shownSections(), "b2cs");
    // 1200.00 taxed at 144.00 and 1000.00 taxed at 120.00: 2200.00 × 12 % = 264.00.
    EXPECT_EQ(lines(b2cs), QStringList({"OE|32-Kerala||12.00|2200.00|0.00|"}));
    EXPECT_EQ(lines(section(w->shownSections(), "hsn(b2c)")),
              QStringList({"30049099|30049099|OTH-OTHERS|24.00|2464.00|12.00|2200.00|0.00|132.00|132.00|0.00"}));

    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(sheetRows(book, "b2cs", 6), QStringList({"OE|32-Kerala||12.00|2200.00|0.00"}));

    // The printed invoice's taxable column: the value taxed.
    sales::MemoryLineTable t(1);
    sales::loadBill(db, "Sales", taxed, t, calc);
    printing::SalesBillData data;
    printing::SalesBillLine l;
    l.slNo = 1;
    l.itemId = 1;
    l.qty = t.value(1, sales::ColQty);
    l.freeQty = t.value(1, sales::ColFree);
    l.rate = t.value(1, sales::ColRate);
    l.taxableAmt = t.value(1, sales::ColTaxable);
    l.cgstPer = t.value(1, sales::ColCgstPer);
    l.sgstPer = t.value(1, sales::ColSgstPer);
    l.cgstAmt = t.value(1, sales::ColCgstAmt);
    l.sgstAmt = t.value(1, sales::ColSgstAmt);
    l.netAmount = t.value(1, sales::ColNet);
    data.lines << l;
    data.billDate = QDate(2025, 5, 6);
    printing::BillPrintRecord rec;
    printing::FillSalesPrintRecord(db, data, false, rec);
    EXPECT_EQ(rec.TaxableAmt[1], "1200.00");
    EXPECT_DOUBLE_EQ(l.taxableAmt, 1000.0);   // the stored value stays the paid goods'
}

// 3. One invoice number once a financial year: two kinds numbering from 1 are
// listed at Show and the export waits until they differ; a new company's
// kinds number in series of their own.
TEST_P(Gstr1FilingTest, InvoiceNumbersOncePerYear)
{
    // Last year's "1", this year's Sales "1" and SalesCash "1", an estimate "1".
    bill("Sales", QDate(2025, 3, 20), kGeneral, 32, {{.qty = 1}});
    const qint64 sales = bill("Sales", QDate(2025, 5, 5), kGeneral, 32, {{.qty = 1}});
    const qint64 cash = bill("SalesCash", QDate(2025, 5, 6), kGeneral, 32, {{.qty = 2}});
    bill("Estimate", QDate(2025, 5, 7), kGeneral, 32, {{.qty = 3}});
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {sales})), "2");
    db.exec("UPDATE tblSales SET InvNo = '1' WHERE InvId = ?", {sales});   // as typed at the year's start
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {cash})), "1");

    const QString told =
        "These invoice numbers are carried by more than one bill of the financial year, and the GST portal takes each "
        "number only once:\n1 (Sales of 05-May-2025, SalesCash of 06-May-2025)\nGive each of these bills a number of "
        "its own (and each kind of bill a prefix of its own under Options) before exporting the return.";
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompts->last(), told);
    EXPECT_TRUE(w->cmdExport_Click().isEmpty());
    EXPECT_EQ(prompts->last(), told);
    EXPECT_FALSE(QFile::exists(returns::workbookPath("GSTR1", from, to)));

    // The cash bill renumbered in its own series: Show is quiet and the export goes.
    db.exec("UPDATE tblSales SET InvNo = 'SC/1' WHERE InvId = ?", {cash});
    prompts->clear();
    w->cmdShow_Click();
    EXPECT_EQ(prompts->texts(), QStringList());
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(sheetRows(book, "docs", 5), QStringList({"Invoices for outward supply|1|1|1.00|",
                                                       "Invoices for outward supply|SC/1|SC/1|1.00|"}));

    // A new company: cash, credit and petty bills have prefixes of their own;
    // a prefix the user set stays.
    mdlMain::AppSetting("SALESCREDITPREFIX", true, "K-");
    schema::detail::seedSalesPrefixes(db);
    EXPECT_EQ(sales::proposeNumber("SalesCash").prefix, "SC/");
    EXPECT_EQ(sales::proposeNumber("SalesCredit").prefix, "K-");
    EXPECT_EQ(sales::proposeNumber("PettySales").prefix, "PS/");
    EXPECT_EQ(sales::proposeNumber("Sales").prefix, "");
}

// 4. Places of supply from the current list: Odisha, the new codes, exports
// abroad, never "00-Other"; an older list is brought up to date by the upkeep.
TEST_P(Gstr1FilingTest, PlacesOfSupplyTheToolAccepts)
{
    auto state = [&](int id) { return db::toText(db.scalar("SELECT State FROM tblStates WHERE StateId = ?", {id})); };
    EXPECT_EQ(state(21), "Odisha");
    EXPECT_EQ(state(36), "Telangana");
    EXPECT_EQ(state(37), "Andhra Pradesh");
    EXPECT_EQ(state(38), "Ladakh");
    EXPECT_EQ(state(96), "Foreign Country");
    EXPECT_EQ(state(97), "Other Territory");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates WHERE StateId = 0").toInt(), 0);

    db.exec("UPDATE tblLedger SET StateID = 21 WHERE LID = ?", {kKarnatakaBuyer});
    bill("Sales", QDate(2025, 5, 5), kKarnatakaBuyer, 21, {{.qty = 10, .igst = true}});
    bill("Sales", QDate(2025, 5, 6), kKarnatakaFirm, 36, {{.qty = 10, .igst = true}});
    bill("Sales", QDate(2025, 5, 7), kForeignBuyer, 96, {{.qty = 5, .igst = true}}, "Export With pay");
    note(1, QDate(2025, 5, 20), kForeignBuyer, 96, "GSTR1 B2CS", {{.qty = 1, .igst = true}}, "Export With pay");
    // An older bill whose party stood in state 0.
    const qint64 old = bill("Sales", QDate(2025, 5, 8), kGeneral, 32, {{.qty = 1}});
    db.exec("INSERT INTO tblStates (StateId, StateCode, State, StateType) VALUES (0, '00', 'Other', 'STATE')");
    db.exec("UPDATE tblSales SET StateID = 0 WHERE InvId = ?", {old});

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(section(all, "b2cs").text(0, 1), "21-Odisha");
    EXPECT_EQ(section(all, "b2b,sez,de").text(0, 5), "36-Telangana");
    EXPECT_EQ(lines(section(all, "cdnur")), QStringList({"EXPWP|CN1|20-May-2025|C|96-Foreign Country|112.00||12.00|100.00|0.00"}));
    for (const Section& s : all)
        for (const QStringList& r : s.rows)
            for (const QString& cell : r) EXPECT_FALSE(cell.startsWith("00-")) << s.name.toStdString();

    // A database with the older list: Orissa, state 0 in use, the new codes
    // missing. The upkeep renames, adds, and keeps state 0 while a bill names it.
    db.exec("UPDATE tblStates SET State = 'Orissa' WHERE StateId = 21");
    db.exec("DELETE FROM tblStates WHERE StateId IN (36, 37, 38, 96, 97)");
    schema::UpkeepLongStage(db);
    EXPECT_EQ(state(21), "Odisha");
    EXPECT_EQ(state(38), "Ladakh");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates WHERE StateId = 0").toInt(), 1);
    db.exec("UPDATE tblSales SET StateID = 32 WHERE InvId = ?", {old});
    schema::UpkeepLongStage(db);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates WHERE StateId = 0").toInt(), 0);
    EXPECT_EQ(returns::placeOfSupply(26, "26", "Dadra and Nagar Haveli and Daman and Diu"),
              "26-Dadra & Nagar Haveli & Daman & Diu");
}

// 5. The walk-in customer buys locally: its state is the company's, a ledger
// without a state takes the company's state in the bill, the bill is intra-state.
TEST_P(Gstr1FilingTest, TheWalkInCustomerIsLocal)
{
    EXPECT_EQ(db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = 100")), "<GENERAL CUSTOMER>");
    db.exec("UPDATE tblLedger SET StateID = NULL WHERE LID = 100");
    EXPECT_EQ(sales::ledgerTaxRow(100)->stateId, 32);
    // The upkeep gives it the company's state.
    schema::UpkeepOptions o;
    o.stateCode = 32;
    schema::UpkeepLongStage(db, o);
    EXPECT_EQ(db::toInt(db.scalar("SELECT StateID FROM tblLedger WHERE LID = 100")), 32);

    const qint64 id = bill("Sales", QDate(2025, 5, 5), kGeneral, sales::ledgerTaxRow(100)->stateId, {{.qty = 10}});
    EXPECT_EQ(db::toText(db.scalar("SELECT GSTType FROM tblSales WHERE InvId = ?", {id})), "GSTR1 B2CS");
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(lines(section(w->shownSections(), "b2cs")), QStringList({"OE|32-Kerala||12.00|1000.00|0.00|"}));
    EXPECT_EQ(lines(section(w->shownSections(), "hsn(b2c)")),
              QStringList({"30049099|30049099|OTH-OTHERS|10.00|1120.00|12.00|1000.00|0.00|60.00|60.00|0.00"}));
}

// 6. Units only from the official list, vials as numbers, in every hsn table.
TEST_P(Gstr1FilingTest, UnitsFromTheOfficialList)
{
    bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32, {{.item = 4, .qty = 10, .rate = 50, .gst = 5}});
    bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 4, .qty = 3, .rate = 50, .gst = 5}, {.item = 3, .qty = 5, .rate = 40, .gst = 0}});
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    QStringList units;
    for (const char* sheet : {"hsn(b2b)", "hsn(b2c)"})
        for (const QString& r : sheetRows(book, sheet, 3)) units << r.section('|', 2, 2);
    EXPECT_EQ(units, QStringList({"NOS-NUMBERS", "KGS-KILOGRAMS", "NOS-NUMBERS"}));
    for (const QString& u : units) EXPECT_TRUE(returns::officialUqcCodes().contains(u)) << u.toStdString();
}

// 7. Nil-rated lines go to exemp, not to b2b or b2cs at 0 %; SEZ and export
// supplies without payment carry the goods' rate.
TEST_P(Gstr1FilingTest, NilRatedAndZeroRatedSupplies)
{
    bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32, {{.qty = 10}, {.item = 3, .qty = 10, .rate = 40, .gst = 0}});
    bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 3, .qty = 5, .rate = 40, .gst = 0}});
    bill("Sales", QDate(2025, 5, 7), kKarnatakaBuyer, 29, {{.item = 3, .qty = 2, .rate = 40, .gst = 0}});
    bill("Sales", QDate(2025, 5, 8), kZoneFirm, 32, {{.item = 4, .qty = 10, .rate = 50, .gst = 0}}, "Special Economic Zone");
    bill("Sales", QDate(2025, 5, 9), kForeignBuyer, 96, {{.qty = 5, .gst = 0}}, "Export Withpout Pay");
    note(1, QDate(2025, 5, 20), kGeneral, 32, "GSTR1 B2CS", {{.item = 3, .qty = 1, .rate = 40, .gst = 0}});

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(lines(section(all, "b2b,sez,de")),
              QStringList({"32AAACR5055K1ZG|RAVI MEDICALS|1|05-May-2025|1520.00|32-Kerala|N||Regular B2B||12.00|1000.00|0.00",
                           "32AAACZ9999K1ZA|ZONE EXPORTS|4|08-May-2025|500.00|32-Kerala|N||SEZ supplies without payment||5.00|500.00|0.00"}));
    EXPECT_TRUE(section(all, "b2cs").rows.isEmpty());
    EXPECT_EQ(lines(section(all, "exp")), QStringList({"WOPAY|5|09-May-2025|500.00|INCOK4|SB09|09-May-2025|12.00|500.00|0.00"}));
    EXPECT_EQ(lines(section(all, "exemp")),
              QStringList({"Intra-State supplies to registered persons|400.00|0.00|0.00",
                           "Inter-State supplies to unregistered persons|80.00|0.00|0.00",
                           "Intra-State supplies to unregistered persons|160.00|0.00|0.00"}));

    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(sheetRows(book, "exemp", 4).size(), 3);
    EXPECT_EQ(book.text(1, 1), "Summary For Nil rated, exempted and non GST outward supplies (8)");
    EXPECT_EQ(book.text(2, 2), "Total Nil Rated Supplies");
    EXPECT_DOUBLE_EQ(book.value(3, 2).toDouble(), 640.0);
}

// 8. Only bills in the GST tax mode: a VAT bill of June 2017 is no supply of the return.
TEST_P(Gstr1FilingTest, OnlyGstBills)
{
    bill("Sales", QDate(2025, 5, 5), kGeneral, 32, {{.qty = 10}}, "Regular Sales", "", sales::TaxMode::VAT);
    bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.qty = 2}});
    EXPECT_EQ(db::toText(db.scalar("SELECT TaxType FROM tblSales WHERE InvId = 1")), "VAT");
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(lines(section(all, "b2cs")), QStringList({"OE|32-Kerala||12.00|200.00|0.00|"}));
    EXPECT_EQ(lines(section(all, "hsn(b2c)")),
              QStringList({"30049099|30049099|OTH-OTHERS|2.00|224.00|12.00|200.00|0.00|12.00|12.00|0.00"}));
    EXPECT_EQ(lines(section(all, "docs")), QStringList({"Invoices for outward supply|2|2|1|"}));
}

// 9. Rows 1 to 3 of each sheet: the template's captions.
TEST_P(Gstr1FilingTest, TheTemplatesCaptions)
{
    bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32, {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}});
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    ASSERT_TRUE(book.selectSheet("b2b,sez,de"));
    EXPECT_EQ(book.text(1, 1), "Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)");
    EXPECT_EQ(book.text(2, 13), "Total Cess");
    EXPECT_DOUBLE_EQ(book.value(3, 13).toDouble(), 115.2);
    for (const QString& sheet : book.sheetNames()) {
        ASSERT_TRUE(book.selectSheet(sheet));
        EXPECT_TRUE(book.text(1, 1).startsWith("Summary")) << sheet.toStdString();
        for (int c = 1; c <= 13; ++c) {
            EXPECT_FALSE(book.text(2, c).startsWith("Total Total")) << sheet.toStdString();
            EXPECT_NE(book.text(2, c), "Total Cess Amount") << sheet.toStdString();
        }
    }
    ASSERT_TRUE(book.selectSheet("hsn(b2b)"));
    EXPECT_EQ(book.text(1, 1), "Summary For HSN(12)");
    EXPECT_EQ(book.text(2, 5), "Total Value");
    ASSERT_TRUE(book.selectSheet("docs"));
    EXPECT_EQ(book.text(2, 4), "Total Number");
    EXPECT_EQ(book.text(2, 5), "Total Cancelled");
}

// The month of the acceptance: every kind of supply at once. Per table the
// tax the tool works out is the tax on the bills; the tables add up to the
// register; each bill is in one table.
TEST_P(Gstr1FilingTest, AMonthAsTheToolReadsIt)
{
    const QDate d(2025, 5, 5);
    bill("Sales", d, kLocalFirm, 32, {{.qty = 10}, {.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}, {.item = 3, .qty = 5, .rate = 50, .gst = 0}});
    bill("Sales", d, kKarnatakaFirm, 29, {{.qty = 10, .free = 2, .igst = true}});
    bill("Sales", d, kKarnatakaBuyer, 29, {{.qty = 1000, .igst = true}});          // 1,12,000.00: b2cl
    bill("Sales", d, kKarnatakaBuyer, 29, {{.qty = 890, .igst = true}});           // 99,680.00: b2cs
    bill("SalesCash", d, kGeneral, 32, {{.qty = 10, .free = 2}, {.item = 2, .qty = 6, .rate = 40, .gst = 28, .cess = 12}, {.item = 3, .qty = 4, .rate = 50, .gst = 0}}, "Regular Sales", "SC/");
    bill("Sales", d, kZoneFirm, 32, {{.item = 4, .qty = 10, .rate = 50, .gst = 0}}, "Special Economic Zone");
    bill("Sales", d, kZoneFirm, 32, {{.item = 4, .qty = 10, .rate = 50, .gst = 5, .igst = true}}, "Special Economic Zone");
    bill("Sales", d, kForeignBuyer, 96, {{.qty = 5, .gst = 0}}, "Export Withpout Pay");
    bill("Sales", d, kForeignBuyer, 96, {{.qty = 5, .igst = true}}, "Export With pay");
    const qint64 cancelled = bill("Sales", d, kGeneral, 32, {{.qty = 7}});
    ASSERT_TRUE(sales::DeleteEntry(db, cancelled, true));
    bill("Estimate", d, kGeneral, 32, {{.qty = 9}});
    note(1, QDate(2025, 5, 20), kLocalFirm, 32, "GSTR1 B2B", {{.qty = 1}});
    note(2, QDate(2025, 5, 21), kGeneral, 32, "GSTR1 B2CS", {{.qty = 1}});

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompts->texts(), QStringList());
    const QVector<Section> all = w->shownSections();

    // The tax on the bills, by table, from the register.
    const QString dp = db.dialect().dateParam();
    const QString gst = "COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0)";
    const QString lines_ = " FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
                           "LEFT JOIN tblItemMaster i ON i.ItemID = si.ItemId WHERE s.InvDate BETWEEN " + dp +
                           " AND " + dp + " AND COALESCE(s.Cancelled, 0) = 0 AND s.VchType <> 'Estimate'";
    auto taxOf = [&](const QString& where) { return paise("SELECT SUM(" + gst + ")" + lines_ + " AND " + where, {from, to}); };
    const QString notes = " FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID WHERE s.VchType = 'Sales Return'";
    auto noteTax = [&](const QString& where) { return paise("SELECT SUM(" + gst + ")" + notes + " AND " + where); };

    struct Table { const char* name; qint64 tax; std::function<bool(const Section&, int)> take; };
    const std::vector<Table> tables = {
        // The tool charges no tax on SEZ supplies without payment.
        {"b2b,sez,de", taxOf("s.GSTType = 'GSTR1 B2B'"),
         [](const Section& s, int r) { return s.text(r, 8) != "SEZ supplies without payment"; }},
        {"b2cl", taxOf("s.GSTType = 'GSTR1 B2CL' AND s.BillType NOT LIKE 'Export%'"), {}},
        {"b2cs", taxOf("s.GSTType = 'GSTR1 B2CS' AND s.BillType NOT LIKE 'Export%'") - noteTax("s.GSTType = 'GSTR1 B2CS'"), {}},
        {"cdnr", noteTax("s.GSTType = 'GSTR1 B2B'"), {}},
        // The tool charges no tax on supplies without payment.
        {"exp", taxOf("s.BillType LIKE 'Export%'"), [](const Section& s, int r) { return s.text(r, 0) == "WPAY"; }},
    };
    for (const Table& t : tables) {
        const Section& s = section(all, t.name);
        std::function<bool(int)> take;
        if (t.take) take = [&](int r) { return t.take(s, r); };
        const RateCheck c = workedOut(s, "Rate", "Taxable Value", take);
        EXPECT_LE(std::llabs(c.worked - t.tax), std::max(1, c.rows)) << t.name << ": " << c.worked << " against " << t.tax;
    }
    // The SEZ supply without payment at the goods' 5 %: the tool charges it nothing.
    const Section& b2b = section(all, "b2b,sez,de");
    int sezWop = 0;
    for (int r = 0; r < b2b.rows.size(); ++r)
        if (b2b.text(r, 8) == "SEZ supplies without payment") {
            ++sezWop;
            EXPECT_EQ(b2b.text(r, 10), "5.00");
        }
    EXPECT_EQ(sezWop, 1);
    // hsn rows carry their tax: taxable × rate = tax within a paisa per row,
    // but for the zero-rated supplies without payment, which stand at the
    // goods' rate (as in b2b and exp) and bear no tax.
    QMap<QString, qint64> untaxed;   // "table|HSN code" -> taxable value of such supplies
    for (const db::Row& r : db.rows("SELECT s.GSTType, i.HSNCODE, SUM(si.iTaxableAmt)" + lines_ +
                                        " AND (s.BillType LIKE 'Export%' OR s.BillType = 'Special Economic Zone') AND " +
                                        gst + " = 0 GROUP BY s.GSTType, i.HSNCODE",
                                    {from, to}))
        untaxed[(db::toText(r[0]) == "GSTR1 B2B" ? QString("hsn(b2b)") : QString("hsn(b2c)")) + "|" + db::toText(r[1])] +=
            returns::toPaise(db::toDouble(r[2]));
    EXPECT_EQ(untaxed.size(), 2);
    for (const char* name : {"hsn(b2b)", "hsn(b2c)"}) {
        const Section& h = section(all, name);
        for (int r = 0; r < h.rows.size(); ++r) {
            const qint64 tax = returns::textPaise(h.text(r, 7)) + returns::textPaise(h.text(r, 8)) + returns::textPaise(h.text(r, 9));
            const qint64 taxed = returns::textPaise(h.text(r, 6)) - untaxed.value(QString(name) + "|" + h.text(r, 0));
            const qint64 worked = std::llround(double(taxed) * double(returns::textPaise(h.text(r, 5))) / 10000.0);
            EXPECT_LE(std::llabs(worked - tax), 1) << name << " row " << r;
        }
    }

    // The tables add up to the register: the value taxed, less the notes.
    auto total = [&](const QString& name, const QString& heading) {
        const Section& s = section(all, name);
        qint64 sum = 0;
        for (int r = 0; r < s.rows.size(); ++r) sum += returns::textPaise(s.text(r, s.columnOf(heading)));
        return sum;
    };
    const qint64 taxedValue = paise("SELECT SUM(si.iTaxableAmt * (si.Qty + COALESCE(si.Free, 0)) / si.Qty)" + lines_, {from, to}) -
                              paise("SELECT SUM(si.ItaxableAmt)" + notes);
    EXPECT_EQ(total("b2b,sez,de", "Taxable Value") + total("b2cl", "Taxable Value") + total("b2cs", "Taxable Value") +
                  total("exp", "Taxable Value") + total("exemp", "Nil Rated Supplies") - total("cdnr", "Taxable Value") -
                  total("cdnur", "Taxable Value"),
              taxedValue);
    EXPECT_EQ(total("hsn(b2b)", "Taxable Value") + total("hsn(b2c)", "Taxable Value"), taxedValue);
    EXPECT_EQ(total("hsn(b2b)", "Cess Amount") + total("hsn(b2c)", "Cess Amount"),
              paise("SELECT SUM(si.Icessamt)" + lines_, {from, to}));

    // Each bill in one table; no number twice; no place "00-"; only official units.
    QMap<QString, QString> tableOf;
    for (const char* name : {"b2b,sez,de", "b2cl", "exp"}) {
        const Section& s = section(all, name);
        const int no = s.columnOf("Invoice Number");
        QSet<QString> seen;
        for (int r = 0; r < s.rows.size(); ++r) seen.insert(s.text(r, no));
        for (const QString& n : seen) {
            EXPECT_FALSE(tableOf.contains(n)) << n.toStdString() << " in " << name << " and " << tableOf.value(n).toStdString();
            tableOf[n] = name;
        }
    }
    EXPECT_EQ(tableOf.size(), 7);
    for (const char* name : {"hsn(b2b)", "hsn(b2c)"})
        for (const QStringList& r : section(all, name).rows) EXPECT_TRUE(returns::officialUqcCodes().contains(r.value(2)));
    EXPECT_TRUE(returns::Gstr1::duplicateInvoices(db, from, to).isEmpty());

    // The workbook reads back as shown.
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(book.sheetNames(), QStringList({"b2b,sez,de", "b2cl", "b2cs", "cdnr", "exp", "exemp", "hsn(b2b)", "hsn(b2c)", "docs"}));
    EXPECT_EQ(sheetRows(book, "b2cl", 8).size(), 1);
    EXPECT_EQ(sheetRows(book, "b2cl", 8).value(0).section('|', 5, 6), "12.00|100000.00");
}

VARNOK_DB_TEST(Gstr1FilingTest);
