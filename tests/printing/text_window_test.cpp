// The text bill window and the sales text print path: options, preview,
// designer edits, and the printer it sends to.

#include "core/Globals.h"
#include "printing/BillPrintRecord.h"
#include "printing/Cp1252.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/RawPrinter.h"
#include "printing/TextPalette.h"
#include "printing/frmPreviewAdvanced.h"
#include "support/DbTest.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace printing;

namespace {
// Fills the shared bill record that the print path reads. Rows count from 1, and the totals 10, 20
// and 30 add up to the bill amount of 60.00.
void fillBill()
{
    BillPrintRecord& b = gBillPrint();
    b.reset(3 + 200);
    b.ItemCount = 3;
    for (int i = 1; i <= 3; ++i) {
        b.SlNo[i] = QString::number(i);
        b.ItemName[i] = QStringLiteral("Paracetamol %1").arg(i * 250);
        b.Qty[i] = QString::number(i);
        b.Total[i] = QStringLiteral("%1.00").arg(i * 10);
    }
    b.InvNo = "B-17";
    b.BillAmount = "60.00";
}
} // namespace

// Puts an in-memory printer behind the print path, so tests can read the jobs as bytes. The bill,
// login, printer and window are shared by the whole program, which is why each test sets them up
// and TearDown closes the window.
class TextWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gCompanyDb = "SREE2026";
        gLogin().gCompanyName = "Sree Medicals";
        setRawPrinter(&sink);
        fillBill();
    }
    void TearDown() override
    {
        // The window goes first, while the sink is still the current printer. The printer pointer
        // is then cleared, because sink dies with the fixture and the pointer would dangle.
        // TearDown also runs after a skipped SetUp.
        closeTextPrintWindow();
        setRawPrinter(nullptr);
        UiTest::TearDown();
    }
    MemoryRawPrinter sink;
};

TEST_F(TextWindowTest, PrintOptionsDecideWhatIsPrintedAndWhatStaysOpen)
{
    // A company with its GSTIN: the layout is headed "Tax Invoice".
    struct KeepGstin { QString was = gSettings().gMyGstin; ~KeepGstin() { gSettings().gMyGstin = was; } } keep;
    // The setting is shared, so the destructor of keep puts the former value back on every way out
    // of the test.
    gSettings().gMyGstin = "32AABCS1234F1Z5";
    // A job is sent only with autoPrint set and the question, if asked, answered Yes. The window
    // stays open only with preview set and no refusal: answering No drops both. The question comes
    // even without autoPrint, as the last case shows.
    struct Case { bool autoPrint, confirm; int answer; bool preview; int jobs; bool open; };
    const Case cases[] = {
        {false, false, 0, false, 0, false},
        {true, false, 0, false, 1, false},
        {true, true, ui::No, true, 0, false},
        {true, true, ui::Yes, true, 1, true},
        {false, true, ui::Yes, true, 0, true},
    };
    for (const Case& c : cases) {
        // Jobs and prompts pile up over the loop, so each case starts by emptying them.
        sink.jobs.clear();
        prompts->clear();
        // The answer must be queued beforehand, because the question is asked inside
        // PrintBillText.
        if (c.confirm) prompts->expect("Do you want to Print", c.answer);
        BillPrintOptions o;
        o.autoPrint = c.autoPrint;
        o.confirm = c.confirm;
        o.preview = c.preview;
        bool printed = false;
        frmPreviewAdvanced* w = PrintBillText("RETAIL-FAST-Sales", o, &printed);
        prompts->verifyAllShown();
        EXPECT_EQ(sink.jobs.size(), c.jobs) << c.autoPrint << c.confirm << c.answer;
        EXPECT_EQ(printed, c.jobs == 1);
        EXPECT_EQ(w != nullptr, c.open);
        EXPECT_EQ(textPrintWindow() != nullptr, c.open);
        // Closed before the next case, or textPrintWindow() would still find this one.
        closeTextPrintWindow();
    }
}

