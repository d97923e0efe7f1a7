#include "sales/SalesBillSave.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/CreditUses.h"
#include "core/document/LockOrder.h"
#include "core/document/RecordLock.h"
#include "core/document/ReturnLinks.h"
#include "core/document/Rows.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/OrderBalances.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "core/posting/YearSeam.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesColumns.h"
#include "sales/SalesCreditNotes.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesOrders.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace sales {

namespace {

const char* const kHeaderColumns[] = {
    "InvId", "InvNo", "AutoNum", "InvDate", "VchType", "MOP", "LedgerId", "Party", "Discount",
    "PriceListID", "TaxType", "TaxAmt", "Astamt", "GrossAmt", "BillAmt", "OtherExpense", "DoctorID",
    "OrderInvNo", "DoctorName", "blnPetty", "Cancelled", "SalesManID", "Address", "DebitNoteAmt",
    "RoundOff", "taxable", "Nontaxable", "medicine", "DiscPer", "CessOnMedTax", "CessOnTax",
    "ValueMedicine", "TaxMedicine", "TaxOnMRP", "Taxable4", "Tax4", "Taxable12", "Tax12", "MRPTotal",
    "PtrTotal", "RateTotal", "TaxSuffTotal", "FreeTax", "Narration", "cessPercentage", "NoteIDS",
    "TaxExempted", "RateTotalWoFree", "PLID", "CSTAmount", "GSTType", "StateID", "CGSTTotal",
    "SGSTTotal", "IGSTTotal", "PARTYGSTIN", "CashDiscPer", "CashDiscount", "BillType", "Portcode",
    "ShippingBillNo", "ShippingBillDate", "FloodCessTot"};

const char* const kLineColumns[] = {
    "slno", "InvID", "ItemId", "Qty", "Rate", "UnitId", "Batch", "expiry", "StockDet", "TaxPer",
    "TaxAmount", "AstAmount", "Amount", "Conversion", "MRP", "Prate", "MfgDate", "RateInclusive", "PTR",
    "FREE", "SratePercent", "AddTaxTovalueSales", "TaxonMRP", "iTaxableAmt", "firstpoint", "DiscPer",
    "Discount", "BlnMRPTaxInclusive", "FreeMedTax", "CGSTTaxPer", "CGSTTaxAmt", "SGSTTaxPer",
    "SGSTTaxAmt", "IGSTTaxPer", "IGSTTaxAmt", "IcessPer", "Icessamt", "SRateTaxExclusive",
    "IfloodCessPer", "IFloodCessAmt"};

constexpr int kHeaderColumnCount = int(sizeof(kHeaderColumns) / sizeof(kHeaderColumns[0]));
constexpr int kLineColumnCount = int(sizeof(kLineColumns) / sizeof(kLineColumns[0]));

// "slno, InvID, ...": the columns as an insert names them.
QString columnList(const char* const* cols, int count)
{
    QStringList n;
    for (int i = 0; i < count; ++i) n << QLatin1String(cols[i]);
    return n.join(QStringLiteral(", "));
}

} // namespace

std::vector<std::pair<double, double>> quantitiesLeavingStock(const db::Database& db, const SalesBillHeader& h,
                                                               const SalesLines& lines)
{
    std::vector<std::pair<double, double>> out;
    // What the ticked delivery notes took out, by item and batch.
    QHash<QString, std::pair<double, double>> pool;
    if (h.fromDeliveryNote && !h.tickedNotes.isEmpty()) {
        QString marks;
        db::Params p;
        for (qint64 id : h.tickedNotes) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            p << id;
        }
        for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemID, Batch, QtyOut, Free FROM tblStockJournalDetail "
                                                       "WHERE VchID IN (") + marks + QStringLiteral(")"),
                                        p)) {
            auto& left = pool[QString::number(db::toInt(r[0])) + QChar(0x1F) + db::toText(r[1]).trimmed().toUpper()];
            left.first += db::toDouble(r[2]);
            left.second += db::toDouble(r[3]);
        }
    }
    for (int r = 1; r <= lines.billed(); ++r) {
        const SalesLine& line = lines.row(r);
        double qty = line[ColQty], free = line[ColFree];
        const QString key = QString::number(line.itemId) + QChar(0x1F) + line.batch.trimmed().toUpper();
        auto it = pool.find(key);
        if (it != pool.end()) {
            const double q = std::min(qty, std::max(0.0, it->first));
            const double f = std::min(free, std::max(0.0, it->second));
            it->first -= q;
            it->second -= f;
            qty -= q;
            free -= f;
        }
        out.emplace_back(qty, free);
    }
    return out;
}

