/*
 * Turns a kind name from the record browser into an SQL query, and the query's result into rows of
 * text. browserList matches the name and returns the statement, its bound values and display
 * flags; small helpers build the shapes that several kinds share. fillBrowserModel runs the
 * statement, formats the cells and hands the rows to a BrowserModel. Both sides rely on one rule:
 * the first keyColumns columns are hidden ids, the rest are shown under their column names.
 */
#include "vouchers/BrowserLists.h"
#include "vouchers/BrowserModel.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vouchers {

namespace {

// Report names: nothing to list.
const QStringList& hiddenReports()
{
    // Compared after browserKind has run, so the menu text "Quotation Detail Date wise" is found
    // here as "Estimate Detail Date wise". New entries must be spelt with Estimate.
    static const QStringList names = {
        "Transactions", "Consolidated Stock Voucher Type Wise", "Consolidated Stock Manufacturer Wise",
        "Consolidated Stock Item Wise", "Consolidated Stock Batch Wise", "Purchase Detail Date wise",
        "Purchase Consolidated Date wise", "Estimate Detail Date wise", "Estimate Consolidated Date wise",
        "Sales Reports", "Price List Item wise", "Sales Item wise", "Sales Bill wise", "Sales Cash Wise",
        "Sales Credit Wise", "Sales Detail Date wise", "Stock History", "Day Book"};
    return names;
}

// Both ends are included. The caller must bind the from date and then the to date at this point of
// its parameters.
QString range(const db::Database& db, const QString& column)
{
    const QString p = db.dialect().dateParam();
    return column + " BETWEEN " + p + " AND " + p;
}

// A select list with every shown column under a quoted name, so that both
// engines give the same headings: "p.InvNo" -> p.InvNo AS "InvNo";
// "TaxAmt AS Tax" -> TaxAmt AS "Tax".
QString cols(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) {
        // The last " AS " is taken, so an expression may contain one itself. The match is
        // case-sensitive: the lists must write AS in capitals with blanks around it.
        const int as = c.lastIndexOf(QLatin1String(" AS "));
        QString expr = as < 0 ? c : c.left(as);
        // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name: "Category" stays as
        // it is, while "s.Amount" becomes Amount.
        QString name = as < 0 ? c.mid(c.lastIndexOf('.') + 1) : c.mid(as + 4);
        name.remove('"');
        out << expr + " AS \"" + name + "\"";
    }
    return out.join(QStringLiteral(", "));
}

// A stock voucher list: header rows of the kinds, with the party where asked.
BrowserList stockList(const db::Database& db, const QStringList& kinds, const QString& columns, bool party,
                      const QDate& from, const QDate& to, const QString& order = {})
{
    // The columns may use the alias l only when party is true, since the ledger is not joined
    // otherwise. The left join keeps vouchers whose ledger is not found.
    BrowserList l;
    QStringList marks;
    // Two kinds give IN (?, ?). The kinds are bound before the dates because their placeholders
    // come first in the statement.
    for (const QString& k : kinds) {
        marks << "?";
        l.params << k;
    }
    l.sql = "SELECT s.VchID, " + columns + " FROM tblStockJournal s" +
            (party ? " LEFT JOIN tblLedger l ON l.LID = s.LedgerID" : "") + " WHERE s.VchType IN (" +
            marks.join(", ") + ") AND " + range(db, "s.VchDate") +
            (order.isEmpty() ? QStringLiteral(" ORDER BY s.VchDate, s.VchID") : " ORDER BY " + order);
    l.params << from << to;
    return l;
}

