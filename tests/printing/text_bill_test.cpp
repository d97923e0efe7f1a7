// Text bills: filling a layout with the print record, pages, item columns,
// tokens, and the byte-exact printer stream.

#include "printing/TextBillRenderer.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes) out.append(char(c));
    return out;
}

// A bill of n lines: serial numbers, names "Item i", quantities.
BillPrintRecord billOf(int n)
{
    BillPrintRecord b;
    b.reset(n + 200);
    b.ItemCount = n;
    for (int i = 1; i <= n; ++i) {
        b.SlNo[i] = QString::number(i);
        b.ItemName[i] = QStringLiteral("Item %1").arg(i);
        b.Qty[i] = QString::number(i * 2);
    }
    b.InvNo = "B-17";
    b.BillAmount = "1234.50";
    return b;
}

TextSchemeSettings plain(const QString& itemLines, const QString& footer = "0")
{
    TextSchemeSettings s;
    s.itemLines = itemLines;
    s.footerLines = footer;
    s.formLength = "0";   // pages end by footer lines, not by form feeds
    return s;
}

QByteArray fit(const QString& v, int w, bool right = false)
{
    QByteArray b = v.toLatin1().left(w);
    const QByteArray pad(w - b.size(), ' ');
    return right ? pad + b : b + pad;
}
} // namespace

TEST(TextBill, ContinuationPagesRepeatTheHeadAndFillTheLastPage)
{
    const BillPrintRecord bill = billOf(30);
    const QByteArray design = "HEAD <InvNo>\r\nSN>|ItemName>\r\nTAIL <BillAmount>";
    TextBillRenderer r(design, plain("25", "3"), bill);
    EXPECT_EQ(r.pageCount(), 2);

    auto line = [&](int i) {
        return fit(i <= 30 ? QString::number(i) : "", 2) + "|" + fit(i <= 30 ? QStringLiteral("Item %1").arg(i) : "", 9);
    };
    QByteArray expected = "HEAD B-17\r\n";
    for (int i = 1; i <= 25; ++i) expected += (i > 1 ? "\r\n" : "") + line(i);
    expected += "\r\nContinued to page .... 2\r\n\r\n\r\n\r\n";
    expected += "HEAD B-17\r\n";
    for (int i = 26; i <= 50; ++i) expected += (i > 26 ? "\r\n" : "") + line(i);
    expected += "\r\nTAIL 1234.50";
    EXPECT_EQ(r.FillPreviewText(), expected);

    // With a form length a form feed ends the page instead of the footer lines.
    TextSchemeSettings sheet = plain("25", "3");
    sheet.formLength = "66";
    const QByteArray fed = TextBillRenderer(design, sheet, bill).FillPreviewText();
    EXPECT_TRUE(fed.contains("\r\nContinued to page .... 2\r\n\fHEAD B-17\r\n")) << fed.constData();

    // Item Lines 0: every line on one page, no continuation.
    const QByteArray one = TextBillRenderer(design, plain("0", "3"), bill).FillPreviewText();
    EXPECT_FALSE(one.contains("Continued"));
    EXPECT_EQ(one.count("\r\n"), 31);

    // No lines with Item Lines 25: the head, 25 blank item lines and the tail.
    const QByteArray empty = TextBillRenderer(design, plain("25"), billOf(0)).FillPreviewText();
    EXPECT_EQ(empty, "HEAD B-17\r\n" + (QByteArray("  |         \r\n").repeated(25)) + "TAIL 1234.50");

    // No item token: nothing at all.
    EXPECT_TRUE(TextBillRenderer("HEAD <InvNo>\r\nTAIL", plain("25"), bill).FillPreviewText().isEmpty());
}

TEST(TextBill, ItemColumnsFitTheirValues)
{
    BillPrintRecord b = billOf(1);
    b.MRP[1] = "12.50";
    b.FreeQty[1] = "2";
    b.TaxAmt[1] = "1.20";
    b.ExtraTaxAmt[1] = "0.30";
    b.TYPE[1] = "12SRT";
    struct Case { const char* itemLine; QByteArray expected; };
    // The item line begins at the first item token in palette order, so every
    // line here starts with SN.
    const Case cases[] = {
        {"SN>|ItemName>", "1 |Item 1   "},
        {"SN>|ItemName>|", "1 |Item 1   "},               // the piece after the last ">" adds nothing
        {"SN>ItemName   >", "1 Item 1     "},
        {"SN>ItemName>", "1 Item 1  "},                   // width 8: "ItemName"
        {"SN>Qty>", "1   2"},
        {"SN>  MRP>", "1 12.50"},
        {"SN>   MRP>", "1  12.50"},
        {"SN>FQty>", "1   2 "},                           // 3 spare: 2 (1.5 to even) each side, cut to 4
        {"SN>   FQ>", "1   2  "},                         // 4 spare: 2 each side
        {"SN> ALLTAX>", "1    1.50"},
        {"SN>S1>|Qty>", "1   |   2"},
        {"SN>Nothing>|Qty>", "1 |   2"},                  // unknown names add nothing, not even "|"
        {"SN>TYPE >", "1 12SRT"},
        {"sn>", "1 "},                                    // names compare without regard to case
    };
    for (const Case& c : cases) {
        const QByteArray design = QByteArray("H\r\n") + c.itemLine + "\r\nT";
        const QByteArray out = TextBillRenderer(design, plain("0"), b).FillPreviewText();
        EXPECT_EQ(out, "H\r\n" + c.expected + "\r\nT") << c.itemLine;
    }
}

