// The GSTR-2 tables of a month: where each bill, voucher and return goes, and
// that together they agree with the purchase register to the paisa.
#include "Gstr2Fixture.h"

using returns::Section;

// Runs the whole month once and pins three things: which sections come back, how wide they are,
// and the exact rows of the purchase sections. It then adds those rows up against the tables they
// came from. The expected rows depend on what fillMonth() saves, so a change there has to be
// matched here.
TEST_P(Gstr2Test, InwardSuppliesOfTheMonth)
{
    fillMonth();
    const QVector<Section> all = run(request());

    QStringList names;
    for (const Section& s : all) names << s.name;
    // The comparison covers order as well as names. Sections without rows are still returned: cdnr
    // and cdnur are listed here and found empty further down.
    EXPECT_EQ(names, QStringList({"b2b", "b2bur", "imps", "impg", "cdnr", "cdnur", "at", "atadj", "exemp", "itcr",
                                  "hsnsum", "master"}));
    // The row checks below compare joined cells, so these counts must equal the cells in each
    // expected row, for example 18 for a b2b row.
    EXPECT_EQ(section(all, "b2b").columnCount(), 18);
    EXPECT_EQ(section(all, "b2bur").columnCount(), 17);
    EXPECT_EQ(section(all, "impg").columnCount(), 13);
    EXPECT_EQ(section(all, "cdnr").columnCount(), 21);
    EXPECT_EQ(section(all, "cdnur").columnCount(), 13);
    EXPECT_EQ(section(all, "hsnsum").columnCount(), 11);

    // P1 at two rates, each row with the whole bill; the journal voucher after the bills.
    EXPECT_EQ(lines(section(all, "b2b")),
              QStringList({"32AAACS1234A1Z5|P1|05-Aug-2024|1128.00|32-Kerala|N|Regular|5.00|400.00|0.00|10.00|10.00|"
                           "0.00|Inputs|0.00|10.00|10.00|0.00",
                           "32AAACS1234A1Z5|P1|05-Aug-2024|1128.00|32-Kerala|N|Regular|18.00|600.00|0.00|54.00|54.00|"
                           "0.00|Inputs|0.00|54.00|54.00|0.00",
                           "32AAACS1234A1Z5|J1|12-Aug-2024|295.00|32-Kerala|N|Regular|18.00|250.00|0.00|22.50|22.50|"
                           "0.00|INPUTS|0.00|22.50|22.50|0.00"}));
    // Unregistered suppliers by name; a NULL GSTIN is unregistered too. An
    // unregistered supplier charges no GST: his bill takes no credit, whether
    // saved with an empty GSTIN or without any.
    EXPECT_EQ(lines(section(all, "b2bur")),
              QStringList({"ANIL AGENCIES|P2|06-Aug-2024|112.00|32-Kerala|Intra State|12.00|100.00|0.00|6.00|6.00|"
                           "0.00|Ineligible|0.00|0.00|0.00|0.00",
                           "ANIL AGENCIES|P3|07-Aug-2024|112.00|29-Karnataka|Inter State|12.00|100.00|12.00|0.00|"
                           "0.00|0.00|Ineligible|0.00|0.00|0.00|0.00",
                           "ANIL AGENCIES|P4|08-Aug-2024|210.00|32-Kerala|Intra State|5.00|200.00|0.00|5.00|5.00|"
                           "0.00|Ineligible|0.00|0.00|0.00|0.00"}));
    // The SEZ bill is in impg alone, its bill of entry the bill's number and date.
    EXPECT_EQ(lines(section(all, "impg")),
              QStringList({"|P5|09-Aug-2024|1000.00|Received from SEZ|33AAACZ9999A1Z5|0.00|1000.00|0.00|0.00|Inputs|0.00|0.00"}));
    // Only bills and vouchers ticked: no notes.
    EXPECT_TRUE(section(all, "cdnr").rows.isEmpty());
    EXPECT_TRUE(section(all, "cdnur").rows.isEmpty());

    // Every document in one section: the taxable values agree with the register.
    const qint64 shown = total(section(all, "b2b"), "Taxable Value") + total(section(all, "b2bur"), "Taxable Value") +
                         total(section(all, "impg"), "Taxable Value*");
    // Neither sum filters by date or kind, so the check holds only while every uncancelled bill
    // and every voucher saved by the fixture lies in the month and is ticked. Here that is 2400 of
    // bill lines plus 250 for J1, against 1250 in b2b, 400 in b2bur and 1000 in impg. From this
    // line on, the local number hides the lines() helper.
    const double lines = db.scalar("SELECT SUM(pi.itaxableamt) FROM tblPurchaseItem pi JOIN tblPurchase p "
                                   "ON p.InvId = pi.InvID WHERE COALESCE(p.Cancelled, 0) = 0").toDouble();
    const double vouchers = db.scalar("SELECT SUM(amount) FROM tblNotes").toDouble();
    EXPECT_EQ(shown, returns::toPaise(lines + vouchers));
}

