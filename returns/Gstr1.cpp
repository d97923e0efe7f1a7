#include "returns/Gstr1Data.h"

#include "core/Dates.h"

#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1Layout.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace returns {

using namespace detail;

SectionError::SectionError(const QString& section, const QString& text)
    : std::runtime_error(text.toStdString()), m_section(section), m_text(text)
{
}

Gstr1::Gstr1(const db::Database& db, const Gstr1Request& request) : d(std::make_unique<Data>())
{
    d->db = db;
    d->req = request;
    for (const QString& k : request.kinds) {
        if (k.trimmed().isEmpty()) continue;
        if (isReturnKind(k)) d->withNotes = true;
        else if (k.trimmed().compare(kEstimate, Qt::CaseInsensitive) != 0) d->billKinds << k.trimmed();
    }
}

Gstr1::~Gstr1() = default;

QStringList Gstr1::offeredKinds(const db::Database& db)
{
    QStringList kinds;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT DISTINCT VchType FROM tblSales WHERE VchType IS NOT NULL "
                                                   "ORDER BY VchType"))) {
        const QString k = db::toText(r[0]).trimmed();
        if (k.isEmpty() || k.compare(kEstimate, Qt::CaseInsensitive) == 0 || isReturnKind(k)) continue;
        if (!kinds.contains(k, Qt::CaseInsensitive)) kinds << k;
    }
    kinds << QString::fromLatin1(kSalesReturn);
    return kinds;
}

QVector<Section> Gstr1::layout(const QDate& to)
{
    QVector<Section> s{gstr1::b2b(),   gstr1::b2cl(), gstr1::b2cs(), gstr1::cdnr(),
                       gstr1::cdnur(), gstr1::exp(),  gstr1::exemp()};
    if (splitHsn(to)) {
        s << gstr1::hsn("hsn(b2b)", "msghsn") << gstr1::hsn("hsn(b2c)", "msghsnb2c");
    } else {
        s << gstr1::hsn("hsn", "msghsn");
    }
    s << gstr1::docs();
    return s;
}

QSqlQuery detail::streamed(const db::Database& db, const QString& sql, const db::Params& params)
{
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw db::DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        q.bindValue(i, v.typeId() == QMetaType::QDate ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : v);
    }
    if (!q.exec()) throw db::DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    return q;
}

void detail::checkRead(const QSqlQuery& q, const QString& sql)
{
    if (q.lastError().isValid()) throw db::DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
}

