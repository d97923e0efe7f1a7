// Bills of a wholesaler's size through every built-in layout, on a page
// printer (drawn positions and the PDF's text) and on a dot-matrix printer
// (the decoded ESC/P bytes): every figure as stored, nothing outside the page,
// no two values touching, the GST tax invoice's fields, the code page, the
// form length, and damaged layout files refused.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "printing/BillFillers.h"
#include "printing/BuiltInLayouts.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/GraphicPrinter.h"
#include "printing/RawPrinter.h"
#include "printing/TextBillRenderer.h"
#include "printing/TemplateVariables.h"
#include "printing/TextScheme.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/frmWindowsPrint.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesColumns.h"
#include "sales/SalesLineTable.h"
#include "support/DbTest.h"
#include "RecordingDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

using namespace printing;

namespace {

// The name mixes characters the two kinds of printer treat differently. The ü has a place in code
// page 437 (byte 0x81), while the long dash and the rupee sign have none, so the dot-matrix test
// expects "-" and "Rs." for them.
const QString kParty = QString::fromUtf8("Müller & Sons — ₹");

// Runs pdftotext with its layout kept and "-" as the output file, so the text comes back through
// standard output. Without the tool the result is an empty string, which is why the tests that
// call this skip first when pdftotext is not found.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The format 'f' keeps crores out of exponent notation: 10000000 gives "10000000.00". It gives the
// same two decimals as the "#0.00" amount format set in SetUp, so its result can be compared with
// printed text.
QString money(double v) { return QString::number(v, 'f', 2); }

// disc is an amount in rupees, not a percentage. gstPer is the whole GST rate, which an in-state
// bill halves into CGST and SGST.
struct Line {
    double qty, free, rate, disc, gstPer;
};

// One line of the wholesaler's bill: the largest figures the layouts are
// sized for (1,00,000 of an item, line amounts up to 99,99,999.99).
Line lineOf(int i)
{
    switch (i % 3) {
    case 0: return {100000, 10000, 89.28, 5000, 12};
    case 1: return {875, 0, 1142.86, 0, 5};
    default: return {1, 0, 12.5, 0, 0};
    }
}

// Padding the number to three digits keeps the names equally long from 1 to 999, and each differs
// from the others, so a printed name points to one line of the bill.
QString nameOf(int i)
{
    // 43 characters, the item name length of the print record.
    return QStringLiteral("Generic Medicine Number %1 Tablet 10x10 IP").arg(i, 3, 10, QLatin1Char('0'));
}

} // namespace

