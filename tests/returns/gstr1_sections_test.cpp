// The GSTR-1 tables of a month: what each table holds, and that together they
// agree with the sales register to the paisa.
#include "Gstr1Fixture.h"

#include "core/db/Dialect.h"
#include "sales/SalesBillReverse.h"

using returns::Section;

TEST_P(Gstr1Test, EveryTableOfTheMonth)
{
    fillMonth();
    const QVector<Section> all = run(request());

    QStringList names;
    for (const Section& s : all) names << s.name;
    EXPECT_EQ(names, QStringList({"b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur", "exp", "exemp", "hsn", "docs"}));
    EXPECT_EQ(section(all, "b2b,sez,de").headings(),
              QStringList({"GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date",
                           "Invoice Value", "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate",
                           "Invoice Type", "E-Commerce GSTIN", "Rate", "Taxable Value", "Cess Amount"}));

    EXPECT_EQ(lines(section(all, "b2b,sez,de")),
              QStringList({"32AAACR1234A1Z5|RAVI MEDICALS|S1|05-Aug-2024|1128.00|32-Kerala|N||Regular B2B||5.00|400.00|0.00",
                           "32AAACR1234A1Z5|RAVI MEDICALS|S1|05-Aug-2024|1128.00|32-Kerala|N||Regular B2B||18.00|600.00|0.00"}));
    EXPECT_EQ(lines(section(all, "b2cl")), QStringList({"S2|06-Aug-2024|100800.00|29-Karnataka||12.00|90000.00|0.00|"}));
    EXPECT_EQ(lines(section(all, "b2cs")),
              QStringList({"OE|29-Karnataka||12.00|1000.00|0.00|", "OE|32-Kerala||5.00|450.00|0.00|"}));
    EXPECT_EQ(lines(section(all, "cdnr")),
              QStringList({"32AAACR1234A1Z5|RAVI MEDICALS|R2|21-Aug-2024|C|32-Kerala|N|Regular B2B|118.00||18.00|100.00|0.00"}));
    EXPECT_TRUE(section(all, "cdnur").rows.isEmpty());
    EXPECT_EQ(lines(section(all, "exp")),
              QStringList({"WOPAY|S6|10-Aug-2024|5000.00|INCOK4|SB6|07-Aug-2024|0.00|5000.00|0.00"}));
    EXPECT_EQ(lines(section(all, "docs")),
              QStringList({"Invoices for outward supply|S1|S7|7|1", "Credit Note|R1|R2|2|"}));
    EXPECT_EQ(lines(section(all, "hsn")),
              QStringList({"3004|3004|OTH-OTHERS|10.00|5000.00|0.00|5000.00|0.00|0.00|0.00|0.00",
                           "3004|3004|OTH-OTHERS|29.00|892.50|5.00|850.00|0.00|21.25|21.25|0.00",
                           "3004|3004|OTH-OTHERS|20.00|101920.00|12.00|91000.00|10920.00|0.00|0.00|0.00",
                           "30049099|30049099|BTL-BOTTLES|3.00|590.00|18.00|500.00|0.00|45.00|45.00|0.00"}));
}

