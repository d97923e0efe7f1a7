#pragma once
// The login state and the settings cache: one record for the whole process,
// filled by the login and read by every window.

#include "core/db/Database.h"
#include <QDate>
#include <QString>
#include <functional>

struct LoginState {
    QString gTitle;                 // application title, title of message boxes
    QString gServerName;            // server setting as read at login
    QString gSystemName;            // qualifies per-system settings
    bool gBlnServer = false;        // server install
    db::Database gStartupConnection;
    QString gCompanyDb;             // company database name (company code)
    db::Database gAdoConnection;    // the company database connection
    QString gApp;                   // registry application name (= gCompanyDb once connected)
    QString gConnectionString;      // connection description without provider
    QString gUserName;
    QString gAccessLevel;
    bool gBlnAdmin = false;
    QDate gAppDate;                 // working date
    QDate gFyStartDate, gFyEndDate;
    QString gCompanyName;
    QString gCompanyAddress;
    QString gFocusColor, gFormColor;
};

struct SettingsCache {
    bool gBlnLoadOnStartup = false;
    bool gBlnTaxEnabled = false;
    double gAstPercent = 0;
    QString gQtyFormat = "#0.00";
    QString gAmtFormat = "#0.00";
    bool gBlnAmountInWords = false;
    QString gMajorCurrency;
    QString gMinorCurrency;
    bool gBlnMfgDate = false;
    bool gBlnEditSaleRate = false;
    bool gBlnArabCurrency = false;
    bool gBlnPriceList = false;
    bool gBlnExpiredOnStartup = false;
    int gStateCode = 0;
    QString gMyGstin;
    QString gMyEcommerceGstin;
    int gItemNameLength = 0;
};

LoginState& gLogin();
SettingsCache& gSettings();
// Resets both records to their empty state (a fresh process, or a test).
void resetGlobals();

// Shorthand for the company connection.
inline db::Database& companyDb() { return gLogin().gAdoConnection; }
