#pragma once
// A sales bill's header as the save, the reversal and the load see it: the
// window's boxes (its figures as numbers, read once by the window), its
// hidden values and its window variables. The lines are the grid's LineTable.

#include "sales/SalesBillCalc.h"

#include <QDate>
#include <QHash>
#include <QPair>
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
    int storedStateId = 0;          // a stored bill's place of supply as it was opened
    QString billType = QStringLiteral("Regular Sales");
    QString partyGstin, narration, portCode, shippingBillNo, shippingBillDate;
    // The party's GSTIN and state in his master when the window read him (at
    // his choice, or when the stored bill was opened; state 0: none named).
    // The save compares them with the party as he stands; a bill that read
    // nothing of him (a repair saving stored bills again) keeps its own.
    bool partyRead = false;
    QString partyGstinRead;
    int partyStateRead = 0;
    // the boxes under the lines, as the window read them (document::FigureReader)
    double discPer = 0, discount = 0, cashDiscPer = 0, cashDisc = 0, otherExp = 0, roundOff = 0, creditNote = 0;
    // the totals the arithmetic worked out (BillBoxes::Totals)
    double taxAmount = 0, netAmt = 0, balance = 0, taxable = 0, nonTaxable = 0, cessOnTaxTotal = 0;
    double cessOnTaxCaption = 0;    // lblCessOnTax
    double cgstTot = 0, sgstTot = 0, igstTot = 0, floodCessTot = 0;
    // delivery notes: the ticked ones (their ids) and the hidden id list "4,7,-1"
    QVector<qint64> tickedNotes;
    QString noteIds;
    // What the window read: the stamp of each ticked note (by the note's id)
    // and of the order when its lines were put on the bill. The save refuses
    // when the note or order is no longer that; without a stamp it checks only
    // that the note is there and not billed elsewhere.
    QHash<qint64, QString> noteStamps;
    QString orderStamp;
    // The party's credit notes picked for the credit note box (their kind as
    // posted and id), drawn on first; a stored bill's own notes when opened.
    QVector<QPair<QString, qint64>> creditPicks;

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
