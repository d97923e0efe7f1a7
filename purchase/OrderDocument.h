#pragma once
// Sales orders and purchase orders as the order window shows them: the kind,
// the header, the lines with their balances, and the order's arithmetic.

#include <QDate>
#include <QString>
#include <vector>

namespace purchase {

// The two kinds of order. The window receives the kind as "SalesOrder" or
// "Sales Order" (and the same for purchase orders); both forms behave alike.
enum class OrderKind { Sales, Purchase, Unknown };
OrderKind orderKindOf(const QString& kind);
// The kind as stored in tblOrder.VchType: "SalesOrder" or "PurchaseOrder".
QString storedOrderKind(const QString& kind);
// The window caption and the rights name: "Sales Order" or "Purchase Order".
QString orderCaption(const QString& kind);

struct OrderLine {
    qint64 itemId = 0;      // 0 while no item is chosen
    QString code;
    double qoh = 0, rol = 0;
    double qty = 0, rate = 0, amount = 0;
    double balQty = 0;      // balance of a stored line; 0 for a line entered here
    double conversion = 0;
    double refRate = 0;     // MRP (sales order) or purchase rate: what the customer saves against
    double prate = 0;
    bool blank = false;     // every cell of the line is empty
    int row = -1;           // the window's grid row
};

struct Order {
    QString kind = QStringLiteral("SalesOrder");   // as the window received it
    bool editMode = false;
    qint64 invId = 0;       // internal id (a new order: the proposed one)
    qint64 autoNumber = 0;  // sequence within the kind
    // A stored order's rows as they were opened (see posting::storedStamp); a
    // re-save or delete is refused when they changed since.
    QString storedStamp;
    QString invNo;
    QDate date;
    QString mop = QStringLiteral("Cash");
    QString party;          // ledger name, CR LF, address
    qint64 ledgerId = 100;  // the general customer until a party is chosen
    double otherExpense = 0, advance = 0;
    qint64 salesManId = -1; // Empid of the chosen salesman; -1 when none is chosen
    std::vector<OrderLine> lines;
    bool drawnOn = false;   // a stored line's balance differs from its quantity
};

struct OrderTotals {
    double gross = 0;       // sum of the line amounts
    double net = 0;         // gross + other expense
    double shown = 0;       // net - advance
    QString caption;        // "BillAmt:" or "Pay:"
};

// The totals of an order. Every line counts by its amount.
OrderTotals orderTotals(const Order& o);
// A line's amount: quantity x rate, rounded to 2 decimals half away from zero.
double lineAmount(double qty, double rate);
// What the customer saves against the reference rates: sum of qty x (ref - rate).
double orderSavings(const Order& o);
// True when any line's stored balance differs from its quantity (numbers compared).
bool isDrawnOn(const std::vector<OrderLine>& lines);

} // namespace purchase
