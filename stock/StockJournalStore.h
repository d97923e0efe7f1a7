#pragma once
// Saving, deleting and loading stock vouchers: the checks before a save, the
// one transaction that writes the voucher, its lines and charges, posts its
// lines to stock, takes the lines' rates into the item master and (returns
// only) posts it to the ledger; the delete that takes all of it back; and the
// reading of a stored voucher.
//
// A stored voucher is saved again or deleted only under its document lock and
// only when it is still as it was when it was opened (Voucher::stamp).

#include "core/db/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/LastLines.h"
#include "core/document/RecordLock.h"
#include "core/document/Rows.h"
#include "core/document/Outcome.h"
#include "stock/StockJournalCalc.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace posting { class DocumentPosting; }

namespace stock {

struct StoreSettings {
    int stateCode = 32;
    QString amtFormat = QStringLiteral("#0.00");
    bool mfgDateRequired = false;   // the setting MfgDate
    bool taxOnFree = true;          // the setting BLNTAXONFREE
};

// A stock voucher's save answers with the documents' one outcome; its
// refusal's focus is one of these.
using SaveOutcome = document::Outcome;
namespace StockFocus {
enum Where : int { NoFocus = 0, VoucherNumber, Party, GridCell, BillNo, VoucherDate };
}

// Deletes a stored stock voucher (stock journal, opening or physical stock)
// in one transaction: its document lock and change check, the batch
// quantities given back, its header, lines and postings. historyKind names
// the kind its stock rows carry (empty: the voucher's kind); before runs
// once the change check passed, after once the lines are gone. nullopt when
// deleted; else the refusal, shown by nobody ("Entry deletion terminated
// abnormally" for a failing statement).
std::optional<document::Refusal> deleteStoredVoucher(const db::Database& db, const QString& kind, qint64 vchId,
                                                     const QByteArray& stamp,
                                                     const std::function<QString()>& historyKind = {},
                                                     const std::function<void()>& before = {},
                                                     const std::function<void()>& after = {});

// The delete right of a stock voucher kind, without a message box: the
// refusal when the user lacks it.
std::optional<document::Refusal> deleteRightRefusal(const QString& rightsName);

// A store's delete for a caller acting for a person without a window (the
// record browser): the refusal shown through the prompt layer; false then.
bool shownDelete(const std::optional<document::Refusal>& refusal);

// The save unit every stock voucher saves and deletes through (one lock kind
// for the stock journal, opening and physical stock).
document::DocumentSave stockSave(const db::Database& db);

// The save of a checked stock voucher: write runs on a copy of it in the save
// transaction; the voucher takes the written copy (its id, number and stamp)
// only when the save committed, and out.saved is set. False with out.refusal
// set when it was refused or failed, nothing stored.
template <typename StockVoucher, typename Write>
bool saveStockVoucher(const db::Database& db, SaveOutcome& out, StockVoucher& v, const Write& write)
{
    const std::optional<document::Refusal> refusal = stockSave(db).runOn(v, write);
    // A check inside the save names where the window puts the focus.
    if (refusal) out.refusal = *refusal;
    out.saved = !refusal;
    return out.saved;
}

// Inside a stock voucher's save: every item of the lines takes the purchase
// rate, MRP and sales rate (ratesOf(line), in that order) of its last line.
template <typename Line, typename Rates>
void takeLastRates(const db::Database& db, const std::vector<Line>& lines, const Rates& ratesOf)
{
    std::vector<document::ItemValues> rates;
    for (const Line* l : document::lastLinePerItem(lines)) rates.push_back({l->itemId, ratesOf(*l)});
    document::updateItems(db, {QStringLiteral("PRate"), QStringLiteral("Mrp"), QStringLiteral("SRate")}, rates);
}

// Inside a stock voucher's save, after its document lock: the items its lines
// name are held for the save (a delete of one waits for it), and a line whose
// item another workstation deleted refuses the save, naming the item. The
// save changes these item rows too (their last rates, a count's rack), so it
// takes them for update at once: two stations never both hold an item shared
// and then wait on each other to change it.
template <typename Line>
void useLineItems(const db::Database& db, const std::vector<Line>& lines)
{
    QList<qint64> ids;
    for (const Line& l : lines) ids.append(l.itemId);
    document::useItems(db, ids, [&](qint64 id) {
        for (const Line& l : lines)
            if (l.itemId == id) return l.item;
        return QString();
    }, true);
}

// Inside the save of a stored stock voucher, once it was reopened: what it
// wrote is taken back (the batch quantities, its stock rows of kind
// `history`, its postings and its lines); its header stays for the save to
// write again.
void takeBackStored(const db::Database& db, const document::DocumentSave& save, posting::DocumentPosting& post,
                    const QString& kind, const QString& history, qint64 id);

class StockJournalStore {
public:
    StockJournalStore(const db::Database& db, StoreSettings settings);

