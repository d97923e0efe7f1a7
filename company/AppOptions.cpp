/*
 * Reads and writes the application settings table, converts print margins, and runs the bulk
 * changes of the item master and the clearing of old backup files. keys() is the shared table:
 * load() walks it to fill in defaults and apply() walks it to decide what to write, so a setting
 * left out of it is neither loaded nor stored. The map from load() serves apply() as the baseline
 * for the edited values. The functions that write to the database open their own transaction and
 * commit last, after the log line.
 */
#include "company/AppOptions.h"

#include "core/Numbers.h"
#include "core/backup/Backup.h"
#include "core/mdlMain.h"

#include <QDir>
#include <algorithm>
#include <QRegularExpression>

namespace company::options {

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// Entries without a third value keep serverOnly false. The spelling here is also the map key in
// load() and the KeyName in apply().
const std::vector<Key>& keys()
{
    static const std::vector<Key> k = {
        {"intBackupInterval", "0", true},
        {"StrBackupString", backup::defaultBackupFolder(), true},
        {"INTITEMCHARLENGTH", "43"},
        {"BLNTAXONFREE", "1"},
        {"BLNAUTOTAXMODE", "0"},
        {"BLNShowbalanceInSales", "0"},
        {"SALESPREFIX", ""},
        {"PETTYSALESPREFIX", ""},
        {"SALESCASHPREFIX", ""},
        {"SALESCREDITPREFIX", ""},
        {"DBLRoundOffBlock", "0.5"},
        {"DBLRoundOffMode", "1"},
        {"BLNLOADONSTARTUP", "0"},
        {"ItemDiscount", "0"},
        {"MfgDate", "0"},
        {"ShowRates", "0"},
        {"Estimate", "0"},
        {"BLNRECEIPTNOTES", "0"},
        {"Order", "0"},
        {"BLNEDITSALERATE", "0"},
        {"BLNAUTOBACKUP", "0"},
        {"ASTPCent", "0"},
        {"BLNAUTOSRATE", "1"},
        {"BLNAUTOSRATEPERCENTAGE", "0"},
        {"INTREPORT_LEFT", "100"},
        {"INTREPORT_RIGHT", "100"},
        {"INTREPORT_TOP", "100"},
        {"INTREPORT_BOTTOM", "100"},
        {"BLNSHOWCOMPANYADDRESS", "1"},
        {"BLNSHOWCOMPANYNAME", "1"},
        {"INTIMPLEMENTINGSTATECODE", "32"},
        {"NOKAMT", "2"},
        {"NOKINWORDS", "0"},
        {"MAJORCURRENCY", "Rupees"},
        {"MINORCURRENCY", "Paise"},
        {"REPORTLOGOPATH", ""},
        {"BLNArabCurrency", "0"},
        {"BLNPRICELIST", "0"},
        {"NOKQTY", "2"},
        {"EXPIREDONSTARTUP", "1"},
    };
    return k;
}

// Names are upper-cased on both sides, so a row stored as "salesprefix" still answers for
// SALESPREFIX. Rows whose name is not in keys() are dropped.
QMap<QString, QString> load(const db::Database& db)
{
    QMap<QString, QString> stored;
    for (const db::Row& r : db.rows("SELECT KeyName, ValueName FROM tblAppSettings"))
        stored[db::toText(r[0]).toUpper()] = db::toText(r[1]);
    QMap<QString, QString> out;
    for (const Key& k : keys()) {
        const QString v = stored.value(k.key.toUpper());
        // An empty stored value counts as missing: NOKAMT stored as "" comes out as "2", while a
        // stored "0" stays "0".
        out[k.key] = v.isEmpty() ? k.programDefault : v;
    }
    return out;
}

QStringList apply(const db::Database& db, const QMap<QString, QString>& shown, const QMap<QString, QString>& loaded,
                  bool server)
{
    QStringList written;
    db::Transaction tx(db);
    for (const Key& k : keys()) {
        if (k.serverOnly && !server)
            continue;
        // A key absent from `shown` is left alone, not cleared. The loaded value may be a default,
        // so an untouched default gets no row: NOKQTY loaded as "2" and still "2" is skipped.
        if (!shown.contains(k.key) || shown.value(k.key) == loaded.value(k.key))
            continue;
        const QString value = shown.value(k.key);
        // The row count of the update tells whether the key has a row yet; zero leads to the
        // insert.
        if (db.execAffected("UPDATE tblAppSettings SET ValueName = ? WHERE KeyName = ?", {value, k.key}) == 0)
            db.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)", {k.key, value});
        written << k.key;
    }
    if (!written.isEmpty())
        mdlMain::WriteUserLog("Application settings changed: " + written.join(", "));
    tx.commit();
    return written;
}

// Zero, negative or non-numeric text is returned as it was stored. A stored 1845 shows as 1.00 and
// the default 100 as 0.05.
QString marginShown(const QString& stored)
{
    const double v = Numbers::Val(stored);
    return v > 0 ? Numbers::Format(v / 1845.0, "#0.00") : stored;
}

// Rounds to a whole number because the stored unit has no fraction: 0.5 typed gives 922.5 and is
// stored as "923".
QString marginStored(const QString& typed)
{
    return QString::number(Numbers::RoundHalfUp(Numbers::Val(typed) * 1845.0, 0), 'f', 0);
}