double netRatePerUnit(const SalesLine& line)
{
    const double qty = line[ColQty];
    if (qty <= 0) return 0;
    return line[ColTaxable] / qty;
}

SalesBillSave::SalesBillSave(const db::Database& db, SalesBillHeader& header, LineTable& lines,
                             const CalcSettings& settings)
    : m_db(db), h(header), m_lines(lines), m_settings(settings)
{
    recalc = [this] { recalcBill(h, m_lines, m_settings); };
}

void SalesBillSave::readLinesOfGrid()
{
    const quint64 changes = m_lines.changes();
    if (m_docRead == changes) return;
    m_doc = readLines(m_lines);
    m_docRead = changes;
}

void SalesBillSave::recalcLines()
{
    if (recalc) recalc();
    readLinesOfGrid();
}

SalesBillSave::CheckOutcome SalesBillSave::refuse(Focus f, int row, const QString& message, ui::Icon icon)
{
    m_focus = f;
    m_focusRow = row;
    CheckOutcome out;
    out.refusal = document::Refusal{message, icon};
    out.notice = m_notice;
    return out;
}

SalesBillSave::CheckOutcome SalesBillSave::tryCheck(const document::Answers& answers)
{
    m_focus = Focus::None;
    m_focusRow = -1;
    m_notice = document::Refusal{QString(), ui::Icon::Critical};
    // A question not yet answered Yes stops the checks until it is; a No
    // leaves the focus at the line asked about.
    auto yes = [&](const QString& key) { return document::answer(answers, key) == ui::Yes; };
    // A question's key: its kind and line ("loss:3"), made only where a line is in question.
    auto keyOf = [](const char* kind, int r) { return QLatin1String(kind) + QLatin1Char(':') + QString::number(r); };
    auto ask = [&](const QString& key, const QString& text, int defaultButton, Focus f, int row) {
        CheckOutcome out = refuse(f, row);
        if (!document::answer(answers, key)) {
            document::Question q(key, text);
            q.defaultButton = defaultButton;
            out.question = q;
        }
        return out;
    };
    // Rights: every kind is checked under its own name, new (1) or edit (2).
    const int mode = h.editMode ? 2 : 1;
    for (const char* kind : {"Sales", "Estimate", "PettySales", "SalesCash", "SalesCredit"}) {
        if (h.vchType.compare(QLatin1String(kind), Qt::CaseInsensitive) != 0) continue;
        const QString denied = mdlControlManager::permissionRefusal(mode, QLatin1String(kind));
        if (!denied.isEmpty()) return refuse(Focus::None, -1, denied, ui::Icon::Critical);
    }

    if (h.partyId < 102 && !h.completed) {
        m_notice.message = QStringLiteral("Genereal customers can't keep incomplete Bills.");
        h.completed = true;
    }
    if (h.vchNo.trimmed().isEmpty()) return refuse(Focus::VchNo, -1, QStringLiteral("Please enter the VoucherNumber"));
    if (h.mop < 0) h.mop = 0;
    if (h.mop == 1 && h.partyId < 102)
        return refuse(Focus::Party, -1, QStringLiteral("Please select a party for the credit sale"),
                      ui::Icon::Information);
    if (h.partyId == 0) h.partyId = 100;
    // The bill's GSTIN box: a typed GSTIN must be a valid one.
    try {
        const QString kept = h.editMode && h.invId > 0
                                 ? db::toText(m_db.scalar(QStringLiteral("SELECT PARTYGSTIN FROM tblSales WHERE InvId = ?"),
                                                          {h.invId}))
                                 : QString();
        // A customer's GSTIN belongs on his own bills; a bill type for a
        // registered buyer needs one.
        // A walk-in bill issued with a GSTIN the books gave a customer since
        // keeps it.
        const bool keptGstin = !kept.trimmed().isEmpty() && kept.trimmed().compare(h.partyGstin.trimmed(),
                                                                                  Qt::CaseInsensitive) == 0;
        for (const QString& no : {keptGstin ? QString() : foreignGstinRefusal(m_db, h),
                                  masters::typedGstinRefusal(m_db, h.partyId, h.partyGstin, kept),
                                  registeredBuyerRefusal(h)})
            if (!no.isEmpty()) return refuse(Focus::Party, -1, no);
    } catch (const db::DbError& e) {
        return refuse(Focus::None, -1, e.text(), ui::Icon::Critical);
    }

    // Blank lines (the batch not counted) are removed; the entry row stays.
    readLinesOfGrid();
    bool removed = false;
    for (int r = m_doc.billed(); r >= 1; --r)
        if (m_doc.row(r).blank) {
            m_lines.removeRow(r);
            removed = true;
        }
    if (removed) readLinesOfGrid();

    // Every figure typed in a line is a number a bill can hold.
    for (int r = 1; r <= m_doc.billed(); ++r)
        if (!m_doc.row(r).badFigure.isEmpty()) return refuse(Focus::Grid, r, m_doc.row(r).badFigure);

    for (int r = m_doc.billed(); r >= 1; --r) {
        const SalesLine& line = m_doc.row(r);
        const QString& code = line.code;
        if (line.itemId == 0)
            return refuse(Focus::Grid, r,
                          QStringLiteral("Please Correct or remove this invalid Entry [Alt+Del to delete a row]"));
        const double qty = line[ColQty], free = line[ColFree];
        // Saving a line without a price is the doubtful answer: No is the default.
        if (qty != 0 && line[ColRate] == 0 && !yes(keyOf("zero", r)))
            return ask(keyOf("zero", r),
                       QStringLiteral("The Item ") + code + QStringLiteral(" seems to be Zero Rate. Do you want to Save "),
                       ui::No, Focus::Grid, r);
        if (qty + free == 0 || line[ColMrp] == 0 || code.isEmpty() || line.batch.trimmed().isEmpty()) {
            // Yes removes the line and stops: the user saves again.
            if (!yes(keyOf("invalid", r)))
                return ask(keyOf("invalid", r),
                           QStringLiteral("The Item ") + code +
                               QStringLiteral(" seems to be invalid. Do you want to remove the item and Save again"),
                           0, Focus::Grid, r);
            m_lines.removeRow(r);
            readLinesOfGrid();
            return refuse(Focus::ItemEditor, m_doc.rowCount() - 1);
        }
    }

    // The expense is kept to the paisa, as every document keeps it.
    h.otherExp = document::keptAmount(h.otherExp, document::Formats::of(m_settings.qtyFormat, m_settings.amtFormat));

    // The amounts are worked out once: the questions below change no line.
    bool recalculated = false;
    if (!h.editMode) {
        recalcLines();
        recalculated = true;
        // What of each line the delivery notes already took out of stock.
        std::vector<std::pair<double, double>> leaving;
        try {
            leaving = quantitiesLeavingStock(m_db, h, m_doc);
        } catch (const db::DbError& e) {
            return refuse(Focus::None, -1, e.text());
        }
        for (int r = m_doc.billed(); r >= 1; --r) {
            const SalesLine& line = m_doc.row(r);
            const QString& code = line.code;
            // A loss is a purchase rate above what the line really sells at.
            const double prate = line[ColPRate];
            if (line[ColQty] > 0 && prate > netRatePerUnit(line) && !yes(keyOf("loss", r)))
                return ask(keyOf("loss", r),
                           QStringLiteral("The Item [ ") + code + QStringLiteral(" ] seems to be billed on loss.") +
                               QStringLiteral("\n") + QStringLiteral(" Are you sure to proceed "),
                           0, Focus::Grid, r);
            // Lines from delivery notes left the stock with their notes: the bill
            // posts no stock for them and their batch stock is not in question;
            // a line added by hand (or more than the notes gave) is.
            const auto& [outQty, outFree] = leaving[size_t(r - 1)];
            if (outQty + outFree > 0 && line[ColQoh] < outQty + outFree && !yes(keyOf("negative", r)))
                return ask(keyOf("negative", r),
                           QStringLiteral("The Item [ ") + code +
                               QStringLiteral(" ] seems to be billed on Negative stock.") + QStringLiteral("\n") +
                               QStringLiteral(" Are you sure to proceed "),
                           ui::No, Focus::Grid, r);
        }
    }
    if (!recalculated) recalcLines();
    if (m_doc.rowCount() <= 2)
        return refuse(Focus::Grid, 1, QStringLiteral("Please enter items to save the voucher"), ui::Icon::Information);
    if (h.netAmt == 0)
        return refuse(Focus::None, -1, QStringLiteral("Required Fields are not filled properly. Can't Save Now"));
    if (h.balance < 0)
        return refuse(Focus::None, -1, QStringLiteral("The cash discount is more than the bill. Please correct it."));
    // What the figures come to must fit the books as well.
    // A line is named only for the message of the first amount refused.
    document::FigureReader worked(document::Formats::asTyped());
    for (int r = 1; r <= m_doc.billed(); ++r) {
        const double net = m_doc.value(r, ColNet);
        QString problem;
        if (document::checkFigure(net, document::Figure::Amount, QString(), document::Formats::asTyped(), &problem,
                                  true))
            continue;
        worked.check(net, document::Figure::Amount, lineName(m_doc, r, QStringLiteral("amount")), r, ColNet, true);
        break;
    }
    if (!worked.ok()) return refuse(Focus::Grid, worked.refusal().line, worked.refusal().message);
    for (const double* total : {&h.netAmt, &h.balance, &h.taxAmount})
        worked.check(*total, document::Figure::Amount, QStringLiteral("the bill's total"), 1, -1, true);
    if (!worked.ok()) return refuse(Focus::Grid, 1, worked.refusal().message);
    CheckOutcome out;
    out.saved = true;
    out.notice = m_notice;
    return out;
}

