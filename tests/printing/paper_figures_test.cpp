// Figures on paper as they stand: the General format without binary tails,
// one-line texts fitted to their boxes, the seller's GSTIN only when the
// company has one, every token of the built-in text layout filled, and the
// HSN on every built-in layout headed "Tax Invoice".

#include "core/Globals.h"
#include "printing/BillPrintRecord.h"
#include "printing/BuiltInLayouts.h"
#include "printing/TemplateModel.h"
#include "printing/TemplateVariables.h"
#include "printing/TextBillRenderer.h"
#include "printing/TextScheme.h"
#include "printing/report/ReportFormat.h"
#include "printing/report/ReportLayout.h"
#include "support/ScriptedPrompter.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace printing;

TEST(GeneralFormat, AtMostFifteenSignificantDigits)
{
    // 0.1 + 0.2 is held as 0.30000000000000004; at fifteen digits the tail is gone and 0.3 is
    // printed. Small values stay in plain decimals, 1e-7 as 0.0000001, with no exponent.
    const struct { double value; const char* text; } cases[] = {
        {1071158.6000000001, "1071158.6"}, {0.1 + 0.2, "0.3"},           {139464478.64, "139464478.64"},
        {12, "12"},                         {-0.5, "-0.5"},               {1e-7, "0.0000001"},
        {25358.63 * 3, "76075.89"},         {-1071158.6000000001, "-1071158.6"}, {0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::formatValue(QVariant(c.value), QString()), QString::fromLatin1(c.text)) << c.text;
}

TEST(FitToWidth, FiguresShrinkOrHashTextsEndWithAMark)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(160);   // 8 points in twips
    const QFontMetricsF fm(font);
    const QString figure = QStringLiteral("1071158.60");
    const double natural = fm.horizontalAdvance(figure);

    // fitToWidth changes the font it is given, so each case starts again from a copy of the
    // untouched one.
    QFont f = font;
    EXPECT_EQ(report::fitToWidth(figure, natural + 1, true, f), figure);
    EXPECT_EQ(f.pixelSize(), 160);
    f = font;
    EXPECT_EQ(report::fitToWidth(figure, natural * 0.8, true, f), figure) << "smaller type, never cut";
    EXPECT_LT(f.pixelSize(), 160);
    EXPECT_LE(QFontMetricsF(f).horizontalAdvance(figure), natural * 0.8);
    f = font;
    // At three tenths of the width even the smaller type is not enough. A figure is then replaced
    // by hashes, because one with digits missing would read as another amount.
    const QString hashes = report::fitToWidth(figure, natural * 0.3, true, f);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#+$")).match(hashes).hasMatch()) << hashes.toStdString();

    f = font;
    const QString name = QStringLiteral("SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS");
    // An ordinary text is cut, and its mark has to fit in the width as well.
    const QString cut = report::fitToWidth(name, fm.horizontalAdvance(name) / 2, false, f);
    EXPECT_TRUE(cut.endsWith(u'~')) << cut.toStdString();
    EXPECT_LE(fm.horizontalAdvance(cut), fm.horizontalAdvance(name) / 2);
    // A GSTIN is an identifier: smaller type, never cut.
    f = font;
    const QString gstin = QStringLiteral("32AAB0000005A1Z5");
    // The third argument is false here as for the name, so the GSTIN is recognised by its own
    // text.
    EXPECT_EQ(report::fitToWidth(gstin, fm.horizontalAdvance(gstin) * 0.85, false, f), gstin);
    EXPECT_LE(QFontMetricsF(f).horizontalAdvance(gstin), fm.horizontalAdvance(gstin) * 0.85);

    // Grouping commas, a percent sign, dates and a trailing Dr still make a figure; a letter at
    // the front, a GSTIN or an empty text does not.
    for (const char* t : {"25358.63", "-12.50", "1,39,46,447.64", "12%", "31-Mar-2025", "01/04/2024", "152.30 Dr"})
        EXPECT_TRUE(report::isFigureText(QString::fromLatin1(t))) << t;
    for (const char* t : {"S767", "32AABCS1234F1Z5", "Total", "", "Page 1 of 2"})
        EXPECT_FALSE(report::isFigureText(QString::fromLatin1(t))) << t;
}

