/*
 * Builds the designer's list of groups, tokens and formatting tags once, on first use, and answers
 * lookups over it by key, by group and by position. A node's position is its identity elsewhere:
 * the text scheme keeps its records and ticks in vectors of the same length and order. The lookups
 * go through the same shared list, so a token added in the build step is found by them without
 * further work.
 */
#include "printing/TextPalette.h"

#include <QHash>

namespace printing::textpalette {
namespace {
QVector<Node> build()
{
    QVector<Node> n;
    // Group nodes have an empty group of their own, so they count as members of no group, not even
    // the one they head.
    n << Node{"Header", "Header Tag", ""} << Node{"PageHeader", "PageHeader Tag", ""}
      << Node{"ItemDetails", "ItemDetails", ""} << Node{"ReportFooter", "ReportFooter", ""};
    n << Node{"TIN No", "<TINNo>", "Header"} << Node{"CST No", "<CSTNo>", "Header"};
    n << Node{"GSTIN", "<GSTIN>", "Header"};   // the company's own GSTIN
    for (const char* k : {"InvoiceHeader", "CashBill"})
        n << Node{k, QStringLiteral("<%1>").arg(QLatin1String(k)), "Header"};
    for (const char* k : {"PageNo", "PartyName", "PartyAddress", "PartyPhNo", "PartyTinNo",
                          "PartyDlNos", "TaxType", "PlaceOfSale", "PartyGSTIN", "OrderDetails",
                          "DespatchDetails", "InvDate", "InvNo", "InvTime"})
        n << Node{k, QStringLiteral("<%1>").arg(QLatin1String(k)), "PageHeader"};
    // Item tokens have no opening "<": in the item line a column runs from its name over the
    // blanks to the ">", as in "Qty>", and that stretch gives its width.
    for (const char* k : {"SN", "Mnf", "Makby", "ItemName", "ItemCode", "HSNCode", "Batch",
                          "BCode", "Expiry", "Exp", "TP", "MRP", "UNIT", "TPer", "Rate", "PTR",
                          "RateINC", "MRPExc", "SGTP", "CGTP", "IGTP", "SGTA", "CGTA", "IGTA",
                          "FCPer", "FCAmt", "MRE", "Qty", "FQty", "FQ", "GVal", "DAmt", "IDAmt",
                          "NetVal", "Taxable", "TaxAmt", "FTax", "Total", "ALLTAX", "TYPE", "S1", "S2", "S3",
                          "S4"})
        n << Node{k, QStringLiteral("%1>").arg(QLatin1String(k)), "ItemDetails"};
    for (const char* k :
         {"PtrTotal", "RateTotal", "RateTotalWOFree", "MRPTotal", "TaxOnMRP", "Items_Qty",
          "TaxExemptedSales", "NonTaxable", "DebitNote", "RoundOff", "BillAmount", "CashPayable",
          "Discount", "DiscPer", "OtherExpense", "GrossAmount", "GAmt-GTax", "NetValAmt",
          "TaxAmount", "TaxValMed", "CashDiscount", "CashDisPer", "FCTotal", "SGTTA", "CGTTA",
          "IGTTA", "CessOnMedTax", "CessOnTax", "TotalCessOnTax", "FreeTaxAmt", "TaxSuff",
          "CSTAMOUNT", "ServiceTax", "TotalAmount", "Inwords", "SalesMan", "OutstandingAmt",
          "Narration", "TaxSplit", "CreditNote", "BOTCashBill", "BOTPartyName", "BOTPartyDlNos",
          "BOTInvDate", "BOTInvNo", "BOTPartyAddress", "BOTPartyPhNo", "BOTPartyTinNo", "TQty",
          "TFQty", "TGVal", "TDAmt", "TIDAmt", "TNetVal", "TTAmt", "TTAmtFree", "TTWFree",
          "TITot"}) {
        // The key and the inserted text differ for one token here: CreditNote puts <CRNote> into
        // the design, while its record stays under CreditNote.
        const QString key = QLatin1String(k);
        n << Node{key, key == QLatin1String("CreditNote") ? QStringLiteral("<CRNote>")
                                                          : QStringLiteral("<%1>").arg(key),
                  "ReportFooter"};
    }
    n << Node{"FormatingTags", "FormatingTags", ""};
    n << Node{"BIG", "<BIG>..</BIG>", "FormatingTags"} << Node{"Bold", "<B>..</B>", "FormatingTags"}
      << Node{"Smal", "<SML>..</SML>", "FormatingTags"}
      << Node{"Strong", "<STRONG>..</STRONG>", "FormatingTags"};
    // The tag text serves as the key too, so "<STRONG>..</STRONG>" and the node "Strong" above
    // remain two entries with separate records.
    for (const char* t : {"<DH>..</DH>", "<STRONG>..</STRONG>", "<ITALIC>..</ITALIC>",
                          "<LINED>..</LINED>", "<ROMAN>..</ROMAN>", "<DRAFT>..</DRAFT>",
                          "<SANSERIF>..</SANSERIF>"})
        n << Node{t, t, "FormatingTags"};
    // Added after the stored layouts' nodes, so that their records keep their places.
    n << Node{"TaxableAmount", "<TaxableAmount>", "ReportFooter"};
    return n;
}
} // namespace

const QVector<Node>& nodes()
{
    static const QVector<Node> n = build();
    return n;
}

int indexOf(const QString& key)
{
    // Filled from the finished list on the first call. Keys must be unique, since a second node
    // with the same key would replace the first one's index.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < nodes().size(); ++i) h.insert(nodes()[i].key, i);
        return h;
    }();
    return index.value(key, -1);
}

QStringList tokenKeys(const QString& group)
{
    QStringList keys;
    for (const Node& n : nodes())
        if (n.group == group) keys << n.key;
    return keys;
}

bool isItemDetails(int node)
{
    // The range check comes first, so the -1 of a failed indexOf gives false. The ItemDetails
    // heading itself gives false as well, as its group is empty.
    return node >= 0 && node < nodes().size() && nodes()[node].group == QLatin1String("ItemDetails");
}

} // namespace printing::textpalette