TEST(TextBill, AllTaxWithoutTaxKeepsItsWidth)
{
    BillPrintRecord b = billOf(2);
    b.TaxAmt[1] = "1.20";
    b.TaxAmt[2] = "0";
    const QByteArray design = "SN>| ALLTAX>|Qty>";
    const QByteArray out = TextBillRenderer(design, plain("0"), b).FillPreviewText();
    EXPECT_EQ(out, "1 |    1.20|   2\r\n2 |        |   4");
}

TEST(TextBill, TokensOfHeadAndTail)
{
    BillPrintRecord b = billOf(1);
    b.PartyName = "Sree Clinic";
    b.PartyAddress = "l1\r\nl2\r\nl3";
    b.InvDate = "14-Dec-2026";
    b.CashBill = "CASH";
    b.PayableAmount = "1235";
    b.TTAmt = "10.5";
    b.TTAmtFree = "1.25";
    b.GrossLessTax = "99.00";
    b.CreditNote = "5.00";
    const QByteArray design =
        "Header Tag<PartyName> <InvDate> <BillAmount> <TINNo>|<PageNo>|\r\n"
        "<PartyAddress>\r\nSN>\r\n"
        "<PartyName> <BOTPartyName> <BOTInvDate> <CashPayable> <TTWFree> <GAmt-GTax> <CRNote> "
        "<BOTPartyAddress> <TaxValMed>|<Unknown>";
    const QByteArray out = TextBillRenderer(design, plain("0"), b).FillPreviewText();
    EXPECT_EQ(out,
              "Sree Clinic 14-Dec-2026 <BillAmount> |Page 1 of 1|\r\n"
              "Address : l1, l2, \r\n         l3\r\n1 \r\n"
              "<PartyName> Sree Clinic 14-Dec-2026 1235 11.75 99.00 5.00 "
              "Address : l1, l2, \r\n         l3 |<Unknown>");
}

TEST(TextBill, AddressText)
{
    struct Case { const char* address; QByteArray expected; };
    const Case cases[] = {
        {"MG Road", "Address : MG Road"},
        {"l1\r\nl2\r\nl3", "Address : l1, l2, \r\n         l3"},
        {"l1\nl2", "Address : l1l2"},
        {"a\rb", "Address : a, \r\n         b"},
        {"", "Address : "},
    };
    for (const Case& c : cases) EXPECT_EQ(CreateAddressString(c.address), c.expected) << c.address;
}

TEST(TextBill, PrintStreamIsByteExact)
{
    BillPrintRecord b = billOf(1);
    b.PartyName = "A|B=C_D";
    TextSchemeSettings s = plain("0");
    s.formLength = "66";
    s.left = "2";
    s.reverseFeed = "15";
    s.forwardFeed = "2";
    s.fontName = "DRAFT";
    s.fontSize = "10";
    const QByteArray design = "<B>X</B>==<PartyName>\r\nSN>|Qty>\r\n__:)`";
    QByteArray expected = bytes({27, 106, 252, 27, 106, 252, 27, 106, 36});   // reverse feed 15
    expected += bytes({27, 64, 27, 116, 1});                                  // initialise, table 1
    expected += bytes({27, 67, 66});                                          // 66 lines a sheet
    expected += bytes({27, 77});                                              // size 10, normal
    expected += bytes({27, 120, 0, 27, 120, 0});                              // DRAFT
    expected += bytes({18});                                                  // condensed off
    expected += "  " + bytes({27, 87, 1}) + "X" + bytes({27, 87, 0}) + bytes({205, 205}) + "A|B=C_D\r\n";
    expected += "  1 " + bytes({179}) + "   2\r\n";
    expected += "  " + bytes({196, 196, 179, 240});
    expected += "\f";                                                         // the page ends
    expected += "\r\n\r\n";                                                   // forward feed 2
    EXPECT_EQ(TextBillRenderer(design, s, b).printStream(), expected);
}