// Every rupee of the sales register (bills less notes) is in one table.
TEST_P(Gstr1Test, TablesAgreeWithTheRegister)
{
    fillMonth();
    const QVector<Section> all = run(request());
    const QString dp = db.dialect().dateParam();
    auto sum = [&](const QString& sql) {
        return returns::toPaise(db::toDouble(db.scalar(sql, {from, to})));
    };
    const QString bills = "FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId WHERE s.InvDate BETWEEN " + dp +
                          " AND " + dp + " AND COALESCE(s.Cancelled, 0) = 0 AND s.VchType <> 'Estimate'";
    const QString notes = "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID WHERE s.VchDate "
                          "BETWEEN " + dp + " AND " + dp + " AND s.VchType = 'Sales Return'";
    const qint64 register_ = sum("SELECT SUM(si.iTaxableAmt) " + bills) - sum("SELECT SUM(si.ItaxableAmt) " + notes);
    EXPECT_EQ(register_, 9735000);

    const qint64 tables = total(section(all, "b2b,sez,de"), "Taxable Value") + total(section(all, "b2cl"), "Taxable Value") +
                          total(section(all, "b2cs"), "Taxable Value") + total(section(all, "exp"), "Taxable Value") -
                          total(section(all, "cdnr"), "Taxable Value") - total(section(all, "cdnur"), "Taxable Value");
    EXPECT_EQ(tables, register_);

    const Section& hsn = section(all, "hsn");
    EXPECT_EQ(total(hsn, "Taxable Value"), register_);
    for (const auto& [heading, column] : std::vector<std::pair<QString, QString>>{
             {"Integrated Tax Amount", "IGSTTaxAmt"}, {"Central Tax Amount", "CGSTTaxAmt"}, {"State/UT Tax Amount", "SGSTTaxAmt"}})
        EXPECT_EQ(total(hsn, heading), sum("SELECT SUM(si." + column + ") " + bills) - sum("SELECT SUM(si." + column + ") " + notes))
            << heading.toStdString();
    EXPECT_EQ(total(hsn, "Integrated Tax Amount"), 1092000);
    EXPECT_EQ(total(hsn, "Central Tax Amount"), 6625);
}

// B2CL follows the limit of the invoice date: 1,00,000 from 1 August 2024,
// 2,50,000 before; a note follows the date of the invoice it returns.
TEST_P(Gstr1Test, LargeInterStateSuppliesByInvoiceDate)
{
    fillMonth(QDate(2024, 7, 31));
    returns::Gstr1Request july = request();
    july.from = QDate(2024, 7, 1);
    july.to = QDate(2024, 7, 31);
    const QVector<Section> j = run(july);
    EXPECT_TRUE(section(j, "b2cl").rows.isEmpty());
    EXPECT_EQ(lines(section(j, "b2cs")), QStringList({"OE|29-Karnataka||12.00|90000.00|0.00|"}));

    struct Case {
        const char* retDate;
        double retValue;
        bool inCdnur;
    };
    for (const Case& c : {Case{"06/Aug/24", 100800, true}, Case{"31/Jul/24", 100800, false},
                          Case{"", 100000, false}, Case{"2024-08-06", 100000.01, true}}) {
        db.exec("DELETE FROM tblStockJournalDetail");
        db.exec("DELETE FROM tblStockJournal");
        note(5, QDate(2024, 8, 25), kWalkIn, 29, QString(), "GSTR1 B2CL", {{12, 800, true}}, "Regular Sales",
             c.retValue, c.retDate);
        const QVector<Section> a = run(request());
        const Section& cdnur = section(a, "cdnur");
        SCOPED_TRACE(c.retDate);
        if (c.inCdnur) {
            EXPECT_EQ(lines(cdnur), QStringList({"B2CL|R5|25-Aug-2024|C|29-Karnataka|896.00||12.00|800.00|0.00"}));
            EXPECT_TRUE(section(a, "b2cs").text(0, 4) == "1000.00");
        } else {
            EXPECT_TRUE(cdnur.rows.isEmpty());
            EXPECT_EQ(section(a, "b2cs").text(0, 4), "200.00");   // 1000.00 of S5 less the note
        }
        EXPECT_TRUE(section(a, "cdnr").rows.isEmpty());   // no GSTIN (NULL): never in cdnr
    }
}

