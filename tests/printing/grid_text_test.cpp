// Text pages of a report grid: paging, page lists, the page head, the job's
// bytes, and the page list parser.

#include "FakeGrid.h"
#include "core/Globals.h"
#include "printing/EscP.h"
#include "printing/GridText.h"
#include "printing/PageList.h"
#include "printing/RawPrinter.h"
#include "support/CupsScheduler.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace printing;
using testprint::FakeGrid;
using testprint::partyGrid;

namespace {

// Gives exactly w characters: a longer text is cut at the end, a shorter one gets blanks, in front
// of it when right is set.
QByteArray pad(const QByteArray& s, int w, bool right = false)
{
    const QByteArray p(qMax(0, w - int(s.size())), ' ');
    return right ? p + s.left(w) : s.left(w) + p;
}

// The page text of a job: between the job's opening codes and its end.
QByteArray pageText(const QByteArray& job)
{
    // The length 9 has to be given, because the codes contain zero bytes and the literal would
    // otherwise end at the first of them. The page text is what remains after taking these codes
    // and the closing ones off.
    const QByteArray start = QByteArray("\x12\x1bx\x00\x1bx\x00\x1bg", 9);
    const QByteArray end("\x1bM ");
    EXPECT_TRUE(job.startsWith(start));
    EXPECT_TRUE(job.endsWith(end));
    return job.mid(start.size(), job.size() - start.size() - end.size());
}

// SetUp points the global raw printer at sink, so the jobs end up in memory where their bytes can
// be compared. TearDown must take the pointer back before sink is destroyed with the fixture, and
// it clears the company's name, which later tests would otherwise find set.
class GridTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setRawPrinter(&sink);
        gLogin().gCompanyName = QStringLiteral("ACME");
    }
    void TearDown() override
    {
        setRawPrinter(nullptr);
        gLogin().gCompanyName.clear();
    }
    QList<QByteArray> jobData() const
    {
        QList<QByteArray> out;
        for (const auto& j : sink.jobs) out << j.data;
        return out;
    }
    MemoryRawPrinter sink;
    ScopedPrompter prompts;
};

} // namespace

TEST_F(GridTextTest, OnePageJobIsByteExact)
{
    FakeGrid g = partyGrid(2);
    ASSERT_TRUE(mdlReports::PrintGridAsText(g, QStringLiteral("Sundry Debtors"), 40, 1, {}, QString()));
    ASSERT_EQ(sink.jobs.size(), 1);
    // 30 characters wide: the name (4) in double width after (30 - 8) / 2 = 11 blanks.
    const QByteArray company = "\x1b" "E" + QByteArray(11, ' ') + "\x0e" "ACME\x14" + "\x1b" "F";
    // Fourteen characters centred in 30 give (30 - 14) / 2 = 8 blanks in front. The letters E and
    // F stand in literals of their own because they would otherwise be read as further hex digits
    // of the escape before them.
    const QByteArray heading = "\x1b" "E" + pad("        Sundry Debtors", 30) + "\x1b" "F";
    QByteArray expected = company + "\r\n" + heading + "\r\n\r\n"
        + pad("Name", 20) + pad("Amount", 10, true) + "\r\n" + QByteArray(30, '-') + "\r\n"
        + pad("Party 1", 20) + pad("1.00", 10, true) + "\r\n"
        + pad("Party 2", 20) + pad("2.00", 10, true) + "\r\n" + "\r\n";
    EXPECT_EQ(pageText(sink.jobs[0].data), expected);
    EXPECT_EQ(sink.jobs[0].data.left(10), QByteArray("\x12\x1bx\x00\x1bx\x00\x1bg", 9) + expected.left(1));
    EXPECT_EQ(sink.jobs[0].printer, QStringLiteral("DotMatrix"));
}

