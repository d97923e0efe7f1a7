#pragma once
// Shared routines of the application core: the settings stores and the settings
// cache, the small settings files, one-value look-ups, the activity log and the
// computations that the bill windows share.

#include "core/db/Database.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace mdlMain {

// ------------------------------------------------------------- settings stores

// Company-wide setting in tblAppSettings.
// Read (blnSave false): the stored value, or `value` when the key is missing or
// stored empty. Write (blnSave true): stores `value` under the key, returns "".
// The key is compared without regard to letter case. When the table is missing
// it is made first (CreateAppSettings). Other errors are shown; the result is "".
QString AppSetting(const QString& keyName, bool blnSave = false, const QString& value = {});
// Several company-wide settings read as AppSetting reads each, in one statement:
// the values in the order of the keys, each its default when missing or stored
// empty. An error other than the missing table is shown once; every value is "".
QStringList AppSettings(const QList<QPair<QString, QString>>& keysAndDefaults);

// The settings a login reads, read at once: while one lives, AppSetting and
// AppSettings answer from the company-wide settings it read, and LoadSettings
// takes this system's per-system settings from it, instead of a statement each
// (one statement reads both tables). A company-wide setting saved meanwhile is
// kept in it too. When the read fails (a company without the settings tables)
// every read goes to the database as without it. One at a time.
class LoginSettingsRead {
public:
    LoginSettingsRead();
    ~LoginSettingsRead();
    // Runs its statement once on `company` (read ahead of a login); errors are
    // passed over.
    static void prepare(const db::Database& company);
    LoginSettingsRead(const LoginSettingsRead&) = delete;
    LoginSettingsRead& operator=(const LoginSettingsRead&) = delete;
};

// Per-system setting in tblSettings, keyed by the key and gSystemName.
// Read: the stored value (also when ""), or, for a missing key, `value`, which is
// then stored so that the next read finds it. Write: stores `value`, returns "".
// Failures are skipped silently; a failed read returns "".
QString SystemSetting(const QString& keyName, bool blnSave = false, const QString& value = {});

// Creates tblAppSettings when missing and, when it is empty, copies this
// system's per-system settings into it and asks for the settings to be reset.
void CreateAppSettings();

// Copies this system's per-system settings into the registry (gApp, "Settings")
// and fills the settings cache gSettings() from the company-wide settings.
void LoadSettings();

// The main window's "&GST Returns" menu: LoadSettings calls the hook with the
// menu's visibility (gBlnTaxEnabled). An empty function removes the hook.
void setGstMenuHook(std::function<void(bool)> hook);

// "Number of decimals" setting text -> format pattern: "3" -> "#0.000",
// "2.6" -> "#0.000", "0" -> "#0". Returns false for a negative count.
bool decimalsFormat(const QString& settingText, QString* pattern);

// ------------------------------------------------------------- settings files

// A file of lines "key=value" separated by CR LF. Reading (blnWrite false)
// returns the value of the key and puts it into `value`; a key the file lacks
// gets the line key=value (the caller's default), and a missing file is created
// holding it. Writing replaces or appends the line. Keys compare trimmed, with
// letter case. Errors are shown (warning) and return what was read so far.
QString KeyFileValue(const QString& path, const QString& key, QString& value, bool blnWrite);
QString KeyFileValue(const QString& path, const QString& key, const QString& value, bool blnWrite);

// Writes one INI entry (section created as needed); line breaks in the value
// become blanks. Other lines of the file are left as they are.
void WriteINI(const QString& file, const QString& section, const QString& key,
              const QString& value);

// ------------------------------------------------------------- data routines

// `Select <expression> as Field1 from <table> <whereClause>`: the value of the
// first row; an invalid QVariant when there is no row or the value is NULL.
// A failing statement is shown (warning icon) and gives an invalid QVariant;
// inside a transaction it throws the DbError instead (the caller rolls back,
// or runs the look-up in a nested Transaction when it may fail). `whereClause` begins with
// the word where (or is empty) and comes from code; the values in it are `?`
// placeholders bound from `params`.
QVariant GetFieldValue(const QString& table, const QString& expression,
                       const QString& whereClause = {}, const db::Params& params = {});
QVariant GetFieldValue(const db::Database& db, const QString& table, const QString& expression,
                       const QString& whereClause = {}, const db::Params& params = {});

// Adds a line to the activity log tbluserLogs: gUserName, today, the time now
// (on the zero date 1900-01-01) and the text. A failure is shown (warning).
void WriteUserLog(const QString& activity);
// The same line written without a message: inside a transaction it is kept or
// undone with the transaction (a document's save commits once, not twice).
// False on a failure, whose text the caller shows once its transaction has
// ended.
bool TryWriteUserLog(const QString& activity, QString* error);

// SQL text showing a zero amount as NULL and any other as a decimal with three
// places, for report columns; the same text runs on both engines.
QString NullIfZeroSql(const QString& expression);

// The amount without tax and cess: amount / (1 + tax/100 + tax*cess/10000);
// 0 when the divisor is 0.
double RemoveTax(double amount, double taxPer, double cessPer);

// Bill round-off. Modes: 0 none, 1 normal, 2 upward, 3 downward, 4 manual (gives
// ""), 5 takes fallbackMode (then the format is "#0.00" and the block 0.50).
// A block of 0 becomes 0.50. `mode` and `block` are changed as described.
// The result is text in "#0" plus `decimals` decimals; a whole amount with a
// block below 5 comes back as plain digits ("123"), and 0 as "0".
// Amounts on a block boundary stay where they are; a negative amount is rounded
// by its size, keeping its sign.
QString RoundAmount(double amount, int& mode, double& block, int decimals, int fallbackMode);
QString RoundAmount(double amount, int mode, double block, int decimals);

// The value of the first "Initial Catalog" or "Data Source" part of a
// connection description (the last part is not examined); with replaceWith, the
// description with that part's value replaced. "" when nothing is found.
QString GetConnectionPart(const QString& connectionString, const QString& replaceWith = {});
// The company connection description (gConnectionString): names the database
// first, then the server; it never holds a password.
QString CompanyConnectionString(const QString& companyDb, const QString& serverName);

// This computer's name, "" when it cannot be read.
QString GetSystemName();

// Cleans a text box (QLineEdit, QPlainTextEdit, QTextEdit). blnLeading: drops a
// leading CR or LF. Otherwise trims blanks and drops trailing blanks, CRs and LFs.
void TrimControlText(QWidget* ctl, bool blnLeading);

// Reports a database error that a caller let pass: an error of illegal values
// (constraint, type or range failure) shows " You are trying to set illegal
// values" / "Try again " (warning); other errors are left alone. Without an
// argument the pending error (setPendingDbError) is looked at.
void ShowDbError(const db::DbError* pending = nullptr);
void setPendingDbError(const db::DbError& e);
void clearPendingDbError();
bool hasPendingDbError();
// True for a failure caused by the values of a statement (what ShowDbError reports).
bool isIllegalValueError(const db::DbError& e);

} // namespace mdlMain