TEST_P(Gstr1Test, SpecialZonesECommerceAndExportNotes)
{
    bill(1, QDate(2024, 8, 5), kRegistered, 32, "GSTR1 B2B", {{0, 700}}, "Special Economic Zone");
    bill(2, QDate(2024, 8, 6), kRegistered, 32, "GSTR1 B2B", {{18, 100, true}}, "Special Economic Zone");
    bill(3, QDate(2024, 8, 7), kWalkIn, 32, "GSTR1 B2CS", {{12, 100}}, "E commerce");
    bill(4, QDate(2024, 8, 8), kWalkIn, 32, "GSTR1 B2CS", {{18, 200}}, "E commerce");
    bill(5, QDate(2024, 8, 9), kWalkIn, 32, "GSTR1 B2CS", {{12, 50}});
    // The bill window's own spelling of an export without pay.
    bill(6, QDate(2024, 8, 9), kWalkIn, 32, "GSTR1 B2CS", {{18, 1000, true}}, "Export Withpout Pay");
    note(1, QDate(2024, 8, 20), kWalkIn, 32, "", "GSTR1 B2CS", {{0, 40}}, "Export Withpout Pay");
    note(2, QDate(2024, 8, 21), kWalkIn, 32, "", "GSTR1 B2CS", {{18, 10, true}}, "Export With pay");
    const QVector<Section> a = run(request());
    EXPECT_EQ(section(a, "b2b,sez,de").text(0, 8), "SEZ supplies without payment");
    EXPECT_EQ(section(a, "b2b,sez,de").text(1, 8), "SEZ supplies with payment");
    EXPECT_EQ(lines(section(a, "b2cs")),
              QStringList({"E|32-Kerala||12.00|100.00|0.00|32ECOMM1234E1Z5", "E|32-Kerala||18.00|200.00|0.00|32ECOMM1234E1Z5",
                           "OE|32-Kerala||12.00|50.00|0.00|"}));
    EXPECT_EQ(section(a, "exp").text(0, 0), "WPAY");
    EXPECT_EQ(section(a, "exp").text(0, 9 - 1), "1000.00");
    QStringList ur;
    for (const QStringList& r : section(a, "cdnur").rows) ur << r.value(0);
    EXPECT_EQ(ur, QStringList({"EXPWOP", "EXPWP"}));
}

// Bills of the company's own state find their table however their kind and
// bill type are spelt (case, spaces, none stored), whether or not the state is
// stored, and a small bill's nil-rated line goes to exemp.
TEST_P(Gstr1Test, OwnStateBillsFindTheirTableWhateverTheSpelling)
{
    bill(1, QDate(2024, 8, 5), kRegistered, 32, " gstr1 b2b ", {{5, 400}});
    bill(2, QDate(2024, 8, 6), kWalkIn, 32, "GSTR1 B2CS", {{0, 5000}}, "export with pay");
    bill(3, QDate(2024, 8, 7), kWalkIn, 32, "GSTR1 B2CS", {{0, 300}, {5, 200}});
    bill(4, QDate(2024, 8, 8), kWalkIn, 32, "GSTR1 B2CS", {{12, 100}});
    db.exec("UPDATE tblSales SET BillType = NULL WHERE InvId = 4");
    bill(5, QDate(2024, 8, 9), kWalkIn, 32, "GSTR1 B2CS", {{18, 50}}, "E Commerce ");
    bill(6, QDate(2024, 8, 9), kWalkIn, 0, "GSTR1 B2CS", {{5, 60}});
    const QVector<Section> a = run(request());
    EXPECT_EQ(lines(section(a, "b2b,sez,de")),
              QStringList({"32AAACR1234A1Z5|RAVI MEDICALS|S1|05-Aug-2024|420.00|32-Kerala|N||Regular B2B||5.00|400.00|0.00"}));
    EXPECT_EQ(lines(section(a, "exp")),
              QStringList({"WOPAY|S2|06-Aug-2024|5000.00|INCOK4|SB2|07-Aug-2024|0.00|5000.00|0.00"}));
    EXPECT_EQ(lines(section(a, "b2cs")),
              QStringList({"E|32-Kerala||18.00|50.00|0.00|32ECOMM1234E1Z5", "OE|32-Kerala||5.00|260.00|0.00|",
                           "OE|32-Kerala||12.00|100.00|0.00|"}));
    EXPECT_EQ(lines(section(a, "exemp")), QStringList({"Intra-State supplies to unregistered persons|300.00|0.00|0.00"}));
    EXPECT_TRUE(section(a, "b2cl").rows.isEmpty());
}

