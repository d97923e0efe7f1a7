#include "core/schema/Seeds.h"
#include "core/shell/PasswordHash.h"

namespace schema {

namespace {

QVariant textOrNull(const char* s) {
    return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>());
}
QVariant nullDouble() { return QVariant(QMetaType::fromType<double>()); }

} // namespace

const std::vector<SeedState>& seedStates() {
    // The GST state codes: 25 stays for bills made before its merger into 26,
    // 28 for Andhra Pradesh before its division; 96 and 97 are the places of
    // supply outside the states.
    static const std::vector<SeedState> states = {
        {1, "Jammu and Kashmir", "STATE"},    {2, "Himachal Pradesh", "STATE"},
        {3, "Punjab", "STATE"},              {4, "Chandigarh", "UT"},
        {5, "Uttarakhand", "STATE"},         {6, "Haryana", "STATE"},
        {7, "Delhi", "UT"},                  {8, "Rajasthan", "STATE"},
        {9, "Uttar Pradesh", "STATE"},       {10, "Bihar", "STATE"},
        {11, "Sikkim", "STATE"},             {12, "Arunachal Pradesh", "STATE"},
        {13, "Nagaland", "STATE"},           {14, "Manipur", "STATE"},
        {15, "Mizoram", "STATE"},            {16, "Tripura", "STATE"},
        {17, "Meghalaya", "STATE"},          {18, "Assam", "STATE"},
        {19, "West Bengal", "STATE"},        {20, "Jharkhand", "STATE"},
        {21, "Odisha", "STATE"},             {22, "Chhattisgarh", "STATE"},
        {23, "Madhya Pradesh", "STATE"},     {24, "Gujarat", "STATE"},
        {25, "Daman and Diu", "UT"},         {26, "Dadra and Nagar Haveli and Daman and Diu", "UT"},
        {27, "Maharashtra", "STATE"},        {28, "Andhra Pradesh (Before Division)", "STATE"},
        {29, "Karnataka", "STATE"},          {30, "Goa", "STATE"},
        {31, "Lakshadweep", "UT"},           {32, "Kerala", "STATE"},
        {33, "Tamil Nadu", "STATE"},         {34, "Puducherry", "UT"},
        {35, "Andaman and Nicobar Islands", "UT"}, {36, "Telangana", "STATE"},
        {37, "Andhra Pradesh", "STATE"},     {38, "Ladakh", "UT"},
        {96, "Foreign Country", "OTHER"},    {97, "Other Territory", "OTHER"},
    };
    return states;
}

const std::vector<SeedGroup>& seedAccountGroups() {
    // Group 3's name keeps its historical spelling; its nature is spelt right.
    static const std::vector<SeedGroup> groups = {
        {19, "STUDENT", "Current Asset"},
        {20, "EMPLOYEE", "InDirect Expense"},
        {15, "TAX COLLECTED", "Current Liability"},
        {16, "BANK", "Current Asset"},
        {17, "CASH", "Current Asset"},
        {2, "Current Asset", "Current Asset"},
        {3, "Current Liablity", "Current Liability"},
        {6, "Direct Expense", "Direct Expense"},
        {7, "Direct Income", "Direct Income"},
        {8, "Fixed Asset", "Fixed Asset"},
        {9, "InDirect Expense", "InDirect Expense"},
        {1, "InDirect Income", "InDirect Income"},
        {5, "LongTerm Liability", "LongTerm Liability"},
        {10, "CUSTOMER", "Current Asset"},
        {11, "SUPPLIER", "Current Liability"},
        {12, "Purchase", "Direct Expense"},
        {14, "SERVICE", "Direct Income"},
        {13, "Sales", "Direct Income"},
        {24, "Capital", "Capital"},
    };
    return groups;
}