bool SalesBillSave::check()
{
    return document::askThrough([&](const document::Answers& answers) { return tryCheck(answers); }).saved;
}

void SalesBillSave::writeHeader(qint64 autoNum)
{
    const double tax = h.taxAmount, nonTaxable = h.nonTaxable, cessOnTax = h.cessOnTaxTotal;
    const db::Params p{
        h.invId, h.vchNo, autoNum, h.billDate, h.vchType, h.mopText(), h.partyId, h.party,
        h.discount, 0, taxModeText(h.taxMode).trimmed(), tax, tax, h.netAmt, h.balance,
        h.otherExp, QStringLiteral("0"), h.orderId, QString(), h.completed ? 1 : 0, 0, h.salesManId,
        h.address, h.creditNote, h.roundOff, h.taxable, nonTaxable, 0, h.discPer,
        cessOnTax, h.cessOnTaxCaption, 0, tax, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, h.narration, h.cessPer,
        h.noteIds, nonTaxable, 0, h.priceListId, cessOnTax, h.gstType, h.stateId, h.cgstTot,
        h.sgstTot, h.igstTot, h.partyGstin, h.cashDiscPer, h.cashDisc, h.billType,
        h.portCode, h.shippingBillNo, h.shippingBillDate, h.floodCessTot};
    static const QString columns = columnList(kHeaderColumns, kHeaderColumnCount);
    document::insertRows(m_db, QStringLiteral("tblSales"), columns, {p});
}

