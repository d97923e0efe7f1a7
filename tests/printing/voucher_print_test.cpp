// Accounts-voucher text printing: the page, paging, the printer stream and the
// scheme's settings.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "printing/AmountInWords.h"
#include "printing/RawPrinter.h"
#include "printing/VoucherPrint.h"
#include "printing/frmPreviewAccounts.h"
#include "support/DbTest.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

using namespace printing;

namespace {
const QByteArray kCrLf("\r\n");
const QString kScheme = "DOS PRINTReceipt";

// Takes ints because a list of char would refuse codes over 127 where char is signed.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes) out.append(char(c));
    return out;
}
QByteArray blanks(int n) { return QByteArray(n, ' '); }
// L pads on the right and R on the left. Neither cuts: a text longer than w gives a negative
// count, which adds no blanks.
QByteArray L(const QByteArray& t, int w) { return t + blanks(w - int(t.size())); }
QByteArray R(const QByteArray& t, int w) { return blanks(w - int(t.size())) + t; }

// Each line is worth 10 and the balance is lines * 10, so the balance agrees with the sum:
// voucherOf(2) totals 20.
VoucherPrintRecord voucherOf(int lines)
{
    VoucherPrintRecord v;
    for (int i = 1; i <= lines; ++i)
        v.lines << VoucherPrintRecord::Line{100 + i, QStringLiteral("Ledger %1").arg(i), "10"};
    v.vchNo = "12";
    v.vchDate = QDate(2026, 12, 14);
    v.balance = QString::number(lines * 10);
    v.caption = "Receipt";
    return v;
}
} // namespace

// Scheme settings live in the database, so a test stores them first and then builds a printer with
// loaded(). Jobs end up in sink.
class VoucherPrintTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road\r\nKochi";
        // Settings are stored per workstation under this name; the reset test looks its rows up by
        // it.
        gLogin().gSystemName = "COUNTER1";
        setRawPrinter(&sink);
    }
    void TearDown() override
    {
        // The printer pointer must not outlive sink, which is a member of the fixture.
        setRawPrinter(nullptr);
        DbTest::TearDown();
    }
    // A key is a prefix followed by the scheme name. SystemSetting writes when given true and a
    // value, and reads when given the key alone.
    void setting(const char* prefix, const QString& value, const QString& scheme = kScheme)
    {
        mdlMain::SystemSetting(QLatin1String(prefix) + scheme, true, value);
    }
    // The scheme's settings are read here, so a later call of setting() does not reach the
    // returned printer.
    VoucherPrinter loaded(const VoucherPrintRecord& v)
    {
        VoucherPrinter p;
        p.FillInvoiceScheme(kScheme);
        p.FillSalesDetails(v);
        return p;
    }
    MemoryRawPrinter sink;
};