const std::vector<SeedLedger>& seedLedgers() {
    static const std::vector<SeedLedger> ledgers = {
        {12, "DISC RECEIVED", "DISC RECEIVED", "InDirect Income", "Cr", true, nullptr, "", "0", 1},
        {23, "OTHER EXPENSES", "OTHER EXPENSES", "InDirect Expense", "Cr", true, nullptr, "", "0", 9},
        {2, "PURCHASE", "PURCHASE", "Purchase", "Dr", true, nullptr, "", "0", 12},
        {7, "PURCHASE RETURN", "PURCHASE RETURN", "Purchase", "Cr", true, nullptr, "", "0", 12},
        {13, "SERVICE", "SERVICE", "SERVICE", "CR", true, "", "", "0", 14},
        {24, "CAPITAL", "CAPITAL", "CAPITAL", "Cr", true, nullptr, "", "0", 24},
        {0, "OPENING BALANCE", "OPENING BALANCE", nullptr, nullptr, true, "NONE", nullptr, nullptr, 0},
        {30, "PROFIT & LOSS ACCOUNT", "P & L ACCOUNT", "LongTerm Liability", "Cr", true, "NONE",
         nullptr, nullptr, 5},
        {101, "<General Supplier>  [Cr]", "<GEN SUPP>", "SUPPLIER", "Cr", true, nullptr, "", "0", 11},
        {14, "SERVICE TAX", "SERVICE TAX", "SERVICE", "CR", true, "", "", "0", 14},
        {15, "CESS - SERVICE TAX", "CESS - SERVICE TAX", "SERVICE", "CR", true, "", "", "0", 14},
        {35, "VAT COLLECTED", "VAT COLLECTED", "TAX COLLECTED", "Cr", false, nullptr, nullptr, nullptr, 15},
        {36, "CST COLLECTED", "CST COLLECTED", "Sales", "Cr", false, nullptr, nullptr, nullptr, 13},
        {37, "CST PAID", "CST PAID", "Purchase", "Dr", false, nullptr, nullptr, nullptr, 12},
        {38, "VAT PAID", "VAT PAID", "TAX COLLECTED", "Cr", false, nullptr, nullptr, nullptr, 15},
        {39, "KGST PAID", "KGST PAID", "Purchase", "Dr", false, nullptr, nullptr, nullptr, 12},
        {40, "KGST COLLECTED", "KGST COLLECTED", "Sales", "Cr", false, nullptr, nullptr, nullptr, 13},
        {41, "FREIGHT & COOLY", "FREIGHT & COOLY", "Direct Expense", "Dr", false, nullptr, nullptr, nullptr, 6},
        {22, "OTHER INCOME", "OTHER INCOME", "InDirect Income", "Cr", false, nullptr, nullptr, nullptr, 1},
        {42, "COMMISSION SALES", "COMMISSION SALES", "Sales", "Dr", false, nullptr, nullptr, nullptr, 13},
        {4, "BANK", "BANK", "BANK", "Dr", true, nullptr, "", "0", 16},
        {3, "CASH", "CASH", "CASH", "Dr", true, nullptr, "", "0", 17},
        {6, "SALES RETURN", "SALES RETURN", "Sales", "Dr", true, nullptr, "", "0", 13},
        {1, "Sales", "Sales", "Sales", "Cr", true, nullptr, "", "0", 13},
        {100, "<GENERAL CUSTOMER>", "<GEN CUST>", "CUSTOMER", "Dr", true, nullptr, "", "0", 10},
    };
    return ledgers;
}

const QStringList& administrationNodes() {
    static const QStringList nodes = {"Create Company", "Delete Company", "Company Settings", "Application Settings",
                                      "End of Year",    "User Group",     "User",             "User Groups",
                                      "Clear All Data", "Safe Recovery",  "AdminConsole",     "Command Window"};
    return nodes;
}

QString salesGroupAccess() {
    const QChar mark(0x00DC);
    return QString(mark) + administrationNodes().join(mark) + mark + mark;
}

QString defaultAdminPassword() { return QStringLiteral("quort"); }

QString seedGroupName(int id) {
    for (const SeedGroup& g : seedAccountGroups())
        if (g.id == id) return QString::fromUtf8(g.name);
    return {};
}

