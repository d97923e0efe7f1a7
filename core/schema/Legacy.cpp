// Conversion of stored data made under older layouts. It runs once per
// database (marked in tblAppSettings), after the missing columns have been
// added, so that one run completes an old database.
//
// The fills set a column only where it has no value yet; the corrections
// rename values that older versions stored differently. Values a user or a
// posting has written are not overwritten: stock-ledger values are filled from
// the batch rates only where they are missing, and nothing is set to NULL or 0
// for want of a batch row.

#include "core/schema/Upkeep.h"
#include "core/db/Dialect.h"

#include <QtDebug>

namespace schema::detail {

namespace {

class Converter {
public:
    explicit Converter(const db::Database& db) : m_db(db) {}

    // Runs one statement in a savepoint; a failure is logged and passed over.
    void run(const QString& sql, const db::Params& params = {}) {
        try {
            db::Transaction sp(m_db);
            m_rows += m_db.execAffected(sql, params);
            sp.commit();
        } catch (const db::DbError& e) {
            qWarning().noquote() << "schema upkeep: conversion statement skipped:" << e.text();
        }
    }
    // Sets a column to a constant where it is NULL.
    void fillNull(const QString& table, const QString& column, const QVariant& value) {
        run("UPDATE " + table + " SET " + column + " = ? WHERE " + column + " IS NULL", {value});
    }
    // Several columns of one table in one pass (each row is written once).
    void fillNulls(const QString& table, const QList<QPair<QString, QVariant>>& fills) {
        QStringList sets, nulls;
        db::Params params;
        for (const auto& f : fills) {
            sets << f.first + " = COALESCE(" + f.first + ", ?)";
            nulls << f.first + " IS NULL";
            params << f.second;
        }
        run("UPDATE " + table + " SET " + sets.join(", ") + " WHERE " + nulls.join(" OR "), params);
    }
    // Several fills of one table in one statement, so each row is written
    // once: a column takes its value where its own condition holds. Every
    // right-hand side reads the row as it was before the statement, as the
    // separate statements in this order would (no fill reads a column an
    // earlier one sets). `params` go with the values, in order.
    struct Fill {
        QString column, when, value;
        db::Params params = {};
    };
    void fold(const QString& table, const QList<Fill>& fills) {
        QStringList sets, whens;
        db::Params params;
        for (const Fill& f : fills) {
            sets << f.column + " = CASE WHEN " + f.when + " THEN " + f.value + " ELSE " + f.column + " END";
            whens << "(" + f.when + ")";
            params << f.params;
        }
        run("UPDATE " + table + " SET " + sets.join(", ") + " WHERE " + whens.join(" OR "), params);
    }
    int rows() const { return m_rows; }
    const db::Database& db() const { return m_db; }

private:
    const db::Database& m_db;
    int m_rows = 0;
};

} // namespace

int convertOlderData(const db::Database& db, const UpkeepOptions& options) {
    Converter c(db);
    const db::Dialect& d = db.dialect();

    // GST layout: bill types, transaction types and GST types of older documents.
    c.fold("tblNotes", {{"BillType", "BillType IS NULL OR BillType = ''", "'Regular Sales'"},
                        {"transType", "transType IS NULL OR transType = ''", "'Inputs'"},
                        {"GSTType", "GSTType IS NULL OR GSTType = ''", "'None'"}});
    c.fillNull("tblStockJournal", "BillType", "Regular Sales");
    c.run("UPDATE tblStockJournal SET GSTType = 'None' WHERE GSTType IS NULL OR GSTType = ''");
    c.fold("tblSales",
           {{"BillType", "BillType IS NULL", "?", {"Regular Sales"}},
            {"GSTType", "GSTType = ''", "'GSTR1 B2C'"},
            {"RateTotalWoFree", "RateTotalWoFree IS NULL",
             "(SELECT COALESCE(SUM(i.Rate * i.Qty), 0) FROM tblSalesItem i WHERE i.InvID = tblSales.InvId)"},
            {"NoteIDS", "NoteIDS IS NULL", "?", {""}},
            {"cessPercentage", "cessPercentage IS NULL",
             "CASE WHEN COALESCE(CessOnMedTax, 0) + COALESCE(CessOnTax, 0) > 0 THEN 1 ELSE 0 END"}});
    c.fold("tblPurchase", {{"Billtype", "Billtype IS NULL", "?", {"Regular Sales"}},
                           {"TaxType", "TaxType IN ('GST (INTRASTATE)', 'GST (INTERSTATE)')", "'GST'"},
                           {"GSTType", "GSTType = ''", "'GSTR1 B2C'"},
                           {"vchtypeID", "vchtypeID = 3", "2"},
                           {"StockDate", "StockDate IS NULL", "InvDate"},
                           {"RoundOff", "RoundOff IS NULL", "?", {0}}});
    // Ledgers made before ledgers had a state get the company's own state.
    c.fillNull("tblLedger", "StateID", options.stateCode);

    // Assorted columns.
    c.fillNull("tblOrder", "Party", "");
    // Narrations of older vouchers come from their notes or purchase bills,
    // matched on the posting's Particulars (the document id as text). The
    // documents are grouped once into a keyed temporary table and the postings
    // look their narration up in it, so the time grows with the size of the
    // tables, not with its square, whichever join order the engine picks.
    const auto narrate = [&](const QString& docs, const QString& kinds) {
        c.run("DROP TABLE IF EXISTS tmpLegacyNarration");
        c.run(d.ddl("CREATE TEMPORARY TABLE tmpLegacyNarration (VchType {TEXT} NOT NULL, "
                    "DocKey {TEXT} NOT NULL, Narr {TEXT}, PRIMARY KEY (VchType, DocKey))"));
        c.run("INSERT INTO tmpLegacyNarration (VchType, DocKey, Narr) " + docs);
        c.run("UPDATE tblVoucher SET UserNarration = n.Narr FROM tmpLegacyNarration n "
              "WHERE n.VchType = tblVoucher.TrType AND n.DocKey = tblVoucher.Particulars"
              " AND tblVoucher.TrType IN (" + kinds + ") AND tblVoucher.UserNarration IS NULL");
        c.run("DROP TABLE IF EXISTS tmpLegacyNarration");
    };
    narrate("SELECT VchType, " + d.castText("VchId") + ", MAX(narration) FROM tblNotes "
            "WHERE VchType IS NOT NULL AND VchId IS NOT NULL GROUP BY VchType, VchId",
            "'Receipt', 'Payment', 'Journal', 'Contra'");
    narrate("SELECT VchType, " + d.castText("InvId") + ", MAX(VchNarration) FROM tblPurchase "
            "WHERE VchType IS NOT NULL AND InvId IS NOT NULL GROUP BY VchType, InvId",
            "'Purchase', 'Local purchase'");
    c.fillNull("tblStockJournal", "blnNonSaleable", 0);
    c.fillNulls("tblStock", {{"SupplierID", 0}, {"SupplierName", ""}, {"PurchDate", ""}, {"PurchInvNo", ""},
                             {"LastPurchaseQty", 0}});
    const QString itemOfPurchaseLine = "(SELECT i.RateInclusive FROM tblItemMaster i "
                                       "WHERE i.ItemID = tblPurchaseItem.ItemId)";
    c.fold("tblPurchaseItem", {{"MRPTaxInclusive", "MRPTaxInclusive IS NULL", "RateInclusiveSales"},
                               {"TaxOnMRP", "TaxOnMRP IS NULL", "?", {0}},
                               {"AddTaxTovalue", "AddTaxTovalue IS NULL", "?", {0}},
                               {"DisPer", "DisPer IS NULL", "?", {0}},
                               {"RateInclusiveSales", "RateInclusiveSales IS NULL", itemOfPurchaseLine},
                               {"RateInclusive", "RateInclusive IS NULL", itemOfPurchaseLine},
                               {"SlNo", "SlNo IS NULL", "?", {0}}});

    // Kinds, dates and flags of older documents.
    c.run("UPDATE tblCompanyMaster SET FyEndDate = " + d.dateParam() + " WHERE FyEndDate IS NULL",
          {QDate(2008, 3, 31)});
    // (the item's medicine flag as it is before the items' own fills below)
    const auto itemOfSalesLine = [](const char* column) {
        return QStringLiteral("(SELECT i.%1 FROM tblItemMaster i WHERE i.ItemID = tblSalesItem.ItemId)")
            .arg(QLatin1String(column));
    };
    c.fold("tblSalesItem", {{"FreeMedTax", "FreeMedTax IS NULL", "?", {0}},
                            {"firstpoint", "firstpoint IS NULL", itemOfSalesLine("FirstPoint")},
                            {"BlnMRPTaxInclusive", "BlnMRPTaxInclusive IS NULL", "RateInclusive"},
                            {"iTaxableAmt", "iTaxableAmt IS NULL", "Amount - TaxAmount"},
                            {"TaxonMRP", "TaxonMRP IS NULL", itemOfSalesLine("BlnMedicine")},
                            {"RateInclusive", "RateInclusive IS NULL", itemOfSalesLine("RateInclusive")}});
    c.fillNull("tblStockJournal", "ProcessedToSales", 0);
    c.fillNull("tblOrder", "BlnProcessed", 0);
    c.run("UPDATE tblItemMaster SET MRPTaxInclusive = RateInclusive WHERE MRPTaxInclusive IS NULL");
    c.fillNull("tblStockJournalDetail", "AddTaxTovalue", 0);
    // Stock-ledger values that older versions did not keep, at the batch's
    // rates; values already stored stay as posted.
    const QString batchRate = "(SELECT MAX(s.%1) FROM tblStock s WHERE s.ItemID = tblStockHistory.ItemID "
                              "AND s.Batch = tblStockHistory.Batch)";
    const QString hasBatch = "EXISTS (SELECT 1 FROM tblStock s WHERE s.ItemID = tblStockHistory.ItemID "
                             "AND s.Batch = tblStockHistory.Batch)";
    const auto value = [&](const QString& column, const QString& rate, const QString& qty) {
        return Converter::Fill{column, column + " IS NULL AND " + qty + " > 0 AND " + hasBatch,
                               batchRate.arg(rate) + " * " + qty};
    };
    // The stock ledger's fills in one pass, so each row is written once: flags,
    // the expiry of the batch row (month end; rows whose batch row is gone keep
    // theirs) and the values.
    c.fold("tblStockHistory",
           {{"blnNonSaleable", "blnNonSaleable IS NULL", "?", {0}},
            {"SrateWOTax", "SrateWOTax IS NULL", "?", {0}},
            {"Expiry",
             "EXISTS (SELECT 1 FROM tblStock s WHERE s.ItemID = tblStockHistory.ItemID "
             "AND s.Batch = tblStockHistory.Batch AND s.Expiry IS NOT NULL) "
             "AND Expiry IS DISTINCT FROM " + batchRate.arg("Expiry"),
             batchRate.arg("Expiry")},
            value("PvalueOut", "Prate", "QtyOut"), value("SValueOut", "SRate", "QtyOut"),
            value("PvalueIN", "Prate", "QtyIN"), value("SValueIN", "SRate", "QtyIN")});

    // Stock-journal, settings and posting columns; flags.
    c.run("UPDATE tblStockJournalDetail SET RateInclusive = (SELECT i.RateInclusive FROM tblItemMaster i "
          "WHERE i.ItemID = tblStockJournalDetail.ItemID) WHERE RateInclusive IS NULL");
    c.fillNull("tblOrder", "SalesManID", 1);
    c.run("UPDATE tblStock SET RateInclusive = (SELECT i.RateInclusive FROM tblItemMaster i "
          "WHERE i.ItemID = tblStock.ItemID) WHERE RateInclusive IS NULL");
    c.fold("tblVoucher", {{"SalesManID", "SalesManID IS NULL", "?", {1}},
                          {"SortOrder", "SortOrder IS NULL", "?", {0}},
                          {"Optional", "Optional IS NULL", "?", {0}},
                          {"UserNarration", "UserNarration IS NULL", "VchNarration"},
                          {"VchNo", "VchNo IS NULL", "Particulars"}});
    c.run("UPDATE tblVoucher SET RefNo = " + d.castInt(d.castReal("Particulars")) +
          " WHERE RefNo IS NULL AND Particulars IS NOT NULL");
    c.run("UPDATE tblLedger SET ActiveLedger = 1, MnfIds = '' WHERE ActiveLedger IS NULL");
    c.run("UPDATE tblItemMaster SET RateInclusivePurchase = RateInclusive WHERE RateInclusivePurchase IS NULL");
    if (d.columnExists(db, "tblItemMaster", "PgstPer"))
        c.run("UPDATE tblItemMaster SET BlnMedicine = 1 WHERE BlnMedicine IS NULL AND PgstPer = 4");
    c.run("UPDATE tblItemMaster SET BlnMedicine = 0 WHERE BlnMedicine IS NULL");
    c.fillNull("tblItemMaster", "EOQ", 1);
    c.run("UPDATE tblItemMaster SET PSTPER = GSTPER WHERE PSTPER IS NULL");
    c.run("UPDATE tblItemMaster SET Conversion = 1 WHERE Conversion = 0");
    c.fillNull("tblItemMaster", "ActiveStatus", 1);
    c.run("UPDATE tblStock SET RateInclusive = (SELECT i.RateInclusive FROM tblItemMaster i "
          "WHERE i.ItemID = tblStock.ItemID) "
          "WHERE Batch IN (SELECT h.Batch FROM tblStockHistory h WHERE h.VchType = 'Opening Stock') "
          "AND RateInclusive IS DISTINCT FROM (SELECT i.RateInclusive FROM tblItemMaster i "
          "WHERE i.ItemID = tblStock.ItemID)");

    // Account groups and ledgers: spellings of older versions.
    c.run("UPDATE tblAccountGroup SET Nature = 'Current Liability' WHERE Nature = 'Current Liablity'");
    c.run("UPDATE tblAccountGroup SET AccountGroup = 'Current Liability' "
          "WHERE AccountGroup = 'Current Liablity' AND AccountGroupID <> 3 "
          "AND NOT EXISTS (SELECT 1 FROM tblAccountGroup o WHERE o.AccountGroup = 'Current Liability')");
    c.run("UPDATE tblAccountGroup SET Nature = 'LongTerm Liability' WHERE Nature = 'LongTerm Liablity'");
    c.fillNull("tblLedger", "Address", "");
    c.fillNull("tblLedger", "Phone", "");
    c.fillNull("tblLedger", "Fax", "");
    c.run("UPDATE tblLedger SET GroupName = 'Current Liability' WHERE GroupName = 'Current Liablity'");
    c.run("UPDATE tblLedger SET GroupName = 'LongTerm Liability' WHERE GroupName = 'LongTerm Liablity'");

    // Ledgers of older versions found their group by its name only.
    struct Map { const char* groupName; int id; };
    for (const Map& m : {Map{"Supplier", 11}, Map{"Customer", 10}, Map{"NONE", 0},
                         Map{"Purchase", 12}, Map{"Direct Income", 7}})
        c.run("UPDATE tblLedger SET AccountGroupID = ? WHERE GroupName = ? AND LID >= 102 "
              "AND AccountGroupID IS DISTINCT FROM ?",
              {m.id, QString::fromUtf8(m.groupName), m.id});
    c.run("UPDATE tblLedger SET AccountGroupID = 2 WHERE LName = 'CASH' AND LID >= 102 "
          "AND AccountGroupID IS DISTINCT FROM 2");

    // The capital group is 24. A user group that took id 24 moves to 1024 with
    // its ledgers; a group named Capital under another id takes id 24.
    if (db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 24"))
                .compare("Capital", Qt::CaseInsensitive) != 0 &&
        db.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroupID = 24").toInt() > 0 &&
        db.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroupID = 1024").toInt() == 0) {
        c.run("UPDATE tblAccountGroup SET AccountGroupID = 1024 WHERE AccountGroupID = 24");
        c.run("UPDATE tblLedger SET AccountGroupID = 1024 WHERE AccountGroupID = 24");
    }
    if (db.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroupID = 24").toInt() == 0) {
        const QVariant other = db.scalar("SELECT MIN(AccountGroupID) FROM tblAccountGroup "
                                         "WHERE AccountGroup = 'Capital'");
        if (!other.isNull()) {
            c.run("UPDATE tblLedger SET AccountGroupID = 24 WHERE AccountGroupID = ?", {other});
            c.run("UPDATE tblAccountGroup SET AccountGroupID = 24, Nature = 'Capital' WHERE AccountGroupID = ?",
                  {other});
        }
    }
    c.run("UPDATE tblLedger SET AccountGroupID = 24, GroupName = 'Capital' "
          "WHERE LID >= 102 AND (UPPER(LName) LIKE '%CAPITAL%' OR UPPER(LName) LIKE '%DRAWINGS%') "
          "AND (AccountGroupID IS DISTINCT FROM 24 OR GroupName IS DISTINCT FROM 'Capital')");
    // Every ledger carries its group's name.
    c.run("UPDATE tblLedger SET GroupName = (SELECT g.AccountGroup FROM tblAccountGroup g "
          "WHERE g.AccountGroupID = tblLedger.AccountGroupID) "
          "WHERE AccountGroupID > 0 AND EXISTS (SELECT 1 FROM tblAccountGroup g "
          "WHERE g.AccountGroupID = tblLedger.AccountGroupID AND g.AccountGroup IS DISTINCT FROM tblLedger.GroupName)");

    return c.rows();
}

} // namespace schema::detail
