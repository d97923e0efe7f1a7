// Text bill schemes: the scheme file, the built-in layout, settings entries,
// token insertion and the visible-blank mark.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "printing/Cp1252.h"
#include "printing/GraphicScheme.h"
#include "printing/TextPalette.h"
#include "printing/TextScheme.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace printing;

namespace {
// A file that cannot be opened reads as an empty array, so a missing scheme file shows up as a
// failed comparison in the test, not as a crash.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE returns from this helper only; the calling test goes on after a failed open. The
// QFile closes when the helper ends, so the bytes are on disk before the test loads them.
void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
} // namespace

// Gives each test a login with fixed company data. Tests then load schemes from real files in the
// scheme folder and compare the bytes on disk with the state held in TextScheme.
class TextSchemeTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip in the base SetUp returns only from the base, so it has to be asked for again
        // here before going on.
        if (IsSkipped()) return;
        // The database name becomes the prefix of the scheme's file name, and the company name
        // goes into the built-in layout's heading. Both must therefore be set before a test's
        // first load.
        gLogin().gCompanyDb = "SREE2026";
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road, Kochi";
    }
};

TEST_F(TextSchemeTest, FirstLoadWritesTheBuiltInLayout)
{
    TextScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("RETAIL-FAST-Sales"));
    EXPECT_EQ(s.fileName(), "SREE2026_RETAIL-FAST-Sales.txt");
    EXPECT_EQ(QFileInfo(s.filePath()).dir().dirName(), "PrintSch");
    const QByteArray file = readAll(s.filePath());
    EXPECT_EQ(file, FillTemplateStrValue());

    // Byte A2, "¢" in cp1252, divides the file into three parts: font records, layout, settings.
    // Each record ends with byte DC, so counting that byte counts the records.
    const QList<QByteArray> sections = file.split('\xA2');
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].count('\xDC'), 93);
    // The blanks agree with a name centred in 96 columns at two columns a character: "Sree
    // Medicals" has 13 characters, and (96 - 2 * 13) / 2 = 35.
    EXPECT_TRUE(sections[1].startsWith("</SML>" + QByteArray(35, ' ') + "<BIG>Sree Medicals</BIG>\r\n"));
    EXPECT_TRUE(sections[1].contains("<B>Tax Invoice</B>"));
    // Bill tokens stay unfilled in the scheme; they are replaced only when a bill is shown or
    // printed.
    EXPECT_TRUE(sections[1].contains("GSTIN : <GSTIN>"));
    EXPECT_TRUE(sections[1].contains("Place of Supply : <PlaceOfSale>"));
    EXPECT_TRUE(sections[1].contains("\r\nSN >ItemName"));
    EXPECT_TRUE(sections[1].endsWith(QByteArray(50, ' ') + "Authorised Signatory\r\n\r\n"));
    // Literals are broken after \x83 where the next letter is a hex digit. In "\x83Condensed" the
    // C would be read as part of the escape.
    EXPECT_EQ(sections[2], QByteArray("CharWidth=96\x83" "Condensed=0\x83Left=0\x83ItemLines=25\x83"
                                      "ForwardFeed=0\x83ReverseFeed=0\x83Printer=\x83"
                                      "FontName=DRAFT\x83" "FontSize=10\x83" "FooterLines=0\x83"
                                      "FormLength=66"));
    // Records land on their nodes, ticked by their fourth field.
    const int rf = textpalette::indexOf("ReportFooter");
    EXPECT_EQ(s.records[rf], QString::fromUtf8("ReportFooter£SANS SERIEF£10£0"));
    EXPECT_FALSE(s.checked[rf]);
    EXPECT_TRUE(s.checked[textpalette::indexOf("PartyName")]);
    EXPECT_EQ(s.settings.itemLines, "25");
    EXPECT_EQ(s.settings.fontName, "DRAFT");
    // A record set from the boxes; an item token also sets its group's.
    s.SaveInTreTag(textpalette::indexOf("Qty"), "ROMAN", 12, true);
    // The fields between "£" are name, font, size and tick. Only Qty is passed in, yet ItemDetails
    // takes the same font, size and tick under its own name.
    EXPECT_EQ(s.records[textpalette::indexOf("Qty")], QString::fromUtf8("Qty£ROMAN£12£1"));
    EXPECT_EQ(s.records[textpalette::indexOf("ItemDetails")], QString::fromUtf8("ItemDetails£ROMAN£12£1"));
    EXPECT_TRUE(s.checked[textpalette::indexOf("ItemDetails")]);
    s.SaveInTreTag(textpalette::indexOf("PartyName"), "", 0, false);
    // An empty font and a zero size still keep their places, so the record has four fields and the
    // tick stays the fourth.
    EXPECT_EQ(s.records[textpalette::indexOf("PartyName")], QString::fromUtf8("PartyName££0£0"));

    // Saving writes one record per palette node, in palette order.
    s.settings.left = "3abc";
    ASSERT_TRUE(s.SaveTemplateFile());
    const QByteArray saved = readAll(s.filePath());
    EXPECT_EQ(saved.split('\xA2')[0].count('\xDC'), textpalette::nodes().size());
    EXPECT_TRUE(saved.contains("\x83Left=3\x83"));
    // A second object reads the file afresh, so equal bytes show that loading and writing out
    // again change nothing.
    TextScheme again;
    ASSERT_TRUE(again.loadPrintTemplate("RETAIL-FAST-Sales"));
    EXPECT_EQ(again.schemeBytes(), saved);
}

