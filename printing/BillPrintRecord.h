#pragma once
// The bill print record: everything a print layout may need of one document,
// as ready-formatted text. A document window fills it; the printers only read it.

#include <QString>
#include <QStringList>
#include <QVector>

namespace printing {

// Per-line arrays, indexed from 1 (index 0 unused).
#define VARNOK_PRINT_LINE_FIELDS(X)                                                        \
    X(SlNo) X(MnfCode) X(ItemName) X(Batch) X(ItemCode) X(HSNCode) X(BatchCode)             \
    X(ExpiryDate) X(ExtraTaxAmt) X(MnfDate) X(Marketing) X(PTR) X(SRATE) X(MRP) X(UNIT)     \
    X(TaxPer) X(Rate) X(RateINC) X(MRPExc) X(Qty) X(FreeQty) X(GrossVal) X(DAmt) X(DiscAmt) \
    X(DiscPer) X(NetVal) X(TaxAmt) X(TaxAmtFree) X(FloodCessPer) X(FloodCessAmt)            \
    X(SGSTPer) X(CGSTPer) X(IGSTPer) X(SGSTAmt) X(CGSTAmt) X(IGSTAmt) X(TaxableAmt)         \
    X(Total) X(TYPE) X(PurchaseDate) X(PurchaseNo)

// Text fields of the header, totals and footer.
#define VARNOK_PRINT_TEXT_FIELDS(X)                                                        \
    X(FloodCessTot) X(TQty) X(TFQty) X(TGVal) X(TDAmt) X(TIDAmt) X(TNetVal) X(TTAmt)        \
    X(TTAmtFree) X(TITot) X(CashBill) X(InvDate) X(InvNo) X(InvTime) X(VchTitle)            \
    X(PartyName) X(PartyAddress) X(PartyPhNo) X(PartyTinNo) X(PartyDlNos) X(OrderDetails)   \
    X(DespatchDetails) X(CreditNote) X(BillAmount) X(PayableAmount) X(Discount)             \
    X(BillDiscPer) X(IDiscAmt) X(OtherExpense) X(GrossAmount) X(NonTaxable)                 \
    X(TaxableAmount) X(NetValAmt) X(TaxAmount) X(CessOnTax) X(RateTotalWOFree)              \
    X(GrossLessTax) X(ServiceTax) X(TotalAmount) X(Inwords) X(SalesMan) X(OutstandingAmt)   \
    X(TaxSplit) X(CSTAMOUNT) X(Narration) X(PtrTotal) X(RateTotal) X(MRPTotal) X(TaxOnMRP)  \
    X(Items_Qty) X(TaxExemptedSales) X(DebitNote) X(RoundOff) X(FreeTaxAmt) X(TaxType)      \
    X(PlaceOfSale) X(PartyGSTIN) X(SGSTTotal) X(CGSTTotal) X(IGSTTotal) X(CashDiscount)     \
    X(CashDisPer) X(DocumentTitle)

struct BillPrintRecord {
    int ItemCount = 0;
#define X(n) QVector<QString> n;
    VARNOK_PRINT_LINE_FIELDS(X)
#undef X
#define X(n) QString n;
    VARNOK_PRINT_TEXT_FIELDS(X)
#undef X

    // Empties every field and sizes each line array to hold lines 1..lines.
    void reset(int lines);
    // Upper bound of the line arrays (their last index).
    int upperBound() const { return SlNo.isEmpty() ? 0 : int(SlNo.size()) - 1; }

    // The line array named `name` (nullptr when there is none).
    const QVector<QString>* lineArray(const QString& name) const;
    QVector<QString>* lineArray(const QString& name);
    // The text field named `name` (nullptr when there is none).
    const QString* textField(const QString& name) const;
    QString* textField(const QString& name);
    // Element i of the named line array; "" past its end or for an unknown name.
    QString line(const QString& name, int i) const;

    static QStringList lineFieldNames();
    static QStringList textFieldNames();
};

// The one record the document windows fill before they open a printer.
BillPrintRecord& gBillPrint();

} // namespace printing