BrowserList notesList(const db::Database& db, const QStringList& kinds, const QDate& from, const QDate& to)
{
    BrowserList l;
    // Must match the two ids that lead the select list, or the line id would appear as a shown
    // column.
    l.keyColumns = 2;
    QStringList marks;
    for (const QString& k : kinds) {
        marks << "?";
        l.params << k;
    }
    l.sql = "SELECT n.VchId, n.ID, " +
            cols({"n.VchNo AS Voucher No", "n.Vchdate AS Voucher Date", "dr.LAliasName AS DRLedger",
                  "cr.LAliasName AS CRLedger", "n.amount AS Amount", "n.narration AS Narration"}) +
            " FROM tblNotes n LEFT JOIN tblLedger dr ON dr.LID = n.DrLid LEFT JOIN tblLedger cr ON cr.LID = n.CrLid "
            "WHERE n.VchType IN (" + marks.join(", ") + ") AND " + range(db, "n.Vchdate") +
            " ORDER BY n.Vchdate, n.AutoNum, n.VchId, n.ID";
    l.params << from << to;
    return l;
}

// For statements without placeholders: params stays empty, so the chosen period has no effect on
// these lists.
BrowserList plain(const QString& sql, bool progress = true)
{
    BrowserList l;
    l.sql = sql;
    l.progress = progress;
    return l;
}

// NULL becomes an empty text. A value in a date column that is no valid date falls through to the
// later rules, so it is still shown.
QString cellText(const QVariant& v, bool dateColumn, const QString& amountFormat)
{
    if (v.isNull()) return {};
    if (dateColumn) {
        const QDate d = db::toDate(v);
        if (d.isValid()) return Dates::format(d, "dd/MMM/yyyy");
    }
    if (v.typeId() == QMetaType::Double) return Numbers::Format(v.toDouble(), amountFormat);
    return db::toText(v);
}

} // namespace

QString browserKind(const QString& menuText)
{
    QString k = menuText;
    return k.replace(QLatin1String("Quotation"), QLatin1String("Estimate"));
}

