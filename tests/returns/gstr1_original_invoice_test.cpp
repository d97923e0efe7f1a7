// GSTR-1 from what the documents stored: a note's table follows its original
// invoice whatever the note's bill boxes say; a bill or note stored at state 0
// takes the state of its party's GSTIN, and the IGST bills that still cannot
// be placed are listed; an HSN row's rate holds only what was taxed at it.
#include "Gstr1Fixture.h"

#include <cmath>

using namespace returns;

namespace {

class Gstr1OriginalInvoiceTest : public Gstr1Test {
protected:
    // The rows of a section whose text column `heading` reads `value`.
    static QVector<int> rowsWhere(const Section& s, const QString& heading, const QString& value)
    {
        QVector<int> out;
        for (int r = 0; r < s.rows.size(); ++r)
            if (s.text(r, s.columnOf(heading)) == value) out << r;
        return out;
    }
    // Note `note` takes its goods back from bill `bill`: its number on the
    // note, the bill on each line.
    void returnsBill(qint64 note, qint64 bill)
    {
        db.exec("UPDATE tblStockJournal SET RetInvNo = ? WHERE VchID = ?", {"S" + QString::number(bill), note});
        db.exec("UPDATE tblStockJournalDetail SET RetInvID = ? WHERE VchID = ?", {bill, note});
    }
    static double figure(const Section& s, int row, const QString& heading)
    {
        return double(textPaise(s.text(row, s.columnOf(heading)))) / 100.0;
    }
};

} // namespace

// Bill S13 of 2,50,000.01 to an unregistered Karnataka buyer in August 2024 is
// B2CL; bill S14 of 2,50,000.00 in July 2024 was B2CS under the limit of
// then. Their notes leave the bill boxes at 0 and the note's own date, or
// give the bill's amount with the note's date: the first goes to cdnur B2CL,
// the second takes its value off the b2cs row, each at the tax it carries.
TEST_P(Gstr1OriginalInvoiceTest, NoteTableFollowsTheOriginalInvoice)
{
    bill(13, QDate(2024, 8, 6), kWalkIn, 29, "GSTR1 B2CL", {{18, 211864.41, true}}, "Regular Sales", 0, "Sales",
         250000.01);
    bill(14, QDate(2024, 7, 15), kWalkIn, 29, "GSTR1 B2CS", {{12, 223214.29, true}}, "Regular Sales", 0, "Sales",
         250000.00);
    note(11, QDate(2024, 8, 20), kWalkIn, 29, "", "GSTR1 B2CS", {{18, 21186.44, true, 0, kItem, 1}}, "Regular Sales",
         0, "20/Aug/24");
    note(12, QDate(2024, 8, 21), kWalkIn, 29, "", "GSTR1 B2CL", {{12, 1000, true, 0, kItem, 1}}, "Regular Sales",
         250000, "21/Aug/24");
    returnsBill(11, 13);
    returnsBill(12, 14);
    const QVector<Section> all = run(request());

    const Section& cdnur = section(all, "cdnur");
    ASSERT_EQ(rowsWhere(cdnur, "Note Number", "R11").size(), 1) << lines(cdnur).join('\n').toStdString();
    const int r = rowsWhere(cdnur, "Note Number", "R11").front();
    EXPECT_EQ(cdnur.text(r, cdnur.columnOf("UR Type")), "B2CL");
    EXPECT_EQ(cdnur.text(r, cdnur.columnOf("Place Of Supply")), "29-Karnataka");
    // The tool's check: taxable value × rate is the note's tax.
    EXPECT_NEAR(figure(cdnur, r, "Taxable Value") * figure(cdnur, r, "Rate") / 100, 3813.56, 0.005);
    EXPECT_TRUE(rowsWhere(cdnur, "Note Number", "R12").isEmpty()) << lines(cdnur).join('\n').toStdString();

    const Section& b2cs = section(all, "b2cs");
    EXPECT_EQ(lines(b2cs), QStringList{"OE|29-Karnataka||12.00|-1000.00|0.00|"});
    EXPECT_EQ(lines(section(all, "b2cl")).size(), 1);
}

