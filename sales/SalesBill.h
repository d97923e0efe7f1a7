#pragma once
// A sales bill's header as the save, the reversal and the load see it: the
// window's boxes as text (numbers are read from the text as the window shows
// it), its hidden values and its window variables. The lines are the grid's
// LineTable.

#include "sales/SalesBillCalc.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace sales {

struct SalesBillHeader {
    QString vchType = QStringLiteral("Sales");   // MVchType; for a stored bill its own kind
    bool editMode = false;          // a stored bill is shown (mblnEditMode)
    bool begin = false;             // the caller holds the transaction (mblnBegin)
    bool fromDeliveryNote = false;  // the lines came from delivery notes
    QString prefix;                 // the kind's number prefix (mstrPrefix)
    double cessPer = 0;             // mdblCessPer
    qint64 invId = 0;               // the hidden value of txtVchNo
    // For a stored bill: the stamp of its rows when it was opened (empty: the
    // bill is checked only for its kind and that it is neither gone nor cancelled).
    QString storedStamp;
    QString vchNo;                  // txtVchNo
    QDate billDate;
    int mop = 0;                    // cboMOP: 0 "Cash", 1 "Credit", -1 none chosen
    qint64 partyId = 0;             // the hidden value of txtParty
    QString party, address;
    TaxMode taxMode = TaxMode::GST;
    qint64 orderId = 0;             // cboOrders: the order's internal id, 0 for "<None>"
    bool completed = true;          // chkPetty
    qint64 salesManId = 0;
    qint64 priceListId = 0;
    QString gstType = QStringLiteral("NONE");
    int stateId = 0;
    QString billType = QStringLiteral("Regular Sales");
    QString partyGstin, narration, portCode, shippingBillNo, shippingBillDate;
    // boxes and totals as shown
    QString discPer, discount, cashDiscPer, cashDisc, otherExp, roundOff, creditNote;
    QString taxAmount, netAmt, balance, taxable, nonTaxable, cessOnTaxTotal, cessOnTaxCaption;
    QString cgstTot, sgstTot, igstTot, floodCessTot;
    // delivery notes: the ticked ones (their ids) and the hidden id list "4,7,-1"
    QVector<qint64> tickedNotes;
    QString noteIds;

    QString mopText() const { return mop == 1 ? QStringLiteral("Credit") : QStringLiteral("Cash"); }
};

// The hidden id list of ticked delivery notes: each id followed by a comma, then "-1".
QString noteIdList(const QVector<qint64>& ids);
// The ids of a hidden id list ("-1" and anything unreadable left out).
QVector<qint64> noteIdsOf(const QString& list);

// The bill's boxes as the arithmetic reads them, and its totals written back.
BillBoxes boxesOf(const SalesBillHeader& h);
void takeTotals(SalesBillHeader& h, const BillBoxes& b);
// CalcAmounts on a header and its lines.
void recalcBill(SalesBillHeader& h, LineTable& lines, const CalcSettings& settings);

} // namespace sales
