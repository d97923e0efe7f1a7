/*
 * Turns the rows of an import grid and their invoice header into one PurchaseBill and hands it to
 * PurchaseStore. The rows not yet marked in ICDummy are picked out first; each becomes a bill line
 * with its item looked up, and then the supplier, GSTIN and state are resolved. PurchaseCalc works
 * out the totals, which are held against the invoice's own total before the save. Helpers that
 * meet bad input throw a Refusal, which run() catches at its end together with database errors.
 * Rows are marked only after a successful save, so a failed import can be repeated and a finished
 * one is not booked twice.
 */
#include "purchase/PurchaseImport.h"

#include "core/NumberChecks.h"
#include "core/Numbers.h"

#include "core/Dates.h"
#include "core/mdlControlManager.h"
#include "core/ui/Prompt.h"
#include "purchase/PurchaseStore.h"

#include <QHash>
#include <cmath>

namespace purchase {

namespace {

// Thrown to abandon the import from any depth. The message must be a full sentence, since the
// handler in run() appends another one to it.
struct Refusal {
    QString message;
};

// What a bill line takes over from the item master. An id of 0 means that no item was found, and
// run() tests for exactly that.
struct ItemRow {
    qint64 id = 0;
    QString code, name;
    double conversion = 1, srate = 0, mrp = 0;
    bool rateInclusiveSales = false;
};

// The item whose code or name is either text (without regard to case); empty
// texts match nothing. A code match comes before a name match.
ItemRow findItem(const db::Database& db, const QString& code, const QString& name)
{
    // Each non-empty text is tried against both columns, so a code typed in the name column still
    // finds its item. Every text adds two conditions and two parameters, which must stay in step.
    QStringList cond;
    db::Params p;
    for (const QString& t : {code, name}) {
        if (t.isEmpty()) continue;
        cond << QStringLiteral("ItemCode = ?") << QStringLiteral("ItemName = ?");
        p << t << t;
    }
    if (cond.isEmpty()) return {};
    // Binds the placeholder in ORDER BY, so it has to come after the parameters of the conditions.
    // Among equally ranked rows the lowest ItemID wins.
    p << code;
    const auto rows = db.rows("SELECT ItemID, ItemCode, ItemName, Conversion, RateInclusive, SRate, MRP FROM tblItemMaster "
                              "WHERE " + cond.join(QStringLiteral(" OR ")) +
                                  " ORDER BY CASE WHEN ItemCode = ? THEN 0 ELSE 1 END, ItemID LIMIT 1",
                              p);
    if (rows.empty()) return {};
    const db::Row& r = rows.front();
    ItemRow it;
    it.id = db::toInt(r[0]);
    it.code = db::toText(r[1]);
    it.name = db::toText(r[2]);
    // A stored conversion of zero or less counts as 1, the same fallback as in
    // PurchaseCalc::fillFromItem.
    it.conversion = db::toDouble(r[3]) > 0 ? db::toDouble(r[3]) : 1;
    it.rateInclusiveSales = db::toInt(r[4]) == 1;
    it.srate = db::toDouble(r[5]);
    it.mrp = db::toDouble(r[6]);
    return it;
}

// Reads one cell of a line or refuses the whole invoice. lineText and what only serve the message;
// quantities pass their own limit in place of the default one for amounts.
double number(const ImportLine& line, int col, const QString& lineText, const QString& what,
              double limit = Numbers::kMaxAmount)
{
    const std::optional<double> v = readNumber(line.value(col));
    if (!v)
        throw Refusal{QStringLiteral("%1: the %2 \"%3\" is not a number.").arg(lineText, what, line.value(col).trimmed())};
    // Nothing negative, and nothing beyond what a bill holds.
    const QString problem = Numbers::valueProblem(QStringLiteral("the %1 of %2").arg(what, lineText), *v, limit);
    if (!problem.isEmpty()) throw Refusal{problem};
    return *v;
}

// A blank header box counts as 0, so an invoice that shows no discount, expense or total can still
// be imported. Other text that cannot be read refuses the invoice instead of silently becoming 0.
double headerNumber(const QString& text, const QString& what)
{
    if (text.trimmed().isEmpty()) return 0;
    const std::optional<double> v = readNumber(text);
    if (!v) throw Refusal{QStringLiteral("The %1 \"%2\" is not a number.").arg(what, text.trimmed())};
    return *v;
}

} // namespace

// Runs the import on an ImportLines built from the lists, then carries only the ICDummy marks back
// to the caller's rows. A row too short to have that column is left as it is.
ImportResult PurchaseImporter::run(const InvoiceHeader& header, std::vector<QStringList>& lines,
                                   const ImportChoice& choice)
{
    ImportLines read(lines);
    const ImportResult out = run(header, read, choice);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > ICDummy) lines[i][ICDummy] = read[i].value(ICDummy);
    return out;
}