TEST(TextBill, PitchTypefaceAndTagsByScheme)
{
    const BillPrintRecord b = billOf(0);
    struct Case { bool condensed; const char* size; const char* font; QByteArray setup; };
    const Case cases[] = {
        {false, "8", "ROMAN", bytes({27, 103, 27, 120, 1, 27, 107, 0, 18})},
        {true, "8", "SANS SERIEF", bytes({27, 77, 27, 120, 1, 27, 107, 1, 15})},
        {false, "", "", bytes({27, 103, 27, 120, 1, 27, 107, 0, 18})},       // none chosen: 8, ROMAN
        {true, "10", "<DEFAULT>", bytes({27, 80, 15})},
        {false, "12", "DRAFT", bytes({27, 80, 27, 120, 0, 27, 120, 0, 18})},
        {true, "12", "DRAFT", bytes({27, 103, 27, 120, 0, 27, 120, 0, 15})},
        {false, "11", "<DEFAULT>", bytes({18})},
    };
    for (const Case& c : cases) {
        TextSchemeSettings s = plain("0");
        s.condensed = c.condensed;
        s.fontSize = c.size;
        s.fontName = c.font;
        s.reverseFeed = s.forwardFeed = "0";
        s.formLength = "0";   // no form length: no ESC C, no form feed
        const QByteArray out = TextBillRenderer("SN>", s, b).printStream();
        EXPECT_EQ(out, bytes({27, 64, 27, 116, 1}) + c.setup) << c.size << c.font;
    }

    // Tags, Normal and Condensed.
    const QByteArray design = "<BIG>a</BIG><SML>b</SML><STRONG>c</STRONG><ITALIC>d</ITALIC>"
                              "<LINED>e</LINED><DH>f</DH><SANSERIF>g</SANSERIF><ROMAN>h</ROMAN>"
                              "<DRAFT>i</DRAFT>\r\nSN>";
    TextSchemeSettings s = plain("0");
    s.fontName = "SANS SERIEF";
    s.fontSize = "10";
    s.reverseFeed = s.forwardFeed = "0";
    s.formLength = "0";
    const QByteArray scheme = bytes({27, 120, 1, 27, 107, 1});
    // DC2 (not ESC DC2, which ESC/P lacks) ends condensed.
    QByteArray body = bytes({18, 27, 14}) + "a" + bytes({27, 15}) + "b" + bytes({18})
                      + bytes({27, 71}) + "c" + bytes({27, 72}) + bytes({27, 52}) + "d" + bytes({27, 53})
                      + bytes({27, 45, 1}) + "e" + bytes({27, 45, 0}) + bytes({27, 77}) + "f" + bytes({27, 77})
                      + scheme + "g" + scheme + bytes({27, 120, 1, 27, 107, 0}) + "h" + scheme
                      + bytes({27, 120, 0, 27, 120, 0}) + "i" + scheme + "\r\n";
    EXPECT_EQ(TextBillRenderer(design, s, b).printStream(),
              bytes({27, 64, 27, 116, 1, 27, 77}) + scheme + bytes({18}) + body);

    s.condensed = true;
    const QByteArray cond = TextBillRenderer(design, s, b).printStream();
    EXPECT_TRUE(cond.contains(bytes({18, 27, 14}) + "a" + bytes({27, 15}) + "b" + bytes({27, 71})))
        << "condensed: </BIG> returns to condensed, <SML> tags are dropped";
}

// With a form length the tail is counted against the form: a tail that does
// not fit below the last item lines goes on a sheet of its own, headed and
// numbered; one longer than a sheet starts below the items and goes on.
TEST(TextBill, TheTailIsCountedAgainstTheForm)
{
    const BillPrintRecord bill = billOf(6);
    const QByteArray design = "HEAD <InvNo> <PageNo>\r\nSN>|ItemName>\r\nT1\r\nT2\r\nT3\r\nT4 <BillAmount>\r\n";
    auto sheetsOf = [&](const QString& form, const QString& itemLines) {
        TextSchemeSettings s = plain(itemLines);
        s.formLength = form;
        TextBillRenderer r(design, s, bill);
        QList<QByteArray> sheets = r.FillPreviewText().split('\f');
        EXPECT_EQ(r.pageCount(), sheets.size());
        return sheets;
    };
    // The head, 6 item lines and 4 tail lines on a form of 11: one sheet.
    EXPECT_EQ(sheetsOf("11", "6").size(), 1);
    // 3 item lines a sheet on a form of 7: the tail on a sheet of its own.
    QList<QByteArray> sheets = sheetsOf("7", "3");
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_TRUE(sheets[1].endsWith("Item 6   \r\nContinued to page .... 3\r\n")) << sheets[1].constData();
    EXPECT_EQ(sheets[2], "HEAD B-17 Page 3 of 3\r\n\r\nT1\r\nT2\r\nT3\r\nT4 1234.50\r\n");
    // A form of 5: the tail starts below the items and goes on, every sheet
    // within the form.
    sheets = sheetsOf("5", "2");
    for (const QByteArray& sheet : sheets) {
        EXPECT_LE(sheet.count("\r\n") + (sheet.endsWith("\r\n") ? 0 : 1), 5) << sheet.constData();
        EXPECT_TRUE(sheet.startsWith("HEAD B-17 Page ")) << sheet.constData();
    }
    const QByteArray joined = sheets.join();
    for (const char* t : {"T1", "T2", "T3", "T4 1234.50"}) EXPECT_TRUE(joined.contains(t)) << t;
    EXPECT_TRUE(sheets.last().contains(QByteArray("Page ") + QByteArray::number(sheets.size()) + " of " +
                                       QByteArray::number(sheets.size())));
}
