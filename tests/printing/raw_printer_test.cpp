// Raw printer jobs: what goes out, failures, and a real job through a private
// CUPS scheduler with a raw queue that writes each job to a file.

#include "printing/RawPrinter.h"
#include "support/CupsScheduler.h"
#include "support/DbTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace printing;

namespace {
const char* const kUnknown = "The Printer You have configured is not recognized by Varnok.";

// The sample has bytes above 0x7F, a CR LF and then each value from 0 to 255. A text conversion, a
// changed line end or a stop at the zero byte anywhere on the way would therefore show up as a
// difference.
QByteArray boxBytes()
{
    QByteArray b("ESC/P ");
    b += char(0xC4);
    b += char(0xCD);
    b += char(0xB3);
    b += char(0x83);
    b += "\r\n";
    for (int i = 0; i < 256; ++i) b += char(i);
    return b;
}
} // namespace

class RawPrintTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (IsSkipped()) return;
        // The printer is handed over as a plain pointer to a member of this fixture, so TearDown
        // must take it back before the fixture is destroyed.
        setRawPrinter(&sink);
    }
    void TearDown() override
    {
        setRawPrinter(nullptr);
        UiTest::TearDown();
    }
    MemoryRawPrinter sink;
};

TEST_F(RawPrintTest, StreamGoesOutUnchangedToTheNamedOrDefaultPrinter)
{
    // The first name listed serves as the default. An empty or blank name selects it, and a name
    // in other letter case still finds its printer, with the job recorded under the listed
    // spelling.
    sink.printers = {"DotMatrix", "Counter2"};
    struct Case { const char* name; const char* expectedPrinter; };
    const Case cases[] = {{"", "DotMatrix"}, {"   ", "DotMatrix"}, {"Counter2", "Counter2"},
                          {"counter2", "Counter2"}};
    for (const Case& c : cases) {
        // Jobs pile up in the sink, so it is emptied for each case to let the count of one below
        // hold.
        sink.jobs.clear();
        ASSERT_TRUE(mdlSalesPrint::PrintRawText(boxBytes(), c.name)) << c.name;
        ASSERT_EQ(sink.jobs.size(), 1);
        EXPECT_EQ(sink.jobs[0].printer, c.expectedPrinter);
        EXPECT_EQ(sink.jobs[0].docName, "QELBill");
        EXPECT_EQ(sink.jobs[0].data, boxBytes());
    }
    // Successful printing shows no message.
    EXPECT_TRUE(prompts->texts().isEmpty());

    sink.jobs.clear();
    ASSERT_TRUE(mdlSalesPrint::PrintRawText({}, ""));
    ASSERT_EQ(sink.jobs.size(), 1) << "an empty text still makes a job";
    EXPECT_TRUE(sink.jobs[0].data.isEmpty());
}

TEST_F(RawPrintTest, UnknownPrinterOrFailedStepIsReportedAndNothingSent)
{
    // A name that matches no printer is refused and does not fall back to the default.
    EXPECT_FALSE(mdlSalesPrint::PrintRawText("abc", "NoSuchPrinter"));
    EXPECT_EQ(prompts->last(), kUnknown);
    EXPECT_TRUE(sink.jobs.isEmpty());

    // The sink is made to fail at one step after the other. The text it reports for the step is
    // shown to the user as it is, and no job may be kept, whichever step failed.
    for (const char* step : {"open", "write", "finish"}) {
        prompts->clear();
        sink.failAt = step;
        EXPECT_FALSE(mdlSalesPrint::PrintRawText("abc", "")) << step;
        EXPECT_EQ(prompts->last(), QString(step) + " failed");
        EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
        EXPECT_TRUE(sink.jobs.isEmpty()) << step;
    }
    // Three failures give two cancellations: when "open" fails there is no job yet, while "write"
    // and "finish" fail with one already started.
    EXPECT_EQ(sink.cancelled, 2) << "a started job is cancelled";

    sink.failAt.clear();
    // The default name and the list are both emptied, so that an empty printer name has nothing
    // left to select.
    sink.defaultName.clear();
    sink.printers.clear();
    prompts->clear();
    EXPECT_FALSE(mdlSalesPrint::PrintRawText("abc", ""));
    EXPECT_EQ(prompts->last(), kUnknown) << "no printer at all";
}

TEST_F(RawPrintTest, ThreeStepJobOnTheDefaultPrinter)
{
    RawPrintJob job;
    ASSERT_TRUE(job.OpenRawPrinter());
    // These calls return a number, not a bool: nonzero for success and 0 for failure.
    EXPECT_NE(job.WriteRawPrinter("ab"), 0);
    EXPECT_NE(job.WriteRawPrinter(QByteArray(1, char(0xB3))), 0);
    EXPECT_NE(job.CloseRawPrinter(), 0);
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].docName, "Frondel");
    // The two writes end up in one job, joined in the order they were made and with nothing
    // between them.
    EXPECT_EQ(sink.jobs[0].data, QByteArray("ab\xB3"));

    // Closing ends the job, so a later write returns 0 until another open succeeds.
    EXPECT_EQ(job.WriteRawPrinter("x"), 0) << "no job open any more";
    // The three-step job words a failed open in its own way and shows it as Critical, where
    // PrintRawText passes on the printer's text as a Warning.
    sink.failAt = "open";
    prompts->clear();
    EXPECT_FALSE(job.OpenRawPrinter());
    EXPECT_EQ(prompts->last(),
              "The Printer Driver file is not supported. Please Reinstall printer driver");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Critical);
}

