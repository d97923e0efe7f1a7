// Reading supplier invoices: date conversions, number texts, the three file
// kinds read into the same grid, the header rules and the faults that stop a
// reading.

#include "ImportFixtures.h"
#include "core/ui/XlsxReader.h"
#include "purchase/InvoiceReading.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace purchase;
using importtest::Cells;

TEST(InvoiceDates, ExpiryAndInvoiceDateForms)
{
    struct Case { const char* text; const char* format; QDate want; };
    // A form without a day gives the last day of the month, so 03/25 becomes 31 March 2025 and
    // 02/24 becomes 29 February in a leap year. A date cell under such a form moves to the month's
    // end too, but keeps its day under DD/MM/YY. Five digits are read as a day that lost its
    // leading zero: 50325 is 05 03 25. Four digits are too few and give a null date.
    const Case expiry[] = {
        {"03/25", "MM/YY", {2025, 3, 31}},          {"02/24", "MM/YY", {2024, 2, 29}},
        {"25/03", "YY/MM", {2025, 3, 31}},          {"15-Mar-2026", "DD-MMM-YYYY", {2026, 3, 15}},
        {"15-Mar-26", "DD-MMM-YY", {2026, 3, 15}},  {"15/Mar/2026", "DD/MMM/YYYY", {2026, 3, 15}},
        {"15/03/26", "DD/MM/YY", {2026, 3, 15}},    {"310325", "DDMMYY", {2025, 3, 31}},
        {"50325", "DDMMYY", {2025, 3, 5}},          {"'03/27", "MM/YY", {2027, 3, 31}},
        // a date cell reads as "dd-MMM-yyyy" whatever the template's form
        {"01-Mar-2026", "MM/YY", {2026, 3, 31}},    {"15-Mar-2026", "DD/MM/YY", {2026, 3, 15}},
        // no conversion: never a made-up date
        {"13/25", "MM/YY", {}}, {"31/02/25", "DD/MM/YY", {}}, {"abc", "MM/YY", {}}, {"03/25", "", {}},
        {"3125", "DDMMYY", {}},
    };
    for (const Case& c : expiry) EXPECT_EQ(convertExpiry(c.text, c.format), c.want) << c.text << " " << c.format;

    // Invoice dates keep their day. The seven digits 5032025 again stand for a day without its
    // zero, and a date cell's text is accepted under DD/MM/YYYY even with a blank in front. A
    // year-first text under a day-first form gives a null date and is not turned round.
    const Case invoice[] = {
        {"15/03/2025", "DD/MM/YYYY", {2025, 3, 15}}, {"15/03/25", "DD/MM/YY", {2025, 3, 15}},
        {"150325", "DDMMYY", {2025, 3, 15}},         {"15032025", "DDMMYYYY", {2025, 3, 15}},
        {"5032025", "DDMMYYYY", {2025, 3, 5}},       {"15-Mar-2025", "DD-MMM-YYYY", {2025, 3, 15}},
        {"15-Mar-25", "DD-MMM-YY", {2025, 3, 15}},   {"15/Mar/25", "DD/MMM/YY", {2025, 3, 15}},
        {"15-03-2025", "DD-MM-YYYY", {2025, 3, 15}}, {" 15-Mar-2025", "DD/MM/YYYY", {2025, 3, 15}},
        {"2025-03-15", "DD/MM/YYYY", {}},            {"", "DD/MM/YYYY", {}},
        {"32/01/2025", "DD/MM/YYYY", {}},
    };
    for (const Case& c : invoice)
        EXPECT_EQ(convertInvoiceDate(c.text, c.format), c.want) << c.text << " " << c.format;
    // This day-month-year form is the one the header and line dates are given in, so writing and
    // reading it must match.
    EXPECT_EQ(shownDate(QDate(2025, 3, 31)), "31-03-2025");
    EXPECT_EQ(readShownDate("31-03-2025"), QDate(2025, 3, 31));
}

