/*
 * Builds one SELECT for the document search from a kind and a set of optional criteria. The kind
 * picks the table, columns and order; each criterion in use adds a condition and its bound values
 * to a Conditions object, and the pieces are joined with AND at the end. Typed numbers and amounts
 * are parsed first, and input that cannot be read sets the query's nothing flag instead of
 * dropping the criterion silently. Values are bound in the order of their placeholders, so text
 * and parameters must grow together.
 */
#include "vouchers/DocumentSearch.h"

#include "core/db/Dialect.h"

namespace vouchers {

namespace {

// These groups hold the kinds by their search names, before storedSearchKind, and decide which
// table is read. "Purchase" is tested on its own. A kind added to searchKinds needs a place here
// too, or buildSearch returns nullopt for it.
const QStringList kSales = {"Sales", "PettySales", "Quotation", "SalesCash", "SalesCredit"};
const QStringList kStock = {"Sales Return", "Purchase Return", "Delivery Note", "Physical Stock", "Receipt Note"};
const QStringList kNotes = {"Receipt", "Payment", "Journal", "Contra", "Debit Note", "Credit Note"};
const QStringList kOrders = {"SalesOrder", "PurchaseOrder"};

// None and Between give an empty text; Conditions::compare deals with both before it asks for an
// operator.
QString opText(SearchOp op)
{
    switch (op) {
    case SearchOp::Equals: return QStringLiteral(" = ");
    case SearchOp::NotEqual: return QStringLiteral(" <> ");
    case SearchOp::Less: return QStringLiteral(" < ");
    case SearchOp::Greater: return QStringLiteral(" > ");
    default: return {};
    }
}

// A whole number typed (blanks around allowed), or nullopt.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    // At most 15 digits, which fit a qint64 with room to spare. numericText sets the same limit on
    // the stored side.
    if (t.isEmpty() || t.size() > 15) return std::nullopt;
    // isDigit also accepts the digits of other scripts, so the code check narrows it to 0 to 9. A
    // sign or a decimal point is refused as well.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    return t.toLongLong();
}

// A sales number: its digits, the prefix and other characters dropped.
std::optional<qint64> salesNumber(const QString& text)
{
    // "SB-0012/A" gives 12. Separate groups of digits run together, so "A1/23" gives 123; a text
    // without digits gives nullopt.
    QString digits;
    for (const QChar c : text)
        if (c.unicode() >= '0' && c.unicode() <= '9') digits += c;
    return wholeNumber(digits);
}

std::optional<double> amount(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A number column stored as text, read as a number where it is one (NULL otherwise).
QString numericText(const db::Database& db, const QString& column)
{
    const db::Dialect& d = db.dialect();
    QString digitsGone = "TRIM(" + column + ")";
    // Wraps the column in ten nested REPLACE calls, one per digit. If nothing remains, the text
    // was all digits: "0012" passes and compares as 12, while "12/A" leaves "/A" and becomes NULL.
    for (char c = '0'; c <= '9'; ++c) digitsGone = QStringLiteral("REPLACE(%1, '%2', '')").arg(digitsGone).arg(QChar(c));
    // The length test also rules out the empty text, which has no characters left over either. The
    // missing ELSE yields NULL, and a comparison with NULL is not true, so such rows are left out
    // under any operator, Not Equal included.
    return QStringLiteral("(CASE WHEN LENGTH(TRIM(%1)) BETWEEN 1 AND 15 AND %2 = '' THEN %3 END)")
        .arg(column, digitsGone, d.castInt(d.castReal(d.castText("TRIM(" + column + ")"))));
}

// Collects conditions and their values side by side. Whoever appends to parts directly must add
// one value to params for each placeholder, in the same order.
class Conditions {
public:
    QStringList parts;
    db::Params params;
    bool nothing = false;

    // column op value, or between; values already checked.
    void compare(const QString& column, SearchOp op, const QVariant& from, const QVariant& to = {})
    {
        if (op == SearchOp::None) return;
        if (op == SearchOp::Between) {
            parts << column + " BETWEEN " + m_mark + " AND " + m_mark;
            params << from << to;
        } else {
            parts << column + opText(op) + m_mark;
            params << from;
        }
        // A mark set with setMark lasts for one condition, so the date placeholder cannot leak
        // into the next one.
        m_mark = QStringLiteral("?");
    }
    void setMark(const QString& mark) { m_mark = mark; }

private:
    QString m_mark = QStringLiteral("?");
};

} // namespace

// The texts must equal those offered by searchOpTexts. "<NONE>" and unknown texts both mean that
// the criterion is not used.
SearchOp searchOpOf(const QString& text)
{
    if (text == "Equals") return SearchOp::Equals;
    if (text == "Not Equal to") return SearchOp::NotEqual;
    if (text == "Less than") return SearchOp::Less;
    if (text == "Greater than") return SearchOp::Greater;
    if (text == "Between") return SearchOp::Between;
    return SearchOp::None;
}

// Without full, the choices are limited to equality, for criteria that have no useful order.
QStringList searchOpTexts(bool full)
{
    if (full) return {"<NONE>", "Equals", "Not Equal to", "Less than", "Greater than", "Between"};
    return {"<NONE>", "Equals", "Not Equal to"};
}

const QStringList& searchKinds()
{
    static const QStringList kinds = {"Sales",         "PettySales",      "SalesCash",    "SalesCredit",  "Quotation",
                                      "SalesOrder",    "Sales Return",    "Purchase",     "PurchaseOrder",
                                      "Purchase Return", "Receipt",       "Payment",      "Debit Note",   "Journal",
                                      "Contra",        "Credit Note",     "Physical Stock", "Receipt Note",
                                      "Delivery Note"};
    return kinds;
}

// Maps the search name to the value compared with VchType. Kinds not named here are stored as
// shown, such as "Delivery Note" with its blank.
QString storedSearchKind(const QString& kind)
{
    if (kind == "Quotation") return QStringLiteral("Estimate");
    if (kind == "Debit Note") return QStringLiteral("DebitNote");
    if (kind == "Credit Note") return QStringLiteral("CreditNote");
    return kind;
}

// Orders and accounts vouchers give 0, matching buildSearch, which ignores the tax criterion for
// them. The two returns give -1; the remaining kinds, unknown ones included, give 1.
int taxCriteriaOf(const QString& kind)
{
    if (kOrders.contains(kind) || kNotes.contains(kind)) return 0;
    if (kind == "Sales Return" || kind == "Purchase Return") return -1;
    return 1;
}

// Works in a fixed order: table and kind, then the criteria, then columns and sorting, and last
// the assembly. An unknown kind gives nullopt, which differs from a query marked nothing, whose
// kind was known but whose input could not be read.
std::optional<SearchQuery> buildSearch(const db::Database& db, const SearchCriteria& c)
{
    const bool sales = kSales.contains(c.kind), purchase = c.kind == "Purchase", order = kOrders.contains(c.kind);
    const bool stock = kStock.contains(c.kind), notes = kNotes.contains(c.kind);
    if (!sales && !purchase && !order && !stock && !notes) return std::nullopt;

    const db::Dialect& d = db.dialect();
    SearchQuery q;
    Conditions w;
    const QString stored = storedSearchKind(c.kind);

    // The kind.
    QString from, kindCond;
    // Kept apart from the criteria's values because the kind condition stands first in the WHERE.
    db::Params kindParams;
    if (sales) {
        from = "tblSales h";
        kindCond = "h.VchType = ?";
        kindParams << stored;
    } else if (purchase) {
        from = "tblPurchase h LEFT JOIN tblLedger l ON l.LID = h.LedgerId";
        kindCond = "h.VchType = ?";
        kindParams << stored;
    } else if (order) {
        from = "tblOrder h";
        kindCond = "h.VchType = ?";
        kindParams << stored;
    } else if (stock) {
        from = "tblStockJournal h LEFT JOIN tblLedger l ON l.LID = h.LedgerID";
        kindCond = "h.VchType = ?";
        kindParams << stored;
    } else {
        from = "tblNotes h LEFT JOIN tblLedger dr ON dr.LID = h.DrLid LEFT JOIN tblLedger cr ON cr.LID = h.CrLid";
        // Looks for both spellings, so "Debit Note" is searched as "DebitNote" and "Debit Note".
        if (c.kind == "Debit Note" || c.kind == "Credit Note") {
            kindCond = "h.VchType IN (?, ?)";
            kindParams << stored << c.kind;
        } else {
            kindCond = "h.VchType = ?";
            kindParams << stored;
        }
    }

    // Number.
    if (c.numberOp != SearchOp::None) {
        const bool between = c.numberOp == SearchOp::Between;
        // Purchase numbers are compared as typed, as text, so letters are allowed and no parsing
        // can fail.
        if (purchase) {
            w.compare("h.InvNo", c.numberOp, c.numberFrom, c.numberTo);
        } else {
            const auto a = sales ? salesNumber(c.numberFrom) : wholeNumber(c.numberFrom);
            // Outside Between the second value repeats the first, so one test covers both and an
            // unused upper field cannot spoil the search.
            const auto b = between ? (sales ? salesNumber(c.numberTo) : wholeNumber(c.numberTo)) : a;
            // The statement is still built but lacks this condition, so the flag must be looked at
            // before the query is run.
            if (!a || !b) q.nothing = true;
            else {
                // Sales keep the number in a column of its own, AutoNum; the others have it as
                // text and go through numericText.
                const QString col = sales ? QStringLiteral("h.AutoNum")
                                          : numericText(db, order ? QStringLiteral("h.InvNo") : QStringLiteral("h.VchNo"));
                w.compare(col, c.numberOp, *a, *b);
            }
        }
    }
    // Date.
    if (c.dateOp != SearchOp::None) {
        // Dates need the dialect's own placeholder; compare puts it on both ends of a Between.
        w.setMark(d.dateParam());
        const QString col = (sales || purchase || order) ? QStringLiteral("h.InvDate")
                            : notes                      ? QStringLiteral("h.Vchdate")
                                                         : QStringLiteral("h.VchDate");
        w.compare(col, c.dateOp, c.dateFrom, c.dateTo);
        w.setMark("?");
    }
    // Amount.
    if (c.amountOp != SearchOp::None) {
        const auto a = amount(c.amountFrom);
        const auto b = c.amountOp == SearchOp::Between ? amount(c.amountTo) : a;
        if (!a || !b) q.nothing = true;
        else {
            const QString col = sales ? QStringLiteral("h.BillAmt")
                                : (purchase || order) ? QStringLiteral("h.BillAmount")
                                : notes               ? QStringLiteral("h.amount")
                                                      : QStringLiteral("h.Amount");
            w.compare(col, c.amountOp, *a, *b);
        }
    }
    // Tax mode.
    if (c.taxOp != SearchOp::None && (sales || purchase || stock)) w.compare("h.TaxType", c.taxOp, c.taxMode);
    // Party.
    if (c.partyOp == SearchOp::Equals || c.partyOp == SearchOp::NotEqual) {
        // The other operators are ignored for a party, since its id has no meaningful order.
        const bool eq = c.partyOp == SearchOp::Equals;
        if (notes && (c.kind == "Debit Note" || c.kind == "Credit Note")) {
            w.compare("h.CrLid", c.partyOp, c.partyId);
        } else if (notes) {
            // Equals accepts the party on either side; Not Equal demands that it is on neither.
            // COALESCE keeps lines with a missing ledger, which a comparison with NULL would drop.
            // The brackets are needed around the OR because the parts are later joined with AND.
            w.parts << (eq ? QStringLiteral("(h.DrLid = ? OR h.CrLid = ?)")
                           : QStringLiteral("(COALESCE(h.DrLid, 0) <> ? AND COALESCE(h.CrLid, 0) <> ?)"));
            // Bound twice, once for each placeholder.
            w.params << c.partyId << c.partyId;
        } else {
            w.compare("h.LedgerId", c.partyOp, c.partyId);
        }
    }
    // Mode of payment.
    if (c.mopOp != SearchOp::None && !notes) w.compare("h.MOP", c.mopOp, c.mop);

    const auto q2 = [](const char* name) { return QStringLiteral("\"%1\"").arg(QLatin1String(name)); };
    QString select, order_;
    if (sales) {
        // The taxable amount is selected twice; the trailing blank in the second heading keeps the
        // two names distinct. A bill whose Cancelled is not 1, NULL included, shows NO.
        select = "h.InvId, h.InvNo AS " + q2("InvNo") + ", h.InvDate AS " + q2("InvDate") + ", h.Party AS " + q2("Party") +
                 ", h.Address AS " + q2("Address") + ", h.taxable AS " + q2("Taxable") + ", h.Discount AS " +
                 q2("Discount") + ", h.TaxAmt AS " + q2("TaxAmt") + ", h.GrossAmt AS " + q2("GrossAmt") +
                 ", h.BillAmt AS " + q2("BillAmt") + ", h.OtherExpense AS " + q2("OtherExpense") +
                 ", h.DebitNoteAmt AS " + q2("DebitNoteAmt") + ", h.RoundOff AS " + q2("RoundOff") +
                 ", h.taxable AS " + q2("Taxable ") + ", h.Nontaxable AS " + q2("Nontaxable") + ", h.medicine AS " +
                 q2("Medicine") + ", h.MOP AS " + q2("MOP") + ", h.TaxType AS " + q2("TaxType") +
                 ", CASE WHEN h.Cancelled = 1 THEN 'YES' ELSE 'NO' END AS " + q2("Cancelled");
        order_ = "h.InvDate DESC, h.AutoNum DESC, h.InvId DESC";
    } else if (purchase) {
        // The party is the ledger's alias, or the name written on the bill when no ledger is
        // found.
        select = "h.InvId, h.InvNo AS " + q2("InvNo") + ", h.InvDate AS " + q2("InvDate") + ", h.BillAmount AS " +
                 q2("BillAmount") + ", COALESCE(l.LAliasName, h.Party) AS " + q2("Party") + ", h.MOP AS " + q2("MOP") +
                 ", h.TaxType AS " + q2("TaxType") + ", h.VchType AS " + q2("VchType") + ", h.OtherExpense AS " +
                 q2("OtherExpense") + ", h.Discount AS " + q2("Discount") + ", h.Tax AS " + q2("Tax");
        order_ = "h.InvNo, h.InvId DESC";
    } else if (order) {
        select = "h.InvId, h.InvNo AS " + q2("InvNo") + ", h.InvDate AS " + q2("InvDate") + ", h.BillAmount AS " +
                 q2("BillAmount") + ", h.Party AS " + q2("Party") + ", h.MOP AS " + q2("MOP") + ", h.VchType AS " +
                 q2("VchType") + ", h.OtherExpense AS " + q2("OtherExpense");
        order_ = "h.InvDate DESC, h.InvId DESC";
    } else if (stock) {
        select = "h.VchID, h.VchNo AS " + q2("Voucher No") + ", h.VchDate AS " + q2("Voucher Date") +
                 ", l.LAliasName AS " + q2("Party") + ", h.Amount AS " + q2("Amount");
        order_ = "h.VchDate, h.VchID";
    } else {
        // The voucher id and the line id lead the select list here, so two columns are keys; the
        // other tables have one id in front.
        q.keyColumns = 2;
        select = "h.VchId, h.ID, h.VchNo AS " + q2("Voucher No") + ", h.Vchdate AS " + q2("Voucher Date") +
                 ", dr.LAliasName AS " + q2("DRLedger") + ", cr.LAliasName AS " + q2("CRLedger") + ", h.amount AS " +
                 q2("Amount") + ", h.narration AS " + q2("Narration");
        order_ = "h.Vchdate, h.AutoNum, h.VchId, h.ID";
    }
    QStringList where{kindCond};
    where << w.parts;
    q.sql = "SELECT " + select + " FROM " + from + " WHERE " + where.join(" AND ") + " ORDER BY " + order_;
    // Kind values first, then the criteria, the same order in which their conditions stand in the
    // WHERE above.
    q.params = kindParams;
    q.params << w.params;
    return q;
}

} // namespace vouchers