const std::vector<Interval>& intervals()
{
    static const std::vector<Interval> list = {{"<None>", 0},      {"Daily", 1},         {"TwoDaysBlock", 2},
                                               {"FourDaysBlock", 4}, {"SevenDaysBlock", 7}, {"FifteenDays", 15}};
    return list;
}

// The statements take no parameters and run as written. The rate statements have no WHERE and
// reach the whole item master; the AddTax ones touch just the rows with BLNMedicine = 1.
const std::vector<BulkUpdate>& bulkUpdates()
{
    static const std::vector<BulkUpdate> list = {
        {"cmdChangeInclusiveSales", "Change To Sales Inclusive",
         "Are you sure you want to update all items to Inclusive of Tax",
         "UPDATE tblItemMaster SET RateInclusive = 1"},
        {"cmdChangeExclusiveSales", "Change To Sales Exclusive",
         "Are you sure you want to update all items to Exclusive of Tax",
         "UPDATE tblItemMaster SET RateInclusive = 0"},
        {"cmdChangeInclusivePurchase", "Change To Purchase Inclusive",
         "Are you sure you want to update all items to Inclusive of Tax",
         "UPDATE tblItemMaster SET RateInclusivePurchase = 1"},
        {"cmdChangeExclusivePurchase", "Change To Purchase Exclusive",
         "Are you sure you want to update all items to Exclusive of Tax",
         "UPDATE tblItemMaster SET RateInclusivePurchase = 0"},
        {"cmdAddTaxTovalueSales", "Sales AddTaxtoValue (ON)",
         "Are you sure you want to update all items to AddTaxToValueSales=1",
         "UPDATE tblItemMaster SET AddTaxToValueSales = 1 WHERE BLNMedicine = 1"},
        {"cmdAddTaxTovalueSalesOff", "Sales AddTaxtoValue (OFF)",
         "Are you sure you want to update all items to AddTaxToValueSales=0",
         "UPDATE tblItemMaster SET AddTaxToValueSales = 0 WHERE BLNMedicine = 1"},
        {"cmdAddTaxTovaluePurchase", "Purchase AddTaxtoValue (ON)",
         "Are you sure you want to update all items to AddTaxToValue=1",
         "UPDATE tblItemMaster SET AddTaxToValue = 1 WHERE BLNMedicine = 1"},
        {"cmdAddTaxTovaluePurchaseOff", "Purchase AddTaxtoValue (OFF)",
         "Are you sure you want to update all items to AddTaxToValue=0",
         "UPDATE tblItemMaster SET AddTaxToValue = 0 WHERE BLNMedicine = 1"},
    };
    return list;
}

int runBulkUpdate(const db::Database& db, const BulkUpdate& u)
{
    db::Transaction tx(db);
    const int n = db.execAffected(QString::fromLatin1(u.sql));
    mdlMain::WriteUserLog(QString::fromLatin1(u.caption) + ": " + QString::number(n) + " items");
    tx.commit();
    return n;
}

// Each percentage has its own column and its own old and new value, so one item can count in
// several results: at both the old VAT and the old CST it adds one to n[0] and n[1]. The order of
// the calls fixes the order of the counts for the log and the caller.
std::vector<int> changeTaxes(const db::Database& db, const TaxChange& c)
{
    db::Transaction tx(db);
    std::vector<int> n;
    n.push_back(db.execAffected("UPDATE tblItemMaster SET GstPer = ? WHERE GstPer = ?", {c.newVat, c.oldVat}));
    n.push_back(db.execAffected("UPDATE tblItemMaster SET cstPer = ? WHERE cstPer = ?", {c.newCst, c.oldCst}));
    n.push_back(db.execAffected("UPDATE tblItemMaster SET pstPer = ? WHERE pstPer = ?", {c.newPst, c.oldPst}));
    mdlMain::WriteUserLog(QStringLiteral("Item tax percentages changed (%1, %2, %3 items)").arg(n[0]).arg(n[1]).arg(n[2]));
    tx.commit();
    return n;
}

QStringList purgeBackups(const QString& folder)
{
    // The code part may itself hold underscores: MY_SHOP followed by a stamp is grouped under
    // MY_SHOP, since the last two digit groups must form the stamp.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_]+)_(\\d{8}_\\d{6})\\.bak$"));
    QDir dir(folder);
    QMap<QString, QStringList> byCompany;   // code -> files, oldest first
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = re.match(f);
        // Digits alone are not enough. A stamp with month 13 fits the pattern but fails the date
        // parse, and that file is left alone.
        if (!m.hasMatch() || !QDateTime::fromString(m.captured(2), "yyyyMMdd_HHmmss").isValid())
            continue;
        byCompany[m.captured(1)] << f;
    }
    QStringList deleted;
    for (auto it = byCompany.begin(); it != byCompany.end(); ++it) {
        QStringList files = it.value();
        std::sort(files.begin(), files.end());   // the stamp sorts as text
        // A group comes into being with its first file, so there is always an entry to take off. A
        // company with a single backup is left with an empty list and loses nothing.
        files.removeLast();                      // the newest stays
        // A file that cannot be removed is left out of the result and the loop goes on with the
        // next.
        for (const QString& f : files)
            if (dir.remove(f))
                deleted << f;
    }
    return deleted;
}

} // namespace company::options
