/*
 * Keeps the wizard's field rows and derives everything else from them: the statement, its query
 * text, the column lists and the input rows come from one build and belong together. Loading picks
 * the type, fills the rows from the view, lays the stored definition over them and builds. Show,
 * its advance check and Preview each build again first, so a run follows the rows as they are now.
 * Refusals come back as text for the caller to display.
 */
#include "reports/designer/DesignerLogic.h"

#include "reports/designer/ReportStore.h"
#include "reports/designer/ViewFields.h"
#include "reportwindow/ReportState.h"

namespace reports::designer {

namespace {
// A grid of exactly one empty row is the sign for "not filled yet" that fillFieldGrid tests.
FieldRows emptyRows()
{
    FieldRow r;
    r.function.clear();
    return {r};
}
} // namespace

DesignerLogic::DesignerLogic(db::Database db) : rows(emptyRows()), m_db(std::move(db)) {}

// The report type, mReportID and the edit flag stay as they are; loadReport sets the id itself
// right after.
void DesignerLogic::clearData()
{
    rows = emptyRows();
    name.clear();
    heading.clear();
    queryText.clear();
    statement = {};
    inputs.clear();
    leaveOutCancelled = true;
}

// An unknown type is ignored. The designer:: prefix is needed because the member of the same name
// hides the function.
void DesignerLogic::setReportType(const QString& type)
{
    const QString t = designer::reportType(type);
    if (t.isEmpty() || t == reportType) return;
    rows = emptyRows();
    reportType = t;
}

bool DesignerLogic::fillFieldGrid()
{
    if (rows.size() > 1) return false;
    rows = freshRows(reportType);
    return true;
}

// The input rows are made afresh from the field rows, so typed values are lost unless the caller
// carries them over, as rebuildKeepingInputs does.
void DesignerLogic::buildReportQuery()
{
    statement = buildStatement(reportType, rows);
    queryText = statement.selectText();
    cols = columnLists(rows);
    inputs = inputRows(rows);
}

Definition DesignerLogic::definition() const
{
    Definition d;
    d.id = mReportID;
    d.name = name;
    d.heading = heading;
    d.type = reportType;
    d.queryString = queryText;
    d.leaveOutCancelled = leaveOutCancelled;
    encodeRows(rows, d);
    return d;
}

QString DesignerLogic::saveReport()
{
    try {
        // Id 0 asks for a new report. A throw skips the assignment, so mReportID keeps its old
        // value on failure.
        mReportID = designer::saveReport(m_db, definition(), mblnEditReport ? mReportID : 0);
        return {};
    } catch (const StoreRefused& e) {
        return e.text();
    } catch (const db::DbError& e) {
        return e.text();
    }
}

bool DesignerLogic::loadReport(qint64 id)
{
    if (id != mReportID) clearData();
    mReportID = id;
    if (id <= 0) return false;
    const std::optional<Definition> def = designer::loadReport(m_db, id);
    if (!def) return false;
    // The order matters: a change of type empties the rows, filling works only on empty rows, and
    // decoding needs the fields in place to find them by name. The final build replaces the stored
    // query text.
    setReportType(def->type);
    fillFieldGrid();
    name = def->name;
    heading = def->heading;
    queryText = def->queryString;
    leaveOutCancelled = def->leaveOutCancelled;
    decodeRows(*def, rows);
    buildReportQuery();
    return true;
}

void DesignerLogic::rebuildKeepingInputs()
{
    // What was typed on the query page never runs: the statement is always the
    // one the field grid gives.
    const QVector<InputRow> typed = inputs;
    buildReportQuery();
    // Values are matched by field name, so they survive reordering; those of a field no longer
    // used as input are dropped.
    for (InputRow& in : inputs)
        for (const InputRow& t : typed)
            if (t.field == in.field) {
                in.value = t.value;
                in.from = t.from;
                in.to = t.to;
            }
}

QString DesignerLogic::showRefusal()
{
    rebuildKeepingInputs();
    if (statement.isEmpty()) return "Select fields to proceed";
    if (!statement.refusal.isEmpty()) return statement.refusal;
    return buildConditions(m_db, reportType, inputs).error;
}

Conditions DesignerLogic::runConditions(bool withInputs) const
{
    Conditions c = withInputs ? buildConditions(m_db, reportType, inputs) : Conditions{};
    // A bad input, or a type with no cancelled field, ends here without a cancelled condition or
    // note.
    if (!c.error.isEmpty() || cancelledField(reportType).isEmpty()) return c;
    if (leaveOutCancelled) {
        addCancelledCondition(c, reportType);
    } else {
        const QString note = QStringLiteral("Cancelled bills included");
        c.caption = c.caption.isEmpty() ? note : c.caption + ",  " + note;
    }
    return c;
}

QString DesignerLogic::show(reportwindow::ReportState& s, QString* caption)
{
    rebuildKeepingInputs();
    if (statement.isEmpty()) return "Select fields to proceed";
    if (!statement.refusal.isEmpty()) return statement.refusal;
    const Conditions c = runConditions(true);
    if (!c.error.isEmpty()) return c.error;
    if (caption) *caption = c.caption;
    // When the run fails the grid is emptied and the return is still "", so an empty result means
    // "not refused", not "rows were read".
    if (!runStatement(s, statement.sql(c.where), c.params, heading + " " + c.caption, name, true)) {
        s.grid.setCols(1);
        s.grid.reset(1);
        s.caption = heading + " " + c.caption;
        return {};
    }
    setHeadings(s.grid, statement);
    finishShown(s, cols);
    return {};
}

QString DesignerLogic::preview(reportwindow::ReportState& s)
{
    rebuildKeepingInputs();
    if (statement.isEmpty()) return "Select fields to proceed";
    if (!statement.refusal.isEmpty()) return statement.refusal;
    const Conditions c = runConditions(false);
    // The caption is the heading alone, so a note about included cancelled bills does not appear
    // here.
    if (runStatement(s, statement.sql(c.where), c.params, heading, name, false)) setHeadings(s.grid, statement);
    return {};
}

} // namespace reports::designer
