#pragma once
// The footer of a tax invoice: every figure that takes the bill's lines to its
// Bill Amount and the Bill Amount to what the party pays, worked out once from
// the bill and printed alike by every layout (graphic and dot-matrix).
//
// The lines' value is shown per tax rate (nil-rated too) as the tax was
// charged on it, the value of free goods taxed but not charged is taken off
// apart, then the taxes, the bill's expense and cash discount and the round
// off make the Bill Amount; a credit note set against the bill leaves the
// amount payable. The discounts are already inside the lines' values: they
// are named once, as included, and not taken off again.

#include "printing/BillFillers.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace printing {

struct BillFooterRow {
    enum Kind { Term, Total, Included };
    QString caption;
    double amount = 0;   // with its sign: a term is added to the total under it
    Kind kind = Term;
};

struct BillFooter {
    // Per tax rate: the value taxed and each tax, in the order the rates first occur.
    struct Rate { double rate = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0; };
    QVector<Rate> rates;
    bool hasCgst = false, hasSgst = false, hasIgst = false, hasCess = false;
    QVector<BillFooterRow> rows;   // the summary, Bill Amount and payable among them
    double billAmount = 0, payable = 0;
    // What the rules ask a GST document to say under its figures (reverse
    // charge, export or SEZ supply), a line each.
    QStringList declarations;

    // The tax table (a heading and a row per rate) beside the summary, as
    // lines of fixed-width text for a monospaced block.
    QString text() const;
};

BillFooter salesBillFooter(const SalesBillData& bill);

// Whether a bill type is a zero-rated supply: an export (with or without
// payment of IGST) or a supply to a special economic zone.
bool zeroRatedSupply(const QString& billType);

// The title of a sales bill: "Bill of Supply" when every line is nil-rated or
// exempt (no tax on any line) and the supply is not zero-rated, else "Tax Invoice".
QString salesBillTitle(const SalesBillData& bill);

// A line of a stock voucher (a return, a delivery or receipt note) as its
// footer takes it: its amount and the taxes inside that amount.
struct VoucherFooterLine {
    double taxPer = 0;   // CGST + SGST + IGST per cent
    double amount = 0;   // the line's amount, taxes included
    double cgst = 0, sgst = 0, igst = 0, cess = 0;
    double floodCess = 0;   // the flood cess a return gives back, inside the amount
    double qty = 0, free = 0;   // charged and free quantity (tax on free goods)
};

// The footer of a stock voucher: per rate the value its tax was charged on
// and the tax, the value of free goods taxed but not charged taken off apart
// (as on a tax invoice), the taxes, the voucher's other expense and discount,
// and its total.
BillFooter stockVoucherFooter(const QVector<VoucherFooterLine>& lines, double otherExpense, double discount,
                              double total);

} // namespace printing
