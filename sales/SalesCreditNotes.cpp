#include "sales/SalesCreditNotes.h"

#include "core/GstBills.h"
#include "core/Numbers.h"
#include "core/document/Refusal.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentLock.h"

#include <QStringList>
#include <algorithm>

namespace sales {

namespace {

// The kinds whose postings give the party a credit a bill may draw on.
const QStringList& creditNoteKinds()
{
    static const QStringList kinds = [] {
        QStringList k{QStringLiteral("CreditNote"), QStringLiteral("Credit Note")};
        k << gst::salesReturnKinds();
        return k;
    }();
    return kinds;
}

// A credit below half a paisa is none.
constexpr double kPaisa = 0.005;

QString creditFigure(double v) { return Numbers::Format(v, QStringLiteral("#0.00")); }

} // namespace

double CreditStanding::standing() const
{
    double left = 0;
    for (const PartyCreditNote& n : notes) left += n.left;
    const double s = std::min(left, balance);
    return s > kPaisa ? Numbers::RoundHalfUp(s, 2) : 0.0;
}

CreditStanding partyCredit(const db::Database& db, qint64 partyId, const QString& billKind, qint64 invId)
{
    CreditStanding c;
    if (partyId <= 0) return c;
    // The bill's own postings are not the party's standing: a stored bill
    // is undone before it is saved again.
    const qint64 ownId = invId > 0 ? invId : -1;
    c.balance = db::toDouble(db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(AmountC - AmountD), 0) FROM tblVoucher WHERE Optional = 0 AND DrLID = ? "
                       "AND NOT (TrType = ? AND RefNo = ?)"),
        {partyId, billKind, ownId}));
    db::Params p{ownId, partyId};
    for (const QString& k : creditNoteKinds()) p << k;
    const auto rows = db.rows(
        QStringLiteral("SELECT v.TrType, v.RefNo, MIN(v.VchNo), MIN(v.TrDate), SUM(v.AmountC - v.AmountD), "
                       "COALESCE((SELECT SUM(c.Amount) FROM tblSalesCreditNote c WHERE c.NoteKind = v.TrType AND "
                       "c.NoteId = v.RefNo AND c.InvId <> ?), 0) "
                       "FROM tblVoucher v WHERE v.Optional = 0 AND v.DrLID = ? AND v.TrType IN (") +
            gst::placeholders(creditNoteKinds().size()) +
            QStringLiteral(") GROUP BY v.TrType, v.RefNo ORDER BY MIN(v.TrDate), v.RefNo"),
        p);
    for (const db::Row& r : rows) {
        PartyCreditNote n{db::toText(r[0]), db::toInt(r[1]), db::toText(r[2]).trimmed(), db::toDate(r[3]),
                          db::toDouble(r[4]), 0};
        n.left = Numbers::RoundHalfUp(n.amount - db::toDouble(r[5]), 2);
        if (n.left > kPaisa) c.notes.push_back(n);
    }
    return c;
}

QVector<CreditNoteRef> creditNotesOfBill(const db::Database& db, qint64 invId)
{
    QVector<CreditNoteRef> out;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT NoteKind, NoteId FROM tblSalesCreditNote WHERE InvId = ? "
                                                   "ORDER BY SlNo"),
                                    {invId}))
        out << CreditNoteRef{db::toText(r[0]), db::toInt(r[1])};
    return out;
}

QString creditAboveStandingText(double amount, const QString& partyName, double standing)
{
    const QString who = partyName.trimmed().isEmpty() ? QStringLiteral("this party") : partyName.trimmed();
    return QStringLiteral("The credit note of %1 set against this bill is more than the credit %2 has standing in "
                          "the books (%3: credit notes and sales returns not yet set against a bill, at most the "
                          "party's credit balance). Nothing was saved: set at most %3 against this bill.")
        .arg(creditFigure(amount), who, creditFigure(standing));
}

void setCreditAgainstBill(const db::Database& db, qint64 invId, const QString& billKind, qint64 partyId,
                          const QString& partyName, double amount, const QVector<CreditNoteRef>& picked)
{
    if (amount == 0) return;
    if (amount < 0)
        document::refuse(QStringLiteral("The credit note set against a bill cannot be below 0."));
    // One bill at a time draws on the party's credit: the next one sees what
    // this one took.
    posting::lockDocument(db, QStringLiteral("PartyCredit"), partyId);
    CreditStanding c = partyCredit(db, partyId, billKind, invId);
    const double standing = c.standing();
    if (Numbers::RoundHalfUp(amount, 2) > standing) document::refuse(creditAboveStandingText(amount, partyName, standing));
    // The notes picked first, then the rest oldest first.
    std::stable_sort(c.notes.begin(), c.notes.end(), [&](const PartyCreditNote& a, const PartyCreditNote& b) {
        auto rank = [&](const PartyCreditNote& n) {
            const qsizetype i = picked.indexOf(CreditNoteRef{n.kind, n.id});
            return i < 0 ? picked.size() : i;
        };
        return rank(a) < rank(b);
    });
    std::vector<db::Params> rows;
    double rest = Numbers::RoundHalfUp(amount, 2);
    for (const PartyCreditNote& n : c.notes) {
        if (rest <= kPaisa) break;
        const double take = Numbers::RoundHalfUp(std::min(rest, n.left), 2);
        rows.push_back({invId, qint64(rows.size() + 1), n.kind, n.id, take});
        rest = Numbers::RoundHalfUp(rest - take, 2);
    }
    document::insertRows(db, QStringLiteral("tblSalesCreditNote"), QStringLiteral("InvId, SlNo, NoteKind, NoteId, Amount"),
                         rows);
}

} // namespace sales