void SalesBillSave::writeLines(posting::DocumentPosting& post)
{
    const bool postsStock = h.vchType.toUpper() != QLatin1String("ESTIMATE");
    // A line from a delivery note left the stock with its note; the rest of a
    // bill from notes (lines added by hand) leaves it now.
    const std::vector<std::pair<double, double>> leaving =
        postsStock ? quantitiesLeavingStock(m_db, h, m_doc) : std::vector<std::pair<double, double>>();
    mdlStock::StockLine sl;
    std::vector<db::Params> rows;
    rows.reserve(size_t(m_doc.billed()));
    for (int r = 1; r <= m_doc.billed(); ++r) {
        const SalesLine& line = m_doc.row(r);
        auto v = [&](int c) { return line[c]; };
        const QDate& expiry = line.expiry;
        const QDate& mfg = line.mfgDate;
        const qint64 itemId = line.itemId;
        const double qty = v(ColQty);
        if (postsStock && leaving[size_t(r - 1)].first + leaving[size_t(r - 1)].second > 0) {
            sl.ItemID = qint32(itemId);
            sl.SRate = qty > 0 ? v(ColNet) / qty : 0;
            if (qty > 0) sl.SRateWOTax = v(ColRate);
            sl.PTR = v(ColPtr);
            sl.Qty = leaving[size_t(r - 1)].first;
            sl.Free = leaving[size_t(r - 1)].second;
            sl.MRP = v(ColMrp);
            sl.Spare = QStringLiteral("0");
            sl.Batch = line.batch;
            sl.Expiry = expiry.isValid() ? QDate(expiry.year(), expiry.month(), 1) : QDate();
            sl.MfgDate = mfg.isValid() ? QDate(mfg.year(), mfg.month(), 1) : QDate();
            sl.PRate = v(ColPRate);
            // A line whose stock cannot be posted stops the whole save.
            if (!post.addStock(h.vchType, mdlStock::StockOut, h.invId, {}, sl, h.billDate))
                throw db::DbError(post.problem() + QStringLiteral("\n") +
                                  QStringLiteral("Failed to update stock. Plz contact vendor before proceeding"));
        }
        const double taxAmts = v(ColCgstAmt) + v(ColSgstAmt) + v(ColIgstAmt);
        db::Params& row = rows.emplace_back();
        row.reserve(kLineColumnCount);
        row << v(ColSlNo) << h.invId << itemId << qty << v(ColRate) << 0 << line.batch
            << document::dateOrNull(expiry) << QString() << v(ColCgstPer) + v(ColSgstPer) + v(ColIgstPer)
            << v(ColTax2) + taxAmts << v(ColAst) << v(ColNet) << 1 << v(ColMrp) << v(ColPRate)
            << document::dateOrNull(mfg)
            << (line.rateInclusive ? 1 : 0)
            << v(ColPtr) << v(ColFree) << v(ColSratePercent) << v(ColAddTax) << v(ColTaxOnMrp)
            << v(ColTaxable) /* the line's value less its GST and cess */ << v(ColFirstPoint) << v(ColDiscPer) << v(ColDiscAmt) << v(ColMrpTaxIncl)
            << v(ColFreeMedTax) << v(ColCgstPer) << v(ColCgstAmt) << v(ColSgstPer) << v(ColSgstAmt)
            << v(ColIgstPer) << v(ColIgstAmt) << v(ColCessPer) << v(ColCessAmt) << v(ColSRateExcl)
            << v(ColFcPer) << v(ColFcAmt);
    }
    static const QString columns = columnList(kLineColumns, kLineColumnCount);
    document::insertRows(m_db, QStringLiteral("tblSalesItem"), columns, rows);
}