TEST(InvoiceTexts, NumbersAndColons)
{
    // The sum is 0.30000000000000004 as a double; the text has to hide that tail, or figures would
    // differ between file kinds.
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberText(1234.5), "1234.5");
    EXPECT_EQ(numberText(300), "300");
    EXPECT_EQ(numberText(1e6), "1000000");
    EXPECT_EQ(numberText(-2.25), "-2.25");
    EXPECT_EQ(readNumber("12.50"), 12.5);
    // Commas that group thousands and outer blanks are accepted, but "1,2,3" below is refused. So
    // are "nan" and "inf", which common number parsers take as valid.
    EXPECT_EQ(readNumber(" 1,234.50 "), 1234.5);
    EXPECT_EQ(readNumber("-3"), -3);
    for (const char* bad : {"", "abc", "12abc", "1,2,3", "1.2.3", "nan", "inf"})
        EXPECT_FALSE(readNumber(bad).has_value()) << bad;
    // The text after the first colon is kept up to the next one, with its leading blank. A text
    // without a colon comes back whole.
    EXPECT_EQ(afterColon("Invoice No: 1234"), " 1234");
    EXPECT_EQ(afterColon("a:b:c"), "b");
    EXPECT_EQ(afterColon("1234.5"), "1234.5");
    // The number at the start is written in its shortest form, and a text that starts with none
    // counts as 0.
    EXPECT_EQ(leadingNumberText("12.50abc"), "12.5");
    EXPECT_EQ(leadingNumberText("abc"), "0");
}

TEST(InvoiceSheetXlsx, DatesAreToldFromNumbersByTheirFormat)
{
    struct Case { int id; const char* code; bool date; };
    // The built-in ids are judged with an empty code, the others by the letters in their code.
    // Letters in quotes or after a backslash are plain text, so "Day" and \d do not make a date,
    // and neither do codes that show only hours, minutes and seconds. A locale tag in brackets
    // does not get in the way of the date letters after it.
    const Case cases[] = {
        {14, "", true},   {22, "", true},  {47, "", true},  {0, "", false},  {2, "", false},
        {10, "", false},  {49, "", false}, {164, "dd/mm/yyyy", true}, {165, "mmm-yy", true},
        {166, "[$-409]d-mmm-yy;@", true}, {167, "0.00", false}, {168, "\"Day\" 0", false},
        {169, "hh:mm", false}, {170, "[h]:mm:ss", false}, {171, "mmmm", true}, {172, "#,##0.00 \\d", false},
    };
    for (const Case& c : cases) EXPECT_EQ(xlsx::Reader::isDateFormat(c.id, c.code), c.date) << c.id << " " << c.code;

    QTemporaryDir dir;
    const QString path = dir.filePath("formats.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format* month = workbook_add_format(wb);
    format_set_num_format(month, "mmm-yy");
    lxw_datetime d = {2027, 3, 1, 0, 0, 0};
    // As a day count 45000 would be 15 March 2023, so only the cell's format tells that it is a
    // plain number.
    worksheet_write_number(ws, 0, 0, 45000, money);
    worksheet_write_datetime(ws, 0, 1, &d, month);
    worksheet_write_boolean(ws, 0, 2, 1, nullptr);
    worksheet_write_number(ws, 0, 3, 0.1 + 0.2, nullptr);
    // The workbook is written to disk by this call, so it has to come before the file is opened
    // for reading.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QString error;
    const auto sheet = openInvoiceSheet(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // Reading counts rows and columns from 1, while the writer above counts from 0: its cell 0, 0
    // is text(1, 1) here.
    EXPECT_EQ(sheet->text(1, 1), "45000");
    EXPECT_EQ(sheet->text(1, 2), "01-Mar-2027");
    EXPECT_EQ(sheet->text(1, 3), "TRUE");
    EXPECT_EQ(sheet->text(1, 4), "0.3");
    EXPECT_EQ(sheet->text(1, 5), "");
    // The date cell was shown as month and year only, so its first of March becomes the end of
    // that month as an expiry.
    EXPECT_EQ(convertExpiry(sheet->text(1, 2), "MM/YY"), QDate(2027, 3, 31));
}

class InvoiceReadingTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // The supplier for the party lookup: the sample invoice finds it, while "Unknown Traders"
        // in a later test does not.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
                "VALUES (5001, 'Supplier A', 'SUPA', 'SUPPLIER', 11)");
    }
    QString file(const QString& name) const { return tmp->filePath(name); }
    // Opens and reads a file in one step. A file that cannot be opened comes back as a result
    // holding only the error, so tests check ok() and error the same way for both stages.
    InvoiceRead read(const QString& path, const ImportTemplate& t = importtest::sampleTemplate(),
                     const InvoiceHeader& previous = {})
    {
        QString error;
        const auto sheet = openInvoiceSheet(path, &error);
        if (!sheet) {
            InvoiceRead r;
            r.error = error;
            return r;
        }
        return readInvoice(*sheet, t, previous, db);
    }
    // The sample invoice as .xls (made once from the .xlsx sample by a spreadsheet program).
    QString sampleXls()
    {
        const QString p = file("sample.xls");
        // QFile::copy does not overwrite, so a copy left by an earlier call has to go first. The
        // source is a Qt resource, which is copied out to give the reader a real path.
        QFile::remove(p);
        EXPECT_TRUE(QFile::copy(":/purchase/sample.xls", p));
        return p;
    }
};

