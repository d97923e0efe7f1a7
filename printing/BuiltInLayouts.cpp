#include "printing/BuiltInLayouts.h"

#include "printing/TemplateModel.h"

#include <QMap>

namespace printing {
namespace {

struct Layout {
    QMap<int, NodeRecord> recs;

    NodeRecord& set(const char* key, const QString& font, double size, bool bold, int align,
                    double top, double left, double width, bool printed, const QString& caption,
                    double height = 0.2)
    {
        const int n = nodeNumber(QString::fromLatin1(key));
        NodeRecord r;
        r.key = QString::fromLatin1(key);
        r.fontName = font;
        r.fontSize = size;
        r.bold = bold;
        r.alignment = align;
        r.top = top;
        r.left = left;
        r.width = width;
        r.height = height;
        r.printed = printed;
        r.caption = caption;
        recs[n] = r;
        return recs[n];
    }
    void tick(const char* key, const QString& caption)
    {
        NodeRecord& r = recs[nodeNumber(QString::fromLatin1(key))];
        r.printed = true;
        r.caption = caption;
    }
    // Ticked item columns side by side from 0.2 inch.
    void columns(std::initializer_list<std::tuple<const char*, double, int, QString>> cols)
    {
        double x = 0.2;
        for (const auto& [key, width, align, caption] : cols) {
            NodeRecord& r = set(key, "Tahoma", 8, false, align, 0, x, width, true, caption);
            (void)r;
            x += width;
        }
    }
    void itemArea(double top, double pitch)
    {
        NodeRecord& r = set("ItemDetails", "Tahoma", 8, false, AlignLeft, top, 0.2, 8, true,
                            QStringLiteral("ItemDetails"), pitch);
        r.itemLines = QStringLiteral("25");
        r.itemHeight = numberText(pitch);
        r.itemTop = numberText(top);
    }
    QString text() const
    {
        QString out;
        for (int n = 1; n <= kNodeCount; ++n) {
            auto it = recs.constFind(n);
            if (it != recs.constEnd()) out += it->toText();
            out += QChar(kRecordSep);
        }
        return out;
    }
};

const QString kName = QString::fromLatin1(kCompanyNamePlaceholder);
const QString kAddress = QString::fromLatin1(kCompanyAddressPlaceholder);
const QString T = QStringLiteral("Tahoma");
const QString CRLF = QStringLiteral("\r\n");

// Unticked records with a place for most objects, shared by every layout.
Layout base(const QString& kind)
{
    Layout l;
    l.set("CompanyName", T, 14, true, AlignCentre, 0.2, 1, 7, true, kName);
    l.set("TIN No", T, 8, false, AlignLeft, 0.2, 0.3, 3, false, QStringLiteral("TIN No :"));
    l.set("CST No", T, 8, false, AlignRight, 0.2, 1, 6.8, false, QStringLiteral("CST No :"));
    l.set("LOGO", T, 8, false, AlignLeft, 0.25, 0.3, 1, false, QString(), 0.8);
    l.set("CompanyAddress", T, 10, false, AlignCentre, 0.4, 1, 7, true, kAddress);
    l.set("TaxDeclaration", T, 8, false, AlignCentre, 0.9, 1, 7, false, QString());
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 0.8, 1, 7, false, kind);
    l.set("CashBill", T, 15, false, AlignCentre, 1.5, 1, 7, true, QString());
    l.set("DLNO", T, 8, false, AlignLeft, 0.7, 0.3, 3, false, QStringLiteral("DL No : "));
    l.set("HSeperator", T, 8, false, AlignLeft, 1.5, 0.2, 8.3, true, QString(), 0.02);
    l.set("PageNo", QStringLiteral("Times New Roman"), 8, false, AlignRight, 0, 0, 8, true,
          QStringLiteral("Page -/-"));
    l.set("PartyName", T, 10, false, AlignLeft, 1.5, 0.3, 4, true, QStringLiteral("Party : "));
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.7, 0.3, 4, true, QString());
    l.set("PartyPhNo", T, 8, false, AlignLeft, 1.85, 0.3, 3, false, QStringLiteral("Ph : "));
    l.set("PartyTinNo", T, 8, false, AlignLeft, 1.85, 2.3, 3, false, QStringLiteral("TIN : "));
    l.set("PartyDlNos", T, 8, false, AlignLeft, 1.85, 4.3, 3, false, QStringLiteral("DL : "));
    l.set("TaxType", T, 8, false, AlignLeft, 1.2, 4.4, 2, false, QStringLiteral("GST Type : "));
    l.set("PlaceOfSale", T, 8, false, AlignLeft, 1.35, 4.4, 2, false,
          QStringLiteral("Place of Supply : "));
    l.set("PartyGSTIN", T, 8, false, AlignLeft, 1.5, 4.4, 2, false, QStringLiteral("GSTIN : "));
    l.set("OrderDetails", T, 8, false, AlignLeft, 1.65, 4.4, 2, false, QStringLiteral("Order : "));
    l.set("DespatchDetails", T, 8, false, AlignLeft, 1.8, 4.4, 2, false,
          QStringLiteral("Despatch : "));
    l.set("InvDate", T, 0, false, AlignRight, 1.5, 0, 7.9, true, QStringLiteral("InvDate  : "));
    l.set("InvNo", T, 8, true, AlignRight, 1.65, 0, 7.9, true,
          QStringLiteral("InvNo   :            "));
    l.set("InvTime", T, 8, false, AlignRight, 1.8, 0, 7.9, true, QStringLiteral("InvTime  :"));
    l.itemArea(2, 0.2);
    // Item columns, unticked, side by side.
    double x = 0.2;
    for (int n = kItemDetails + 1; n <= kItemDetails + 35; ++n) {
        const QString key = QString::fromLatin1(nodeDef(n).key);
        const double w = key == QLatin1String("ItemName") ? 2 : 0.6;
        const int align = (key == QLatin1String("SlNo")) ? AlignCentre
                          : (key == QLatin1String("ItemName") || key == QLatin1String("MnfCode")
                             || key.contains(QLatin1String("Batch"))) ? AlignLeft : AlignRight;
        l.set(nodeDef(n).key, T, 8, false, align, 0, x, w, false,
              key == QLatin1String("SlNo") ? QStringLiteral("No") : key);
        x += w;
    }
    // Footer totals, unticked.
    const char* totals[] = {"PtrTotal", "NonTaxable", "TaxableAmount", "RateTotal", "MRPTotal",
                            "TaxOnMRP", "Items_Qty", "TaxExemptedSales", "DebitNote",
                            "RoundOff", "CessOnTax", "Discount", "OtherExpense", "GrossAmount",
                            "NetValAmt", "TaxAmount", "SGSTTotal", "CGSTTotal", "IGSTTotal",
                            "TotalAmount", "SalesMan", "OutstandingAmt", "Narration"};
    double y = 9.1;
    for (const char* k : totals) {
        l.set(k, T, 8, false, AlignRight, y, 5, 3, false, QString::fromLatin1(k) + " : ");
        y = y >= 10.3 ? 9.1 : y + 0.15;
    }
    l.set("BillAmount", T, 14, false, AlignRight, 10, 1, 7, true,
          QStringLiteral("BillAmount  "));
    l.set("Inwords", QStringLiteral("Verdana"), 10, false, AlignLeft, 9.8, 0.3, 7, true,
          QString());
    return l;
}

