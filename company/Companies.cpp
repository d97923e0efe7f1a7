/*
 * Loads and saves the company record, keeps its copies in the registry and the login state in
 * step, and creates new company databases. saveEdit() writes to the open company's database alone;
 * mirror() and renameListed() carry the same change to the running program and the startup list,
 * and need the record that was saved. NewCompany() works across two databases: it fills the copied
 * one first and lists it in the startup database last, undoing the copy when a later step fails
 * with a database error.
 */
#include "company/Companies.h"
#include "core/db/DbTexts.h"
#include "core/schema/Seeds.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/DatabaseServer.h"
#include "core/mdlMain.h"
#include "core/shell/LoginLogic.h"
#include "core/ui/Registry.h"

namespace company::companies {

// The fields are read by position, so the select list and the indexes must change together. Some
// columns hold something other than their name says: Email_id carries the licence, cst the
// e-commerce GSTIN and kgst the GSTIN; saveEdit() writes them back the same way.
std::optional<Record> load(const db::Database& db)
{
    const auto rows = db.rows("SELECT CompanyId, CompanyName, Address, City, StateOrProvince, PostalCode, Country, "
                              "PhoneNumber, FaxNumber, Email_id, cst, kgst, CompanyCode, FyStartDate, FyEndDate, "
                              "StateID FROM tblCompanyMaster LIMIT 1");
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows[0];
    Record c;
    c.id = db::toInt(r[0]);
    c.name = db::toText(r[1]);
    c.address = db::toText(r[2]);
    c.city = db::toText(r[3]);
    c.state = db::toText(r[4]);
    c.pin = db::toText(r[5]);
    c.country = db::toText(r[6]);
    c.phone = db::toText(r[7]);
    c.fax = db::toText(r[8]);
    c.licence = db::toText(r[9]);
    c.ecomGstin = db::toText(r[10]);
    c.gstin = db::toText(r[11]);
    c.code = db::toText(r[12]);
    c.fyStart = db::toDate(r[13]);
    c.fyEnd = db::toDate(r[14]);
    c.stateId = db::toInt(r[15]);
    return c;
}

// Opening entries are left out because saveEdit() dates them one day before the year's start;
// counted in, they would make the earliest date fall before the year itself.
QDate GetLeastStartDate(const db::Database& db)
{
    const QDate v = db::toDate(db.scalar("SELECT MIN(TrDate) FROM tblVoucher WHERE TrType <> 'Opening'"));
    const QDate s = db::toDate(db.scalar("SELECT MIN(VchDate) FROM tblStockHistory "
                                         "WHERE VchType NOT IN ('Opening', 'OpeningStock', 'Opening Stock')"));
    // An invalid QDate sorts before every valid one, so qMin alone would return the invalid date
    // when just one of the tables has documents.
    if (!v.isValid())
        return s;
    if (!s.isValid())
        return v;
    return qMin(v, s);
}

QString dateOrderText() { return QStringLiteral("Correct the date"); }
QString noCodeText() { return QStringLiteral("Enter company code"); }
QString noNameText() { return QStringLiteral("Enter company name"); }
QString requiredText() { return QStringLiteral("Required Fileds are not filled properly"); }
QString codeExistsText() { return QStringLiteral("This company code already exists, give another code."); }
QString failedText() { return QStringLiteral("Failed, Try again"); }
QString tooLateText(const QDate& least)
{
    return QStringLiteral("The financial year cannot start after %1, the date of the earliest document.")
        .arg(Dates::shortDate(least));
}

// The checks that need no database come first, and the first one that fails decides the message.
// The start must lie strictly before the end, so equal dates are refused.
QString saveEdit(const db::Database& db, const Record& r)
{
    if (!r.fyStart.isValid() || !r.fyEnd.isValid() || r.fyStart >= r.fyEnd)
        return dateOrderText();
    if (r.name.trimmed().isEmpty())
        return noNameText();
    if (r.stateId <= 0 || r.state.trimmed().isEmpty())
        return requiredText();
    db::Transaction tx(db);
    const QDate least = GetLeastStartDate(db);
    // A start on the very day of the earliest document is accepted; one day later is refused. With
    // no documents `least` is invalid and any start passes.
    if (least.isValid() && r.fyStart > least)
        return tooLateText(least);
    // The record is replaced as a whole, which leaves exactly one row whatever was there before.
    // The id and code come from `r`, so it should start from load(); a column missing from the
    // insert list would lose its value.
    db.exec("DELETE FROM tblCompanyMaster");
    db.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyName, Address, City, StateOrProvince, PostalCode, "
            "Country, PhoneNumber, FaxNumber, Type, Email_id, cst, kgst, CompanyCode, FyStartDate, FyEndDate, "
            "StateID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?)",
            {r.id, r.name.trimmed(), r.address, r.city, r.state, r.pin, r.country, r.phone, r.fax, r.licence,
             r.ecomGstin, r.gstin, r.code, r.fyStart, r.fyEnd, r.stateId});
    // The counter customer buys where the shop is.
    schema::detail::seedGeneralCustomerState(db, r.stateId);
    // A year starting on 1 April puts the opening entries on 31 March, just outside the year.
    const QDate opening = r.fyStart.addDays(-1);
    db.exec("UPDATE tblVoucher SET TrDate = ? WHERE TrType = 'Opening'", {opening});
    db.exec("UPDATE tblStockHistory SET VchDate = ? WHERE VchType IN ('Opening', 'OpeningStock', 'Opening Stock')",
            {opening});
    mdlMain::WriteUserLog("Company Settings changed");
    tx.commit();
    return {};
}