// Kinds are compared exactly, blanks included: "Delivery Note" and "DeliveryNote" read the same
// vouchers but show different columns. A new branch must select its key columns first and list its
// parameters in placeholder order.
std::optional<BrowserList> browserList(const db::Database& db, const QString& kindText, const QDate& from,
                                       const QDate& to)
{
    const QString kind = browserKind(kindText);
    if (hiddenReports().contains(kind)) {
        BrowserList l;
        l.hideList = true;
        l.disableFrom = kind == "Consolidated Stock Voucher Type Wise" || kind == "Consolidated Stock Manufacturer Wise";
        l.disableTo = kind == "Consolidated Stock Manufacturer Wise";
        return l;
    }
    // These rows are names without a record, so a constant 0 fills the key column and each row
    // gets the key "0Key" and id 0. Being constant, it does not disturb DISTINCT.
    if (kind == "Sales Detail Manufacturer wise" || kind == "Purchase Detail Manufacturer wise")
        return plain("SELECT DISTINCT 0 AS KeyId, " + cols({"Manufacturer"}) +
                         " FROM tblItemMaster ORDER BY \"Manufacturer\"", false);
    if (kind == "Sales WorkStation wise")
        return plain("SELECT DISTINCT 0 AS KeyId, " + cols({"COMPUTERNAME AS WorkStation"}) +
                         " FROM tblSales ORDER BY \"WorkStation\"", false);
    if (kind == "PriceList")
        return plain("SELECT DISTINCT PLID, " +
                     cols({"PriceList", "CASE WHEN blnPercentage = 1 THEN 'Percentage' ELSE 'Fixed' END AS Method"}) +
                     " FROM tblPriceList WHERE PLID > 0 ORDER BY \"PriceList\"");
    if (kind == "Category")
        return plain("SELECT CategoryID, " +
                     cols({"Category", "Remarks", "HSNCODE", "CGSTTaxPer", "SGSTTaxPer", "IGSTTaxPer", "CessPer"}) +
                     " FROM tblCategories ORDER BY Category");
    if (kind == "Doctor")
        return plain("SELECT DoctorID, " + cols({"Name", "Address", "Phone"}) + " FROM tblDoctor ORDER BY Name");
    if (kind == "User Group")
        return plain("SELECT ID, " + cols({"GroupName"}) + " FROM tblUserGroupMaster ORDER BY GroupName");
    // Any status other than 0, NULL included, shows as ACTIVE, because a comparison with NULL
    // falls to the ELSE.
    if (kind == "User")
        return plain("SELECT UserID, " +
                     cols({"UserName", "CASE WHEN Status = 0 THEN 'BLOCKED' ELSE 'ACTIVE' END AS Status"}) +
                     " FROM tblUserMaster ORDER BY UserID");
    if (kind == "Customer")
        return plain("SELECT LID, " +
                     cols({"LName AS CustomerCode", "LAliasName AS Name", "GroupName", "Type", "OpBalance", "Address",
                           "CreditDays", "Phone", "DlNos AS DLNOS", "Fax AS SalesTaxNo"}) +
                     " FROM tblLedger WHERE GroupName = 'Customer' ORDER BY LName, LID");
    // The left joins keep items whose manufacturer is not found. Here just 1 counts as ACTIVE, so
    // a NULL status shows as DEACTIVE, the reverse of the user list.
    if (kind == "Items") {
        BrowserList l = plain(
            "SELECT i.ItemID, " +
            cols({"i.ItemCode", "i.ItemName", "i.Description AS Composition", "m.MnfName AS ManuFacturer",
                  "i.Marketing AS MarketedBy", "i.Unit AS unit", "i.PRate AS Prate", "i.IGSTTaxPer AS Tax%",
                  "i.BlnMedicine AS blnMedicine", "i.Rack",
                  "CASE WHEN i.ActiveStatus = 1 THEN 'ACTIVE' ELSE 'DEACTIVE' END AS ActiveStatus"}) +
            " FROM tblItemMaster i LEFT JOIN tblCategories c ON c.CategoryID = i.CategoryID "
            "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID ORDER BY i.ItemCode");
        l.hideWhenEmpty = true;
        return l;
    }
    if (kind == "Labour")
        return plain("SELECT Labourid, " + cols({"LabourCode", "LabourName", "charge", "Description"}) +
                     " FROM tblLabour ORDER BY LabourCode");
    // COALESCE matters: in SQL, NULL NOT IN (...) is not true, so without it ledgers with no group
    // or no type would drop out of the list.
    if (kind == "Ledger")
        return plain("SELECT LID, " + cols({"LAliasName AS LedgerName", "GroupName", "Type", "OpBalance"}) +
                     " FROM tblLedger WHERE COALESCE(GroupName, '') NOT IN ('Supplier', 'Customer') "
                     "AND COALESCE(Type, '') <> 'NONE' ORDER BY LAliasName, LID");
    if (kind == "Manufacturer")
        return plain("SELECT MnfID, " + cols({"MnfName", "MnfCode"}) + " FROM tblManufacturers ORDER BY MnfID");
    if (kind == "Supplier")
        return plain("SELECT LID, " +
                     cols({"LAliasName AS Name", "GroupName", "Type", "OpBalance", "Address", "CreditDays", "Phone",
                           "Fax AS SalesTaxNo"}) +
                     " FROM tblLedger WHERE GroupName = 'Supplier' ORDER BY LAliasName, LID");
    // One NULL part would make the whole || chain NULL, so each part is replaced by an empty text
    // first. TRIM clears the ends; a missing middle name leaves two blanks inside.
    if (kind == "Employee")
        return plain("SELECT Empid, " +
                     cols({"EmpCode AS Employee",
                           "TRIM(COALESCE(EmpFname, '') || ' ' || COALESCE(EmpMname, '') || ' ' || "
                           "COALESCE(EmpLNAme, '')) AS Name"}) +
                     " FROM tblEmployeeMaster ORDER BY EmpCode, Empid");
    if (kind == "AccountGroup" || kind == "Account Group")
        return plain("SELECT AccountGroupID, " + cols({"AccountGroup AS Account Group", "Nature"}) +
                     " FROM tblAccountGroup ORDER BY AccountGroupID");
    if (kind == "Delivery Note" || kind == "Receipt Note")
        return stockList(db, {kind},
                         cols({"s.VchNo AS Voucher No", "s.VchDate AS Voucher Date", "l.LAliasName AS Party",
                               "s.Amount", "s.Narration"}),
                         true, from, to, "s.VchNo, s.VchID");
    // The kind itself is bound as the stored VchType, and a quotation arrives here as Estimate.
    // The newest bills come first; AutoNum and InvId settle the order within a day.
    if (kind == "SalesCredit" || kind == "SalesCash" || kind == "Sales" || kind == "Estimate" || kind == "PettySales") {
        BrowserList l;
        l.progress = true;
        l.sql = "SELECT InvId, " +
                cols({"InvNo", "InvDate", "BillAmt", "Party", "MOP", "TaxType", "TaxAmt AS Tax", "OtherExpense",
                      "Discount"}) +
                " FROM tblSales WHERE VchType = ? AND " + range(db, "InvDate") +
                " ORDER BY InvDate DESC, AutoNum DESC, InvId DESC";
        l.params = {kind.trimmed(), from, to};
        return l;
    }
    // No voucher type is tested: the date is the sole condition on tblPurchase.
    if (kind == "Purchase") {
        BrowserList l;
        l.progress = true;
        l.sql = "SELECT p.InvId, " +
                cols({"p.InvNo", "p.InvDate", "l.LAliasName AS Party", "p.MOP", "p.TaxType", "p.BillAmount",
                      "p.OtherExpense", "p.Discount", "p.Tax", "p.VchNarration AS Narration"}) +
                " FROM tblPurchase p LEFT JOIN tblLedger l ON l.LID = p.LedgerId WHERE " + range(db, "p.InvDate") +
                " ORDER BY p.InvDate DESC, p.InvId DESC";
        l.params = {from, to};
        return l;
    }
    // The type is bound without the blank, "Sales Order" as "SalesOrder". The copy is needed
    // because remove changes the string in place and kind is const.
    if (kind == "Sales Order" || kind == "Purchase Order") {
        BrowserList l;
        l.sql = "SELECT InvId, " +
                cols({"InvNo", "InvDate", "Party", "MOP", "VchType", "BillAmount", "OtherExpense", "AdvanceAmt"}) +
                " FROM tblOrder WHERE VchType = ? AND " + range(db, "InvDate") + " ORDER BY InvDate DESC, InvId DESC";
        l.params = {QString(kind).remove(' '), from, to};
        return l;
    }
    // Differs from "PriceList" above by the blank. The result has a value but an empty sql, so
    // there is no statement to run.
    if (kind == "Price List") return BrowserList{};   // shown, not filled
    const QStringList number = {"s.VchNo AS Voucher Number", "s.VchDate AS Voucher Date"};
    if (kind == "Repacking")
        return stockList(db, {"Repacking"}, cols(number + QStringList{"l.LAliasName AS Name"}), true, from, to);
    if (kind == "Physical Stock") return stockList(db, {"Physical Stock"}, cols(number), false, from, to);
    // Finds vouchers stored under either spelling, whichever one the caller passes.
    if (kind == "OpeningStock" || kind == "Opening Stock")
        return stockList(db, {"Opening Stock", "OpeningStock"}, cols(number + QStringList{"s.Amount"}), false, from,
                         to);
    if (kind == "Sales Return" || kind == "Purchase Return")
        return stockList(db, {kind},
                         cols(number + QStringList{"s.MOP", "l.LAliasName AS Party", "s.Amount", "s.TaxType",
                                                   "s.TaxAmt"}),
                         true, from, to);
    if (kind == "Expired Stock")
        return stockList(db, {kind}, cols(number + QStringList{"l.LAliasName AS Party", "s.Amount"}), true, from, to);
    if (kind == "DeliveryNote")
        return stockList(db, {"Delivery Note"},
                         cols(number + QStringList{"l.LAliasName AS Party", "s.Amount", "s.ProcessedToSales"}), true,
                         from, to);
    if (kind == "ReceiptNote") return stockList(db, {"Receipt Note"}, cols(number), false, from, to);
    if (kind == "Receipt" || kind == "Payment" || kind == "Contra" || kind == "Journal")
        return notesList(db, {kind}, from, to);
    if (kind == "Debit Note") return notesList(db, {"DebitNote", "Debit Note"}, from, to);
    if (kind == "Credit Note") return notesList(db, {"CreditNote", "Credit Note"}, from, to);
    if (kind == "Service Receipt")
        return plain("SELECT vchid, " + cols({"VchNo", "VchDate", "Party", "NetAmount", "Narration"}) +
                         " FROM tblService ORDER BY VchDate",
                     false);
    return std::nullopt;
}