// Gives each test a database with a company, a party and sixty items. A test builds a bill with
// salesBill, a filler turns it into a BillPrintRecord, and a GraphicPrinter from loaded() or a
// TextBillRenderer prints that record. Most checks then look for the record's own strings in the
// output, so a failure points at the layout and not at the arithmetic.
class WholesalePrintTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp returns from the base function alone. Without this check
        // the inserts below would run although the test has been skipped.
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medical Distributors";
        gLogin().gCompanyAddress = "14/220 Market Road\r\nErnakulam North\r\nKochi 682018";
        gSettings().gItemNameLength = 43;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gSettings().gMyGstin = "32AAACS1234F1Z5";
        gSettings().gBlnAmountInWords = true;
        // Ledger 8001 is the party id that the sales and purchase bills carry, with the same name,
        // so the fillers can look the party up.
        db.exec("INSERT INTO tblLedger (LID, LName, GroupName, Address) VALUES (?, ?, 'Sundry Debtors', ?)",
                {QVariant(qint64(8001)), kParty,
                 QStringLiteral("Door 7, Wholesale Lane\r\nBroadway\r\nKochi 682031")});
        QVariantList ids;
        // Line i of a bill sells item 9000 + i, so sixty items serve the longest bill used here.
        // They share one HSN code, which the tax invoice test looks for on paper.
        for (int i = 1; i <= 60; ++i)
            db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit, HSNCODE) "
                    "VALUES (?, ?, ?, '10x10', '30049099')",
                    {QVariant(qint64(9000 + i)), QStringLiteral("G%1").arg(i), nameOf(i)});
    }
    // The text tests pass setRawPrinter the address of a sink that lives in the test body, so the
    // pointer must be cleared before the next test prints. The windows close before the base class
    // takes its own state down.
    void TearDown() override
    {
        closeGraphicPrintWindow();
        closeTextPrintWindow();
        setRawPrinter(nullptr);
        DbTest::TearDown();
    }

    // A sales bill of n lines; interState: IGST instead of CGST and SGST.
    SalesBillData salesBill(int n, bool interState, double cessPer = 0)
    {
        // Fills two things side by side: the bill's lines with their totals, and a line table
        // holding the same figures as cell text. The table serves the tax summary alone, so a
        // figure changed in one must be changed in the other.
        SalesBillData b;
        b.caption = "Sales";
        b.modeOfPayment = "Credit";
        b.billDate = QDate(2026, 12, 14);
        b.vchNo = "WS/2026/1047";
        b.partyName = kParty;
        b.partyLedgerId = 8001;
        // The first two digits of a GSTIN are the state code. The company's own number starts with
        // 32, so a party under 32 is in-state and one under 29 is inter-state; the place of sale
        // has to agree.
        b.partyGstin = interState ? "29AABCM9876K1Z3" : "32AABCM9876K1Z2";
        b.placeOfSale = interState ? "Karnataka (29)" : "Kerala (32)";
        sales::MemoryLineTable t(n);
        double taxable = 0, cgst = 0, sgst = 0, igst = 0, total = 0;
        for (int i = 1; i <= n; ++i) {
            const Line l = lineOf(i);
            SalesBillLine s;
            s.slNo = i;
            s.itemId = 9000 + i;
            s.batch = QStringLiteral("B%1X").arg(i * 7919 % 100000, 5, 10, QLatin1Char('0'));
            s.expiry = QDate(2028, 1 + i % 12, 28);
            s.qty = l.qty;
            s.freeQty = l.free;
            s.rate = l.rate;
            s.discAmt = l.disc;
            s.taxableAmt = std::round((l.qty * l.rate - l.disc) * 100) / 100;
            // Multiplying by the percentage gives the tax in paise, which is rounded there and
            // divided by 100 once: 8923000 x 12 = 107076000 gives 1070760.00.
            const double tax = std::round(s.taxableAmt * l.gstPer) / 100;
            if (interState) {
                s.igstPer = l.gstPer;
                s.igstAmt = tax;
            } else {
                s.cgstPer = s.sgstPer = l.gstPer / 2;
                s.cgstAmt = s.sgstAmt = tax / 2;
            }
            // The compensation cess on the 12 % lines.
            if (l.gstPer == 12 && cessPer > 0) {
                s.cessPer = cessPer;
                s.cessAmt = std::round(s.taxableAmt * cessPer) / 100;
            }
            // Adds the whole tax, whichever way it was split, so the line's net is the same for an
            // in-state and an inter-state bill.
            s.netAmount = s.taxableAmt + tax + s.cessAmt;
            b.cessOnTax += s.cessAmt;
            b.lines << s;
            taxable += s.taxableAmt;
            cgst += s.cgstAmt;
            sgst += s.sgstAmt;
            igst += s.igstAmt;
            total += s.netAmount;
            t.setItemId(i, s.itemId);
            t.setCell(i, sales::ColItemName, nameOf(i));
            t.setCell(i, sales::ColTaxable, money(s.taxableAmt));
            t.setCell(i, sales::ColCgstPer, QString::number(s.cgstPer));
            t.setCell(i, sales::ColSgstPer, QString::number(s.sgstPer));
            t.setCell(i, sales::ColIgstPer, QString::number(s.igstPer));
            t.setCell(i, sales::ColCgstAmt, money(s.cgstAmt));
            t.setCell(i, sales::ColSgstAmt, money(s.sgstAmt));
            t.setCell(i, sales::ColIgstAmt, money(s.igstAmt));
        }
        b.taxableAmount = taxable;
        b.cgstTotal = cgst;
        b.sgstTotal = sgst;
        b.igstTotal = igst;
        // The cess is left out here and stays in cessOnTax. It does reach amountTotal through the
        // net amounts, so a footer that adds up has to show it separately.
        b.taxAmount = cgst + sgst + igst;
        b.amountTotal = total;
        // Signed, so that total plus round-off is the bill amount. The three-line in-state bill
        // totals 11043775.13, giving a round-off of -0.13 and a bill of 11043775.
        b.roundOff = std::round(total) - total;
        b.billAmount = std::round(total);
        // Must come after the loop, since it reads the cells set there for each line.
        b.taxSplit = sales::GetTaxSplitString(t);
        return b;
    }

    // Every text drawn on a page lies inside the page's frame, and no two
    // texts touch.
    static void checkGeometry(const testprint::RecordingDevice& page, double paperWidth,
                              double paperHeight, const std::string& where)
    {
        // Keeps the text with its rectangle so that a failure can name both texts of an
        // overlapping pair.
        struct Box { QRectF r; QString text; };
        QVector<Box> boxes;
        // Positions are in twips, 1440 to the inch, and the paper size is in inches. The frame
        // starts 0.2 inch from the left and top and ends 0.4 inch before the right edge and 0.2
        // inch before the bottom.
        const QRectF frame(0.2 * 1440, 0.2 * 1440, (paperWidth - 0.6) * 1440, (paperHeight - 0.4) * 1440);
        for (const testprint::DrawnText& t : page.texts) {
            // Blank texts leave no ink, so they may lie over a neighbour or outside the frame.
            if (t.text.trimmed().isEmpty()) continue;
            const QFontMetricsF fm(t.font, &page);
            // Measured with the page's own metrics, as the text was drawn. The height is the
            // ascent alone, so lines set close together do not count as touching because of the
            // room for descenders.
            const QRectF r(t.x, t.top, fm.horizontalAdvance(t.text), fm.ascent());
            EXPECT_TRUE(frame.contains(r)) << where << ": \"" << t.text.toStdString() << "\" at "
                                           << r.x() / 1440 << "," << r.y() / 1440 << " to "
                                           << r.right() / 1440 << "," << r.bottom() / 1440;
            boxes << Box{r, t.text};
        }
        // Starting j after i compares each pair once and no text with itself. Rectangles that
        // merely share an edge do not intersect for QRectF.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].r.intersects(boxes[j].r))
                    << where << ": \"" << boxes[i].text.toStdString() << "\" touches \""
                    << boxes[j].text.toStdString() << "\"";
    }

    // The scheme of a print file name as the print window loads it.
    GraphicPrinter loaded(const QString& printFileName)
    {
        GraphicPrinter p;
        p.scheme.readWindowSettings(printFileName);
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(p.scheme.loadPrintTemplate(printFileName, false));
        // Set after the template has been loaded, so this setting decides the items a page, with
        // 35 where none is stored for the print file. The page counts expected by the tests follow
        // from it.
        p.scheme.noOfItems = mdlMain::SystemSetting(keyNoOfItems(printFileName), false, "35");
        return p;
    }
};

