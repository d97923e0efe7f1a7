// Every bundled design rendered to PDF with rows made for its fields: its
// heading and captions print, a detail value prints, pages are numbered, and
// each report total equals the sum of its field over the same rows.

#include "core/Globals.h"
#include "printing/report/ReportFormat.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportTestHelpers.h"
#include "support/DbTest.h"

#include <QSet>

using namespace printing::report;

namespace {

// Runs each bundled design through the whole print path with invented rows and compares the PDF
// text with what those rows must give. fieldsOf works out which fields each data level needs and
// which are numeric, and fill builds nested rows to match, numbering them with one running
// counter. The test then looks for headings, captions, one detail text and the report sums.
// Because the expected sums come from the same rows that were printed, no database tables have to
// be filled.
bool isNumberFormat(const QString& f) { return f.contains('0') || f.contains('#'); }

// Fields each data level reads, and which of them are numbers.
struct LevelFields { QStringList fields; QSet<QString> numbers; };

// Returns one entry per data level, outermost first. The design must have at least one level,
// since every field is put into some entry.
QList<LevelFields> fieldsOf(const ReportDesign& d)
{
    QList<LevelFields> levels(d.depth());
    for (const auto& s : d.sections)
        for (const auto& c : s.controls) {
            // Labels and pictures read no data, so only text and function controls name fields.
            if (c.kind != ControlKind::Text && c.kind != ControlKind::Function) continue;
            const bool grouped = s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter ||
                                 s.kind == SectionKind::Detail;
            // An explicit level wins. Otherwise a function reads the deepest level, a text in a
            // group or detail section reads that section's level, and a text elsewhere, such as in
            // the page header, reads level 0.
            int level = c.level >= 0 ? c.level
                        : c.kind == ControlKind::Function ? d.depth() - 1
                        : grouped ? s.level : 0;
            // Keeps the index inside the list when a design names a level it does not have.
            level = qBound(0, level, d.depth() - 1);
            LevelFields& lf = levels[level];
            // Lower case makes two spellings of one field share a single column.
            const QString f = c.field.toLower();
            if (!lf.fields.contains(f)) lf.fields << f;
            // One numeric use is enough: a field shown as plain text in one control and summed in
            // another is filled with numbers, as the sum needs them.
            if (c.kind == ControlKind::Function || isNumberFormat(c.format)) lf.numbers << f;
        }
    return levels;
}

// Two rows per level; numbers (row + 1) * 1.25 at the deepest level, texts "<field><n>".
void fill(RowSet& set, const QList<LevelFields>& levels, int level, int& counter)
{
    auto cols = std::make_shared<db::RowColumns>();
    cols->names = levels[level].fields;
    // The extra column comes last, so the values below must be added in the same order: all
    // fields, then the counter.
    cols->names << "Key";
    for (int i = 0; i < 2; ++i) {
        DataRow r;
        r.row.columns = cols;
        // The counter runs on through children and parents alike. With two levels the parents get
        // 1 and 4 and their children 2, 3, 5 and 6, so no two rows share a value, and it ends on
        // the number of the last deepest row.
        ++counter;
        for (const QString& f : levels[level].fields)
            r.row.values << (levels[level].numbers.contains(f) ? QVariant(counter * 1.25)
                                                                : QVariant(f + QString::number(counter)));
        r.row.values << counter;
        // The deepest level gets no child set, which ends the recursion.
        if (level + 1 < levels.size()) {
            RowSet child;
            fill(child, levels, level + 1, counter);
            r.children.push_back(std::move(child));
        }
        set.rows.push_back(std::move(r));
    }
}

} // namespace

class ReportCatalogueTest : public DbTest {};

TEST_P(ReportCatalogueTest, EveryDesignPrintsItsHeadingCaptionsRowsAndTotals)
{
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    gLogin().gCompanyName = "Sree Medicals";
    gLogin().gCompanyAddress = "MG Road";
    gSettings().gAmtFormat = "#0.00";
    gSettings().gQtyFormat = "#0";
    const QStringList names = designNames();
    // A design added to or removed from the bundle has to be matched here.
    EXPECT_EQ(names.size(), 44);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto d = loadDesign(name);
        ASSERT_TRUE(d);
        runLoadHandler(*d);
        // Not every design has this heading. Where it exists it is made visible, so that the
        // search for it below holds.
        if (auto* h = d->control("lblHeading")) {
            h->caption = "Heading of " + name;
            h->visible = true;
        }
        const QList<LevelFields> levels = fieldsOf(*d);
        RowSet rows;
        int counter = 0;
        fill(rows, levels, 0, counter);
        ReportDocument doc(*d, rows);
        const QString text = testreport::pdfPages(doc, tmp->path()).join("\f");
        if (d->control("lblHeading")) {
            EXPECT_TRUE(text.contains("Heading of " + name));
        }
        for (const auto& s : doc.design().sections) {
            // Report footer labels are not looked for; the footer is checked through its sums
            // instead.
            if (!s.visible || s.kind == SectionKind::ReportFooter) continue;
            for (const auto& c : s.controls) {
                // Captions with '%' hold codes that are replaced in print, so their raw text would
                // not be found. Blank captions, those starting with "Field" and those of 40
                // characters or more are passed over too.
                if (c.kind == ControlKind::Label && c.visible && !c.caption.contains('%') &&
                    !c.caption.trimmed().isEmpty() && !c.caption.startsWith("Field") && c.caption.size() < 40) {
                    EXPECT_TRUE(text.contains(c.caption.trimmed())) << c.name.toStdString() << " " << c.caption.toStdString();
                }
                if (s.kind == SectionKind::PageHeader && c.caption.contains("%p")) {
                    // Two rows per level are expected to fit on one page in each design.
                    EXPECT_TRUE(text.contains("1 of 1"));
                }
            }
        }
        // A detail value of the deepest level.
        const LevelFields& deepest = levels.last();
        for (const QString& f : deepest.fields)
            if (!deepest.numbers.contains(f)) {
                // After fill the counter is the number of the last deepest row: with two levels a
                // field "name" must show "name6". One text field per design is enough.
                EXPECT_TRUE(text.contains(f + QString::number(counter), Qt::CaseInsensitive)) << f.toStdString();
                break;
            }
        // Report totals: the sum of the field over its rows.
        if (const ReportSection* rf = doc.design().section(int(doc.design().sections.size())))
            for (const auto& c : rf->controls) {
                if (c.kind != ControlKind::Function || !c.visible || c.aggregate != Aggregate::Sum) continue;
                // The same default as in fieldsOf, so the sum is taken at the level where the
                // field was filled.
                const int level = c.level >= 0 ? c.level : d->depth() - 1;
                std::vector<const DataRow*> at;
                // Gathers the rows of that level under all parents. With two levels the deepest
                // numbers are 2.5, 3.75, 6.25 and 7.5, which sum to 20.
                collectRows(rows, level, at);
                double sum = 0;
                for (auto* r : at) sum += r->value(c.field).toDouble();
                // The expected sum passes through the control's own format, so rounding and
                // decimals match the printed text.
                const QString expected = formatValue(sum, c.format);
                EXPECT_TRUE(text.contains(expected)) << c.name.toStdString() << " " << expected.toStdString();
            }
    }
}

VARNOK_DB_TEST(ReportCatalogueTest);