TEST_F(TextSchemeTest, SettingsEntriesAreMatchedByTheirExactName)
{
    TextScheme s;
    // The second argument tells a load (false) from a Restore (true). Calls build on each other:
    // whatever an entry does not set keeps its value from the call before.
    s.applySettings("Printer=LeftDesk\x83Left=4\x83" "Condensed=1\x83NoSuch=9\x83ItemLinesX=7", false);
    EXPECT_EQ(s.settings.printer, "LeftDesk");
    EXPECT_EQ(s.settings.left, "4");
    EXPECT_TRUE(s.settings.condensed);
    // Matching by the start of the name would have put the 7 of ItemLinesX here.
    EXPECT_EQ(s.settings.itemLines, "0") << "an entry of another name leaves the box";
    s.applySettings("Condensed=0\x83" "FontName=\x83" "FontSize=12", false);
    EXPECT_TRUE(s.settings.condensed) << "only 1 chooses Condensed; 0 leaves it";
    EXPECT_EQ(s.settings.fontSize, "12");
    s.settings.fontName = "ROMAN";
    s.applySettings("FontName=", false);
    EXPECT_EQ(s.settings.fontName, "ROMAN") << "an empty font name is not applied by a load";
    s.applySettings("FontName=", true);
    EXPECT_EQ(s.settings.fontName, "") << "but is by Restore";
}