ImportResult PurchaseImporter::run(const InvoiceHeader& header, ImportLines& lines, const ImportChoice& choice)
{
    // The status starts as Refused, so every plain "return out" below reports a refusal.
    ImportResult out;
    // The lines still to write: every line read, less those marked as written.
    std::vector<size_t> todo;
    bool anyLine = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].value(ICItemName).trimmed().isEmpty()) continue;
        anyLine = true;
        // A mark that does not read as a number counts as 0, so such a line is still to be
        // written. The index is kept, not the line, because the mark and the unknown-item result
        // refer to the grid's own rows.
        if (readNumber(lines[i].value(ICDummy)).value_or(0) == 0) todo.push_back(i);
    }
    if (!anyLine) {
        ui::warn(QStringLiteral("There are no lines to import. Please read an invoice first."));
        out.status = ImportResult::NothingToImport;
        return out;
    }
    if (todo.empty()) {
        ui::info(QStringLiteral("This invoice has been imported already."));
        out.status = ImportResult::AlreadyImported;
        return out;
    }
    if (!mdlControlManager::CheckPermission(1, "Purchase")) return out;

    try {
        PurchaseBill b;
        b.vchType = choice.vchType.trimmed().isEmpty() ? QStringLiteral("Purchase") : choice.vchType.trimmed();
        b.invNo = header.invNo.trimmed();
        b.invDate = readShownDate(header.date);
        if (!b.invDate.isValid())
            throw Refusal{header.date.trimmed().isEmpty()
                              ? QStringLiteral("The invoice has no date.")
                              : QStringLiteral("The invoice date \"%1\" is not a date.").arg(header.date.trimmed())};
        b.stockDate = b.invDate;
        b.mop = header.mop.trimmed().isEmpty() ? QStringLiteral("Cash") : header.mop.trimmed();
        b.party = header.party.trimmed();
        b.taxMode = TaxMode::GST;
        // Only a starting value: CalcAmounts replaces it with the section that follows from the
        // GSTIN, the state, the balance and the date.
        b.gstType = QStringLiteral("GSTR1 B2B");
        b.partyGstin = header.gstNo.trimmed();
        // Read here so that a bad figure stops the import early, but applied only once the lines
        // are in the bill, because its percentage depends on their amount.
        const double discount = headerNumber(header.discount, QStringLiteral("discount"));
        b.otherExp = headerNumber(header.expense, QStringLiteral("expense"));

        // The lines, each checked and its item found, before anything is written.
        QHash<QString, ItemRow> items;
        // Lines repeating the same code and name share one lookup through the items hash.
        for (size_t i : todo) {
            const ImportLine& g = lines[i];
            const QString name = g.value(ICItemName).trimmed(), code = g.value(ICItemCode).trimmed();
            const QString lineText = QStringLiteral("Line %1 (%2)").arg(g.value(ICNo).trimmed(), name);
            PurchaseLine l;
            l.batch = g.value(ICBatch).trimmed();
            if (l.batch.isEmpty()) throw Refusal{lineText + QStringLiteral(" has no batch.")};
            const QDate expiry = readShownDate(g.value(ICExpiry));
            if (!expiry.isValid())
                throw Refusal{g.value(ICExpiry).trimmed().isEmpty()
                                  ? lineText + QStringLiteral(" has no expiry date.")
                                  : lineText + QStringLiteral(": the expiry \"%1\" is not a date.")
                                                   .arg(g.value(ICExpiry).trimmed())};
            // The bill line holds dates as text. The four-digit year keeps the century, which the
            // grid's two-digit form would drop.
            l.expiry = Dates::format(expiry, "dd/MMM/yyyy");
            l.qty = number(g, ICQty, lineText, QStringLiteral("quantity"), Numbers::kMaxQuantity);
            l.free = number(g, ICFree, lineText, QStringLiteral("free quantity"), Numbers::kMaxQuantity);
            // Neither figure can be negative here, so the sum is 0 only when both are. A line of
            // free goods alone, say quantity 0 and free 10, passes.
            if (l.qty + l.free == 0) throw Refusal{lineText + QStringLiteral(" has no quantity.")};
            l.prate = number(g, ICPrate, lineText, QStringLiteral("purchase rate"));
            l.srate = number(g, ICSrate, lineText, QStringLiteral("sale rate"));
            l.mrp = number(g, ICMrp, lineText, QStringLiteral("MRP"));
            // The percentages are those the invoice shows; the item master's are not consulted. No
            // cess is read, so cessPer stays 0.
            l.cgstPer = number(g, ICCgstPer, lineText, QStringLiteral("CGST %"));
            l.sgstPer = number(g, ICSgstPer, lineText, QStringLiteral("SGST %"));
            l.igstPer = number(g, ICIgstPer, lineText, QStringLiteral("IGST %"));
            // Held as an amount, from which CalcAmounts derives the percentage: 50 on a line
            // amount of 1000 gives a disPer of 5.
            l.discount = number(g, ICDiscount, lineText, QStringLiteral("discount"));
            // "YES": the invoice's rate holds the taxes.
            l.rateInclusive = g.value(ICRateIn).trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;

            // The separator keeps the two texts apart: without it, code "AB" with name "C" and
            // code "A" with name "BC" would share one entry.
            const QString key = code.toUpper() + QChar(0x1F) + name.toUpper();
            auto it = items.constFind(key);
            if (it == items.constEnd()) it = items.insert(key, findItem(m_db, code, name));
            // Stops at the first unknown item, with the half-filled bill dropped and nothing
            // saved. The row index and both texts let the caller offer that item for entry and
            // then run the import again.
            if (it->id == 0) {
                out.status = ImportResult::UnknownItem;
                out.line = int(i);
                out.itemName = name;
                out.itemCode = code;
                return out;
            }
            l.itemId = it->id;
            l.nameText = it->name;
            l.codeText = it->code;
            l.conversion = it->conversion;
            l.rateInclusiveSales = it->rateInclusiveSales;
            // An invoice without a sale rate or MRP keeps the item's own, as the
            // purchase window does when the item is picked: the save writes both
            // to the new batch and the item.
            if (l.srate == 0) l.srate = it->srate;
            if (l.mrp == 0) l.mrp = it->mrp;
            b.lines.push_back(l);
        }

        const std::vector<db::Row> supplier =
            m_db.rows("SELECT LID, Fax FROM tblLedger WHERE LName = ? ORDER BY LID LIMIT 1", {b.party});
        // The supplier is matched by name alone; the Fax column of the same row is read below as
        // the GSTIN.
        const qint64 lid = supplier.empty() ? 0 : db::toInt(supplier.front()[0]);
        b.ledgerId = lid != 0 ? lid : kUnknownSupplierLedger;
        // An invoice that shows no GSTIN (its template has no box for it) is
        // the supplier's, as the purchase window fills it when he is picked;
        // one unknown or without a GSTIN is unregistered.
        if (b.partyGstin.isEmpty()) {
            const QString kept = lid != 0 ? db::toText(supplier.front()[1]).trimmed() : QString();
            b.partyGstin = kept == QLatin1String("0") ? QString() : kept;
        }
        if (b.partyGstin.isNull()) b.partyGstin = QLatin1String("");
        const qint64 state = header.state.trimmed().isEmpty()
                                 ? 0
                                 : db::toInt(m_db.scalar("SELECT StateId FROM tblStates WHERE State = ? "
                                                         "ORDER BY StateId LIMIT 1",
                                                         {header.state.trimmed()}));
        // The state decides interState and the GSTR-1 section in CalcAmounts; it does not alter
        // the tax percentages taken from the lines.
        b.stateId = state != 0 ? int(state) : kDefaultStateId;

        // The same invoice of the same supplier is booked once.
        if (const auto stored = storedSupplierInvoice(m_db, b.ledgerId == kUnknownSupplierLedger ? 101 : b.ledgerId,
                                                      b.party, b.invNo))
            throw Refusal{QStringLiteral("The invoice %1 of %2 is already stored as the %3.")
                              .arg(b.invNo, b.party, stored->name())};

        PurchaseCalc calc(m_settings);
        calc.CalcAmounts(b);
        // Goes through the discount box logic so that the amount is the master. With 50 on a bill
        // amount of 1000, discPer becomes 5 and discPerEnabled false, so later recalculations keep
        // the 50.
        calc.discountAmtTyped(b, discount);

        // The bill is booked at the invoice's own total: a difference within
        // the round-off becomes the round-off; a larger one is shown and asked.
        const double invoiceTotal = headerNumber(header.amount, QStringLiteral("invoice amount"));
        // A blank or zero total gives nothing to compare with, and the bill keeps its own balance.
        if (invoiceTotal != 0) {
            // roundOff is still 0 here, so the balance is the bare bill total. An invoice total of
            // 1180.00 against 1179.60 gives 0.40, which is within the limit; the recalculation
            // then brings the balance to 1180.00.
            const double difference = calc.roundAmt(invoiceTotal - b.balance);
            if (std::fabs(difference) <= kImportRoundOff) {
                b.roundOff = difference;
                calc.CalcAmounts(b);
            } else {
                ui::PromptRequest q;
                q.text = QStringLiteral("The invoice's own total is %1, but the bill comes to %2. "
                                        "Do you want to import it at %2?")
                             .arg(QString::number(invoiceTotal, 'f', 2), QString::number(b.balance, 'f', 2));
                q.buttons = ui::YesNo;
                q.icon = ui::Icon::Question;
                q.defaultButton = ui::No;
                // Any answer but Yes ends the import as refused. Yes books the bill at its own
                // total, with roundOff left at 0.
                if (ui::prompter().ask(q) != ui::Yes) return out;
            }
        }

        PurchaseStore store(m_db, m_settings);
        SaveOptions options;
        options.askQuestions = false;
        // The lines built above never get a manufacturing date, so a save that demanded one could
        // not accept them.
        options.mfgDateRequired = false;
        const qint64 vchTypeId = choice.vchTypeId, ccid = choice.costCentreId;
        // PurchaseBill has no fields for these two ids, so they are written to the bill's row by
        // its InvId. They are captured by value, which frees the function from the lifetime of
        // choice.
        options.alsoWrite = [vchTypeId, ccid](const db::Database& db, qint64 invId) {
            db.exec("UPDATE tblPurchase SET vchtypeID = ?, CCID = ? WHERE InvId = ?", {vchTypeId, ccid, invId});
        };
        store.setOptions(std::move(options));
        const SaveOutcome saved = store.save(b);
        // The marks stay untouched when the save fails, so the same lines are taken up by the next
        // run.
        if (!saved.saved) return out;
        for (size_t i : todo) lines[i].set(ICDummy, QStringLiteral("1"));
        out.status = ImportResult::Imported;
        out.invId = b.invId;
        return out;
    } catch (const Refusal& r) {
        // Both handlers leave the status at Refused; exceptions of other types pass on to the
        // caller.
        ui::warn(r.message + QStringLiteral(" The invoice was not imported."));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    return out;
}

} // namespace purchase