TEST_P(InvoiceReadingTest, SampleInvoiceHeaderAndLines)
{
    const QString x = file("invoice.xlsx");
    ASSERT_TRUE(importtest::writeXlsx(x, importtest::sampleInvoice()));
    InvoiceHeader previous;
    previous.taxMode = "GST";   // no tax-mode cell: the label keeps its text
    const InvoiceRead r = read(x, importtest::sampleTemplate(), previous);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.header.date, "15-03-2025");
    // The blank after the colon in the cell is kept as part of the number.
    EXPECT_EQ(r.header.invNo, " 1234");
    EXPECT_EQ(r.header.mop, "CREDIT");
    EXPECT_EQ(r.header.party, "Supplier A");
    EXPECT_TRUE(r.header.partyFound);
    EXPECT_EQ(r.header.taxMode, "GST");
    EXPECT_EQ(r.header.discount, "0");
    EXPECT_EQ(r.header.amount, "1234.5");
    EXPECT_EQ(r.header.expense, "2.5");
    EXPECT_EQ(r.header.gstNo, "32ABCDE1234F1Z9");
    EXPECT_EQ(r.header.state, "Kerala");
    ASSERT_EQ(r.lines.size(), 3u);   // row 15 has no item name
    // A line is a list of texts in column order, starting with its own number. Columns the
    // template does not fill are empty or "0", and the expiry in February 2028 falls on the 29th
    // because that is a leap year.
    EXPECT_EQ(r.lines[1], QStringList({"2", "CROC", "CROCIN ADVANCE", "", "", "", "", "C7", "29-02-2028", "5", "0",
                                       "20", "0", "30", "6", "0", "6", "0", "0", "0", "5", "0", "0"}));
    EXPECT_EQ(r.lines[2][ICNo], "3");
    EXPECT_EQ(r.lines[2][ICPrate], "30.25");
    EXPECT_EQ(r.lines[0][ICExpiry], "31-03-2027");
}

TEST_P(InvoiceReadingTest, SameInvoiceAsXlsxXlsAndCsvReadsAlike)
{
    const QString x = file("invoice.xlsx"), c = file("invoice.csv");
    const Cells cells = importtest::sampleInvoice();
    ASSERT_TRUE(importtest::writeXlsx(x, cells));
    // A CSV keeps the numbers as the sheet showed them.
    ASSERT_TRUE(importtest::writeCsv(c, cells, {{{12, 7}, "12.50"}, {{14, 7}, " 30.250"}}));
    const InvoiceRead a = read(x), b = read(sampleXls()), d = read(c);
    ASSERT_TRUE(a.ok()) << a.error.toStdString();
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.lines, d.lines);
    // The xlsx result is the measure; the other two are each compared with it.
    for (const InvoiceRead* o : {&b, &d}) {
        EXPECT_EQ(o->header.date, a.header.date);
        EXPECT_EQ(o->header.invNo, a.header.invNo);
        EXPECT_EQ(o->header.amount, a.header.amount);
        EXPECT_EQ(o->header.mop, a.header.mop);
    }
}

