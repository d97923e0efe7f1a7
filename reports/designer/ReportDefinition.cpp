/*
 * Converts the designer's field rows to the text lists a definition stores, and back. Each list
 * item is written with a comma in front, and the reader counts on that comma. Functions and
 * display names are stored as pairs of field and value, so rows are found again by field name,
 * ignoring case. Decoding expects rows already filled from the view, because it only moves and
 * marks existing rows. Stored fields the view does not have are skipped.
 */
#include "reports/designer/ReportDefinition.h"

#include "reports/designer/ViewFields.h"

#include <QStringList>

namespace reports::designer {

namespace {
// Parts the field from its value within a pair. Reading splits at the first one, so a later one
// stays in the value.
const QString kSep = QStringLiteral("\u00C7");   // "Ç"

// The items of a stored list: what follows each comma.
QStringList items(const QString& list)
{
    // ",A,B" splits into "", A and B, and an empty list into a single "", so dropping the first
    // element is right for both. A list stored without its leading comma would lose its first
    // item.
    QStringList parts = list.split(',');
    if (!parts.isEmpty()) parts.removeFirst();   // the empty element before the leading comma
    return parts;
}

// Returns the first match, or -1 for a blank or unknown name; the empty row is never matched.
int fieldRow(const FieldRows& rows, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].isEmpty() && rows[i].field.compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Applies "FieldÇValue" pairs of a list through set(row, value).
template <class Set>
void applyPairs(const QString& list, FieldRows& rows, Set set)
{
    if (list.trimmed().isEmpty()) return;
    for (const QString& item : list.split(',')) {
        const int at = item.indexOf(kSep);
        // This also passes over the empty element before the leading comma.
        if (at < 0) continue;
        const int r = fieldRow(rows, item.left(at));
        if (r >= 0) set(rows[r], item.mid(at + kSep.size()));
    }
}
} // namespace

const QStringList& functionNames()
{
    static const QStringList f = {"None", "Sum", "Avr", "Min", "Max"};
    return f;
}

// A comma in a display name would break the stored alias list apart when it is read: "No., Date"
// becomes "No Date".
QString cleanDisplayName(const QString& text)
{
    QString s = text;
    s.remove('.');
    s.remove(',');
    s.remove('\'');
    return s;
}

// Returns the spelling of functionNames, so " sum" gives "Sum"; a field that is not numeric gets
// "None" whatever its row says.
QString effectiveFunction(const FieldRow& row)
{
    if (row.dataType != kNumeric) return "None";
    for (const QString& f : functionNames())
        if (f.compare(row.function.trimmed(), Qt::CaseInsensitive) == 0) return f;
    return "None";
}

// Three fields give tags 1, 2 and 0, followed by the empty row that closes the grid.
FieldRows freshRows(const QString& reportType)
{
    const QVector<ViewField>& fields = viewFields(reportType);
    FieldRows rows;
    rows.reserve(fields.size() + 1);
    for (int k = 0; k < fields.size(); ++k) {
        FieldRow r;
        r.field = fields[k].name;
        r.displayName = fields[k].name;
        r.dataType = fields[k].type;
        // Row k of the grid (the heading being row 0) gets tag k just before
        // column k is written below it, so the last field row keeps 0.
        r.tag = k + 1 < fields.size() ? k + 1 : 0;
        rows.push_back(r);
    }
    FieldRow empty;
    empty.function.clear();
    rows.push_back(empty);
    return rows;
}

// With A and C viewed in a grid of A, B, C, selectFields is ",A,C" and sortOrder ",1,3": the two
// run in parallel and decodeRows pairs them by index.
void encodeRows(const FieldRows& rows, Definition& def)
{
    def.selectFields.clear();
    def.sortOrder.clear();
    def.sortFields.clear();
    def.whereFields.clear();
    def.groupField.clear();
    def.aliasField.clear();
    def.fieldPosition.clear();
    for (int i = 0; i < rows.size(); ++i) {
        const FieldRow& r = rows[i];
        // Written before the empty-row test, so the closing row has an entry too.
        def.fieldPosition += "," + QString::number(r.tag);
        if (r.isEmpty()) continue;
        if (r.view) {
            def.selectFields += "," + r.field;
            def.sortOrder += "," + QString::number(i + 1);
            const QString fn = r.function.trimmed();
            if (!fn.isEmpty() && fn.compare("None", Qt::CaseInsensitive) != 0)
                def.groupField += "," + r.field + kSep + fn;
            def.aliasField += "," + r.field + kSep + cleanDisplayName(r.displayName);
        }
        if (r.sort) def.sortFields += "," + r.field;
        if (r.input) def.whereFields += "," + r.field;
    }
}

// A bad source row is ignored, while a target out of range is pulled to the nearest end.
void moveRow(FieldRows& rows, int from, int to)
{
    if (from < 0 || from >= rows.size()) return;
    to = qBound(0, to, int(rows.size()) - 1);
    if (from == to) return;
    rows.move(from, to);
}

void decodeRows(const Definition& def, FieldRows& rows)
{
    // The trailing empty row stays last: field rows only are searched and moved.
    const int fieldCount = int(rows.size()) - (rows.isEmpty() || !rows.last().isEmpty() ? 0 : 1);
    const QStringList selected = items(def.selectFields);
    const QStringList order = items(def.sortOrder);
    const bool positioned = !order.isEmpty();
    for (int k = 0; k < selected.size(); ++k) {
        int r = fieldRow(rows, selected[k]);
        if (r < 0 || r >= fieldCount) continue;
        if (positioned && k < order.size()) {
            bool ok = false;
            // Stored positions count from 1. An unreadable one leaves the field where it is, but
            // it is still marked as viewed.
            const int at = order[k].trimmed().toInt(&ok) - 1;
            if (ok && at >= 0) {
                const int target = qMin(at, fieldCount - 1);
                moveRow(rows, r, target);
                // Follows the row to its new place, so that the mark below lands on the right
                // field.
                r = target;
            }
        }
        rows[r].view = true;
    }
    // Looked up by name only after the moves, since these change the row indexes.
    for (const QString& f : items(def.whereFields)) {
        const int r = fieldRow(rows, f);
        if (r >= 0) rows[r].input = true;
    }
    for (const QString& f : items(def.sortFields)) {
        const int r = fieldRow(rows, f);
        if (r >= 0) rows[r].sort = true;
    }
    applyPairs(def.groupField, rows, [](FieldRow& r, const QString& v) { r.function = v.trimmed(); });
    applyPairs(def.aliasField, rows, [](FieldRow& r, const QString& v) { r.displayName = cleanDisplayName(v); });
}

// Positions count the shown columns from 0, whatever their type: a text, a date and a numeric
// field in view give "1" for dates and "2" for numbers. Rows with sub set take no position.
ColumnLists columnLists(const FieldRows& rows)
{
    QStringList dates, numbers;
    int pos = 0;
    for (const FieldRow& r : rows) {
        if (r.isEmpty() || !r.view || r.sub) continue;
        if (r.dataType == kDate) dates << QString::number(pos);
        else if (r.dataType == kNumeric) numbers << QString::number(pos);
        ++pos;
    }
    return {dates.join(','), numbers.join(',')};
}

} // namespace reports::designer