// Adds documents at the edges of the routing to the filled month, then ticks one kind at a time. A
// row from a kind that is not ticked, or in the wrong section, changes a count or a list.
TEST_P(Gstr2Test, KindsDecideWhatIsRead)
{
    fillMonth();
    voucher(2, "Payment", QDate(2024, 8, 13), "B2BUR (B2B Unregd)", gstin, 5, 100);     // a GSTIN: nowhere
    voucher(3, "Payment", QDate(2024, 8, 14), "B2B", QVariant(), 5, 100);              // no GSTIN: b2bur
    voucher(4, "Payment", QDate(2024, 9, 1), "B2B", gstin, 5, 100);                    // after the period
    // The empty GSTIN alone would make this an unregistered purchase, so the test needs b2bur to
    // stay at three rows below. The tax is all integrated although the state is 32: 18% of 500 is
    // 90, giving 590.
    bill(7, QDate(2024, 8, 15), kLocal, 32, QString(""), {{18, 500, 1, 1, kItem, true}}, "Import");   // impg only

    const QVector<Section> bills = run(request({"Purchase"}));
    // Two rows are the two rates of P1; the journal voucher J1 is gone because only purchases are
    // ticked.
    EXPECT_EQ(section(bills, "b2b").rows.size(), 2);
    EXPECT_EQ(section(bills, "b2bur").rows.size(), 3);
    EXPECT_EQ(lines(section(bills, "impg")),
              QStringList({"|P5|09-Aug-2024|1000.00|Received from SEZ|33AAACZ9999A1Z5|0.00|1000.00|0.00|0.00|Inputs|0.00|0.00",
                           "|P7|15-Aug-2024|590.00|Imports||18.00|500.00|90.00|0.00|Inputs|90.00|0.00"}));

    // Of the three payments only J3 may appear, so this one run covers both the mismatched J2 and
    // the late J4.
    const QVector<Section> payments = run(request({"Payment"}));
    EXPECT_TRUE(section(payments, "b2b").rows.isEmpty());
    EXPECT_EQ(lines(section(payments, "b2bur")),
              QStringList({"CHEM DISTRIBUTORS|J3|14-Aug-2024|105.00|32-Kerala|Intra State|5.00|100.00|0.00|2.50|2.50|"
                           "0.00|INPUTS|0.00|2.50|2.50|0.00"}));
    EXPECT_TRUE(section(payments, "impg").rows.isEmpty());

    const QVector<Section> returnsOnly = run(request({"Purchase Return"}));
    // The section name is streamed so that a failure inside the loop tells which one had rows.
    for (const char* s : {"b2b", "b2bur", "impg"}) EXPECT_TRUE(section(returnsOnly, s).rows.isEmpty()) << s;
}

TEST_P(Gstr2Test, HsnSummaryTakesOffReturns)
{
    bill(1, QDate(2024, 8, 5), kSupplier, 32, gstin, {{5, 1000, 10, 10}});   // 10 packs of 10
    // Five loose units come off the 100 bought, leaving 95, and the taxable value falls from 1000
    // to 950. At 5% that is 47.50 of tax, split 23.75 and 23.75, for a total of 997.50.
    purchaseReturn(1, QDate(2024, 8, 20), gstin, "GSTR1 B2B", {5, 50, 5}, "2024-08-05");
    // A voucher has no item, so its row has a blank code and counts as a quantity of 1.
    voucher(1, "Journal", QDate(2024, 8, 12), "B2B", gstin, 18, 250);
    bill(2, QDate(2024, 8, 6), kSupplier, 32, gstin, {{12, 100, 0, 1, kItem2}});   // no quantity: left out

    const QVector<Section> all = run(request({"Purchase", "Purchase Return", "Journal"}));
    const Section& h = section(all, "hsnsum");
    EXPECT_EQ(lines(h), QStringList({"||NOS-NUMBERS|1.00|295.00|18.00|250.00|0.00|22.50|22.50|0.00",
                                     "3004|3004|OTH-OTHERS|95.00|997.50|5.00|950.00|0.00|23.75|23.75|0.00"}));
    // The quantity filter mirrors the summary, which skips the second bill; without it the 100 of
    // that bill would break the agreement. The sum is 1000 - 50 + 250 = 1200.
    const double bought = db.scalar("SELECT SUM(itaxableamt) FROM tblPurchaseItem WHERE Qty > 0").toDouble();
    const double returned = db.scalar("SELECT SUM(ItaxableAmt) FROM tblStockJournalDetail").toDouble();
    const double vouchers = db.scalar("SELECT SUM(amount) FROM tblNotes").toDouble();
    EXPECT_EQ(total(h, "Taxable Value"), returns::toPaise(bought - returned + vouchers));

    // Purchases alone: the return is not taken off.
    EXPECT_EQ(lines(section(run(request({"Purchase"})), "hsnsum")),
              QStringList({"3004|3004|OTH-OTHERS|100.00|1050.00|5.00|1000.00|0.00|25.00|25.00|0.00"}));
}