TEST_P(InvoiceReadingTest, FilesInAFolderWithAnyLetters)
{
    // The folder mixes two scripts, an accented letter, blanks and apostrophes, and each of the
    // three readers has to open a path through it.
    const QString folder = file("बिल Ä 'x'");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString x = folder + "/इनवॉइस.xlsx", c = folder + "/इनवॉइस.csv", l = folder + "/इनवॉइस.xls";
    ASSERT_TRUE(importtest::writeXlsx(x, importtest::sampleInvoice()));
    ASSERT_TRUE(importtest::writeCsv(c, importtest::sampleInvoice()));
    ASSERT_TRUE(QFile::copy(sampleXls(), l));
    for (const QString& p : {x, c, l}) {
        const InvoiceRead r = read(p);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.lines.size(), 3u) << p.toStdString();
    }
}

TEST_P(InvoiceReadingTest, HeaderFieldsWithAndWithoutColons)
{
    Cells c = importtest::sampleInvoice();
    // Without a colon the whole cell is the invoice number, so the point and what follows it stay.
    importtest::set(c, "F3", "1234.5");
    // The amount keeps its comma and leading blank as text, while the expense below is cut to its
    // leading number: "2.5 Rs" gives 2.5.
    importtest::set(c, "H40", "Amount: 1,234.50");
    importtest::set(c, "H9", "2.5 Rs");
    importtest::set(c, "B5", "Unknown Traders");
    importtest::set(c, "B7", "State: Kerala");
    const QString x = file("colons.xlsx");
    ASSERT_TRUE(importtest::writeXlsx(x, c));
    const InvoiceRead r = read(x);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.header.invNo, "1234.5");
    EXPECT_EQ(r.header.amount, " 1,234.50");
    EXPECT_EQ(r.header.expense, "2.5");
    EXPECT_EQ(r.header.state, " Kerala");
    EXPECT_FALSE(r.header.partyFound);
}

TEST_P(InvoiceReadingTest, FaultsStopTheReadingWithTheirLine)
{
    struct Case { const char* cell; QVariant value; const char* message; };
    const Case cases[] = {
        {"D13", "13/28", "Line 2 (row 13, CROCIN ADVANCE): the Expiry \"13/28\" does not read as a date in the form MM/YY."},
        {"E14", "ten", "Line 3 (row 14, DOLO 650): the Qty \"ten\" is not a number."},
        {"C3", "yesterday", "The invoice date \"yesterday\" does not read as a date in the form DD/MM/YYYY."},
    };
    for (const Case& k : cases) {
        Cells c = importtest::sampleInvoice();
        importtest::set(c, k.cell, k.value);
        const QString x = file("fault.xlsx");
        QFile::remove(x);
        ASSERT_TRUE(importtest::writeXlsx(x, c));
        const InvoiceRead r = read(x);
        EXPECT_EQ(r.error, k.message);
        EXPECT_TRUE(r.lines.empty());
    }

    const QString x = file("invoice.xlsx");
    ASSERT_TRUE(importtest::writeXlsx(x, importtest::sampleInvoice()));
    ImportTemplate t = importtest::sampleTemplate();
    // The name column is required, unlike the code column, which is emptied further down and still
    // gives lines.
    t.detail[DItemName] = "";
    EXPECT_EQ(read(x, t).error, "The template has no ItemName column, so the lines cannot be read.");
    t = importtest::sampleTemplate();
    // A header box needs letters followed by a row; "3F" has them the wrong way round and is
    // refused by name.
    t.master[MInvNo] = "3F";
    EXPECT_EQ(read(x, t).error, "The InvNo box holds \"3F\", which is not a cell such as C3.");
    // Line boxes name a column with or without a row; the code box gives the first row.
    t = importtest::sampleTemplate();
    t.detail[DBatch] = "C";
    t.detail[DItemCode] = "A13";
    const InvoiceRead r = read(x, t);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0][ICBatch], "C7");
    // A template without the code column starts at the name's row.
    t.detail[DItemCode] = "";
    // Row 14 is the last one with an item name, so a single line is left.
    t.detail[DItemName] = "B14";
    EXPECT_EQ(read(x, t).lines.size(), 1u);
}