// The GSTIN and the e-commerce GSTIN are each written under two names, MYGSTIN with KGST and
// MYECOMMERCEGSTIN with CST, and both must be kept equal.
void mirror(const QString& app, const Record& r)
{
    const struct {
        const char* key;
        QString value;
    } keys[] = {{"CID", QString::number(r.id)}, {"CN", r.name.trimmed()}, {"ADD", r.address},
                {"MYGSTIN", r.gstin},           {"MYECOMMERCEGSTIN", r.ecomGstin},
                {"CITY", r.city},               {"STATE", r.state},
                {"INTIMPLEMENTINGSTATECODE", QString::number(r.stateId)},
                {"PIN", r.pin},                 {"CON", r.country},
                {"PH", r.phone},                {"FAX", r.fax},
                {"LICENCENO", r.licence},       {"KGST", r.gstin},
                {"CST", r.ecomGstin}};
    for (const auto& k : keys)
        ui::Registry::set(app, "Settings", QString::fromLatin1(k.key), k.value);
    LoginState& g = gLogin();
    g.gCompanyName = r.name.trimmed();
    // companyAddress() is handed the application name and not the record, so it stays after the
    // loop that writes the address under that name.
    g.gCompanyAddress = shell::LoginLogic::companyAddress(app);
    g.gFyStartDate = r.fyStart;
    g.gFyEndDate = r.fyEnd;
    gSettings().gMyGstin = r.gstin;
    gSettings().gMyEcommerceGstin = r.ecomGstin;
}

// The name is trimmed as in saveEdit(), so the list and the record agree. A code that is not
// listed changes no row.
void renameListed(const db::Database& startup, const QString& code, const QString& name)
{
    startup.exec("UPDATE tblCompany SET CompanyName = ? WHERE CompanyCode = ?", {name.trimmed(), code});
}

NewResult NewCompany(const db::Database& startup, const QString& modelDb, const QString& codeTyped,
                     const QString& nameTyped, const QDate& fyStart, const QDate& fyEnd)
{
    NewResult res;
    QString code = codeTyped;
    // Spaces inside the code go too, and the rest is upper-cased before any check: "ab 12" is
    // tested, created and listed as AB12.
    code.remove(QLatin1Char(' '));
    code = code.toUpper();
    const QString name = nameTyped.trimmed();
    if (code.isEmpty()) {
        res.message = noCodeText();
        return res;
    }
    if (name.isEmpty()) {
        res.message = noNameText();
        return res;
    }
    if (!fyStart.isValid() || !fyEnd.isValid() || fyStart >= fyEnd) {
        res.message = dateOrderText();
        return res;
    }
    // A code such as 12AB is refused because its leading number is above zero.
    if (!db::isValidCompanyCode(code) || Numbers::Val(code) > 0) {
        res.message = db::companyCodeError(code);
        return res;
    }
    const db::DatabaseServer server(startup.server());
    // Both places are asked, since a database can exist on the server without being listed. The
    // drop after a failure relies on this: the code named no database before the copy was made.
    if (startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {code}).toInt() > 0 ||
        server.exists(code)) {
        res.message = codeExistsText();
        return res;
    }
    if (startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyName = ?", {name}).toInt() > 0) {
        res.message = QStringLiteral("A company named %1 is listed already. Please give another name.").arg(name);
        return res;
    }
    try {
        server.copy(modelDb, code);
    } catch (const db::DbError& e) {
        res.message = failedText() + "\n" + db::plainFailureText(e.text(), e.nativeCode());
        return res;
    }
    try {
        {
            // The connection lives in its own block, so it is gone before the startup row is
            // written and also before the drop below when an exception leaves the block.
            db::Database nd = server.open(code);
            db::Transaction tx(nd);
            // A model without a company record gets a bare one, because the update that follows
            // needs a row to change.
            if (nd.scalar("SELECT COUNT(*) FROM tblCompanyMaster").toInt() == 0)
                nd.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyCode) VALUES (1, ?)", {code});
            // The record's name is built from the code, two spaces and the start date; the typed
            // name goes into the startup row.
            nd.exec("UPDATE tblCompanyMaster SET CompanyName = ?, CompanyCode = ?, FyStartDate = ?, FyEndDate = ?",
                    {code + "  " + Dates::shortDate(fyStart), code, fyStart, fyEnd});
            schema::detail::seedSalesPrefixes(nd);
            tx.commit();
            nd.close();
        }
        db::Transaction tx(startup);
        // MAX over an empty list is NULL and the first company then gets id 2; with 7 as the
        // highest id the new one gets 8.
        const QVariant max = startup.scalar("SELECT MAX(CompanyID) FROM tblCompany");
        res.id = max.isValid() && !max.isNull() ? db::toInt(max) + 1 : 2;
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                     "ACTIVE, clientID, FyStartDate, FyEndDate) VALUES (?, ?, ?, 'Varnok36', 6, '1', 'DEFAULT', ?, ?)",
                     {res.id, code, name, fyStart, fyEnd});
        tx.commit();
    } catch (const db::DbError& e) {
        // An error from the drop is swallowed so that the message still reports the failure that
        // led here.
        try {
            server.drop(code);
        } catch (...) {
        }
        res.message = failedText() + "\n" + db::plainFailureText(e.text(), e.nativeCode());
        // The id may already be set when the insert or the commit fails, so it is cleared with the
        // refusal.
        res.id = 0;
        return res;
    }
    res.ok = true;
    res.database = code;
    return res;
}

} // namespace company::companies