namespace detail {

const char* seedVersion() { return "seeds-5"; }

int seedStatesRows(const db::Database& db) {
    int n = 0;
    for (const SeedState& s : seedStates())
        n += db.execAffected(
            "INSERT INTO tblStates (StateId, StateCode, State, StateType) VALUES (?, ?, ?, ?) "
            "ON CONFLICT DO NOTHING",
            {s.id, QString("%1").arg(s.id, 2, 10, QChar('0')), QString::fromUtf8(s.name),
             QString::fromUtf8(s.type)});
    // Names older lists gave these codes; a name the user chose stays.
    struct Renamed { int id; const char* old; };
    for (const Renamed& r : {Renamed{21, "Orissa"}, Renamed{26, "Dadra and Nagar Haveli"},
                             Renamed{28, "Andhra Pradesh"}}) {
        for (const SeedState& s : seedStates())
            if (s.id == r.id)
                n += db.execAffected("UPDATE tblStates SET State = ? WHERE StateId = ? AND State = ?",
                                     {QString::fromUtf8(s.name), r.id, QString::fromUtf8(r.old)});
    }
    // State 0 ("Other") is no GST state: it goes unless something still names it.
    n += db.execAffected(
        "DELETE FROM tblStates WHERE StateId = 0 "
        "AND NOT EXISTS (SELECT 1 FROM tblLedger WHERE StateID = 0) "
        "AND NOT EXISTS (SELECT 1 FROM tblSales WHERE StateID = 0) "
        "AND NOT EXISTS (SELECT 1 FROM tblPurchase WHERE StateID = 0) "
        "AND NOT EXISTS (SELECT 1 FROM tblStockJournal WHERE StateID = 0) "
        "AND NOT EXISTS (SELECT 1 FROM tblNotes WHERE StateID = 0) "
        "AND NOT EXISTS (SELECT 1 FROM tblCompanyMaster WHERE StateID = 0)");
    return n;
}

int seedSalesPrefixes(const db::Database& db) {
    // Bills of every kind but estimates go into GSTR-1, where one number may
    // stand once a year: each kind numbers in a series of its own.
    int n = 0;
    struct P { const char* key; const char* prefix; };
    for (const P& p : {P{"SALESCASHPREFIX", "SC/"}, P{"SALESCREDITPREFIX", "CR/"}, P{"PETTYSALESPREFIX", "PS/"}}) {
        const QString key = QString::fromLatin1(p.key), prefix = QString::fromLatin1(p.prefix);
        n += db.execAffected("UPDATE tblAppSettings SET ValueName = ? WHERE KeyName = ? "
                             "AND (ValueName IS NULL OR ValueName = '')", {prefix, key});
        if (db.scalar("SELECT COUNT(*) FROM tblAppSettings WHERE KeyName = ?", {key}).toInt() == 0)
            n += db.execAffected("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)", {key, prefix});
    }
    return n;
}

int seedBillStates(const db::Database& db, int companyState) {
    // Bills an older version stored without a state of the list (state 0
    // "Other", or none): where their tax was charged as CGST and SGST, or no
    // line carries IGST, the supply was made in the company's own state. An
    // IGST bill takes its party's state when that is another state of the list.
    // Exports and imports keep theirs: they are no supplies within India.
    if (companyState <= 0) return 0;
    struct Doc { const char* head; const char* id; const char* lines; const char* lineId; const char* ledger; };
    int n = 0;
    for (const Doc& d : {Doc{"tblSales", "InvId", "tblSalesItem", "InvID", "LedgerId"},
                         Doc{"tblStockJournal", "VchID", "tblStockJournalDetail", "VchID", "LedgerID"},
                         Doc{"tblPurchase", "InvId", "tblPurchaseItem", "InvID", "LedgerId"}}) {
        const QString head = QString::fromLatin1(d.head);
        const QString lineOf = QStringLiteral(" FROM %1 x WHERE x.%2 = %3.%4 AND ")
                                   .arg(QString::fromLatin1(d.lines), QString::fromLatin1(d.lineId), head,
                                        QString::fromLatin1(d.id));
        const QString unknown =
            "(" + head + ".StateID IS NULL OR " + head + ".StateID = 0) AND UPPER(COALESCE(" + head +
            ".BillType, '')) NOT LIKE 'EXPORT%' AND UPPER(COALESCE(" + head + ".BillType, '')) NOT LIKE 'IMPORT%'";
        const QString igst = "(COALESCE(x.IGSTTaxAmt, 0) <> 0 OR COALESCE(x.IGSTTaxPer, 0) <> 0)";
        const QString split = "(COALESCE(x.CGSTTaxAmt, 0) <> 0 OR COALESCE(x.SGSTTaxAmt, 0) <> 0 OR "
                              "COALESCE(x.CGSTTaxPer, 0) <> 0 OR COALESCE(x.SGSTTaxPer, 0) <> 0)";
        n += db.execAffected("UPDATE " + head + " SET StateID = ? WHERE " + unknown + " AND (EXISTS (SELECT 1" +
                                 lineOf + split + ") OR NOT EXISTS (SELECT 1" + lineOf + igst + "))",
                             {companyState});
        n += db.execAffected("UPDATE " + head + " SET StateID = (SELECT l.StateID FROM tblLedger l WHERE l.LID = " +
                                 head + "." + QString::fromLatin1(d.ledger) + ") WHERE " + unknown +
                                 " AND EXISTS (SELECT 1 FROM tblLedger l JOIN tblStates st ON st.StateId = l.StateID "
                                 "WHERE l.LID = " + head + "." + QString::fromLatin1(d.ledger) +
                                 " AND l.StateID > 0 AND l.StateID <> ? AND l.StateID < 96)",
                             {companyState});
    }
    // A party in state 0 has no state of the list: the windows then take the
    // company's state for its bills, as for a party without one.
    n += db.execAffected("UPDATE tblLedger SET StateID = NULL WHERE StateID = 0");
    return n;
}

int seedGeneralCustomerState(const db::Database& db, int companyState) {
    // The counter customer buys where the shop is.
    if (companyState <= 0) return 0;
    return db.execAffected("UPDATE tblLedger SET StateID = ? WHERE LID = 100 AND (StateID IS NULL OR StateID = 0)",
                           {companyState});
}

namespace {
// ADMIN with its default password (to be changed at the first login) and SALES
// without one: SALES cannot log in until the administrator gives it a password.
int seedUsers(const db::Database& db) {
    int n = 0;
    struct U { int id; const char* name; bool withPassword; int group; };
    for (const U& u : {U{1, "ADMIN", true, 1}, U{2, "SALES", false, 2}}) {
        const bool present = db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserID = ? OR UserName = ?",
                                       {u.id, QString::fromUtf8(u.name)}).toInt() > 0;
        if (present) continue;
        n += db.execAffected(
            "INSERT INTO tblUserMaster (UserName, UserID, Pwd, GroupID, Status) VALUES (?, ?, ?, ?, 1) "
            "ON CONFLICT DO NOTHING",
            {QString::fromUtf8(u.name), u.id,
             u.withPassword ? PasswordHash::make(defaultAdminPassword()) : QString(), u.group});
    }
    return n;
}
} // namespace

