/*
 * Turns a report request into a filled document and, if wanted, a preview window. prepareReport()
 * loads the design, settles which queries to run, reads the rows and applies the request's
 * settings; openReport() wraps that result in a window. Failures come back as a null pointer or
 * false, with the message in *error when the caller passed one.
 */
#include "printing/report/ReportRequest.h"

#include "printing/report/DataSources.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportWindow.h"

#include <QCoreApplication>

namespace printing::report {

namespace {

// Binds the command's own parameters to a stored child query that takes them
// (as many of them, in order, as the child has placeholders).
void bindStored(QList<ChildQuery>& children, const db::Params& values)
{
    // Values a child already has are kept. Each child counts from the first parameter: of three
    // values, a child with two placeholders gets the first two, and so does its own child with
    // two.
    for (ChildQuery& c : children) {
        if (c.values.isEmpty()) {
            const int n = int(c.sql.count('?'));
            c.values = values.mid(0, n);
        }
        bindStored(c.children, values);
    }
}

// True for an empty list; otherwise each child, at any depth, needs a query text.
bool hasQueries(const QList<ChildQuery>& children)
{
    for (const ChildQuery& c : children)
        if (c.sql.isEmpty() || !hasQueries(c.children)) return false;
    return true;
}

} // namespace

std::unique_ptr<ReportDocument> prepareReport(db::Database& db, const ReportRequest& request, QString* error)
{
    QString err;
    auto design = loadDesign(request.design, &err);
    if (!design) {
        if (error) *error = QCoreApplication::translate("printing", "The printed report %1 is not available.")
                                .arg(request.design);
        return nullptr;
    }
    // Runs before applyRequest(), so the request has the last word on a setting both change.
    runLoadHandler(*design);

    const QString commandName = !request.command.isEmpty() ? request.command : design->dataMember;
    const auto command = commandName.isEmpty() ? std::nullopt : dataCommand(commandName);
    QString sql = request.sql;
    QList<ChildQuery> children = request.children;
    QStringList groupBy = request.groupBy;
    QString groupChild = request.groupChild;
    if (command) {
        // The stored command only fills what the request left empty. groupBy and groupChild are
        // taken together, as one names the child that the other creates.
        if (sql.isEmpty()) sql = command->sql;
        if (children.isEmpty()) children = command->children;
        if (groupBy.isEmpty()) {
            groupBy = command->groupBy;
            groupChild = command->groupChild;
        }
    }
    if (sql.isEmpty() || !hasQueries(children)) {
        if (error) *error = QCoreApplication::translate("printing", "The printed report %1 has no data to show.")
                                .arg(request.design);
        return nullptr;
    }
    bindStored(children, request.values);

    RowSet rows;
    try {
        // The parent rows and their children from one view of the data, so
        // that a document saved meanwhile at another workstation never prints
        // as a mix of its old and new rows.
        db::Transaction snapshot(db, db::TxMode::ReadSnapshot);
        rows = loadRows(db, sql, request.values, children, groupBy, groupChild);
        // Nothing was written, so a rollback is enough to end the snapshot.
        snapshot.rollback();
    } catch (const db::DbError& e) {
        if (error) *error = e.text();
        return nullptr;
    }
    applyRequest(*design, request);
    if (!request.returnFocusTo.isEmpty()) design->closeFocus = request.returnFocusTo;
    if (!request.windowCaption.isEmpty()) design->caption = request.windowCaption;
    return std::make_unique<ReportDocument>(std::move(*design), std::move(rows));
}

bool openReport(db::Database& db, const ReportRequest& request, QString* error)
{
    auto doc = prepareReport(db, request, error);
    if (!doc) return false;
    // Both values are read before the document is moved into the window, after which doc is null.
    const bool maximized = doc->design().maximized;
    const QString name = doc->design().name;
    auto* w = new ReportWindow(std::move(doc));
    registerReportWindow(name, w);
    if (maximized) w->showMaximized();
    else w->show();
    w->raise();
    w->activateWindow();
    return true;
}

} // namespace printing::report