// Reads all rows into a local vector before touching the model, so if db.exec throws, the list on
// view is unchanged.
int fillBrowserModel(const db::Database& db, const BrowserList& list, BrowserModel* model)
{
    QSqlQuery q = db.exec(list.sql, list.params);
    const QSqlRecord rec = q.record();
    // The record describes the columns even when no row came back. A notes list has 8 columns, 2
    // of them keys, so 6 are shown.
    const int shown = rec.count() - list.keyColumns;
    QStringList headings;
    QVector<bool> dateColumn;
    for (int c = 0; c < shown; ++c) {
        headings << rec.fieldName(list.keyColumns + c);
        // Date columns are told by their heading, such as "InvDate" or "Voucher Date". A new
        // column with Date in its name gets date formatting wherever its value reads as a date.
        dateColumn << headings.last().contains(QLatin1String("Date"), Qt::CaseInsensitive);
    }
    const QString amountFormat =
        gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
    std::vector<BrowserModel::Row> rows;
    while (q.next()) {
        BrowserModel::Row row;
        // Ids 12 and 345 give "12Key345Key"; idOfKey reads the 12 back.
        for (int k = 0; k < list.keyColumns; ++k) row.key += QString::number(db::toInt(q.value(k))) + "Key";
        row.id = db::toInt(q.value(0));
        row.cells.reserve(qMax(1, shown));
        for (int c = 0; c < shown; ++c)
            row.cells << cellText(q.value(list.keyColumns + c), dateColumn.at(c), amountFormat);
        if (row.cells.isEmpty()) row.cells << QString();
        rows.push_back(std::move(row));
    }
    q.finish();
    // A model that has no columns yet falls through to setRows and takes this query's headings,
    // even without rows.
    if (rows.empty() && model->columnCount() > 0) {   // the previous columns stay
        model->clearRows();
        return 0;
    }
    // Counted first, because rows must not be relied on after the move below.
    const int n = int(rows.size());
    model->setRows(headings, std::move(rows));
    return n;
}