void SalesBillSave::writeOrderAndNotes()
{
    // An estimate moves no goods: the order keeps its balances and the notes
    // stay open for the real bill.
    if (h.vchType.toUpper() == QLatin1String("ESTIMATE")) return;
    if (h.orderId > 0) {
        // Free goods are not counted; each item's quantity is spread over the
        // order's lines of the item in line order, none going below 0.
        std::vector<std::pair<qint64, double>> taken;
        for (int r = 1; r <= m_doc.billed(); ++r) taken.emplace_back(m_doc.row(r).itemId, m_doc.value(r, ColQty));
        posting::takeFromOrder(m_db, QStringLiteral("Sales"), h.invId, h.orderId, taken);
        m_db.exec(QStringLiteral("UPDATE tblOrder SET BlnProcessed = 1 WHERE InvId = ?"), {h.orderId});
    }
    for (qint64 note : h.tickedNotes)
        m_db.exec(QStringLiteral("UPDATE tblStockJournal SET ProcessedToSales = 1 WHERE VchID = ?"), {note});
}

void SalesBillSave::writePostings(posting::DocumentPosting& post)
{
    if (h.vchType.toUpper() == QLatin1String("ESTIMATE")) return;
    const qint64 taxLedger = h.taxMode == TaxMode::GST || h.taxMode == TaxMode::TaxOnMRP ? 35 : 36;
    // The compensation cess and the flood cess are taxes collected, as the
    // GST is: credited with it to the tax ledger, never to the sales.
    const double tax = Numbers::Round(h.taxAmount + h.cessOnTaxTotal + h.floodCessTot, 4);
    const double sale = Numbers::Round(h.balance - tax, 4);
    const bool credit = h.mop == 1;
    const qint64 debtor = credit ? h.partyId : 3;
    auto postOne = [&](qint64 dr, qint64 cr, double amount, const QString& narration) {
        if (post.addVoucher(h.vchType, h.billDate, dr, cr, QString(), amount, h.invId, h.salesManId, h.vchNo,
                            narration, 0) < 0)
            post.refuse();
    };
    postOne(debtor, 1, sale, h.narration);
    if (tax != 0) postOne(debtor, taxLedger, tax, QString());
    // Against a credit bill the party's credit balance already stands in its
    // ledger; only a cash bill moves it into the cash.
    const double creditNote = h.creditNote;
    if (creditNote != 0 && !credit) postOne(h.partyId, 3, creditNote, h.narration);
}