TEST_P(InvoiceReadingTest, FilesThatAreNoInvoiceGiveAClearMessage)
{
    const QString x = file("invoice.xlsx");
    ASSERT_TRUE(importtest::writeXlsx(x, importtest::sampleInvoice()));
    QFile f(x);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    f.close();
    // Writes the bytes under a name in the test's folder and returns the full path for the list
    // below.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile o(file(name));
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(bytes);
        return file(name);
    };
    // Half of a real workbook keeps its proper beginning, so the fault only shows when the rest of
    // the archive is needed.
    const QString cut = write("cut.xlsx", all.left(all.size() / 2));
    const QString xls = write("cut.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(300, 'x'));
    const QString png = write("picture.xlsx", QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(100, '\0'));
    // The length is given because the text holds a zero byte; without it the array would end after
    // "a,b" and be an ordinary CSV.
    const QString bin = write("data.csv", QByteArray("a,b\0c", 5));
    // The last path was not written at all, and a missing file has to give the same opening words
    // as a damaged one.
    for (const QString& p : {cut, xls, png, bin, file("missing.xlsx")}) {
        const InvoiceRead r = read(p);
        // Only the part up to the colon is compared, as the reason after it depends on the file.
        EXPECT_TRUE(r.error.startsWith("The file " + QFileInfo(p).fileName() + " cannot be read as an invoice: "))
            << r.error.toStdString();
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST_P(InvoiceReadingTest, CsvQuotesAndNonAsciiNamesStayAsTheyAre)
{
    Cells c = importtest::sampleInvoice();
    // The comma and the double quotes need CSV quoting, while the apostrophe and ";--" mean
    // something in SQL. All of them must come back as plain letters of the name.
    importtest::set(c, "B12", "O'Neil \"Forte\", 500mg;--");
    importtest::set(c, "B13", "पैरासिटामोल ÄÖ");
    const QString p = file("names.csv");
    ASSERT_TRUE(importtest::writeCsv(p, c));
    const InvoiceRead r = read(p);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0][ICItemName], "O'Neil \"Forte\", 500mg;--");
    EXPECT_EQ(r.lines[1][ICItemName], "पैरासिटामोल ÄÖ");
}

// A long invoice is read to its last line; grouped figures read as they show.
TEST_P(InvoiceReadingTest, EveryLineOfALongSheetIsRead)
{
    // More lines than the 65,536 rows of an .xls sheet or a 16-bit counter, so a limit of that
    // size would show as a short list.
    const int lines = 70000;
    QString csv;
    csv.reserve(lines * 40);
    // Eleven rows come before the items, because the sample template starts its lines at row 12.
    // Row 3 carries the date in column C, the cell C3.
    for (int r = 1; r <= 11; ++r) csv += r == 3 ? "x,x,15/03/2025\r\n" : "\r\n";
    // The quantity is quoted because its grouping comma would otherwise split it into two columns.
    for (int i = 1; i <= lines; ++i)
        csv += QStringLiteral("C%1,ITEM %1,B1,03/27,\"1,000\",0,12.5,20,6,6,0\r\n").arg(i);
    QFile f(file("long.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
    f.close();
    ImportTemplate t = importtest::sampleTemplate();
    // These boxes point at cells this file does not have or fills with items. H40, for example,
    // would read the 20 of the 29th item as the amount.
    for (int m : {MInvNo, MMop, MParty, MGstNo, MState, MExpense, MAmount}) t.master[m].clear();
    const InvoiceRead r = read(file("long.csv"), t);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // A wrong count stops the test here, before back() is used on a list that might be empty.
    ASSERT_EQ(int(r.lines.size()), lines);
    EXPECT_EQ(r.lines.back()[ICItemName], QString("ITEM %1").arg(lines));
    EXPECT_EQ(r.lines.back()[ICQty], "1000");
}

VARNOK_DB_TEST(InvoiceReadingTest);