// An upgraded company's parties stored at state 0: a registered Telangana
// buyer's IGST bill and note are placed by the GSTIN (36), not at the
// company's Kerala; an unregistered buyer's IGST bill cannot be placed and is
// listed for the window to tell.
TEST_P(Gstr1OriginalInvoiceTest, StateZeroTakesTheGstinsState)
{
    const QString telangana = "36AAACR1234A1Z5";
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Fax, StateID) VALUES (310, 'TS', 'TS PHARMA', "
            "'CUSTOMER', ?, 0)",
            {telangana});
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Fax, StateID) VALUES (311, 'KA', 'KA WALKIN', "
            "'CUSTOMER', '', 0)");
    bill(21, QDate(2024, 8, 6), 310, 0, "GSTR1 B2B", {{12, 8135, true}});
    bill(22, QDate(2024, 8, 7), 311, 0, "GSTR1 B2CS", {{18, 84745.76, true}});
    bill(23, QDate(2024, 8, 8), 311, 0, "GSTR1 B2CS", {{5, 100}});   // in-state tax: the company's state is right
    note(21, QDate(2024, 8, 20), 310, 0, telangana, "GSTR1 B2B", {{12, 100, true, 0, kItem, 1}});
    returnsBill(21, 21);
    Gstr1 g(db, request());
    const QVector<Section> all = g.sections();
    const Section& b2b = section(all, "b2b,sez,de");
    ASSERT_EQ(b2b.rows.size(), 1);
    EXPECT_EQ(b2b.text(0, b2b.columnOf("Place Of Supply")), "36-Telangana");
    EXPECT_EQ(b2b.text(0, b2b.columnOf("GSTIN/UIN of Recipient")), telangana);
    const Section& cdnr = section(all, "cdnr");
    ASSERT_EQ(cdnr.rows.size(), 1);
    EXPECT_EQ(cdnr.text(0, cdnr.columnOf("Place Of Supply")), "36-Telangana");
    EXPECT_EQ(g.unplacedBills(), QStringList{"Sales S22 of 07-Aug-2024 (KA WALKIN)"});
    EXPECT_TRUE(Gstr1::unplacedBillsText(g.unplacedBills()).contains("Sales S22 of 07-Aug-2024 (KA WALKIN)"));
    EXPECT_TRUE(Gstr1::unplacedBillsText({}).isEmpty());
}

// One HSN and rate: a bill taxed at 12 % and one that names 12 % but charged
// no tax. The 12 % row holds only the taxed supply, so that its taxable value
// × rate is its tax; the untaxed supply is a row at rate 0.
TEST_P(Gstr1OriginalInvoiceTest, HsnRowHoldsOnlyWhatWasTaxedAtItsRate)
{
    bill(31, QDate(2024, 8, 6), kWalkIn, 32, "GSTR1 B2CS", {{12, 4550}});
    bill(32, QDate(2024, 8, 7), kWalkIn, 32, "GSTR1 B2CS", {{12, 7000}});
    db.exec("UPDATE tblSalesItem SET CGSTTaxAmt = 0, SGSTTaxAmt = 0, Amount = 7000 WHERE InvID = 32");
    db.exec("UPDATE tblSales SET BillAmt = 7000, TaxType = '<None>' WHERE InvId = 32");
    const QVector<Section> all = run(request({"Sales"}));
    const Section& hsn = section(all, "hsn");
    ASSERT_EQ(hsn.rows.size(), 2) << lines(hsn).join('\n').toStdString();
    for (int r = 0; r < hsn.rows.size(); ++r) {
        const double taxable = figure(hsn, r, "Taxable Value");
        const double tax = figure(hsn, r, "Central Tax Amount") + figure(hsn, r, "State/UT Tax Amount") +
                           figure(hsn, r, "Integrated Tax Amount");
        EXPECT_NEAR(taxable * figure(hsn, r, "Rate") / 100, tax, 0.01) << lines(hsn).join('\n').toStdString();
    }
    EXPECT_EQ(figure(hsn, rowsWhere(hsn, "Rate", "12.00").value(0, 0), "Taxable Value"), 4550);
}

VARNOK_DB_TEST(Gstr1OriginalInvoiceTest);