Layout salesDefault()
{
    Layout l = base(QStringLiteral("Sales"));
    l.set("ItemName", T, 8, false, AlignLeft, 0, 0.46, 4.95, true, QStringLiteral("ItemName"));
    l.set("SlNo", T, 8, false, AlignCentre, 0, 0.2, 0.26, true, QStringLiteral("No"));
    l.set("Qty", T, 8, false, AlignRight, 0, 5.4, 1, true, QStringLiteral("Qty"));
    l.set("Rate", T, 8, false, AlignRight, 0, 6.39, 1, true, QStringLiteral("Rate"));
    l.set("Total", T, 8, false, AlignRight, 0, 7.38, 0.675, true, QStringLiteral("Total"));
    l.set("InvConditions", T, 8, false, AlignLeft, 10, 0.5, 8.25, true,
          QStringLiteral("InvConditions"));
    return l;
}

Layout salesDetailed()
{
    Layout l = base(QStringLiteral("PettySales"));
    l.set("CompanyName", T, 14, true, AlignCentre, 0.2, 1, 7, true,
          QStringLiteral("COMPANY NAME"));
    l.set("CompanyAddress", T, 10, false, AlignCentre, 0.45, 1, 7, true,
          QStringLiteral("ADDRESS"));
    l.tick("TIN No", QStringLiteral("TIN No :"));
    l.tick("CST No", QStringLiteral("CST No :"));
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 0.8, 1, 7, true,
          QStringLiteral("PettySales"));
    l.set("TaxDeclaration", T, 8, false, AlignCentre, 0.9, 1, 7, false,
          "THE KERALA VALUE ADDED TAX RULES, 2005" + QStringLiteral("FORM NO. 8A,") + CRLF
              + "WHOLESALE INVOICE");
    l.set("CashBill", T, 15, false, AlignCentre, 1.1, 1, 7, true, QString());
    l.set("HSeperator", T, 8, false, AlignLeft, 1.05, 0.2, 8.3, true, QString(), 0.02);
    l.set("PageNo", QStringLiteral("Times New Roman"), 8, false, AlignRight, 0.03, 6.81, 1, true,
          QStringLiteral("Page -/-"));
    l.set("PartyName", T, 10, false, AlignLeft, 1.09, 0.3, 4, true, QStringLiteral("Party : "));
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.3, 0.64, 4, true, QString());
    l.set("InvDate", T, 8, false, AlignRight, 1.07, 4, 3.9, true, QStringLiteral("VchDate  : "));
    l.set("InvNo", T, 8, true, AlignRight, 1.23, 4, 3.9, true,
          QStringLiteral("VchNo:            "));
    l.set("InvTime", T, 8, false, AlignRight, 1.39, 4, 3.9, false, QStringLiteral("InvTime  :"));
    l.itemArea(2, 0.25);
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"MnfCode", 0.5, AlignLeft, "MnfCode"},
               {"ItemName", 2.2, AlignLeft, ""},
               {"BatchCode", 0.7, AlignLeft, "Batch"},
               {"ExpiryDate", 0.5, AlignLeft, "Expiry"},
               {"MRP", 0.55, AlignRight, "MRP"},
               {"UNIT", 0.5, AlignLeft, "Packing"},
               {"Qty", 0.4, AlignCentre, "Qty"},
               {"Rate", 0.55, AlignRight, "Rate"},
               {"NetVal", 0.6, AlignRight, "Net"},
               {"TaxAmt", 0.5, AlignRight, "Tax"},
               {"Total", 0.6, AlignRight, "Total."}});
    l.set("Discount", T, 10, false, AlignRight, 9.11, 5, 3, true, QStringLiteral("Discount : "));
    l.set("RoundOff", T, 10, false, AlignRight, 9.33, 5, 3, true, QStringLiteral("RoundOff : "));
    l.set("BillAmount", T, 14, false, AlignLeft, 9.65, 6.59, 1.5, true,
          QStringLiteral("BillAmount  "));
    l.set("Inwords", QStringLiteral("Verdana"), 10, false, AlignLeft, 9.4, 0.3, 5, true,
          QString());
    l.set("TaxDeclarationFooter", QStringLiteral("System"), 8, false, AlignLeft, 10.5, 0.3, 7,
          true, QStringLiteral("."));
    return l;
}

