#include "sales/SalesBill.h"

#include <QStringList>

namespace sales {

QString noteIdList(const QVector<qint64>& ids)
{
    QString s;
    for (qint64 id : ids) s += QString::number(id) + QLatin1Char(',');
    return s + QStringLiteral("-1");
}

QVector<qint64> noteIdsOf(const QString& list)
{
    QVector<qint64> ids;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0 && !ids.contains(id)) ids << id;
    }
    return ids;
}

BillBoxes boxesOf(const SalesBillHeader& h)
{
    BillBoxes b;
    b.discPer = h.discPer;
    b.discountAmt = h.discount;
    b.cashDisc = h.cashDisc;
    b.otherExp = h.otherExp;
    b.roundOff = h.roundOff;
    b.creditNote = h.creditNote;
    b.partyGstin = h.partyGstin;
    b.stateCode = h.stateId;
    b.taxMode = h.taxMode;
    b.editMode = h.editMode;
    b.billDate = h.billDate;
    b.taxType = h.gstType;
    return b;
}

void takeTotals(SalesBillHeader& h, const BillBoxes& b)
{
    if (cellValue(b.discPer) > 0) h.discount = b.discountAmt;
    h.roundOff = b.roundOff;
    h.taxable = b.taxableAmt;
    h.nonTaxable = b.nTaxableAmt;
    h.taxAmount = b.taxAmount;
    h.cessOnTaxTotal = b.cessOnTax;
    h.floodCessTot = b.floodCessTot;
    h.cgstTot = b.cgstTot;
    h.sgstTot = b.sgstTot;
    h.igstTot = b.igstTot;
    h.netAmt = b.netAmt;
    h.balance = b.balance;
    h.gstType = b.taxType;
}

void recalcBill(SalesBillHeader& h, LineTable& lines, const CalcSettings& settings)
{
    BillBoxes b = boxesOf(h);
    CalcAmounts(lines, b, settings);
    takeTotals(h, b);
}

} // namespace sales
