/*
 * Reads and stores the program's settings in two database tables, the registry and text files, and
 * adds helpers for amounts, the user log, connection strings and database errors. Company-wide
 * settings go through onAppSettings, which makes their table when it is missing and tries again.
 * While a LoginSettingsRead lives, company-wide reads on its connection are answered from memory,
 * and writes update both the table and that copy. LoadSettings needs the system and application
 * names in gLogin() first; it copies this system's rows to the registry, then fills gSettings().
 * The read-ahead copy, the menu hook and the pending error are kept in function-local statics.
 */
#include "core/mdlMain.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>
#include <optional>

namespace mdlMain {

namespace {

const QString kAppSettings = QStringLiteral("tblAppSettings");
const QString kSettings = QStringLiteral("tblSettings");

void warn(const QString& text) { ui::msgBox(text, ui::Ok, ui::Icon::Warning); }

// Runs f; inside a caller's transaction it runs under a savepoint, so that a
// failing statement does not spoil the caller's transaction.
template <class F>
auto guarded(const db::Database& d, F&& f) -> decltype(f()) {
    // Outside a transaction there is nothing to protect, so f runs without a savepoint.
    if (!d.inTransaction()) return f();
    db::Transaction sp(d);
    auto r = f();
    sp.commit();
    return r;
}

// True only when the table is known to be absent. A closed connection or a failing check gives
// false, so that onAppSettings reports the first error instead of trying to make a table.
bool appSettingsMissing(const db::Database& d) {
    try {
        return d.isOpen() && !d.dialect().tableExists(d, kAppSettings);
    } catch (const db::DbError&) {
        return false;
    }
}

// Update, else insert, as one step; the table lock keeps two workstations from
// both inserting the same key.
void storeSetting(const db::Database& d, const QString& table, const QString& where,
                  const db::Params& keyParams, const QString& insert, const db::Params& insertParams,
                  const QString& value) {
    db::Transaction t(d);
    d.lockForNewId(table);
    // The value comes first because its placeholder, in the set clause, stands before those of the
    // where clause.
    db::Params p{value};
    p += keyParams;
    // No row changed means that the key is not there yet. The lock taken above is held through
    // both statements, so no other workstation can insert the key between them.
    if (d.execAffected("update " + table + " set ValueName = ? where " + where, p) == 0)
        d.exec(insert, insertParams);
    t.commit();
}

// What a LoginSettingsRead read: the company-wide settings by lower-cased key
// (the key column compares without regard to case) and this system's rows.
struct ReadAhead {
    db::Database connection;
    QString system;
    QHash<QString, QString> company;
    QList<QPair<QString, QString>> systemRows;
};

std::optional<ReadAhead>& readAhead() {
    static std::optional<ReadAhead> r;
    return r;
}

// The read-ahead settings when they are of this connection.
ReadAhead* readAheadFor(const db::Database& d) {
    // Two handles count as the same connection when they share one implementation object; a handle
    // without one never matches. The pointer returned leads into the static slot and must not be
    // kept past the end of the LoginSettingsRead.
    auto& r = readAhead();
    return r && d.impl() && r->connection.impl() == d.impl() ? &*r : nullptr;
}

void writeAppSetting(const db::Database& d, const QString& key, const QString& value) {
    storeSetting(d, kAppSettings, "KeyName = ?", {key},
                 "insert into tblAppSettings (KeyName, ValueName) values (?, ?)", {key, value}, value);
    // Done after the table was written, so a failed store leaves the copy as it was. Without this
    // step a read during the login would still give the old value.
    if (ReadAhead* r = readAheadFor(d)) r->company.insert(key.toLower(), value);
}

QString readAppSetting(const db::Database& d, const QString& key, const QString& def) {
    if (const ReadAhead* r = readAheadFor(d)) {
        // A missing key and a stored empty text look alike here, and both give the default, just
        // as in the database read below.
        const QString v = r->company.value(key.toLower());
        return v.isEmpty() ? def : v;
    }
    const QString v = guarded(d, [&] {
        return db::toText(d.scalar("select ValueName from tblAppSettings where KeyName = ?", {key}));
    });
    return v.isEmpty() ? def : v;
}

std::function<void(bool)>& gstMenuHook() {
    static std::function<void(bool)> hook;
    return hook;
}

// ---------------------------------------------------------------- text files

bool readWhole(const QString& path, QString* content, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    *content = QString::fromUtf8(f.readAll());
    return true;
}

// QSaveFile writes to a temporary file and commit() puts it in place of the old one, so a write
// that fails halfway leaves the previous content whole. The tests run in order: commit() is
// reached only after a successful write.
bool writeWhole(const QString& path, const QString& content, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content.toUtf8()) < 0 || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

QString foldLineBreaks(QString text) {
    return text.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
}

QStringList splitLines(const QString& content) {
    // The pair is tried before the single characters, so "a\r\nb" gives two lines and not three
    // with an empty one between.
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n|\r"));
    return content.split(lineBreak);
}

// One slot, not a queue: a newly set error replaces the one that was waiting.
std::optional<db::DbError>& pendingError() {
    static std::optional<db::DbError> e;
    return e;
}

} // namespace

// ============================================================ settings stores

// Runs `run` on the company settings table; when the table is missing it is
// made and `run` goes again. Any other error is shown and `failed` returned.
template <typename Result, typename Run>
static Result onAppSettings(const db::Database& d, const Result& failed, Run&& run) {
    // `run` may be called twice, so it must build whatever it needs afresh at each call. The
    // second try is the last: an error there is shown even if the table is still missing.
    try {
        return run();
    } catch (const db::DbError& e) {
        if (!appSettingsMissing(d)) {
            warn(e.text());
            return failed;
        }
    }
    // The table is missing: make it, then carry out the read or write on it.
    CreateAppSettings();
    try {
        return run();
    } catch (const db::DbError& e) {
        warn(e.text());
        return failed;
    }
}

QString AppSetting(const QString& keyName, bool blnSave, const QString& value) {
    const db::Database& d = companyDb();
    // `value` has two roles: the text to store when saving, the default when reading. Saving gives
    // an empty string, whether or not it succeeded.
    return onAppSettings(d, QString(), [&]() -> QString {
        if (blnSave) {
            writeAppSetting(d, keyName, value);
            return {};
        }
        return readAppSetting(d, keyName, value);
    });
}

// This system's per-system settings and every company-wide setting, told apart by the first column.
const QString kLoginSettings = QStringLiteral(
    "select 0, KeyName, ValueName from tblSettings where SystemName = ? and ValueName is not null "
    "union all select 1, KeyName, ValueName from tblAppSettings");

void LoginSettingsRead::prepare(const db::Database& company) {
    try {
        // The rows are dropped and an error is ignored. The statement is the one the constructor
        // runs, so a change to its text serves both.
        company.rows(kLoginSettings, {gLogin().gSystemName});
    } catch (const db::DbError&) {
    }
}

LoginSettingsRead::LoginSettingsRead() {
    const db::Database& d = companyDb();
    // Emptied before anything can fail, so that settings of an earlier connection are never left
    // in the slot.
    readAhead().reset();
    if (!d.isOpen()) return;
    ReadAhead r;
    r.connection = d;
    r.system = gLogin().gSystemName;
    try {
        // Guarded because a missing settings table makes the statement fail, and that must not
        // spoil a transaction the caller has open.
        const std::vector<db::Row> rows = guarded(d, [&] {
            return d.rows(kLoginSettings, {r.system});
        });
        for (const db::Row& row : rows) {
            // The first column is 0 for a row of this system and 1 for a company-wide one. Only
            // company keys are lower-cased, as they are looked up by key; the system rows are
            // passed on as they stand.
            if (db::toInt(row[0]) == 0) r.systemRows.append({db::toText(row[1]), db::toText(row[2])});
            else r.company.insert(db::toText(row[1]).toLower(), db::toText(row[2]));
        }
    } catch (const db::DbError&) {
        return;   // each read goes to the database, which mends or reports what is wrong
    }
    // Put in place only after every row was read, so readers find either the full set or nothing.
    readAhead() = std::move(r);
}

LoginSettingsRead::~LoginSettingsRead() { readAhead().reset(); }

QStringList AppSettings(const QList<QPair<QString, QString>>& keysAndDefaults) {
    const db::Database& d = companyDb();
    if (const ReadAhead* r = readAheadFor(d)) {
        QStringList out;
        for (const auto& [key, def] : keysAndDefaults) {
            // Only the copy is asked: a key that is not in it gets its default without a query,
            // since the copy holds the whole company table.
            const QString v = r->company.value(key.toLower());
            out << (v.isEmpty() ? def : v);
        }
        return out;
    }
    // The placeholders and keys are built inside the lambda because onAppSettings may call it
    // again after making the table. Three keys give "?, ?, ?".
    auto run = [&]() -> QStringList {
        QString marks;
        db::Params keys;
        for (const auto& k : keysAndDefaults) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            keys << k.first;
        }
        const std::vector<db::Row> rows = guarded(d, [&] {
            return d.rows("select KeyName, ValueName from tblAppSettings where KeyName in (" + marks + ")", keys);
        });
        QStringList out;
        // The database may return the rows in another order and without the missing keys.
        // Searching for each wanted key keeps the result in step with the request, entry for
        // entry.
        for (const auto& [key, def] : keysAndDefaults) {
            QString v;
            for (const db::Row& r : rows)
                if (db::toText(r[0]).compare(key, Qt::CaseInsensitive) == 0) {
                    v = db::toText(r[1]);
                    break;
                }
            out << (v.isEmpty() ? def : v);
        }
        return out;
    };
    // With no keys the statement would end in "in ()", which is not valid SQL on every engine.
    if (keysAndDefaults.isEmpty()) return {};
    // After a failure the list still has one entry per key, so access by position stays valid, but
    // the entries are empty and not the defaults.
    return onAppSettings(d, QStringList(keysAndDefaults.size(), QString()), run);
}

