// Filling the bill print record from a sales bill and from a purchase bill.

#include "core/Globals.h"
#include "core/posting/mdlAccounts.h"
#include "printing/BillFillers.h"
#include "support/DbTest.h"

#include <tuple>

using namespace printing;

// Sets the currency and name-length settings and adds one manufacturer, two items, a customer
// (8001) and a supplier (8002), which the tests refer to by these fixed ids.
class FillerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // These settings are global and the fillers read them: the currency names go into the
        // amount in words, and the name length of 43 decides where item names wrap.
        gSettings().gBlnAmountInWords = true;
        gSettings().gMajorCurrency = "Rupees";
        gSettings().gMinorCurrency = "Paise";
        gSettings().gItemNameLength = 43;
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (7, 'Cipla', 'CIP')");
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit, HSNCODE, Marketing, mnfID) "
                "VALUES (?, 'P500', 'Paracetamol 500', '10s', '3004', 'Cipla Ltd', 7)",
                {QVariant(qint64(9001))});
        // The name has 100 characters and no blank, so it can be cut only at the length limit: 43
        // + 43 + 14 gives three printed lines.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit, mnfID) "
                "VALUES (?, 'LONG', ?, 'Box', 7)",
                {QVariant(qint64(9002)), QString(43, 'A') + QString(43, 'B') + QString(14, 'C')});
        // The Fax column holds what is printed as the party's TIN number.
        db.exec("INSERT INTO tblLedger (LID, LName, GroupName, Address, Phone, Fax, DlNos) "
                "VALUES (?, 'Ravi Medicals', 'Sundry Debtors', 'Main Road', '0484 22', 'TIN9', 'DL-1')",
                {QVariant(qint64(8001))});
        // The address of a zero between blanks stands for no address. The purchase test expects it
        // to print as empty.
        db.exec("INSERT INTO tblLedger (LID, LName, GroupName, Address, Phone, Fax) "
                "VALUES (?, 'Supplier A', 'Sundry Creditors', ' 0 ', '0487 1', 'TIN2')",
                {QVariant(qint64(8002))});
    }
};

