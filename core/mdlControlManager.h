#pragma once
// Shared control routines: the next id of a table, filling lists and grids from
// a query, and the rights check.

#include "core/db/Database.h"
#include <QString>

class QSqlField;
class QWidget;

namespace mdlControlManager {

// max(field) + 1 over the table (restricted by `where`, a condition without the
// word where, from code, whose values are `?` placeholders bound from `params`),
// 1 when the table or selection is empty. Inside a transaction the table is
// locked for new ids first, so two workstations never get the same id.
// A failing statement throws its DbError (never a made-up id); callers roll back.
qint64 GetMaxID(const QString& table, const QString& field, const QString& where = {},
                const db::Params& params = {});
qint64 GetMaxID(const db::Database& db, const QString& table, const QString& field,
                const QString& where = {}, const db::Params& params = {});

// Fills a control from a query on the company database:
//  - QComboBox / QListWidget: the second column's text for each row whose second
//    column is not NULL, with the first column as item data (Qt::UserRole);
//    the first item is selected.
//  - QTreeWidget (list view): one column per query column from the second on;
//    header data (Qt::UserRole) is the position followed by ColumnDataType
//    ("1Text"); each item's key (data(0, Qt::UserRole)) is the first column
//    followed by "Key", the first column itself in Qt::UserRole + 1.
//  - QTableWidget (flex grid): column 0 is the fixed column and row 0 holds the
//    column names; query column i goes to grid column i + 1; NULL shows as
//    "<NULL>"; the grid ends with an empty row.
// blnProgress shows a progress window; blnKeepIfEmpty leaves the control as it
// was when the query returns no rows. Errors are shown (error icon); inside a
// transaction the DbError is thrown instead, for the caller to roll back.
void FillList(QWidget* ctl, const QString& sql, bool blnProgress = false,
              bool blnKeepIfEmpty = false, const db::Params& params = {});

// "Text", "Date" or "Numeric" for a column of a query result: text columns whose
// name holds "DATE" count as dates.
QString ColumnDataType(const QSqlField& field);

// The progress window FillList uses. The default is a small progress dialog;
// the program may install its own (nullptr restores the default).
class FillProgress {
public:
    virtual ~FillProgress() = default;
    virtual void begin(const QString& caption, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void end() = 0;
};
void setFillProgress(FillProgress* progress);

// Rights check for the logged-in user's group (gAccessLevel). Modes: 1 new,
// 2 edit, 3 delete, 4 cancel, anything else (5) opening a window or command.
// Shows its own message and returns false when refused.
bool CheckPermission(int mode, const QString& name);
// The same check without a message box: the refusal's text, empty when allowed.
QString permissionRefusal(int mode, const QString& name);

} // namespace mdlControlManager