QString SystemSetting(const QString& keyName, bool blnSave, const QString& value) {
    const db::Database& d = companyDb();
    const QString system = gLogin().gSystemName;
    auto write = [&] {
        try {
            storeSetting(d, kSettings, "KeyName = ? and SystemName = ?", {keyName, system},
                         "insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
                         {keyName, value, system}, value);
        } catch (const db::DbError&) {
            // Failures of the settings table are skipped.
        }
    };
    if (blnSave) {
        write();
        return {};
    }
    std::vector<db::Row> rows;
    try {
        rows = guarded(d, [&] {
            return d.rows("select ValueName from tblSettings where KeyName = ? and SystemName = ? "
                          "and ValueName is not null",
                          {keyName, system});
        });
    } catch (const db::DbError&) {
        // A failed read gives an empty text, not the default in `value`, and leaves before the
        // write below, so an error never stores a default over a setting.
        return {};
    }
    if (!rows.empty()) return db::toText(rows.front()[0]);
    write();   // a missing key keeps its default from now on
    return value;
}

void CreateAppSettings() {
    const db::Database& d = companyDb();
    try {
        db::Transaction t(d);
        d.tryExec(d.dialect().ddl("CREATE TABLE IF NOT EXISTS tblAppSettings ("
                                  "ID {IDENTITY}, KeyName {TEXT}, ValueName {TEXT}, "
                                  "CONSTRAINT IX_tblAppSettings UNIQUE (KeyName))"));
        // Also the test of whether the table is there: if it could not be made, this throws and
        // the routine ends without a message. A count above zero means the table is already filled
        // and must not be filled again.
        const QVariant count = d.scalar("select count(KeyName) as CNT from tblAppSettings");
        if (db::toInt(count) != 0) {
            t.commit();
            return;
        }
        // One value per key: the latest row of this system's per-system settings.
        d.tryExec("insert into tblAppSettings (KeyName, ValueName) "
                  "select s.KeyName, s.ValueName from tblSettings s "
                  "where s.SystemName = ? and s.ValueName is not null and s.ID = "
                  "(select max(s2.ID) from tblSettings s2 where s2.SystemName = s.SystemName "
                  "and s2.KeyName = s.KeyName and s2.ValueName is not null)",
                  {gLogin().gSystemName});
        t.commit();
    } catch (const db::DbError&) {
        return;   // no table to work on: every step of this routine is skipped
    }
    // Reached only when the table was found empty, because the other paths return earlier.
    ui::msgBox(QStringLiteral("Please Reset application Settings."), ui::Ok);
}