TEST_P(FillerTest, SalesBillLinesWrapAndOutstanding)
{
    // The opposite side of the posting can be any ledger already present, so the lowest id is
    // taken.
    const qint64 other = db::toInt(db.scalar("SELECT MIN(LID) FROM tblLedger"));
    {
        db::Transaction t(db);
        // Dated before the bill, this debit of 250 is the customer's previous balance.
        mdlAccounts::PostVoucher(db, "Sales", QDate(2026, 12, 1), 8001, other, "Sales", 250, 1, 0,
                                 "1", "", 0);
        t.commit();
    }

    SalesBillData b;
    b.caption = "Sales";
    b.modeOfPayment = "Credit";
    b.billDate = QDate(2026, 12, 14);
    b.vchNo = "42";
    b.partyName = "Ravi Medicals";
    b.partyLedgerId = 8001;
    // The ledger's address is expected to win over this typed one.
    b.typedAddress = "typed";
    b.billAmount = 150000.5;
    b.taxAmount = 12.06;
    SalesBillLine l1;
    l1.slNo = 1;
    l1.itemId = 9002;
    // A batch of "n" means none: Batch and ExpiryDate stay empty even though an expiry is given,
    // while BatchCode keeps the letter.
    l1.batch = "n";
    l1.expiry = QDate(2027, 5, 31);
    l1.qty = 2;
    l1.rate = 112;
    l1.cgstPer = 6;
    l1.sgstPer = 6;
    l1.cgstAmt = 12;
    l1.sgstAmt = 12;
    l1.rateIncludesTax = true;
    l1.netAmount = 224;
    l1.mrp = 112;
    SalesBillLine l2;
    l2.slNo = 2;
    l2.itemId = 9001;
    l2.batch = " B12 ";
    l2.expiry = QDate(2027, 1, 31);
    l2.qty = 1;
    l2.rate = 50;
    l2.netAmount = 50;
    b.lines = {l1, l2};

    BillPrintRecord r;
    FillSalesPrintRecord(db, b, false, r);
    // The long name takes rows 1 to 3 and the second item row 4. The rows of the record count from
    // 1.
    ASSERT_EQ(r.ItemCount, 4);
    EXPECT_EQ(r.SlNo[1], "1");
    EXPECT_EQ(r.ItemName[1], QString(43, 'A'));
    EXPECT_EQ(r.ItemName[2], QString(43, 'B'));
    EXPECT_EQ(r.ItemName[3], QString(14, 'C'));
    // The further lines of a long name carry no number (no "." in the No column).
    EXPECT_EQ(r.SlNo[2], "");
    EXPECT_EQ(r.SlNo[3], "");
    EXPECT_EQ(r.Total[2], "");
    EXPECT_EQ(r.Batch[1], "");
    EXPECT_EQ(r.ExpiryDate[1], "");
    EXPECT_EQ(r.BatchCode[1], "n");
    // The rate of 112 includes 6 + 6 percent tax, so 112 / 1.12 = 100, and two of them make the
    // 200 in GrossVal.
    EXPECT_EQ(r.Rate[1], "100.00") << "rate without tax";
    EXPECT_EQ(r.GrossVal[1], "200.00");
    EXPECT_EQ(r.TaxPer[1], "12.0");
    EXPECT_EQ(r.TYPE[1], "12SRT");
    EXPECT_EQ(r.SlNo[4], "2");
    EXPECT_EQ(r.ItemName[4], "Paracetamol 500");
    EXPECT_EQ(r.Batch[4], "B12");
    EXPECT_EQ(r.ExpiryDate[4], "01/27");
    // The item does have a manufacturer with code CIP, yet a sales bill leaves the field empty. A
    // purchase bill prints it.
    EXPECT_EQ(r.MnfCode[4], "");
    EXPECT_EQ(r.UNIT[4], "10s");
    // The second line has no tax at all, which prints as "NA" and not as a zero amount.
    EXPECT_EQ(r.TaxAmtFree[4], "NA");
    EXPECT_EQ(r.TQty, "3.00");
    // The tax total is summed from the lines, 12 + 12, and is not the bill's own taxAmount of
    // 12.06.
    EXPECT_EQ(r.TTAmt, "24.00");
    EXPECT_EQ(r.PartyAddress, "Main Road");
    EXPECT_EQ(r.PartyTinNo, "TIN9");
    EXPECT_EQ(r.CashBill, "CREDIT");
    EXPECT_EQ(r.InvDate, "14/Dec/26");
    EXPECT_EQ(r.OutstandingAmt, "Previous Balance  : 250.00\r\nCurrent Bill      : 150000.50\r\n"
                                "Total Outstanding : 150250.50");
    // This field carries the total outstanding as a bare amount: 250 + 150000.50.
    EXPECT_EQ(r.DespatchDetails, "150250.50");
    EXPECT_EQ(r.Inwords, "Rupees One Lakh Fifty Thousand and Paise Fifty Only");
    EXPECT_EQ(r.PtrTotal, "0.00");

    // A cash bill's own part is 0; the test print names every item alike.
    b.modeOfPayment = "Cash";
    // The same record is filled a second time, so nothing of the first bill may remain. The short
    // test name does not wrap, which brings the count from 4 down to 2.
    FillSalesPrintRecord(db, b, true, r);
    EXPECT_TRUE(r.OutstandingAmt.contains("Current Bill      : 0.00"));
    EXPECT_EQ(r.ItemName[1], "Test Print Item");
    EXPECT_EQ(r.ItemCount, 2);
}

