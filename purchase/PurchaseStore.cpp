/*
 * Checks, saves, loads, deletes and trial-runs purchase bills, keeping bill rows, stock, order
 * balances, item rates and ledger postings in step. A save runs checkBill, which completes and
 * calculates the bill, and then writeBill inside a DocumentSave; an edit takes the stored bill out
 * and writes it anew under the same id. checkForPrint goes the same way in a transaction it rolls
 * back. load puts a stamp of the stored rows into the bill, and lockStoredBill compares it before
 * an edit or a delete touches anything. Locks come before the writes, and the vouchers come after
 * the rows they are read from.
 */
#include "purchase/PurchaseStore.h"

#include "core/document/LockOrder.h"
#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/LastLines.h"
#include "core/document/RecordLock.h"
#include "core/document/ReturnLinks.h"
#include "core/document/Rows.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/BatchGiveBack.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/OrderBalances.h"
#include "core/posting/YearSeam.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "purchase/PurchasePosting.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace purchase {

namespace {

// The order must match the values that writeBill pushes for each line, as they are bound by
// position. A new column needs its value at the same place there.
const char* const kLineColumns =
    "SlNo, InvID, ItemId, Qty, Free, Batch, MfgDate, Expiry, Prate, PTR, Srate, MRP, TaxPer, "
    "TaxAmount, Amount, Conversion, RateInclusive, RateInclusiveSales, TaxOnMRP, AddTaxTovalue, "
    "DisPer, Discount, MRPTaxInclusive, CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, "
    "IGSTTaxPer, IGSTTaxAmt, itaxableamt, icessAmt, IcessPer";

// The activity log line of a save.
QString logLine(const PurchaseBill& b) { return document::savedLogLine(b.editMode, b.vchType, b.invNo); }

// The cess percentage of a line stored with its cess amount alone: from the
// GST charged on the same base, else from the taxable value; to 2 decimals.
double storedCessPer(double cessAmt, double gstAmt, double gstPer, double taxable)
{
    // With 18 % GST of 180 and a cess of 120 the result is 18 * 120 / 180 = 12 %. Without GST a
    // taxable value of 1000 gives 120 / 1000 * 100 = 12 % as well. With neither base to work from
    // it is 0.
    if (cessAmt == 0) return 0;
    if (gstAmt != 0 && gstPer != 0) return Numbers::RoundHalfUp(gstPer * cessAmt / gstAmt, 2);
    return taxable != 0 ? Numbers::RoundHalfUp(cessAmt / taxable * 100, 2) : 0;
}

QString lineName(const PurchaseLine& l, int index)
{
    // The code stands in for a blank name, so that a refusal can still tell the user which line is
    // meant.
    return document::lineName(index, l.nameText.trimmed().isEmpty() ? l.codeText : l.nameText);
}

} // namespace

namespace {
// The grid's own forms "dd/MMM/yy" and "dd/MMM/yyyy", read directly.
QDate readGridDate(const QString& t)
{
    // In "05/Mar/24" the slashes are at 2 and 6, in "5/Mar/2024" at 1 and 5. Demanding a distance
    // of 4 fixes the month at three letters; a missing second slash leaves b at -1 and fails the
    // same test.
    const qsizetype a = t.indexOf('/');
    const qsizetype b = a < 0 ? -1 : t.indexOf('/', a + 1);
    if (a < 1 || a > 2 || b != a + 4) return {};
    bool okDay = false, okYear = false;
    const int day = t.left(a).toInt(&okDay);
    const QString yearText = t.mid(b + 1);
    int year = yearText.toInt(&okYear);
    const int month = Dates::monthFromName(t.mid(a + 1, 3));
    if (!okDay || !okYear || month == 0) return {};
    // Years of two or four digits are accepted; "124" gives no date instead of a year in the
    // second century.
    if (yearText.size() == 2) year = Dates::twoDigitYear(year);
    else if (yearText.size() != 4) return {};
    // A day the month does not have, such as 31/Feb/24, makes an invalid QDate, which readDate
    // tests for.
    return QDate(year, month, day);
}
} // namespace

QDate readDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The grid's own form is tried first; other text goes to Dates::parse, with the grid's pattern
    // and then without one. The result can still be invalid, so callers must test it.
    QDate d = readGridDate(t);
    if (d.isValid()) return d;
    d = Dates::parse(t, "dd/MMM/yy");
    if (!d.isValid()) d = Dates::parse(t);
    return d;
}

PurchaseStore::PurchaseStore(const db::Database& db, CalcSettings settings)
    : m_db(db), m_calc(settings)
{
}