TEST_P(VoucherPrintTest, PageAndStreamAreByteExact)
{
    using namespace voucherkeys;
    setting(kTotalWidth, "40");
    setting(kLeftMargin, "0");
    setting(kCondensed, "False");
    setting(kFontSize, "1");
    setting(kFont, "3");
    setting(kPaperFeed, "2");
    VoucherPrintRecord v;
    // The line with account 0 is left out altogether: it takes no serial number, and its 7 is not
    // in the total, 100 + 50.5 = 150.50. The blanks around " Cash " are trimmed.
    v.lines = {{5, " Cash ", "100"}, {0, "no ledger", "7"}, {7, "Bank", "50.5"}};
    v.narration = "paid";
    v.vchNo = "12";
    v.vchDate = QDate(2026, 12, 14);
    v.balance = "150.5";
    v.caption = "Receipt";
    VoucherPrinter p = loaded(v);
    EXPECT_EQ(p.vchNoText, "0012");
    EXPECT_EQ(p.dateText, "Date : 14/Dec/26");
    EXPECT_EQ(p.totalText, "Total : 150.50");

    const QByteArray rule(40, char(196));
    // The address lines are centred in 40 columns with halves rounded to even: (40 - 7) / 2 = 16.5
    // gives 16, (40 - 5) / 2 = 17.5 gives 18. The double-width name takes a fifth of the free
    // width, 27 / 5, so 5 blanks. "\x1b" stands apart from "E" because E is a hex digit.
    const QByteArray H = kCrLf + "\x1b" "E" + bytes({27, 14}) + blanks(5) + "Sree Medicals" + "\x1b" "F"
                         + kCrLf + blanks(16) + "MG Road" + kCrLf + blanks(18) + "Kochi" + kCrLf
                         + "Vch No :0012" + blanks(8) + blanks(4) + "Date : 14/Dec/26";
    const QByteArray words = kCrLf + "One Hundred Fifty and Fifty Only" + kCrLf;
    // The columns fill the line exactly: 6 for the number, 20 for the particulars and 14 for the
    // amount make the 40 of kTotalWidth.
    QByteArray page = H + kCrLf + blanks(16) + "Receipt" + kCrLf + rule + kCrLf
                      // The amount column holds a wholesaler's figure; the particulars
                      // take the rest of the line.
                      + "No.   " + L("Particulars", 20) + R("Amount", 14) + kCrLf + rule + kCrLf
                      + "1     " + L("Cash", 20) + R("100", 14) + kCrLf + "2     " + L("Bank", 20) + R("50.5", 14)
                      + kCrLf + rule + kCrLf + "TOTAL " + blanks(20) + R("150.50", 14) + kCrLf
                      + QByteArray(40, char(205)) + kCrLf
                      + "\x1b" "E" + blanks(16) + "Total : 150.50" + blanks(10) + "\x1b" "F" + kCrLf
                      + words + kCrLf + "Narration : paid" + blanks(24) + kCrLf + "" + kCrLf
                      + "Authorised Signatory" + kCrLf + blanks(16) + "E & OE " + kCrLf;
    EXPECT_EQ(p.PlainPaperText(), page);

    const QByteArray stream = p.printStream();
    // The codes come before the page, led by ESC @, which resets the printer and would undo any
    // setting sent ahead of it. The two line ends after the page match the paper feed of 2 set
    // above.
    EXPECT_EQ(stream, bytes({27, 64, 27, 106, 252, 27, 106, 108, 27, 116, 1, 27, 77, 18}) + page
                          + "\r\n\r\n");
    // PlainPaperText and printStream have both run by now. A total carried over from the first
    // would read 301.00.
    EXPECT_EQ(p.rows.last(), (QStringList{"TOTAL", "", "150.50"})) << "a second print sums afresh";

    ASSERT_TRUE(p.cmdPrint_Click());
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].data, stream);
    EXPECT_EQ(sink.jobs[0].printer, "DotMatrix") << "the default printer";
}

TEST_P(VoucherPrintTest, FixedHeightBreaksPagesAndFillsLines)
{
    using namespace voucherkeys;
    setting(kFixed, "True");
    setting(kFooterLines, "1");
    struct Case { int itemLines; int lines; int breaks; int fillers; };
    const Case cases[] = {{10, 3, 0, 6}, {5, 8, 1, 4}, {5, 10, 1, 1}, {3, 7, 2, 2}};
    // The item lines are stored before loaded() builds a new printer, so each case is laid out
    // with its own page height.
    for (const Case& c : cases) {
        setting(kNoOfLines, QString::number(c.itemLines));
        VoucherPrinter p = loaded(voucherOf(c.lines));
        const QByteArray page = p.PlainPaperText();
        EXPECT_EQ(page.count(" Continued to next page ...."), c.breaks) << c.itemLines << "/" << c.lines;
        // The last voucher line, the fillers, then the closing rule.
        const QByteArray lastLine = (QByteArray::number(c.lines) + "      ").left(6) + "Ledger";
        const qsizetype at = page.lastIndexOf(lastLine);
        ASSERT_GT(at, 0);
        // The total width is not set in this test, so the rule has the default 110 characters.
        // Searching from the last voucher line passes over the rules of the headings.
        const qsizetype ruleAt = page.indexOf(QByteArray(110, char(196)), at);
        const QByteArray between = page.mid(at, ruleAt - at);
        // The voucher line has a line end of its own, hence the 1: with 3 lines on a page of 10, 6
        // fillers give 7 line ends.
        EXPECT_EQ(between.count("\r\n"), c.fillers + 1) << c.itemLines << "/" << c.lines;
    }
    // Variable height: neither breaks nor fillers.
    setting(kFixed, "False");
    // The item lines are still 3 from the last case, so 8 voucher lines would break here if the
    // height were fixed.
    const QByteArray page = loaded(voucherOf(8)).PlainPaperText();
    EXPECT_FALSE(page.contains("Continued"));
}

