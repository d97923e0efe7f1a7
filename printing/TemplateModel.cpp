#include "printing/TemplateModel.h"

#include "core/Numbers.h"

#include <QHash>

namespace printing {
namespace {
const NodeDef kNodes[kNodeCount] = {
    {"Header", nullptr, 0}, {"CompanyName", nullptr, 1}, {"TIN No", nullptr, 1},
    {"CST No", nullptr, 1}, {"LOGO", "Company Logo", 1}, {"CompanyAddress", nullptr, 1},
    {"TaxDeclaration", nullptr, 1}, {"InvoiceHeader", nullptr, 1}, {"CashBill", nullptr, 1},
    {"DLNO", nullptr, 1}, {"HSeperator", "<>", 1},
    {"PageHeader", nullptr, 0}, {"PageNo", nullptr, 12}, {"PartyName", nullptr, 12},
    {"PartyAddress", nullptr, 12}, {"PartyPhNo", nullptr, 12}, {"PartyTinNo", nullptr, 12},
    {"PartyDlNos", nullptr, 12}, {"TaxType", nullptr, 12}, {"PlaceOfSale", nullptr, 12},
    {"PartyGSTIN", nullptr, 12}, {"OrderDetails", nullptr, 12},
    {"DespatchDetails", nullptr, 12}, {"InvDate", nullptr, 12}, {"InvNo", nullptr, 12},
    {"InvTime", nullptr, 12},
    {"ItemDetails", nullptr, 0}, {"SlNo", nullptr, 27}, {"MnfCode", nullptr, 27},
    {"ItemName", nullptr, 27}, {"ItemCode", nullptr, 27}, {"HSNCode", nullptr, 27},
    {"Batch", nullptr, 27}, {"BatchCode", nullptr, 27}, {"ExpiryDate", nullptr, 27},
    {"MnfDate", nullptr, 27}, {"MRP", nullptr, 27}, {"UNIT", nullptr, 27},
    {"TaxPer", nullptr, 27}, {"Rate", "SRate", 27}, {"PTR", nullptr, 27},
    {"RateINC", nullptr, 27}, {"MRPExc", nullptr, 27}, {"Qty", nullptr, 27},
    {"FreeQty", nullptr, 27}, {"GrossVal", nullptr, 27}, {"SGSTPer", nullptr, 27},
    {"CGSTPer", nullptr, 27}, {"IGSTPer", nullptr, 27}, {"SGSTAmt", nullptr, 27},
    {"CGSTAmt", nullptr, 27}, {"IGSTAmt", nullptr, 27}, {"FloodCessPer", nullptr, 27},
    {"FloodCessAmt", nullptr, 27}, {"TaxableAmt", nullptr, 27}, {"DiscPer", nullptr, 27},
    {"DiscAmt", nullptr, 27}, {"NetVal", nullptr, 27}, {"TaxAmt", nullptr, 27},
    {"Total", nullptr, 27}, {"PurchaseNo", nullptr, 27}, {"PurchaseDate", nullptr, 27},
    {"ReportFooter", nullptr, 0}, {"PtrTotal", nullptr, 63}, {"NonTaxable", nullptr, 63},
    {"TaxableAmount", nullptr, 63}, {"RateTotal", nullptr, 63}, {"MRPTotal", nullptr, 63},
    {"TaxOnMRP", nullptr, 63}, {"Items_Qty", nullptr, 63}, {"TaxExemptedSales", nullptr, 63},
    {"DebitNote", nullptr, 63}, {"RoundOff", nullptr, 63}, {"CessOnTax", nullptr, 63},
    {"CessOnMedTax", nullptr, 63}, {"BillAmount", nullptr, 63},
    {"PayableAmount", nullptr, 63}, {"Discount", nullptr, 63},
    {"ItemDiscountTot", nullptr, 63}, {"OtherExpense", nullptr, 63},
    {"GrossAmount", nullptr, 63}, {"NetValAmt", nullptr, 63}, {"TaxAmount", nullptr, 63},
    {"FreeTaxAmt", nullptr, 63}, {"CashDiscount", nullptr, 63}, {"CashDisPer", nullptr, 63},
    {"SGSTTotal", nullptr, 63}, {"CGSTTotal", nullptr, 63}, {"IGSTTotal", nullptr, 63},
    {"FloodCessTot", nullptr, 63}, {"ServiceTax", nullptr, 63}, {"TotalAmount", nullptr, 63},
    {"Inwords", nullptr, 63}, {"SalesMan", nullptr, 63},
    {"OutstandingAmt", "OutstandingAmt\\RefNo", 63}, {"AuthorisedSignature", nullptr, 63},
    {"TaxDeclarationFooter", nullptr, 63}, {"Footer1", nullptr, 63},
    {"Footer2", nullptr, 63}, {"Footer3", nullptr, 63}, {"InvConditions", nullptr, 63},
    {"Narration", nullptr, 63}, {"TaxSplit", nullptr, 63}, {"CreditNote", nullptr, 63},
    {"TQty", nullptr, 63}, {"TFQty", nullptr, 63}, {"TGVal", nullptr, 63},
    {"TDAmt", nullptr, 63}, {"TIDAmt", nullptr, 63}, {"TNetVal", nullptr, 63},
    {"TTAmt", nullptr, 63}, {"TTAmt2", nullptr, 63}, {"TTAmtFree", nullptr, 63},
    {"TITot", nullptr, 63}, {"BOTCashBill", nullptr, 63}, {"BOTDet1", nullptr, 63},
    {"BOTDet2", nullptr, 63}, {"BOTDet3", nullptr, 63}, {"BOTDet4", nullptr, 63},
    {"BOTPartyName", nullptr, 63}, {"BOTPartyDlNos", nullptr, 63},
    {"BOTInvDate", nullptr, 63}, {"BOTInvNo", nullptr, 63}, {"BOTPartyAddress", nullptr, 63},
    {"BOTPartyPhNo", nullptr, 63}, {"BOTPartyTinNo", nullptr, 63},
    {"BOTBillAmount", nullptr, 63}, {"Box1", nullptr, 63}, {"Box2", nullptr, 63},
    {"Box3", nullptr, 63}, {"Box4", nullptr, 63}, {"Box5", nullptr, 63},
    {"Box6", nullptr, 63}, {"Box7", nullptr, 63}, {"Box8", nullptr, 63},
    {"Box9", nullptr, 63}, {"Box10", nullptr, 63},
};

double num(const QStringList& f, int i)
{
    return i < f.size() ? Numbers::Val(f[i]) : 0.0;
}
QString str(const QStringList& f, int i)
{
    return i < f.size() ? f[i] : QString();
}
} // namespace

const NodeDef& nodeDef(int n)
{
    return kNodes[qBound(1, n, kNodeCount) - 1];
}

int nodeNumber(const QString& key)
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (int i = 0; i < kNodeCount; ++i) m.insert(QString::fromLatin1(kNodes[i].key), i + 1);
        return m;
    }();
    return map.value(key, 0);
}