    // Reads the window's voucher once (readDocument), checks and saves the
    // document (a stored one is replaced under its own id and number). On
    // success the voucher holds its id, number and the stamp of what was
    // stored, in edit mode. Lines without an item and lines without any
    // quantity are dropped from it first; a refusal's line counts the lines
    // left.
    SaveOutcome save(Voucher& v);

    // What a save would make of the window's voucher, without saving, for
    // its print: the same checks (the save right apart), the return's lines
    // held against the bills they draw on, and the voucher as it would be
    // stored (lines dropped, the original bill's number and date, each
    // line's bill). A stored voucher shown with changes not saved (changed)
    // is held to every check of its save's change too: the one it was opened
    // as, a number another of its kind holds, a credit a sales bill draws
    // on, a billed delivery note's goods, a sales return's lines gone back to
    // the supplier. Nothing is written; out.saved stays false, and a refusal
    // is in out.refusal (its message empty when the voucher may print).
    // A stored voucher shown unchanged whose paper shows the window's
    // figures (shownFigures) is held to being still what is stored: one
    // changed or deleted at another computer since it was opened is refused
    // with the save's message.
    SaveOutcome checkForPrint(Voucher& v, bool changed = true, bool shownFigures = true) const;

    // Deletes the stored voucher after the delete right and the processed
    // check; nullopt when deleted, else the refusal (shown by nobody).
    std::optional<document::Refusal> tryDelete(const Voucher& v);
    // tryDelete with its refusal shown; false when refused or failed.
    bool deleteEntry(const Voucher& v);

    // A stored voucher with its lines, charges and stamp; nullopt when there
    // is no voucher of that id, or it cannot be read: why goes to *problem
    // (the caller shows it).
    std::optional<Voucher> load(qint64 vchId, QString* problem = nullptr) const;

    // The next internal id (all kinds) and the kind's next number (the
    // highest numeric number plus one; other numbers are skipped).
    qint64 nextVchId() const;
    QString nextVchNo(const QString& kind) const;

    // The fingerprint of a stored voucher (header, lines and charges); empty
    // when there is no voucher of that id and kind.
    static QByteArray readStamp(const db::Database& db, qint64 vchId, const QString& kind);

private:
    // The checks of the document read from the window's voucher `shown`
    // (lines it drops go from both); `read` holds the first figure that is
    // no number.
    bool checkVoucher(StockDocument& v, Voucher& shown, const document::FigureReader& read, SaveOutcome& out,
                      bool askRight = true) const;
    // Inside the save's transaction, before anything is written: the checks
    // every save of the voucher runs and its print runs too. id: the stored
    // voucher's (0 for a new one). change: a stored voucher is saved again:
    // its lock and the stamp it was opened with, a number it was given that
    // another of its kind holds, and the checks of its change; takeBack (the
    // save's, none for a print) runs among them, after which a sales
    // return's lines gone back to the supplier are looked for.
    // Then the party, the items, a purchase return's lines still waiting
    // for it, and the lines against the stock and the bills. Throws the
    // refusal.
    void checkBeforeWrite(const document::DocumentSave& save, StockDocument& v, qint64 id, bool change,
                          const std::function<void()>& takeBack) const;
    void writeVoucher(StockDocument& v) const;

    db::Database m_db;
    StoreSettings m_settings;
    StockJournalCalc m_calc;
};

} // namespace stock