// An export or SEZ supply without tax shows the goods' own rate (IGST, or
// CGST + SGST, of the item), in the invoice tables and in HSN; an item gone
// from the master counts as rate 0. A taxed line keeps its own rate.
TEST_P(Gstr1Test, AZeroRatedSupplyShowsTheGoodsOwnRate)
{
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 6, SGSTTaxPer = 6 WHERE ItemID = ?", {kItem});
    db.exec("UPDATE tblItemMaster SET IGSTTaxPer = 18 WHERE ItemID = ?", {kItem2});
    bill(1, QDate(2024, 8, 5), kRegistered, 32, "GSTR1 B2B",
         {{0, 700}, {0, 300, false, 0, kItem2}, {0, 50, false, 0, 999}, {5, 100}}, "Special Economic Zone");
    bill(2, QDate(2024, 8, 6), kWalkIn, 32, "GSTR1 B2CS", {{0, 2000, false, 0, kItem2}}, "Export Withpout Pay");
    const QVector<Section> a = run(request());
    QStringList sez;
    for (const QStringList& r : section(a, "b2b,sez,de").rows) sez << r.value(10) + "|" + r.value(11);
    EXPECT_EQ(sez, QStringList({"0.00|50.00", "5.00|100.00", "12.00|700.00", "18.00|300.00"}));
    EXPECT_EQ(lines(section(a, "exp")),
              QStringList({"WOPAY|S2|06-Aug-2024|2000.00|INCOK4|SB2|07-Aug-2024|18.00|2000.00|0.00"}));
    QStringList hsn;
    for (const QStringList& r : section(a, "hsn").rows) hsn << r.value(0) + "|" + r.value(5) + "|" + r.value(6);
    hsn.sort();
    EXPECT_EQ(hsn, QStringList({"30049099|18.00|2300.00", "3004|12.00|700.00", "3004|5.00|100.00", "|0.00|50.00"}));
}

TEST_P(Gstr1Test, TheTickedKindsDecide)
{
    fillMonth();
    // Only the notes: no invoice table, the notes as before, docs still counts the bills.
    const QVector<Section> notes = run(request({"Sales Return"}));
    for (const char* s : {"b2b,sez,de", "b2cl", "exp"}) EXPECT_TRUE(section(notes, s).rows.isEmpty()) << s;
    EXPECT_EQ(lines(section(notes, "b2cs")), QStringList({"OE|32-Kerala||5.00|-50.00|0.00|"}));
    EXPECT_EQ(section(notes, "cdnr").text(0, 2), "R2");
    EXPECT_EQ(lines(section(notes, "docs")),
              QStringList({"Invoices for outward supply|S1|S7|7|1", "Credit Note|R1|R2|2|"}));

    // The bills without the notes.
    const QVector<Section> bills = run(request({"Sales"}));
    EXPECT_TRUE(section(bills, "cdnr").rows.isEmpty());
    EXPECT_EQ(section(bills, "b2cs").text(1, 4), "500.00");
    EXPECT_EQ(lines(section(bills, "docs")), QStringList({"Invoices for outward supply|S1|S7|7|1"}));

    // An estimate is never a supply, even when asked for.
    const QVector<Section> est = run(request({"Estimate"}));
    for (const Section& s : est)
        if (s.name != "docs") {
            EXPECT_TRUE(s.rows.isEmpty()) << s.name.toStdString();
        }
}

TEST_P(Gstr1Test, TheKindListLeavesOutEstimates)
{
    fillMonth();
    bill(20, QDate(2024, 8, 13), kWalkIn, 32, "GSTR1 B2CS", {{5, 10}}, "Regular Sales", 0, "SalesCash");
    EXPECT_EQ(returns::Gstr1::offeredKinds(db), QStringList({"Sales", "SalesCash", "Sales Return"}));
}