// An empty function takes the hook away; LoadSettings tests for that before calling it.
void setGstMenuHook(std::function<void(bool)> hook) { gstMenuHook() = std::move(hook); }

// Returns false for a negative number and leaves *pattern untouched. Text goes through Val and
// CLng first, so the setting need not be a clean whole number.
bool decimalsFormat(const QString& settingText, QString* pattern) {
    const qint64 n = Numbers::CLng(Numbers::Val(settingText));
    if (n < 0) return false;
    *pattern = Numbers::decimalPattern(int(n));
    return true;
}

void LoadSettings() {
    LoginState& L = gLogin();
    SettingsCache& S = gSettings();
    try {
        QList<QPair<QString, QString>> values;
        const ReadAhead* ahead = readAheadFor(companyDb());
        // The copy holds the rows of the system name that was current when it was read. If the
        // name has changed since, the rows are read again for the new one.
        if (ahead && ahead->system == L.gSystemName) {
            values = ahead->systemRows;
        } else {
            const auto rows = companyDb().rows(
                "select KeyName, ValueName from tblSettings where SystemName = ? and ValueName is not null",
                {L.gSystemName});
            values.reserve(int(rows.size()));
            for (const db::Row& r : rows) values.append({db::toText(r[0]), db::toText(r[1])});
        }
        ui::Registry::setMany(L.gApp, "Settings", values);   // one write of the file
    } catch (const db::DbError& e) {
        warn(e.text());
        // Neither the registry nor the settings cache has been touched when the system's rows
        // cannot be read.
        return;
    }

    // The company-wide settings read in one statement, each with its default.
    const QList<QPair<QString, QString>> wanted{
        {"BLNLOADONSTARTUP", ""}, {"BLNTaxEnabled", "1"},   {"ASTPCent", "0"},     {"NOKQTY", "2"},
        {"NOKAMT", "2"},          {"NOKINWORDS", "0"},      {"MAJORCURRENCY", "Rupees"},
        {"MINORCURRENCY", "Paise"}, {"MfgDate", "0"},       {"BLNEDITSALERATE", "0"},
        {"BLNArabCurrency", "0"}, {"BLNPRICELIST", "0"},    {"EXPIREDONSTARTUP", "1"},
        {"INTIMPLEMENTINGSTATECODE", "32"}, {"MYGSTIN", "32"}, {"MYECOMMERCEGSTIN", "32"},
        {"INTITEMCHARLENGTH", "43"}};
    const QStringList values = AppSettings(wanted);
    // Finds the value by the key's position in `wanted`. The comparison minds case, so a key must
    // be spelled exactly as in the list; an unknown one gives an empty text.
    auto text = [&](const QString& key) {
        for (int i = 0; i < wanted.size(); ++i)
            if (wanted[i].first == key) return values.value(i);
        return QString();
    };
    auto number = [&](const QString& key) { return Numbers::Val(text(key)); };
    // Sets the target only for a usable setting, so after a refusal the format in use before
    // remains.
    auto format = [&](const QString& key, QString* target) {
        const QString setting = text(key);
        QString pattern;
        if (!decimalsFormat(setting, &pattern)) {
            warn(QStringLiteral("The number of decimals in the setting %1 cannot be negative (%2).")
                     .arg(key, setting));
            return false;
        }
        *target = pattern;
        return true;
    };

    S.gBlnLoadOnStartup = number("BLNLOADONSTARTUP") != 0;
    S.gBlnTaxEnabled = number("BLNTaxEnabled") != 0;
    S.gAstPercent = number("ASTPCent");
    if (gstMenuHook()) gstMenuHook()(S.gBlnTaxEnabled);
    // A refused format ends the loading: the settings assigned above have their new values, those
    // below keep their old ones. The order of the assignments therefore matters.
    if (!format("NOKQTY", &S.gQtyFormat)) return;
    if (!format("NOKAMT", &S.gAmtFormat)) return;
    S.gBlnAmountInWords = number("NOKINWORDS") != 0;
    S.gMajorCurrency = text("MAJORCURRENCY");
    S.gMinorCurrency = text("MINORCURRENCY");
    // These flags are on only for exactly 1, whereas those tested with != 0 are on for any other
    // number too: a stored 2 switches on gBlnTaxEnabled but not gBlnMfgDate.
    S.gBlnMfgDate = number("MfgDate") == 1;
    S.gBlnEditSaleRate = number("BLNEDITSALERATE") == 1;
    S.gBlnArabCurrency = number("BLNArabCurrency") == 1;
    S.gBlnPriceList = number("BLNPRICELIST") == 1;
    S.gBlnExpiredOnStartup = number("EXPIREDONSTARTUP") != 0;
    S.gStateCode = int(Numbers::CLng(number("INTIMPLEMENTINGSTATECODE")));
    // The company window keeps the company's tax numbers in the registry; a value
    // saved there wins over the company-wide setting.
    auto gstin = [&](const QString& key) {
        const QString saved = ui::Registry::get(L.gApp, "Settings", key);
        return saved.trimmed().isEmpty() ? text(key) : saved;
    };
    S.gMyGstin = gstin("MYGSTIN");
    S.gMyEcommerceGstin = gstin("MYECOMMERCEGSTIN");
    S.gItemNameLength = int(Numbers::CLng(number("INTITEMCHARLENGTH")));
}