// The previous balance printed on a bill is the party's booked balance as on
// the bill's date, the bill itself left out: a cheque still pending and one
// that bounced (its postings pending again) have paid nothing, as the books
// and the ledger's statement count them.
TEST_P(FillerTest, ThePreviousBalanceIsTheBookedOne)
{
    const QDate billDate(2026, 12, 14);
    // Posts one voucher in its own transaction. With `optional` at 0 the posting counts in the
    // books, with 1 it is pending and must be left out of the balance.
    const auto post = [&](const QString& kind, const QDate& d, qint64 dr, qint64 cr, double amount, qint64 ref,
                          int optional) {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, kind, d, dr, cr, QString::number(ref), amount, ref, 0, QString::number(ref), "",
                                 optional);
        t.commit();
    };
    post("SalesCredit", QDate(2026, 11, 2), 8001, 1, 12179, 61, 0);
    post("Receipt", QDate(2026, 11, 20), 4, 8001, 1000, 62, 0);   // cleared
    // Both cheques get a note with their status and a pending posting under the same number. If
    // they were counted, the balance would be 1700 too low.
    for (const auto& [id, amount, status] : {std::tuple{63, 1200.0, "Bounced"}, std::tuple{64, 500.0, "Pending"}}) {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, DrCr, ChequeNo, "
                "ChequeStatus) VALUES (?, ?, ?, 4, 8001, ?, 'Receipt', ?, 'Dr', ?, ?)",
                {id, QString::number(id), QDate(2026, 12, 1), amount, id, "CH" + QString::number(id),
                 QString::fromLatin1(status)});
        post("Receipt", QDate(2026, 12, 1), 4, 8001, amount, id, 1);
    }
    // This posting has the bill's own date, so a date limit alone would let it in. It has to be
    // recognised by voucher type and number.
    post("SalesCredit", billDate, 8001, 1, 300, 70, 0);             // the bill itself
    post("SalesCredit", billDate.addDays(1), 8001, 1, 99, 71, 0);   // after it

    SalesBillData b;
    b.caption = "Sales";
    b.modeOfPayment = "Credit";
    b.billDate = billDate;
    // Type and number together identify the bill's own posting, the one with TrType SalesCredit
    // and RefNo 70.
    b.vchType = "SalesCredit";
    b.internalId = 70;
    b.partyLedgerId = 8001;
    b.billAmount = 300;
    BillPrintRecord r;
    FillSalesPrintRecord(db, b, false, r);
    // Works out the balance straight from the vouchers, apart from the filler. The check on 11179
    // = 12179 - 1000 shows that the postings above are as intended before the printed text is
    // compared.
    const double booked = db::toDouble(db.scalar(
        "SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 8001 AND Optional = 0 AND TrDate <= ? AND "
        "NOT (TrType = 'SalesCredit' AND RefNo = 70)",
        {billDate}));
    EXPECT_DOUBLE_EQ(booked, 11179);
    EXPECT_EQ(r.OutstandingAmt, "Previous Balance  : 11179.00\r\nCurrent Bill      : 300.00\r\n"
                                "Total Outstanding : 11479.00");
    EXPECT_EQ(r.DespatchDetails, "11479.00");
}