void Gstr1::loadBills()
{
    if (d->billsLoaded) return;
    d->billsLoaded = true;
    d->b2b = gstr1::b2b();
    d->b2cl = gstr1::b2cl();
    d->exp = gstr1::exp();
    if (d->billKinds.isEmpty()) return;
    const QString dp = d->dateParam();
    const QString sql =
        "SELECT s.InvId, s.InvNo, s.InvDate, s.BillAmt, s.StateID, st.StateCode, st.State, "
        "COALESCE(s.BillType, 'Regular Sales') AS BillType, s.GSTType, s.PARTYGSTIN, l.Fax, COALESCE(NULLIF(l.LAliasName, ''), l.LName) AS ReceiverName, "
        "s.Portcode, s.ShippingBillNo, s.ShippingBillDate, g.Rate, g.Taxable, g.Cess, g.Tax, g.IGST, s.VchType "
        "FROM (SELECT si.InvID AS InvID, " + billRateExpr() + " AS Rate, SUM(" + taxBaseExpr("iTaxableAmt", "Qty") +
        ") AS Taxable, SUM(COALESCE(si.Icessamt, 0)) AS Cess, SUM(" + taxExpr() + ") AS Tax, "
        "SUM(COALESCE(si.IGSTTaxAmt, 0)) AS IGST "
        "FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
        "WHERE s.InvDate BETWEEN " + dp + " AND " + dp + " AND (s.Cancelled = 0 OR s.Cancelled IS NULL) AND " + gstOnly("s") + " "
        "AND s.VchType IN (" + placeholders(d->billKinds.size()) + ") "
        "AND s.VchType NOT IN (" + placeholders(kReturnKinds.size() + 1) + ") "
        "GROUP BY si.InvID, " + billRateExpr() + ") g "
        "JOIN tblSales s ON s.InvId = g.InvID "
        "LEFT JOIN tblStates st ON st.StateId = s.StateID "
        "LEFT JOIN tblLedger l ON l.LID = s.LedgerId "
        "ORDER BY s.InvDate, s.InvId, g.Rate";
    // Bills not cancelled are asked for by the column itself (not through
    // COALESCE): the server then counts them from the column's statistics,
    // where it would count on a handful and look each bill's lines up one by one.
    db::Params p{d->req.from, d->req.to};
    for (const QString& k : d->billKinds) p << k;
    for (const QString& k : kReturnKinds) p << k;
    p << kEstimate;
    // The year's lines are sorted into their bill and rate groups: a pass
    // tuned for it (see db::LargePass), on a snapshot of its own.
    db::Transaction read(d->db, db::TxMode::ReadSnapshot);
    const db::LargePass pass(d->db, db::LargePass::Reads::Sorted);
    QSqlQuery q = streamed(d->db, sql, p);
    const QString ecom = d->req.ecommerceGstin.trimmed();
    const QString kN = QStringLiteral("N");
    // What a bill's rows share, read at its first row. The rows come by date,
    // so a date's text is made once.
    qint64 id = -1;
    QString no, dateText, place, billType, gstType, gstin, name, port, shippingNo, shippingDate, ecomOfBill;
    QDate date;
    qint64 value = 0;
    int stateId = 0;
    bool ecommerce = false;
    while (q.next()) {
        const qint64 rowId = db::toInt(q.value(0));
        if (rowId != id) {
            id = rowId;
            no = db::toText(q.value(1)).trimmed();
            const QDate rowDate = db::toDate(q.value(2));
            if (rowDate != date || dateText.isNull()) {
                date = rowDate;
                dateText = toolDate(date);
            }
            value = toPaise(db::toDouble(q.value(3)));
            billType = billTypeKey(db::toText(q.value(7)));
            const QString billGstin = db::toText(q.value(9)).trimmed();
            gstin = registered(billGstin) ? billGstin : db::toText(q.value(10)).trimmed();
            name = db::toText(q.value(11)).trimmed();
            const int storedState = int(db::toInt(q.value(4)));
            stateId = d->supplyState(billType, storedState, gstin);
            place = d->place(billType, stateId, storedState, db::toText(q.value(5)), db::toText(q.value(6)));
            gstType = db::toText(q.value(8));
            port = db::toText(q.value(12)).trimmed();
            shippingNo = db::toText(q.value(13)).trimmed();
            shippingDate = toolDateText(db::toText(q.value(14)));
            ecommerce = isECommerce(billType);
            ecomOfBill = ecommerce ? ecom : QString();
        }
        const qint64 rate = rateKey(db::toDouble(q.value(15)));
        const qint64 taxable = toPaise(db::toDouble(q.value(16)));
        const qint64 cess = toPaise(db::toDouble(q.value(17)));
        const qint64 tax = toPaise(db::toDouble(q.value(18)));
        if (d->unplaceable(billType, int(db::toInt(q.value(4))), gstin, toPaise(db::toDouble(q.value(19))))) {
            const QString entry = QStringLiteral("%1 %2 of %3 (%4)")
                                      .arg(db::toText(q.value(20)).trimmed(), no, dateText, name);
            if (d->unplaced.isEmpty() || d->unplaced.last() != entry) d->unplaced << entry;
        }
        using P = CellValue;
        const BillClass c = d->classOf(billType, gstType, stateId, value, date);
        if (rate == 0 && c != BillClass::Export && !isZeroRatedType(billType)) {
            // Nil-rated goods: the exemp table, not the invoice tables.
            d->nilRated[Data::exemptRow(c == BillClass::B2B, d->interState(stateId))] += taxable;
            continue;
        }
        switch (c) {
        case BillClass::B2CS: {
            auto& v = d->smallBills[{ecommerce ? 0 : 1, place, rate}];
            v.first += taxable;
            v.second += cess;
            break;
        }
        case BillClass::B2B:
            d->b2b.rows.append({gstin, name, no, dateText, P::paise(value), place, kN, QString(),
                                supplyType(billType, tax != 0), ecomOfBill, P::paise(rate), P::paise(taxable),
                                P::paise(cess)});
            break;
        case BillClass::B2CL:
            d->b2cl.rows.append({no, dateText, P::paise(value), place, QString(), P::paise(rate), P::paise(taxable),
                                 P::paise(cess), ecomOfBill});
            break;
        case BillClass::Export:
            d->exp.rows.append({tax > 0 ? QStringLiteral("WPAY") : QStringLiteral("WOPAY"), no, dateText,
                                P::paise(value), port, shippingNo, shippingDate, P::paise(rate), P::paise(taxable),
                                P::paise(cess)});
            break;
        }
    }
    checkRead(q, sql);
    q.finish();
    read.commit();
}