// ============================================================ settings files

QString KeyFileValue(const QString& path, const QString& key, QString& value, bool blnWrite) {
    // A line break in a key or value would start another line of the file (a
    // planted key): both are written on one line.
    const QString line1 = foldLineBreaks(key) + "=" + foldLineBreaks(value);
    const QString wanted = foldLineBreaks(key).trimmed();
    // Without a key no line could be matched, so the file is neither made nor changed.
    if (wanted.isEmpty()) return {};
    QString error;
    QString read;
    auto fail = [&]() {
        warn(error);
        return read;
    };

    // A missing file is made with this one line even when only reading, so the read that follows
    // finds the default already stored.
    if (!QFileInfo::exists(path) && !writeWhole(path, line1, &error)) return fail();
    QString content;
    if (!readWhole(path, &content, &error)) return fail();

    QString newContent;
    if (blnWrite && content.trimmed().isEmpty()) {
        newContent = line1;
    } else {
        QStringList lines = splitLines(content.trimmed());
        bool found = false;
        for (QString& line : lines) {
            // The key is what stands before the first "=", without blanks around it and with case
            // respected. Only the first matching line is read or replaced.
            if (line.trimmed().isEmpty() || line.section('=', 0, 0).trimmed() != wanted) continue;
            found = true;
            if (!blnWrite) {
                // A read that finds its key returns here, so the file is not written and `value`
                // holds the text found.
                value = line.section('=', 1, 1).trimmed();
                return value;
            }
            line = line1;
            break;
        }
        if (!found) {
            if (!blnWrite) read = value;   // the caller's default, now written to the file
            lines.append(line1);
        }
        // Blank lines are dropped and the rest trimmed whenever the file is rewritten; the lines
        // end up joined by CRLF whatever breaks they had.
        QStringList kept;
        for (const QString& line : lines)
            if (!line.trimmed().isEmpty()) kept.append(line.trimmed());
        newContent = kept.join(QStringLiteral("\r\n"));
    }
    if (!newContent.trimmed().isEmpty() && !writeWhole(path, newContent, &error)) return fail();
    // Empty after a write; after a read of a missing key it is the default.
    return read;
}