int seedUsersAndGroups(const db::Database& db) {
    int n = 0;
    // The groups the rights rely on come back when missing. The users only go
    // into a database without any user (a new one, or an older one made before
    // there were users): a user the administrator deleted is never created
    // again, nor a password put back.
    if (db.scalar("SELECT COUNT(*) FROM tblUserMaster").toInt() == 0)
        n += seedUsers(db);
    for (const char* g : {"ADMIN", "SALES"}) {
        const bool present = db.scalar("SELECT COUNT(*) FROM tblUserGroupMaster WHERE GroupName = ?",
                                       {QString::fromUtf8(g)}).toInt() > 0;
        if (present) continue;
        n += db.execAffected("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES (?, ?)",
                             {QString::fromUtf8(g), qstrcmp(g, "SALES") == 0 ? salesGroupAccess() : QString()});
    }
    // The SALES group of an older database denies the administration windows
    // too; whatever else it denies stays.
    const QChar mark(0x00DC);
    for (const db::Row& r : db.rows("SELECT ID, AccessLevel FROM tblUserGroupMaster WHERE GroupName = 'SALES'")) {
        const QString stored = db::toText(r[1]);
        QStringList parts = stored.split(mark, Qt::SkipEmptyParts);
        QStringList upper;
        for (const QString& p : parts) upper << p.trimmed().toUpper();
        bool added = false;
        for (const QString& node : administrationNodes())
            if (!upper.contains(node.toUpper())) {
                parts << node;
                added = true;
            }
        if (!added) continue;
        const QString access = QString(mark) + parts.join(mark) + mark + mark;
        n += db.execAffected("UPDATE tblUserGroupMaster SET AccessLevel = ? WHERE ID = ?", {access, r[0]});
    }
    return n;
}


