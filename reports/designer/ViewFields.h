#pragma once
// The five views user reports run over, with their columns in the views' own
// order and the data type the designer gives each. The designer reads these
// tables instead of the views, so filling its field grid reads no data.

#include <QString>
#include <QStringList>
#include <QVector>

namespace reports::designer {

// The data types of the field grid's DataType column.
inline const QString kDate = QStringLiteral("Date");
inline const QString kText = QStringLiteral("Text");
inline const QString kNumeric = QStringLiteral("Numeric");

struct ViewField {
    QString name;
    QString type;   // kDate, kText or kNumeric
};

// "Sales", "Purchase", "Stock", "StockMovement", "Accounts".
const QStringList& reportTypes();
// The view's name as the list spells it, or "" when text names no view
// (letter case aside).
QString reportType(const QString& text);
// The view's columns in order; empty for a name that is no report type.
const QVector<ViewField>& viewFields(const QString& reportType);
// The column of the view as the view spells it, or "" when it has none.
QString viewField(const QString& reportType, const QString& name);
// The data type of a column ("" when the view has no such column).
QString fieldType(const QString& reportType, const QString& name);
// The column flagging a cancelled bill ("Cancelled" in the Sales view), or ""
// when the view's rows carry no such flag.
QString cancelledField(const QString& reportType);

} // namespace reports::designer