void Gstr1::loadNotes()
{
    if (d->notesLoaded) return;
    d->notesLoaded = true;
    if (!d->withNotes) return;
    const QString dp = d->dateParam();
    const QString sql =
        "SELECT s.VchID, s.VchNo, s.VchDate, s.Amount, s.StateID, st.StateCode, st.State, "
        "COALESCE(s.BillType, 'Regular Sales') AS BillType, s.GSTType, s.PARTYGSTIN, COALESCE(NULLIF(l.LAliasName, ''), l.LName) AS ReceiverName, "
        "s.RetInvValue, s.RetInvDate, g.Rate, g.Taxable, g.Cess, g.Tax, l.Fax, "
        "o.InvId, o.BillAmt, o.InvDate, o.StateID, o.GSTType, o.PARTYGSTIN, COALESCE(o.BillType, 'Regular Sales') "
        // A note's rate is its invoice's: an export's or SEZ supply's goods at
        // their own rate where the invoice charged none.
        "FROM (SELECT si.VchID AS VchID, " + billRateExpr(noteBillTypeExpr()) + " AS Rate, SUM(" +
        taxBaseExpr("ItaxableAmt", "QtyIN") +
        ") AS Taxable, SUM(COALESCE(si.IcessAmt, 0)) AS Cess, SUM(" + taxExpr() + ") AS Tax "
        "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID "
        + noteOriginalJoin() +
        "WHERE s.VchDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("s") + " AND s.VchType IN (" +
        placeholders(kReturnKinds.size()) + ") "
        "GROUP BY si.VchID, " + billRateExpr(noteBillTypeExpr()) + ") g "
        "JOIN tblStockJournal s ON s.VchID = g.VchID "
        "LEFT JOIN tblStates st ON st.StateId = s.StateID "
        "LEFT JOIN tblLedger l ON l.LID = s.LedgerID "
        // The invoice the note names: the party's bill of that number.
        + noteOriginalJoin() +
        "ORDER BY s.VchDate, s.VchID, g.Rate";
    db::Params p{kEstimate, d->req.from, d->req.to};
    for (const QString& k : kReturnKinds) p << k;
    p << kEstimate;
    QSqlQuery q = streamed(d->db, sql, p);
    while (q.next()) {
        DocRate n;
        n.id = db::toInt(q.value(0));
        n.no = db::toText(q.value(1)).trimmed();
        n.date = db::toDate(q.value(2));
        n.value = toPaise(db::toDouble(q.value(3)));
        n.billType = billTypeKey(db::toText(q.value(7)));
        n.gstin = db::toText(q.value(9)).trimmed();   // NULL reads as empty
        const QString ledgerGstin = db::toText(q.value(17)).trimmed();
        const int storedState = int(db::toInt(q.value(4)));
        n.stateId = d->supplyState(n.billType, storedState, registered(n.gstin) ? n.gstin : ledgerGstin);
        n.gstType = db::toText(q.value(8));
        if (!q.value(18).isNull()) {
            // The original invoice decides the note's table, its kind of supply
            // and its place of supply, as they decided the invoice's own.
            const QString billType = billTypeKey(db::toText(q.value(24)));
            const QString billGstin = db::toText(q.value(23)).trimmed();
            const QString gstin = registered(billGstin) ? billGstin : ledgerGstin;
            const int state = d->supplyState(billType, int(db::toInt(q.value(21))), gstin);
            const BillClass c = d->classOf(billType, db::toText(q.value(22)), state,
                                           toPaise(db::toDouble(q.value(19))), db::toDate(q.value(20)));
            n.hasOriginal = true;
            n.originalClass = int(c);
            n.billType = billType;
            n.stateId = state;
            if (c == BillClass::B2B && !registered(n.gstin)) n.gstin = gstin;
        }
        n.place = d->place(n.billType, n.stateId, storedState, db::toText(q.value(5)), db::toText(q.value(6)));
        n.name = db::toText(q.value(10)).trimmed();
        n.retValue = toPaise(db::toDouble(q.value(11)));
        const QString retDate = db::toText(q.value(12)).trimmed();
        n.retDate = retDate.isEmpty() ? QDate() : Dates::parse(retDate);
        n.rate = rateKey(db::toDouble(q.value(13)));
        n.taxable = toPaise(db::toDouble(q.value(14)));
        n.cess = toPaise(db::toDouble(q.value(15)));
        n.tax = toPaise(db::toDouble(q.value(16)));
        d->notes.push_back(std::move(n));
    }
    checkRead(q, sql);
}

} // namespace returns
