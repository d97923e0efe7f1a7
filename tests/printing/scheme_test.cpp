// Print schemes: names, files under PrintSch, built-in layouts, seeds, restore,
// export and import, and the scheme settings.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"
#include "printing/GraphicScheme.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace printing;

// The fixture puts a known company name and address into the global login before each test,
// because the built-in layouts take those captions from it. Tests that expect "Sree Medicals" rest
// on this, and a test may change the login halfway to act as another company.
class SchemeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road, Kochi";
    }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // alike to the caller.
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(SchemeTest, MissingSchemeLoadsBuiltInAndSavesIdenticalBytes)
{
    GraphicScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("RETAIL-WINDOWS-Sales", false));
    EXPECT_EQ(s.kind(), "Sales");
    EXPECT_EQ(s.schemeName(), "RETAIL-WINDOWS");
    EXPECT_FALSE(s.emptyScheme());
    const QString path = s.filePath();
    EXPECT_EQ(QFileInfo(path).fileName(), dbName + "_RETAIL-WINDOWS-Sales.txt");
    EXPECT_EQ(QFileInfo(path).dir().dirName(), "PrintSch");
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written by a load";
    // The load leaves the lines per page in the system settings, keyed by the full scheme name,
    // although no scheme file exists yet.
    EXPECT_EQ(mdlMain::SystemSetting("RETAIL-WINDOWS-Sales_NOOFITEMS"), "22");
    EXPECT_EQ(s.noOfItems, "22");
    // The detailed layout: the company's own name, pitch 0.25.
    EXPECT_EQ(s.recordOf(nodeNumber("CompanyName")).caption, "Sree Medicals");
    EXPECT_DOUBLE_EQ(s.itemPitch(), 0.25);

    ASSERT_TRUE(s.saveTemplateFile());
    const QByteArray bytes = readAll(path);
    // Byte DC ends a record and byte A3 ends a field, and there is one record for each node.
    EXPECT_EQ(bytes.count('\xDC'), kNodeCount);
    EXPECT_TRUE(bytes.endsWith('\xDC'));
    // No line breaks between records; only a caption (field 10) may hold one.
    const QList<QByteArray> recs = bytes.split('\xDC');
    for (const QByteArray& r : recs) {
        // The text ends with a record mark, so the split leaves an empty last piece.
        if (r.isEmpty()) continue;
        EXPECT_TRUE(r.endsWith('\xA3')) << r.constData();
        const QList<QByteArray> fields = r.split('\xA3');
        for (int i = 0; i < fields.size(); ++i)
            if (i != 10) {
                EXPECT_FALSE(fields[i].contains('\n') || fields[i].contains('\r')) << r.constData();
            }
    }

    // This load finds the file saved above, so equal bytes after a second save show that reading
    // and writing lose nothing.
    GraphicScheme again;
    ASSERT_TRUE(again.loadPrintTemplate("RETAIL-WINDOWS-Sales", false));
    ASSERT_TRUE(again.saveTemplateFile());
    EXPECT_EQ(readAll(path), bytes);
}

TEST_P(SchemeTest, KindsNamesAndBuiltInChoice)
{
    // The kind is what follows the last hyphen, so a scheme name may hold hyphens itself.
    EXPECT_EQ(kindOf("A-B-Sales"), "Sales");
    EXPECT_EQ(schemeOf("A-B-Sales"), "A-B");

    GraphicScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("WINDOWSPRINTPURCHASE-Purchase Return", false));
    EXPECT_EQ(s.noOfItems, "25");
    EXPECT_EQ(s.paperHeight, "11.25");
    EXPECT_EQ(s.paperWidth, "8.25");

    GraphicScheme p;
    ASSERT_TRUE(p.loadPrintTemplate("WINDOWSPRINTPURCHASE-Purchase", false));
    EXPECT_EQ(p.noOfItems, "35") << "the purchase layout stores no lines per page";
    EXPECT_TRUE(p.ticked(nodeNumber("TotalAmount")));

    GraphicScheme d;
    ASSERT_TRUE(d.loadPrintTemplate("INVOICE-DEFAULT-Sales", false));
    EXPECT_EQ(d.recordOf(nodeNumber("CompanyName")).caption, "Sree Medicals");
    EXPECT_EQ(d.recordOf(nodeNumber("Total")).left, 6.96);

    // For Sales the whole file name is searched without regard to case, the database prefix
    // included: RETAILDB_A gives the retail seed, and a name with neither word gives the default.
    // Another kind uses its own name, even when RETAIL occurs in the file name.
    EXPECT_EQ(seedNameFor("X_WholeSale-A-Sales.txt", "Sales"), "WHOLESALE-WINDOWS.txt");
    EXPECT_EQ(seedNameFor("RETAILDB_A-Sales.txt", "Sales"), "RETAIL-WINDOWS.txt");
    EXPECT_EQ(seedNameFor("X_A-Sales.txt", "Sales"), "INVOICE-DEFAULT.txt");
    EXPECT_EQ(seedNameFor("X_RETAIL-Receipt Note.txt", "Receipt Note"), "Receipt Note.txt");
}