// Prints to a recording target, which keeps the position and font of each text. That allows exact
// checks for overlaps and page edges, which the text of a PDF would not give.
TEST_P(WholesalePrintTest, EveryGraphicLayoutPrintsWholesaleFiguresInsideThePage)
{
    struct Case { const char* scheme; bool purchase; };
    const Case cases[] = {{"INVOICE-DEFAULT-Sales", false},
                          {"RETAIL-WINDOWS-Sales", false},
                          {"WHOLESALE-WINDOWS-Sales", false},
                          {"WINDOWSPRINTPURCHASE-Purchase", true}};
    for (const Case& c : cases) {
        // Three lines bring in each kind of line from lineOf on a single page. Sixty force page
        // breaks, so the headings, footers and page numbers are checked on several pages.
        for (const int n : {3, 60}) {
            const std::string where = std::string(c.scheme) + " / " + std::to_string(n) + " lines";
            BillPrintRecord bill;
            if (c.purchase) {
                PurchaseBillData pb;
                pb.billDate = QDate(2026, 12, 14);
                pb.vchNo = "SUP-88";
                pb.supplierName = kParty;
                pb.supplierLedgerId = 8001;
                double gross = 0, tax = 0, total = 0;
                for (int i = 1; i <= n; ++i) {
                    const Line l = lineOf(i);
                    PurchaseBillLine pl;
                    pl.slNo = i;
                    pl.itemId = 9000 + i;
                    pl.batch = "PB1";
                    pl.expiry = QDate(2028, 6, 30);
                    pl.qty = l.qty;
                    pl.prate = l.rate;
                    pl.amount = l.qty * l.rate;
                    pl.discount = l.disc;
                    pl.cgstPer = pl.sgstPer = l.gstPer / 2;
                    pl.cgstAmt = pl.sgstAmt = std::round((pl.amount - l.disc) * l.gstPer) / 200;
                    pl.netAmount = pl.amount - l.disc + pl.cgstAmt + pl.sgstAmt;
                    pb.lines << pl;
                    gross += pl.amount;
                    tax += pl.cgstAmt + pl.sgstAmt;
                    total += pl.netAmount;
                }
                pb.grossAmount = gross;
                pb.taxAmount = tax;
                pb.balance = std::round(total);
                FillPurchasePrintRecord(db, pb, bill);
            } else {
                FillSalesPrintRecord(db, salesBill(n, false), false, bill);
            }
            GraphicPrinter p = loaded(c.scheme);
            p.setBill(bill);
            testprint::RecordingTarget target;
            ASSERT_TRUE(p.printTo(target)) << where;
            // The scheme holds its paper size as text, in inches, which is the unit checkGeometry
            // expects.
            const double w = Numbers::Val(p.scheme.paperWidth), h = Numbers::Val(p.scheme.paperHeight);
            const int perPage = int(Numbers::Val(p.scheme.noOfItems));
            // Rounds the division up, so a part-filled last page counts: 60 lines at 25 a page
            // give (60 + 24) / 25 = 3.
            ASSERT_EQ(int(target.pages.size()), (n + perPage - 1) / perPage) << where;
            if (!c.purchase) {
                // A fixed count beside the computed one. Three pages for 60 lines needs 20 to 29
                // items a page; the fallback of 35 in loaded() would give two and fail here.
                EXPECT_EQ(int(target.pages.size()), n == 60 ? 3 : 1) << where;
            }
            QStringList drawn;
            for (size_t pg = 0; pg < target.pages.size(); ++pg) {
                checkGeometry(*target.pages[pg], w, h, where + " page " + std::to_string(pg + 1));
                for (const testprint::DrawnText& t : target.pages[pg]->texts) drawn << t.text;
                const QString pageNo = QStringLiteral("Page %1 of %2").arg(pg + 1).arg(target.pages.size());
                EXPECT_TRUE(target.pages[pg]->hasText(pageNo)) << where << " " << pageNo.toStdString();
            }
            // Every figure of every line as the record holds it.
            for (int i = 1; i <= bill.ItemCount; ++i)
                for (const char* field : {"Qty", "Rate", "Total", "NetVal", "TaxableAmt", "GrossVal"}) {
                    const QString v = bill.line(field, i);
                    const NodeRecord r = p.scheme.recordOf(nodeNumber(field));
                    // Layouts differ in the fields they show, so a field not ticked in this
                    // scheme, or empty in the record, is not looked for.
                    if (!p.scheme.ticked(nodeNumber(field)) || v.isEmpty()) continue;
                    EXPECT_TRUE(drawn.contains(v)) << where << " line " << i << " " << field << " " << v.toStdString()
                                                   << " (" << r.key.toStdString() << ")";
                }
            const QString amount = bill.BillAmount;
            // Compares the end of the text, so the amount is found even when a caption is drawn in
            // front of it as one string.
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                    [&](const QString& t) { return t.endsWith(amount); }))
                << where << " bill amount " << amount.toStdString();
            // No float noise anywhere.
            for (const QString& t : drawn)
                EXPECT_FALSE(t.contains(QRegularExpression("\\.\\d{3,}"))) << where << " " << t.toStdString();
        }
    }
}