// The GSTIN is a global setting, so TearDown clears it for the tests that follow.
class SellerGstinTest : public ::testing::Test {
protected:
    void TearDown() override { gSettings().gMyGstin.clear(); }
    ScopedPrompter prompts;
};

// A company without a GSTIN (the setting holding only the state code) prints
// none and is asked before a tax invoice prints.
TEST_F(SellerGstinTest, NoneIsPrintedAndATaxInvoiceAsksFirst)
{
    BillPrintRecord bill;
    bill.reset(10);
    // All four mean no GSTIN: the state code alone, nothing, the code among blanks, and a word
    // that is not a number.
    for (const char* none : {"32", "", " 32 ", "GSTIN"}) {
        gSettings().gMyGstin = QString::fromLatin1(none);
        EXPECT_EQ(sellerGstin(), QString()) << none;
        // The caption goes with the value, so the bill does not show a bare GSTIN label with
        // nothing after it.
        EXPECT_EQ(GetVariableString(bill, QStringLiteral("CompanyGSTIN"), QStringLiteral("GSTIN : ")), QString());
        EXPECT_EQ(GetVariableString(bill, QStringLiteral("GSTIN"), QByteArray()), QByteArray());
    }
    // The answer has to be lined up before the call, which asks and returns what was chosen.
    prompts->expect(QStringLiteral("This company has no GSTIN"), ui::No);
    EXPECT_FALSE(confirmTaxInvoiceWithoutGstin(QStringLiteral("Tax Invoice")));
    prompts->expect(QStringLiteral("This company has no GSTIN"), ui::Yes);
    // Blanks and bold tags around the words do not hide that this is a tax invoice.
    EXPECT_TRUE(confirmTaxInvoiceWithoutGstin(QStringLiteral("    <B>Tax Invoice</B>")));
    EXPECT_TRUE(confirmTaxInvoiceWithoutGstin(QStringLiteral("Estimate"))) << "no question";

    // Entered in small letters, printed in capitals.
    gSettings().gMyGstin = QStringLiteral("32aabcs1234f1z5");
    EXPECT_EQ(sellerGstin(), QStringLiteral("32AABCS1234F1Z5"));
    EXPECT_EQ(GetVariableString(bill, QStringLiteral("CompanyGSTIN"), QStringLiteral("GSTIN : ")),
              QStringLiteral("GSTIN : 32AABCS1234F1Z5"));
    EXPECT_EQ(GetVariableString(bill, QStringLiteral("GSTIN"), QByteArray()), QByteArray("32AABCS1234F1Z5"));
    EXPECT_TRUE(confirmTaxInvoiceWithoutGstin(QStringLiteral("Tax Invoice")));
    // Two questions in all: neither the estimate nor the invoice with a GSTIN asked one.
    EXPECT_EQ(prompts->shown().size(), 2u);
}

