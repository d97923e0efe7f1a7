#pragma once
// Fixture of the roll-over tests: the company of the year 2024-25 listed in a
// startup database of its own, and every company a roll-over made dropped
// with that database at the end.

#include "CompanyFixture.h"

#include "core/provision/Provision.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"

class YearEndTestBase : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        startupName = testsupport::uniqueDbName("vks");
        server->drop(startupName);
        server->create(startupName);
        startup = server->open(startupName);
        schema::buildStartupSchema(startup);
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                     "ACTIVE) VALUES (11, ?, 'Shop', 'Varnok36', 6, '1')",
                     {dbName});
        mdlConnection::databaseNames().startup = startupName;
        db.exec("DELETE FROM tblCompanyMaster");
        db.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyName, CompanyCode, FyStartDate, FyEndDate) "
                "VALUES (1, 'Shop', ?, ?, ?)",
                {dbName, QDate(2024, 4, 1), QDate(2025, 3, 31)});
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            startup.close();
            for (const QString& n : made + QStringList{startupName})
                try {
                    server->drop(n);
                } catch (...) {
                }
            mdlConnection::databaseNames() = provision::DatabaseNames{};
        }
        CompanyTest::TearDown();
    }

    // Every table's rows but the company settings, where a finished roll-over
    // marks the old company with the newer one's name.
    QMap<QString, qint64> booksCounts()
    {
        QMap<QString, qint64> m = tableCounts();
        m.remove("tblappsettings");
        return m;
    }

    QString startupName;
    QStringList made;   // the companies roll-overs made, dropped at the end
    db::Database startup;
};