TEST_P(WholesalePrintTest, DefaultSalesLayoutIsAGstTaxInvoice)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    for (const bool interState : {false, true}) {
        const SalesBillData b = salesBill(3, interState);
        // Fills the global print record, as setBill is not called on this printer before it prints
        // to the PDF.
        FillSalesPrintRecord(db, b, false, gBillPrint());
        GraphicPrinter p = loaded("INVOICE-DEFAULT-Sales");
        const QString pdf = tmp->filePath(interState ? "igst.pdf" : "local.pdf");
        ASSERT_TRUE(p.printToPdf(pdf));
        const QString text = pdfText(pdf);
        const std::string dump = text.toStdString();
        // The three-line bill is over 1,10,00,000, so the amount in words must contain "Crore".
        // The party is looked for up to the dash alone, which leaves the dash and the rupee sign
        // out of this check.
        for (const QString& s : {QStringLiteral("Tax Invoice"), QStringLiteral("32AAACS1234F1Z5"),
                                 b.partyGstin, b.placeOfSale, QStringLiteral("30049099"),
                                 QStringLiteral("Sree Medical Distributors"), QStringLiteral("Müller & Sons"),
                                 QStringLiteral("WS/2026/1047"), QStringLiteral("B07919X"),
                                 money(b.billAmount), QStringLiteral("Crore")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << dump;
        // Per rate: the taxable value and the tax of the stored bill, in two decimals.
        // (The table's rows stand beside the footer's summary.)
        const int rates = int(b.taxSplit.split("\r\n", Qt::SkipEmptyParts).size()) - 1;
        // Drops the heading and takes as many rows as the bill has rates, which leaves out
        // whatever the filled record holds after them. mid() returns fewer rows if some are
        // missing, so the count is asserted next.
        const QStringList printedRows = gBillPrint().TaxSplit.split("\r\n", Qt::SkipEmptyParts).mid(1, rates);
        ASSERT_EQ(printedRows.size(), rates);
        for (const QString& line : printedRows) {
            // Cuts the row at its first capital letter, where the summary begins. With no capital
            // indexOf gives -1, and left(-1) keeps the whole line.
            const QString row = line.left(line.indexOf(QRegularExpression("[A-Z]")));
            // Both sides are reduced to single blanks, since pdftotext spaces the columns by their
            // place on the page.
            EXPECT_TRUE(text.simplified().contains(row.simplified())) << row.toStdString() << "\n" << dump;
            // The first word is the tax rate, which need not have decimals. The figures after it
            // must have exactly two.
            for (const QString& f : row.simplified().split(' ').mid(1))
                EXPECT_TRUE(f.contains(QRegularExpression("^-?\\d+\\.\\d\\d$"))) << row.toStdString();
        }
        const QString splitHead = b.taxSplit.split("\r\n").first().simplified();
        EXPECT_EQ(splitHead, interState ? "Tax% Taxable IGST" : "Tax% Taxable CGST SGST");
        EXPECT_TRUE(text.simplified().contains(splitHead)) << dump;
        for (const char* leftover : {"COMPANY NAME", "PettySales", "InvConditions", "TIN No", "CST No"})
            EXPECT_FALSE(text.contains(leftover)) << leftover;
        // The buyer without a GSTIN is named unregistered.
        SalesBillData u = b;
        u.partyGstin.clear();
        BillPrintRecord r;
        FillSalesPrintRecord(db, u, false, r);
        EXPECT_EQ(r.PartyGSTIN, "Unregistered");
    }
}

TEST_P(WholesalePrintTest, TotalsPrintThroughTheAmountFormat)
{
    // Line totals whose binary sum carries noise.
    SalesBillData b = salesBill(3, false);
    // Unrounded, three of these make 12236374.86999, which would print as 12236374.87. Rounded one
    // by one to 4078791.62 they make 12236374.86, the sum a reader gets from the printed lines.
    for (SalesBillLine& l : b.lines) l.netAmount = 4078791.62333;
    BillPrintRecord r;
    FillSalesPrintRecord(db, b, false, r);
    EXPECT_EQ(r.TITot, "12236374.86");   // the sum of the printed line totals
    EXPECT_EQ(r.TNetVal, "12236374.86");
    // The quantities of the three lines: 875 + 1 + 100000.
    EXPECT_EQ(r.TQty, "100876.00");
    EXPECT_EQ(GetVariableString(r, "TTAmt2", QString()), money(Numbers::Val(r.TTAmt) + Numbers::Val(r.TaxAmount)));

    // The purchase layout's Net total is the lines' net value.
    PurchaseBillData pb;
    PurchaseBillLine pl;
    pl.itemId = 9001;
    pl.qty = 10;
    pl.amount = 1000;
    pl.discount = 25.5;
    pl.netAmount = 1100;
    pb.lines = {pl, pl};
    FillPurchasePrintRecord(db, pb, r);
    // Two lines of 1000 - 25.50 make 1949.00. The netAmount of 1100 differs on purpose: using it
    // would give 2200.00. The record is the one filled by the sales bill above, so the purchase
    // filler must also replace the old value.
    EXPECT_EQ(r.NetValAmt, "1949.00");
}

// ----------------------------------------------------------------- dot matrix

namespace {

// The printer's columns of each line of a stream, in inches, by the pitch the
// stream selects: ESC P 10, ESC M 12, ESC g 15 characters an inch, SI
// condensed (10 -> 17.14, 12 -> 20), DC2 back; ESC W 1 and SO double width
// (SO to the end of the line).
QVector<double> lineWidths(const QByteArray& s, QByteArray* text = nullptr)
{
    // Steps through the stream as a printer would, keeping the current pitch and adding the width
    // of each printed character. If a text buffer is given, it receives the characters without
    // their printer codes, so the same pass serves to check the figures.
    QVector<double> widths;
    double cpi = 10, width = 0;
    bool condensed = false, wide = false, so = false;
    // The width of one character in inches. Condensed type at 10 characters an inch gives 1 /
    // 17.14, so 137 characters take 7.99 inches; double width makes the same text twice as long.
    // At 15 characters an inch condensing changes nothing here.
    auto pitch = [&] {
        double c = cpi;
        if (condensed) c = cpi == 10 ? 17.14 : cpi == 12 ? 20 : cpi;
        return (wide || so ? 2.0 : 1.0) / c;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Unsigned, because a code such as 0x81 for ü could be negative as a plain char and would
        // then be dropped below as a control code.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x1b && i + 1 < s.size()) {
            const char k = s[i + 1];
            if (k == 'P') cpi = 10;
            else if (k == 'M') cpi = 12;
            else if (k == 'g') cpi = 15;
            else if (k == 0x0e) so = true;
            else if (k == 0x0f) condensed = true;
            // The parameter may be the byte 1 or the digit "1"; another value turns double width
            // off.
            if (k == 'W') wide = s[i + 2] == 1 || s[i + 2] == '1';
            // Commands with one parameter byte.
            if (k == 'W' || k == 't' || k == 'C' || k == 'x' || k == 'k' || k == '-' || k == 'j')
                i += 2;
            else
                i += 1;
            // The command's parameter has been stepped over as well. Otherwise the 0x42 of the
            // form length would be counted and copied as a printed "B".
            continue;
        }
        if (c == 0x0f) { condensed = true; continue; }
        if (c == 0x12) { condensed = false; continue; }
        if (c == 0x0e) { so = true; continue; }
        if (c == 0x14) { so = false; continue; }
        if (c == '\r') continue;
        // A form feed ends a line just as a line feed does and puts a newline in the text, so
        // patterns anchored to a line also work at the top of a page. SO ends here, while the
        // pitch, condensed type and ESC W stay in force on the next line.
        if (c == '\n' || c == '\f') {
            widths << width;
            width = 0;
            so = false;
            if (text) *text += '\n';
            continue;
        }
        if (c < 0x20) continue;
        width += pitch();
        if (text) *text += char(c);
    }
    // Adds what follows the last line end; for a stream that ends in a form feed this is a width
    // of 0.
    widths << width;
    return widths;
}

} // namespace