TEST_P(VoucherPrintTest, DefaultsEmptyVoucherAndWidthCheck)
{
    // An empty voucher is enough to load the scheme, and loading is what stores the defaults read
    // below.
    VoucherPrinter p = loaded(VoucherPrintRecord{});
    // Defaults are stored on the first read.
    EXPECT_EQ(mdlMain::SystemSetting("BLNTOTALWIDTH_" + kScheme), "110");
    EXPECT_EQ(mdlMain::SystemSetting("STRFORMATSTRING_" + kScheme), "No.|<Particulars |>Amount");
    EXPECT_EQ(mdlMain::SystemSetting("INTFONTSIZE_" + kScheme), "2");
    EXPECT_TRUE(p.condensed);
    EXPECT_FALSE(p.fixed);
    EXPECT_EQ(p.companyName, "Sree Medicals");
    EXPECT_EQ(p.signature, "Authorised Signatory");
    // The TOTAL row comes at index lines + 2, so without voucher lines it is row 2.
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[2][0], "TOTAL");
    const QByteArray page = p.PlainPaperText();
    EXPECT_EQ(p.rows.last(), (QStringList{"TOTAL", "", ""})) << "no lines: the amount stays empty";
    EXPECT_FALSE(page.contains("\x1b" "E")) << "condensed prints without emphasis";
    EXPECT_TRUE(prompts->texts().isEmpty());

    // Column widths over the line width.
    p.columns[0].twips = 5000;
    p.columns[1].twips = 5000;
    p.columns[2].twips = 2100;
    EXPECT_FALSE(p.checkWidth());
    EXPECT_EQ(prompts->last(), " Total Width is 121 and available width is 110");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Critical);
    // Remembered widths come back in the next window of the scheme.
    p.MemGridListColPos(true);
    VoucherPrinter q;
    q.FillInvoiceScheme(kScheme);
    EXPECT_EQ(q.columns[1].twips, 5000);
}

// FitColumnText fits a text into width characters: align 3 sets it left, 4 right and 2 in the
// middle, and a text that is too long is cut. It needs no database, so this is a plain TEST.
TEST(VoucherText, FitColumnText)
{
    // With dbl set, the text is led by ESC 14. Width 13 and "abc" leave 10 free: centred or right,
    // a fifth of that, 2 blanks, goes in front; left, half of it, 5 blanks, follows. Right-aligned
    // text of several lines gets code 160 at the start of each line.
    struct Case { const char* text; int width; int align; bool dbl; QByteArray expected; };
    const Case cases[] = {
        {"abc", 6, 3, false, "abc   "},
        {"abc", 6, 4, false, "   abc"},
        {"abc", 6, 2, false, "  abc"},                      // 1.5 rounds to even
        {"abcdef", 4, 3, false, "abcd"},
        {"abc", 13, 2, true, bytes({27, 14}) + "  abc"},    // a fifth of the free width
        {"abc", 13, 4, true, bytes({27, 14}) + "  abc"},
        {"abc", 13, 3, true, bytes({27, 14}) + "abc" + blanks(5)},
        {"ab\r\ncd", 6, 4, false, bytes({160}) + "    ab\r\n" + bytes({160}) + "    cd"},
        {"ab\r\ncd", 6, 3, false, "ab\r\ncd"},
        {"ab\r\n  ", 6, 3, false, "ab\r\n  "},              // a blank second line is one line
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitColumnText(c.text, c.width, c.align, c.dbl), c.expected) << c.text;
}

