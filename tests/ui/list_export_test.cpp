// List-view export to a workbook, read back with the shared .xlsx reader; and
// the writer's and reader's own edges.

#include "core/AppPaths.h"
#include "core/ui/Desktop.h"
#include "core/ui/ListExport.h"
#include "core/ui/XlsxReader.h"
#include "core/ui/XlsxWriter.h"
#include "support/DbTest.h"
#include "support/XlsxNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <zip.h>

using namespace mdlControlManager;

namespace {

// Checks the list export, and the .xlsx writer and reader beneath it, by writing workbooks to disk
// and reading them back. Export tests build a QTreeWidget, pass it through the export functions
// and look for cells at fixed places; the others drive xlsx::Writer and xlsx::Reader directly. A
// sheet is added before its cells are written, close() runs before the file is read, and a sheet
// is selected before its cells are asked for. Rows and columns count from 1, sheet indexes from 0.
// Where a round trip could hide a mistake, the stored text or the raw zip parts are examined
// instead.
class ListExportTest : public UiTest {
protected:
    // The search window's result list: four columns, the third item short of sub-items.
    void fill(QTreeWidget& list)
    {
        list.setHeaderLabels({"Date", "VchNo", "Party", "Amount"});
        new QTreeWidgetItem(&list, {"05/Jan/24", "S-101", "RAJ MEDICALS", "1250.50"});
        // "007" sits beside "300" so that one list holds both a code whose leading zeros matter
        // and a real number.
        new QTreeWidgetItem(&list, {"06/Jan/24", "007", "CITY PHARMA", "300"});
        new QTreeWidgetItem(&list, {"07/Jan/24", "S-103"});
    }
    // Only builds the name and creates nothing, which the missing.xlsx check relies on.
    QString path(const QString& name) const { return tmp->filePath(name); }
};

TEST_F(ListExportTest, TitleHeadingsAndRowsAtTheirPlaces)
{
    QTreeWidget list;
    fill(list);
    const QString file = path("search.xlsx");
    QString error;
    ASSERT_TRUE(WriteListViewWorkbook(list.model(), "Sales", QDate(2024, 4, 1), QDate(2025, 3, 31), file, &error))
        << error.toStdString();

    xlsx::Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    // The sheet is named from the two dates alone, with a leading space; the title "Sales" appears
    // only in the cell at row 2.
    ASSERT_EQ(r.sheetNames(), QStringList{" (01-04-24-31-03-25)"});
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_TRUE(r.isEmpty(1, 1));
    EXPECT_EQ(r.text(2, 1), "Sales From:01-04-24 To:31-03-25");
    // QPoint takes x first, so this is column 1 to column 4 of row 2: the title spans exactly the
    // four list columns.
    EXPECT_TRUE(r.mergedRanges().contains(QRect(QPoint(1, 2), QPoint(4, 2))));
    EXPECT_TRUE(r.isEmpty(3, 1));
    EXPECT_EQ(r.text(4, 1), "Date");
    EXPECT_EQ(r.text(4, 4), "Amount");
    // Row 1 and row 3 stay blank around the title and row 4 holds the headings, so item i, counted
    // from 0, lands on row 5 + i and the third item on row 7.
    EXPECT_EQ(r.text(5, 1), "05/Jan/24");
    EXPECT_EQ(r.text(5, 3), "RAJ MEDICALS");
    EXPECT_EQ(r.value(5, 4).toDouble(), 1250.5);   // numbers stay numbers
    EXPECT_EQ(r.text(6, 2), "007");                // codes stay text
    EXPECT_EQ(r.text(7, 2), "S-103");
    EXPECT_TRUE(r.isEmpty(7, 3));                  // fewer sub-items than columns
    EXPECT_TRUE(r.isEmpty(7, 4));
    EXPECT_EQ(r.rowCount(), 7);
    EXPECT_EQ(r.columnCount(), 4);
}

TEST_F(ListExportTest, NoDatesAndNoItems)
{
    QTreeWidget list;
    list.setHeaderLabels({"Name", "Type"});
    const QString file = path("empty.xlsx");
    // Both dates are null here, and the expected name and title show 30-12-99 in their place
    // rather than a blank or a refusal. The error pointer may be left out.
    ASSERT_TRUE(WriteListViewWorkbook(list.model(), "Search", {}, {}, file));
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.sheetNames(), QStringList{" (30-12-99-30-12-99)"});
    ASSERT_TRUE(r.selectSheet(" (30-12-99-30-12-99)"));
    EXPECT_EQ(r.text(2, 1), "Search From:30-12-99 To:30-12-99");
    EXPECT_EQ(r.text(4, 2), "Type");
    EXPECT_EQ(r.rowCount(), 4);   // the title and the headings only
}

