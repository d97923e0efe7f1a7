#include "sales/SalesCreditNotes.h"

#include "core/GstBills.h"
#include "core/Numbers.h"
#include "core/document/CreditUses.h"
#include "core/document/Refusal.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentLock.h"

#include <QStringList>
#include <algorithm>

namespace sales {

namespace {

// The kinds a sales bill posts under: what a bill draws is recorded with it,
// and what it charges on credit uses none of the party's credit.
const QStringList& salesBillKinds()
{
    static const QStringList kinds{QStringLiteral("Sales"), QStringLiteral("PettySales"), QStringLiteral("SalesCash"),
                                   QStringLiteral("SalesCredit"), QStringLiteral("Estimate")};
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
    const double s = std::min(left, std::max(balance, held));
    return s > kPaisa ? Numbers::RoundHalfUp(s, 2) : 0.0;
}

CreditStanding partyCredit(const db::Database& db, qint64 partyId, const QString& /*billKind*/, qint64 invId)
{
    CreditStanding c;
    if (partyId <= 0) return c;
    // What the bill itself drew stands for it: a stored bill is undone
    // before it is saved again.
    const qint64 ownId = invId > 0 ? invId : -1;
    // A guard for what was posted before the uses of notes were recorded:
    // the party's credit apart from his bills and his opening debt, less
    // what older bills set against themselves without recording the notes
    // they drew on. What his notes hold comes from their recorded uses.
    db::Params b{partyId};
    for (const QString& k : salesBillKinds()) b << k;
    b << partyId << ownId << document::kBillUse;
    c.balance = db::toDouble(db.scalar(
        QStringLiteral("SELECT COALESCE((SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE Optional = 0 AND DrLID = ? "
                       "AND TrType NOT IN (") +
            gst::placeholders(salesBillKinds().size()) +
            QStringLiteral(") AND TrType <> 'Opening'), 0) - "
                           "COALESCE((SELECT SUM(s.DebitNoteAmt) FROM tblSales s WHERE s.LedgerId = ? AND s.InvId <> ? "
                           "AND s.Cancelled = 0 AND s.VchType <> 'Estimate' AND s.DebitNoteAmt > 0 AND NOT EXISTS "
                           "(SELECT 1 FROM tblSalesCreditNote c WHERE c.InvId = s.InvId AND c.UseKind = ?)), 0)"),
        b));
    for (const document::CreditNoteLeft& n : document::creditNotesLeft(db, partyId, document::kBillUse, ownId))
        c.notes.push_back(PartyCreditNote{n.kind, n.id, n.vchNo, n.date, n.amount, n.left});
    c.held = creditHeldByBill(db, invId, partyId);
    return c;
}

double creditHeldByBill(const db::Database& db, qint64 invId, qint64 partyId)
{
    if (invId <= 0 || partyId <= 0) return 0;
    return Numbers::RoundHalfUp(
        db::toDouble(db.scalar(QStringLiteral("SELECT COALESCE(SUM(c.Amount), 0) FROM tblSalesCreditNote c JOIN tblSales "
                                              "s ON s.InvId = c.InvId WHERE c.InvId = ? AND c.UseKind = ? AND "
                                              "s.LedgerId = ?"),
                               {invId, document::kBillUse, partyId})),
        2);
}

QVector<CreditNoteRef> creditNotesOfBill(const db::Database& db, qint64 invId)
{
    QVector<CreditNoteRef> out;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT NoteKind, NoteId FROM tblSalesCreditNote WHERE InvId = ? "
                                                   "AND UseKind = ? ORDER BY SlNo"),
                                    {invId, document::kBillUse}))
        out << CreditNoteRef{db::toText(r[0]), db::toInt(r[1])};
    return out;
}

QString creditAboveStandingText(double amount, const QString& partyName, double standing)
{
    const QString who = partyName.trimmed().isEmpty() ? QStringLiteral("this party") : partyName.trimmed();
    return QStringLiteral("The credit note of %1 set against this bill is more than the credit %2 has standing in "
                          "the books (%3: credit notes and sales returns not yet set against a bill nor paid back "
                          "to the party). Nothing was saved: set at most %3 against this bill.")
        .arg(creditFigure(amount), who, creditFigure(standing));
}

double creditWithinBill(double amount, double bill)
{
    return std::max(0.0, std::min(Numbers::RoundHalfUp(amount, 2), Numbers::RoundHalfUp(bill, 2)));
}

QString creditAboveBillRefusal(double amount, double bill)
{
    if (Numbers::RoundHalfUp(amount, 2) <= std::max(0.0, Numbers::RoundHalfUp(bill, 2))) return {};
    const QString most = creditFigure(creditWithinBill(amount, bill));
    return QStringLiteral("The credit note of %1 set against this bill is more than the bill amount (%2). Nothing was "
                          "saved: set at most %3 against this bill; the rest of the party's credit stays standing for "
                          "his later bills.")
        .arg(creditFigure(amount), creditFigure(bill), most);
}

QString creditLoweredToBillText(double typed, double bill)
{
    return QStringLiteral("The credit note of %1 is more than the bill amount (%2): it was lowered to %3, and the "
                          "party's credit beyond that stays standing for his later bills.")
        .arg(creditFigure(typed), creditFigure(bill), creditFigure(creditWithinBill(typed, bill)));
}

void setCreditAgainstBill(const db::Database& db, qint64 invId, const QString& billKind, qint64 partyId,
                          const QString& partyName, double amount, const QVector<CreditNoteRef>& picked,
                          double held)
{
    if (amount == 0) return;
    if (amount < 0)
        document::refuse(QStringLiteral("The credit note set against a bill cannot be below 0."));
    // One bill at a time draws on the party's credit: the next one sees what
    // this one took.
    posting::lockDocument(db, QStringLiteral("PartyCredit"), partyId);
    CreditStanding c = partyCredit(db, partyId, billKind, invId);
    c.held = std::max(c.held, held);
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
        rows.push_back({invId, qint64(rows.size() + 1), n.kind, n.id, take, document::kBillUse});
        rest = Numbers::RoundHalfUp(rest - take, 2);
    }
    document::insertRows(db, QStringLiteral("tblSalesCreditNote"),
                         QStringLiteral("InvId, SlNo, NoteKind, NoteId, Amount, UseKind"), rows);
}

} // namespace sales