namespace {

// The financial year (April to March) a bill's date lies in.
std::pair<QDate, QDate> financialYearOf(const QDate& d)
{
    const QDate day = d.isValid() ? d : QDate::currentDate();
    const int startYear = day.month() >= 4 ? day.year() : day.year() - 1;
    return {QDate(startYear, 4, 1), QDate(startYear + 1, 3, 31)};
}

} // namespace

void SalesBillSave::checkNumberIsFree() const
{
    // Companies made before each kind had its own prefix number every kind
    // from 1: a number another bill of the year carries (of any kind) is
    // refused, so that no two invoices of the year share one.
    // An estimate is no invoice: its numbers meet no other bill's.
    if (h.vchType.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) == 0) return;
    // Nor does a new bill take the number of a bill of the year deleted since:
    // that number was given out (and is filed as cancelled).
    const auto [from, to] = financialYearOf(h.billDate);
    const std::vector<db::Row> held = m_db.rows(
        QStringLiteral("SELECT VchType, InvNo, InvDate, 0 FROM tblSales WHERE InvNo = ? AND InvId <> ? AND "
                       "VchType <> 'Estimate' AND InvDate >= ? AND InvDate <= ? "
                       "UNION ALL SELECT VchType, InvNo, InvDate, 1 FROM tblSalesDeleted WHERE ? = 0 AND InvNo = ? AND "
                       "VchType <> 'Estimate' AND InvDate >= ? AND InvDate <= ? LIMIT 1"),
        {h.vchNo.trimmed(), h.invId, from, to, h.editMode ? 1 : 0, h.vchNo.trimmed(), from, to});
    if (held.empty()) return;
    const db::Row& r = held.front();
    if (db::toInt(r[3]) != 0)
        document::refuse(QStringLiteral("The invoice number %1 was given to the %2 bill of %3, which was deleted; a "
                                        "number once given out is not given again in the financial year. Nothing was "
                                        "saved: give this bill another number and save again.")
                             .arg(h.vchNo.trimmed(), db::toText(r[0]),
                                  Dates::format(db::toDate(r[2]), QStringLiteral("dd-MMM-yyyy"))),
                         ui::Icon::Warning, int(Focus::VchNo));
    document::refuse(QStringLiteral("The invoice number %1 is already used by the %2 bill %3 of %4 in this financial "
                                    "year. Nothing was saved: give each kind of sales bill its own number prefix "
                                    "(or another starting number) and save again.")
                         .arg(h.vchNo.trimmed(), db::toText(r[0]), db::toText(r[1]),
                              Dates::format(db::toDate(r[2]), QStringLiteral("dd-MMM-yyyy"))),
                     ui::Icon::Warning, int(Focus::VchNo));
}

void SalesBillSave::lockSources(const StoredBill& stored) const
{
    // An estimate takes nothing from its order or notes.
    if (h.vchType.toUpper() == QLatin1String("ESTIMATE")) return;
    // The order(s) by id, then the notes by id: every station takes them in
    // that order.
    std::vector<qint64> orders;
    if (stored.orderId > 0) orders.push_back(stored.orderId);
    if (h.orderId > 0 && h.orderId != stored.orderId) orders.push_back(h.orderId);
    document::lockDrawnOn(m_db, QStringLiteral("Order"), orders);
    if (h.orderId > 0 && h.orderId != stored.orderId) {
        const QString now = posting::orderStamp(m_db, h.orderId);
        if (now.isEmpty())
            document::refuse(QStringLiteral("The sales order of this bill was deleted at another computer. Nothing "
                                            "was saved: choose the order again or remove its lines."));
        if (!h.orderStamp.isEmpty() && now != h.orderStamp) {
            const QString no = db::toText(m_db.scalar(QStringLiteral("SELECT InvNo FROM tblOrder WHERE InvId = ?"),
                                                      {h.orderId}));
            document::refuse(QStringLiteral("Sales order %1 was billed or changed at another computer after its "
                                            "lines were put on this bill. Nothing was saved: choose the order "
                                            "again to bill what it now holds.")
                                 .arg(no));
        }
    }
    std::vector<qint64> notes(stored.noteIds.begin(), stored.noteIds.end());
    for (qint64 id : h.tickedNotes)
        if (std::find(notes.begin(), notes.end(), id) == notes.end()) notes.push_back(id);
    document::lockDrawnOn(m_db, QStringLiteral("StockJournal"), notes);
    for (qint64 id : h.tickedNotes) {
        const std::vector<db::Row> note = m_db.rows(
            QStringLiteral("SELECT VchNo, COALESCE(ProcessedToSales, 0) FROM tblStockJournal WHERE VchID = ? AND "
                           "VchType = 'Delivery Note'"),
            {id});
        if (note.empty())
            document::refuse(QStringLiteral("A delivery note of this bill was deleted at another computer. Nothing "
                                            "was saved: tick the customer's notes again."));
        const QString no = db::toText(note.front()[0]);
        const bool ownNote = stored.noteIds.contains(id);
        if (!ownNote && db::toInt(note.front()[1]) != 0)
            document::refuse(QStringLiteral("Delivery note %1 was billed at another computer. Nothing was saved: "
                                            "tick the customer's open notes again.")
                                 .arg(no));
        const QString opened = h.noteStamps.value(id);
        if (!opened.isEmpty() && deliveryNoteStamp(m_db, id) != opened)
            document::refuse(QStringLiteral("Delivery note %1 was changed at another computer after it was put on "
                                            "this bill. Nothing was saved: tick it again to bill it as it now "
                                            "stands.")
                                 .arg(no));
    }
}

