// The bill print record's helpers: amounts in words, wrapping of long names,
// the scheme files' code page and the values the layout objects print.

#include "core/Globals.h"
#include "printing/AmountInWords.h"
#include "printing/BillFillers.h"
#include "printing/BillPrintRecord.h"
#include "printing/Cp1252.h"
#include "printing/TemplateVariables.h"

#include <gtest/gtest.h>

using namespace printing;

// Each case pins one step of the wording: zero is still worded, amounts without paise drop the
// "and Paise" part, and 12345.678 rounds to 12345.68 and so ends in Sixty Eight, not Sixty Seven.
TEST(AmountInWords, LakhStyleGoldenStrings)
{
    struct Case { double amount; const char* words; };
    const Case cases[] = {
        {0, "Rupees Zero Only"},
        {1, "Rupees One Only"},
        {19, "Rupees Nineteen Only"},
        {100, "Rupees One Hundred Only"},
        {100000, "Rupees One Lakh Only"},
        {150000.50, "Rupees One Lakh Fifty Thousand and Paise Fifty Only"},
        {999999999.99, "Rupees Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine "
                       "Hundred Ninety Nine and Paise Ninety Nine Only"},
        {12345.678, "Rupees Twelve Thousand Three Hundred Forty Five and Paise Sixty Eight Only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords(c.amount, true, "Rupees", "Paise"), QString(c.words)) << c.amount;
}

TEST(AmountInWords, MillionStyleAndSettings)
{
    EXPECT_EQ(AmountInWords(1500000, false, "Dollars", "Cents"),
              "Dollars One Million Five Hundred Thousand Only");
    // With the last argument true the fraction is read to three places: 2.05 is 2.050, so the
    // minor part is Fifty and not Five.
    EXPECT_EQ(AmountInWords(2.05, false, "Dinar", "Fils", true), "Dinar Two and Fils Fifty Only");

    resetGlobals();
    gSettings().gBlnAmountInWords = true;
    // The trailing blank here and the empty minor name below would each leave two blanks in a row
    // once the parts are joined; the expected text has single blanks throughout.
    gSettings().gMajorCurrency = "Rupees ";
    gSettings().gMinorCurrency = "";
    const QString w = BillAmountInWords(150000.50);
    EXPECT_EQ(w, "Rupees One Lakh Fifty Thousand and Fifty Only");
    EXPECT_FALSE(w.contains("  "));
    EXPECT_EQ(CollapseBlanks("a  b   c    d"), "a b c d");
    // The settings are global, so they are reset again to keep this currency out of later tests.
    resetGlobals();
}

TEST(WrapForPrint, CutsIntoMarkedPieces)
{
    // 100 characters at 43 a piece give 43 + 43 + 14, and a mark stands before each piece, the
    // first included.
    const QString name = QString(43, 'A') + QString(43, 'B') + QString(14, 'C');
    EXPECT_EQ(WrapForPrint(name, 43),
              QChar(0xA3) + QString(43, 'A') + QChar(0xA3) + QString(43, 'B') + QChar(0xA3)
                  + QString(14, 'C'));
    // A name that fits gets no mark at all, and a width of 0 turns the wrapping off.
    EXPECT_EQ(WrapForPrint("short", 43), "short");
    EXPECT_EQ(WrapForPrint(name, 0), name);
    // 110 / 43 rounds to 3, plus one for the remainder: the last piece is empty.
    EXPECT_TRUE(WrapForPrint(QString(110, 'x'), 43).endsWith(QChar(0xA3)));
}

TEST(Cp1252, RoundTripOfEveryByte)
{
    QByteArray all;
    // The loop includes the five byte values that code page 1252 leaves unassigned, so decoding
    // must keep even those distinguishable for encoding to restore them.
    for (int b = 0; b < 256; ++b) all.append(char(b));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
    EXPECT_EQ(cp1252::decode(QByteArray("\xDC\xA3\x80")), QString::fromUtf8("Ü£€"));
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("Ü£€")), QByteArray("\xDC\xA3\x80"));
    // The rupee sign has no place in the code page and becomes a question mark instead of
    // vanishing.
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("₹")), QByteArray("?"));
}

TEST(TemplateVariables, ValuesByKey)
{
    BillPrintRecord b;
    b.reset(3);
    b.PartyName = "Ravi Medicals";
    b.TTAmt = "100.50";
    b.TaxAmount = "12.06";
    b.TIDAmt = "4.00";
    b.InvNo = "77";
    EXPECT_EQ(GetVariableString(b, "PartyName", "Party : "), "Party : Ravi Medicals");
    EXPECT_EQ(GetVariableString(b, "BOTInvNo", "No "), "No 77");
    EXPECT_EQ(GetVariableString(b, "ItemDiscountTot", "Disc "), "Disc 4.00");
    // TTAmt2 is a sum and not a stored field: 100.50 + 12.06 = 112.56.
    EXPECT_EQ(GetVariableString(b, "TTAmt2", "Tax+"), "Tax+112.56");
    // For these keys the caption itself is the printed text, with no value from the bill added.
    EXPECT_EQ(GetVariableString(b, "CompanyName", "My Shop"), "My Shop");
    EXPECT_EQ(GetVariableString(b, "Footer1", "Thank you"), "Thank you");
    b.TTAmt.clear();
    b.TaxAmount.clear();
    // Empty amounts count as zero in the sum, and the result still prints with two decimals.
    EXPECT_EQ(GetVariableString(b, "TTAmt2", "Tax+"), "Tax+0.00");
    EXPECT_EQ(pageNoText(2, 3), "Page 2 of 3");
    // Lines beyond the bill read empty.
    EXPECT_EQ(b.line("ItemName", 99), "");
    EXPECT_EQ(b.upperBound(), 3);
}