QString nodeShownText(int n)
{
    const NodeDef& d = nodeDef(n);
    return QString::fromLatin1(d.shown ? d.shown : d.key);
}

bool isRoot(int n) { return nodeDef(n).parent == 0; }
bool isItemDetails(int n) { return n >= 1 && n <= kNodeCount && nodeDef(n).parent == kItemDetails; }

QStringList NodeRecord::fields(const QString& text)
{
    if (text.isEmpty()) return {};
    return text.split(QChar(kFieldSep));
}

NodeRecord NodeRecord::parse(const QString& text)
{
    const QStringList f = fields(text);
    NodeRecord r;
    r.key = str(f, 0);
    r.fontName = str(f, 1);
    r.fontSize = num(f, 2);
    r.bold = num(f, 3) != 0;
    r.alignment = int(num(f, 4));
    r.top = num(f, 5);
    r.left = num(f, 6);
    r.width = num(f, 7);
    r.height = num(f, 8);
    r.printed = num(f, 9) != 0;
    r.caption = str(f, 10);
    r.itemLines = str(f, 11);
    r.itemHeight = str(f, 12);
    r.itemTop = str(f, 13);
    return r;
}

QString NodeRecord::toText() const
{
    const QStringList f = {key, fontName, numberText(fontSize), bold ? "1" : "0",
                           QString::number(alignment), numberText(top), numberText(left),
                           numberText(width), numberText(height), printed ? "1" : "0",
                           caption, itemLines, itemHeight, itemTop};
    QString out;
    for (const QString& s : f) out += s + QChar(kFieldSep);
    return out;
}

QString numberText(double v)
{
    QString s = QString::number(v, 'f', 10);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString kindOf(const QString& printFileName)
{
    const int i = printFileName.lastIndexOf('-');
    return i < 0 ? printFileName : printFileName.mid(i + 1);
}

QString schemeOf(const QString& printFileName)
{
    const int i = printFileName.lastIndexOf('-');
    return i < 0 ? QString() : printFileName.left(i);
}

} // namespace printing