TEST_F(ListExportTest, ExportWritesUnderTheDataFolderAndOpensTheWorkbook)
{
    QList<QUrl> opened;
    // Stands in for the desktop's opener, so the test records the URL instead of starting a
    // spreadsheet program. Returning true reports the open as successful.
    ui::setOpenHandler([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QTreeWidget list;
    fill(list);
    const QString file = ExportListViewToExcel(&list, "Search: Sales/Returns");
    // The handler holds a reference to the local list "opened", so it is removed before the first
    // ASSERT, which could leave the test early and let a later call reach a dead object.
    ui::setOpenHandler({});
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.startsWith(AppPaths::dataFolder()));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toLocalFile(), file);
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file));
    ASSERT_TRUE(r.selectSheet(0));
    // The slash and colon of the title survive in the cell, although a file name could not carry
    // the slash.
    EXPECT_EQ(r.text(2, 1), "Search: Sales/Returns From:30-12-99 To:30-12-99");

    // A list without columns: nothing is written or opened.
    QTreeWidget bare;
    // A new QTreeWidget starts with one column, so the count has to be set to 0 to get a list with
    // none.
    bare.setColumnCount(0);
    EXPECT_TRUE(ExportListViewToExcel(&bare, "Nothing").isEmpty());
    // Covers both exports above: neither the successful one nor the empty one puts up a prompt.
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_F(ListExportTest, WriterEdges)
{
    // Each forbidden character becomes one dash, so the length is kept: the closing bracket, star,
    // question mark and single backslash at the end give the four final dashes.
    EXPECT_EQ(xlsx::Writer::legalSheetName("a/b:c[d]*?\\"), "a-b-c-d----");
    // Quotes at either end are dropped, not replaced by dashes.
    EXPECT_EQ(xlsx::Writer::legalSheetName("'quoted'"), "quoted");
    // A sheet name may hold at most 31 characters, so 40 are cut to 31.
    EXPECT_EQ(xlsx::Writer::legalSheetName(QString(40, 'x')).size(), 31);
    // A number is plain when turning it into a numeric cell loses nothing but trailing zeros: an
    // optional minus, no needless leading zero, and digits on both sides of a point if there is
    // one.
    for (const char* yes : {"12", "-3.50", "0.5", "0", "1250.50"}) EXPECT_TRUE(xlsx::isPlainNumber(yes)) << yes;
    for (const char* no : {"007", "1e5", "12,500", "", "-", "1.", ".5", "S-101"})
        EXPECT_FALSE(xlsx::isPlainNumber(no)) << no;

    // Two sheets, a duplicate name, a date, a single-cell merge.
    const QString file = path("two.xlsx");
    {
        xlsx::Writer w(file);
        ASSERT_TRUE(w.addSheet("Stock"));
        xlsx::Format bold;
        bold.bold = true;
        w.merge(1, 1, 1, 1, "alone", bold);
        w.writeDate(2, 1, QDate(2024, 1, 5));
        // Sheet names are compared without regard to case, so "stock" collides with "Stock" and
        // gets a numbered suffix while keeping its own spelling. Later writes go to this newest
        // sheet.
        ASSERT_TRUE(w.addSheet("stock"));
        EXPECT_EQ(w.sheetName(1), "stock (2)");
        w.writeNumber(3, 2, 42.25);
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.sheetNames(), (QStringList{"Stock", "stock (2)"}));
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(1, 1), "alone");
    // A date cell reads back as a plain serial number, so the test converts it before comparing.
    EXPECT_EQ(xlsx::Reader::dateFromSerial(r.value(2, 1).toDouble()), QDate(2024, 1, 5));
    ASSERT_TRUE(r.selectSheet(1));
    EXPECT_EQ(r.value(3, 2).toDouble(), 42.25);
    EXPECT_EQ(r.text(3, 2), "42.25");

    // Amounts are held as they are meant, not as their binary approximation
    // (9375.80, not 9375.799999999999), in every workbook written.
    const QString amounts = path("amounts.xlsx");
    {
        xlsx::Writer w(amounts);
        ASSERT_TRUE(w.addSheet("Amounts"));
        w.writeNumber(1, 1, 937580 / 100.0);
        w.writeNumber(2, 1, 312510 / 100.0);
        w.writeNumber(3, 1, 7);
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    // Compares the digits stored in the file, since parsing them into a double first could hide
    // surplus digits. The whole number 7 is stored without a decimal point.
    EXPECT_EQ(testsupport::storedNumbers(amounts), (QStringList{"9375.8", "3125.1", "7"}));

    // A text that looks like the workbook's own escape is kept as typed
    // (written "_x005F_x0041_"), beside a control character, which is escaped.
    const QString escapes = path("escapes.xlsx");
    {
        xlsx::Writer w(escapes);
        ASSERT_TRUE(w.addSheet("Texts"));
        // Left unescaped, this text would be read back as "A", because _x0041_ is the workbook
        // notation for character 0x41. Writing its first underscore as _x005F_ stops that.
        w.write(1, 1, "_x0041_");
        w.write(2, 1, QString("a") + QChar(1) + "b_x00e9_c");
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    // The same reader moves on to another file, so a sheet has to be selected again.
    ASSERT_TRUE(r.open(escapes));
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(1, 1), "_x0041_");
    EXPECT_EQ(r.text(2, 1), QString("a") + QChar(1) + "b_x00e9_c");
    // The text may be stored in the shared strings or inline in the sheet; the check accepts
    // either place.
    EXPECT_TRUE(testsupport::zipEntry(escapes, "xl/sharedStrings.xml").contains("_x005F_x0041_") ||
                testsupport::zipEntry(escapes, "xl/worksheets/sheet1.xml").contains("_x005F_x0041_"));

    // A cell outside the sheet fails the workbook with a reason.
    xlsx::Writer bad(path("bad.xlsx"));
    bad.addSheet("S");
    // Rows start at 1, so row 0 is outside the sheet. The write itself is not checked here; the
    // failure has to surface at close().
    bad.write(0, 1, "x");
    EXPECT_FALSE(bad.close());
    EXPECT_FALSE(bad.errorText().isEmpty());
}

