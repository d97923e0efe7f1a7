// The GSTR-2 tables from the period's purchase bills, expense vouchers and
// purchase returns.

#include "returns/Gstr2.h"

#include "core/Dates.h"
#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "returns/Gstr1Data.h"
#include "returns/GstTexts.h"

#include <map>
#include <tuple>

namespace returns {

namespace {

const QString kPurchase = QStringLiteral("Purchase");
const QString kPurchaseReturn = QStringLiteral("Purchase Return");
const QStringList kPurchaseReturnKinds{"Purchase Return", "PurchaseReturn", "PURCHASE RETURN", "PURCHASERETURN"};

bool isPurchaseReturn(const QString& kind)
{
    for (const QString& k : kPurchaseReturnKinds)
        if (k.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Imports and supplies from special economic zone units go to impg alone.
bool isImportType(const QString& key)
{
    return key == QLatin1String("IMPORT") || key == QLatin1String("IMPORTS") ||
           key == QLatin1String("SPECIAL ECONOMIC ZONE");
}

QString invoiceType(const QString& key, bool taxed)
{
    if (key == QLatin1String("SPECIAL ECONOMIC ZONE"))
        return taxed ? QStringLiteral("SEZ supplies with payment") : QStringLiteral("SEZ supplies without payment");
    // The purchase window stores "Deemed Export".
    if (key.startsWith(QLatin1String("DEEMED EXP"))) return QStringLiteral("Deemed Exp");
    return QStringLiteral("Regular");
}

QString supplyKind(int stateId, int companyState)
{
    return stateId == companyState ? QStringLiteral("Intra State") : QStringLiteral("Inter State");
}

} // namespace

// What the sections read (named here: Gstr2Read, declared in the header, holds
// them).
// One rate of one purchase bill or expense voucher.
struct Inward {
    bool voucher = false;
    QString no;
    QDate date;
    qint64 value = 0;
    int stateId = 0;
    QString place, billType, gstType, gstin, ledgerGstin, name, eligibility;
    qint64 rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    // The supplier's GSTIN. A bill's is the one it was saved with, empty for
    // an unregistered supplier (a bill saved without any is one of his, as
    // its postings take it); a voucher shows its party ledger's.
    QString supplierGstin() const
    {
        if (voucher) return ledgerGstin.isEmpty() ? gstin : ledgerGstin;
        return gst::isRegistered(gstin) ? gstin : QString();
    }
};

// One rate of one purchase return.
struct ReturnNote {
    QString no, retNo, gstin, gstType, billType, place;
    QDate date, retDate;
    int stateId = 0;
    qint64 value = 0, rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    QString preGst() const
    {
        return retDate.isValid() && retDate < gst::gstStartDate() ? QStringLiteral("Y") : QStringLiteral("N");
    }
    // A note goes to cdnr when the supplier is registered and the supply no
    // export kind, to cdnur otherwise; the GSTR-1 section it stores decides
    // nothing here.
    bool toRegistered() const { return gst::isRegistered(gstin) && !isExportType(billType); }
};

Gstr2::Gstr2(const db::Database& db, const Gstr2Request& request) : m_db(db), m_req(request)
{
    for (const QString& k : request.kinds)
        if (!k.trimmed().isEmpty()) m_kinds << k.trimmed();
}

QStringList Gstr2::offeredKinds()
{
    return {kPurchase, kPurchaseReturn, "Receipt", "Payment", "Journal", "Contra"};
}

QString Gstr2::kindFilter(const QString& column, db::Params& p) const
{
    for (const QString& k : m_kinds) p << k;
    return column + QStringLiteral(" IN (") + detail::placeholders(m_kinds.size()) + QStringLiteral(")");
}

namespace {

// The period's purchase bills of the ticked kinds, one entry per bill and rate.
std::vector<Inward> loadBills(const db::Database& db, const Gstr2Request& req, const QString& kindSql,
                              const db::Params& kindParams)
{
    const QString dp = db.dialect().dateParam();
    db::Params gp;
    const QString gstSql = gst::gstBillSql(QStringLiteral("p.TaxType"), QStringLiteral("p.InvDate"), dp, gp);
    const QString sql =
        "SELECT p.InvNo, p.InvDate, p.BillAmount, p.StateID, st.StateCode, st.State, p.Billtype, p.GSTType, "
        "p.PARTYGSTIN, l.Fax, l.LName, g.Rate, g.Taxable, g.IGST, g.CGST, g.SGST, g.Cess "
        "FROM (SELECT pi.InvID AS InvID, " + detail::rateExpr(QStringLiteral("pi")) + " AS Rate, SUM(" +
        detail::taxBaseExpr(QStringLiteral("itaxableamt"), QStringLiteral("Qty"), QStringLiteral("pi")) + ") AS Taxable, "
        "SUM(COALESCE(pi.IGSTTaxAmt, 0)) AS IGST, SUM(COALESCE(pi.CGSTTaxAmt, 0)) AS CGST, "
        "SUM(COALESCE(pi.SGSTTaxAmt, 0)) AS SGST, SUM(COALESCE(pi.icessAmt, 0)) AS Cess "
        "FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId "
        "WHERE p.InvDate BETWEEN " + dp + " AND " + dp + " AND COALESCE(p.Cancelled, 0) = 0 AND " + kindSql +
        " AND " + gstSql + " "
        "GROUP BY pi.InvID, " + detail::rateExpr(QStringLiteral("pi")) + ") g "
        "JOIN tblPurchase p ON p.InvId = g.InvID "
        "LEFT JOIN tblStates st ON st.StateId = p.StateID "
        "LEFT JOIN tblLedger l ON l.LID = p.LedgerId "
        "ORDER BY p.InvDate, p.InvNo, p.InvId, g.Rate";
    db::Params p{req.from, req.to};
    p << kindParams << gp;
    std::vector<Inward> out;
    QSqlQuery q = db.exec(sql, p);
    while (q.next()) {
        Inward b;
        b.no = db::toText(q.value(0)).trimmed();
        b.date = db::toDate(q.value(1));
        b.value = toPaise(db::toDouble(q.value(2)));
        b.stateId = int(db::toInt(q.value(3)));
        b.place = placeOfSupply(db::toText(q.value(4)), db::toText(q.value(5)));
        b.billType = db::toText(q.value(6)).trimmed().toUpper();
        if (b.billType.isEmpty()) b.billType = QStringLiteral("REGULAR PURCHASE");
        b.gstType = db::toText(q.value(7)).trimmed();
        b.gstin = db::toText(q.value(8)).trimmed();
        b.ledgerGstin = db::toText(q.value(9)).trimmed();
        b.name = db::toText(q.value(10)).trimmed();
        b.rate = toPaise(db::toDouble(q.value(11)));
        b.taxable = toPaise(db::toDouble(q.value(12)));
        b.igst = toPaise(db::toDouble(q.value(13)));
        b.cgst = toPaise(db::toDouble(q.value(14)));
        b.sgst = toPaise(db::toDouble(q.value(15)));
        b.cess = toPaise(db::toDouble(q.value(16)));
        b.eligibility = QStringLiteral("Inputs");
        out.push_back(std::move(b));
    }
    return out;
}

// The period's expense vouchers marked for GSTR-2, one entry per voucher and
// rate. A voucher repeats its GST totals on each of its rows, so they are
// taken once; the taxable value is the sum of the rows' amounts.
std::vector<Inward> loadVouchers(const db::Database& db, const Gstr2Request& req, const QString& kindSql,
                                 const db::Params& kindParams)
{
    const QString dp = db.dialect().dateParam();
    const QString rate = detail::rateExpr(QStringLiteral("s"));
    const QString sql =
        "SELECT s.VchNo, s.Vchdate, s.BillAmount, s.StateID, st.StateCode, st.State, s.BillType, s.GSTType, "
        "s.partyGSTN, l.Fax, l.LName, s.transType, " + rate + " AS Rate, SUM(COALESCE(s.amount, 0)), "
        "MAX(COALESCE(s.IGSTTotal, 0)), MAX(COALESCE(s.CGSTTotal, 0)), MAX(COALESCE(s.SGSTTotal, 0)) "
        "FROM tblNotes s "
        "LEFT JOIN tblStates st ON st.StateId = s.StateID "
        "LEFT JOIN tblLedger l ON l.LID = s.partyID "
        "WHERE s.Vchdate BETWEEN " + dp + " AND " + dp + " AND s.GSTType IN ('B2B', 'B2BUR (B2B Unregd)') AND " +
        kindSql + " "
        "GROUP BY s.VchType, s.VchId, s.AutoNum, s.VchNo, s.Vchdate, s.BillAmount, s.StateID, st.StateCode, "
        "st.State, s.BillType, s.GSTType, s.partyGSTN, l.Fax, l.LName, s.transType, " + rate + " "
        "ORDER BY s.Vchdate, s.AutoNum, s.VchNo, s.VchId, Rate";
    db::Params p{req.from, req.to};
    p << kindParams;
    std::vector<Inward> out;
    QSqlQuery q = db.exec(sql, p);
    while (q.next()) {
        Inward v;
        v.voucher = true;
        v.no = db::toText(q.value(0)).trimmed();
        v.date = db::toDate(q.value(1));
        v.value = toPaise(db::toDouble(q.value(2)));
        v.stateId = int(db::toInt(q.value(3)));
        v.place = placeOfSupply(db::toText(q.value(4)), db::toText(q.value(5)));
        v.billType = db::toText(q.value(6)).trimmed().toUpper();
        if (v.billType.isEmpty()) v.billType = QStringLiteral("REGULAR PURCHASE");
        v.gstType = db::toText(q.value(7)).trimmed();
        v.gstin = db::toText(q.value(8)).trimmed();
        v.ledgerGstin = db::toText(q.value(9)).trimmed();
        v.name = db::toText(q.value(10)).trimmed();
        const QString e = db::toText(q.value(11)).trimmed();
        v.eligibility = (e.isEmpty() ? QStringLiteral("Inputs") : e).toUpper();
        v.rate = toPaise(db::toDouble(q.value(12)));
        v.taxable = toPaise(db::toDouble(q.value(13)));
        v.igst = toPaise(db::toDouble(q.value(14)));
        v.cgst = toPaise(db::toDouble(q.value(15)));
        v.sgst = toPaise(db::toDouble(q.value(16)));
        out.push_back(std::move(v));
    }
    return out;
}

// The period's purchase returns of the ticked kinds, one entry per note, bill
// returned and rate.
std::vector<ReturnNote> loadReturns(const db::Database& db, const Gstr2Request& req, const QString& kindSql,
                                    const db::Params& kindParams)
{
    const QString dp = db.dialect().dateParam();
    db::Params gp;
    const QString gstSql = gst::gstBillSql(QStringLiteral("s.TaxType"), QStringLiteral("s.VchDate"), dp, gp);
    // Each note's lines by the bill each returns (the purchase bill the line
    // is stored against) and rate: a note of goods from two bills is filed
    // against each, never by the bill number typed on the note.
    const QString sql =
        "SELECT s.VchNo, s.VchDate, s.Amount, s.StateID, st.StateCode, st.State, s.BillType, s.GSTType, "
        "s.PARTYGSTIN, s.RetInvNo, s.RetInvDate, g.Rate, g.Taxable, g.IGST, g.CGST, g.SGST, g.Cess, "
        "o.InvId, o.PARTYGSTIN, o.TaxType, o.Billtype, o.InvNo, o.InvDate "
        "FROM (SELECT d.VchID AS VchID, b.InvId AS InvId, " + detail::rateExpr(QStringLiteral("d")) + " AS Rate, SUM(" +
        detail::noteTaxBaseExpr(QStringLiteral("QtyOut"), QStringLiteral("tblPurchaseItem"), QStringLiteral("d")) +
        ") AS Taxable, "
        "SUM(COALESCE(d.IGSTTaxAmt, 0)) AS IGST, SUM(COALESCE(d.CGSTTaxAmt, 0)) AS CGST, "
        "SUM(COALESCE(d.SGSTTaxAmt, 0)) AS SGST, SUM(COALESCE(d.IcessAmt, 0)) AS Cess "
        "FROM tblStockJournal s JOIN tblStockJournalDetail d ON d.VchID = s.VchID "
        "LEFT JOIN tblPurchase b ON b.InvId = d.RetInvID "
        "WHERE s.VchDate BETWEEN " + dp + " AND " + dp + " AND " + kindSql + " AND " + gstSql + " "
        "GROUP BY d.VchID, b.InvId, " + detail::rateExpr(QStringLiteral("d")) + ") g "
        "JOIN tblStockJournal s ON s.VchID = g.VchID "
        "LEFT JOIN tblStates st ON st.StateId = s.StateID "
        "LEFT JOIN tblPurchase o ON o.InvId = g.InvId "
        "ORDER BY s.VchDate, s.VchNo, s.VchID, g.InvId, g.Rate";
    db::Params p{req.from, req.to};
    p << kindParams << gp;
    std::vector<ReturnNote> out;
    QSqlQuery q = db.exec(sql, p);
    while (q.next()) {
        ReturnNote n;
        n.no = db::toText(q.value(0)).trimmed();
        n.date = db::toDate(q.value(1));
        n.value = toPaise(db::toDouble(q.value(2)));
        n.stateId = int(db::toInt(q.value(3)));
        n.place = placeOfSupply(db::toText(q.value(4)), db::toText(q.value(5)));
        n.billType = db::toText(q.value(6)).trimmed().toUpper();
        if (n.billType.isEmpty()) n.billType = QStringLiteral("REGULAR PURCHASE");
        n.gstType = db::toText(q.value(7)).trimmed().toUpper();
        n.gstin = db::toText(q.value(8)).trimmed();
        n.retNo = db::toText(q.value(9)).trimmed();
        const QVariant rd = q.value(10);
        n.retDate = db::toDate(rd);
        if (!n.retDate.isValid() && !db::toText(rd).trimmed().isEmpty()) n.retDate = Dates::parse(db::toText(rd).trimmed());
        n.rate = toPaise(db::toDouble(q.value(11)));
        n.taxable = toPaise(db::toDouble(q.value(12)));
        n.igst = toPaise(db::toDouble(q.value(13)));
        n.cgst = toPaise(db::toDouble(q.value(14)));
        n.sgst = toPaise(db::toDouble(q.value(15)));
        n.cess = toPaise(db::toDouble(q.value(16)));
        if (!q.value(17).isNull()) {
            // Filed against the bill its lines return.
            n.retNo = db::toText(q.value(21)).trimmed();
            n.retDate = db::toDate(q.value(22));
            // The note gives back the input tax its bill claimed, as the books
            // do: under the bill's GSTIN, or as to an unregistered supplier
            // where the bill claimed none.
            const QString billGstin = db::toText(q.value(18)).trimmed();
            if (!gst::claimsInputTax(db::toText(q.value(19)), billGstin, db::toText(q.value(20))))
                n.gstin.clear();
            else if (gst::isRegistered(billGstin))
                n.gstin = billGstin;
        }
        out.push_back(std::move(n));
    }
    return out;
}

// Where a bill or voucher belongs: 0 b2b, 1 b2bur, 2 impg, -1 nowhere.
// A purchase bill goes by its kind of supply and its supplier: imports and
// supplies from special economic zone units to impg, any other to b2b from a
// registered supplier and to b2bur from an unregistered one. The GSTR-1
// section the bill save stores is the sales side's and decides nothing here.
int classOf(const Inward& x)
{
    if (!x.voucher) {
        if (isImportType(x.billType)) return 2;
        return x.supplierGstin().isEmpty() ? 1 : 0;
    }
    if (isExportType(x.billType)) return -1;
    const QString t = x.gstType.trimmed().toUpper();
    if (!x.gstin.isEmpty()) return t == QLatin1String("B2B") ? 0 : -1;
    return 1;
}

} // namespace

// The bills, vouchers and returns, read once and shared by the sections.
struct Gstr2Read {
    bool inwardRead = false, returnsRead = false;
    std::vector<Inward> inward;   // bills, then vouchers
    std::vector<ReturnNote> returns;
};

namespace {

QString kindSql(const QString& column, const QStringList& kinds, db::Params& p)
{
    for (const QString& k : kinds) p << k;
    return column + QStringLiteral(" IN (") + detail::placeholders(kinds.size()) + QStringLiteral(")");
}

std::shared_ptr<Gstr2Read>& ensure(std::shared_ptr<Gstr2Read>& r)
{
    if (!r) r = std::make_shared<Gstr2Read>();
    return r;
}

const std::vector<Inward>& inwardOf(const db::Database& db, const Gstr2Request& req, const QStringList& kinds,
                                    std::shared_ptr<Gstr2Read>& read)
{
    Gstr2Read& r = *ensure(read);
    if (!r.inwardRead) {
        db::Params kp;
        const QString billKinds = kindSql(QStringLiteral("p.VchType"), kinds, kp);
        r.inward = loadBills(db, req, billKinds, kp);
        db::Params vp;
        const QString voucherKinds = kindSql(QStringLiteral("s.VchType"), kinds, vp);
        for (Inward& v : loadVouchers(db, req, voucherKinds, vp)) r.inward.push_back(std::move(v));
        r.inwardRead = true;
    }
    return r.inward;
}

const std::vector<ReturnNote>& returnsOf(const db::Database& db, const Gstr2Request& req, const QStringList& kinds,
                                         std::shared_ptr<Gstr2Read>& read)
{
    Gstr2Read& r = *ensure(read);
    if (!r.returnsRead) {
        db::Params kp;
        const QString sql = kindSql(QStringLiteral("s.VchType"), kinds, kp);
        r.returns = loadReturns(db, req, sql, kp);
        r.returnsRead = true;
    }
    return r.returns;
}

} // namespace

Section Gstr2::b2b()
{
    return detail::guardedSection("b2b", [&] {
        Section s = layout().at(0);
        if (m_kinds.isEmpty()) return s;
        for (const Inward& x : inwardOf(m_db, m_req, m_kinds, m_read)) {
            if (classOf(x) != 0) continue;
            const bool taxed = x.igst + x.cgst + x.sgst + x.cess > 0;
            s.rows << QStringList{x.supplierGstin(), x.no, toolDate(x.date), paiseText(x.value), x.place,
                                  QStringLiteral("N"), invoiceType(x.billType, taxed), paiseText(x.rate),
                                  paiseText(x.taxable), paiseText(x.igst), paiseText(x.cgst), paiseText(x.sgst),
                                  paiseText(x.cess), x.eligibility, paiseText(x.igst), paiseText(x.cgst),
                                  paiseText(x.sgst), paiseText(x.cess)};
        }
        return s;
    });
}

Section Gstr2::b2bur()
{
    return detail::guardedSection("b2bur", [&] {
        Section s = layout().at(1);
        if (m_kinds.isEmpty()) return s;
        for (const Inward& x : inwardOf(m_db, m_req, m_kinds, m_read)) {
            if (classOf(x) != 1) continue;
            // An unregistered supplier charges no GST: the tax of his bill
            // gives no credit, as its postings count it in the goods' cost.
            const bool claim = x.voucher;
            const auto availed = [claim](qint64 v) { return paiseText(claim ? v : 0); };
            s.rows << QStringList{x.name, x.no, toolDate(x.date), paiseText(x.value), x.place,
                                  supplyKind(x.stateId, m_req.companyState), paiseText(x.rate), paiseText(x.taxable),
                                  paiseText(x.igst), paiseText(x.cgst), paiseText(x.sgst), paiseText(x.cess),
                                  claim ? x.eligibility : QStringLiteral("Ineligible"), availed(x.igst),
                                  availed(x.cgst), availed(x.sgst), availed(x.cess)};
        }
        return s;
    });
}

Section Gstr2::impg()
{
    return detail::guardedSection("impg", [&] {
        Section s = layout().at(3);
        if (m_kinds.isEmpty()) return s;
        for (const Inward& x : inwardOf(m_db, m_req, m_kinds, m_read)) {
            if (classOf(x) != 2) continue;
            const bool sez = x.billType == QLatin1String("SPECIAL ECONOMIC ZONE");
            // The bill of entry is the import's bill: its number and date; the
            // port code is not kept with a purchase.
            s.rows << QStringList{QString(), x.no, toolDate(x.date), paiseText(x.value),
                                  sez ? QStringLiteral("Received from SEZ") : QStringLiteral("Imports"),
                                  sez ? x.supplierGstin() : QString(), paiseText(x.rate), paiseText(x.taxable),
                                  paiseText(x.igst), paiseText(x.cess), QStringLiteral("Inputs"), paiseText(x.igst),
                                  paiseText(x.cess)};
        }
        return s;
    });
}

Section Gstr2::hsnsum()
{
    return detail::guardedSection("hsnsum", [&] {
        Section s = layout().at(10);
        if (m_kinds.isEmpty()) return s;
        const QString dp = m_db.dialect().dateParam();
        // HSN code, UQC, rate -> sums; purchase returns taken off.
        struct Sum {
            double qty = 0;
            qint64 taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
        };
        std::map<std::tuple<QString, QString, qint64>, Sum> sums;
        // Each source gives: kind, HSN code, unit, rate, quantity, taxable
        // value, IGST, CGST, SGST, cess. Bills and notes are summed by item
        // and rate first, then named by the item's code and unit.
        auto read = [&](const QString& sql, const db::Params& p) {
            QSqlQuery q = m_db.exec(sql, p);
            while (q.next()) {
                const int sign = isPurchaseReturn(db::toText(q.value(0))) ? -1 : 1;
                Sum& t = sums[{db::toText(q.value(1)).trimmed(), uqcFor(db::toText(q.value(2))),
                               toPaise(db::toDouble(q.value(3)))}];
                t.qty += sign * db::toDouble(q.value(4));
                t.taxable += sign * toPaise(db::toDouble(q.value(5)));
                t.igst += sign * toPaise(db::toDouble(q.value(6)));
                t.cgst += sign * toPaise(db::toDouble(q.value(7)));
                t.sgst += sign * toPaise(db::toDouble(q.value(8)));
                t.cess += sign * toPaise(db::toDouble(q.value(9)));
            }
        };
        const QString outer = "SELECT g.Kind, i.HSNCODE, i.Unit, g.Rate, g.Qty, g.Taxable, g.IGST, g.CGST, g.SGST, "
                              "g.Cess FROM (";
        const QString byItem = ") g LEFT JOIN tblItemMaster i ON i.ItemID = g.ItemID";
        // The taxable value is the one the tax was charged on (with tax on
        // free goods, that of the billed and free goods), as in the bill tables.
        auto sums5 = [](const char* alias, const QString& taxedValue) {
            const QString a = QLatin1String(alias);
            return "SUM(" + taxedValue + ") AS Taxable, " +
                   QStringLiteral("SUM(COALESCE(%1.IGSTTaxAmt, 0)) AS IGST, SUM(COALESCE(%1.CGSTTaxAmt, 0)) AS CGST, "
                                  "SUM(COALESCE(%1.SGSTTaxAmt, 0)) AS SGST, SUM(COALESCE(%1.icessAmt, 0)) AS Cess ")
                       .arg(a);
        };
        {
            // Purchase bills: the billed packs in units of the item.
            db::Params p{m_req.from, m_req.to};
            const QString kinds = kindFilter(QStringLiteral("b.VchType"), p);
            const QString gstSql = gst::gstBillSql(QStringLiteral("b.TaxType"), QStringLiteral("b.InvDate"), dp, p);
            read(outer + "SELECT b.VchType AS Kind, pi.ItemId AS ItemID, " + detail::rateExpr(QStringLiteral("pi")) + " AS Rate, "
                     "SUM(pi.Qty * COALESCE(pi.Conversion, 1)) AS Qty, " +
                     sums5("pi", detail::taxBaseExpr(QStringLiteral("itaxableamt"), QStringLiteral("Qty"),
                                                     QStringLiteral("pi"))) +
                     "FROM tblPurchase b JOIN tblPurchaseItem pi ON pi.InvID = b.InvId "
                     "WHERE b.InvDate BETWEEN " + dp + " AND " + dp + " AND " + kinds + " AND " + gstSql +
                     " AND COALESCE(b.Cancelled, 0) = 0 AND pi.Qty > 0 "
                     "GROUP BY b.VchType, pi.ItemId, " + detail::rateExpr(QStringLiteral("pi")) + byItem,
                 p);
        }
        {
            // Purchase returns (and any other stock voucher of a ticked kind).
            db::Params p{m_req.from, m_req.to};
            const QString kinds = kindFilter(QStringLiteral("b.VchType"), p);
            const QString gstSql = gst::gstBillSql(QStringLiteral("b.TaxType"), QStringLiteral("b.VchDate"), dp, p);
            const QString qty = QStringLiteral("(COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0))");
            read(outer + "SELECT b.VchType AS Kind, d.ItemID AS ItemID, " + detail::rateExpr(QStringLiteral("d")) + " AS Rate, "
                     "SUM(" + qty + ") AS Qty, " +
                     sums5("d", detail::noteTaxBaseExpr(QStringLiteral("QtyOut"), QStringLiteral("tblPurchaseItem"),
                                                        QStringLiteral("d"))) +
                     "FROM tblStockJournal b JOIN tblStockJournalDetail d ON d.VchID = b.VchID "
                     "WHERE b.VchDate BETWEEN " + dp + " AND " + dp + " AND " + kinds + " AND " + gstSql + " AND (" +
                     qty + " > 0 OR COALESCE(d.Free, 0) > 0) GROUP BY b.VchType, d.ItemID, " +
                     detail::rateExpr(QStringLiteral("d")) + byItem,
                 p);
        }
        {
            // Expense vouchers marked for GSTR-2 carry no item: no HSN code.
            // A voucher repeats its quantity and GST totals on each of its
            // rows, so they are taken once per voucher and rate.
            db::Params p{m_req.from, m_req.to};
            const QString kinds = kindFilter(QStringLiteral("n.VchType"), p);
            const QString rate = detail::rateExpr(QStringLiteral("n"));
            read("SELECT g.Kind, '', '', g.Rate, SUM(g.Qty), SUM(g.Taxable), SUM(g.IGST), SUM(g.CGST), SUM(g.SGST), 0 "
                 "FROM (SELECT n.VchType AS Kind, " + rate + " AS Rate, MAX(COALESCE(n.QTY, 0)) AS Qty, "
                 "SUM(COALESCE(n.amount, 0)) AS Taxable, MAX(COALESCE(n.IGSTTotal, 0)) AS IGST, "
                 "MAX(COALESCE(n.CGSTTotal, 0)) AS CGST, MAX(COALESCE(n.SGSTTotal, 0)) AS SGST "
                 "FROM tblNotes n WHERE n.Vchdate BETWEEN " + dp + " AND " + dp + " AND " + kinds +
                 " AND n.GSTType IN ('B2B', 'B2BUR (B2B Unregd)') "
                 "GROUP BY n.VchType, n.VchId, n.AutoNum, " + rate + ") g WHERE g.Qty > 0 GROUP BY g.Kind, g.Rate",
                 p);
        }
        // Rows without an HSN code first, then by code, unit and rate.
        for (const auto& [key, t] : sums) {
            const QString& hsn = std::get<0>(key);
            const qint64 value = t.taxable + t.igst + t.cgst + t.sgst + t.cess;
            s.rows << QStringList{hsn, hsn, std::get<1>(key), Numbers::Format(t.qty, gSettings().gQtyFormat),
                                  paiseText(value), paiseText(std::get<2>(key)), paiseText(t.taxable),
                                  paiseText(t.igst), paiseText(t.cgst), paiseText(t.sgst), paiseText(t.cess)};
        }
        return s;
    });
}

Section Gstr2::cdnr()
{
    return detail::guardedSection("cdnr", [&] {
        Section s = layout().at(4);
        if (m_kinds.isEmpty()) return s;
        for (const ReturnNote& n : returnsOf(m_db, m_req, m_kinds, m_read)) {
            if (!n.toRegistered()) continue;
            s.rows << QStringList{n.gstin, n.no, toolDate(n.date), n.retNo, toolDate(n.retDate), n.preGst(),
                                  QStringLiteral("C"), QStringLiteral("Purchase Return"),
                                  supplyKind(n.stateId, m_req.companyState), paiseText(n.value), paiseText(n.rate),
                                  paiseText(n.taxable), paiseText(n.igst), paiseText(n.cgst), paiseText(n.sgst),
                                  paiseText(n.cess), QStringLiteral("Inputs"), paiseText(n.igst), paiseText(n.cgst),
                                  paiseText(n.sgst), paiseText(n.cess)};
        }
        return s;
    });
}

Section Gstr2::cdnur()
{
    return detail::guardedSection("cdnur", [&] {
        Section s = layout().at(5);
        if (m_kinds.isEmpty()) return s;
        for (const ReturnNote& n : returnsOf(m_db, m_req, m_kinds, m_read)) {
            if (n.toRegistered()) continue;
            const bool exportKind = isExportType(n.billType);
            s.rows << QStringList{exportKind ? QStringLiteral("EXP") : QStringLiteral("B2CL"), n.no, toolDate(n.date),
                                  QStringLiteral("C"), n.retNo, toolDate(n.retDate), QStringLiteral("Purchase Return"),
                                  n.place, paiseText(n.value), paiseText(n.rate), paiseText(n.taxable),
                                  paiseText(n.cess), n.preGst()};
        }
        return s;
    });
}

QVector<Section> Gstr2::sections()
{
    QVector<Section> out = layout();
    // The filling order of the window; a failing section throws before any is shown.
    out[0] = b2b();
    out[1] = b2bur();
    out[3] = impg();
    out[10] = hsnsum();
    out[4] = cdnr();
    out[5] = cdnur();
    return out;
}

} // namespace returns