// The built-in text layout printed to its last line: no token is left as
// "<Token>", the taxable value among them.
TEST(BuiltInTextLayout, EveryTokenIsFilled)
{
    gSettings().gMyGstin = QStringLiteral("32AABCS1234F1Z5");
    gLogin().gCompanyName = QStringLiteral("Sree Krishna Pharmaceutical Distributors Private Limited");
    // The built-in value is several sections in one, parted by the byte 0xA2; the second piece is
    // the layout rendered below.
    const QList<QByteArray> sections = FillTemplateStrValue().split(char(0xA2));
    ASSERT_GE(sections.size(), 2);
    BillPrintRecord b;
    b.reset(210);
    // The lines are filled from index 1, so with two items the entries used are 1 and 2.
    b.ItemCount = 2;
    for (int i = 1; i <= 2; ++i) {
        b.SlNo[i] = QString::number(i);
        b.ItemName[i] = QStringLiteral("Item %1").arg(i);
        b.HSNCode[i] = QStringLiteral("30049099");
        b.Qty[i] = QStringLiteral("10");
        b.Total[i] = QStringLiteral("1120.00");
    }
    b.InvNo = QStringLiteral("S767");
    b.InvDate = QStringLiteral("14/Dec/26");
    b.PartyName = QStringLiteral("Ravi Medicals");
    b.PartyGSTIN = QStringLiteral("32AAAAA0000A1Z5");
    b.PlaceOfSale = QStringLiteral("Kerala");
    // The footer's figures, worked out with the bill.
    b.TaxSplit = QStringLiteral("Tax%  Taxable  CGST  SGST    Taxable Value : 2000.00\r\n"
                                "12    2000.00  120.00 120.00  CGST : 120.00");
    b.BillAmount = QStringLiteral("2240.00");
    b.TQty = QStringLiteral("20");
    b.TFQty = QStringLiteral("0");
    const TextBillRenderer r(sections[1], TextSchemeSettings(), b);
    const QString text = r.previewText();
    // Matches opening and closing tags alike and captures the bare name. Names in the formatting
    // list are print codes, which may stay in the preview; another name left over is a token no
    // value was put in for.
    static const QRegularExpression token(QStringLiteral("</?([A-Za-z_-]+)>"));
    static const QStringList formatting = {"B", "BIG", "SML", "STRONG", "DH", "ITALIC", "LINED", "ROMAN", "DRAFT",
                                           "SANSERIF"};
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(formatting.contains(name)) << "unfilled token <" << name.toStdString() << ">";
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Taxable Value : 2000.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GSTIN : 32AABCS1234F1Z5")));
    EXPECT_TRUE(text.contains(QStringLiteral("30049099")));
    // The company's name whole, and "For <company>" within the line.
    const QString forLine = QStringLiteral("For ") + gLogin().gCompanyName;
    bool found = false;
    for (const QString& l : text.split(u'\n'))
        if (l.trimmed() == forLine) {
            found = true;
            // The column where the line's text ends, blanks in front included, must not pass 96.
            EXPECT_LE(l.indexOf(forLine) + forLine.size(), 96) << l.toStdString();
        }
    EXPECT_TRUE(found);
    gSettings().gMyGstin.clear();
    gLogin().gCompanyName.clear();
}

// Every built-in graphic layout headed "Tax Invoice" prints each line's HSN.
TEST(BuiltInGraphicLayouts, TaxInvoicesCarryTheHsn)
{
    // Node numbers count from 1 and the records from 0, hence the - 1 further down.
    const int header = nodeNumber(QStringLiteral("InvoiceHeader"));
    const int hsn = nodeNumber(QStringLiteral("HSNCode"));
    int taxInvoices = 0;
    for (const char* seed : {"INVOICE-DEFAULT", "RETAIL-WINDOWS", "WHOLESALE-WINDOWS", "FLEXI-PRINT"}) {
        const BuiltInLayout l = builtInLayout(QStringLiteral("Sales"), QString::fromLatin1(seed));
        const QStringList records = l.text.split(QChar(kRecordSep));
        ASSERT_GE(records.size(), kNodeCount) << seed;
        const NodeRecord h = NodeRecord::parse(records[header - 1]);
        // A layout that is not headed Tax Invoice is passed over here; the count of 4 at the end
        // makes sure that this happened to none of them.
        if (!h.printed || !h.caption.contains(QStringLiteral("Tax Invoice"))) continue;
        ++taxInvoices;
        const NodeRecord code = NodeRecord::parse(records[hsn - 1]);
        EXPECT_TRUE(code.printed) << seed;
        // A column can be ticked and still be too narrow to read, so its width is tested too.
        EXPECT_GT(code.width, 0.4) << seed;
        // Every ticked column stays inside the page's frame.
        for (const QString& rec : records) {
            const NodeRecord n = NodeRecord::parse(rec);
            if (n.printed && n.width > 0) {
                // The small allowance covers binary rounding when left and width are added.
                EXPECT_LE(n.left + n.width, 7.85 + 1e-9) << seed << " " << n.key.toStdString();
            }
        }
    }
    EXPECT_EQ(taxInvoices, 4);
}