// From May 2025 the hsn summary has a table for registered buyers and one for
// the rest; codes shorter than required are marked.
TEST_P(Gstr1Test, HsnTablesFromMay2025)
{
    addItem(502, "300", "");
    addItem(503, "30042011", "TAB");
    const QDate d(2025, 5, 10);
    bill(1, d, kRegistered, 32, "GSTR1 B2B", {{12, 100}, {12, 50, false, 0, 503, 2}});
    bill(2, d, kWalkIn, 32, "GSTR1 B2CS", {{12, 300, false, 0, 502, 3}, {12, 100, false, 0, 503, 1}});
    note(1, d, kRegistered, 32, gstin, "GSTR1 B2B", {{12, 20, false, 0, 503, 1}});
    returns::Gstr1Request r = request();
    r.from = QDate(2025, 5, 1);
    r.to = QDate(2025, 5, 31);
    const QVector<Section> a = run(r);
    EXPECT_EQ(lines(section(a, "hsn(b2b)")),
              QStringList({"3004|3004|OTH-OTHERS|10.00|112.00|12.00|100.00|0.00|6.00|6.00|0.00",
                           "30042011|30042011|TBS-TABLETS|1.00|33.60|12.00|30.00|0.00|1.80|1.80|0.00"}));
    EXPECT_EQ(lines(section(a, "hsn(b2c)")),
              QStringList({"300|300|NOS-NUMBERS|3.00|336.00|12.00|300.00|0.00|18.00|18.00|0.00",
                           "30042011|30042011|TBS-TABLETS|1.00|112.00|12.00|100.00|0.00|6.00|6.00|0.00"}));
    EXPECT_EQ(returns::Gstr1::shortHsnCodes(a), QStringList({"300"}));
    r.hsnDigits = 6;
    EXPECT_EQ(returns::Gstr1::shortHsnCodes(run(r)), QStringList({"3004", "300"}));
}

TEST_P(Gstr1Test, AFailingTableNamesItsError)
{
    fillMonth();
    db.exec("ALTER TABLE tblStockJournalDetail RENAME TO tblGoneDetail");
    try {
        run(request());
        FAIL() << "no error";
    } catch (const returns::SectionError& e) {
        EXPECT_EQ(e.section(), "b2cs");
        EXPECT_TRUE(e.text().contains("tblStockJournalDetail", Qt::CaseInsensitive)) << e.text().toStdString();
    }
}

// A number given out and then deleted counts as issued and cancelled, the
// first and last numbers too; a number a standing bill carries again counts once.
TEST_P(Gstr1Test, ADeletedBillsNumberCountsAsCancelled)
{
    fillMonth();
    const auto docs = [&] { return lines(section(run(request()), "docs")).value(0); };
    ASSERT_EQ(docs(), "Invoices for outward supply|S1|S7|7|1");
    // S4 deleted, then S1 (the first) and S7 (cancelled, the last).
    ASSERT_TRUE(sales::DeleteEntry(db, 4, false));
    EXPECT_EQ(docs(), "Invoices for outward supply|S1|S7|7|2");
    ASSERT_TRUE(sales::DeleteEntry(db, 1, false));
    ASSERT_TRUE(sales::DeleteEntry(db, 7, false));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales WHERE VchType = 'Sales'")), 4);
    EXPECT_EQ(docs(), "Invoices for outward supply|S1|S7|7|3");
    // A cancel stays one cancelled number.
    ASSERT_TRUE(sales::DeleteEntry(db, 5, true));
    EXPECT_EQ(docs(), "Invoices for outward supply|S1|S7|7|4");
    // S4 given out again to a standing bill: issued once, no longer cancelled.
    bill(4, QDate(2024, 8, 8), kWalkIn, 32, "GSTR1 B2CS", {{5, 300}});
    EXPECT_EQ(docs(), "Invoices for outward supply|S1|S7|7|3");
    // A deletion outside the month is not this month's.
    bill(20, QDate(2024, 9, 2), kWalkIn, 32, "GSTR1 B2CS", {{5, 300}});
    ASSERT_TRUE(sales::DeleteEntry(db, 20, false));
    EXPECT_EQ(docs(), "Invoices for outward supply|S1|S7|7|3");
}

VARNOK_DB_TEST(Gstr1Test);