// Cells written in any order come out in the sheet's order, a cell written
// twice holds the later value, texts keep the characters XML reserves, and a
// merged range keeps its text in its first cell.
TEST_F(ListExportTest, WriterCellsInAnyOrder)
{
    const QString file = path("order.xlsx");
    {
        xlsx::Writer w(file);
        ASSERT_TRUE(w.addSheet("Order"));
        // Row 5 is written before rows 1, 2 and 4, and this 1.1 is replaced by 2.75 further down.
        w.writeNumber(5, 3, 1.1);
        w.write(2, 2, "A & B <Ltd> \"C\"");
        // The sum is not exactly 0.3. It needs 17 significant digits, 0.30000000000000004, to read
        // back as the same double, so rounding to fewer would fail the exact comparison.
        w.writeNumber(2, 1, 0.1 + 0.2);
        // Leading and trailing spaces must survive the XML round trip.
        w.write(5, 1, " padded ");
        w.writeNumber(5, 3, 2.75);
        // Row 3 gets a height but no cells, so it falls between written rows as a row with
        // formatting only.
        w.setRowHeight(3, 30);
        w.setColumnWidth(2, 20);
        xlsx::Format bold;
        bold.bold = true;
        // Arguments are first row, first column, last row, last column; the reader returns the
        // same range as a QRect with x as the column.
        w.merge(1, 1, 1, 4, "Title", bold);
        w.writeNumber(4, 2, 1e-7);
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(1, 1), "Title");
    EXPECT_EQ(r.mergedRanges(), (QVector<QRect>{QRect(QPoint(1, 1), QPoint(4, 1))}));
    EXPECT_EQ(r.text(2, 2), "A & B <Ltd> \"C\"");
    EXPECT_EQ(r.value(2, 1).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(r.text(5, 1), " padded ");
    EXPECT_EQ(r.value(5, 3).toDouble(), 2.75);
    EXPECT_EQ(r.value(4, 2).toDouble(), 1e-7);
    const QStringList stored = testsupport::storedNumbers(file);
    for (const char* n : {"0.30000000000000004", "1e-07", "2.75"}) EXPECT_TRUE(stored.contains(n)) << n;
}

// Looks that differ in one setting each stay apart, and a look used again,
// even after others, is the same look.
TEST_F(ListExportTest, WriterLooksKeptApartAndReused)
{
    struct Look {
        const char* name;
        xlsx::Format f;
        const char* numberFormat;
        const char* align;
    };
    xlsx::Format money;
    money.numFormat = "#,##0.00";
    xlsx::Format moneyRight = money;
    moneyRight.align = xlsx::Align::Right;
    xlsx::Format centred;
    centred.align = xlsx::Align::Center;
    // The red and Times New Roman copies each change one font setting, so they must keep the
    // centring and General format of the look they came from.
    xlsx::Format centredRed = centred;
    centredRed.fontColor = Qt::red;
    xlsx::Format centredTimes = centred;
    centredTimes.fontName = "Times New Roman";
    xlsx::Format fill;
    fill.align = xlsx::Align::Fill;
    fill.numFormat = "0.00";
    // The last two columns are the expected number format and alignment. A look with any setting
    // but no number format reads back as "General", while the wholly plain look reads back as
    // empty.
    const Look looks[] = {
        {"money", money, "#,##0.00", ""},
        {"money right", moneyRight, "#,##0.00", "right"},
        {"centred", centred, "General", "center"},
        {"centred red", centredRed, "General", "center"},
        {"centred times", centredTimes, "General", "center"},
        {"fill", fill, "0.00", "fill"},
        {"plain", xlsx::Format{}, "", ""},
    };
    const int n = int(std::size(looks));
    const QString file = path("looks.xlsx");
    {
        xlsx::Writer w(file);
        ASSERT_TRUE(w.addSheet("Looks"));
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < n; ++i) w.writeNumber(1 + round, 1 + (i * 3 + round) % n, 1.5 + i, looks[(i * 3 + round) % n].f);
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file));
    ASSERT_TRUE(r.selectSheet(0));
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(looks[i].name);
            EXPECT_EQ(r.numberFormat(1 + round, 1 + i), looks[i].numberFormat);
            EXPECT_EQ(r.horizontalAlignment(1 + round, 1 + i), looks[i].align);
        }
}