// A long item name breaks at a blank, and the payable amount prints as an
// amount whatever the box showed.
TEST_P(FillerTest, LongNamesBreakAtBlanksAndPayableIsAnAmount)
{
    // With 43 characters allowed, "PARACETAMOL AND CAFFEINE TABLETS FORTE" takes 38, and adding a
    // blank and "500MG" would make 44. The break therefore falls at the blank after FORTE, and
    // that blank is dropped.
    const QString name = "PARACETAMOL AND CAFFEINE TABLETS FORTE 500MG EXTENDED RELEASE 10S";
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit, mnfID) VALUES (?, 'PCF', ?, 'Box', 7)",
            {QVariant(qint64(9003)), name});
    SalesBillData b;
    b.caption = "Sales";
    b.modeOfPayment = "Cash";
    b.billDate = QDate(2026, 12, 14);
    // The amount arrives as text with the tail of a binary fraction and has to be rounded to
    // 11979036.37.
    b.payableAmount = "11979036.369999999";
    SalesBillLine l;
    l.slNo = 1;
    l.itemId = 9003;
    l.qty = 1;
    l.rate = 10;
    l.netAmount = 10;
    b.lines = {l};
    BillPrintRecord r;
    FillSalesPrintRecord(db, b, false, r);
    ASSERT_EQ(r.ItemCount, 2);
    EXPECT_EQ(r.ItemName[1], "PARACETAMOL AND CAFFEINE TABLETS FORTE");
    EXPECT_EQ(r.ItemName[2], "500MG EXTENDED RELEASE 10S");
    EXPECT_EQ(r.SlNo[1], "1");
    EXPECT_EQ(r.SlNo[2], "");
    EXPECT_EQ(r.PayableAmount, "11979036.37");
}

TEST_P(FillerTest, PurchaseBillSkipsEntryRowAndPrintsUser)
{
    // A purchase bill prints the logged-in user in the SalesMan field.
    gLogin().gUserName = "clerk1";
    PurchaseBillData b;
    b.caption = "Purchase";
    b.modeOfPayment = "Cash";
    b.billDate = QDate(2026, 12, 14);
    b.vchNo = "INV-9";
    b.supplierName = "Supplier A";
    b.supplierLedgerId = 8002;
    // The amount in words is expected to follow this balance and not the sum of the lines.
    b.balance = 1000;
    // The figures hang together: 10 x 20 = 200, less 10 discount is 190, 12 percent of that is
    // 22.80, and the net amount is 212.80.
    PurchaseBillLine a;
    a.slNo = 1;
    a.itemId = 9001;
    a.batch = "N";
    a.qty = 10;
    a.prate = 20;
    a.amount = 200;
    a.discount = 10;
    a.igstPer = 12;
    a.igstAmt = 22.8;
    a.mrp = 30;
    a.netAmount = 212.8;
    PurchaseBillLine c = a;
    c.slNo = 2;
    c.batch = "B1";
    c.expiry = QDate(2028, 3, 31);
    // The grid's empty entry row has a serial number but no item, and the missing item is what
    // sets it apart from a real line.
    PurchaseBillLine entry;
    entry.slNo = 3;
    b.lines = {a, c, entry};

    BillPrintRecord r;
    FillPurchasePrintRecord(db, b, r);
    EXPECT_EQ(r.ItemCount, 2);
    EXPECT_EQ(r.SalesMan, "clerk1");
    EXPECT_EQ(r.PartyAddress, "");
    EXPECT_EQ(r.PartyPhNo, "0487 1");
    EXPECT_EQ(r.MnfCode[1], "CIP");
    EXPECT_EQ(r.Batch[1], "");
    EXPECT_EQ(r.ExpiryDate[1], "");
    EXPECT_EQ(r.BatchCode[1], "N");
    EXPECT_EQ(r.ExpiryDate[2], "03/28");
    EXPECT_EQ(r.TaxPer[1], "12.0");
    EXPECT_EQ(r.TaxAmt[1], "22.80");
    // NetVal is the value after discount and before tax, 200 - 10, and so differs from the line's
    // netAmount of 212.80.
    EXPECT_EQ(r.NetVal[1], "190.00");
    // This equals the MRP less the tax on one unit: 22.80 / 10 = 2.28, and 30 - 2.28 = 27.72.
    EXPECT_EQ(r.MRPExc[1], "27.72");
    EXPECT_EQ(r.TTAmt, "45.60");
    // The row after the last item can still be read and is empty, so the entry row's number 3 has
    // not slipped through.
    EXPECT_EQ(r.SlNo[3], "");
    EXPECT_EQ(r.Inwords, "Rupees One Thousand Only");
}

VARNOK_DB_TEST(FillerTest);
