#pragma once
// What the GSTR-1 tables are made of: the period's bills and notes, one entry
// per document and rate, as loaded once by Gstr1 and shared by its tables.

#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1.h"

#include <QDate>
#include <map>
#include <tuple>
#include <vector>

namespace returns {

namespace detail {
inline const QStringList kReturnKinds{"Sales Return", "SalesReturn", "SALES RETURN", "SALESRETURN"};
inline const QString kEstimate = QStringLiteral("Estimate");

inline QString placeholders(qsizetype n)
{
    QStringList q;
    for (qsizetype i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(", ");
}

inline QString rateExpr()
{
    return QStringLiteral("(COALESCE(si.SGSTTaxPer, 0) + COALESCE(si.CGSTTaxPer, 0) + COALESCE(si.IGSTTaxPer, 0))");
}

inline QString taxExpr()
{
    return QStringLiteral("COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0) + "
                          "COALESCE(si.Icessamt, 0)");
}

// A rate in hundredths of a per cent ("5.00" is 500).
inline qint64 rateKey(double rate) { return toPaise(rate); }

inline bool isReturnKind(const QString& kind)
{
    for (const QString& k : kReturnKinds)
        if (k.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

inline bool isB2bType(const QString& gstType) { return gstType.trimmed().toUpper().startsWith(QLatin1String("GSTR1 B2B")); }

inline bool registered(const QString& gstin) { return gst::isRegistered(gstin.trimmed()); }

// A statement read row by row, for the long results of a year: PostgreSQL
// sends the rows one at a time instead of the whole result at once. Nothing
// else may run on the connection until the query is read or dropped; a failure
// while reading shows in failed(). Dates are bound as the database layer binds
// them. Throws db::DbError.
QSqlQuery streamed(const db::Database& db, const QString& sql, const db::Params& params);
// Throws db::DbError when reading the streamed query stopped on an error.
void checkRead(const QSqlQuery& q, const QString& sql);

// Runs the making of a section; a failed statement becomes the section's error.
template <typename F>
auto guardedSection(const QString& section, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const db::DbError& e) {
        throw SectionError(section, e.text());
    }
}

} // namespace detail

// One rate of one note: the note's lines at that rate.
struct DocRate {
    qint64 id = 0;
    QString no;
    QDate date;
    qint64 value = 0;       // the document's whole amount, paise
    int stateId = 0;
    QString place;
    QString billType;       // upper-cased, "REGULAR SALES" when not stored
    QString gstType;
    QString gstin;
    QString name;
    qint64 retValue = 0;    // notes: the returned invoice's value
    QDate retDate;          // notes: the returned invoice's date
    qint64 rate = 0;        // hundredths of a per cent
    qint64 taxable = 0, cess = 0, tax = 0;
};

enum class BillClass { B2B, B2CL, B2CS, Export };
enum class NoteClass { Registered, UnregisteredLarge, Export, Small };

struct Gstr1::Data {
    db::Database db;
    Gstr1Request req;
    bool withNotes = false;
    QStringList billKinds;
    bool billsLoaded = false, notesLoaded = false;
    // The bills' tables (b2b, b2cl, exp) are filled as the bills are read;
    // the small supplies to unregistered buyers are summed: type ("E" 0,
    // "OE" 1), place of supply, rate -> taxable value and cess, paise.
    Section b2b, b2cl, exp;
    std::map<std::tuple<int, QString, qint64>, std::pair<qint64, qint64>> smallBills;
    std::vector<DocRate> notes;

    BillClass classOf(const QString& billType, const QString& gstType, int stateId, qint64 value,
                      const QDate& date) const
    {
        if (isExportType(billType)) return BillClass::Export;
        if (detail::isB2bType(gstType)) return BillClass::B2B;
        if (stateId != req.companyState && double(value) / 100.0 > gst::b2clLimit(date)) return BillClass::B2CL;
        return BillClass::B2CS;
    }
    NoteClass classOf(const DocRate& n, bool) const
    {
        if (isExportType(n.billType)) return NoteClass::Export;
        if (detail::registered(n.gstin)) return NoteClass::Registered;
        const QDate limitDate = n.retDate.isValid() ? n.retDate : n.date;
        if (n.stateId != req.companyState && double(n.retValue) / 100.0 > gst::b2clLimit(limitDate))
            return NoteClass::UnregisteredLarge;
        return NoteClass::Small;
    }
    QString dateParam() const { return db.dialect().dateParam(); }
};

} // namespace returns
