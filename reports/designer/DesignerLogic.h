#pragma once
// What the report designer holds and does, without widgets: the wizard's
// content (type, name, heading, field rows), the built statement and its
// inputs, loading, storing and deleting definitions, and running a report
// into the report window's state. The window copies its controls into this
// and back; tests drive it directly.

#include "core/db/Database.h"
#include "reports/designer/ReportDefinition.h"
#include "reports/designer/ReportQuery.h"

namespace reportwindow { struct ReportState; }

namespace reports::designer {

class DesignerLogic {
public:
    explicit DesignerLogic(db::Database db);

    const db::Database& database() const { return m_db; }

    // The wizard's content.
    QString reportType = QStringLiteral("Sales");   // the type in use
    QString name, heading;
    FieldRows rows;                   // the field grid below its heading
    QString queryText;                // the select part of the last build (the query box)
    // Cancelled bills are left out (over a view that flags them); on for a
    // new report.
    bool leaveOutCancelled = true;

    qint64 mReportID = 0;
    bool mblnEditReport = false;
    ColumnLists cols;                 // mDateCols, mNumericCols of the last build
    Statement statement;              // the last build
    QVector<InputRow> inputs;         // the input grid's rows

    // Empties the wizard: the field rows (down to the empty row), name,
    // heading, query and inputs; cancelled bills are left out again.
    void clearData();
    // Chooses a report type; another type than the one in use empties the rows.
    void setReportType(const QString& type);
    // Fills the rows from the view when they are empty; True when it filled them.
    bool fillFieldGrid();
    // Builds the statement from the rows, the column lists and the inputs.
    void buildReportQuery();

    // The definition the wizard holds, encoded for storing.
    Definition definition() const;
    // Stores the wizard's definition: in place of mReportID in edit mode, else
    // as a new report. Returns "" and sets mReportID, or the refusal's text.
    QString saveReport();
    // Loads a report as a click on its node does (id 0: a type node clears the
    // wizard when a report was loaded and loads nothing). False when nothing
    // was loaded.
    bool loadReport(qint64 id);

    // Show: the statement with the inputs, read only, into the state, with the
    // dates formatted and the totals. A refusal ("Select fields to proceed", a
    // bad input) is returned and nothing runs; a failed statement leaves the
    // grid empty. Returns "" when it ran.
    QString show(reportwindow::ReportState& s, QString* caption = nullptr);
    // What Show would refuse with, checked before a report window is opened.
    QString showRefusal();
    // Preview: the statement without inputs, banded, no totals. Show and
    // Preview leave cancelled bills out as the report says; when it counts
    // them, Show's caption says so.
    QString preview(reportwindow::ReportState& s);

private:
    // Builds again from the rows, keeping the values typed into the inputs.
    void rebuildKeepingInputs();
    // The conditions of a run: the inputs (Show only) and the cancelled bills'.
    Conditions runConditions(bool withInputs) const;
    db::Database m_db;
};

} // namespace reports::designer