TEST_P(WholesalePrintTest, BuiltInTextLayoutFitsTheCarriageWithEveryFigure)
{
    // The template's sections are separated by the byte 0xA2. The second is the page design handed
    // to the renderer and the third holds the settings.
    const QList<QByteArray> sections = FillTemplateStrValue().split('\xA2');
    ASSERT_EQ(sections.size(), 3);
    TextScheme scheme;
    scheme.applySettings(sections[2], true);
    for (const int n : {3, 60}) {
        // The short bill is in-state and the long one inter-state, so the layout is tried with
        // both forms of the tax.
        const SalesBillData b = salesBill(n, n == 60);
        BillPrintRecord r;
        FillSalesPrintRecord(db, b, false, r);
        const TextBillRenderer tr(sections[1], scheme.settings, r);
        const QByteArray stream = tr.printStream();
        const std::string where = std::to_string(n) + " lines";

        // Code page 437 chosen, then the form length of 66 lines (11").
        EXPECT_TRUE(stream.startsWith(QByteArray("\x1b@\x1bt\x01\x1b" "C\x42", 7))) << where;
        // A form feed ends every page.
        EXPECT_EQ(stream.count('\f'), tr.pageCount()) << where;
        // Together with the count above this places a form feed after the last page too, so the
        // sheet leaves the printer and the next bill starts on a new one.
        EXPECT_TRUE(stream.endsWith('\f')) << where;
        // Every double width closed: ESC W 1 as often as ESC W 0.
        EXPECT_EQ(stream.count(QByteArray("\x1bW\x01", 3)), stream.count(QByteArray("\x1bW\0", 3))) << where;
        EXPECT_FALSE(stream.contains(QByteArray("\x1b\x12", 2))) << "ESC DC2 is no command";
        // ü in code page 437, the dash and the rupee sign as plain text.
        EXPECT_TRUE(stream.contains(QByteArray("M\x81ller & Sons - Rs.", 19))) << where;

        QByteArray text;
        const QVector<double> widths = lineWidths(stream, &text);
        for (int i = 0; i < widths.size(); ++i)
            EXPECT_LE(widths[i], 8.0) << where << " line " << i << " is " << widths[i] << "\" wide";
        // Lines a page: never more than the form length.
        for (const QByteArray& page : stream.split('\f'))
            EXPECT_LE(page.count('\n'), 66) << where;
        // Every figure of every line, whole and apart from its neighbours.
        const QString printed = QString::fromLatin1(text);
        EXPECT_FALSE(printed.contains('#')) << where;
        for (int i = 1; i <= r.ItemCount; ++i)
            for (const char* field : {"Qty", "FreeQty", "MRP", "Rate", "DiscAmt", "TaxableAmt", "TaxPer", "Total", "HSNCode"}) {
                // A figure must have a blank or a line end on both sides. A plain search would
                // find 12.50 inside 112.50 and miss two columns run together.
                const QString v = r.line(field, i);
                if (v.isEmpty()) continue;
                EXPECT_TRUE(printed.contains(QRegularExpression("(^| )" + QRegularExpression::escape(v) + "( |$)",
                                                                QRegularExpression::MultilineOption)))
                    << where << " line " << i << " " << field << " " << v.toStdString();
            }
        for (const QString& name : {nameOf(1), nameOf(n)}) EXPECT_TRUE(printed.contains(name)) << where;
        for (const QString& s : {QStringLiteral("Tax Invoice"), QStringLiteral("32AAACS1234F1Z5"), b.partyGstin,
                                 b.placeOfSale, money(b.billAmount)})
            EXPECT_TRUE(printed.contains(s)) << where << " " << s.toStdString();
        for (const char* leftover : {"INVOICE FORM 8A", "TIN : 0000", "VAT", "KVAT"})
            EXPECT_FALSE(printed.contains(leftover)) << leftover;

        // The preview shows what the paper shows.
        const QString preview = tr.previewText();
        // The preview is Unicode, so the ü is itself here and not byte 0x81, but the dash and the
        // rupee sign must already be replaced as they are on paper.
        EXPECT_TRUE(preview.contains(QString::fromUtf8("Müller & Sons - Rs."))) << where;
        EXPECT_FALSE(preview.contains(QChar(0x20B9)));
    }
}