int seedAccountGroupRows(const db::Database& db) {
    int n = 0;
    for (const SeedGroup& g : seedAccountGroups()) {
        const QString name = QString::fromUtf8(g.name), nature = QString::fromUtf8(g.nature);
        // Inserted when missing; a user group already carrying the name keeps it.
        n += db.execAffected(
            "INSERT INTO tblAccountGroup (AccountGroupID, AccountGroup, Nature) VALUES (?, ?, ?) "
            "ON CONFLICT DO NOTHING",
            {g.id, name, nature});
        if (g.id == 20) continue;   // group 20 is the user's once it exists
        // The system groups keep their name and nature.
        n += db.execAffected(
            "UPDATE tblAccountGroup SET AccountGroup = ?, Nature = ? "
            "WHERE AccountGroupID = ? AND (AccountGroup IS DISTINCT FROM ? OR Nature IS DISTINCT FROM ?) "
            "AND NOT EXISTS (SELECT 1 FROM tblAccountGroup o WHERE o.AccountGroup = ? AND o.AccountGroupID <> ?)",
            {name, nature, g.id, name, nature, name, g.id});
    }
    return n;
}

int seedSystemLedgers(const db::Database& db) {
    int n = 0;
    for (const SeedLedger& l : seedLedgers()) {
        const QString name = QString::fromUtf8(l.name), alias = QString::fromUtf8(l.alias);
        // Ledgers of a seeded group carry that group's name.
        const QVariant groupName = l.accountGroupId > 0 ? QVariant(seedGroupName(l.accountGroupId))
                                                        : textOrNull(l.groupName);
        n += db.execAffected(
            "INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AppearIn, "
            "Address, CreditDays, Phone, Fax, AccountGroupID, RouteID, Area, Notes, TargetAmt, "
            "ActiveLedger, MnfIds) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, NULL, NULL, NULL, NULL, 1, '') "
            "ON CONFLICT DO NOTHING",
            {l.lid, name, alias, groupName, textOrNull(l.type),
             l.opBalanceZero ? QVariant(0.0) : nullDouble(), textOrNull(l.appearIn),
             textOrNull(l.address), textOrNull(l.creditDays), l.accountGroupId});
        // The fields the system finds the ledger by are put back; the user's
        // address, phone, balance, state and notes stay. A user ledger that
        // holds the shown name keeps it.
        n += db.execAffected(
            "UPDATE tblLedger SET LName = ?, LAliasName = ?, GroupName = ?, AccountGroupID = ? "
            "WHERE LID = ? AND (LName IS DISTINCT FROM ? OR LAliasName IS DISTINCT FROM ? "
            "OR GroupName IS DISTINCT FROM ? OR AccountGroupID IS DISTINCT FROM ?) "
            "AND NOT EXISTS (SELECT 1 FROM tblLedger o WHERE o.LAliasName = ? AND o.LID <> ?)",
            {name, alias, groupName, l.accountGroupId, l.lid, name, alias, groupName,
             l.accountGroupId, alias, l.lid});
        if (l.appearIn && QByteArray(l.appearIn) == "NONE")
            n += db.execAffected(
                "UPDATE tblLedger SET AppearIn = 'NONE' WHERE LID = ? AND AppearIn IS DISTINCT FROM 'NONE'",
                {l.lid});
    }
    return n;
}

int seedModelRows(const db::Database& db) {
    return db.execAffected(
        "INSERT INTO tblCategories (CategoryID, Category, Remarks) VALUES (1, '<NONE>', '') "
        "ON CONFLICT DO NOTHING");
}

} // namespace detail
} // namespace schema