Layout returnsAndNotes(const QString& kind)
{
    Layout l = base(kind);
    l.tick("TaxDeclaration", QString());
    l.set("InvoiceHeader", T, 10, false, AlignCentre, 0.8, 1, 7, true, kind);
    l.tick("InvDate", QStringLiteral("Vch Date  : "));
    l.tick("InvNo", QStringLiteral("Vch No   :            "));
    l.tick("InvTime", QStringLiteral("VchTime  :"));
    l.columns({{"SlNo", 0.26, AlignCentre, "No"},
               {"ItemName", 4.3, AlignLeft, "ItemName"},
               {"TaxPer", 0.4, AlignRight, "Tax%"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"Qty", 0.5, AlignRight, "Qty"},
               {"GrossVal", 0.65, AlignRight, "Gross"},
               {"TaxAmt", 0.5, AlignRight, "Tax"},
               {"Total", 0.65, AlignRight, "Total."}});
    l.set("BillAmount", T, 14, false, AlignRight, 9.8, 1, 7, true, QStringLiteral("Amount  "));
    l.set("Inwords", QStringLiteral("Verdana"), 10, false, AlignLeft, 10.3, 0.3, 7, true,
          QString());
    l.set("AuthorisedSignature", T, 8, false, AlignLeft, 11, 6, 2, true,
          QString(18, ' ') + "Authorised Signature");
    return l;
}