TEST_P(VoucherPrintTest, ResetDeletesOnlyThisSchemeOnThisWorkstation)
{
    using namespace voucherkeys;
    setting(kTotalWidth, "60");
    setting(kTotalWidth, "70", "DOS PRINTPayment");
    // A key that merely ends in the scheme name must survive, so the reset cannot delete by the
    // ending alone.
    setting("OTHER_", "keep");                      // ends with the scheme name too
    // Inserted directly, because setting() writes only for the current workstation.
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
            {"BLNTOTALWIDTH_" + kScheme, "90", "COUNTER2"});
    VoucherPrinter p = loaded(voucherOf(1));
    // Stores the column widths, so that the reset has a widths row to delete as well.
    p.MemGridListColPos(true);
    p.resetScheme();
    // Counts the rows directly. Reading through SystemSetting would not do, since a first read can
    // store the default and bring back the row whose absence is being checked.
    auto count = [&](const QString& key, const QString& system) {
        return db.scalar("select count(*) from tblSettings where KeyName = ? and SystemName = ?",
                         {key, system}).toInt();
    };
    EXPECT_EQ(count("BLNTOTALWIDTH_" + kScheme, "COUNTER1"), 0);
    EXPECT_EQ(count(p.widthsKey(), "COUNTER1"), 0);
    EXPECT_EQ(count("BLNTOTALWIDTH_DOS PRINTPayment", "COUNTER1"), 1);
    EXPECT_EQ(count("OTHER_" + kScheme, "COUNTER1"), 1);
    EXPECT_EQ(count("BLNTOTALWIDTH_" + kScheme, "COUNTER2"), 1);

    // The window: Reset asks, sets 500-twip columns and loads the defaults.
    auto* w = new frmPreviewAccounts;
    // Loading the scheme in the window stores the defaults again after the reset above.
    w->FillInvoiceScheme(kScheme);
    w->FillSalesDetails(voucherOf(2));
    prompts->expect("Are you sure to reset the current invoice scheme", ui::Yes);
    w->cmdReset_Click();
    prompts->verifyAllShown();
    // One entry for each of the three columns, each led by a colon.
    EXPECT_EQ(mdlMain::SystemSetting(p.widthsKey()), ":500:500:500");
    EXPECT_EQ(mdlMain::SystemSetting("BLNTOTALWIDTH_" + kScheme), "110");
}

TEST_P(VoucherPrintTest, WindowStoresChangesAndRefusesAPageOfNoLines)
{
    bool printed = false;
    // With both flags true, the voucher is printed at once and the window stays open and is
    // returned.
    frmPreviewAccounts* w = PrintVoucherText(kScheme, voucherOf(2), true, true, &printed);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(printed);
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_TRUE(sink.jobs[0].data.contains("Ledger 2"));
    EXPECT_EQ(w->windowTitle(), kScheme);
    // Row 4 is the TOTAL row for two voucher lines, lines + 2, and 2 * 10 gives 20.00.
    EXPECT_EQ(w->grid()->item(4, 2)->text(), "20.00");

    auto* lines = w->findChild<QLineEdit*>("txtNoOfLines");
    auto* width = w->findChild<QLineEdit*>("txtTotalWidth");
    auto* fixed = w->findChild<QRadioButton*>("optFixed");
    ASSERT_TRUE(lines && width && fixed);
    // Changes in the window are stored as they happen, without a save step; the checks read the
    // setting straight after each change.
    fixed->setChecked(true);
    EXPECT_EQ(mdlMain::SystemSetting("BLNFIXED_" + kScheme), "True");
    EXPECT_TRUE(lines->isEnabled());
    width->setText("96");
    EXPECT_EQ(mdlMain::SystemSetting("BLNTOTALWIDTH_" + kScheme), "96");
    // A refused value shows the message and is not stored, so the setting keeps its default of 5.
    lines->setText("0");
    EXPECT_EQ(prompts->last(), "Item Lines must be 1 or more.");
    EXPECT_EQ(mdlMain::SystemSetting("LNGNOOFLINES_" + kScheme), "5");
    lines->setText("7");
    EXPECT_EQ(mdlMain::SystemSetting("LNGNOOFLINES_" + kScheme), "7");
    w->close();

    // Without the preview the window goes at once.
    EXPECT_EQ(PrintVoucherText(kScheme, voucherOf(1), false, false), nullptr);
    // Still the one job from the first call: the second sent nothing.
    EXPECT_EQ(sink.jobs.size(), 1);
}