// The built-in dot-matrix invoice with a line of Rs. 10 crore and more: every
// figure of the item line stands apart from its neighbours (the discount
// "0.00" and a taxable value of 12 places once printed as one number), and
// the line keeps the width of its headings, the room taken from blanks.
TEST(TextBillColumns, TenCroreFiguresStayApart)
{
    const QList<QByteArray> sections = FillTemplateStrValue(0, "DOS-PRINT-Sales").split(char(0xA2));
    ASSERT_GE(sections.size(), 3);
    struct Line { const char *qty, *free, *mrp, *rate, *disc, *taxable, *total; };
    // The totals are the taxable value plus 12 %: 295727117.40 x 1.12 = 331214371.49. The second
    // case fills the columns with nines, and the third has small figures, which must give a line
    // of the same width.
    const Line cases[] = {{"120000.00", "0.00", "4928.79", "2464.39", "0.00", "295727117.40", "331214371.49"},
                          {"9999999.99", "99999.99", "99999.99", "99999.99", "99999.99", "999999999.99", "1119999999.99"},
                          {"1.00", "0.00", "10.00", "8.93", "0.00", "8.93", "10.00"}};
    for (const Line& c : cases) {
        BillPrintRecord b;
        b.reset(205);
        b.ItemCount = 1;
        b.SlNo[1] = "1";
        b.ItemName[1] = "PARACETAMOL 500 TABLETS 10X10";
        b.HSNCode[1] = "30049099";
        b.BatchCode[1] = "B240001";
        b.ExpiryDate[1] = "06/27";
        b.Qty[1] = c.qty;
        b.FreeQty[1] = c.free;
        b.MRP[1] = c.mrp;
        b.Rate[1] = c.rate;
        b.DiscAmt[1] = c.disc;
        b.TaxableAmt[1] = c.taxable;
        b.TaxPer[1] = "12";
        b.Total[1] = c.total;
        TextSchemeSettings s;
        s.formLength = "0";
        const QStringList page = QString::fromLatin1(TextBillRenderer(sections[1], s, b).FillPreviewText()).split("\r\n");
        int at = -1;
        // The item line is found by its serial number and name, so the test does not depend on how
        // many heading lines the design has. It stays -1 if the line is missing, and the assertion
        // below stops the test.
        for (int i = 0; i < page.size(); ++i)
            if (page[i].startsWith("1  PARACETAMOL")) at = i;
        ASSERT_GE(at, 1) << page.join('\n').toStdString();
        const QString line = page[at];
        // Splitting at blanks shows columns that have run together: "0.00" against "295727117.40"
        // would give one word in place of two, and the lists would differ.
        const QStringList words = line.simplified().split(' ');
        const QStringList expected{"1", "PARACETAMOL", "500", "TABLETS", "10X10", "30049099", "B240001", "06/27",
                                   c.qty, c.free, c.mrp, c.rate, c.disc, c.taxable, "12", c.total};
        EXPECT_EQ(words, expected) << line.toStdString();
        // As wide as the headings two lines above (the rule between).
        EXPECT_EQ(line.size(), page[at - 2].size() - 5) << line.toStdString() << "\n" << page[at - 2].toStdString();
    }
}

TEST(TextBillColumns, FiguresAreNeverCutAndNamesWrap)
{
    BillPrintRecord b;
    b.reset(205);
    b.ItemCount = 2;
    b.SlNo[1] = "1";
    b.SlNo[2] = "2";
    b.ItemName[1] = "Generic Medicine Number 001 Tablets 10x10 IP";
    b.ItemName[2] = "Short";
    b.Qty[1] = "100000";
    b.Qty[2] = "12";
    b.Rate[1] = "1142.86";
    b.Rate[2] = "5.5";
    b.TaxAmt[1] = "1234567.50";
    TextSchemeSettings s;
    // With both lengths "0" the expected text is just the heading, the item lines and the footer,
    // with no blank lines to fill the page.
    s.itemLines = "0";
    s.formLength = "0";
    // L pads on the right, as for names, and R on the left, as for figures.
    auto L = [](const QByteArray& t, int w) { return t + QByteArray(w - t.size(), ' '); };
    auto R = [](const QByteArray& t, int w) { return QByteArray(w - t.size(), ' ') + t; };
    struct Case { const char* itemLine; QByteArray expected; };
    // A column is as wide as the text before its ">": "Qty" with three blanks is 6 wide, "Qty"
    // alone 3. The value 100000 widens the narrow one to 6 on both lines, so 12 is set under it
    // with four blanks in front.
    const Case cases[] = {
        {"SN>Qty   >", "1 100000\r\n2 " + R("12", 6)},
        // A figure wider than its column widens the column, never cut nor run
        // into the figure beside it.
        {"SN>Qty>", "1 100000\r\n2     12"},
        {"SN>Rate>", "1 1142.86\r\n2     5.5"},
        {"SN> ALLTAX>", "1 1234567.50\r\n2 " + QByteArray(10, ' ')},
        // A name wider than its column goes on the next lines, cut at blanks.
        {"SN>ItemName            >Qty   >",
         "1 " + L("Generic Medicine", 20) + "100000\r\n  " + L("Number 001 Tablets", 20) + R("", 6)
             + "\r\n  " + L("10x10 IP", 20) + R("", 6) + "\r\n2 " + L("Short", 20) + R("12", 6)},
    };
    for (const Case& c : cases) {
        const QByteArray design = QByteArray("H\r\n") + c.itemLine + "\r\nT";
        EXPECT_EQ(TextBillRenderer(design, s, b).FillPreviewText(), "H\r\n" + c.expected + "\r\nT") << c.itemLine;
    }
    // Wrapped names count as lines of the page.
    s.itemLines = "2";
    // At 20 characters the first name takes three lines and the second one, four in all, which
    // makes two pages of two lines. Counting items instead of lines would give one page.
    const TextBillRenderer paged("H\r\nSN>ItemName            >\r\nT", s, b);
    EXPECT_EQ(paged.pageCount(), 2);
}

