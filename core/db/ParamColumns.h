#pragma once
// Which column each "?" of an INSERT or UPDATE text is bound to, read from the
// text itself: "INSERT INTO t (a, b) VALUES (?, ?), (?, ?)" and
// "UPDATE t SET a = ?, b = COALESCE(?, 0) WHERE c = ?". A parameter that is not
// the whole value of a column (inside an expression, in a WHERE) maps to "".

#include <QString>
#include <QStringList>

namespace db {

struct ParamColumns {
    QString table;        // empty: not an INSERT … VALUES or UPDATE … SET
    QStringList columns;  // by parameter position
};

ParamColumns paramColumnsOf(const QString& sql);

} // namespace db
