/*
 * Gives each column of a report type one data type and answers lookups on it by name. The column
 * tables are built once, on the first lookup, and then stay in memory unchanged. A lookup first
 * turns the caller's type text into the list's own spelling, then finds that type's columns, then
 * scans them for the name, ignoring letter case and outer spaces. An unknown type or column gives
 * an empty result, not an error, so callers test for emptiness.
 */
#include "reports/designer/ViewFields.h"

#include <QHash>

namespace reports::designer {

namespace {

// The result keeps the order of all. A name in neither dates nor texts becomes Numeric without
// notice, so a misspelt entry there changes a column's type; in Sales, AutoNum and Cancelled are
// Numeric this way.
QVector<ViewField> make(const QStringList& dates, const QStringList& texts, const QStringList& all)
{
    QVector<ViewField> out;
    out.reserve(all.size());
    for (const QString& n : all) {
        QString type = kNumeric;
        // Dates win over texts. Both lists are matched with exact letter case; just the InvNo test
        // ignores case and also accepts it inside a longer name.
        if (dates.contains(n)) type = kDate;
        else if (texts.contains(n) || n.contains("InvNo", Qt::CaseInsensitive)) type = kText;
        out.push_back({n, type});
    }
    return out;
}

// Static, so the references viewFields hands out stay valid until the program ends.
const QHash<QString, QVector<ViewField>>& table()
{
    // The keys must be spelt as in reportTypes, because the hash lookup respects letter case. A
    // type missing from either place yields no columns.
    static const QHash<QString, QVector<ViewField>> t = {
        {"Sales", make({"InvDate", "Expiry"},
                       {"VchType", "InvNo", "MOP", "TaxType", "Party", "ledgerName", "Area", "Phone", "TaxRegNo",
                        "Address", "ItemCode", "ItemName", "Unit", "Category", "Mnfname", "Batch"},
                       {"VchType", "InvDate", "InvNo", "AutoNum", "MOP", "TaxType", "Party", "ledgerName", "Area",
                        "Phone", "TaxRegNo", "Address", "Cancelled", "Medicine", "OtherExpense", "Taxable",
                        "NonTaxable", "TaxAmt", "ValueMedicine", "TaxMedicine", "TaxOnMRP", "Taxable4", "Tax4",
                        "Taxable12", "Tax12", "PtrTotal", "RateTotal", "MRPTotal", "TaxSuffTotal", "FreeTax",
                        "GrossAmt", "CessOnMedTax", "CessOnTax", "CessOnTaxTot", "DebitNoteAmt", "BillAmt",
                        "RoundOff", "ItemCode", "ItemName", "Unit", "Category", "Mnfname", "Batch", "Expiry",
                        "ItemQty", "ItemFreeQty", "TotItemQty", "PTR", "ItemRate", "SaleValue", "MRP", "Discount",
                        "ItemTaxPer", "ItemTaxAmt", "ItemTaxableAmt"})},
        {"Purchase", make({"InvDate", "StockDate", "Expiry"},
                          {"VchType", "InvNo", "MOP", "TaxType", "Party", "LedgerName", "Area", "Phone", "Fax",
                           "Address", "ItemCode", "ItemName", "Category", "MnfCode", "Batch"},
                          {"VchType", "InvDate", "StockDate", "InvNo", "MOP", "TaxType", "Party", "LedgerName",
                           "Area", "Phone", "Fax", "Address", "Discount", "OtherExpense", "taxAmount", "CessOnTax",
                           "RoundOff", "BillAmount", "ItemCode", "ItemName", "Category", "MnfCode", "Qty", "Free",
                           "TotQty", "Batch", "Expiry", "Prate", "PValue", "PTR", "Srate", "MRP", "TaxPer",
                           "ITaxAmount", "DiscountAmt", "Amount"})},
        {"Stock", make({"Expiry"},
                       {"ItemName", "ItemCode", "Unit", "Batch", "Category", "Description", "MnfName", "Rack"},
                       {"ItemName", "ItemCode", "Unit", "Batch", "Expiry", "RateInclusive", "GSTPER", "CSTPER",
                        "QOH", "FreeQOH", "Category", "Description", "Prate", "PTR", "Srate", "MRP", "MnfName",
                        "Rack", "ROL", "Value", "RateInclusivePurchase"})},
        {"StockMovement", make({"VchDate"},
                               {"VchNo", "VchType", "LAliasName", "MOP", "TaxType", "Narration", "ItemCode",
                                "ItemName", "MnfName", "Category"},
                               {"VchNo", "VchType", "VchDate", "LAliasName", "MOP", "TaxType", "Narration",
                                "TaxAmt", "otherDisc", "OtherExp", "Amount", "SlNo", "ItemCode", "ItemName",
                                "MnfName", "Category", "QtyIN", "QtyOut", "FreeIn", "FreeOut", "Prate", "SRate",
                                "MRP", "TaxAmount", "iAmount"})},
        {"Accounts", make({"VchDate"},
                          {"VchType", "VchNo", "UserNarration", "Debitledger", "CreditLedger", "AreaC", "AreaD"},
                          {"VchDate", "VchType", "VchNo", "UserNarration", "Debitledger", "CreditLedger", "AmountD",
                           "AmountC", "AreaC", "AreaD"})},
    };
    return t;
}

} // namespace

const QStringList& reportTypes()
{
    static const QStringList types = {"Sales", "Purchase", "Stock", "StockMovement", "Accounts"};
    return types;
}

// The trimmed, case-blind match turns " stock " into "Stock", the spelling table() is keyed by.
QString reportType(const QString& text)
{
    for (const QString& t : reportTypes())
        if (t.compare(text.trimmed(), Qt::CaseInsensitive) == 0) return t;
    return {};
}

const QVector<ViewField>& viewFields(const QString& type)
{
    // Static because the function returns a reference, which must outlive the call.
    static const QVector<ViewField> none;
    const auto it = table().constFind(reportType(type));
    return it == table().constEnd() ? none : *it;
}

// Returns the table's spelling, which differs between views: "LEDGERNAME" gives "ledgerName" for
// Sales and "LedgerName" for Purchase.
QString viewField(const QString& type, const QString& name)
{
    for (const ViewField& f : viewFields(type))
        if (f.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return f.name;
    return {};
}

QString fieldType(const QString& type, const QString& name)
{
    for (const ViewField& f : viewFields(type))
        if (f.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return f.type;
    return {};
}

// Relies on the column table, so a view starts to support the flag once its list has a Cancelled
// column.
QString cancelledField(const QString& type)
{
    return viewField(type, QStringLiteral("Cancelled"));
}

} // namespace reports::designer
