/*
 * Checks, when a bill is saved, that its customer still agrees with his ledger row, refuses the
 * save with a message where he does not, and carries his present details into the bill. The check
 * functions return the message, or an empty text when there is nothing to object to, and
 * checkParty turns it into a refusal. When the master has changed, checkParty leaves the new
 * standing in m_partyNow, and retakeParty later applies it through takeParty and clears it. Ledger
 * ids up to 101 have no standing to compare and are only checked for a GSTIN that belongs to a
 * customer.
 */
#include "sales/SalesBillParty.h"

#include "core/GstRules.h"
#include "core/document/Refusal.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesTaxRules.h"

#include <QHash>
#include <QStringList>

namespace sales {

namespace {

// A GSTIN as a bill keeps it: "0" and blanks are none.
QString plainGstin(const QString& g)
{
    const QString t = g.trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

// Compares the cleaned forms, so "0" and an empty text count as equal and letter case does not
// matter.
bool sameGstin(const QString& a, const QString& b)
{
    return plainGstin(a).compare(plainGstin(b), Qt::CaseInsensitive) == 0;
}

// "29-Karnataka" (the code alone when the state is not listed).
QString stateText(const db::Database& db, int stateId)
{
    const QString name = db::toText(db.scalar(QStringLiteral("SELECT State FROM tblStates WHERE StateId = ?"), {stateId}));
    // Padded to two digits: state 7 gives "07".
    const QString code = QStringLiteral("%1").arg(stateId, 2, 10, QLatin1Char('0'));
    return name.trimmed().isEmpty() ? code : code + QLatin1Char('-') + name.trimmed();
}

QString gstinText(const QString& g)
{
    const QString t = plainGstin(g);
    return t.isEmpty() ? QStringLiteral("no GSTIN (unregistered)") : QStringLiteral("GSTIN %1").arg(t);
}

} // namespace

// An empty result means there is no master to compare with, either for a general ledger or for a
// missing row; checkParty then takes the walk-in branch.
std::optional<PartyStanding> partyStanding(const db::Database& db, qint64 partyId)
{
    // Ledgers up to 101 are the general customer and the system's own.
    if (partyId <= 101) return std::nullopt;
    const std::vector<db::Row> rows = db.rows(
        QStringLiteral("SELECT LAliasName, LName, Fax, StateID FROM tblLedger WHERE LID = ?"), {partyId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    PartyStanding p;
    p.id = partyId;
    p.name = db::toText(r[0]).trimmed();
    if (p.name.isEmpty()) p.name = db::toText(r[1]).trimmed();
    // The GSTIN is kept in the ledger's Fax column; foreignGstinRefusal searches the same column.
    p.gstin = plainGstin(db::toText(r[2]));
    // 0 means that the master names no state; partyChangeText and takeParty then leave the bill's
    // state alone.
    p.stateId = r[3].isNull() ? 0 : int(db::toInt(r[3]));
    return p;
}

// Compares the master with what the bill last read from it (partyGstinRead, partyStateRead), not
// with the GSTIN the bill now carries. issued changes only the wording.
QString partyChangeText(const db::Database& db, const SalesBillHeader& h, const PartyStanding& now, bool issued)
{
    if (!h.partyRead) return {};
    const QString& gstinRead = h.partyGstinRead;
    const int stateRead = h.partyStateRead;
    QStringList changes;
    if (!sameGstin(gstinRead, now.gstin)) {
        // The change of standing is mentioned only when it flips; one valid GSTIN replaced by
        // another just names both numbers.
        const bool was = gst::isRegistered(plainGstin(gstinRead)), is = gst::isRegistered(now.gstin);
        QString change = QStringLiteral("he has %1, not %2").arg(gstinText(now.gstin), gstinText(gstinRead));
        if (was != is) change += is ? QStringLiteral(": he is now a registered buyer")
                                    : QStringLiteral(": he is no longer a registered buyer");
        changes << change;
    }
    // A master without a state leaves the bill's place of supply as it is.
    if (now.stateId > 0 && stateRead > 0 && now.stateId != stateRead)
        changes << QStringLiteral("his state is %1, not %2").arg(stateText(db, now.stateId), stateText(db, stateRead));
    if (changes.isEmpty()) return {};
    // The two wordings mirror the two branches of takeParty: an issued bill keeps its rates, a new
    // one is taxed again.
    if (issued)
        return QStringLiteral("The customer %1 stands in his master otherwise than this bill read him: %2. Nothing was "
                              "saved: the bill now carries his details, its lines keep the rates they were billed "
                              "at under the tax heads of his place; check the bill and save again.")
            .arg(now.name, changes.join(QStringLiteral("; ")));
    return QStringLiteral("The customer %1 stands in his master otherwise than this bill read him: %2. Nothing was "
                          "saved: the bill now carries his details and its lines are taxed again for them; check "
                          "the bill and save again.")
        .arg(now.name, changes.join(QStringLiteral("; ")));
}

// Only SEZ bills without a registered GSTIN are refused; estimates pass whatever their bill type.
QString registeredBuyerRefusal(const SalesBillHeader& h)
{
    if (h.vchType.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) == 0) return {};
    if (gst::supplyKindOf(h.billType) != gst::SupplyKind::Sez || gst::isRegistered(plainGstin(h.partyGstin)))
        return {};
    return QStringLiteral("A \"%1\" bill is a supply to a registered buyer and needs his GSTIN. Nothing was saved: "
                          "choose the registered customer (or type his GSTIN), or choose another bill type.")
        .arg(h.billType.trimmed());
}

QString foreignGstinRefusal(const db::Database& db, const SalesBillHeader& h)
{
    const QString g = plainGstin(h.partyGstin);
    // Concerns only bills on a general ledger that carry a GSTIN; a customer of his own ledger is
    // checked by partyChangeText instead.
    if (h.partyId > 101 || g.isEmpty()) return {};
    // When several customers share the GSTIN, the one with the lowest ledger id is named.
    const std::vector<db::Row> owner = db.rows(
        QStringLiteral("SELECT LAliasName, LName FROM tblLedger WHERE Fax = ? AND LID > 101 ORDER BY LID LIMIT 1"), {g});
    if (owner.empty()) return {};
    QString name = db::toText(owner.front()[0]).trimmed();
    if (name.isEmpty()) name = db::toText(owner.front()[1]).trimmed();
    // %2 occurs twice and both places take the name. The two-argument arg fills everything in one
    // pass, so a percent sign in the name is not read as a marker.
    return QStringLiteral("The GSTIN %1 is the customer %2's. Nothing was saved: choose %2 as the bill's customer, or "
                          "clear the GSTIN for a walk-in customer.")
        .arg(g, name);
}

// The bill's party fields are set first, because the place of supply worked out below reads them;
// the lines are taxed last, for that place.
void takeParty(const db::Database& db, SalesBillHeader& h, LineTable& lines, const PartyStanding& now,
               int companyState, bool issued)
{
    h.partyGstin = now.gstin;
    if (now.stateId > 0) h.stateId = now.stateId;
    // Records the master as read now, so the next partyChangeText finds no difference unless the
    // master changes again.
    h.partyRead = true;
    h.partyGstinRead = now.gstin;
    h.partyStateRead = now.stateId;
    // The items' own rates, read at once, set for the new place of supply.
    QHash<qint64, ItemTaxRates> rates;
    QStringList marks;
    db::Params ids;
    // Collects each item once, however many lines use it, and skips rows without a positive item
    // id.
    for (int r = 1; r < lines.rowCount(); ++r)
        if (const qint64 id = lines.itemId(r); id > 0 && !ids.contains(id)) {
            ids << id;
            marks << QStringLiteral("?");
        }
    // Items no longer in the master get no entry in rates and are passed on below as having no
    // rates.
    if (!ids.isEmpty())
        for (const db::Row& r : db.rows("SELECT ItemID, " + kItemTaxColumns + " FROM tblItemMaster WHERE ItemID IN (" +
                                            marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                        ids))
            rates.insert(db::toInt(r[0]), itemTaxRatesOf(r, 1));
    const TaxPlace place = gst::supplyOf(h.stateId, companyState, h.partyGstin, h.billType);
    // An issued bill has its taxes moved between heads for the new place rather than taking the
    // items' present rates line by line, hence the early return.
    if (issued) {
        MoveTaxHeads(lines, h.taxMode, place, [&rates](qint64 id) {
            const auto it = rates.constFind(id);
            return it == rates.constEnd() ? std::nullopt : std::optional<ItemTaxRates>(*it);
        });
        return;
    }
    for (int r = 1; r < lines.rowCount(); ++r) {
        const qint64 id = lines.itemId(r);
        if (id <= 0) continue;
        const auto it = rates.constFind(id);
        applyTaxPercentages(lines, r, h.taxMode,
                            it == rates.constEnd() ? std::nullopt : std::optional<ItemTaxRates>(*it), place);
    }
}

// Needs the balance and the tax totals worked out beforehand. The totals and the stored state
// matter for a stored GST bill, which is judged at the place it was saved with.
QString billSection(const SalesBillHeader& h, int companyState)
{
    const gst::Supply s = gst::supplyOf(h.stateId, companyState, plainGstin(h.partyGstin), h.billType);
    return gst::gstr1Section(plainGstin(h.partyGstin),
                             billIsInterState(s, h.editMode, h.taxMode, h.stateId, h.storedStateId,
                                              h.cgstTot + h.sgstTot, h.igstTot),
                             h.balance, h.billDate);
}

// ------------------------------------------------------------------ the save's steps

void SalesBillSave::checkParty(const StoredBill* issued)
{
    // Drops the standing left by an earlier check, so that retakeParty cannot apply it to a
    // customer chosen since.
    m_partyNow.reset();
    if (const std::optional<PartyStanding> now = partyStanding(m_db, h.partyId)) {
        // A stored bill of the customer it was issued to carries him as it
        // was issued: a later change of his master is not the bill's.
        const bool ownCustomer = issued && issued->partyId == h.partyId;
        const QString changed = ownCustomer ? QString() : partyChangeText(m_db, h, *now, h.editMode);
        if (!changed.isEmpty()) {
            // Has to be set before refuse is called, since retakeParty works from it after the
            // refused save.
            m_partyNow = now;
            document::refuse(changed, ui::Icon::Warning, int(Focus::Party));
        }
    } else if (const QString no = foreignGstinRefusal(m_db, h);
               !no.isEmpty() && !(issued && sameGstin(issued->partyGstin, h.partyGstin))) {
        // A walk-in bill issued with a GSTIN the books gave a customer since
        // keeps it.
        document::refuse(no, ui::Icon::Warning, int(Focus::Party));
    }
    // Applies to customers and walk-in buyers alike, as it looks at the GSTIN on the bill and not
    // at the ledger.
    if (const QString no = registeredBuyerRefusal(h); !no.isEmpty())
        document::refuse(no, ui::Icon::Warning, int(Focus::Party));
    // The GSTR-1 section follows the party as the bill now carries him.
    h.gstType = billSection(h, m_settings.companyStateCode);
}

void SalesBillSave::retakeParty()
{
    // Does nothing unless the last check found a changed master; clearing m_partyNow below keeps a
    // second call from taxing the lines again.
    if (!m_partyNow) return;
    takeParty(m_db, h, m_lines, *m_partyNow, m_settings.companyStateCode, h.editMode);
    m_partyNow.reset();
    m_partyRetaken = true;
}

} // namespace sales