TEST_P(VoucherPrintTest, WholesaleAmountsAndLongParticularsFitTheCarriage)
{
    // The first amount fits the amount column of 14 characters; the second has 17 and cannot. The
    // first particulars are far too long for one line.
    VoucherPrintRecord v;
    v.lines = {{5, QString::fromUtf8("Müller & Sons — Drug Distributors, Broadway Wholesale Market, "
                                     "Ernakulam, against bills 1041 to 1047 of December"),
                "12345678.90"},
               {7, "Cash", "99999999999999.99"}};
    v.vchNo = "12";
    v.vchDate = QDate(2026, 12, 14);
    v.balance = "12345678.90";
    v.caption = "Receipt";
    VoucherPrinter p = loaded(v);
    // The defaults: 110 characters and a margin of 5 at 15 characters an inch, 8".
    EXPECT_LE(Numbers::Val(p.totalWidth) + Numbers::Val(p.leftMargin), 120);
    const QByteArray page = p.PlainPaperText();
    const QList<QByteArray> lines = page.split('\n');
    for (const QByteArray& l : lines) {
        QByteArray t = l;
        // The control codes take no column on paper, so they are removed before measuring.
        // Double-width text counts only once here, so the heading is measured separately at the
        // end.
        t.replace("\r", "").replace("\x1b" "E", "").replace("\x1b" "F", "").replace("\x1b\x0e", "");
        EXPECT_LE(t.size(), 120) << t.constData();
    }
    // The amount whole, the particulars on lines of their own column.
    EXPECT_TRUE(page.contains(" 12345678.90\r\n")) << page.constData();
    // The text is converted to the printer's character set: "ü" becomes 81, its place in the DOS
    // code pages, and the long dash becomes a plain hyphen.
    EXPECT_TRUE(page.contains(QByteArray("M\x81ller & Sons - Drug Distributors")));
    EXPECT_TRUE(page.contains("December")) << "the rest of the particulars on the next line";
    // A figure wider than its column: "#", never a shorter figure.
    EXPECT_TRUE(page.contains(QByteArray(14, '#')));
    // Thirteen nines in a row would mean the figure had been cut to fit.
    EXPECT_FALSE(page.contains("9999999999999"));
    // A company name of 50 characters at double width stays on the 8" line.
    p.companyName = QStringLiteral("SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS PVT LTD 1").left(50);
    // The page starts with a line end, so part 0 is empty and the company name is on part 1.
    const QByteArray head = p.PlainPaperText().split('\n').value(1);
    const qsizetype so = head.indexOf("\x1b\x0e");
    ASSERT_GE(so, 0) << head.constData();
    QByteArray wide = head.mid(so + 2);
    wide.replace("\r", "").replace("\x1b" "F", "");
    // Blanks after the double-width code are doubled too, so they are counted with the name. With
    // the margin of 5, at most 57 characters fit: 2 * 57 + 5 = 119.
    EXPECT_LE(2 * wide.size() + Numbers::Val(p.leftMargin), 120) << head.constData();
}

// A payment of Rs. 19.4 crore: its amount in words, longer than the line, is
// printed whole over two lines, never cut.
TEST_P(VoucherPrintTest, AmountInWordsIsNeverCut)
{
    gSettings().gBlnAmountInWords = true;
    gSettings().gMajorCurrency = "Rupees";
    gSettings().gMinorCurrency = "Paise";
    // Without a margin, each printed line can be measured against the total width itself.
    setting(voucherkeys::kLeftMargin, "0");
    for (const char* width : {"110", "40"}) {
        setting(voucherkeys::kTotalWidth, width);
        VoucherPrintRecord v = voucherOf(1);
        v.lines = {{5, "CIPLA DIST", "197777777.83"}};
        v.balance = "197777777.83";
        v.caption = "Payment";
        const QByteArray page = loaded(v).PlainPaperText();
        QByteArray spoken = BillAmountInWords(197777777.83).toLatin1();
        // Runs of blanks are reduced here and in the page text below, so only the words are
        // compared.
        spoken.replace("  ", " ");
        // Makes sure that the words need more than one line even at the wider setting of 110.
        ASSERT_GT(spoken.size(), 110) << spoken.constData();
        QStringList printed;
        for (const QByteArray& l : page.split('\n')) {
            const QByteArray t = QByteArray(l).replace("\r", "");
            EXPECT_LE(t.size(), Numbers::Val(width)) << t.constData();
            printed << QString::fromLatin1(t).trimmed();
        }
        // The trimmed lines are joined with one blank, so a break between words passes while a
        // lost or split word fails.
        EXPECT_TRUE(printed.join(' ').simplified().contains(QString::fromLatin1(spoken).simplified()))
            << page.constData();
    }
    gSettings().gBlnAmountInWords = false;
}

// A TEST_P suite runs only once it has been instantiated with parameters, so the voucher tests
// depend on this registration; the plain TEST above does not.
VARNOK_DB_TEST(VoucherPrintTest);