QString KeyFileValue(const QString& path, const QString& key, const QString& value, bool blnWrite) {
    // The other overload changes its `value` argument when it finds the key, so it gets a copy
    // here and the caller's text stays as it was.
    QString v = value;
    return KeyFileValue(path, key, v, blnWrite);
}

void WriteINI(const QString& file, const QString& section0, const QString& key0, const QString& value) {
    const QString section = foldLineBreaks(section0), key = foldLineBreaks(key0);
    const QString entry = key.trimmed() + "=" + foldLineBreaks(value);

    QString content, error;
    QStringList lines;
    if (QFileInfo::exists(file)) {
        // Stops here if an existing file cannot be read; going on would replace its whole content
        // with just the new entry.
        if (!readWhole(file, &content, &error)) return;
        lines = splitLines(content);
        // The break at the end of the file yields one empty last piece. Left in, it would add a
        // blank line at each write, since the lines are saved with a closing break.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    auto isSection = [](const QString& line) {
        const QString t = line.trimmed();
        return t.startsWith('[') && t.endsWith(']');
    };
    int start = -1;
    for (int i = 0; i < lines.size() && start < 0; ++i)
        if (isSection(lines[i]) &&
            lines[i].trimmed().mid(1, lines[i].trimmed().size() - 2).trimmed().compare(
                section.trimmed(), Qt::CaseInsensitive) == 0)
            start = i;
    if (start < 0) {
        lines << "[" + section.trimmed() + "]" << entry;
    } else {
        // Remembers the last line with content, so that a new key lands before the blank lines
        // that part two sections. For [A], x=1, blank, [B] it is 1, and the new entry goes in at
        // index 2.
        int lastInSection = start;
        bool done = false;
        for (int i = start + 1; i < lines.size() && !isSection(lines[i]); ++i) {
            const QString& line = lines[i];
            if (line.trimmed().isEmpty()) continue;
            lastInSection = i;
            if (line.contains('=') &&
                line.section('=', 0, 0).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                done = true;
                break;
            }
        }
        if (!done) lines.insert(lastInSection + 1, entry);
    }
    writeWhole(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), &error);
}