TEST_F(TextSchemeTest, FileNamesImportsAndFaultyFiles)
{
    // A name holding ".txt" is the file name itself.
    const QString own = QDir(schemeFolder()).filePath("Shop.txt");
    // The text has the same three parts as a saved scheme, but with a single record and a single
    // setting.
    writeAll(own, QByteArray("PartyName££0£0\xDC\xA2") + "L1 <InvNo>\r\nSN>\xA2ItemLines=7");
    TextScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("Shop.txt"));
    EXPECT_EQ(s.filePath(), own);
    EXPECT_EQ(s.design, "L1 <InvNo>\r\nSN>");
    EXPECT_EQ(s.settings.itemLines, "7");
    // 80 is the box's starting value, not the 96 of the built-in layout. A load does not fill gaps
    // in a file from the built-in text.
    EXPECT_EQ(s.settings.charWidth, "80") << "names the file lacks keep the box";
    EXPECT_FALSE(s.checked[textpalette::indexOf("PartyName")]);

    // An import file replaces the scheme's text; the scheme file stays.
    const QString imp = QDir(tmp->path()).filePath("NewTemplate.txt");
    // The leading A2 leaves the record part empty; the import still counts as a scheme because its
    // separators are there.
    writeAll(imp, QByteArray("\xA2IMPORTED SN>\xA2" "FooterLines=2"));
    ASSERT_TRUE(s.loadPrintTemplate("Shop.txt", 0, false, imp));
    EXPECT_EQ(s.design, "IMPORTED SN>");
    EXPECT_EQ(s.settings.footerLines, "2");
    EXPECT_TRUE(readAll(own).startsWith("PartyName"));

    // A text without "¢" is refused.
    writeAll(own, "just text");
    prompts->clear();
    EXPECT_FALSE(s.loadPrintTemplate("Shop.txt"));
    EXPECT_TRUE(prompts->last().startsWith("Failed to get Print formats")) << prompts->last().toStdString();
    EXPECT_TRUE(prompts->last().contains("Shop.txt"));
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Critical);

    // Names that would leave the scheme folder are refused.
    prompts->clear();
    // The name holds ".txt" and would be taken as the file name itself. Since a load writes a
    // scheme that does not exist yet, the next check makes sure no file was created outside the
    // folder.
    EXPECT_FALSE(s.loadPrintTemplate("../../evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(QDir(schemeFolder()).filePath("../../evil.txt")));
}

TEST_F(TextSchemeTest, VisibleBlanksAreSavedAsBlanksAndRestoreTakesTheBuiltIn)
{
    TextScheme s;
    ASSERT_TRUE(s.loadPrintTemplate("WHOLESALE-FAST-Sales"));
    // showSpaces puts a visible mark, byte BA in cp1252, in place of each blank. The design holds
    // these marks while it is edited, and saving must turn them back or they would be printed.
    s.design = cp1252::encode(showSpaces("A  <InvNo>\r\nSN>"));
    EXPECT_TRUE(s.design.contains('\xBA'));
    ASSERT_TRUE(s.SaveTemplateFile());
    EXPECT_EQ(readAll(s.filePath()).split('\xA2')[1], "A  <InvNo>\r\nSN>");
    // Leading and trailing blanks must survive the round trip too, since they place the text on
    // the bill.
    EXPECT_EQ(hideSpaces(showSpaces(" a b ")), " a b ");

    s.settings.fontName = "ROMAN";
    s.settings.itemLines = "9";
    // Restore replaces the edited layout and the changed settings with the built-in ones: 9 item
    // lines become 25 again, and ROMAN becomes DRAFT.
    ASSERT_TRUE(s.restoreDefault());
    EXPECT_EQ(s.design, FillTemplateStrValue().split('\xA2')[1]);
    EXPECT_EQ(s.settings.itemLines, "25");
    EXPECT_EQ(s.settings.fontName, "DRAFT");
    // A record set from the boxes; an item token also sets its group's.
    s.SaveInTreTag(textpalette::indexOf("Qty"), "ROMAN", 12, true);
    EXPECT_EQ(s.records[textpalette::indexOf("Qty")], QString::fromUtf8("Qty£ROMAN£12£1"));
    EXPECT_EQ(s.records[textpalette::indexOf("ItemDetails")], QString::fromUtf8("ItemDetails£ROMAN£12£1"));
    EXPECT_TRUE(s.checked[textpalette::indexOf("ItemDetails")]);
    s.SaveInTreTag(textpalette::indexOf("PartyName"), "", 0, false);
    EXPECT_EQ(s.records[textpalette::indexOf("PartyName")], QString::fromUtf8("PartyName££0£0"));
}

// insertToken removes at most as many blanks after the caret as the token has characters, so text
// further right keeps its column when there is room. With 15 blanks and an 11-character token, 4
// blanks remain before "xyz".
TEST_F(TextSchemeTest, TokenOverwritesBlanksAfterTheCaret)
{
    // caretAfter is the caret plus the token's length, 2 + 11 = 13, however many blanks were
    // removed.
    struct Case { QString text; int caret; QString expected; int caretAfter; };
    const QString token = "<PartyName>";   // 11 characters
    const Case cases[] = {
        {"ab" + QString(15, ' ') + "xyz", 2, "ab<PartyName>    xyz", 13},
        {"ab    word", 2, "ab<PartyName>word", 13},      // the word moves right by 7
        {"abword", 2, "ab<PartyName>word", 13},          // nothing removed before a word
        {"ab   ", 2, "ab<PartyName>", 13},              // only the 3 blanks left
        {"ab  \nxy", 2, "ab<PartyName>\nxy", 13},       // a line end stops the count
        {"ab", 0, "<PartyName>ab", 11},
    };
    for (const Case& c : cases) {
        // insertToken moves the caret through the pointer, so it gets a copy and the table stays
        // unchanged.
        int caret = c.caret;
        EXPECT_EQ(insertToken(c.text, &caret, token), c.expected) << c.text.toStdString();
        EXPECT_EQ(caret, c.caretAfter);
    }
}
