/*
 * Works out how much of a party's credit notes is unspent and records what a voucher spends of it.
 * Note amounts come from the postings in tblVoucher and earlier uses from tblSalesCreditNote,
 * which setVoucherAgainstCredit then adds to. A voucher's postings must therefore be written
 * before its uses are worked out.
 */
#include "core/document/CreditUses.h"

#include "core/GstBills.h"
#include "core/Numbers.h"
#include "core/document/Rows.h"
#include "core/posting/YearSeam.h"

#include <algorithm>

namespace document {

namespace {

// A credit below half a paisa is none.
constexpr double kHalfPaisa = 0.005;

} // namespace

const QStringList& creditNoteKinds()
{
    static const QStringList kinds = [] {
        QStringList k{QStringLiteral("CreditNote"), QStringLiteral("Credit Note")};
        k << gst::salesReturnKinds();
        return k;
    }();
    return kinds;
}

std::vector<CreditNoteLeft> creditNotesLeft(const db::Database& db, qint64 partyId, const QString& ownKind,
                                            qint64 ownId)
{
    std::vector<CreditNoteLeft> out;
    if (partyId <= 0) return out;
    // Bound in the order of the question marks: the subquery's UseKind and InvId, then the party,
    // then one value per kind.
    db::Params p{ownKind, ownId > 0 ? ownId : -1, partyId};
    for (const QString& k : creditNoteKinds()) p << k;
    // A note may have several postings to the party, so they are netted per kind and RefNo.
    // COALESCE gives 0 for a note never used, where the sum would be NULL.
    const auto rows = db.rows(
        QStringLiteral("SELECT v.TrType, v.RefNo, MIN(v.VchNo), MIN(v.TrDate), SUM(v.AmountC - v.AmountD), "
                       "COALESCE((SELECT SUM(c.Amount) FROM tblSalesCreditNote c WHERE c.NoteKind = v.TrType AND "
                       "c.NoteId = v.RefNo AND NOT (c.UseKind = ? AND c.InvId = ?)), 0) "
                       "FROM tblVoucher v WHERE v.Optional = 0 AND v.DrLID = ? AND v.TrType IN (") +
            gst::placeholders(creditNoteKinds().size()) +
            QStringLiteral(") GROUP BY v.TrType, v.RefNo ORDER BY MIN(v.TrDate), v.RefNo"),
        p);
    for (const db::Row& r : rows) {
        CreditNoteLeft n{db::toText(r[0]), db::toInt(r[1]), db::toText(r[2]).trimmed(), db::toDate(r[3]),
                         db::toDouble(r[4]), 0};
        // A note of 1000 with 400 used leaves 600. One used up or overdrawn falls below the
        // threshold and is left out.
        n.left = Numbers::RoundHalfUp(n.amount - db::toDouble(r[5]), 2);
        if (n.left > kHalfPaisa) out.push_back(n);
    }
    return out;
}

std::vector<qint64> creditParties(const db::Database& db, qint64 vchId, std::vector<qint64> named)
{
    // Stored rows are read as well as `named`, so a ledger the edit removes is still covered. A
    // ledger in both appears twice.
    if (vchId > 0)
        for (const db::Row& r : db.rows(QStringLiteral("SELECT DrLid FROM tblNotes WHERE VchId = ? UNION "
                                                       "SELECT CrLid FROM tblNotes WHERE VchId = ?"),
                                        {vchId, vchId}))
            named.push_back(db::toInt(r[0]));
    return named;
}

void dropVoucherUses(const db::Database& db, const QString& kind, qint64 vchId)
{
    db.exec(QStringLiteral("DELETE FROM tblSalesCreditNote WHERE UseKind = ? AND InvId = ?"), {kind, vchId});
}

void setVoucherAgainstCredit(const db::Database& db, const QString& kind, qint64 vchId)
{
    // Comes before the early return, so a voucher that no longer qualifies keeps no uses, and
    // before the notes are read, so its old rows don't count as spent.
    dropVoucherUses(db, kind, vchId);
    // A voucher of the year before (a cheque carried in pending and
    // collected here) paid back that year's notes, which stayed there: it
    // uses none of this year's.
    const QDate dated = db::toDate(db.scalar(QStringLiteral("SELECT MIN(Vchdate) FROM tblNotes WHERE VchId = ?"), {vchId}));
    const QDate yearStart = posting::companyYear(db).start;
    if (dated.isValid() && yearStart.isValid() && dated < yearStart) return;
    std::vector<db::Params> rows;
    for (const db::Row& d : db.rows(QStringLiteral("SELECT DrLID, SUM(AmountD - AmountC) FROM tblVoucher WHERE "
                                                   "TrType = ? AND RefNo = ? GROUP BY DrLID ORDER BY DrLID"),
                                    {kind, vchId})) {
        // A ledger the voucher credits on balance comes out negative and is skipped.
        double rest = Numbers::RoundHalfUp(db::toDouble(d[1]), 2);
        if (rest <= kHalfPaisa) continue;
        for (const CreditNoteLeft& n : creditNotesLeft(db, db::toInt(d[0]), QString(), 0)) {
            if (rest <= kHalfPaisa) break;
            // With 700 debited and notes of 500 and 300 left, it takes 500, then 200, and 100
            // stays on the second.
            const double take = Numbers::RoundHalfUp(std::min(rest, n.left), 2);
            rows.push_back({kind, vchId, qint64(rows.size() + 1), n.kind, n.id, take});
            rest = Numbers::RoundHalfUp(rest - take, 2);
        }
    }
    insertRows(db, QStringLiteral("tblSalesCreditNote"), QStringLiteral("UseKind, InvId, SlNo, NoteKind, NoteId, Amount"),
               rows);
}

} // namespace document