// ============================================================ data routines

QVariant GetFieldValue(const db::Database& db, const QString& table, const QString& expression,
                       const QString& whereClause, const db::Params& params) {
    try {
        const QVariant v =
            db.scalar("Select " + expression + " as Field1 from " + table + " " + whereClause, params);
        // A NULL that carries a type becomes an invalid QVariant, so a caller can test with
        // isValid(). Outside a transaction an error gives the same result, after its message.
        return v.isNull() ? QVariant() : v;
    } catch (const db::DbError& e) {
        // Inside a save the error belongs to the caller, who rolls back.
        if (db.inTransaction()) throw;
        warn(e.text());
        return {};
    }
}

QVariant GetFieldValue(const QString& table, const QString& expression, const QString& whereClause,
                       const db::Params& params) {
    return GetFieldValue(companyDb(), table, expression, whereClause, params);
}

bool TryWriteUserLog(const QString& activity, QString* error) {
    const QTime now = QTime::currentTime();
    // The time goes into a date-and-time column on a fixed day, with the milliseconds cut off:
    // 14:05:09.730 is stored as 1900-01-01 14:05:09.
    const QDateTime timeOf(QDate(1900, 1, 1), QTime(now.hour(), now.minute(), now.second()));
    try {
        return companyDb().tryExec(
            "insert into tbluserLogs (LoginName, DateOf, Timeof, Action) values (?, ?, ?, ?)",
            {gLogin().gUserName, QDate::currentDate(), timeOf, activity}, error);
    } catch (const db::DbError& e) {
        // Errors that tryExec throws are turned into the same false and text as those it returns,
        // so that logging never interrupts the caller. `error` may be null.
        if (error) *error = e.text();
        return false;
    }
}

void WriteUserLog(const QString& activity) {
    QString error;
    if (!TryWriteUserLog(activity, &error)) warn(error);
}

// The expression is placed in the SQL twice, so a `?` inside it would need its value bound twice.
// It must be SQL text from code, such as a column name or a sum.
QString NullIfZeroSql(const QString& expression) {
    return " case " + expression + " when 0.0 then null else  round(cast(" + expression +
           " as numeric), 3) end";
}