TEST_F(TextWindowTest, PreviewShowsTheFilledLayoutAndDesignEditsPrint)
{
    BillPrintOptions o;
    o.preview = true;
    frmPreviewAdvanced* w = PrintBillText("WHOLESALE-FAST-Sales", o);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "SREE2026_WHOLESALE-FAST-Sales.txt");
    EXPECT_EQ(w->MStrPRINTSCHEME, "SREE2026_WHOLESALE-FAST-Sales.txt");
    // The widgets are found by object name. A renamed widget gives null, which the check below
    // catches before any use.
    auto* preview = w->findChild<QPlainTextEdit*>("txtPreview");
    auto* design = w->findChild<QPlainTextEdit*>("txtDesign");
    auto* tree = w->findChild<QTreeWidget*>("trvPrint");
    ASSERT_TRUE(preview && design && tree);
    // Formatting tags stay in the preview as plain text; only the bill tokens are replaced by
    // values.
    EXPECT_TRUE(preview->toPlainText().contains("Invoice No : <STRONG>B-17</STRONG>"));
    EXPECT_TRUE(preview->toPlainText().contains("Paracetamol 750"));
    EXPECT_FALSE(preview->toPlainText().contains("<InvNo>"));

    // Design: a new layout, a token inserted from the palette at the caret.
    w->selectTab(0);
    design->setPlainText("No        .\nSN>|Qty>");
    QTextCursor cur = design->textCursor();
    // Position 3 lies after "No ", with 7 blanks to its right. "<InvNo>" is 7 characters long, so
    // it uses them up exactly and the full stop keeps its column.
    cur.setPosition(3);
    // textCursor() returns a copy; without this line the caret of the editor would not move.
    design->setTextCursor(cur);
    QTreeWidgetItem* invNo = nullptr;
    // The iterator also walks nested items, so the token is found in whatever group it sits. Its
    // name is kept in the item's user data.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == "InvNo") invNo = *it;
    ASSERT_NE(invNo, nullptr);
    w->insertNode(invNo);
    EXPECT_EQ(design->toPlainText(), "No <InvNo>.\nSN>|Qty>");
    ASSERT_TRUE(w->SaveTemplateFile());
    w->selectTab(1);
    // The line holding SN> is repeated for each of the three items. "Qty>" makes a column of four
    // characters, filled from the right: 1 becomes "   1".
    EXPECT_TRUE(preview->toPlainText().startsWith("No B-17.\n1 |   1\n2 |   2\n3 |   3"));

    sink.printers << "Counter2";
    w->findChild<QComboBox*>("cboPrinters")->setEditText("Counter2");
    ASSERT_TRUE(w->cmdPrint_Click());
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].printer, "Counter2");
    // The printer gets other bytes than the preview shows: lines end in CR LF, and "|" is sent as
    // B3, the vertical line of the DOS code pages.
    EXPECT_TRUE(sink.jobs[0].data.contains(QByteArray("No B-17.\r\n1 \xB3   1\r\n")));
}

TEST_F(TextWindowTest, ExportImportAndRestoreFromTheDesigner)
{
    frmPreviewAdvanced* w = openTextPrintWindow();
    ASSERT_TRUE(w->loadPrintTemplate("RETAIL-FAST-Sales"));
    const QString out = tmp->filePath("NewTemplate.txt");
    QString chosen;
    // Stands in for the file dialog of both Export and Import. It captures chosen by reference, so
    // each later click picks whatever chosen holds then; while it is still unset, the choice
    // counts as cancelled.
    w->chooseFile = [&](bool) { return chosen; };

    w->cmdExport_Click();   // cancelled
    EXPECT_EQ(prompts->last(), "Cancel was selected. Action Aborted");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
    EXPECT_FALSE(QFileInfo::exists(out));

    chosen = out;
    w->cmdExport_Click();
    // The exported file must hold the scheme's own bytes. The lambda closes the file on return,
    // before it is rewritten below.
    EXPECT_EQ(cp1252::decode(w->scheme().schemeBytes()), cp1252::decode([&] {
                  QFile f(out);
                  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
              }()));

    // Import shows the file's layout; the scheme file is written only by Save.
    {
        // The inner block closes the file and so flushes it before Import reads it.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xA2Imported SN>\xA2ItemLines=4");
    }
    w->cmdImport_Click();
    auto* design = w->findChild<QPlainTextEdit*>("txtDesign");
    EXPECT_EQ(design->toPlainText(), "Imported SN>");
    // Import takes over the settings part as well as the layout.
    EXPECT_EQ(w->scheme().settings.itemLines, "4");

    // Restore asks first; No keeps the design.
    prompts->expect("This will clear all current schemes and default scheme will be loaded", ui::No);
    w->cmdRestore_Click();
    EXPECT_EQ(design->toPlainText(), "Imported SN>");
    prompts->expect("This will clear all current schemes and default scheme will be loaded", ui::Yes);
    w->cmdRestore_Click();
    EXPECT_TRUE(design->toPlainText().startsWith("</SML>")) << design->toPlainText().left(80).toStdString();
    EXPECT_TRUE(design->toPlainText().contains("<B>Tax Invoice</B>"));
    prompts->verifyAllShown();
}