TEST_P(WholesalePrintTest, TextBillGoesToThePrinterWithFormFeeds)
{
    // Collects the jobs in memory, so the bytes that would go to the printer can be checked.
    MemoryRawPrinter sink;
    setRawPrinter(&sink);
    FillSalesPrintRecord(db, salesBill(60, false), false, gBillPrint());
    BillPrintOptions o;
    o.autoPrint = true;
    bool printed = false;
    // PrintBillText takes no bill, so the global record has to be filled first. With autoPrint it
    // prints at once and returns no window.
    EXPECT_EQ(PrintBillText("TEXTBILL-Sales", o, &printed), nullptr);
    EXPECT_TRUE(printed);
    ASSERT_EQ(sink.jobs.size(), 1);
    const QByteArray& job = sink.jobs[0].data;
    // The literal is split before the C because C is a hex digit: written together, it would be
    // read as part of the escape.
    EXPECT_TRUE(job.contains(QByteArray("\x1b" "C\x42", 3)));
    EXPECT_EQ(job.count('\f'), 3) << "60 lines of 25 a page";
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// ------------------------------------------------------------ damaged files

TEST_P(WholesalePrintTest, DamagedLayoutFilesAreRefusedAndNothingIsPrinted)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    FillSalesPrintRecord(db, salesBill(3, false), false, gBillPrint());
    const QString scheme = "INVOICE-DEFAULT-Sales";
    const QString path = schemeFilePath(gLogin().gCompanyDb, scheme);
    const BuiltInLayout l = builtInLayout("Sales", "INVOICE-DEFAULT.txt");
    // The built-in layout with its company placeholders filled in. The cut cases below are made
    // from it, so they fail for the damage and not for some other difference.
    const QString whole = fillCompanyPlaceholders(l.text, "Shop", "Road");
    struct Case { const char* what; QByteArray bytes; };
    // The last case leaves out the three characters before the first 0xDC that follows "Qty". The
    // text on both sides stays as it was, so the damage lies in the middle of the file and not at
    // its end.
    const Case cases[] = {
        {"garbage", QByteArray("\x00\x13garbage\xff\xfe not a layout at all", 36)},
        {"cut short", whole.left(whole.size() / 2).toLatin1()},
        {"last records missing", whole.left(whole.size() - 20).toLatin1()},
        {"a record cut short", whole.left(whole.indexOf(QChar(0xDC), whole.indexOf("Qty")) - 3).toLatin1()
                                   + whole.mid(whole.indexOf(QChar(0xDC), whole.indexOf("Qty"))).toLatin1()},
    };
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Clears the messages of the case before, so that the count of exactly one below belongs
        // to this file.
        prompts->clear();
        BillPrintOptions o;
        o.autoPrint = true;
        o.printToFile = tmp->filePath("damaged.pdf");
        EXPECT_EQ(PrintBillGraphic(scheme, o), nullptr) << c.what;
        EXPECT_FALSE(QFileInfo::exists(o.printToFile)) << c.what << ": nothing printed";
        ASSERT_EQ(prompts->texts().size(), 1) << c.what;
        EXPECT_TRUE(prompts->last().contains(QFileInfo(path).fileName())) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("\"" + scheme + "\"")) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("damaged"));
    }

    // The designer offers the built-in layout back.
    prompts->clear();
    // The file on disk is still the last damaged one, so opening the designer must ask this
    // question, and the scripted answer is Yes.
    prompts->expect("Do you want to restore the built-in layout", ui::Yes);
    frmWindowsPrint* w = PreviewBillGraphic(scheme);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->schemeDamaged());
    closeGraphicPrintWindow();
    prompts->clear();
    BillPrintOptions o;
    o.autoPrint = true;
    // A new file name, so that its existence proves this print. Printing without a question shows
    // that the restored layout is also the one the print loads, not just the one the designer
    // held.
    o.printToFile = tmp->filePath("restored.pdf");
    PrintBillGraphic(scheme, o);
    EXPECT_TRUE(QFileInfo::exists(o.printToFile));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(WholesalePrintTest, DamagedTextLayoutsSendNothingToThePrinter)
{
    MemoryRawPrinter sink;
    setRawPrinter(&sink);
    FillSalesPrintRecord(db, salesBill(3, false), false, gBillPrint());
    const QString scheme = "SHOPTEXT-Sales";
    const QString path = QDir(schemeFolder()).filePath(gLogin().gCompanyDb + "_" + scheme + ".txt");
    struct Case { const char* what; QByteArray bytes; };
    // The second case has its three sections, but its design holds a heading and a footer and no
    // line of item columns. The literal is split after \xA3 where a digit follows, which would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"garbage", QByteArray("\x01\x02garbage without sections")},
        {"no item line", QByteArray("PartyName\xA3\xA3" "0\xA3" "1\xDC\xA2" "HEAD <InvNo>\r\nTAIL <BillAmount>\r\n\xA2" "ItemLines=25")},
    };
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        prompts->clear();
        BillPrintOptions o;
        o.autoPrint = true;
        // Starts as true, so the check below passes only if the call itself sets it to false.
        bool printed = true;
        EXPECT_EQ(PrintBillText(scheme, o, &printed), nullptr) << c.what;
        EXPECT_FALSE(printed) << c.what;
        EXPECT_TRUE(sink.jobs.isEmpty()) << c.what;
        ASSERT_EQ(prompts->texts().size(), 1) << c.what;
        EXPECT_TRUE(prompts->last().contains(QFileInfo(path).fileName())) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("\"" + scheme + "\"")) << prompts->last().toStdString();
    }
}