double RemoveTax(double amount, double taxPer, double cessPer) {
    // The cess is a percentage of the tax, not of the price. With tax 18 and cess 10 the divisor
    // is 1 + 0.18 + 0.018 = 1.198, so 119.80 gives 100.
    const double divisor = 1 + taxPer / 100 + taxPer * cessPer / 10000;
    // A tax of -100 without cess would divide by zero; such rates give 0 instead of an infinite
    // amount.
    if (divisor == 0 || !std::isfinite(divisor)) return 0;
    return amount / divisor;
}

// `mode` and `block` are references, and the replacements below reach the caller: a block of 0
// becomes 0.5, and mode 5 becomes the fallback mode with block 0.5 and two decimals.
QString RoundAmount(double amount, int& mode, double& block, int decimals, int fallbackMode) {
    if (block == 0) block = 0.5;
    int places = qMax(decimals, 0);
    if (mode == 5) {
        mode = fallbackMode;
        places = 2;
        block = 0.5;
    }
    const QString fmt = Numbers::decimalPattern(places);
    if (amount == 0) return QStringLiteral("0");

    // The amount by its size, at the precision of its decimals (at least cents).
    const double sign = amount < 0 ? -1.0 : 1.0;
    const int precision = qMax(places, 2);
    // Rounding works on the size, and the sign returns at the end, so negative amounts mirror
    // positive ones: mode 1 turns 2.50 into 3 and -2.50 into -3.
    const double a = Numbers::RoundHalfUp(std::fabs(amount), precision);
    const double whole = Numbers::Fix(a);
    // The subtraction leaves binary noise (2.6 - 2 is slightly above 0.6), which could push mode 2
    // up one block too many, hence the second rounding.
    const double fraction = Numbers::RoundHalfUp(a - whole, precision);
    // Beyond what a 64-bit whole number holds the amount is only formatted.
    if (!std::isfinite(a) || whole >= 9.0e18) return Numbers::Format(amount, fmt);
    // A whole amount comes back without decimals in every mode: 120 gives "120", not "120.00".
    // With a block of 5 or more it must go on, because 12 may still have to become 10 or 15.
    if (block < 5 && fraction == 0) return QString::number(qint64(sign * whole));

    // How many blocks fit, free of binary noise (0.6 / 0.2 is 2.9999…).
    auto blocks = [](double x, double b) { return std::round(x / b * 1e9) / 1e9; };
    double r = 0;
    switch (mode) {
    case 0:
        return Numbers::Format(amount, fmt);
    case 1:
        // The block plays no part in this mode; the amount goes to the nearest whole number,
        // halves upwards in size.
        r = fraction >= 0.5 ? whole + 1 : whole;
        break;
    case 2:   // the smallest multiple of the block not below the amount
        // A block above 1 divides the whole amount, a smaller one only the fraction. For 12.30,
        // block 5 gives ceil(2.46) * 5 = 15, and block 0.5 gives 12 + ceil(0.6) * 0.5 = 12.50.
        r = block > 1 ? std::ceil(blocks(a, block)) * block
                      : whole + std::ceil(blocks(fraction, block)) * block;
        break;
    case 3:   // the largest multiple of the block not above the amount
        // The same split as in mode 2, but downwards: 12.30 becomes 10 with block 5 and 12.00 with
        // block 0.5.
        r = block > 1 ? std::floor(blocks(a, block)) * block
                      : whole + std::floor(blocks(fraction, block)) * block;
        break;
    default:
        // An unknown mode gives an empty text, though zero and whole amounts may have returned
        // before the mode was looked at.
        return {};
    }
    return Numbers::Format(sign * r, fmt);
}

QString RoundAmount(double amount, int mode, double block, int decimals) {
    // Works on its own copies of mode and block, so the caller's values stay. With fallback 0,
    // mode 5 means plain formatting to two decimals.
    return RoundAmount(amount, mode, block, decimals, 0);
}