// Besides checking, this changes the bill: it sets the general supplier and the GST type, drops
// rows without an item, rounds the freight and works out the amounts that writeBill stores. On
// false, out holds a question, a refusal, or no message at all after an answer other than Yes. It
// can run again on the same bill once a question is answered, so its changes must bear repeating.
bool PurchaseStore::checkBill(PurchaseBill& b, SaveOutcome& out, const document::Answers& answers) const
{
    auto refused = [&](const QString& message, PurchaseFocus::Where focus = PurchaseFocus::NoFocus, int line = -1,
                       int column = -1, ui::Icon icon = ui::Icon::Warning) {
        return out.refuse(message, icon, focus, line, column);
    };
    auto refuseAt = [&](int i, int column, const QString& message) {
        return refused(message, PurchaseFocus::GridCell, i, column);
    };
    // A question not yet answered stops the save until it is; answered
    // other than Yes it refuses with nothing to tell.
    auto asked = [&](const QString& key, const QString& text, int defaultButton) {
        const int answer = document::answer(answers, key);
        if (answer == ui::Yes) return true;
        // 0 means that the question has not been put yet. It is handed out under its key, and the
        // next run finds the answer under the same key.
        if (!answer) {
            document::Question q(key, text);
            q.defaultButton = defaultButton;
            out.question = q;
        }
        return false;
    };
    // The action number is 1 for a new bill and 2 for a change; tryDelete asks with 3.
    const QString denied = mdlControlManager::permissionRefusal(b.editMode ? 2 : 1, "Purchase");
    if (!denied.isEmpty()) return refused(denied, PurchaseFocus::NoFocus, -1, -1, ui::Icon::Critical);
    if (b.invNo.trimmed().isEmpty()) return refused("Please enter the Invoice Number", PurchaseFocus::InvoiceNumber);
    if (b.mop.trimmed().isEmpty()) return refused("Please Select the Mode of Payment ", PurchaseFocus::ModeOfPayment);
    // The bill's GSTIN box: a typed GSTIN must be a valid one.
    const QString kept =
        b.editMode && b.invId > 0
            ? db::toText(m_db.scalar("SELECT PARTYGSTIN FROM tblPurchase WHERE InvId = ?", {b.invId}))
            : QString();
    const QString badGstin = masters::typedGstinRefusal(m_db, b.ledgerId, b.partyGstin, kept);
    if (!badGstin.isEmpty()) return refused(badGstin);
    // A bill without a supplier is booked to the general supplier.
    if (b.ledgerId == 0 || b.ledgerId == 100) b.ledgerId = 101;
    // The same supplier's invoice entered twice books the purchase twice: ask.
    if (m_options.askQuestions) {
        // An edited bill passes its own id to be left out, else it would find itself at every
        // save; a new bill passes 0. The search goes by ledger, so it has to follow the step that
        // sets the general supplier.
        const auto stored = storedSupplierInvoice(m_db, b.ledgerId, b.party, b.invNo, b.editMode ? b.invId : 0);
        if (stored && !asked(QStringLiteral("invoice"),
                             QStringLiteral("The invoice %1 of %2 is already stored as the %3. "
                                            "Do you want to save this bill too?")
                                 .arg(b.invNo.trimmed(), b.party.trimmed(), stored->name()),
                             ui::No)) {
            // Set both when the question is still open and when it was answered with something
            // other than Yes, so the cursor goes to the number in either case.
            out.refusal.focus = PurchaseFocus::InvoiceNumber;
            return false;
        }
    }
    if (b.gstType.trimmed().isEmpty()) b.gstType = QStringLiteral("NONE");

    // Rows without an item go before the line checks, so the line indexes in the refusals below
    // count the lines that are left.
    b.lines.erase(std::remove_if(b.lines.begin(), b.lines.end(),
                                 [](const PurchaseLine& l) { return l.itemId == 0; }),
                  b.lines.end());
    // Batch and expiry are required, the manufacturing date only when both the global setting and
    // the option ask for it. A line with quantity 0 and 5 free passes, one with 0 and 0 does not.
    // The loop runs backwards, so of several bad lines the last is reported.
    for (int i = int(b.lines.size()) - 1; i >= 0; --i) {
        const PurchaseLine& l = b.lines[size_t(i)];
        if (l.batch.trimmed().isEmpty() || l.expiry.trimmed().isEmpty() ||
            (l.mfgDate.trimmed().isEmpty() && gSettings().gBlnMfgDate && m_options.mfgDateRequired) ||
            l.qty + l.free == 0)
            return refuseAt(i, ColItemName, "Please Correct or remove this invalid Entry");
    }
    // Every figure is a number a bill can hold; nothing negative.
    for (int i = 0; i < int(b.lines.size()); ++i) {
        const PurchaseLine& l = b.lines[size_t(i)];
        // badFigure is itself the text to show. It is looked at before the line's numbers, so its
        // own message wins over one about a figure.
        if (!l.badFigure.isEmpty()) return refuseAt(i, ColQty, l.badFigure);
        using document::Figure;
        // Ties each figure to the words of its message, its kind of limit and the grid column to
        // go to. A new figure on the line needs a row here to be checked.
        struct Cell { double value; const char* name; Figure kind; int column; };
        const Cell cells[] = {{l.qty, "quantity", Figure::Quantity, ColQty},
                              {l.free, "free quantity", Figure::Quantity, ColFree},
                              {l.prate, "purchase rate", Figure::Amount, ColPrate},
                              {l.mrp, "MRP", Figure::Amount, ColMrp},
                              {l.ptr, "PTR", Figure::Amount, ColPtr},
                              {l.srate, "sale rate", Figure::Amount, ColSrate},
                              {l.disPer, "discount %", Figure::Percent, ColDisPer},
                              {l.discount, "discount", Figure::Amount, ColDiscount}};
        // The figures are checked as the line holds them: the bill rounds
        // where it works out its amounts.
        document::FigureReader read(document::Formats::asTyped());
        for (const Cell& c : cells)
            read.check(c.value, c.kind, QStringLiteral("the %1 of %2").arg(QLatin1String(c.name), lineName(l, i)), i,
                       c.column);
        if (!read.ok()) return refuseAt(i, read.refusal().column, read.refusal().message);
    }
    // The boxes under the lines, as the window read them.
    {
        using document::Figure;
        // The last member allows a value below zero. Round Off alone has it, since rounding can go
        // down as well as up.
        struct Box { double value; const char* name; Figure kind; bool negative; };
        const Box boxes[] = {{b.discPer, "Invoice Discount %", Figure::Percent, false},
                             {b.discountAmt, "Invoice Discount", Figure::Amount, false},
                             {b.otherExp, "Freight", Figure::Amount, false},
                             {b.creditNote, "Credit Note", Figure::Amount, false},
                             {b.cashDisc, "Cash Discount", Figure::Amount, false},
                             {b.cessOnTax, "Cess Amount", Figure::Amount, false},
                             {b.roundOff, "Round Off", Figure::Amount, true}};
        document::FigureReader read(document::Formats::asTyped());
        for (const Box& x : boxes)
            read.check(x.value, x.kind, QStringLiteral("the %1").arg(QLatin1String(x.name)), -1, -1, x.negative);
        if (!read.ok()) return refused(read.refusal().message);
        // The freight is kept to the paisa, as every document keeps it.
        b.otherExp = document::keptAmount(b.otherExp, {-1, m_calc.settings().amtDecimals});
    }
    // writeBill reads these texts again with readDate and does not test the result, so a bad date
    // has to stop here. A blank manufacturing date is let through and is stored as no date.
    for (int i = 0; i < int(b.lines.size()); ++i) {
        const PurchaseLine& l = b.lines[size_t(i)];
        if (!readDate(l.expiry).isValid())
            return refuseAt(i, ColExpiry,
                            QStringLiteral("The expiry date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.expiry.trimmed(), lineName(l, i)));
        if (!l.mfgDate.trimmed().isEmpty() && !readDate(l.mfgDate).isValid())
            return refuseAt(i, ColMfgDate,
                            QStringLiteral("The manufacturing date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.mfgDate.trimmed(), lineName(l, i)));
    }
    // Tested after the rows without an item are gone, so a grid of nothing but blank rows ends
    // here, before anything is calculated.
    if (b.lines.empty()) return refused("Please enter items to save the voucher");
    // The inputs are checked by now. The net amounts, tax and balance used below and stored by
    // writeBill are the ones worked out here, whatever the caller had in those fields.
    m_calc.CalcAmounts(b);
    if (b.balance < 0) return refused("The cash discount is more than the bill. Please correct it.");
    // What the figures come to must fit the books as well.
    document::FigureReader worked(document::Formats::asTyped());
    // One reader serves both loops. The lines are settled before the totals go in, so a refusal
    // found after the second loop is about a total and has no line to point to.
    for (int i = 0; i < int(b.lines.size()); ++i)
        worked.check(b.lines[size_t(i)].net, document::Figure::Amount,
                     QStringLiteral("the amount of %1").arg(lineName(b.lines[size_t(i)], i)), i, ColNet, true);
    if (!worked.ok()) return refuseAt(worked.refusal().line, ColNet, worked.refusal().message);
    for (double total : {b.balance, b.taxAmount, b.grossAmount})
        worked.check(total, document::Figure::Amount, QStringLiteral("the bill's total"), -1, -1, true);
    if (!worked.ok()) return refused(worked.refusal().message);
    // Without questions a bill of zero value or with a rate above the MRP is accepted silently.
    // The refusals above hold in both modes.
    if (!m_options.askQuestions) return true;
    if (b.balance == 0 &&
        !asked(QStringLiteral("zero"),
               "Required Fields are not filled properly OR You are trying to save a zerovalue "
               "voucher . Do you want to save it anyway?",
               0))
        return false;
    // The line index is part of the key, so each such line gets its own question and answer. A
    // rate of 100 with an MRP of 90 asks; equal values do not. The last line is asked about first.
    for (int i = int(b.lines.size()) - 1; i >= 0; --i) {
        const PurchaseLine& l = b.lines[size_t(i)];
        if (l.mrp < l.prate &&
            !asked(QStringLiteral("loss:%1").arg(i),
                   "The Item [ " + l.nameText.trimmed() + " ] seems to be billed on loss.\n"
                   " Are you sure to proceed ",
                   0)) {
            out.refusal.focus = PurchaseFocus::GridCell;
            out.refusal.line = i;
            out.refusal.column = ColPrate;
            return false;
        }
    }
    return true;
}

QString StoredInvoice::name() const
{
    // The number shown is our own running number, not the supplier's invoice number, which the
    // question in checkBill already names.
    return QStringLiteral("purchase bill no. %1 of %2").arg(autoNumber).arg(Dates::shortDate(invDate));
}

std::optional<StoredInvoice> storedSupplierInvoice(const db::Database& db, qint64 ledgerId, const QString& party,
                                                   const QString& invNo, qint64 exceptInvId)
{
    if (invNo.trimmed().isEmpty()) return std::nullopt;
    // Ledger ids up to 101 are treated as general ones that different parties can share, so the
    // party name must match too: invoice A-15 of two differently named parties is no duplicate
    // there. From 102 on the ledger id alone tells the supplier. The extra condition is appended
    // last, which is why the party is the last parameter.
    const bool general = ledgerId <= 101;
    const auto rows = db.rows(
        QStringLiteral("SELECT InvId, AutoNumber, InvDate FROM tblPurchase WHERE InvNo = ? AND LedgerId = ? "
                       "AND InvId <> ?") +
            (general ? QStringLiteral(" AND Party = ?") : QString()) + QStringLiteral(" ORDER BY InvId LIMIT 1"),
        general ? db::Params{invNo.trimmed(), ledgerId, exceptInvId, party.trimmed()}
                : db::Params{invNo.trimmed(), ledgerId, exceptInvId});
    if (rows.empty()) return std::nullopt;
    return StoredInvoice{db::toInt(rows[0][0]), db::toInt(rows[0][1]), db::toDate(rows[0][2])};
}

SaveOutcome PurchaseStore::save(PurchaseBill& b)
{
    // trySave is run with the answers given so far, and a question it returns is put to the user
    // outside any write, so no transaction stays open while a prompt waits.
    return document::askThrough([&](const document::Answers& answers) { return trySave(b, answers); });
}

SaveOutcome PurchaseStore::trySave(PurchaseBill& b, const document::Answers& answers)
{
    SaveOutcome out;
    try {
        // These checks read the database before the DocumentSave exists, so a failing statement is
        // turned into a refusal here.
        if (!checkBill(b, out, answers)) return out;
    } catch (const db::DbError& e) {
        out.refusal = document::Refusal{e.text(), ui::Icon::Critical};
        return out;
    }
    const document::DocumentSave save(m_db, QStringLiteral("Purchase"), QStringLiteral("bill"));
    // The body starts from the bill as the window gave it each time it runs;
    // on a refusal the bill stays as given.
    const std::optional<document::Refusal> r =
        save.runOn(b, [&](PurchaseBill& written) { writeBill(written); });
    if (r) {
        out.refusal = *r;
        return out;
    }
    // writeBill has already logged the save when the log shares the bill's connection. Otherwise
    // the line waits until the save has succeeded, so a refused bill leaves no entry.
    if (!document::logsWithSave(m_db)) mdlMain::WriteUserLog(logLine(b));
    out.saved = true;
    return out;
}

// Finds out whether the bill could be saved by really writing it and rolling back, so refusals
// from stock, orders or postings show before printing. saved then means that it would go through;
// nothing stays stored. The changes of checkBill remain in b, while ids drawn in the trial stay in
// the copy.
SaveOutcome PurchaseStore::checkForPrint(PurchaseBill& b, const document::Answers& answers) const
{
    SaveOutcome out;
    try {
        if (!checkBill(b, out, answers)) return out;
        db::Transaction tx(m_db);
        const document::DocumentSave save(m_db, QStringLiteral("Purchase"), QStringLiteral("bill"));
        const std::optional<document::Refusal> r = save.run([&] {
            PurchaseBill written = b;
            writeBill(written);
        });
        // Done for success and refusal alike, before the outcome is looked at. A log line written
        // on the same connection goes with it.
        tx.rollback();
        // A notice of the save into a rolled-over year is no part of a trial.
        posting::dropRolledOverNotice();
        if (r) {
            out.refusal = *r;
            // A refusal without text would leave the user with no reason why nothing is printed,
            // so a general message is put in.
            if (out.refusal.message.isEmpty()) out.refuse(QStringLiteral("This bill cannot be printed."));
            return out;
        }
        out.saved = true;
    } catch (const db::DbError& e) {
        out.refusal = document::Refusal{e.text(), ui::Icon::Critical};
    }
    return out;
}

namespace {

// A line of a stored bill saved again with its batch text corrected (the same
// place and item, another text) renames its batch when nothing else moved
// that batch and the item has no batch of the new text yet: the batch row
// keeps its identity under the corrected text. Runs once the stored bill's
// stock-ledger rows are gone, before the lines are posted again.
void renameCorrectedPurchaseBatches(const db::Database& db, const std::vector<db::Row>& stored,
                                    const std::vector<PurchaseLine>& lines)
{
    for (const db::Row& r : stored) {
        const qint64 slNo = db::toInt(r[0]), item = db::toInt(r[1]);
        if (slNo < 1 || slNo > qint64(lines.size()))
            continue;
        const PurchaseLine& l = lines[size_t(slNo - 1)];
        const QString from = db::toText(r[2]).trimmed(), to = l.batch.trimmed();
        if (l.itemId != item || from.isEmpty() || to.isEmpty() || from.compare(to, Qt::CaseInsensitive) == 0)
            continue;
        // Another line may still use the old text. With B12 stored on two lines of an item and one
        // corrected to B21, the batch B12 is still needed and must not be renamed. A change of
        // letter case alone has been sorted out above.
        const bool stillNamed = std::any_of(lines.begin(), lines.end(), [&](const PurchaseLine& o) {
            return o.itemId == item && o.batch.trimmed().compare(from, Qt::CaseInsensitive) == 0;
        });
        if (stillNamed)
            continue;
        posting::renameCorrectedBatch(db, item, from, to);
    }
}

} // namespace

// Inside the save's transaction.
void PurchaseStore::writeBill(PurchaseBill& b) const
{
    const document::DocumentSave save(m_db, QStringLiteral("Purchase"), QStringLiteral("bill"));
    qint64 invId = b.invId, autoNumber = b.autoNumber;
    // An edit without a stored id has no bill to replace, so it is refused before any lock is
    // taken.
    if (b.editMode && invId < 1) document::refuse("An error occurred while saving, try saving again.", ui::Icon::Information);
    // The documents' locks first (the bill, then its orders by id), then the
    // id locks and the rows.
    const qint64 storedOrder = b.editMode ? lockStoredBill(m_db, invId, b.vchType, b.storedStamp) : 0;
    // An edit can move the bill to another order. With stored order 40 and new order 52 both
    // balances change, so both are locked; the same order is listed once.
    std::vector<qint64> orders;
    if (storedOrder > 0) orders.push_back(storedOrder);
    if (b.orderId > 0 && b.orderId != storedOrder) orders.push_back(b.orderId);
    document::lockDrawnOn(m_db, QStringLiteral("Order"), orders);
    // An edit keeps its id and number, so that whatever refers to the bill by its id still finds
    // it.
    if (!b.editMode) {
        invId = save.newDocument(QStringLiteral("tblPurchase"), [&] { return m_db.nextId("tblPurchase", "InvId"); });
        autoNumber = m_db.nextId("tblPurchase", "InvId", "VchType = ?", {b.vchType});
    }
    // The supplier and the items, held until the bill is stored: a delete of
    // one waits for this save and then sees the bill. The items are taken for
    // update, as their last rates are set below.
    QList<qint64> itemIds;
    for (const PurchaseLine& l : b.lines) itemIds.append(l.itemId);
    // The whole list of missing items comes back, and the loop below turns it into a refusal at
    // the first line that uses one, with the cursor on that line's item.
    const QList<qint64> missing =
        document::useLedgerAndItems(m_db, b.ledgerId, QStringLiteral("The supplier"), itemIds, true);
    for (int i = 0; i < int(b.lines.size()) && !missing.isEmpty(); ++i)
        if (missing.contains(b.lines[size_t(i)].itemId))
            document::refuse(QStringLiteral("The item of %1 is no longer in the item list. Remove the line or "
                                            "choose the item again.")
                                 .arg(lineName(b.lines[size_t(i)], i)),
                             ui::Icon::Warning, PurchaseFocus::GridCell, i, ColItemName);
    std::vector<db::Row> storedLines;
    if (b.editMode) {
        // Read now because removeStoredBill deletes these rows, and the batch renaming needs their
        // old texts.
        storedLines = m_db.rows("SELECT SlNo, ItemId, Batch FROM tblPurchaseItem WHERE InvID = ? ORDER BY SlNo", {invId});
        // The vouchers are left in place here, since postPurchaseVouchers removes them itself
        // before it writes the new ones.
        removeStoredBill(m_db, invId, b.vchType, false);
        renameCorrectedPurchaseBatches(m_db, storedLines, b.lines);
    }
    // One date serves the header, the stock postings and, read back from the header, the vouchers,
    // so the three agree even when no stock date was entered.
    const QDate stockDate = b.stockDate.isValid() ? b.stockDate : b.invDate;

    // postPurchaseVouchers reads this row back, so the amounts, tax type and dates must be stored
    // before it runs. OrderInvNo takes the order's id, not its number; lockStoredBill and
    // removeStoredBill read it as an id.
    m_db.exec(
        "INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId, "
        "Discount, OtherExpense, Tax, TaxType, BillAmount, OrderInvNo, VchNarration, RoundOff, "
        "CreditNote, StockDate, CessOnTax, TaxForFree, GSTType, StateID, CGSTTotal, SGSTTotal, "
        "IGSTTotal, PARTYGSTIN, CASHDISC, Billtype, ManualTaxEntry) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {invId, b.invNo, autoNumber, document::dateOrNull(b.invDate), b.vchType, b.mop, b.party.trimmed(),
         b.ledgerId, b.discountAmt, b.otherExp, b.taxAmount, taxModeText(b.taxMode), b.balance,
         b.orderId, b.narration.left(500), b.roundOff, b.creditNote, document::dateOrNull(stockDate),
         b.cessOnTax, b.taxForFree ? 1 : 0, b.gstType, b.stateId, b.cgstTot, b.sgstTot, b.igstTot,
         b.partyGstin, b.cashDisc, b.billType, b.manualTaxEntry ? 1 : 0});

    // Each date is read once and used for both the bill row and the stock posting, so the two
    // cannot differ. The index is that of the line.
    std::vector<std::pair<QDate, QDate>> dates;   // manufacturing, expiry
    dates.reserve(b.lines.size());
    std::vector<db::Params> rows;
    rows.reserve(b.lines.size());
    for (size_t i = 0; i < b.lines.size(); ++i) {
        PurchaseLine& l = b.lines[i];
        // Written as a negated test so that NaN is caught along with zero and negative values; all
        // of them become 1.
        if (!(l.conversion > 0)) l.conversion = 1;
        dates.emplace_back(readDate(l.mfgDate), readDate(l.expiry));
        // SlNo is the place in the bill, counted from 1. The CGST figures are written twice, to
        // TaxPer and TaxAmount as well as to their own columns, and load falls back on the first
        // pair. The plain zeros fill TaxOnMRP, AddTaxTovalue and MRPTaxInclusive.
        rows.push_back({qint64(i + 1), invId, l.itemId, l.qty, l.free, l.batch, document::dateOrNull(dates[i].first),
                        document::dateOrNull(dates[i].second), l.prate, l.ptr, l.srate, l.mrp, l.cgstPer, l.cgstAmt,
                        l.net, l.conversion, l.rateInclusive ? 1 : 0, l.rateInclusiveSales ? 1 : 0, 0, 0, l.disPer,
                        l.discount, 0, l.cgstPer, l.cgstAmt, l.sgstPer, l.sgstAmt, l.igstPer, l.igstAmt, l.taxable,
                        l.cessAmt, l.cessPer});
    }
    document::insertRows(m_db, QStringLiteral("tblPurchaseItem"), QLatin1String(kLineColumns), rows);
    // A bill saved again keeps what its returns took back.
    if (b.editMode) document::keepReturnsWithinBill(m_db, document::BillSide::purchase(), invId);

    // The stock tables' id locks before any item row, in the order every stock
    // posting takes them, so that no two saves wait on each other in a ring.
    m_db.lockForNewIds({QStringLiteral("tblStockHistory"), QStringLiteral("tblStock")});

    // The items' last rates: the last line of each item, in item order.
    std::vector<document::ItemValues> rates;
    for (const PurchaseLine* l : document::lastLinePerItem(b.lines))
        rates.push_back({l->itemId, {l->ptr, l->prate, l->mrp, l->srate}});
    // The column names stand in the order of the values collected above. Changing one list without
    // the other would store a rate under the wrong name.
    document::updateItems(m_db, {QStringLiteral("PtR"), QStringLiteral("PRate"), QStringLiteral("Mrp"),
                                 QStringLiteral("SRate")},
                          rates);

    // Stock in. A refused line stops the whole save.
    posting::DocumentPosting post(m_db);
    // One object is filled again for each line. A field added to it must be set in the loop for
    // every line, or it keeps the value of the line before.
    mdlStock::StockLine sl;
    const QString purchDate = Dates::shortDate(b.invDate);
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const PurchaseLine& l = b.lines[i];
        sl.ItemID = qint32(l.itemId);
        sl.Batch = l.batch.trimmed();
        sl.Expiry = dates[i].second;
        sl.MfgDate = dates[i].first;
        sl.RateInclusive = l.rateInclusiveSales ? 1 : 0;
        sl.Qty = l.qty;
        sl.Free = l.free;
        sl.PRate = l.prate;
        sl.PTR = l.ptr;
        sl.SRate = l.srate;
        sl.MRP = l.mrp;
        sl.SupplierID = qint32(b.ledgerId);
        sl.SupplierName = b.party;
        sl.PurchInvNo = b.invNo;
        sl.PurchDate = purchDate;
        if (!post.addStock(b.vchType, mdlStock::StockIn, invId, {}, sl, stockDate)) post.refuse();
    }
    // The stock must be in before the order and voucher steps. A failure here ends the save, and
    // the enclosing transaction takes back the bill rows too.
    if (!post.write()) post.refuse();

    if (b.orderId > 0) {
        // Free goods do not count against the order: 6 bought with 1 free passes 6.
        // removeStoredBill gives back by the same Qty column, so the two sides match. An item on
        // two lines is passed as two entries.
        std::vector<std::pair<qint64, double>> q;
        for (const PurchaseLine& l : b.lines) q.emplace_back(l.itemId, l.qty);
        posting::takeFromOrder(m_db, QStringLiteral("Purchase"), invId, b.orderId, q);
    }

    // It reads the header and sums the cess from the lines just written, so it must follow both
    // inserts, and it throws outside a transaction. The cast is needed because it takes a
    // non-const database.
    postPurchaseVouchers(const_cast<db::Database&>(m_db), invId);
    // Runs inside the transaction, so it is undone with the bill. The trial of checkForPrint calls
    // it too, so it should have no effect outside the database.
    if (m_options.alsoWrite) m_options.alsoWrite(m_db, invId);
    // The activity log line goes with the bill when the log is on this
    // connection (one commit); otherwise right after it.
    if (document::logsWithSave(m_db)) mdlMain::WriteUserLog(logLine(b));
    // Set once all writes have gone through, so a save that stops earlier does not hand out an id
    // that was never stored.
    b.invId = invId;
    b.autoNumber = autoNumber;
}

void PurchaseStore::moveOrderBalances(const db::Database& db, qint64 orderId,
                                      const std::vector<std::pair<qint64, double>>& quantities,
                                      int sign)
{
    posting::moveOrderBalances(db, orderId, quantities, sign);
}

void PurchaseStore::removeStoredBill(const db::Database& db, qint64 invId, const QString& vchType,
                                     bool vouchers)
{
    // The order id and the quantities come from the stored rows, not from the bill on screen, and
    // so must be read before the deletes below.
    const qint64 orderId = db::toInt(db.scalar(
        "SELECT OrderInvNo FROM tblPurchase WHERE InvId = ? AND VchType = ?", {invId, vchType}));
    if (orderId > 0) {
        std::vector<std::pair<qint64, double>> q;
        for (const auto& r : db.rows("SELECT ItemId, Qty FROM tblPurchaseItem WHERE InvID = ? "
                                     "ORDER BY SlNo",
                                     {invId}))
            q.emplace_back(db::toInt(r[0]), db::toDouble(r[1]));
        posting::giveBackToOrder(db, QStringLiteral("Purchase"), invId, orderId, q);
    }
    posting::execOneRow(db, "DELETE FROM tblPurchase WHERE InvId = ?", {invId});
    db.exec("DELETE FROM tblPurchaseItem WHERE InvID = ?", {invId});
    // A re-save must not count the bill twice in the batch rows.
    posting::giveBackBatchQuantities(db, vchType, invId);
    posting::DocumentPosting post(db);
    post.removeStock(vchType, invId);
    // A delete passes true. An edit passes false, as its vouchers are replaced when the bill is
    // posted again.
    if (vouchers) post.removeVouchers(vchType, invId);
    if (!post.write()) post.refuse();
}

QString PurchaseStore::storedBillStamp(const db::Database& db, qint64 invId)
{
    // All columns of the header and the lines go in, so a change to any of them shows. The fixed
    // line order makes unchanged rows give the same stamp every time.
    return posting::storedStamp(db,
                                {QStringLiteral("SELECT * FROM tblPurchase WHERE InvId = ?"),
                                 QStringLiteral("SELECT * FROM tblPurchaseItem WHERE InvID = ? ORDER BY SlNo")},
                                invId);
}

qint64 PurchaseStore::lockStoredBill(const db::Database& db, qint64 invId, const QString& vchType,
                                     const QString& stamp)
{
    const document::DocumentSave save(db, QStringLiteral("Purchase"), QStringLiteral("bill"));
    // The lock comes before the reads; otherwise another save could change the bill between the
    // comparison and the lock.
    save.lock(invId);
    const auto head = db.rows("SELECT VchType, OrderInvNo FROM tblPurchase WHERE InvId = ?", {invId});
    // Covers a bill deleted meanwhile, one of another kind, and one whose rows differ from those
    // loaded. An empty stamp skips the last comparison. changed() must not return, as the row is
    // used right after it.
    if (head.empty() || db::toText(head.front()[0]).compare(vchType, Qt::CaseInsensitive) != 0 ||
        (!stamp.isEmpty() && storedBillStamp(db, invId) != stamp))
        save.changed();
    return db::toInt(head.front()[1]);
}

std::optional<document::Refusal> PurchaseStore::tryDelete(qint64 invId, const QString& invNo, const QString& vchType,
                                                          const QString& stamp)
{
    const QString denied = mdlControlManager::permissionRefusal(3, "Purchase");
    if (!denied.isEmpty()) return document::Refusal{denied, ui::Icon::Critical};
    const document::DocumentSave save(m_db, QStringLiteral("Purchase"), QStringLiteral("bill"));
    const bool sameConnection = document::logsWithSave(m_db);
    const QString log = "Deleted " + vchType + " with VoucherNo : " + invNo;
    // The bill is locked before its returns are looked at, and the order id comes from the locked
    // row, so the order locked next is the one whose balance gets the goods back.
    const std::optional<document::Refusal> r = save.runDelete([&] {
        const qint64 order = lockStoredBill(m_db, invId, vchType, stamp);
        // Goods a return takes back stay bought while it stands.
        document::refuseWhileReturned(m_db, document::BillSide::purchase(), invId, QStringLiteral("deleted"));
        document::lockDrawnOn(m_db, QStringLiteral("Order"), {order});
        removeStoredBill(m_db, invId, vchType, true);
        if (sameConnection) mdlMain::WriteUserLog(log);
    });
    if (r) return r;
    // With the log on another connection the entry is written after the delete has succeeded, so a
    // refused delete is not logged.
    if (!sameConnection) mdlMain::WriteUserLog(log);
    return std::nullopt;
}

bool PurchaseStore::deleteEntry(qint64 invId, const QString& invNo, const QString& vchType, const QString& stamp)
{
    // Wraps tryDelete for callers that want the refusal shown; tryDelete itself leaves showing it
    // to the caller. True means that the bill is gone.
    const std::optional<document::Refusal> r = tryDelete(invId, invNo, vchType, stamp);
    if (r) r->show();
    return !r;
}

std::optional<PurchaseBill> PurchaseStore::load(qint64 invId, const QString& vchType) const
{
    // Both the id and the kind must match, so the id of a bill of another kind gives std::nullopt.
    const auto head = m_db.rows("SELECT * FROM tblPurchase WHERE VchType = ? AND InvId = ?",
                                {vchType, invId});
    if (head.empty()) return std::nullopt;
    const db::Row& h = head.front();
    PurchaseBill b;
    b.vchType = vchType;
    b.editMode = true;
    b.invId = db::toInt(h["InvId"]);
    b.invNo = db::toText(h["InvNo"]);
    b.autoNumber = db::toInt(h["AutoNumber"]);
    // Travels with the bill and comes back in the save, where writeBill hands it to
    // lockStoredBill.
    b.storedStamp = storedBillStamp(m_db, b.invId);
    b.taxMode = taxModeFromStored(db::toText(h["TaxType"]), TaxMode::GST);
    b.invDate = db::toDate(h["InvDate"]);
    b.stockDate = db::toDate(h["StockDate"]);
    if (!b.stockDate.isValid()) b.stockDate = b.invDate;
    b.mop = db::toText(h["MOP"]).isEmpty() ? QStringLiteral("Cash") : db::toText(h["MOP"]);
    b.party = db::toText(h["Party"]);
    b.ledgerId = db::toInt(h["LedgerId"]);
    b.discountAmt = db::toDouble(h["Discount"]);
    b.otherExp = db::toDouble(h["OtherExpense"]);
    b.orderId = db::toInt(h["OrderInvNo"]);
    b.narration = db::toText(h["VchNarration"]);
    b.roundOff = db::toDouble(h["RoundOff"]);
    b.creditNote = db::toDouble(h["CreditNote"]);
    b.cessOnTax = db::toDouble(h["CessOnTax"]);
    b.taxForFree = db::toInt(h["TaxForFree"]) == 1;
    // The default is for NULL alone; an empty stored text is kept. The bill type below follows the
    // same rule.
    b.gstType = h["GSTType"].isNull() ? QStringLiteral("GSTR1 B2B") : db::toText(h["GSTType"]);
    b.stateId = int(db::toInt(h["StateID"]));
    b.storedStateId = b.stateId;
    b.partyGstin = db::toText(h["PARTYGSTIN"]).trimmed();
    b.cashDisc = db::toDouble(h["CASHDISC"]);
    b.billType = h["Billtype"].isNull() ? QStringLiteral("Regular Purchase") : db::toText(h["Billtype"]);
    b.manualTaxEntry = db::toInt(h["ManualTaxEntry"]) == 1;
    // The stored discount amount is the master until the user changes it.
    if (b.discountAmt > 0) b.discPerEnabled = false;

    // The LEFT JOIN keeps lines whose item is gone. The aliases keep the master's code and name
    // apart from columns of the line itself.
    const auto lines = m_db.rows(
        "SELECT SI.*, I.ItemCode AS MasterCode, I.ItemName AS MasterName "
        "FROM tblPurchaseItem SI "
        "LEFT JOIN tblItemMaster I ON I.ItemID = SI.ItemId WHERE SI.InvID = ? ORDER BY SI.SlNo",
        {invId});
    for (const db::Row& r : lines) {
        PurchaseLine l;
        l.itemId = db::toInt(r["ItemId"]);
        l.nameText = db::toText(r["MasterName"]);
        l.codeText = db::toText(r["MasterCode"]);
        // A line whose item row is gone is shown too, so that it is not lost;
        // the save refuses it by name.
        if (r["MasterCode"].isNull() && r["MasterName"].isNull())
            l.nameText = QStringLiteral("(item %1 missing)").arg(l.itemId);
        l.expiry = gridDate(db::toDate(r["Expiry"]));
        l.mfgDate = gridDate(db::toDate(r["MfgDate"]));
        l.batch = db::toText(r["Batch"]);
        l.qty = db::toDouble(r["Qty"]);
        l.free = db::toDouble(r["Free"]);
        l.mrp = db::toDouble(r["MRP"]);
        l.prate = db::toDouble(r["Prate"]);
        l.ptr = db::toDouble(r["PTR"]);
        l.srate = db::toDouble(r["Srate"]);
        l.disPer = db::toDouble(r["DisPer"]);
        l.discount = db::toDouble(r["Discount"]);
        // TaxPer and TaxAmount come first as a fallback; the CGST columns replace them below where
        // they are not NULL. A row with TaxPer 9 and no CGSTTaxPer thus loads with 9 %.
        l.cgstPer = db::toDouble(r["TaxPer"]);
        l.cgstAmt = db::toDouble(r["TaxAmount"]);
        l.sgstPer = db::toDouble(r["SGSTTaxPer"]);
        l.sgstAmt = db::toDouble(r["SGSTTaxAmt"]);
        if (!r["CGSTTaxPer"].isNull()) l.cgstPer = db::toDouble(r["CGSTTaxPer"]);
        if (!r["CGSTTaxAmt"].isNull()) l.cgstAmt = db::toDouble(r["CGSTTaxAmt"]);
        l.igstPer = db::toDouble(r["IGSTTaxPer"]);
        l.igstAmt = db::toDouble(r["IGSTTaxAmt"]);
        l.net = db::toDouble(r["Amount"]);
        l.rateInclusiveSales = db::toInt(r["RateInclusiveSales"]) == 1;
        l.rateInclusive = db::toInt(r["RateInclusive"]) == 1;
        l.conversion = r["Conversion"].isNull() ? 1 : db::toDouble(r["Conversion"]);
        // The line's cess as it was saved, whatever the item's is now. Lines
        // of older versions kept only the amount: charged on the GST's base,
        // it is to the GST as its percentage is to the GST's.
        l.cessPer = r["IcessPer"].isNull()
                        ? storedCessPer(db::toDouble(r["icessAmt"]), l.cgstAmt + l.sgstAmt + l.igstAmt,
                                        l.cgstPer + l.sgstPer + l.igstPer, db::toDouble(r["itaxableamt"]))
                        : db::toDouble(r["IcessPer"]);
        b.lines.push_back(l);
    }
    // The balance and the tax totals are not read from the header but worked out here from the
    // lines and boxes, so this has to come after all of them are filled.
    m_calc.CalcAmounts(b);
    return b;
}

} // namespace purchase