TEST_F(GridTextTest, PagesAndPageLists)
{
    struct Case {
        int rows;
        QString pages;
        QList<int> printed;   // page numbers
        int of;               // 0: not paged
    };
    const Case cases[] = {
        {100, "", {1, 2, 3}, 3},
        {30, "", {1}, 0},
        {100, "2", {2}, 3},
        {100, "1-10", {1, 2, 3}, 3},
        {200, "2,4", {2, 4}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, pages \"%2\"").arg(c.rows).arg(c.pages).toStdString());
        sink.jobs.clear();
        FakeGrid g = partyGrid(c.rows);
        ASSERT_TRUE(mdlReports::PrintGridAsText(g, QString(), 40, 1, ParsePageList(c.pages), QString()));
        ASSERT_EQ(sink.jobs.size(), c.printed.size());
        for (int i = 0; i < c.printed.size(); ++i) {
            const int page = c.printed[i];
            const QByteArray text = pageText(sink.jobs[i].data);
            // At 40 rows a page, page 2 holds rows 41 to 80, and page 3 of 100 rows stops at 100.
            // The total in the footer counts the whole report's pages, so printing page 2 alone
            // still says of 3.
            const int first = c.of ? 40 * (page - 1) + 1 : 1;
            const int last = c.of ? qMin(c.rows, 40 * page) : c.rows;
            // The padding to 20 characters keeps Party 4 from matching inside Party 41.
            EXPECT_TRUE(text.contains("\r\n" + pad("Party " + QByteArray::number(first), 20)));
            EXPECT_TRUE(text.contains("\r\n" + pad("Party " + QByteArray::number(last), 20)));
            EXPECT_FALSE(text.contains(pad("Party " + QByteArray::number(last + 1), 20)));
            if (first > 1) {
                EXPECT_FALSE(text.contains(pad("Party " + QByteArray::number(first - 1), 20)));
            }
            // Five line ends belong to the head: company, heading, blank line, column headings and
            // rule. An unpaged job closes with one blank line, a paged one with a rule and the
            // footer, hence one more. What is left is the number of rows.
            EXPECT_EQ(text.count("\r\n") - 5 - (c.of ? 1 : 0) - 1, last - first + 1);
            if (c.of) {
                const QByteArray footer = pad("Page No: " + QByteArray::number(page) + " of " + QByteArray::number(c.of), 30, true);
                EXPECT_TRUE(text.endsWith(QByteArray(30, '-') + "\r\n" + footer + "\r\n"));
                EXPECT_EQ(sink.jobs[i].data.count("Page No:"), 1);   // no second footer
            } else {
                EXPECT_FALSE(text.contains("Page No:"));
                EXPECT_EQ(text.count(QByteArray(30, '-')), 1);      // no closing rule
            }
        }
    }
}

TEST_F(GridTextTest, APageBeyondTheLastPrintsNothingAndSaysSo)
{
    FakeGrid g = partyGrid(100);
    EXPECT_FALSE(mdlReports::PrintGridAsText(g, QString(), 40, 1, {7}, QString()));
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_EQ(prompts->last(), QStringLiteral("Selected page range invalid, please try again."));
    EXPECT_EQ(prompts->shown().back().title, QStringLiteral("Selected Pages"));
}

TEST_F(GridTextTest, LinesPerPageBelowOneIsRefused)
{
    FakeGrid g = partyGrid(10);
    EXPECT_FALSE(mdlReports::PrintGridAsText(g, QString(), 0, 1, {}, QString()));
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_TRUE(prompts->wasShown(QStringLiteral("Lines Per Page")));
}

TEST_F(GridTextTest, HiddenColumnsCharacterWidthsLongNamesAndHeadingOnlyGrids)
{
    FakeGrid g(2, 3);
    g.widths = {2000, 0, 1000};
    g.aligns = {AlignLeftTop, AlignLeftTop, AlignCentreTop};
    g.data[2] = 6;   // a width in characters from the filling window
    g.set(0, 0, "Name");
    g.set(0, 1, "Secret");
    g.set(0, 2, "Qty");
    g.set(1, 0, "A party with a very long name");
    g.set(1, 1, "hidden");
    g.set(1, 2, "12");
    gLogin().gCompanyName = QStringLiteral("A COMPANY NAME LONGER THAN THIRTEEN");
    ASSERT_TRUE(mdlReports::PrintGridAsText(g, QString(), 40, 0, {}, QString()));
    const QByteArray text = pageText(sink.jobs[0].data);
    // The long name widens its column to 29 characters: 35 to the line, the
    // company's name whole in the line's own width.
    EXPECT_TRUE(text.startsWith("\x1b" "EA COMPANY NAME LONGER THAN THIRTEEN\x1b" "F\r\n"));
    // Qty centred in 6 characters gets one blank in front and two behind, the odd blank going to
    // the right; 12 gets two on each side.
    EXPECT_TRUE(text.contains("\r\n" + pad("Name", 29) + " Qty  \r\n"));
    EXPECT_TRUE(text.contains("\r\nA party with a very long name  12  \r\n"));
    EXPECT_FALSE(text.contains("hidden"));
    EXPECT_FALSE(text.contains("Secret"));

    sink.jobs.clear();
    FakeGrid headingOnly(1, 1);
    headingOnly.set(0, 0, "Name");
    ASSERT_TRUE(mdlReports::PrintGridAsText(headingOnly, QString(), 40, 0, {}, QString()));
    // A grid without body rows still prints: the column heading and the rule under it, nothing
    // after.
    EXPECT_TRUE(pageText(sink.jobs[0].data).endsWith("\r\n" + pad("Name", 10) + "\r\n" + QByteArray(10, '-') + "\r\n"));
}

