/*
 * Holds the fixed table of printable objects and converts one object's layout record between text
 * and NodeRecord. Objects are known by their 1-based position in the table, and nodeDef and
 * nodeNumber translate between that number and the key. parse and toText share one field order, so
 * a change to either has to be made in both. The functions at the end split a print file name into
 * its scheme and its kind.
 */
#include "printing/TemplateModel.h"

#include "core/Numbers.h"

#include <QHash>

namespace printing {
namespace {
// The position in this table is the node number, and the third value is the parent's number: 1,
// 13, 28 or 64 for a child, 0 for a root. Inserting or moving an entry shifts the numbers after
// it, so the parent values, the section and box constants in TemplateModel.h and kNodeCount must
// be changed with it.
const NodeDef kNodes[kNodeCount] = {
    {"Header", nullptr, 0}, {"CompanyName", nullptr, 1}, {"TIN No", nullptr, 1},
    {"CST No", nullptr, 1}, {"LOGO", "Company Logo", 1}, {"CompanyAddress", nullptr, 1},
    {"TaxDeclaration", nullptr, 1}, {"InvoiceHeader", nullptr, 1}, {"CashBill", nullptr, 1},
    {"DLNO", nullptr, 1}, {"HSeperator", "<>", 1},
    {"CompanyGSTIN", nullptr, 1},
    {"PageHeader", nullptr, 0}, {"PageNo", nullptr, 13}, {"PartyName", nullptr, 13},
    {"PartyAddress", nullptr, 13}, {"PartyPhNo", nullptr, 13}, {"PartyTinNo", nullptr, 13},
    {"PartyDlNos", nullptr, 13}, {"TaxType", nullptr, 13}, {"PlaceOfSale", nullptr, 13},
    {"PartyGSTIN", nullptr, 13}, {"OrderDetails", nullptr, 13},
    {"DespatchDetails", nullptr, 13}, {"InvDate", nullptr, 13}, {"InvNo", nullptr, 13},
    {"InvTime", nullptr, 13},
    {"ItemDetails", nullptr, 0}, {"SlNo", nullptr, 28}, {"MnfCode", nullptr, 28},
    {"ItemName", nullptr, 28}, {"ItemCode", nullptr, 28}, {"HSNCode", nullptr, 28},
    {"Batch", nullptr, 28}, {"BatchCode", nullptr, 28}, {"ExpiryDate", nullptr, 28},
    {"MnfDate", nullptr, 28}, {"MRP", nullptr, 28}, {"UNIT", nullptr, 28},
    {"TaxPer", nullptr, 28}, {"Rate", "SRate", 28}, {"PTR", nullptr, 28},
    {"RateINC", nullptr, 28}, {"MRPExc", nullptr, 28}, {"Qty", nullptr, 28},
    {"FreeQty", nullptr, 28}, {"GrossVal", nullptr, 28}, {"SGSTPer", nullptr, 28},
    {"CGSTPer", nullptr, 28}, {"IGSTPer", nullptr, 28}, {"SGSTAmt", nullptr, 28},
    {"CGSTAmt", nullptr, 28}, {"IGSTAmt", nullptr, 28}, {"FloodCessPer", nullptr, 28},
    {"FloodCessAmt", nullptr, 28}, {"TaxableAmt", nullptr, 28}, {"DiscPer", nullptr, 28},
    {"DiscAmt", nullptr, 28}, {"NetVal", nullptr, 28}, {"TaxAmt", nullptr, 28},
    {"Total", nullptr, 28}, {"PurchaseNo", nullptr, 28}, {"PurchaseDate", nullptr, 28},
    {"ReportFooter", nullptr, 0}, {"PtrTotal", nullptr, 64}, {"NonTaxable", nullptr, 64},
    {"TaxableAmount", nullptr, 64}, {"RateTotal", nullptr, 64}, {"MRPTotal", nullptr, 64},
    {"TaxOnMRP", nullptr, 64}, {"Items_Qty", nullptr, 64}, {"TaxExemptedSales", nullptr, 64},
    {"DebitNote", nullptr, 64}, {"RoundOff", nullptr, 64}, {"CessOnTax", nullptr, 64},
    {"CessOnMedTax", nullptr, 64}, {"BillAmount", nullptr, 64},
    {"PayableAmount", nullptr, 64}, {"Discount", nullptr, 64},
    {"ItemDiscountTot", nullptr, 64}, {"OtherExpense", nullptr, 64},
    {"GrossAmount", nullptr, 64}, {"NetValAmt", nullptr, 64}, {"TaxAmount", nullptr, 64},
    {"FreeTaxAmt", nullptr, 64}, {"CashDiscount", nullptr, 64}, {"CashDisPer", nullptr, 64},
    {"SGSTTotal", nullptr, 64}, {"CGSTTotal", nullptr, 64}, {"IGSTTotal", nullptr, 64},
    {"FloodCessTot", nullptr, 64}, {"ServiceTax", nullptr, 64}, {"TotalAmount", nullptr, 64},
    {"Inwords", nullptr, 64}, {"SalesMan", nullptr, 64},
    {"OutstandingAmt", "OutstandingAmt\\RefNo", 64}, {"AuthorisedSignature", nullptr, 64},
    {"TaxDeclarationFooter", nullptr, 64}, {"Footer1", nullptr, 64},
    {"Footer2", nullptr, 64}, {"Footer3", nullptr, 64}, {"InvConditions", nullptr, 64},
    {"Narration", nullptr, 64}, {"TaxSplit", nullptr, 64}, {"CreditNote", nullptr, 64},
    {"TQty", nullptr, 64}, {"TFQty", nullptr, 64}, {"TGVal", nullptr, 64},
    {"TDAmt", nullptr, 64}, {"TIDAmt", nullptr, 64}, {"TNetVal", nullptr, 64},
    {"TTAmt", nullptr, 64}, {"TTAmt2", nullptr, 64}, {"TTAmtFree", nullptr, 64},
    {"TITot", nullptr, 64}, {"BOTCashBill", nullptr, 64}, {"BOTDet1", nullptr, 64},
    {"BOTDet2", nullptr, 64}, {"BOTDet3", nullptr, 64}, {"BOTDet4", nullptr, 64},
    {"BOTPartyName", nullptr, 64}, {"BOTPartyDlNos", nullptr, 64},
    {"BOTInvDate", nullptr, 64}, {"BOTInvNo", nullptr, 64}, {"BOTPartyAddress", nullptr, 64},
    {"BOTPartyPhNo", nullptr, 64}, {"BOTPartyTinNo", nullptr, 64},
    {"BOTBillAmount", nullptr, 64}, {"Box1", nullptr, 64}, {"Box2", nullptr, 64},
    {"Box3", nullptr, 64}, {"Box4", nullptr, 64}, {"Box5", nullptr, 64},
    {"Box6", nullptr, 64}, {"Box7", nullptr, 64}, {"Box8", nullptr, 64},
    {"Box9", nullptr, 64}, {"Box10", nullptr, 64},
};

// A field beyond the end of the record reads as 0 here and as an empty string in str, so a short
// record still parses.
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
    // Out-of-range numbers are clamped instead of failing: 0 gives the first node, Header, and 200
    // gives the last, Box10.
    return kNodes[qBound(1, n, kNodeCount) - 1];
}

int nodeNumber(const QString& key)
{
    // Built once, on the first call. Lookup is by exact key and not by shown text: "Rate" gives
    // 41, while its shown text "SRate" gives 0.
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

// There is no range check here, and nodeDef clamps, so isRoot(0) answers for Header and is true. A
// 0 from nodeNumber has to be ruled out before this is called.
bool isRoot(int n) { return nodeDef(n).parent == 0; }
bool isItemDetails(int n) { return n >= 1 && n <= kNodeCount && nodeDef(n).parent == kItemDetails; }

QStringList NodeRecord::fields(const QString& text)
{
    // Splitting an empty string would give one empty field; returning no fields keeps an empty
    // record distinct from one with content.
    if (text.isEmpty()) return {};
    return text.split(QChar(kFieldSep));
}

// Each member is overwritten, also when its field is missing, so the defaults of NodeRecord do not
// survive: an empty text gives an empty font name, size 0 and alignment 0 instead of Tahoma, 8 and
// AlignLeft. Check the count of fields() first where a missing record matters.
NodeRecord NodeRecord::parse(const QString& text)
{
    const QStringList f = fields(text);
    NodeRecord r;
    r.key = str(f, 0);
    r.fontName = str(f, 1);
    r.fontSize = num(f, 2);
    r.bold = num(f, 3) != 0;
    // Converted to a whole number but not checked against the Alignment values.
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
    // The separator follows the last field too, so splitting the result gives 15 parts, the last
    // one empty; parse reads the first 14.
    for (const QString& s : f) out += s + QChar(kFieldSep);
    return out;
}

QString numberText(double v)
{
    // Fixed notation avoids exponents, and the loop then removes the padding: 2.5 becomes
    // "2.5000000000" and then "2.5", while 10 becomes "10.0000000000", "10." and then "10". Digits
    // beyond the tenth decimal are rounded away.
    QString s = QString::number(v, 'f', 10);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    // A tiny negative value such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to
    // "-0", so the sign is dropped here.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString kindOf(const QString& printFileName)
{
    // The last dash divides the name because a scheme may hold dashes itself:
    // "INVOICE-DEFAULT-Sales" has the kind "Sales". A kind must therefore contain no dash.
    const int i = printFileName.lastIndexOf('-');
    return i < 0 ? printFileName : printFileName.mid(i + 1);
}

QString schemeOf(const QString& printFileName)
{
    const int i = printFileName.lastIndexOf('-');
    // Without a dash the whole name counts as the kind, so the scheme is empty;
    // "INVOICE-DEFAULT-Sales" gives "INVOICE-DEFAULT".
    return i < 0 ? QString() : printFileName.left(i);
}

} // namespace printing