void SalesBillSave::useMasters() const
{
    QList<qint64> items;
    items.reserve(m_doc.billed());
    for (int r = 1; r <= m_doc.billed(); ++r) items.append(m_doc.row(r).itemId);
    document::useMasters(m_db, h.partyId, QStringLiteral("The customer"), items, [this](qint64 id) {
        for (int r = 1; r <= m_doc.billed(); ++r)
            if (m_doc.row(r).itemId == id) return m_doc.row(r).code;
        return QString();
    });
}

std::optional<document::Refusal> SalesBillSave::store()
{
    if (h.editMode && h.invId < 1)
        return document::Refusal{QStringLiteral("An error occurred while saving, try saving again."),
                                 ui::Icon::Information};
    // The lines as the window now shows them (after the last recalculation).
    readLinesOfGrid();
    const QString typedNo = h.vchNo;
    const qint64 typedId = h.invId;
    const bool sameConnection = document::logsWithSave(m_db);
    bool logged = false, logWritten = true;
    QString logError;
    const document::DocumentSave save(m_db, QStringLiteral("Sales"), QStringLiteral("bill"));
    // Inside a caller's transaction this becomes a savepoint of it. The body
    // may run twice: it starts from the bill as the window gave it.
    std::optional<document::Refusal> refusal = save.run([&] {
        h.vchNo = typedNo;
        h.invId = typedId;
        // A bill draws on the party's credit at most what it charges: a cash
        // bill never pays out of the drawer, and no credit is recorded as
        // used beyond the bill.
        const QString aboveBill = creditAboveBillRefusal(h.creditNote, h.balance);
        if (!aboveBill.isEmpty()) document::refuse(aboveBill, ui::Icon::Warning, int(Focus::CreditNote));
        posting::DocumentPosting post(m_db);
        // The bill's own lock first (for a new bill with its id), then its
        // orders and notes, then the masters it names, then the rows.
        StoredBill stored;
        qint64 seq = 0;
        if (h.editMode)
            stored = lockStoredBill(m_db, h.invId, h.vchType, h.storedStamp, false);
        else
            // The id and the kind's next sequence number in one reading, under
            // the table's id lock that newDocument takes first.
            h.invId = save.newDocument(QStringLiteral("tblSales"), [&] {
                const NextNumbers next = nextNumbers(m_db, h.vchType);
                seq = next.sequence;
                return next.invId;
            });
        lockSources(stored);
        // The party's credit before the masters and the stock, as a credit
        // note or credit return saved at another station takes them: a bill
        // that draws on it now, or drew on it when it was stored.
        if (h.vchType.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) != 0 &&
            (h.creditNote != 0 ||
             (h.editMode && m_db.scalar(QStringLiteral("SELECT 1 FROM tblSalesCreditNote WHERE InvId = ? AND UseKind = ? "
                                                       "LIMIT 1"),
                                        {h.invId, document::kBillUse}).isValid())))
            document::lockPartyCredit(m_db, {h.partyId});
        useMasters();
        checkParty(h.editMode ? &stored : nullptr);
        // A bill stored before credit notes were recorded with their bills
        // keeps the credit note it was saved with, as it stood.
        bool keptCredit = false;
        // What it drew when it was stored, read before it is undone.
        const double heldCredit = h.editMode ? creditHeldByBill(m_db, h.invId, h.partyId) : 0.0;
        if (h.editMode && h.creditNote != 0) {
            const std::vector<db::Row> was = m_db.rows(
                QStringLiteral("SELECT DebitNoteAmt, (SELECT COUNT(*) FROM tblSalesCreditNote c WHERE c.InvId = s.InvId "
                               "AND c.UseKind = ?) FROM tblSales s WHERE s.InvId = ?"),
                {document::kBillUse, h.invId});
            keptCredit = !was.empty() && db::toInt(was.front()[1]) == 0 &&
                         Numbers::RoundHalfUp(db::toDouble(was.front()[0]), 2) == Numbers::RoundHalfUp(h.creditNote, 2);
        }
        if (h.editMode) {
            ReverseBill(m_db, stored, Reversal::Resave, post);
        } else if (seq >= 2) {
            // The kind's series gives the number; its first bill keeps the
            // starting number typed for it.
            h.vchNo = h.prefix + QString::number(seq);
        }
        checkNumberIsFree();
        if (afterIds) afterIds(h.invId);
        QString digits = h.vchNo;
        const int autoNum = mdlAccounts::GetNumericVoucherNo(digits, h.prefix);
        writeHeader(autoNum);
        writeLines(post);
        // A bill saved again keeps what its returns took back.
        if (h.editMode) document::keepReturnsWithinBill(m_db, document::BillSide::sales(), h.invId);
        writeOrderAndNotes();
        // The credit note set against the bill comes from the party's credit
        // that stands in the books, and is recorded with the bill.
        if (h.vchType.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) != 0 && !keptCredit) {
            try {
                setCreditAgainstBill(m_db, h.invId, h.vchType, h.partyId, h.party, h.creditNote, h.creditPicks,
                                     heldCredit);
            } catch (document::Refused& r) {
                // Refused for the credit drawn: the user corrects the box.
                if (r.refusal.focus == 0) r.refusal.focus = int(Focus::CreditNote);
                throw;
            }
        }
        writePostings(post);
        if (!post.write()) post.refuse();
        // The activity line goes with the bill's own commit when the log
        // is kept on this connection.
        logged = sameConnection || m_trial;
        if (logged && !m_trial) {
            logError.clear();
            logWritten = mdlMain::TryWriteUserLog(activityText(), &logError);
        }
    });
    m_partyRetaken = false;
    if (refusal) {
        retakeParty();
        // The bill stays in the window as the user left it; after another
        // station took its id, the next save reads a fresh one.
        h.vchNo = typedNo;
        h.invId = typedId;
        if (!h.editMode && refusal->icon == ui::Icon::Information &&
            refusal->message.endsWith(posting::serverBusyText()))
            h.invId = typedId + 1;
        return refusal;
    }
    if (m_trial) return std::nullopt;
    // The bill as now stored is the one the window holds.
    if (h.editMode && !h.storedStamp.isEmpty()) {
        try {
            h.storedStamp = storedBillStamp(m_db, h.invId);
        } catch (const db::DbError&) {
            h.storedStamp.clear();
        }
    }
    m_log = activityText();
    if (!logged)
        mdlMain::WriteUserLog(m_log);
    else if (!logWritten)
        m_logProblem = logError;
    return std::nullopt;
}

bool SalesBillSave::save()
{
    m_logProblem.clear();
    return document::askThrough([&](const document::Answers&) {
               document::Outcome out;
               if (const std::optional<document::Refusal> r = store()) {
                   out.refusal = *r;
                   return out;
               }
               out.saved = true;
               out.notice = document::Refusal{m_logProblem};   // the save stands; its log line did not
               return out;
           })
        .saved;
}

std::optional<document::Refusal> SalesBillSave::checkForPrint()
{
    m_trial = true;
    std::optional<document::Refusal> refusal;
    try {
        db::Transaction tx(m_db);
        refusal = store();
        tx.rollback();
    } catch (const db::DbError& e) {
        refusal = document::Refusal{e.text()};
    }
    m_trial = false;
    // A notice of the save into a rolled-over year is no part of a trial.
    posting::dropRolledOverNotice();
    return refusal;
}

QString SalesBillSave::activityText() const
{
    return document::savedLogLine(h.editMode, h.vchType, h.vchNo);
}

} // namespace sales