QString GetConnectionPart(const QString& connectionString, const QString& replaceWith) {
    QStringList parts = connectionString.split(';');
    // The first part named Initial Catalog or Data Source decides, whichever comes first, and only
    // parts closed by a semicolon are looked at. Replacing with db2 in "Initial Catalog=db1;Data
    // Source=srv" gives "Initial Catalog=db2;Data Source=srv".
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString& part = parts[i];
        const int eq = part.indexOf('=');
        if (eq < 0) continue;
        const QString name = part.left(eq).trimmed();
        if (name.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = part.mid(eq + 1).section('=', 0, 0);
        if (replaceWith.isEmpty()) return value;
        // Only this part's value changes: the same text elsewhere (a server name
        // holding the database name) stays as it is.
        parts[i] = part.left(eq + 1) + replaceWith + part.mid(eq + 1 + value.size());
        return parts.join(';');
    }
    // With no such part, a lookup gives an empty text and a replacement gives the string back
    // unchanged.
    return replaceWith.isEmpty() ? QString() : connectionString;
}

QString CompanyConnectionString(const QString& companyDb, const QString& serverName) {
    return "Persist Security Info=False;Initial Catalog=" + companyDb + ";Data Source=" + serverName;
}

QString GetSystemName() { return QSysInfo::machineHostName(); }

void TrimControlText(QWidget* ctl, bool blnLeading) {
    QString text;
    if (auto* t = qobject_cast<QLineEdit*>(ctl)) text = t->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(ctl)) text = p->toPlainText();
    else if (auto* e = qobject_cast<QTextEdit*>(ctl)) text = e->toPlainText();
    else return;

    auto isBreak = [](QChar c) { return c == QChar('\r') || c == QChar('\n'); };
    if (blnLeading) {
        // Leaves before the text is set again, so a control without a leading break keeps its
        // cursor and undo history.
        if (text.isEmpty() || !isBreak(text.front())) return;
        text.remove(0, 1);
    } else {
        // Blanks go from both ends but line breaks only from the back: "  a b \r\n" becomes "a b",
        // while a break at the very start stops the trimming there.
        int from = 0, to = int(text.size());
        while (from < to && text[from] == QChar(' ')) ++from;
        while (to > from && (text[to - 1] == QChar(' ') || isBreak(text[to - 1]))) --to;
        text = text.mid(from, to - from);
    }
    if (auto* t = qobject_cast<QLineEdit*>(ctl)) {
        t->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(ctl)) {
        p->setPlainText(text);
        // setPlainText puts the cursor at the start, so it is moved to the end for further typing;
        // QLineEdit::setText does that by itself.
        p->moveCursor(QTextCursor::End);
    } else if (auto* e = qobject_cast<QTextEdit*>(ctl)) {
        e->setPlainText(text);
        e->moveCursor(QTextCursor::End);
    }
}

bool isIllegalValueError(const db::DbError& e) {
    const QString code = e.nativeCode().trimmed();
    // Length tells the engines apart: a SQLSTATE has five characters, as in 23505 for a duplicate
    // key.
    if (code.size() == 5)   // PostgreSQL SQLSTATE: data exception or constraint violation
        return code.startsWith(QLatin1String("22")) || code.startsWith(QLatin1String("23"));
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok) return false;
    // SQLite's extended codes keep the primary code in the low byte: 2067, a UNIQUE violation, &
    // 0xff is 19, CONSTRAINT.
    switch (n & 0xff) {     // SQLite: TOOBIG, CONSTRAINT, MISMATCH, RANGE
    case 18: case 19: case 20: case 25: return true;
    default: return false;
    }
}

// Shows the error passed in or, for null, the one waiting in the slot; an empty slot shows
// nothing.
void ShowDbError(const db::DbError* pending) {
    const bool fromSlot = !pending;
    if (fromSlot) {
        if (!pendingError()) return;
        pending = &*pendingError();
    }
    // Other kinds of error are passed over without a message, and one in the slot stays there, so
    // hasPendingDbError() still tells of it.
    if (!isIllegalValueError(*pending)) return;
    warn(QStringLiteral(" You are trying to set illegal values\nTry again "));
    if (fromSlot) pendingError().reset();   // reported
}

void setPendingDbError(const db::DbError& e) { pendingError() = e; }
void clearPendingDbError() { pendingError().reset(); }
bool hasPendingDbError() { return pendingError().has_value(); }

} // namespace mdlMain
