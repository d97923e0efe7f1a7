/*
 * Changes only how the taxable column is drawn, through a delegate set on that column. When a cell
 * is painted the delegate reads the row's quantities, GST amounts and GST rates and lets
 * taxBaseText choose the text, so the model's data stays untouched. shownTaxable follows the same
 * path for callers that need the displayed text.
 */
#include "sales/SalesTaxBaseColumn.h"

#include "core/GstRules.h"
#include "sales/SalesColumns.h"
#include "sales/SalesLineTable.h"

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

namespace sales {

namespace {

class TaxBaseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() < 1) return;
        option->text = shownText(index);
    }

public:
    static QString shownText(const QModelIndex& index)
    {
        const auto at = [&](int col) { return cellValue(index.siblingAtColumn(col).data().toString()); };
        return taxBaseText(index.data().toString(), at(ColQty), at(ColFree),
                           at(ColCgstAmt) + at(ColSgstAmt) + at(ColIgstAmt),
                           at(ColCgstPer) + at(ColSgstPer) + at(ColIgstPer));
    }
};

} // namespace

QString shownTaxable(const QTableWidget* grid, int row)
{
    const QModelIndex index = grid->model()->index(row, ColTaxable);
    // Without this delegate the grid shows the plain cell text, so that is what is returned.
    if (row < 1 || !dynamic_cast<TaxBaseDelegate*>(grid->itemDelegateForColumn(ColTaxable)))
        return index.data().toString();
    return TaxBaseDelegate::shownText(index);
}

QString taxBaseText(const QString& taxable, double qty, double free, double gstAmount, double rate)
{
    const QString t = taxable.trimmed();
    if (t.isEmpty()) return taxable;
    const double stored = cellValue(t);
    const double base = gst::taxedValue(stored, qty, free, gstAmount, rate);
    // An unchanged value returns the original text, which keeps its own formatting.
    if (base == stored) return taxable;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // The stored text sets the decimals, with two as the least: "100.125" keeps three, while "100"
    // and "100.5" show two.
    const int decimals = point < 0 ? 0 : int(t.size() - point - 1);
    return QString::number(base, 'f', std::max(decimals, 2));
}

void showTaxBaseInTaxableColumn(QTableWidget* grid)
{
    // A repeated call keeps the delegate already set. The grid is its parent and deletes it, as
    // setItemDelegateForColumn does not take ownership.
    if (dynamic_cast<TaxBaseDelegate*>(grid->itemDelegateForColumn(ColTaxable))) return;
    grid->setItemDelegateForColumn(ColTaxable, new TaxBaseDelegate(grid));
}

} // namespace sales
