#include "sales/SalesPickers.h"

#include "core/Globals.h"

#include <QWidget>

namespace sales::pickers {

namespace {
QVariantMap& itemSelection() { static QVariantMap m; return m; }
QVariantMap& partySelection() { static QVariantMap m; return m; }
} // namespace

QVariant pick(const QVariantMap& selection, const QString& key)
{
    for (auto it = selection.begin(); it != selection.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

bool showItemPicker(QWidget*, const QString&)
{
    // Without the picker window the typing stays in the item box; Enter there
    // looks the code up (chooseItemByCode).
    return false;
}

bool chooseItemByCode(const QString& code)
{
    const auto rows = companyDb().rows(
        "SELECT i.ItemID, i.ItemCode, i.ItemName, i.MRP, i.PRate, i.SRate, i.GSTPER, i.CSTPER, "
        "i.SRatePercentage, m.MnfCode, i.BlnMedicine, i.RateInclusive, "
        "(SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h WHERE h.ItemID = i.ItemID "
        "AND h.blnNonSaleable = 0) "
        "FROM tblItemMaster i LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID "
        "WHERE i.ItemCode = ? AND i.ActiveStatus = 1",
        {code.trimmed()});
    if (rows.empty()) return false;
    const db::Row& r = rows.front();
    QVariantMap m;
    m["ItemID"] = db::toInt(r[0]);
    m["ItemCode"] = db::toText(r[1]);
    m["ItemName"] = db::toText(r[2]);
    m["MRP"] = db::toDouble(r[3]);
    m["PRate"] = db::toDouble(r[4]);
    m["SRate"] = db::toDouble(r[5]);
    m["GstPer"] = db::toDouble(r[6]);
    m["CstPer"] = db::toDouble(r[7]);
    m["SratePerOnPTR"] = db::toDouble(r[8]);
    m["Manufacturer"] = db::toText(r[9]).isEmpty() ? QStringLiteral("GEN") : db::toText(r[9]);
    m["BLNMEDICINE"] = db::toInt(r[10]);
    m["RateInclusive"] = db::toInt(r[11]);
    m["QOH"] = db::toDouble(r[12]);
    itemSelection() = m;
    return true;
}

QVariantMap takeItemSelection()
{
    QVariantMap m;
    m.swap(itemSelection());
    return m;
}

bool hasItemSelection() { return !itemSelection().isEmpty(); }

bool showPartyPicker(QWidget*)
{
    return false;
}

bool choosePartyByCode(const QString& code)
{
    const auto rows = companyDb().rows(
        "SELECT LID, LAliasName, Address, Phone, Fax, DlNos FROM tblLedger "
        "WHERE LAliasName = ? AND AccountGroupID = 10",
        {code.trimmed()});
    if (rows.empty()) return false;
    const db::Row& r = rows.front();
    const qint64 lid = db::toInt(r[0]);
    const double balance = db::toDouble(companyDb().scalar(
        "SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE Optional = 0 AND DrLID = ?", {lid}));
    QVariantMap m;
    m["LedgerID"] = lid;
    m["AliasName"] = db::toText(r[1]);
    m["Address"] = db::toText(r[2]);
    m["Phone"] = db::toText(r[3]);
    m["TaxNo"] = db::toText(r[4]);
    m["DLNos"] = db::toText(r[5]);
    m["Balance"] = balance;
    partySelection() = m;
    return true;
}

QVariantMap takePartySelection()
{
    QVariantMap m;
    m.swap(partySelection());
    return m;
}

bool hasPartySelection() { return !partySelection().isEmpty(); }

} // namespace sales::pickers