TEST_P(SchemeTest, UnsafeSchemeNamesAreRefused)
{
    for (const QString& name : {QString("../x-Sales"), QString("a/b-Sales"), QString("a\\b-Sales"),
                               QString(""), QString("a:b-Sales")}) {
        // Without this, the message shown for an earlier name would satisfy the check for the next
        // one.
        prompts->clear();
        GraphicScheme s;
        EXPECT_FALSE(s.loadPrintTemplate(name, false)) << name.toStdString();
        EXPECT_TRUE(prompts->wasShown("cannot be used as a file name"));
        EXPECT_TRUE(schemeFilePath(dbName, name).isEmpty());
    }
    EXPECT_FALSE(QDir(tmp->path()).exists("x-Sales.txt"));
}

TEST_P(SchemeTest, EmptyKindRestoresFromSeedWithoutAnotherCompanysName)
{
    // A kind without a built-in layout: empty text, CheckScheme asks, then saves.
    GraphicScheme e;
    ASSERT_TRUE(e.loadPrintTemplate("X-Estimate", false));
    EXPECT_TRUE(e.emptyScheme());
    // The answer has to be queued before the call that asks. After No, the file holds just the
    // record marks, one for each node, with no fields.
    prompts->expect("This will clear all current schemes", ui::No);
    e.checkScheme();
    EXPECT_EQ(readAll(e.filePath()), QByteArray(kNodeCount, '\xDC'));

    // Restoring a sales scheme writes the seed with placeholders, not this company.
    GraphicScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("INVOICE-DEFAULT-Sales", false));
    prompts->expect("This will clear all current schemes", ui::Yes);
    ASSERT_TRUE(s.cmdRestore());
    EXPECT_EQ(s.paperHeight, "11.6");
    const QByteArray seed = readAll(QDir(seedFolder()).filePath("INVOICE-DEFAULT.txt"));
    ASSERT_FALSE(seed.isEmpty());
    EXPECT_FALSE(seed.contains("Sree Medicals"));
    EXPECT_TRUE(seed.contains(kCompanyNamePlaceholder));
    // The seed keeps the placeholder while the loaded scheme shows the login's company, so the
    // name is filled in on the way from file to memory.
    EXPECT_EQ(s.recordOf(nodeNumber("CompanyName")).caption, "Sree Medicals");

    // Another company restoring through the same seed gets its own name.
    gLogin().gCompanyName = "Other Pharma";
    gLogin().gCompanyAddress = "Thrissur";
    GraphicScheme o;
    ASSERT_TRUE(o.loadPrintTemplate("INVOICE-DEFAULT-Sales", true));
    EXPECT_EQ(o.recordOf(nodeNumber("CompanyName")).caption, "Other Pharma");
    EXPECT_EQ(o.recordOf(nodeNumber("CompanyAddress")).caption, "Thrissur");
}

TEST_P(SchemeTest, ExportImportAndUnknownKeys)
{
    GraphicScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("RETAIL-WINDOWS-Sales", false));
    // Both values are changed so that the later load can tell stored settings from the built-in
    // ones, such as 22 lines.
    s.noOfItems = "12";
    s.landscape = true;
    const QString exported = tmp->filePath("out.rtf");
    // Saving to a given path also stores the scheme settings, as the next two checks show.
    ASSERT_TRUE(s.saveTemplateFile(exported));
    EXPECT_EQ(mdlMain::SystemSetting("RETAIL-WINDOWS-Sales_NOOFITEMS"), "12");
    EXPECT_EQ(mdlMain::SystemSetting("RETAIL-WINDOWS-Sales_WINPRINTBLNLANDSCAPE"), "1");
    // Saved again without a path, so the scheme's own file exists and still holds the company name
    // when the import is checked against it.
    ASSERT_TRUE(s.saveTemplateFile());

    // An import with an unknown key and a record for PartyName only.
    QFile f(tmp->filePath("in.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The marks take two bytes each in UTF-8, but the file format wants the single bytes A3 and
    // DC, hence the encoding. Counting from 0, "To : " is field 10 of the PartyName record, the
    // caption.
    f.write(cp1252::encode(QString::fromUtf8("ScheduleNo£Tahoma£8£0£4£1£1£1£0£1£x£££Ü"
                                             "PartyName£Arial£9£1£4£1.5£0.3£4£0£1£To : £££Ü")));
    // Closing flushes the buffered bytes, which the load below must be able to read.
    f.close();
    GraphicScheme i;
    ASSERT_TRUE(i.loadPrintTemplate("RETAIL-WINDOWS-Sales", false, tmp->filePath("in.rtf")));
    EXPECT_TRUE(i.ticked(nodeNumber("PartyName")));
    EXPECT_EQ(i.recordOf(nodeNumber("PartyName")).caption, "To : ");
    // An import replaces the layout instead of merging into it, so a node without a record in the
    // file has none afterwards.
    EXPECT_FALSE(i.hasRecord(nodeNumber("CompanyName")));
    EXPECT_TRUE(readAll(i.filePath()).contains("Sree Medicals")) << "an import reaches the file only on save";
    // Lines per page and landscape are not in the imported records; they come from the settings
    // saved above.
    EXPECT_EQ(i.noOfItems, "12");
    EXPECT_TRUE(i.landscape);
    EXPECT_FALSE(i.schemeText().contains("ScheduleNo"));

    // A missing import file is reported and ends the load.
    GraphicScheme m;
    EXPECT_FALSE(m.loadPrintTemplate("RETAIL-WINDOWS-Sales", false, tmp->filePath("none.rtf")));
}

VARNOK_DB_TEST(SchemeTest);