// Position -1 means there is no "Key", and 0 means nothing stands before it; both give 0.
qint64 idOfKey(const QString& key)
{
    const int at = key.indexOf(QLatin1String("Key"));
    return at <= 0 ? 0 : key.left(at).toLongLong();
}

// The condition starts with "and", so it must be appended to a statement that already has a WHERE,
// with the pattern bound after the values before it. Kinds must be spelt as in the two lists.
NumberFilter GetVoucherNoSearch(const QString& kind, const QString& number)
{
    if (number.isEmpty()) return {};
    static const QStringList bills = {"Sales", "Purchase", "Estimate", "Petty Sales", "Local Purchase",
                                      "PettySales123", "Sales Order", "Purchase Order"};
    static const QStringList vouchers = {"Physical Stock", "OpeningStock", "Sales Return", "Purchase Return",
                                         "Delivery Note", "Receipt Note", "Receipt", "Debit Note", "Credit Note",
                                         "Service Receipt", "Payment", "Contra", "Journal"};
    // Matches anywhere in the number: 12 finds 12, 112 and 1205.
    const QString pattern = "%" + number + "%";
    if (bills.contains(kind)) return {"and  InvNo like ?", {pattern}};
    if (vouchers.contains(kind)) return {"and  VchNo like ?", {pattern}};
    return {};
}

} // namespace vouchers