// A long name in a column the figures beside it leave narrow goes on to as
// many lines as it needs: every word printed, nothing cut with a mark.
TEST_F(GridTextTest, ANameSqueezedByFiguresWrapsWhole)
{
    FakeGrid g(2, 11);
    const QString name = QStringLiteral("SREE KRISHNA PHARMA AGENCIES WHOLESALE DRUG HOUSE KOCHI NORTH ERNAKULAM");
    g.set(0, 0, "Party");
    g.set(1, 0, name);
    for (int c = 1; c < 11; ++c) {
        g.widths[c] = 1400;
        g.aligns[c] = AlignRightTop;
        g.set(0, c, QStringLiteral("Amt%1").arg(c));
        // Ten figures of 14 characters take 140 by themselves, more than the 120 at which the type
        // is condensed, so little is left for the name.
        g.set(1, c, "12345678901.25");
    }
    ASSERT_TRUE(mdlReports::PrintGridAsText(g, QString(), 40, 0, {}, QString()));
    const QByteArray text = sink.jobs[0].data;   // condensed: wider than 120 characters
    EXPECT_FALSE(text.contains('~')) << text.constData();
    for (const QString& word : name.split(' ')) EXPECT_TRUE(text.contains(word.toLatin1())) << word.toStdString();
    EXPECT_EQ(text.count("12345678901.25"), 10);
}

TEST_F(GridTextTest, AFailingJobEndsThePrinting)
{
    FakeGrid g = partyGrid(100);
    // The report would be three jobs. The first fails to write and is cancelled, and the others
    // are not tried, as the single cancellation shows.
    sink.failAt = QStringLiteral("write");
    EXPECT_FALSE(mdlReports::PrintGridAsText(g, QString(), 40, 1, {}, QString()));
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_EQ(sink.cancelled, 1);
}

TEST(PageList, Parse)
{
    // A range that goes up fills in the pages between its ends. 5-3 gives just its two ends, a
    // missing end leaves the one number there is, and a second dash starts a new range from the
    // number before it: 1-3-5 fills between 3 and 5, not between 1 and 3. A blank separates like a
    // comma, repeats are kept, and a text without digits gives an empty list.
    const QPair<QString, QList<int>> cases[] = {
        {"1,3", {1, 3}},   {"2-4,7", {2, 3, 4, 7}}, {"4-", {4}},         {"-5", {5}},
        {"1-3-5", {1, 3, 4, 5}}, {"5-3", {5, 3}},  {"3", {3}},           {"abc", {}},
        {"", {}},          {"2 4", {2, 4}},         {"1-3,3", {1, 2, 3, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePageList(c.first), c.second) << c.first.toStdString();
}

TEST(PageList, ValidateRefusesATextThatNamesNoPage)
{
    ScopedPrompter prompts;
    // The 9 is there to be cleared: an empty text is accepted and leaves an empty list, which
    // PrintGridAsText takes as all pages. A refused text leaves the list empty too, so the result
    // has to be checked to tell the two apart.
    QList<int> pages{9};
    EXPECT_TRUE(ValidatePageList(QString(), &pages));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_FALSE(ValidatePageList(QStringLiteral("abc"), &pages));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(prompts->last(), QStringLiteral("Selected page range invalid, please try again."));
    EXPECT_TRUE(ValidatePageList(QStringLiteral("2-3"), &pages));
    EXPECT_EQ(pages, (QList<int>{2, 3}));
}

// The text pages through a CUPS scheduler's raw queue, byte for byte.
TEST(GridTextCups, PagesArriveInTheQueueUnchanged)
{
    testsupport::CupsScheduler& cups = testsupport::cupsScheduler();
    cups.start();
    // A reason to skip ends the test without failing it; a missing server with no such reason is a
    // failure.
    if (!cups.skipReason.isEmpty()) GTEST_SKIP() << cups.skipReason.toStdString();
    ASSERT_FALSE(cups.server.isEmpty()) << cups.error.toStdString();
    CupsRawPrinter printer(cups.server);
    setRawPrinter(&printer);
    ScopedPrompter prompts;
    gLogin().gCompanyName = QStringLiteral("ACME");
    FakeGrid g = partyGrid(100);
    // GridTextJobs builds the same jobs without sending them, which gives the bytes to look for in
    // the queue.
    const QList<QByteArray> jobs = mdlReports::GridTextJobs(g, QStringLiteral("Debtors"), 40, 1, {2, 3});
    ASSERT_EQ(jobs.size(), 2);
    // The size beforehand marks where the new bytes begin, so what earlier jobs left in the file
    // does not count.
    const qsizetype before = testsupport::fileBytes(cups.file).size();
    EXPECT_TRUE(mdlReports::PrintGridAsText(g, QStringLiteral("Debtors"), 40, 1, {2, 3}, cups.queue))
        << prompts->last().toStdString();
    const QByteArray arrived = testsupport::arrivedInQueue(before, jobs[0] + jobs[1]);
    EXPECT_TRUE(arrived.contains(jobs[0]));
    EXPECT_TRUE(arrived.contains(jobs[1]));
    setRawPrinter(nullptr);
    gLogin().gCompanyName.clear();
    cups.stop();
}