Layout purchase()
{
    Layout l = base(QStringLiteral("Purchase"));
    l.set("TIN No", T, 8, false, AlignLeft, 0.2, 0.3, 3, true, QStringLiteral("TIN No :"));
    l.set("CST No", T, 8, false, AlignRight, 0.2, 1, 6.8, true, QStringLiteral("CST No :"));
    l.set("TaxDeclaration", T, 8, false, AlignCentre, 0.9, 1, 7, true,
          "THE KERALA VALUE ADDED TAX RULES, 2005" + QStringLiteral("FORM NO. 8E,") + CRLF
              + " (For purchases of taxable goods made from unregistered dealers)"
              + "[See rule 58(10)] " + CRLF + "RETAIL INVOICE");
    l.tick("InvDate", QStringLiteral("VchDate  : "));
    l.tick("InvNo", QStringLiteral("VchNo:            "));
    l.columns({{"SlNo", 0.26, AlignCentre, "No"},
               {"ItemName", 3.5, AlignLeft, "ItemName"},
               {"TaxPer", 0.4, AlignRight, "Tax%"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"Qty", 0.5, AlignRight, "Qty"},
               {"GrossVal", 0.65, AlignRight, "Gross"},
               {"NetVal", 0.65, AlignRight, "Net"},
               {"TaxAmt", 0.5, AlignRight, "Tax"},
               {"Total", 0.7, AlignRight, "Total."}});
    const QString tnr = QStringLiteral("Times New Roman");
    l.set("GrossAmount", tnr, 8, false, AlignRight, 9.3, 4.62, 0.65, true, QString());
    l.set("NetValAmt", tnr, 8, false, AlignRight, 9.3, 5.27, 0.65, true, QString());
    l.set("TaxAmount", tnr, 8, false, AlignRight, 9.3, 5.92, 0.5, true, QString());
    l.set("TotalAmount", tnr, 8, false, AlignRight, 9.5, 6.42, 0.7, true, QString());
    l.set("BillAmount", T, 14, false, AlignRight, 9.8, 1, 7, true, QStringLiteral("BillAmount  "));
    l.set("Inwords", QStringLiteral("Verdana"), 10, false, AlignLeft, 10.2, 0.3, 7, true,
          QString());
    l.set("TaxDeclarationFooter", QStringLiteral("System"), 8, false, AlignLeft, 10.5, 0.3, 7,
          true, QStringLiteral("."));
    return l;
}