// An inter-state bill with cess on every sales layout and on the dot-matrix
// bill: the cess prints per rate and in the footer, and the printed footer
// adds up to the bill amount.
TEST_P(WholesalePrintTest, InterStateCessPrintsAndTheFooterAddsUp)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    const SalesBillData b = salesBill(12, true, 12);
    // The 12 % lines are 3, 6, 9 and 12, each with 12 % of 8923000 = 1070760 in cess, so the bill
    // carries 4283040. This makes sure that the cess checks do not run on zero.
    ASSERT_GT(b.cessOnTax, 1000000);
    BillPrintRecord filled;
    FillSalesPrintRecord(db, b, false, filled);
    const QRegularExpression head("^Tax%\\s+Taxable\\s+IGST\\s+Cess\\s");
    EXPECT_TRUE(filled.TaxSplit.split("\r\n").first().trimmed().contains(head)) << filled.TaxSplit.toStdString();
    // The figure after a caption on the printed page.
    auto after = [](const QString& text, const QString& caption) {
        // The colon must follow the caption, which keeps the "IGST" and "Cess" of the tax table's
        // heading from matching. The sign is allowed because the round-off may be negative. A
        // missing caption gives NaN, which fails the comparisons below.
        const QRegularExpression re(QRegularExpression::escape(caption) + "\\s*:\\s*(-?[0-9]+\\.[0-9]{2})(?![0-9])");
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    for (const char* scheme : {"INVOICE-DEFAULT-Sales", "RETAIL-WINDOWS-Sales", "WHOLESALE-WINDOWS-Sales",
                               "FLEXI-PRINT-Sales"}) {
        FillSalesPrintRecord(db, b, false, gBillPrint());
        GraphicPrinter p = loaded(scheme);
        const QString pdf = tmp->filePath(QString::fromLatin1(scheme) + ".pdf");
        ASSERT_TRUE(p.printToPdf(pdf)) << scheme;
        // Ligatures (the "ff" of "Round Off") as their letters.
        const QString text = pdfText(pdf).normalized(QString::NormalizationForm_KC);
        const std::string dump = text.toStdString();
        const double taxable = after(text, "Taxable Value"), igst = after(text, "IGST"),
                     cess = after(text, "Cess"), round = after(text, "Round Off"),
                     bill = after(text, "Bill Amount");
        EXPECT_DOUBLE_EQ(cess, std::round(b.cessOnTax * 100) / 100) << scheme << "\n" << dump;
        // The tolerance of half a paisa covers binary noise; a footer wrong by one paisa still
        // fails.
        EXPECT_NEAR(taxable + igst + cess + round, bill, 0.005) << scheme << "\n" << dump;
        EXPECT_DOUBLE_EQ(bill, b.billAmount) << scheme;
        // The tax table's rows, the cess among them.
        for (const QString& row : filled.TaxSplit.split("\r\n", Qt::SkipEmptyParts))
            EXPECT_TRUE(text.simplified().contains(row.simplified())) << scheme << " " << row.toStdString();
    }
    // The dot-matrix bill of the built-in text layout.
    FillSalesPrintRecord(db, b, false, gBillPrint());
    const QList<QByteArray> sections = FillTemplateStrValue().split('\xA2');
    ASSERT_EQ(sections.size(), 3);
    TextScheme scheme;
    scheme.applySettings(sections[2], true);
    QByteArray plain;
    // Called for the text alone: the printer codes would otherwise stand between a caption and its
    // figure.
    lineWidths(TextBillRenderer(sections[1], scheme.settings, gBillPrint()).printStream(), &plain);
    const QString page = QString::fromLatin1(plain);
    const double cess = after(page, "Cess");
    EXPECT_DOUBLE_EQ(cess, std::round(b.cessOnTax * 100) / 100) << page.toStdString();
    EXPECT_NEAR(after(page, "Taxable Value") + after(page, "IGST") + cess + after(page, "Round Off"),
                after(page, "Bill Amount"), 0.005)
        << page.toStdString();
}

// The tests written with TEST_P need their suite instantiated before they run at all, so this line
// has to stay with the fixture. The two TextBillColumns tests are plain TESTs and do not depend on
// it.
VARNOK_DB_TEST(WholesalePrintTest);
