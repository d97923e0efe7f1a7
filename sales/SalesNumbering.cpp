/*
 * Builds the visible number and the internal id proposed for a new sales bill. The voucher type
 * text is first reduced to a kind, the kind picks the setting that holds the prefix, and one query
 * supplies the next sequence number and id; proposeNumber joins these. A starting number typed by
 * the user is parsed here and can be kept in a table held in memory, keyed by company and voucher
 * type. No function here writes to the database, so a proposed number stays open to others until a
 * bill is saved.
 */
#include "sales/SalesNumbering.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/db/Database.h"
#include "core/mdlMain.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sales {

SalesKind salesKind(const QString& vchType)
{
    const QString k = vchType.toUpper();
    if (k == "SALES") return SalesKind::Sales;
    if (k == "SALESCASH") return SalesKind::SalesCash;
    if (k == "SALESCREDIT") return SalesKind::SalesCredit;
    if (k == "PETTYSALES" || k == "PETTY SALES") return SalesKind::PettySales;
    if (k == "ESTIMATE") return SalesKind::Estimate;
    return SalesKind::Other;
}

QString openRightsName(SalesKind kind)
{
    switch (kind) {
    case SalesKind::Sales: return QStringLiteral("Sales");
    case SalesKind::PettySales: return QStringLiteral("PettySales");
    case SalesKind::Estimate: return QStringLiteral("Estimate");
    default: return {};
    }
}

QString prefixSettingKey(SalesKind kind)
{
    switch (kind) {
    case SalesKind::Sales: return QStringLiteral("SALESPREFIX");
    case SalesKind::SalesCash: return QStringLiteral("SALESCASHPREFIX");
    case SalesKind::SalesCredit: return QStringLiteral("SALESCREDITPREFIX");
    case SalesKind::PettySales: return QStringLiteral("PETTYSALESPREFIX");
    default: return {};
    }
}

bool isStartingNumber(const QString& number) { return Numbers::Val(number) == 1; }

std::optional<qint64> readStartingNumber(const QString& typed, const QString& prefix, QString* problem)
{
    // The prefix is taken off once, in any letter case, and the rest trimmed again: with prefix
    // "S-", typing "s- 1001" leaves "1001".
    QString t = typed.trimmed();
    if (!prefix.isEmpty() && t.startsWith(prefix, Qt::CaseInsensitive)) t = t.mid(prefix.size()).trimmed();
    const QString what = QStringLiteral("the starting invoice number");
    const std::optional<double> v =
        document::readFigure(t, document::Figure::Quantity, what, document::Formats::asTyped(), problem);
    if (!v) return std::nullopt;
    // A starting number must also be whole and at least 1: 0.5 fails the first test, 12.5 the
    // second because its floor is 12. The message quotes the text as typed, prefix included.
    if (*v < 1 || *v != std::floor(*v)) {
        if (problem) *problem = QStringLiteral("Please enter %1 as a whole number from 1 (\"%2\").").arg(what, typed.trimmed());
        return std::nullopt;
    }
    return qint64(*v);
}

NextNumbers nextNumbers(const db::Database& db, const QString& vchType)
{
    // A number or id given out stays given out when its bill is deleted: the
    // deleted bills of the year are kept (tblSalesDeleted) and the highest
    // deleted id is marked (db::keepDeletedId); both count here.
    const auto top = [](const db::Row& r, int a, int b) {
        // Starting from 0 makes two nulls give 1. Otherwise the higher of the stored and deleted
        // values counts: 41 and 43 give 44.
        qint64 t = 0;
        for (int i : {a, b})
            if (!r[i].isNull()) t = std::max(t, qint64(db::toDouble(r[i])));
        return t + 1;
    };
    // Four subqueries make one row: columns 0 and 1 are for this voucher type, 2 and 3 span all
    // kinds. The column positions must match the pairs passed to top below.
    const std::vector<db::Row> highest =
        db.rows(QStringLiteral("SELECT (SELECT MAX(AutoNum) FROM tblSales WHERE vchType = ?), "
                               "(SELECT MAX(AutoNum) FROM tblSalesDeleted WHERE VchType = ?), "
                               "(SELECT MAX(InvId) FROM tblSales), "
                               "(SELECT MAX(LastId) FROM tblIdMark WHERE TableName = 'tblSales')"),
                {vchType, vchType});
    if (highest.empty()) return {};
    return {top(highest.front(), 0, 1), top(highest.front(), 2, 3)};
}

NumberProposal proposeNumber(const QString& vchType)
{
    NumberProposal p;
    const SalesKind kind = salesKind(vchType);
    // Another kind returns with numbered false, before any setting or table is read.
    if (kind == SalesKind::Other) return p;
    p.numbered = true;
    const QString key = prefixSettingKey(kind);
    p.prefix = key.isEmpty() ? QString() : mdlMain::AppSetting(key, false, QString());
    // Another station may have saved since the last bill; nothing is locked
    // for a proposal.
    const NextNumbers next = nextNumbers(companyDb(), vchType);
    p.sequence = next.sequence;
    // Prefix "SC" and sequence 12 give "SC12"; the number is not padded with zeros.
    p.number = p.prefix + (p.sequence > 0 ? QString::number(p.sequence) : QString());
    p.invId = next.invId;
    p.askStartingNumber = isStartingNumber(p.number);
    return p;
}

namespace {

QHash<QString, qint64>& startingNumbers()
{
    // Created at first use and kept until the program ends. It has no lock, so its callers must
    // share one thread.
    static QHash<QString, qint64> given;
    return given;
}

QString startingKey(const QString& company, const QString& vchType)
{
    // Upper case lets "Sales" and "SALES" share an entry, but "PettySales" and "Petty Sales"
    // remain two keys, unlike in salesKind.
    return company + QLatin1Char('\n') + vchType.toUpper();
}

} // namespace

std::optional<qint64> startingNumberGiven(const QString& company, const QString& vchType)
{
    const auto it = startingNumbers().constFind(startingKey(company, vchType));
    if (it == startingNumbers().cend()) return std::nullopt;
    return *it;
}

void rememberStartingNumber(const QString& company, const QString& vchType, qint64 number)
{
    // A second number for the same company and type replaces the first.
    startingNumbers().insert(startingKey(company, vchType), number);
}

QString companyKey(const db::Database& db)
{
    return db.server().description() + QLatin1Char('\n') + db.name();
}

} // namespace sales
