#pragma once
// How the report operations of this library are called.
//
// Every operation is a free function in `reports::` named after the report:
//
//     void FillTaxSplitWiseSales(reportwindow::ReportState& s, const TaxSplitArgs& a);
//
// It takes the report window's state (grid, display type, caption, period,
// toolbar buttons and the company connection) and one struct of typed
// arguments: dates as QDate, ids as qint64, flags as bool, and every condition
// on the rows as a `Filter`. A selector builds its filters from its boxes with
// the named constructors below, calls the operation on a report window's
// state and shows the window; a test calls it on a bare ReportState.
//
// A Filter is an SQL fragment with "?" placeholders and its bound values; no
// caller ever passes SQL text. Inside the fragment "{b}" stands for the bill
// (header) table and "{i}" for the item master, so that one filter serves the
// sales and the purchase statements whatever aliases they use.

#include "core/db/Database.h"

#include <QString>

namespace reports {

class Filter {
public:
    Filter() = default;   // no condition

    // The sales selector's voucher-kind box: index 0 means every kind but
    // estimates; "Estimate" and "Quotation" mean that kind alone; any other
    // kind that kind and never an estimate.
    static Filter salesKinds(int boxIndex, const QString& kind);
    // The bill's tax mode ("GST", "VAT" ...); empty or "<ALL>" in any case: none.
    static Filter taxMode(const QString& text);
    // The bills under GST (core/GstBills: dated from 1 July 2017, no VAT,
    // KGST, CST or tax-on-MRP mode), by the bill's invoice date.
    static Filter gstBills();
    // The GST type (section) the bill save stored; empty or "<ALL>": none.
    static Filter gstType(const QString& text);
    // The item's category; 0: none.
    static Filter category(qint64 id);
    // The bill's party (ledger id); 0: none.
    static Filter party(qint64 id);
    // Not a condition but the column that dates a purchase bill: its stock
    // date or its invoice date. Read it with column().
    static Filter purchaseDateColumn(bool byStockDate);

    bool isEmpty() const { return m_sql.isEmpty(); }
    // The fragment with the table aliases put in.
    QString sql(const QString& bill, const QString& item = QStringLiteral("i")) const;
    // " AND (fragment)", or empty for no condition.
    QString andSql(const QString& bill, const QString& item = QStringLiteral("i")) const;
    // The date column of purchaseDateColumn() (the invoice date when unset).
    QString column(const QString& bill) const;
    const db::Params& params() const { return m_params; }

private:
    Filter(QString sql, db::Params params) : m_sql(std::move(sql)), m_params(std::move(params)) {}
    QString m_sql;
    db::Params m_params;
    bool m_isColumn = false;
};

// A statement being put together: its text and its values in order.
struct Query {
    QString sql;
    db::Params params{};

    Query& add(const QString& text, const db::Params& values = {});
    // Appends " AND (fragment)" and its values; nothing for an empty filter.
    Query& add(const Filter& f, const QString& bill, const QString& item = QStringLiteral("i"));
};

} // namespace reports