Layout voucher(const QString& kind, bool service)
{
    Layout l = base(kind);
    l.set("InvoiceHeader", T, 15, false, AlignCentre, 0.7, 1, 7, true,
          service ? QStringLiteral("ServiceReceipt") : kind);
    l.set("CashBill", T, 15, false, AlignCentre, 1.05, 1, 7, true, QString());
    l.set("HSeperator", T, 8, false, AlignLeft, 1.3, 0.2, 8.3, true, QString(), 0.02);
    const QString k = kind.toUpper().remove(' ');
    QString party = QStringLiteral("Paid : ");
    if (service) party = QStringLiteral("Party ");
    else if (k == QLatin1String("RECEIPT")) party = QStringLiteral("Received : ");
    else if (k == QLatin1String("DEBITNOTE")) party = QStringLiteral("We have debited your account : ");
    else if (k == QLatin1String("CREDITNOTE")) party = QStringLiteral("We have Credited your account : ");
    l.set("PartyName", T, 10, false, AlignLeft, 1.4, 0.3, 4, true, party + ' ');
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.6, 0.3, 4, true, QString());
    l.set("InvDate", T, 8, false, AlignRight, 1.4, 0, 7.9, true, QStringLiteral("VchDate  : "));
    l.set("InvNo", T, 8, true, AlignRight, 1.55, 0, 7.9, true, QStringLiteral("VchNo:            "));
    l.set("InvTime", T, 8, false, AlignRight, 1.7, 0, 7.9, true, QStringLiteral("VchTime :"));
    l.itemArea(2, 0.2);
    l.columns({{"SlNo", 0.26, AlignCentre, "No"},
               {"ItemName", 6.91, AlignLeft, "Particulars"},
               {"Total", 0.8, AlignRight, "Amount"}});
    l.set("OutstandingAmt", T, 8, false, AlignLeft, 4, 1, 4, true, QString());
    l.set("BillAmount", T, 14, false, AlignRight, 4.5, 1, 7, true, QStringLiteral("BillAmount  "));
    l.set("Inwords", QStringLiteral("Verdana"), 10, false, AlignLeft, 4.5, 0.3, 5, true,
          QString());
    if (service)
        l.set("TaxAmount", QStringLiteral("Verdana"), 10, false, AlignRight, 4, 6, 2, true,
              QStringLiteral("Service Tax :"));
    return l;
}

} // namespace

BuiltInLayout builtInLayout(const QString& kind, const QString& seedName)
{
    const QString k = kind.toUpper();
    const QString seed = seedName.toUpper();
    BuiltInLayout out;
    auto fullPage = [&](const Layout& l) {
        out.text = l.text();
        out.linesPerPage = 25;
        out.paperHeight = 11.25;
        out.paperWidth = 8.25;
    };
    auto halfPage = [&](const Layout& l) {
        out.text = l.text();
        out.linesPerPage = 5;
        out.paperHeight = 6;
        out.paperWidth = 8.25;
    };
    if (k.contains(QLatin1String("PURCHASE RETURN")) || k.contains(QLatin1String("SALES RETURN"))
        || k.contains(QLatin1String("RECEIPT NOTE")) || k.contains(QLatin1String("DELIVERY NOTE"))) {
        fullPage(returnsAndNotes(kind));
    } else if (k.contains(QLatin1String("PURCHASE"))) {
        out.text = purchase().text();
    } else if (k.contains(QLatin1String("SALES"))) {
        fullPage(seed.contains(QLatin1String("DEFAULT")) ? salesDefault() : salesDetailed());
    } else if (k.contains(QLatin1String("SERVICE"))) {
        halfPage(voucher(kind, true));
    } else if (k.contains(QLatin1String("RECEIPT")) || k.contains(QLatin1String("PAYMENT"))
               || k.contains(QLatin1String("NOTE"))) {
        halfPage(voucher(kind, false));
    }
    return out;
}

QString fillCompanyPlaceholders(QString text, const QString& name, const QString& address)
{
    text.replace(QString::fromLatin1(kCompanyNamePlaceholder), name);
    text.replace(QString::fromLatin1(kCompanyAddressPlaceholder), address);
    return text;
}

} // namespace printing