// ------------------------------------------------------------------ CUPS

class CupsRawPrintTest : public UiTest {
protected:
    // The scheduler is started once for the whole suite and shared by its tests, so the queue file
    // keeps growing from one test to the next.
    static void SetUpTestSuite() { testsupport::cupsScheduler().start(); }
    static void TearDownTestSuite() { testsupport::cupsScheduler().stop(); }
    void SetUp() override
    {
        UiTest::SetUp();
        // A machine that can't run the scheduler skips the test; one where it should have run but
        // gave no server address fails it with the scheduler's own error.
        if (!testsupport::cupsScheduler().skipReason.isEmpty()) GTEST_SKIP() << testsupport::cupsScheduler().skipReason.toStdString();
        ASSERT_FALSE(testsupport::cupsScheduler().server.isEmpty()) << "the CUPS scheduler did not start: " << testsupport::cupsScheduler().error.toStdString();
        cups = std::make_unique<CupsRawPrinter>(testsupport::cupsScheduler().server);
        setRawPrinter(cups.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared first because the printer it points to is destroyed
        // together with this fixture.
        setRawPrinter(nullptr);
        UiTest::TearDown();
    }
    // The caller passes the size the queue file had before its own job, so that bytes from earlier
    // jobs are left out.
    QByteArray arrived(qsizetype before, const QByteArray& expected = {})
    {
        return testsupport::arrivedInQueue(before, expected);
    }
    std::unique_ptr<CupsRawPrinter> cups;
};

TEST_F(CupsRawPrintTest, JobArrivesByteForByteInTheQueueFile)
{
    EXPECT_TRUE(cups->printerNames().contains(testsupport::cupsScheduler().queue));
    EXPECT_EQ(cups->defaultPrinter(), testsupport::cupsScheduler().queue);

    // The size has to be taken before printing; taken afterwards, it could already include the job
    // that is being looked for.
    const qsizetype before = testsupport::fileBytes(testsupport::cupsScheduler().file).size();
    const QByteArray stream = boxBytes();
    ASSERT_TRUE(mdlSalesPrint::PrintRawText(stream, testsupport::cupsScheduler().queue)) << prompts->last().toStdString();
    EXPECT_GT(cups->lastJobId(), 0);
    // The stream is looked for inside the new bytes and not compared with all of them, since other
    // output may stand around it.
    EXPECT_TRUE(arrived(before, stream).contains(stream)) << "every byte arrives unchanged";
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(CupsRawPrintTest, UnknownQueueOrUnreachableServerSendsNothing)
{
    const qsizetype before = testsupport::fileBytes(testsupport::cupsScheduler().file).size();
    EXPECT_FALSE(mdlSalesPrint::PrintRawText("abc", "NoSuchQueue"));
    EXPECT_EQ(prompts->last(), kUnknown);

    // A job to a queue the scheduler does not have fails at its creation.
    QString err;
    // Calling the printer directly goes round the name check in PrintRawText, which would have
    // refused this queue before any job was created.
    EXPECT_FALSE(cups->open("NoSuchQueue", "QELBill", &err));
    EXPECT_TRUE(err.startsWith("cupsCreateJob")) << err.toStdString();
    // The failed open leaves no job behind, so writing and finishing must both fail too.
    EXPECT_FALSE(cups->write("abc", &err));
    EXPECT_FALSE(cups->finish(&err));

    CupsRawPrinter nowhere("127.0.0.1:1");
    setRawPrinter(&nowhere);
    prompts->clear();
    EXPECT_FALSE(mdlSalesPrint::PrintRawText("VARNOK-UNREACHABLE-JOB", "varnok-raw"));
    // A server that does not answer offers no printers, so the user sees the same message as for
    // an unknown name.
    EXPECT_EQ(prompts->last(), kUnknown);
    // The pause gives a job sent by mistake time to reach the file; without it the check below
    // could pass too early.
    QThread::msleep(300);
    EXPECT_FALSE(testsupport::fileBytes(testsupport::cupsScheduler().file).mid(before).contains("VARNOK-UNREACHABLE-JOB"));
}

#include "core/Globals.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"

TEST_F(CupsRawPrintTest, RetailFastBillArrivesWithItsColumns)
{
    // A company with its GSTIN: the layout is headed "Tax Invoice".
    struct KeepGstin { QString was = gSettings().gMyGstin; ~KeepGstin() { gSettings().gMyGstin = was; } } keep;
    // The old value was copied when keep was built, and its destructor puts it back even if an
    // ASSERT leaves the test early.
    gSettings().gMyGstin = "32AABCS1234F1Z5";
    gLogin().gCompanyDb = "SREE2026";
    gLogin().gCompanyName = "Sree Medicals";
    BillPrintRecord& b = gBillPrint();
    // The arrays get far more room than the two lines filled; ItemCount, not their size, tells how
    // many lines the bill has.
    b.reset(2 + 200);
    b.ItemCount = 2;
    // Bill lines count from 1, so entry 0 is only a filler.
    const char* names[] = {"", "Paracetamol 500", "Cough Syrup 100ml"};
    for (int i = 1; i <= 2; ++i) {
        b.SlNo[i] = QString::number(i);
        b.MnfCode[i] = "CIP";
        b.ItemName[i] = names[i];
        b.UNIT[i] = "10s";
        b.BatchCode[i] = QStringLiteral("B%1").arg(i);
        b.ExpiryDate[i] = "12/27";
        b.Qty[i] = QString::number(i * 2);
        b.PTR[i] = "9";
        b.Rate[i] = "12.50";
        b.MRP[i] = "15.00";
        // The totals follow from quantity and rate: 2 x 12.50 = 25.00 and 4 x 12.50 = 50.00,
        // together the 75.00 of the bill.
        b.Total[i] = i == 1 ? "25.00" : "50.00";
    }
    b.InvNo = "RB-0042";
    b.BillAmount = "75.00";
    b.TaxSplit = "Tax%     Taxable    Bill Amount : 75.00";
    b.PartyName = "A|B Clinic";

    const qsizetype before = testsupport::fileBytes(testsupport::cupsScheduler().file).size();
    BillPrintOptions o;
    o.autoPrint = true;
    bool printed = false;
    // Without Preview no window is left to return, so null does not mean failure here; success is
    // reported through the last argument.
    EXPECT_EQ(PrintBillText("RETAIL-FAST-Sales", o, &printed), nullptr);
    ASSERT_TRUE(printed) << prompts->last().toStdString();
    // The built-in layout: code page 437, 66 lines a sheet, draft at 12 cpi,
    // the item table condensed.
    const QByteArray start = QByteArray("\x1b@\x1bt\x01\x1b" "C\x42\x1bM\x1bx", 12) + char(0) + "\x1bx" + char(0) + char(18);
    // The signature stands near the end of the sheet, so once it is found the parts checked below
    // have arrived as well.
    const QByteArray got = arrived(before, "Authorised Signatory");
    ASSERT_TRUE(got.contains(start)) << got.left(20).toHex().constData();
    // L and R pad with blanks on the right or the left and never cut: a text longer than its
    // column would shift the rest of the row.
    auto L = [](const QByteArray& t, int w) { return t + QByteArray(w - t.size(), ' '); };
    auto R = [](const QByteArray& t, int w) { return QByteArray(w - t.size(), ' ') + t; };
    auto line = [&](const QByteArray& sn, const QByteArray& name, const QByteArray& batch,
                    const QByteArray& qty, const QByteArray& total) {
        // The widths add up to 155 characters. The maker, unit and PTR set on the bill do not
        // appear in this layout, and the columns without a value keep their full width in blanks.
        return L(sn, 3) + L(name, 44) + L("", 9) + L(batch, 11) + L("12/27", 6) + R(qty, 10)
               + QByteArray(11, ' ') + R("15.00", 10) + R("12.50", 10) + R("", 10) + R("", 12)
               + R("", 6) + R(total, 13);
    };
    // Both rows are searched for as one text, which also proves that nothing is printed between
    // them.
    EXPECT_TRUE(got.contains(line("1", "Paracetamol 500", "B1", "2", "25.00") + "\r\n"
                             + line("2", "Cough Syrup 100ml", "B2", "4", "50.00") + "\r\n"))
        << got.constData();
    // ESC G and ESC H switch double-strike on and off, so the value is printed bold and its label
    // is not.
    EXPECT_TRUE(got.contains(QByteArray("Invoice No : \x1bGRB-0042\x1bH")));
    EXPECT_TRUE(got.contains(QByteArray("Customer   : \x1bGA|B Clinic\x1bH")))
        << "a value's bar is not a box character";
    // The footer's figures in the condensed type of the item table.
    EXPECT_TRUE(got.contains(QByteArray("\x1b\x0f" "Tax%     Taxable    Bill Amount : 75.00\x12")));
    // Byte 196 is the horizontal line of code page 437; 96 of them at 12 characters an inch make a
    // rule 8 inches long.
    EXPECT_TRUE(got.contains(QByteArray(96, char(196))));
    // The sheet ends in a form feed after the signature. Another test's job
    // may land in the same queue file meanwhile, and the end of this one may
    // come in a later write: the feed is looked for after the signature.
    QElapsedTimer waited;
    waited.start();
    QByteArray all = got;
    // The search starts at the signature, so a form feed from an earlier sheet does not end the
    // wait. The file is read again every 50 ms, for 10 seconds at most.
    while (all.indexOf('\f', all.indexOf("Authorised Signatory")) < 0 && waited.elapsed() < 10000) {
        QThread::msleep(50);
        all = testsupport::fileBytes(testsupport::cupsScheduler().file).mid(before);
    }
    EXPECT_GE(all.indexOf('\f', all.indexOf("Authorised Signatory")), 0);
}
