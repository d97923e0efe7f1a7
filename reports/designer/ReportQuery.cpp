/*
 * Turns the ticked rows of the field grid into a Statement, renders it to SQL, turns the user's
 * inputs into conditions and runs the result read only into the report window's grid.
 * buildStatement settles grouping, once-a-bill figures and order; sql() then sets the text around
 * the where text from buildConditions and addCancelledCondition, whose params must travel with it
 * in the same order. runStatement fills the grid, and setHeadings and finishShown work on what it
 * left there.
 */
#include "reports/designer/ReportQuery.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/designer/ViewFields.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/ReportState.h"

namespace reports::designer {

// Doubling the inner quotes keeps a display name from ending its identifier early: Net "A" becomes
// "Net ""A""".
QString quotedName(const QString& name)
{
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// Takes both the grid's avr and the usual avg. Anything else, None included, gives an empty
// string, which buildStatement reads as a plain column to group by.
QString sqlFunction(const QString& entry)
{
    const QString e = entry.trimmed().toLower();
    if (e == "sum") return "SUM";
    if (e == "avr" || e == "avg") return "AVG";
    if (e == "min") return "MIN";
    if (e == "max") return "MAX";
    return {};
}

QString SelectItem::expression() const
{
    if (function.isEmpty()) return field;
    // The CASE has no ELSE, so the other lines give NULL, which SQL aggregates skip. For a bill of
    // 500 with three lines, SUM gives 500 and not 1500, and AVG divides by bills, not lines.
    if (oncePerBill) return function + "(CASE WHEN BillLine = 1 THEN " + field + " END)";
    return function + "(" + field + ")";
}

// buildStatement searches these lists with a case-sensitive contains, so a name must be spelled
// just as viewField returns it. The key columns are repeated in same, which lets a report be
// grouped by the bill itself. Other views get the empty lists, so their sums and averages stay
// plain aggregates.
const BillColumns& billColumns(const QString& reportType)
{
    static const BillColumns none;
    static const BillColumns sales{
        {"VchType", "AutoNum"},
        {"Medicine", "OtherExpense", "Taxable", "NonTaxable", "TaxAmt", "ValueMedicine", "TaxMedicine",
         "TaxOnMRP", "Taxable4", "Tax4", "Taxable12", "Tax12", "PtrTotal", "RateTotal", "MRPTotal",
         "TaxSuffTotal", "FreeTax", "GrossAmt", "CessOnMedTax", "CessOnTax", "CessOnTaxTot", "DebitNoteAmt",
         "BillAmt", "RoundOff"},
        {"VchType", "InvDate", "InvNo", "AutoNum", "MOP", "TaxType", "Party", "ledgerName", "Area", "Phone",
         "TaxRegNo", "Address", "Cancelled"}};
    static const BillColumns purchase{
        {"VchType", "InvNo", "InvDate", "Party"},
        {"Discount", "OtherExpense", "taxAmount", "CessOnTax", "RoundOff", "BillAmount"},
        {"VchType", "InvDate", "StockDate", "InvNo", "MOP", "TaxType", "Party", "LedgerName", "Area", "Phone",
         "Fax", "Address"}};
    static const BillColumns movement{
        {"VchType", "VchNo"},
        {"TaxAmt", "otherDisc", "OtherExp", "Amount"},
        {"VchNo", "VchType", "VchDate", "LAliasName", "MOP", "TaxType", "Narration"}};
    const QString t = designer::reportType(reportType);
    if (t == "Sales") return sales;
    if (t == "Purchase") return purchase;
    if (t == "StockMovement") return movement;
    return none;
}

QString Statement::selectText() const
{
    QStringList list;
    for (const SelectItem& i : items) list << i.expression() + " AS " + quotedName(i.alias);
    return list.isEmpty() ? QString() : "SELECT " + list.join(", ");
}

QString Statement::tableText() const
{
    if (view.isEmpty()) return {};
    if (billKey.isEmpty()) return " FROM " + view + " AS MasterTable";
    const QString key = billKey.join(", ");
    return " FROM (SELECT v.*, ROW_NUMBER() OVER (PARTITION BY " + key + " ORDER BY " + key + ") AS BillLine FROM " +
           view + " AS v) AS MasterTable";
}
QString Statement::groupText() const { return group.isEmpty() ? QString() : " GROUP BY " + group.join(", "); }
QString Statement::orderText() const { return order.isEmpty() ? QString() : " ORDER BY " + order.join(", "); }

QString Statement::sql(const QString& condition) const
{
    if (isEmpty()) return {};
    QString s = selectText() + tableText();
    // With a billKey the condition must go inside the subquery: outside, dropping the line
    // numbered 1 would lose the bill's figure although other lines remain. The replaced text has
    // to match the end of tableText exactly, or the condition would not get into the statement.
    if (!condition.trimmed().isEmpty()) {
        // The bills' first lines are marked among the lines the condition keeps.
        if (!billKey.isEmpty()) s.replace(" AS v) AS MasterTable", " AS v WHERE " + condition + ") AS MasterTable");
        else s += " WHERE " + condition;
    }
    return s + groupText() + orderText();
}

Statement buildStatement(const QString& reportType, const FieldRows& rows)
{
    Statement st;
    st.view = designer::reportType(reportType);
    if (st.view.isEmpty()) return st;
    // Sort rows are held back until all rows are read, since a hidden one depends on whether
    // anything is grouped and a shown one may need the once-a-bill form set further down.
    struct SortField { QString field, function; bool shown; };
    QVector<SortField> sorts;
    for (const FieldRow& r : rows) {
        const QString field = viewField(st.view, r.field);
        if (field.isEmpty()) continue;
        QString fn;
        // A sub row counts as not shown even with View ticked, but its Sort tick is still
        // collected below.
        if (r.view && !r.sub) {
            fn = sqlFunction(effectiveFunction(r));
            QString alias = cleanDisplayName(r.displayName);
            if (alias.trimmed().isEmpty()) alias = field;
            st.items.push_back({field, fn, alias});
            if (fn.isEmpty()) st.group << field;
        }
        if (r.sort) sorts.push_back({field, fn, r.view && !r.sub});
    }
    if (st.items.isEmpty()) {
        st.group.clear();
        return st;
    }
    // Figures of the whole bill are summed once a bill; grouped by a column
    // of the lines they could only be counted once a line, which is refused.
    const BillColumns& bill = billColumns(st.view);
    for (SelectItem& i : st.items) {
        // MIN and MAX are passed over because repeating a value on several lines does not change
        // them.
        if ((i.function != "SUM" && i.function != "AVG") || !bill.figures.contains(i.field)) continue;
        for (const QString& g : st.group)
            if (!bill.same.contains(g)) {
                // sql() does not look at refusal and would still render text, so a caller has to
                // test it before running anything.
                st.refusal = QString("%1 is a figure of the whole bill and the %2 view has a row for each line of a "
                                     "bill: its %3 by %4 would count each bill once for every line. Leave %4 out, "
                                     "or take a figure of the lines instead.")
                                 .arg(i.field, st.view, i.function == "SUM" ? QString("sum") : QString("average"), g);
                return st;
            }
        i.oncePerBill = true;
        st.billKey = bill.key;
    }
    for (const SortField& s : sorts) {
        if (s.shown) {
            // The loop below swaps in the select item's own expression, so a bill figure is sorted
            // by the amount shown: SUM(CASE WHEN BillLine = 1 THEN BillAmt END) instead of
            // SUM(BillAmt).
            QString expr = s.function.isEmpty() ? s.field : s.function + "(" + s.field + ")";
            for (const SelectItem& i : st.items)
                if (i.field == s.field && i.function == s.function) expr = i.expression();
            st.order << expr;
        } else if (!st.group.isEmpty()) {
            // A grouped result can only be ordered by what it groups by.
            if (!st.group.contains(s.field)) st.group << s.field;
            st.order << s.field;
        }
    }
    return st;
}

QVector<InputRow> inputRows(const FieldRows& rows)
{
    QVector<InputRow> out;
    for (const FieldRow& r : rows)
        if (!r.isEmpty() && r.input) out.push_back({r.field, r.dataType, {}, {}, {}});
    return out;
}

Conditions buildConditions(const db::Database& db, const QString& reportType, const QVector<InputRow>& inputs)
{
    Conditions c;
    QStringList parts;
    const QString dateParam = db.dialect().dateParam();
    // Placeholders are matched by position, so each part of where and its params are appended
    // together.
    for (const InputRow& in : inputs) {
        const QString field = viewField(reportType, in.field);
        if (field.isEmpty()) continue;
        if (in.dataType == kDate) {
            if (!in.from.isValid()) continue;
            // A missing To means a single day: From 5 April alone becomes BETWEEN 5 April AND 5
            // April.
            const QDate to = in.to.isValid() ? in.to : in.from;
            parts << field + " BETWEEN " + dateParam + " AND " + dateParam;
            c.params << in.from << to;
            c.caption += " From : " + reportwindow::captionDate(in.from) + " - " + reportwindow::captionDate(to);
            continue;
        }
        const QString value = in.value.trimmed();
        if (value.isEmpty()) continue;
        if (in.dataType == kNumeric) {
            bool ok = false;
            const double n = value.toDouble(&ok);
            if (!ok) {
                c.error = QString("Enter a number for %1").arg(field);
                return c;
            }
            parts << field + " = ?";
            c.params << n;
        } else {
            parts << field + " = ?";
            c.params << in.value;
        }
        c.caption += ",  " + field + " : " + in.value;
    }
    // Drops one lead character: the space before From when a date comes first, else the comma.
    if (!c.caption.trimmed().isEmpty()) c.caption.remove(0, 1);
    c.where = parts.join(" AND ");
    return c;
}

void addCancelledCondition(Conditions& c, const QString& reportType)
{
    const QString field = cancelledField(reportType);
    if (field.isEmpty()) return;
    const QString cond = "COALESCE(" + field + ", 0) = ?";
    // The new placeholder stands last in where, so its value must be last in params. Call this
    // after buildConditions, which starts from fresh Conditions.
    c.where = c.where.trimmed().isEmpty() ? cond : c.where + " AND " + cond;
    c.params << 0;
}

qint64 itemIdOf(const db::Database& db, const QVector<InputRow>& inputs)
{
    for (const InputRow& in : inputs) {
        if (in.field.compare("ItemCode", Qt::CaseInsensitive) != 0 && in.field.compare("ItemName", Qt::CaseInsensitive) != 0)
            continue;
        const QString v = in.value.trimmed().toUpper();
        if (v.isEmpty()) return 0;
        // When the text is one item's code and another's name, the lowest ItemID wins.
        return db::toInt(db.scalar("SELECT ItemID FROM tblItemMaster WHERE ItemCode = ? OR ItemName = ? "
                                   "ORDER BY ItemID LIMIT 1", {v, v}));
    }
    return 0;
}

QStringList inputChoices(const db::Database& db, const QString& reportType, const QString& field, qint64 itemId)
{
    QStringList out;
    if (field.trimmed().compare("BATCH", Qt::CaseInsensitive) == 0) {
        for (const db::Row& r : db.rows("SELECT Batch FROM tblStock WHERE ItemID = ? ORDER BY Batch", {itemId}))
            out << db::toText(r[0]);
        return out;
    }
    const QString view = designer::reportType(reportType);
    const QString column = viewField(view, field);
    if (column.isEmpty()) return out;
    // View and column are joined into the SQL text, as identifiers cannot be bound, so they must
    // be the names resolved above and not the caller's text.
    runReadOnly(db, [&] {
        for (const db::Row& r : db.rows("SELECT " + column + " FROM " + view + " GROUP BY " + column +
                                        " ORDER BY " + column))
            if (!r[0].isNull()) out << db::toText(r[0]);
    });
    return out;
}

void runReadOnly(const db::Database& db, const std::function<void()>& work)
{
    // The only place where the designer asks for the engine: the two engines
    // make a connection read only in different ways.
    if (db.engine() == db::Engine::PostgreSQL && !db.inTransaction()) {
        db::Transaction tx(db);
        // The setting lasts for this transaction alone, so nothing has to be put back; the
        // rollback merely ends it.
        db.exec("SET TRANSACTION READ ONLY");
        work();
        tx.rollback();
        return;
    }
    if (db.engine() == db::Engine::SQLite && !db.inTransaction()) {
        // query_only stays on the connection until switched off, so it is reset after a normal run
        // and also before an exception is passed on. Otherwise later writes over this connection
        // would fail.
        db.exec("PRAGMA query_only = 1");
        try {
            work();
        } catch (...) {
            db.exec("PRAGMA query_only = 0");
            throw;
        }
        db.exec("PRAGMA query_only = 0");
        return;
    }
    // Reached when a transaction is already open: work then runs inside it and its mode is left as
    // it is.
    work();
}

bool runStatement(reportwindow::ReportState& s, const QString& sql, const db::Params& params, const QString& title,
                  const QString& displayType, bool bound)
{
    // As the report window's FillExcelReport lays a result out, with only the
    // statement itself inside the read-only run (reading the remembered widths
    // may write a default).
    s.displayType = displayType;
    s.showRefresh = false;
    s.showPickers = false;
    s.from = s.to = QDate::currentDate();
    std::vector<db::Row> rows;
    try {
        QString why;
        // A refused statement is thrown as DbError so that it ends like a failed one: lastError
        // set, message shown, grid untouched.
        if (!reportwindow::isReadOnlyQuery(sql, &why)) throw db::DbError(why, sql);
        runReadOnly(s.db, [&] { rows = s.db.rows(sql, params); });
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    reportwindow::ReportGrid& g = s.grid;
    // Headings come from the first row, so an empty result brings none and the grid has a single
    // column until setHeadings widens it.
    const QStringList heads = rows.empty() ? QStringList() : rows.front().columns->names;
    g.setCols(qMax(1, int(heads.size())));
    g.reset(qMax(1, int(rows.size())));
    for (int c = 0; c < heads.size(); ++c) g.setText(0, c, heads[c]);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[r].count(); ++c) g.setText(r + 1, c, db::toText(rows[r][c]));
    for (int c = 0; c < g.cols(); ++c) g.setColWidth(c, -1);
    if (!bound) reportwindow::FillStyletoFlexGrid(g);
    s.caption = title;
    reportwindow::MemGridListColPos(gLogin().gApp, g, displayType, false);
    return true;
}

void setHeadings(reportwindow::ReportGrid& g, const Statement& st)
{
    if (st.items.isEmpty()) return;
    if (g.cols() < st.items.size()) {
        const int had = g.cols();
        g.setCols(int(st.items.size()));
        for (int c = had; c < g.cols(); ++c) g.setColWidth(c, -1);
    }
    if (g.rows() < 1) g.reset(1);
    // selectText lists the items in this same order, so item c is result column c.
    for (int c = 0; c < st.items.size(); ++c) g.setText(0, c, st.items[c].alias);
}

void finishShown(reportwindow::ReportState& s, const ColumnLists& cols)
{
    reportwindow::ReportGrid& g = s.grid;
    reportwindow::FormatDateinGrid(g, 1, cols.dateCols);
    // Plain dates (no time part) come back as ISO text on both engines.
    if (!cols.dateCols.trimmed().isEmpty())
        for (const QString& c : cols.dateCols.split(',')) {
            bool okc = false;
            const int col = c.toInt(&okc);
            if (!okc || col < 0 || col >= g.cols()) continue;
            for (int r = 1; r < g.rows(); ++r) {
                // The first ten characters are the date part: 2024-04-01 00:00:00 is read as
                // 2024-04-01. Text that is no ISO date stays as it stands.
                const QDate d = QDate::fromString(g.text(r, col).left(10), Qt::ISODate);
                if (d.isValid()) g.setText(r, col, Dates::format(d, Dates::kShort));
            }
        }
    reportwindow::SumupColsStr(g, 1, cols.numericCols);
}

} // namespace reports::designer
