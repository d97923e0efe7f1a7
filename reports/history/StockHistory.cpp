/*
 * Reads an item's stock movements or the cheques of the vouchers from the company database, turns
 * them into list lines of finished text, and works out which window opens the document behind such
 * a line. The SQL is put together from fixed pieces while the filter values go through
 * placeholders, so parameters must be added in the order of the question marks. The readers and
 * the openers are tied by position: documentOf and voucherOf find their ids by sub-item index or
 * at the start of the key, just where StockHistory and ChequeRegister put them.
 */
#include "reports/history/StockHistory.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"

namespace reports::history {

namespace {

// The settings are read on each call, so a changed format shows from the next line formatted. An
// empty setting falls back to two decimals.
QString qtyFormat() { return gSettings().gQtyFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gQtyFormat; }
QString amtFormat() { return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat; }
QString qty(double v) { return Numbers::Format(v, qtyFormat()); }
QString amt(double v) { return Numbers::Format(v, amtFormat()); }
// The purchase value column: amount format, right-aligned in seven characters.
QString padded(double v) { return amt(v).rightJustified(7, QLatin1Char(' ')); }

// The conditions and values the opening and movement queries share.
struct Narrowing {
    // Each condition begins with " AND" and uses the alias s, so the text fits only behind an
    // existing WHERE condition on a table named s.
    QString sql;
    db::Params params;
};

// Text and value are added in pairs. Batch "B1" with kind "Sales" gives " AND s.Batch = ? AND
// s.VchType = ?" and the values B1, Sales; adding one without the other would shift the values
// after it.
Narrowing narrowing(const HistoryFilter& f)
{
    Narrowing n;
    if (!f.allBatches) {
        n.sql += QStringLiteral(" AND s.Batch = ?");
        n.params << f.batch;
    }
    if (!f.kind.isEmpty()) {
        n.sql += QStringLiteral(" AND s.VchType = ?");
        n.params << f.kind;
    }
    return n;
}

// A stored value as the list shows it: dates in the program's form, numbers
// as they are, NULL as empty text.
QString shown(const QVariant& v)
{
    // Has to come before the switch: a NULL of a number type would otherwise be shown as 0.
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return Dates::shortDate(v.toDate());
    case QMetaType::QDateTime:
        return Dates::shortDate(v.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding and add no trailing zeros: 1250.50 reads
        // "1250.5".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Keeps the order of the statement and skips NULL, while an empty text stays in as an entry.
QStringList distinctTexts(const db::Database& db, const QString& sql)
{
    QStringList out;
    for (const db::Row& r : db.rows(sql)) {
        if (r[0].isNull()) continue;
        out << db::toText(r[0]);
    }
    return out;
}

} // namespace

QString HistoryResult::qtyInText() const { return "Qty IN : " + amt(qtyIn); }
QString HistoryResult::qtyOutText() const { return "Qty Out : " + amt(qtyOut); }
// The opening quantity is already part of qtyIn. An opening of 10, 5 received and 3 issued give 15
// in, 3 out and 12 on hand.
QString HistoryResult::balanceText() const { return "Qty on Hand  : " + amt(qtyIn - qtyOut); }

QStringList historyHeadings()
{
    return {"Sl No.",       "VoucherType.",   "Date",          "Batch",           "Qty In",        "Qty Out",
            "P Value IN",   "P Value Out",    "Sales Value IN", "Sales Value Out", "MRP Value IN", "MRP Value Out"};
}

// Needs as many entries as historyHeadings(), since the window looks up a heading for each width.
QVector<int> historyWidths() { return {500, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200}; }

// Runs two statements with the same narrowing: one sums what lies before From into a single line,
// the other lists the movements of the period. The totals grow along with the lines.
HistoryResult StockHistory(const db::Database& db, const HistoryFilter& f)
{
    HistoryResult out;
    const Narrowing n = narrowing(f);

    db::Params openingParams;
    // Item, narrowing values, then From: the order of the question marks in the statement below.
    openingParams << f.itemId << n.params << f.from;
    const auto opening = db.rows(
        "SELECT SUM(s.QtyIN - s.QtyOut), SUM(s.PvalueIN - s.PvalueOut), SUM(s.MrpValueIN - s.MrpValueOut), "
        "SUM(s.SValueIN - s.SValueOut) FROM tblStockHistory s WHERE s.ItemID = ?" + n.sql +
            " AND s.VchDate < ? GROUP BY s.ItemID",
        openingParams);

    int number = 0;
    // Because of the GROUP BY an item without earlier history returns no row, where a bare SUM
    // would return one row of NULLs. The opening line is then left out and numbering starts at 1
    // with the first movement.
    if (!opening.empty()) {
        const db::Row& r = opening.front();
        const double q = db::toDouble(r[0]);
        ListLine line;
        line.key = QStringLiteral("OpeningKey");
        line.text = QString::number(++number);
        // The list shows sales values before MRP values but the statement selects them the other
        // way round, hence r[3] before r[2]. The last two zeros fill the RefID and AdnlRefID
        // places.
        line.subItems = {QStringLiteral("Opening"), Dates::shortDate(f.from), QStringLiteral("ALL BATCHES"),
                         qty(q), QStringLiteral("0"), padded(db::toDouble(r[1])), QStringLiteral("0"),
                         amt(db::toDouble(r[3])), QStringLiteral("0"), amt(db::toDouble(r[2])),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        out.lines.push_back(line);
        // The net opening goes into the inward total whatever its sign: an opening of -3 lowers
        // Qty IN by 3.
        out.qtyIn += q;
    }

    db::Params moveParams;
    moveParams << f.itemId << n.params << f.from << f.to;
    // BETWEEN includes both ends, while the opening takes only dates before From, so a movement
    // dated From is counted once. StockHisId settles the order within one date and kind.
    const auto moves = db.rows(
        "SELECT s.StockHisId, s.VchType, s.VchDate, s.Batch, s.QtyIN, s.QtyOut, s.PvalueIN, s.PvalueOut, "
        "s.SValueIN, s.SValueOut, s.MrpValueIN, s.MrpValueOut, s.RefId, s.AdnlRefID "
        "FROM tblStockHistory s WHERE s.ItemID = ?" + n.sql +
            " AND s.VchDate BETWEEN ? AND ? ORDER BY s.VchDate, s.VchType, s.StockHisId",
        moveParams);
    out.lines.reserve(out.lines.size() + int(moves.size()));
    for (const db::Row& r : moves) {
        // The totals add these unrounded figures; formatting applies only to the text of the line.
        const double in = db::toDouble(r[4]), outQty = db::toDouble(r[5]);
        ++number;
        ListLine line;
        // Joins the ledger id and the running number: id 812 on the third line gives "812Key3".
        line.key = db::toText(r[0]) + "Key" + QString::number(number);
        line.text = QString::number(number);
        line.subItems = {db::toText(r[1]),
                         Dates::shortDate(db::toDate(r[2])),
                         db::toText(r[3]),
                         qty(in),
                         qty(outQty),
                         padded(db::toDouble(r[6])),
                         amt(db::toDouble(r[7])),
                         amt(db::toDouble(r[8])),
                         amt(db::toDouble(r[9])),
                         amt(db::toDouble(r[10])),
                         amt(db::toDouble(r[11])),
                         db::toText(r[12]),
                         db::toText(r[13])};
        out.lines.push_back(std::move(line));
        out.qtyIn += in;
        out.qtyOut += outQty;
    }
    return out;
}

QStringList historyKinds(const db::Database& db)
{
    return distinctTexts(db, "SELECT DISTINCT VchType FROM tblStockHistory ORDER BY VchType");
}

QStringList itemBatches(const db::Database& db, qint64 itemId, const QDate& workingDate)
{
    QStringList out;
    // The comparison is strict, so a batch expiring on the working date itself is not offered, and
    // neither is one whose Expiry is NULL.
    for (const db::Row& r : db.rows("SELECT Batch FROM VwStockQty WHERE ItemID = ? AND Expiry > ? "
                                    "ORDER BY Expiry, StockID",
                                    {itemId, workingDate}))
        if (!r[0].isNull()) out << db::toText(r[0]);
    return out;
}

ChequeResult ChequeRegister(const db::Database& db, const ChequeFilter& f)
{
    QString where;
    // The two dates come first because their placeholders stand ahead of the optional conditions
    // in the statement.
    db::Params params{f.from, f.to};
    // Trimming only decides whether there is a filter. The search uses the text as typed, with its
    // spaces.
    if (!f.number.trimmed().isEmpty()) {
        // Every character of the box stands for itself: % and _ are not wildcards.
        QString literal;
        for (const QChar ch : f.number) {
            // The backslash is the escape character, so it needs escaping too. "10_5%" becomes
            // "10\_5\%", which matches just those five characters.
            if (ch == '%' || ch == '_' || ch == '\\') literal += '\\';
            literal += ch;
        }
        where += QStringLiteral(" AND ChequeNo LIKE ? ESCAPE '\\'");
        // These two percent signs stay unescaped and let the number stand anywhere within the
        // cheque number.
        params << "%" + literal + "%";
    }
    if (!f.kind.isEmpty()) {
        where += QStringLiteral(" AND VchType = ?");
        params << f.kind;
    }
    if (!f.status.isEmpty()) {
        where += QStringLiteral(" AND ChequeStatus = ?");
        params << f.status;
    }
    // The comparison with an empty text also drops rows whose ChequeNo is NULL, since a comparison
    // with NULL is not true.
    QSqlQuery q = db.exec("SELECT VchId, ID, VchNo, VchType, Vchdate, ChequeDate, amount, ChequeNo, BankName, "
                          "ChequeStatus, Notes FROM tblNotes "
                          "WHERE ChequeNo <> '' AND ChequeDate BETWEEN ? AND ?" + where +
                              " ORDER BY ChequeDate, VchType, amount, VchNo, VchId, ID",
                          params);
    ChequeResult out;
    while (q.next()) {
        ListLine line;
        // VchId has to lead the key, because voucherOf reads the voucher's id from there:
        // "15Key7Key" stands for voucher 15.
        line.key = db::toText(q.value(0)) + "Key" + db::toText(q.value(1)) + "Key";
        line.text = db::toText(q.value(2));
        line.subItems = {db::toText(q.value(3)), Dates::shortDate(db::toDate(q.value(4))),
                         Dates::shortDate(db::toDate(q.value(5))), shown(q.value(6)),
                         db::toText(q.value(7)), db::toText(q.value(8)),
                         db::toText(q.value(9)), db::toText(q.value(10))};
        out.lines.push_back(std::move(line));
    }
    if (!out.lines.isEmpty())
        out.headings = {"VchNo", "VchType", "VchDate", "ChequeDate", "Amount", "ChequeNo", "BankName",
                        "ChequeStatus", "Notes"};
    return out;
}

QStringList voucherKinds(const db::Database& db)
{
    return distinctTexts(db, "SELECT DISTINCT TrType FROM tblVoucher ORDER BY TrType");
}

QStringList chequeStatuses(const db::Database& db)
{
    return distinctTexts(db, "SELECT DISTINCT ChequeStatus FROM tblNotes ORDER BY ChequeStatus");
}

namespace {

// Fills what the targets have in common: edit mode and the id of an existing record. The window
// name also serves as the request's key.
DocumentTarget target(const QString& window, const QString& kind, qint64 refId)
{
    DocumentTarget t;
    t.window = window;
    t.request.key = window;
    t.request.vchType = kind;
    t.request.editMode = true;
    t.request.refId = refId;
    return t;
}

} // namespace

// The kind picks the window, and the meaning of request.fifth changes with it: a flag for some
// windows, the item id for the purchase window. A kind not named here goes on to voucherOf, so the
// "Opening" line, which stands for no single document, opens nothing.
std::optional<DocumentTarget> documentOf(const ListLine& line, qint64 itemId)
{
    const QString kind = line.kind();
    // Indexes 11 and 12 are the two values behind the eleven shown sub-items. value() returns
    // empty text when a line is shorter, so a short line does no harm here.
    const qint64 refId = qint64(Numbers::Val(line.subItems.value(11)));
    const QString adnl = line.subItems.value(12).trimmed();
    if (kind == "OpeningStock" || kind == "Opening Stock") {
        DocumentTarget t = target("frmOpeningStock", "Opening Stock", refId);
        t.request.fifth = false;   // blnExpired
        t.freshInstance = true;
        return t;
    }
    if (kind == "Purchase" || kind == "Local Purchase") {
        DocumentTarget t = target("frmPurchase", kind, refId);
        t.request.adnlRefNo = adnl;
        t.request.fifth = itemId;  // the item to select in the bill
        return t;
    }
    if (kind == "Sales" || kind == "PettySales" || kind == "SalesCash" || kind == "SalesCredit" ||
        kind == "Estimate") {
        DocumentTarget t = target("frmOlvoSales", kind, refId);
        t.request.adnlRefNo = adnl;
        t.request.fifth = false;   // blnBegin
        return t;
    }
    if (kind == "Physical Stock") {
        DocumentTarget t = target("frmRackStock", kind, refId);
        t.request.adnlRefNo = adnl;
        t.request.caption = kind;
        return t;
    }
    static const struct { const char* kind; int mode; } journals[] = {
        {"Sales Return", 5}, {"Purchase Return", 6}, {"Delivery Note", 4}, {"Receipt Note", 3}};
    for (const auto& j : journals) {
        if (kind != QLatin1String(j.kind)) continue;
        DocumentTarget t = target("frmStockJournal", kind, refId);
        t.request.adnlRefNo = adnl;
        t.request.winMode = j.mode;
        t.request.caption = kind;
        t.request.fifth = itemId > 0;   // blnExpired when an item is chosen
        // Only the receipt note, mode 3, leaves the list enabled while its window loads.
        t.listOff = j.mode != 3;
        return t;
    }
    return voucherOf(line);
}

std::optional<DocumentTarget> voucherOf(const ListLine& line)
{
    const QString kind = line.kind();
    // The comparison is exact, including upper and lower case; any other text gives no target.
    if (kind != "Receipt" && kind != "Payment" && kind != "Contra" && kind != "Journal") return std::nullopt;
    DocumentTarget t = target("frmReceipt", kind, qint64(Numbers::Val(line.key)));
    t.request.fifth = false;   // the voucher window checks its rights
    t.listOff = false;
    return t;
}

} // namespace reports::history
