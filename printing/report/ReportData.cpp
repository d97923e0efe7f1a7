/*
 * Reads a report's rows and hangs the related child rows under them as a tree. loadRows runs the
 * parent query, then attachChildren runs each child query once, fills in deeper levels first, and
 * matches children to parents through the text keys of keyOf. With grouping, the same keys fold
 * the finished detail rows under one new parent per group. collectRows walks the finished tree and
 * hands back pointers into it.
 */
#include "printing/report/ReportData.h"

#include <QHash>

namespace printing::report {

namespace {

// Rows relate when these keys are equal, so values of different types must come to the same text:
// a double 5.0 gives "5", just as an integer 5 does.
QString keyOf(const db::Row& r, const QStringList& columns)
{
    QString k;
    for (const QString& c : columns) {
        const QVariant v = r.value(c);
        QString t;
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
            t = QString::number(v.toDouble(), 'g', 15);
        else if (v.metaType().id() == QMetaType::QDate)
            t = v.toDate().toString(Qt::ISODate);
        else
            t = v.toString().toLower();   // text compares without regard to case, as the database does
        // The separator keeps "ab", "c" apart from "a", "bc".
        k += t + QChar(0x1f);
    }
    return k;
}

void attachChildren(const db::Database& db, std::vector<DataRow>& parents, const QList<ChildQuery>& children)
{
    for (const ChildQuery& cq : children) {
        std::vector<db::Row> rows = db.rows(cq.sql, cq.values);
        std::vector<DataRow> childRows;
        childRows.reserve(rows.size());
        for (auto& r : rows) childRows.push_back(DataRow{std::move(r), {}});
        // Deeper rows go in before the copies below are made, so each copy carries its whole
        // subtree.
        if (!cq.children.isEmpty()) attachChildren(db, childRows, cq.children);

        QHash<QString, std::vector<int>> byKey;
        for (int i = 0; i < int(childRows.size()); ++i)
            byKey[keyOf(childRows[i].row, cq.childColumns)].push_back(i);
        // Rows are copied, not moved, since several parents may share a key.
        for (DataRow& p : parents) {
            RowSet set;
            set.name = cq.name;
            const auto it = byKey.constFind(keyOf(p.row, cq.parentColumns));
            if (it != byKey.constEnd())
                for (int i : *it) set.rows.push_back(childRows[i]);
            // Pushed even when empty, so a set's index stays that of its query.
            p.children.push_back(std::move(set));
        }
    }
}

} // namespace

RowSet loadRows(const db::Database& db, const QString& sql, const db::Params& values,
                const QList<ChildQuery>& children, const QStringList& groupBy, const QString& groupChild)
{
    RowSet top;
    std::vector<db::Row> rows = db.rows(sql, values);
    if (groupBy.isEmpty()) {
        top.rows.reserve(rows.size());
        for (auto& r : rows) top.rows.push_back(DataRow{std::move(r), {}});
        attachChildren(db, top.rows, children);
        return top;
    }
    // Grouped: the detail rows (with their own children) under one parent per group.
    std::vector<DataRow> detail;
    detail.reserve(rows.size());
    for (auto& r : rows) detail.push_back(DataRow{std::move(r), {}});
    attachChildren(db, detail, children);
    auto cols = std::make_shared<db::RowColumns>();
    cols->names = groupBy;
    // Holds positions, not pointers, because top.rows moves its elements as it grows. Keys A, B, A
    // give two groups, the first with rows 1 and 3.
    QHash<QString, int> index;
    for (DataRow& d : detail) {
        const QString k = keyOf(d.row, groupBy);
        auto it = index.constFind(k);
        int at;
        if (it == index.constEnd()) {
            DataRow p;
            p.row.columns = cols;
            for (const QString& g : groupBy) p.row.values << d.row.value(g);
            p.children.push_back(RowSet{groupChild, {}});
            at = int(top.rows.size());
            index.insert(k, at);
            top.rows.push_back(std::move(p));
        } else {
            at = *it;
        }
        top.rows[at].children[0].rows.push_back(std::move(d));
    }
    return top;
}

// Appends to out without clearing it; the pointers hold only while the set's vectors stay
// unchanged.
void collectRows(const RowSet& set, int level, std::vector<const DataRow*>& out)
{
    for (const DataRow& r : set.rows) {
        if (level == 0) {
            out.push_back(&r);
            continue;
        }
        for (const RowSet& c : r.children) collectRows(c, level - 1, out);
    }
}

} // namespace printing::report