// The five returns share one line of 50 at 5%, which makes 52.50, so the rows differ only by
// party, dates and type. The pre-GST flag follows the date of the original bill, not of the
// return: 30 June 2017 gives Y and 1 July 2017, when GST began, gives N.
TEST_P(Gstr2Test, ReturnNotesAndPreGst)
{
    const Line l{5, 50, 1};
    purchaseReturn(1, QDate(2024, 8, 20), gstin, "GSTR1 B2B", l, "2017-06-30");
    purchaseReturn(2, QDate(2024, 8, 21), gstin, "GSTR1 B2B", l, "2017-07-01");
    purchaseReturn(3, QDate(2024, 8, 22), QString(""), "GSTR1 B2CS", l, "2017-06-30");
    purchaseReturn(4, QDate(2024, 8, 23), QVariant(), "GSTR1 B2CS", l, "2017-07-01");
    // The export type outweighs the GSTIN: the note goes to cdnur as EXP, not to cdnr.
    purchaseReturn(5, QDate(2024, 8, 24), gstin, "GSTR1 B2B", l, "2024-08-01", "Export With pay");

    const QVector<Section> all = run(request({"Purchase Return"}));
    EXPECT_EQ(lines(section(all, "cdnr")),
              QStringList({"32AAACS1234A1Z5|R1|20-Aug-2024|P1|30-Jun-2017|Y|C|Purchase Return|Intra State|52.50|"
                           "5.00|50.00|0.00|1.25|1.25|0.00|Inputs|0.00|1.25|1.25|0.00",
                           "32AAACS1234A1Z5|R2|21-Aug-2024|P2|01-Jul-2017|N|C|Purchase Return|Intra State|52.50|"
                           "5.00|50.00|0.00|1.25|1.25|0.00|Inputs|0.00|1.25|1.25|0.00"}));
    EXPECT_EQ(lines(section(all, "cdnur")),
              QStringList({"B2CL|R3|22-Aug-2024|C|P3|30-Jun-2017|Purchase Return|32-Kerala|52.50|5.00|50.00|0.00|Y",
                           "B2CL|R4|23-Aug-2024|C|P4|01-Jul-2017|Purchase Return|32-Kerala|52.50|5.00|50.00|0.00|N",
                           "EXP|R5|24-Aug-2024|C|P5|01-Aug-2024|Purchase Return|32-Kerala|52.50|5.00|50.00|0.00|N"}));

    // The notes are in the database this time, so empty sections prove that the ticked kinds keep
    // them out.
    const QVector<Section> bills = run(request({"Purchase"}));
    EXPECT_TRUE(section(bills, "cdnr").rows.isEmpty());
    EXPECT_TRUE(section(bills, "cdnur").rows.isEmpty());
}

TEST_P(Gstr2Test, AFailingSectionNamesItsError)
{
    fillMonth();
    // Only the HSN summary reads the item master.
    db.exec("ALTER TABLE tblItemMaster RENAME COLUMN HSNCODE TO HSNCODE2");
    try {
        run(request());
        // Without this a run that throws nothing would pass, since the checks sit in the handler.
        ADD_FAILURE() << "no error";
    } catch (const returns::SectionError& e) {
        // The section must be the one whose query broke, not merely the first or last one run. The
        // message is only required to be present; its wording is left open.
        EXPECT_EQ(e.section(), "hsnsum");
        EXPECT_FALSE(e.text().isEmpty());
    }
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with parameters.
VARNOK_DB_TEST(Gstr2Test);
