/*
 * Builds the texts and footer figures that a stored stock voucher's print needs, read from its
 * head row and its detail lines. storedStockVoucher collects the lines once and uses them twice:
 * their amounts go to stockVoucherFooter, and their invoice ids go to originalInvoiceText when the
 * voucher is a return. A database error while looking up the invoices is absorbed there, but one
 * from reading the voucher itself reaches the caller.
 */
#include "printing/ReturnNotes.h"

#include "core/Dates.h"

#include <QHash>
#include <QStringList>

namespace printing {

QString originalInvoiceText(const db::Database& db, bool purchase, const QList<qint64>& invIds,
                            const QString& noteBillNo, const QDate& noteBillDate)
{
    auto billText = [](const QString& no, const QDate& date) {
        return date.isValid() ? QStringLiteral("%1 dated %2").arg(no.trimmed(), Dates::format(date, QStringLiteral("dd/MMM/yyyy")))
                              : no.trimmed();
    };
    QList<qint64> ids;
    // Ids of zero or less name no bill, and repeats are dropped: 7, 0, 7, 5 becomes 7, 5.
    for (qint64 id : invIds)
        if (id > 0 && !ids.contains(id)) ids << id;
    QStringList bills;
    if (!ids.isEmpty()) {
        QStringList marks;
        db::Params p;
        for (qint64 id : ids) {
            // One placeholder for each id, so two ids give "?, ?" with both values bound; the
            // table name is one of two fixed words.
            marks << QStringLiteral("?");
            p << id;
        }
        // An IN query promises no row order, so the texts are held by id and read back below in
        // the order of ids.
        QHash<qint64, QString> byId;
        try {
            const QString table = purchase ? QStringLiteral("tblPurchase") : QStringLiteral("tblSales");
            for (const db::Row& r : db.rows(QStringLiteral("SELECT InvId, InvNo, InvDate FROM %1 WHERE InvId IN (%2)")
                                                .arg(table, marks.join(QStringLiteral(", "))),
                                            p))
                byId.insert(db::toInt(r[0]), billText(db::toText(r[1]), db::toDate(r[2])));
        } catch (const db::DbError&) {
        }
        for (qint64 id : ids)
            if (byId.contains(id)) bills << byId.value(id);
    }
    // The note's own number is used when no id produced a bill, which covers a failed query as
    // well as missing rows.
    if (bills.isEmpty() && !noteBillNo.trimmed().isEmpty()) bills << billText(noteBillNo, noteBillDate);
    if (bills.isEmpty()) return {};
    return (bills.size() == 1 ? QStringLiteral("Original Invoice No : ") : QStringLiteral("Original Invoices : ")) +
           bills.join(QStringLiteral(", "));
}

QString partyGstinText(const QString& gstin)
{
    // "0" is what an older bill kept for a party without a GSTIN.
    const QString g = gstin.trimmed();
    return g.isEmpty() || g == QLatin1String("0") ? QStringLiteral("Unregistered") : g;
}

StoredStockVoucher storedStockVoucher(const db::Database& db, qint64 vchId)
{
    StoredStockVoucher out;
    const auto head = db.rows(QStringLiteral("SELECT j.VchType, j.PARTYGSTIN, j.RetInvNo, j.RetInvDate, "
                                             "j.OtherExp, j.OtherDisc, j.Amount FROM tblStockJournal j "
                                             "WHERE j.VchID = ?"),
                              {vchId});
    // found stays false and the other members keep their defaults when the voucher does not exist.
    if (head.empty()) return out;
    out.found = true;
    const db::Row& h = head.front();
    // The registration the voucher was made with (a return: its invoice's),
    // never one the party's ledger took later.
    out.partyGstin = partyGstinText(db::toText(h[1]));
    QVector<VoucherFooterLine> lines;
    QList<qint64> bills;
    // The columns are read by position, so this list and the r[] indexes must change together.
    // COALESCE keeps one null rate from making the whole sum null: CGST 9, SGST 9 and a null IGST
    // give 18. Ordering by SlNo also sets the order in which the original invoices are named.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT COALESCE(CGSTTaxPer, 0) + COALESCE(SGSTTaxPer, 0) + "
                                                   "COALESCE(IGSTTaxPer, 0), Amount, CGSTTaxAmt, SGSTTaxAmt, "
                                                   "IGSTTaxAmt, IcessAmt, IFloodCessAmt, COALESCE(QtyIN, 0) + "
                                                   "COALESCE(QtyOut, 0), Free, RetInvID FROM tblStockJournalDetail "
                                                   "WHERE VchID = ? ORDER BY SlNo"),
                                    {vchId})) {
        VoucherFooterLine l;
        l.taxPer = db::toDouble(r[0]);
        l.amount = db::toDouble(r[1]);
        l.cgst = db::toDouble(r[2]);
        l.sgst = db::toDouble(r[3]);
        l.igst = db::toDouble(r[4]);
        l.cess = db::toDouble(r[5]);
        l.floodCess = db::toDouble(r[6]);
        l.qty = db::toDouble(r[7]);
        l.free = db::toDouble(r[8]);
        lines << l;
        bills << db::toInt(r[9]);
    }
    // Spacing and case are levelled first, so "Sales Return" and "SALESRETURN" are the same kind.
    const QString kind = db::toText(h[0]).simplified().remove(QLatin1Char(' ')).toUpper();
    if (kind == QLatin1String("SALESRETURN") || kind == QLatin1String("PURCHASERETURN"))
        out.originalInvoice = originalInvoiceText(db, kind == QLatin1String("PURCHASERETURN"), bills,
                                                  db::toText(h[2]), db::toDate(h[3]));
    out.footer = stockVoucherFooter(lines, db::toDouble(h[4]), db::toDouble(h[5]), db::toDouble(h[6]));
    return out;
}

} // namespace printing