TEST_F(ListExportTest, ReaderRefusesWhatIsNoWorkbook)
{
    xlsx::Reader r;
    EXPECT_FALSE(r.open(path("missing.xlsx")));
    EXPECT_FALSE(r.errorText().isEmpty());
    QFile f(path("text.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    // Closing flushes the bytes to disk before the reader opens the file.
    f.close();
    EXPECT_FALSE(r.open(path("text.xlsx")));
    int row = 0, col = 0;
    // The dollar signs are skipped and the letters count in base 26 with A as 1, so AB is 1 * 26 +
    // 2 = 28.
    EXPECT_TRUE(xlsx::Reader::parseReference("$AB$12", &row, &col));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 28);
    // A reference needs column letters as well as a row number.
    EXPECT_FALSE(xlsx::Reader::parseReference("12", &row, &col));
}

// What any spreadsheet program needs of a package, checked without one: every
// part well-formed XML, named in the content types with its own type, and
// reached from the package's relationships (the workbook, its sheets, styles
// and shared texts); every relationship's target is in the package.
TEST_F(ListExportTest, WorkbookPackageHoldsEveryPartAReaderNeeds)
{
    const QString file = path("package.xlsx");
    {
        xlsx::Writer w(file);
        // The ampersand must be escaped in the workbook part, as must the reserved characters in
        // the merged text below, which also mixes in non-Latin script.
        ASSERT_TRUE(w.addSheet("B2B & Exports"));
        xlsx::Format bold;
        bold.bold = true;
        bold.numFormat = "dd-mmm-yyyy";
        w.merge(1, 1, 1, 3, QString::fromUtf8("₹ दवा <A&B> \"Ltd\""), bold);
        w.writeDate(2, 1, QDate(2024, 8, 5), bold);
        w.writeNumber(2, 2, 1128);
        ASSERT_TRUE(w.addSheet("Second sheet"));
        w.write(1, 1, "x");
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    int err = 0;
    // Read with libzip rather than the project's own reader, so a mistake shared by writer and
    // reader cannot pass unseen.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    QMap<QString, QByteArray> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // st.size is the uncompressed size, so one read should fill the whole buffer.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        ASSERT_NE(f, nullptr) << name.toStdString();
        EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        // Checked before the insert, because the map would silently replace an earlier entry of
        // the same name.
        EXPECT_FALSE(parts.contains(name)) << name.toStdString();
        EXPECT_FALSE(name.startsWith('/') || name.endsWith('/')) << name.toStdString();
        parts.insert(name, data);
    }
    zip_close(z);

    // Each part parsed: the attributes of its elements by element name.
    using Attrs = QList<QXmlStreamAttributes>;
    // A part absent from the map yields empty data, which the XML reader reports as an error, so
    // asking for a missing part fails the test too.
    auto elements = [&](const QString& part, const QString& element) {
        Attrs out;
        QXmlStreamReader x(parts.value(part));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == element) out << x.attributes();
        EXPECT_FALSE(x.hasError()) << part.toStdString() << ": " << x.errorString().toStdString();
        return out;
    };
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        QXmlStreamReader x(it.value());
        while (!x.atEnd()) x.readNext();
        EXPECT_FALSE(x.hasError()) << it.key().toStdString() << ": " << x.errorString().toStdString();
    }

    const QString ns = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    QMap<QString, QString> types;   // part → content type
    QMap<QString, QString> defaults;
    for (const auto& a : elements("[Content_Types].xml", "Default"))
        defaults.insert(a.value("Extension").toString(), a.value("ContentType").toString());
    // Part names in the content types begin with a slash and zip entries do not, so mid(1) turns
    // "/xl/workbook.xml" into "xl/workbook.xml".
    for (const auto& a : elements("[Content_Types].xml", "Override"))
        types.insert(a.value("PartName").toString().mid(1), a.value("ContentType").toString());
    EXPECT_EQ(defaults.value("rels"), "application/vnd.openxmlformats-package.relationships+xml");
    for (const QString& part : parts.keys()) {
        if (part == "[Content_Types].xml") continue;
        // A part gets its type from an entry of its own or, failing that, from the default for its
        // file extension.
        EXPECT_TRUE(types.contains(part) || defaults.contains(QFileInfo(part).suffix())) << part.toStdString();
    }
    for (auto it = types.cbegin(); it != types.cend(); ++it) EXPECT_TRUE(parts.contains(it.key())) << it.key().toStdString();

    // The package's relationships lead to the workbook, the workbook's to its parts.
    const QString rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const Attrs top = elements("_rels/.rels", "Relationship");
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].value("Type").toString(), rel + "officeDocument");
    const QString workbook = top[0].value("Target").toString();
    EXPECT_EQ(types.value(workbook), ns + "sheet.main+xml");
    QMap<QString, QString> targets;   // id → part
    QMap<QString, int> kinds;
    for (const auto& a : elements("xl/_rels/workbook.xml.rels", "Relationship")) {
        // Targets here are relative to the workbook's folder, so "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml" to match the zip entry.
        const QString part = "xl/" + a.value("Target").toString();
        // Cuts off the common prefix and leaves the last word, such as "worksheet" or "styles",
        // which also forms the expected content type.
        const QString kind = a.value("Type").toString().mid(rel.size());
        EXPECT_FALSE(targets.contains(a.value("Id").toString()));
        targets.insert(a.value("Id").toString(), part);
        ++kinds[kind];
        EXPECT_TRUE(parts.contains(part)) << part.toStdString();
        const QString type = kind == "worksheet" ? "worksheet+xml" : kind + "+xml";
        EXPECT_EQ(types.value(part), ns + type) << part.toStdString();
    }
    EXPECT_EQ(kinds.value("worksheet"), 2);
    EXPECT_EQ(kinds.value("styles"), 1);
    EXPECT_EQ(kinds.value("sharedStrings"), 1);
    QStringList names;
    QSet<QString> sheetIds;
    for (const auto& a : elements(workbook, "sheet")) {
        names << a.value("name").toString();
        sheetIds << a.value("sheetId").toString();
        // The relationship id is looked up by namespace, so any prefix will do. This namespace has
        // no trailing slash, unlike the "rel" prefix above.
        const QString target = targets.value(a.value("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id").toString());
        EXPECT_EQ(types.value(target), ns + "worksheet+xml") << target.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"B2B & Exports", "Second sheet"}));
    EXPECT_EQ(sheetIds.size(), 2);

    // Every look a cell names is in the styles, every text index in the shared texts.
    const int looks = elements("xl/styles.xml", "cellXfs").value(0).value("count").toInt();
    // xf elements occur both in the cell styles and in cellXfs; taking away the single cell style
    // leaves the number that cellXfs must declare.
    EXPECT_EQ(elements("xl/styles.xml", "xf").size() - 1, looks);   // and the one cell style
    const int texts = int(elements("xl/sharedStrings.xml", "si").size());
    for (const QString& sheet : targets.values()) {
        if (!sheet.startsWith("xl/worksheets/")) continue;
        // Look indexes start at 0, so each must be below the count. A cell without the attribute
        // converts to 0, the default look.
        for (const auto& a : elements(sheet, "c")) EXPECT_LT(a.value("s").toInt(), looks) << sheet.toStdString();
        QXmlStreamReader x(parts.value(sheet));
        bool text = false;
        while (!x.atEnd()) {
            x.readNext();
            // Remembers whether the current cell is of type "s", since only then is the v element
            // inside it an index into the shared texts; in a number cell it is the value itself.
            if (x.isStartElement() && x.name() == QLatin1String("c")) text = x.attributes().value("t") == QLatin1String("s");
            if (x.isStartElement() && x.name() == QLatin1String("v") && text) {
                EXPECT_LT(x.readElementText().toInt(), texts);
            }
        }
    }
}

} // namespace
