#include "company/YearEnd.h"
#include "core/db/DbTexts.h"

#include "company/Companies.h"
#include "company/OpeningTransfer.h"
#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/DatabaseServer.h"
#include "core/db/Dialect.h"
#include "core/db/LiveCopy.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentLock.h"
#include <memory>
#include "core/posting/DocumentPosting.h"
#include "core/posting/YearSeam.h"
#include "core/schema/Schema.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"
#include "reportwindow/Statements.h"
#include "vouchers/MergeRecords.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <optional>

namespace company::yearend {

QString sameCompanyQuestion()
{
    return QStringLiteral("The source and destination companies are same. All data of the existing company wil be "
                          "cleared. are you sure to proceed");
}
QString doneText() { return QStringLiteral("Transfer of opening balances completed successfully"); }
QString splitDoneText()
{
    return QStringLiteral("Transfer of opening balances completed successfully.Restart the application");
}
QString noOlderText() { return QStringLiteral("Select the Database File."); }
QString sameOlderText()
{
    return QStringLiteral("Old company & New Company must be difefrent. You choosed same companies.");
}
QString successText() { return QStringLiteral("Success"); }

QDate yearEndOf(const QDate& periodDate)
{
    // The last day before the same day a year on: 1 April 2025 ends on
    // 31 March 2026.
    return periodDate.addYears(1).addDays(-1);
}

QDate proposedPeriodDate(const QDate& yearEnd, const QDate& workDate)
{
    if (yearEnd.isValid())
        return yearEnd.addDays(1);
    // Without a year end: the next 1 April after the working date.
    const QDate d = workDate.isValid() ? workDate : QDate::currentDate();
    QDate april(d.year(), 4, 1);
    if (april <= d)
        april = april.addYears(1);
    return april;
}

QString periodQuestion(const QDate& periodDate)
{
    return QStringLiteral("The new year will run from %1 to %2. Do you want to close the current year and open it?")
        .arg(periodDate.toString(QStringLiteral("d MMMM yyyy")), yearEndOf(periodDate).toString(QStringLiteral("d MMMM yyyy")));
}

QString proposedDestination(const QString& companyCode, const QDate& periodDate)
{
    return companyCode.trimmed() + "_" + QString::number(periodDate.year());
}

QString copyTag(const QString& company)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(company.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

void copyCompany(const db::Database& from, const QString& to, const QStringList& withoutRows)
{
    // CREATE DATABASE … TEMPLATE refuses a source anyone is connected to, and
    // the open company always has this program's connection: on PostgreSQL a
    // dump (one snapshot, while others keep working) restored under the new
    // name, both with two workers.
    db::copyLiveDatabase(db::DatabaseServer(from.server()), from.name(), to, 2, withoutRows);
}

namespace {

// The uses of credit notes go with the notes: what the old year's notes held
// at its end is in the party's opening balance.
const char* const kEmptied[] = {"tblPurchase", "tblPurchaseItem", "tblStockJournal", "tblStockJournalDetail",
                                "tblSales", "tblSalesItem", "tblStock", "tblStockHistory", "tblStockTotal", "tblCharges",
                                "tbluserLogs", "tblDamageSettlement", "tblOrder", "tblOrderItem", "tblSalesDeleted",
                                "tblStockJournalDeleted", "tblSalesCreditNote"};

// The pending postings (Optional <> 0) of the accounts vouchers whose cheque
// is not yet cleared (a cheque marked bounced or cancelled never will be).
const QString kPendingPostings =
    "SELECT * FROM tblVoucher WHERE COALESCE(Optional, 0) <> 0 AND EXISTS (SELECT 1 FROM tblNotes n "
    "WHERE n.VchType = tblVoucher.TrType AND n.VchId = tblVoucher.RefNo) AND " +
    reportwindow::stillUncleared("tblVoucher");
// The accounts vouchers without a pending posting.
const QString kNotesNotPending =
    "DELETE FROM tblNotes WHERE NOT EXISTS (SELECT 1 FROM tblVoucher v WHERE v.Optional <> 0 AND "
    "v.TrType = tblNotes.VchType AND v.RefNo = tblNotes.VchId AND " + reportwindow::stillUncleared("v") + ")";

// The accounts vouchers whose cheque is not yet cleared and their pending
// postings (Optional <> 0) stay: the cheque is cleared in the new year. Every
// other voucher and posting goes (up to `upTo` when it is valid).
void keepPendingCheques(const db::Database& nd, const QDate& upTo)
{
    db::Params p;
    QString notesDate, voucherDate;
    if (upTo.isValid()) {
        notesDate = " AND Vchdate <= " + nd.dialect().dateParam();
        voucherDate = " AND TrDate <= " + nd.dialect().dateParam();
        p << upTo;
    }
    // The postings first: the cheques they keep are those still uncleared,
    // which the notes' statuses tell.
    nd.exec("DELETE FROM tblVoucher WHERE NOT (COALESCE(Optional, 0) <> 0 AND EXISTS (SELECT 1 FROM tblNotes n "
            "WHERE n.VchType = tblVoucher.TrType AND n.VchId = tblVoucher.RefNo) AND " +
                reportwindow::stillUncleared("tblVoucher") + ")" + voucherDate, p);
    nd.exec("DELETE FROM tblNotes WHERE NOT EXISTS (SELECT 1 FROM tblVoucher v WHERE v.Optional <> 0 AND "
            "v.TrType = tblNotes.VchType AND v.RefNo = tblNotes.VchId)" + notesDate, p);
}

// Every posting but the pending ones of the cheques kept. On SQLite the
// postings' triggers would keep the ledgers' day totals row by row, a million
// times over for a year's books: the kept postings are set aside, the
// triggers dropped while the table and the day totals are emptied at once,
// and the kept postings put back with the triggers in place again, which
// gives them their day totals.
void keepPendingPostings(const db::Database& nd)
{
    if (nd.engine() != db::Engine::SQLite) {
        keepPendingCheques(nd, {});
        return;
    }
    nd.exec(kNotesNotPending);
    nd.exec("DROP TABLE IF EXISTS temp.vk_kept_postings");
    nd.exec("CREATE TEMP TABLE vk_kept_postings AS " + kPendingPostings);
    const std::vector<db::Row> triggers = nd.rows(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND lower(tbl_name) = 'tblvoucher'");
    for (const db::Row& t : triggers)
        nd.exec("DROP TRIGGER \"" + db::toText(t[0]).replace('"', "\"\"") + "\"");
    nd.exec("DELETE FROM tblVoucher");
    nd.exec("DELETE FROM tblLedgerDayTotal");
    for (const db::Row& t : triggers)
        nd.exec(db::toText(t[1]));
    nd.exec("INSERT INTO tblVoucher SELECT * FROM vk_kept_postings");
    nd.exec("DROP TABLE temp.vk_kept_postings");
}

QStringList emptiedTables()
{
    QStringList tables;
    for (const char* t : kEmptied)
        tables << QLatin1String(t);
    return tables;
}

// The postings of a copy made without them: the pending ones read from the
// company put in (the triggers give them their day totals).
void putPendingPostings(const db::Database& nd, const std::vector<db::Row>& postings)
{
    db::emptyTables(nd, {QStringLiteral("tblVoucher"), QStringLiteral("tblLedgerDayTotal")});
    if (!postings.empty()) {
        const QStringList columns = postings.front().columns->names;
        const QString row = "(" + QStringList(columns.size(), QStringLiteral("?")).join(", ") + ")";
        const size_t per = size_t(qMax(1, nd.dialect().rowsPerStatement()));
        for (size_t from = 0; from < postings.size(); from += per) {
            const size_t to = std::min(postings.size(), from + per);
            db::Params p;
            for (size_t i = from; i < to; ++i)
                p << postings[i].values;
            nd.exec("INSERT INTO tblVoucher (" + columns.join(", ") + ") VALUES " +
                        QStringList(qsizetype(to - from), row).join(", "),
                    p);
        }
    }
    nd.exec(kNotesNotPending);
}

// `pending`: the pending postings read from the company, when the copy was
// made without its postings.
void emptyTransactions(const db::Database& nd, const std::vector<db::Row>* pending)
{
    db::emptyTables(nd, emptiedTables());
    if (pending)
        putPendingPostings(nd, *pending);
    else
        keepPendingPostings(nd);
}


// The transactions dated up to and including the period date, and the lines
// left without their document.
void deleteUpTo(const db::Database& nd, const QDate& d, const Progress& say)
{
    const QString on = nd.dialect().dateParam();
    const auto orphans = [&](const char* lines, const char* headers, const char* lineKey, const char* headerKey) {
        nd.exec(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 h WHERE h.%4 = %1.%3)")
                    .arg(QLatin1String(lines), QLatin1String(headers), QLatin1String(lineKey),
                         QLatin1String(headerKey)));
    };
    nd.exec("DELETE FROM tblPurchase WHERE InvDate <= " + on, {d});
    orphans("tblPurchaseItem", "tblPurchase", "InvID", "InvId");
    say("Starting to clear Transactions from migrated company-Stock Journal", 10);
    nd.exec("DELETE FROM tblStockJournal WHERE VchDate <= " + on, {d});
    orphans("tblStockJournalDetail", "tblStockJournal", "VchID", "VchID");
    say("Starting to clear Transactions from migrated company-Sales", 15);
    nd.exec("DELETE FROM tblSales WHERE InvDate <= " + on, {d});
    orphans("tblSalesItem", "tblSales", "InvID", "InvId");
    nd.exec("DELETE FROM tblSalesDeleted WHERE InvDate <= " + on, {d});
    nd.exec("DELETE FROM tblStockJournalDeleted WHERE VchDate <= " + on, {d});
    say("Starting to clear Transactions from migrated company-Stock", 20);
    nd.exec("DELETE FROM tblStockHistory WHERE VchDate <= " + on, {d});
    nd.exec("DELETE FROM tbluserLogs");
    say("Starting to clear Transactions from migrated company-Voucher", 20);
    keepPendingCheques(nd, d);
    // A use of a credit note goes with the bill or voucher that used it, and
    // with the note.
    nd.exec(QStringLiteral("DELETE FROM tblSalesCreditNote WHERE (NOT EXISTS (SELECT 1 FROM tblSales h WHERE "
                           "h.InvId = tblSalesCreditNote.InvId AND tblSalesCreditNote.UseKind = 'Sales') AND NOT "
                           "EXISTS (SELECT 1 FROM tblNotes n WHERE n.VchId = tblSalesCreditNote.InvId AND "
                           "tblSalesCreditNote.UseKind <> 'Sales')) OR NOT EXISTS (SELECT 1 FROM tblVoucher v WHERE "
                           "v.TrType = tblSalesCreditNote.NoteKind AND v.RefNo = tblSalesCreditNote.NoteId AND "
                           "v.Optional = 0)"));
    nd.exec("DELETE FROM tblOrder WHERE InvDate <= " + on, {d});
    orphans("tblOrderItem", "tblOrder", "InvID", "InvId");
    say("End .....", 20);
}

// The mark of a new company not yet listed: the roll-over's company.
const QString kUnlistedKey = QStringLiteral("RollOverNotListed");
// Beside it, the old company's mark of an earlier roll-over ("" for none).
const QString kPreviousMarkKey = QStringLiteral("RollOverPreviousMark");

QString markText(const std::optional<posting::RolledOverInto>& m)
{
    return m ? m->listName + QLatin1Char('\n') + m->database : QString();
}

// The old company's mark put back as it was before a roll-over that did not
// list its new company.
void restoreMark(const db::Database& old, const QString& previous)
{
    const QStringList parts = previous.split(QLatin1Char('\n'));
    if (previous.trimmed().isEmpty())
        posting::clearRolledOverMark(old);
    else
        posting::markRolledOver(old, parts.value(0), parts.value(1));
}

// Drops `name`, a new company of `old`'s roll-over that was stopped before
// listing it; when `old` already named it, its earlier mark goes back.
void dropUnlisted(const db::DatabaseServer& server, const db::Database& old, const QString& name)
{
    QString previous;
    try {
        db::Database nd = server.open(name);
        try {
            previous = db::toText(nd.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?",
                                            {kPreviousMarkKey}));
        } catch (const db::DbError&) {
        }
        nd.close();
    } catch (const db::DbError&) {
    }
    server.drop(name);
    if (!old.isOpen())
        return;
    try {
        const auto into = posting::rolledOverInto(old);
        if (into && into->database.compare(name, Qt::CaseInsensitive) == 0)
            restoreMark(old, previous);
    } catch (const db::DbError&) {
    }
}

// The ledger that takes the year's result: "PROFIT & LOSS ACCOUNT".
constexpr qint64 kProfitLedger = 30;

// The result the books' balance sheet carries up to `upTo` (invalid: over all
// the books) from the books' own year start.
double yearResultOf(const db::Database& books, const QDate& upTo)
{
    QDate fyStart = posting::companyYear(books).start;
    if (!fyStart.isValid())
        fyStart = gLogin().gFyStartDate;
    return reportwindow::YearResult(books, fyStart, upTo.isValid() ? upTo : QDate(9999, 12, 31));
}

// The new year opens with the year's result added to the profit and loss
// ledger's own balance: one opening posting for it.
void foldYearResult(std::vector<opening::LedgerBalance>& ledgers, double result)
{
    if (result == 0)
        return;
    auto it = std::find_if(ledgers.begin(), ledgers.end(), [](const opening::LedgerBalance& b) {
        return b.lid == kProfitLedger && b.liability;
    });
    if (it == ledgers.end()) {
        opening::LedgerBalance b;
        b.lid = kProfitLedger;
        b.liability = true;
        it = ledgers.insert(ledgers.end(), b);
    }
    it->balance = Numbers::RoundHalfUp(it->balance + result, 2);
}

// What a carry-forward brought, in words for the window.
QString carriedText(const QString& older, const QDate& upTo, const QDate& openOn, const Options& o,
                    const std::vector<opening::LedgerBalance>& ledgers, double result, size_t batches)
{
    QStringList lines;
    lines << QStringLiteral("Carried from %1 as on %2, dated %3:")
                 .arg(older, Dates::shortDate(upTo), Dates::shortDate(openOn));
    if (o.ledger) {
        const auto withBalance = std::count_if(ledgers.begin(), ledgers.end(),
                                               [](const opening::LedgerBalance& b) { return b.balance != 0; });
        lines << QStringLiteral("%1 ledger balances").arg(withBalance);
        lines << QStringLiteral("the year's %1 of %2 in PROFIT & LOSS ACCOUNT")
                     .arg(result < 0 ? QStringLiteral("loss") : QStringLiteral("profit"),
                          Numbers::Format(std::abs(result), QStringLiteral("#0.00")));
    }
    if (o.stock)
        lines << QStringLiteral("%1 batches of stock").arg(batches);
    return lines.join(QLatin1Char('\n'));
}

// What the new period carries: every balance-sheet ledger (capital too) and
// the year's result, read from the books' figures (the result the balance
// sheet from the year's start carries, up to the period date (split) or over
// all the books), and every batch's stock.
struct Carried {
    std::vector<opening::LedgerBalance> ledgers;
    std::vector<opening::BatchBalance> batches;     // the split's
    std::vector<opening::BatchQty> quantities;      // the roll-over's, read from the company
    bool quantitiesRead = false;
    std::vector<db::Row> pendingPostings;           // read from the company
    bool postingsRead = false;
    double result = 0;
};

// Read in one snapshot, from the copy or from the company itself: nothing is
// saved into the company while it is rolled over, so both hold the same books.
// The roll-over's stock is carried on the server: read here only from the
// company (`fromCompany`), whose copy then lacks the stock ledger; from the
// copy it is taken as the new period is filled.
Carried readCarried(const db::Database& books, const Options& o, bool fromCompany)
{
    const QDate asOf = o.split ? o.periodDate : QDate();
    Carried c;
    db::Transaction read(books, db::TxMode::ReadSnapshot);
    if (o.ledger)
        c.ledgers = opening::ledgerBalances(books, {asOf, true, !o.split});
    if (o.stock && o.split)
        c.batches = opening::batchBalances(books, asOf);
    if (o.stock && !o.split && fromCompany) {
        c.quantities = opening::batchQuantities(books);
        c.quantitiesRead = true;
    }
    if (!o.split && fromCompany) {
        c.pendingPostings = books.rows(kPendingPostings);
        c.postingsRead = true;
    }
    if (o.ledger)
        c.result = yearResultOf(books, o.split ? o.periodDate : QDate());
    read.commit();
    return c;
}

void recordCarriedCheques(const db::Database& books, const std::vector<db::Row>& notes);

// Everything done inside the copy, in one transaction: empty (or cut at the
// period date), post the opening entries of what is carried, name the record.
void fillNewPeriod(const db::Database& nd, const QString& oldName, const QString& newName, const Options& o,
                   Carried carried, const QString& previousMark, const Progress& say)
{
    const QDate d = o.periodDate;
    db::Transaction tx(nd);
    std::vector<opening::LedgerBalance>& ledgers = carried.ledgers;
    const std::vector<opening::BatchBalance>& batches = carried.batches;
    double result = carried.result;
    if (!o.split) {
        foldYearResult(ledgers, result);
        result = 0;
    }

    if (o.split) {
        deleteUpTo(nd, d, say);
    } else {
        // The batches to carry, taken while their rows are still there.
        if (o.stock && carried.quantitiesRead)
            opening::keepCarriedStock(nd, carried.quantities);
        else if (o.stock)
            opening::keepCarriedStock(nd);
        carried.quantities = {};
        say("Starting to clear Transactions from migrated company", 10);
        emptyTransactions(nd, carried.postingsRead ? &carried.pendingPostings : nullptr);
    }
    // The old company's mark of an earlier roll-over is not the new one's.
    posting::clearRolledOverMark(nd);
    // Until it is listed, the new company says whose roll-over made it, and
    // which newer company the old one named before (put back should the
    // roll-over stop before the new company is listed).
    nd.exec("DELETE FROM tblAppSettings WHERE KeyName IN (?, ?)", {kUnlistedKey, kPreviousMarkKey});
    nd.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?), (?, ?)",
            {kUnlistedKey, oldName, kPreviousMarkKey, previousMark});
    nd.exec("UPDATE tblCompanyMaster SET CompanyName = ?, CompanyCode = ?, FyStartDate = ?, FyEndDate = ?",
            {newName + "  " + Dates::shortDate(d), newName, d, yearEndOf(d)});
    if (!o.split)
        nd.exec("UPDATE tblCompanyMaster SET CompanyName = ? WHERE CompanyId = 1", {o.destination.trimmed()});

    posting::DocumentPosting post(nd);
    qint64 stockVoucher = 0;
    int stockVouchers = 0;
    if (o.stock) {
        say("Starting to to transfer Stock Balances", 30);
        opening::StockTransfer how;
        how.vchId = o.split ? nd.nextId("tblStockJournal", "VchID") : 1;
        stockVoucher = how.vchId;
        how.voucherDate = d;
        if (o.split) {
            how.decimals = 5;
            how.skipDecimals = 4;
            stockVouchers = opening::transferStock(nd, post, batches, how);
        } else {
            stockVouchers = opening::carryKeptStock(nd, how);
        }
    }
    if (o.ledger || !o.split) {
        say("Starting to transfer ledger Balances", 60);
        nd.exec("UPDATE tblLedger SET OpBalance = 0");
    }
    if (o.ledger) {
        opening::transferLedgers(nd, post, ledgers, d, o.split ? QString() : QStringLiteral("Opening"));
        if (result != 0)
            post.addVoucher("Opening", d, result > 0 ? 0 : kProfitLedger, result > 0 ? kProfitLedger : 0, "30",
                            std::abs(result), 1, 1, "30", "", 0);
    }
    if (!post.write())
        throw db::DbError(companies::failedText() + QStringLiteral("\n") + post.problem());
    if (o.split)
        opening::batchQuantitiesFromHistory(nd);
    // What was carried, by identity, for the carries to come.
    nd.exec("DELETE FROM tblCarriedOpening");
    if (o.ledger) {
        opening::recordCarriedLedgers(nd);
        recordCarriedCheques(nd, nd.rows("SELECT * FROM tblNotes n WHERE EXISTS (SELECT 1 FROM tblVoucher v WHERE "
                                         "COALESCE(v.Optional, 0) <> 0 AND v.TrType = n.VchType AND v.RefNo = n.VchId AND " +
                                         reportwindow::stillUncleared("v") + ") ORDER BY n.VchId, n.ID"));
    }
    if (o.stock)
        opening::recordCarriedStock(nd, stockVoucher, stockVouchers);
    shell::billsettings::renameSettingsKeys(nd, oldName, newName);
    tx.commit();
}

} // namespace

// Whether `name`, not in the startup list, is what a roll-over of this
// company stopped between its last two steps left: a database whose company
// record carries its name as code and the period's first day.
bool leftByRollOver(const db::DatabaseServer& server, const QString& name, const QDate& periodDate)
{
    try {
        db::Database od = server.open(name);
        bool left = false;
        try {
            for (const db::Row& r : od.rows("SELECT CompanyCode, FyStartDate FROM tblCompanyMaster"))
                if (db::toText(r[0]).compare(name, Qt::CaseInsensitive) == 0 && db::toDate(r[1]) == periodDate)
                    left = true;
        } catch (const db::DbError&) {
        }
        od.close();
        return left;
    } catch (const db::DbError&) {
        return false;
    }
}

Result rollOver(const db::Database& startup, const db::Database& open, const Options& o, const Progress& progress)
{
    Result res;
    const Progress say = [&](const QString& s, int p) {
        if (progress)
            progress(s, p);
    };
    if (!o.periodDate.isValid()) {
        res.message = companies::dateOrderText();
        return res;
    }
    QString listName = o.destination.trimmed();
    listName.remove(QLatin1Char(' '));
    if (listName.isEmpty()) {
        res.message = companies::noNameText();
        return res;
    }
    const db::DatabaseServer server(open.server());
    const QString tag = copyTag(open.name());
    // Nothing is saved into the company while it is rolled over (the saves
    // are refused), and the new year is built from the books as they stand
    // once the saves under way are done.
    std::unique_ptr<posting::YearEndLock> lock;
    QString name, building;
    Carried carried;
    bool leanCopy = false;
    QString previousMark;
    bool marked = false;
    try {
        lock = std::make_unique<posting::YearEndLock>(open);
        // What a roll-over of this company that was stopped left: its
        // temporary databases and dumps (no other can be at work now).
        db::removeCopiesTagged(server, tag);
        if (startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyName = ?", {listName}).toInt() > 0) {
            res.message = QStringLiteral("A company named %1 is listed already. Please give another name.")
                              .arg(listName);
            return res;
        }
        const QVariant max = startup.scalar("SELECT MAX(CompanyID) FROM tblCompany");
        res.id = max.isValid() && !max.isNull() ? db::toInt(max) + 1 : 2;
        name = open.name() + QString::number(res.id);
        const auto listed = [&](const QString& n) {
            return startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {n}).toInt() > 0;
        };
        if (server.exists(name) && !listed(name) && leftByRollOver(server, name, o.periodDate))
            dropUnlisted(server, open, name);
        // A database or listed code of that name already: "A" in front.
        while (name.size() < 50 && (server.exists(name) || listed(name)))
            name.prepend(QLatin1Char('A'));
        if (!db::isValidCompanyCode(name) || server.exists(name)) {
            res.message = db::companyCodeError(name);
            return res;
        }
        previousMark = markText(posting::rolledOverInto(open));
        say("CREATE DATABASE " + name, 5);
        say("Transfer  Started ", 5);
        // The new year is built under a temporary name, which no list shows
        // and the next roll-over clears away if this one is stopped.
        building = db::temporaryCopyName(tag);
        // A new period that starts empty needs none of the emptied tables'
        // rows: PostgreSQL leaves them out of its copy (a dump and restore,
        // whose time goes with the rows), and what is carried is read from the
        // company first. SQLite copies the file whole, and it is read there.
        leanCopy = !o.split && open.engine() == db::Engine::PostgreSQL;
        if (leanCopy)
            carried = readCarried(open, o, true);
        // The batch rows stay in the copy: the carried stock takes its rates
        // from them. The postings do not: the pending ones are read with the
        // rest.
        QStringList withoutRows;
        if (leanCopy) {
            withoutRows = emptiedTables() << QStringLiteral("tblVoucher") << QStringLiteral("tblLedgerDayTotal");
            withoutRows.removeAll(QStringLiteral("tblStock"));
        }
        copyCompany(open, building, withoutRows);
    } catch (const db::DbError& e) {
        res.message = companies::failedText() + "\n" + db::plainFailureText(e.text(), e.nativeCode());
        res.id = 0;
        return res;
    }
    say("Transfer  Completed ", 35);
    try {
        {
            db::Database nd = server.open(building);
            try {
                if (!leanCopy)
                    carried = readCarried(nd, o, false);
                fillNewPeriod(nd, open.name(), name, o, std::move(carried), previousMark, say);
            } catch (...) {
                nd.close();
                throw;
            }
            nd.close();
        }
        say("Posting Startup Entry ", 90);
        // Listed, named and the old company marked in one step as far as the
        // engines allow: the startup row is committed only once the database
        // bears its name and the old company names it. A roll-over stopped
        // before the commit leaves a company nobody lists, which the start of
        // the program removes, putting the old company's mark back.
        db::Transaction tx(startup);
        startup.lockForNewId("tblCompany");
        if (startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyID = ? OR CompanyCode = ?", {res.id, name})
                .toInt() > 0)
            throw db::DbError(QStringLiteral("Another company was added to the list meanwhile. Please try again."));
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                     "ACTIVE, clientID, FyStartDate, FyEndDate) VALUES (?, ?, ?, 'Varnok36', 6, '1', 'DEFAULT', ?, ?)",
                     {res.id, name, listName, o.periodDate, yearEndOf(o.periodDate)});
        server.replace(name, building);
        building.clear();
        marked = true;
        posting::markRolledOver(open, listName, name);
        tx.commit();
        marked = false;
        // Listed: the new company's marks go.
        try {
            db::Database listedDb = server.open(name);
            listedDb.exec("DELETE FROM tblAppSettings WHERE KeyName IN (?, ?)", {kUnlistedKey, kPreviousMarkKey});
            listedDb.close();
        } catch (const db::DbError&) {
        }
    } catch (const db::DbError& e) {
        try {
            if (!building.isEmpty())
                server.drop(building);
            else
                server.drop(name);
        } catch (...) {
        }
        if (marked) {
            try {
                restoreMark(open, previousMark);
            } catch (const db::DbError&) {
            }
        }
        res.message = e.text();
        res.id = 0;
        return res;
    }
    lock.reset();
    shell::billsettings::replaceFileNames(AppPaths::resourceFile("PrintSCH"), open.name(), name);
    say("New company creation Done ", 100);
    res.ok = true;
    res.database = name;
    return res;
}

namespace {

// The tag and the time of making of a temporary copy's name (a database, its
// file, or a dump folder "varnok_copy_" and the name): temporaryCopyName's
// "vkrst_<yyyyMMddHHmmss>_<tag>_…".
struct CopyName {
    QString tag;
    QDateTime made;
};
std::optional<CopyName> copyName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(?:varnok_copy_)?vkrst_(\\d{14})_([0-9a-f]{8})_"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    QDateTime made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    made.setTimeZone(QTimeZone::utc());
    return CopyName{m.captured(2).toLower(), made};
}

} // namespace

namespace {

// The companies a roll-over stopped after naming them but before listing them
// left (a name of a listed company with a number after it, carrying the mark
// of that company's roll-over), of companies no roll-over is at work on now;
// dropped. Nothing to look at costs the list of the server's databases.
QStringList removeUnlistedRollOvers(const db::Database& startup, const db::DatabaseServer& server,
                                    const QStringList& companies)
{
    QSet<QString> listed;
    std::vector<std::pair<QString, QRegularExpression>> copyNames;
    for (const QString& c : companies) {
        listed.insert(c.toLower());
        if (!c.isEmpty())
            copyNames.emplace_back(c, QRegularExpression("^A*" + QRegularExpression::escape(c) + "\\d+$",
                                                         QRegularExpression::CaseInsensitiveOption));
    }
    QStringList removed;
    // Read through the startup database's session: the server's list needs no
    // session of its own at every login.
    for (const QString& name : server.list(startup)) {
        if (listed.contains(name.toLower()))
            continue;
        QString source;
        for (const auto& [c, re] : copyNames)
            if (re.match(name).hasMatch())
                source = c;
        if (source.isEmpty() || posting::yearEndHeld(startup, source))
            continue;
        bool left = false;
        try {
            db::Database od = server.open(name);
            try {
                left = db::toText(od.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?", {kUnlistedKey}))
                           .trimmed()
                           .compare(source, Qt::CaseInsensitive) == 0;
            } catch (const db::DbError&) {
            }
            od.close();
            if (left) {
                db::Database old;
                try {
                    old = server.open(source);
                } catch (const db::DbError&) {
                }
                try {
                    dropUnlisted(server, old, name);
                } catch (...) {
                    old.close();
                    throw;
                }
                old.close();
                removed << name;
            }
        } catch (const db::DbError&) {
        }
    }
    return removed;
}

// The year-end lock files nobody holds (SQLite).
QStringList removeLeftLockFiles(const db::DatabaseServer& server)
{
    QStringList removed;
    if (server.engine() != db::Engine::SQLite)
        return removed;
    for (const QFileInfo& fi : QDir(server.config().sqliteFolder())
                                   .entryInfoList({"*" + posting::yearEndLockSuffix()}, QDir::Files | QDir::Hidden))
        if (posting::removeUnheldYearEndLock(fi.absoluteFilePath()))
            removed << fi.fileName();
    return removed;
}

} // namespace

QStringList removeStoppedRollOvers(const db::Database& startup)
{
    const db::DatabaseServer server(startup.server());
    struct Found {
        QString name;   // as shown
        QString path;   // a file or folder; empty for a database
        CopyName copy;
    };
    std::vector<Found> found;
    for (const QString& folder : db::copyDumpFolders())
        for (const QFileInfo& fi :
             QDir(folder).entryInfoList({QStringLiteral("varnok_copy_vkrst_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (const auto c = copyName(fi.fileName()))
                found.push_back({QDir::toNativeSeparators(fi.absoluteFilePath()), fi.absoluteFilePath(), *c});
    if (server.engine() == db::Engine::SQLite) {
        for (const QFileInfo& fi :
             QDir(server.config().sqliteFolder()).entryInfoList({QStringLiteral("vkrst_*")}, QDir::Files))
            if (const auto c = copyName(fi.fileName()))
                found.push_back({fi.fileName(), fi.absoluteFilePath(), *c});
    } else {
        for (const db::Row& r : startup.rows("SELECT datname FROM pg_database WHERE datname LIKE 'vkrst\\_%'"))
            if (const auto c = copyName(db::toText(r[0])))
                found.push_back({db::toText(r[0]), QString(), *c});
    }
    QStringList companies;
    for (const db::Row& r : startup.rows("SELECT CompanyCode FROM tblCompany"))
        companies << db::toText(r[0]).trimmed();
    QStringList removed = removeUnlistedRollOvers(startup, server, companies) + removeLeftLockFiles(server);
    if (found.empty())
        return removed;

    // Whose they are: the listed companies by their tag. A roll-over at work
    // holds its company's year-end lock from before its copy is begun until
    // after it took its name.
    QHash<QString, QString> companyOfTag;
    for (const QString& c : companies)
        companyOfTag.insert(copyTag(c), c);
    QHash<QString, bool> stopped;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-600);
    const auto isStopped = [&](const CopyName& c) {
        const auto it = companyOfTag.constFind(c.tag);
        if (it == companyOfTag.constEnd())
            return c.made.isValid() && c.made <= before;
        if (!stopped.contains(c.tag))
            stopped.insert(c.tag, !posting::yearEndHeld(startup, *it));
        return stopped.value(c.tag);
    };
    for (const Found& f : found) {
        if (!isStopped(f.copy))
            continue;
        bool gone = false;
        if (!f.path.isEmpty()) {
            const QFileInfo fi(f.path);
            gone = fi.isDir() ? QDir(f.path).removeRecursively() : QFile::remove(f.path);
        } else {
            try {
                server.drop(f.name);
                gone = true;
            } catch (const db::DbError&) {
            }
        }
        if (gone)
            removed << f.name;
    }
    return removed;
}

QString stoppedRollOverText(const QStringList& removed)
{
    return QStringLiteral("A year-end roll-over that was stopped before it finished had left temporary copies of "
                          "the company, a company it had not listed yet or its lock file behind. They were removed:\n") +
           removed.join(QLatin1Char('\n'));
}

void removeStoppedRollOversAtStart()
{
    const LoginState& g = gLogin();
    if (!g.gStartupConnection.isOpen())
        return;
    QStringList removed;
    try {
        removed = removeStoppedRollOvers(g.gStartupConnection);
    } catch (const db::DbError&) {
        return;   // tried again at the next start
    }
    if (removed.isEmpty())
        return;
    try {
        shell::writeUserLog("Removed what a stopped year-end roll-over left: " + removed.join(", "));
    } catch (const db::DbError&) {
    }
    if (g.gBlnAdmin)
        ui::msgBox(stoppedRollOverText(removed), ui::Ok, ui::Icon::Information);
}

QString carryRefusal(const db::Database& open, const QString& olderCode, const Options& o)
{
    const QString older = olderCode.trimmed();
    if (older.isEmpty())
        return noOlderText();
    if (older.compare(open.name().trimmed(), Qt::CaseInsensitive) == 0)
        return sameOlderText();
    if (!db::isValidCompanyCode(older))
        return db::companyCodeError(older);
    if (!o.periodDate.isValid())
        return companies::dateOrderText();
    return {};
}

namespace {

// The ledgers of an accounts voucher's row that name a ledger.
const char* const kNoteLedgers[] = {"DrLid", "CrLid", "partyID", "CGSTLID", "SGSTLID", "IGSTLID"};

// A voucher of the accounts books by its kind, number and date: how a voucher
// of a company that keeps no lasting identities is found.
QString voucherKey(const QVariant& kind, const QVariant& no, const QVariant& date)
{
    return db::toText(kind).trimmed().toCaseFolded() + QLatin1Char('\n') + db::toText(no).trimmed() +
           QLatin1Char('\n') + db::toDate(date).toString(Qt::ISODate);
}

bool keepsIdentities(const db::Database& books, const QString& table)
{
    return books.dialect().columnExists(books, table, QLatin1String(schema::kRowGuidColumn));
}

// The lasting identity of `table`'s rows as `alias`.RowGuid, or NULL where an
// older program kept the company.
QString guidOf(const db::Database& books, const QString& table, const QString& alias)
{
    return keepsIdentities(books, table) ? alias + QStringLiteral(".RowGuid") : QStringLiteral("NULL");
}

// Of `guids`, those a row of `table` of `books` holds (`also`: a further
// condition on the row), asked in parts of a bounded size.
QSet<QString> heldBy(const db::Database& books, const QString& table, const QStringList& guids,
                     const QString& also = {})
{
    QSet<QString> held;
    if (guids.isEmpty() || !keepsIdentities(books, table))
        return held;
    constexpr qsizetype kPer = 500;
    for (qsizetype from = 0; from < guids.size(); from += kPer) {
        const QStringList part = guids.mid(from, kPer);
        db::Params p;
        for (const QString& g : part)
            p << g;
        for (const db::Row& r : books.rows("SELECT DISTINCT RowGuid FROM " + table + " WHERE RowGuid IN (" +
                                               QStringList(part.size(), QStringLiteral("?")).join(", ") + ")" + also,
                                           p))
            held.insert(db::toText(r[0]));
    }
    return held;
}

// An accounts voucher's lasting identity: the least of its rows' (a voucher
// saved by this program holds one on every row).
QString leastGuid(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a < b ? a : b;
}

// The accounts vouchers of `notes` (their rows, voucher by voucher) by their
// lasting identity (the least of their rows'), each with what it is: kind,
// number, date, cheque and amount, and its amount.
struct ChequeFacts {
    QString facts;
    double amount = 0;
    qint64 id = 0;
};
QHash<QString, ChequeFacts> chequeFacts(const std::vector<db::Row>& notes)
{
    QHash<qint64, QString> guid;
    QHash<qint64, ChequeFacts> byId;
    for (const db::Row& r : notes) {
        const qint64 id = db::toInt(r["VchId"]);
        guid[id] = leastGuid(guid.value(id), db::toText(r["RowGuid"]));
        ChequeFacts& f = byId[id];
        f.id = id;
        f.amount += db::toDouble(r["amount"]);
        f.facts = QStringLiteral("%1|%2|%3|%4")
                      .arg(db::toText(r["VchType"]).trimmed(), db::toText(r["VchNo"]).trimmed(),
                           db::toDate(r["Vchdate"]).toString(Qt::ISODate), db::toText(r["ChequeNo"]).trimmed());
    }
    QHash<QString, ChequeFacts> out;
    for (auto it = byId.begin(); it != byId.end(); ++it) {
        it->facts += QLatin1Char('|') + QString::number(Numbers::RoundHalfUp(it->amount, 2), 'f', 2);
        if (!guid.value(it.key()).isEmpty())
            out.insert(guid.value(it.key()), *it);
    }
    return out;
}

// The carried openings of the pending cheques: those of `notes`.
void recordCarriedCheques(const db::Database& books, const std::vector<db::Row>& notes)
{
    books.exec("DELETE FROM tblCarriedOpening WHERE TableName = 'tblNotes'");
    std::vector<db::Params> rows;
    const QHash<QString, ChequeFacts> facts = chequeFacts(notes);
    for (auto it = facts.constBegin(); it != facts.constEnd(); ++it)
        rows.push_back({QStringLiteral("tblNotes"), it.key(), it->amount, it->facts});
    document::insertRows(books, QStringLiteral("tblCarriedOpening"), QStringLiteral("TableName, RowGuid, Figure, Facts"),
                         rows);
}

// What the carry-forward reads from the older company, in one snapshot.
struct OlderBooks {
    std::vector<opening::LedgerBalance> ledgers;
    double result = 0;
    std::vector<opening::CarriedBatch> batches;
    std::vector<db::Row> notes;        // the rows of its accounts vouchers whose cheque is still pending
    std::vector<db::Row> postings;     // and their pending postings
    std::vector<db::Row> ledgerRows;   // its ledgers, with their group's name and lasting identity
    QSet<qint64> needed;               // those the balances and cheques name
    QHash<qint64, QString> voucherGuid;   // of each pending voucher (by its id there)
    std::vector<db::Row> merges;       // its merges of ledgers and items: table, from, into (and the item's
                                       // code there), in their order
};

// The older company's ledgers, as the open company matches them and, where it
// lacks one, makes it.
const QString kLedgerTable = QStringLiteral("vk_carry_ledgers");
const QString kLedgerColumns = QStringLiteral(
    "n, OldLID, LName, LAlias, GroupName, Type, AppearIn, Address, CreditDays, Phone, Fax, AccountGroup, Area, Notes, "
    "TargetAmt, DlNos, MnfIds, ActiveLedger, StateID, OldGuid, SetOp, NewType, NewOp, Need");

// Read inside the caller's snapshot of `od`.
OlderBooks readOlder(const db::Database& od, const Options& o)
{
    OlderBooks b;
    QSet<qint64> named;
    if (o.ledger) {
        // Its closing balances with the year's result, as the roll-over carries them.
        b.ledgers = opening::ledgerBalances(od, {o.periodDate, true, true});
        b.result = yearResultOf(od, o.periodDate);
        foldYearResult(b.ledgers, b.result);
        for (const opening::LedgerBalance& l : b.ledgers)
            named.insert(l.lid);
        // The cheques still pending there, as the books now stand.
        b.notes = od.rows("SELECT * FROM tblNotes n WHERE EXISTS (SELECT 1 FROM tblVoucher v WHERE "
                          "COALESCE(v.Optional, 0) <> 0 AND v.TrType = n.VchType AND v.RefNo = n.VchId AND " +
                          reportwindow::stillUncleared("v") + ") ORDER BY n.VchId, n.ID");
        b.postings = od.rows(kPendingPostings + " ORDER BY MainID, TrID");
        const bool guids = keepsIdentities(od, QStringLiteral("tblNotes"));
        for (const db::Row& r : b.notes) {
            for (const char* c : kNoteLedgers)
                named.insert(db::toInt(r[QLatin1String(c)]));
            const qint64 id = db::toInt(r["VchId"]);
            b.voucherGuid[id] = leastGuid(b.voucherGuid.value(id), guids ? db::toText(r["RowGuid"]) : QString());
        }
        for (const db::Row& r : b.postings) {
            named.insert(db::toInt(r["DrLID"]));
            named.insert(db::toInt(r["CrLID"]));
        }
        named.remove(0);
        b.needed = named;
        for (const db::Row& r : od.rows("SELECT l.LID, l.LName, l.LAliasName, l.GroupName, l.Type, l.AppearIn, "
                                        "l.Address, l.CreditDays, l.Phone, l.Fax, g.AccountGroup, l.Area, l.Notes, "
                                        "l.TargetAmt, l.DlNos, l.MnfIds, l.ActiveLedger, l.StateID, " +
                                            guidOf(od, QStringLiteral("tblLedger"), QStringLiteral("l")) +
                                            " FROM tblLedger l LEFT JOIN tblAccountGroup g ON g.AccountGroupID = "
                                            "l.AccountGroupID ORDER BY l.LID"))
        {
            named.remove(db::toInt(r[0]));
            b.ledgerRows.push_back(r);
        }
        if (!named.isEmpty())
            throw db::DbError(QStringLiteral("The company %1 names a ledger it no longer holds (id %2): nothing "
                                             "was carried.")
                                  .arg(od.name())
                                  .arg(*named.constBegin()));
    }
    if (o.stock)
        b.batches = opening::carriedBatches(od, o.periodDate);
    if (od.dialect().tableExists(od, QStringLiteral("tblMergedRecord")))
        b.merges = od.rows("SELECT m.TableName, m.FromGuid, m.IntoGuid, i.ItemCode FROM tblMergedRecord m LEFT JOIN "
                           "tblItemMaster i ON m.TableName = 'tblItemMaster' AND i.RowGuid = m.IntoGuid WHERE "
                           "m.TableName IN ('tblLedger', 'tblItemMaster') ORDER BY m.MergedOn, m.TableName, m.FromGuid");
    return b;
}

// The merges the older company made that this one has not: each made here
// too, where this company holds both records (the ledgers when the balances
// are carried, the items when the stock is), and named in `told`. The merge
// here records itself, and so is not made again. A record this company merged
// since stands for the one it went into here; two records this company has
// joined already (either way round) stay as they are. An item merged into
// one this company holds no identity of is found as the carry finds its
// stock: by its code, among the items here no item there holds.
void replayMerges(const db::Database& open, const OlderBooks& b, const Options& o, const opening::HeldThere& heldThere,
                  QStringList* told)
{
    for (const db::Row& m : b.merges) {
        const QString table = db::toText(m[0]);
        const bool ledger = table == QLatin1String("tblLedger");
        if ((ledger && !o.ledger) || (!ledger && !o.stock))
            continue;
        const QHash<QString, QString> mergedHere = opening::mergesOf(open, table);
        if (mergedHere.contains(db::toText(m[1])))
            continue;
        const QString intoGuid = opening::mergedInto(mergedHere, db::toText(m[2]));
        if (intoGuid == db::toText(m[1]))
            continue;
        const QString find = ledger ? QStringLiteral("SELECT LID, LName FROM tblLedger WHERE RowGuid = ? AND LID <> 0")
                                    : QStringLiteral("SELECT ItemID, ItemName FROM tblItemMaster WHERE RowGuid = ?");
        const std::vector<db::Row> from = open.rows(find, {m[1]});
        std::vector<db::Row> into = open.rows(find, {intoGuid});
        const QString code = ledger ? QString() : db::toText(m[3]);
        if (into.empty() && !code.isEmpty()) {
            const std::vector<db::Row> coded =
                open.rows("SELECT RowGuid FROM tblItemMaster WHERE ItemCode = ? ORDER BY ItemID", {code});
            QStringList guids;
            for (const db::Row& r : coded)
                guids << db::toText(r[0]);
            const QSet<QString> held = heldThere(table, guids);
            for (const QString& g : guids)
                if (!g.isEmpty() && !held.contains(g)) {
                    const QString here = opening::mergedInto(mergedHere, g);
                    if (here != db::toText(m[1]))
                        into = open.rows(find, {here});
                    break;
                }
        }
        if (from.empty() || into.empty() || db::toInt(from[0][0]) == db::toInt(into[0][0]))
            continue;
        if (ledger)
            vouchers::mergeLedgers(open, db::toInt(from[0][0]), db::toInt(into[0][0]));
        else
            vouchers::mergeItems(open, db::toInt(from[0][0]), db::toInt(into[0][0]));
        *told << QStringLiteral("%1 into %2").arg(db::toText(from[0][1]).trimmed(), db::toText(into[0][1]).trimmed());
    }
}

// The values of the older company's batch rows, for the batches the open
// company has no row of (keepBatchesOf).
std::vector<db::Row> batchRowsOf(const db::Database& od, const QList<qint64>& ids)
{
    std::vector<db::Row> out;
    constexpr qsizetype kPer = 500;
    for (qsizetype from = 0; from < ids.size(); from += kPer) {
        const QList<qint64> part = ids.mid(from, kPer);
        db::Params p;
        for (const qint64 id : part)
            p << id;
        for (db::Row& r : od.rows("SELECT s.StockId, s.Expiry, s.SRate, s.Mrp, s.Prate, s.PTR, s.MfgDate, "
                                  "s.RateInclusive, s.SupplierName, s.PurchDate, s.PurchInvNo, l.LAliasName FROM tblStock "
                                  "s LEFT JOIN tblLedger l ON l.LID = s.SupplierID WHERE s.StockId IN (" +
                                      QStringList(part.size(), QStringLiteral("?")).join(", ") + ")",
                                  p))
            out.push_back(std::move(r));
    }
    return out;
}

// The older company's ledgers matched here. A ledger here holding the same
// lasting identity is the same ledger, whatever either year has done to its
// names or group. The others (made after the roll-over, or before identities
// were kept) are matched by alias (a ledger without one by name) among the
// ledgers here that no ledger there holds, and only within the same account
// group; such a ledger here takes the identity of the one there, so that it is
// found by it from now on. One this company lacks is made with the next id
// and the identity it has there. A ledger whose name here belongs to a ledger
// of another group, or to another ledger carried from there, is not carried:
// named in `told`. Their opening Type and OpBalance set where `b` carries a
// balance. Returns the older ids with the ids here.
QHash<qint64, qint64> matchLedgers(const db::Database& open, const OlderBooks& b, int* made, QStringList* told)
{
    QHash<qint64, std::pair<QString, double>> opening;   // Type and OpBalance
    for (const opening::LedgerBalance& l : b.ledgers) {
        if (l.balance == 0 && !l.liability)
            continue;
        const QString type = l.liability ? (l.balance > 0 ? "Cr" : "Dr") : (l.balance > 0 ? "Dr" : "Cr");
        opening.insert(l.lid, {type, std::abs(l.balance)});
    }
    open.exec("DROP TABLE IF EXISTS " + kLedgerTable);
    open.exec(open.dialect().ddl(
        "CREATE TEMP TABLE " + kLedgerTable + " (n {ID} PRIMARY KEY, OldLID {ID}, LName {TEXT}, LAlias {TEXT}, "
        "GroupName {TEXT}, Type {TEXT}, AppearIn {TEXT}, Address {TEXT}, CreditDays {TEXT}, Phone {TEXT}, Fax {TEXT}, "
        "AccountGroup {TEXT}, Area {TEXT}, Notes {TEXT}, TargetAmt {FLOAT}, DlNos {TEXT}, MnfIds {TEXT}, "
        "ActiveLedger {INT}, StateID {ID}, OldGuid {UUID}, SetOp {INT}, NewType {TEXT}, NewOp {FLOAT}, Need {INT}, "
        "NewLID {ID}, NewGroup {ID}, Made {INT}, Cand {ID}, Clash {INT}, Adopt {INT}, MergedGuid {UUID})"));
    std::vector<db::Params> rows;
    qint64 n = 0;
    for (const db::Row& r : b.ledgerRows) {
        if (db::toInt(r[0]) == 0)
            continue;   // "OPENING BALANCE" stands against the openings
        db::Params p{++n};
        p << r.values;
        if (db::toText(p.last()).isEmpty())
            p.last() = QVariant(QMetaType(QMetaType::QString));
        const auto op = opening.constFind(db::toInt(r[0]));
        p << (op != opening.constEnd() ? 1 : 0) << (op != opening.constEnd() ? op->first : QString())
          << (op != opening.constEnd() ? op->second : 0.0) << (b.needed.contains(db::toInt(r[0])) ? 1 : 0);
        rows.push_back(p);
    }
    document::insertRows(open, kLedgerTable, kLedgerColumns, rows);
    const QString t = kLedgerTable;
    // By identity: the ledger holding it, or the one it was merged into here.
    open.exec("UPDATE " + t + " SET MergedGuid = OldGuid");
    for (int round = 0; round < 8; ++round)
        if (open.execAffected("UPDATE " + t + " SET MergedGuid = (SELECT m.IntoGuid FROM tblMergedRecord m WHERE "
                              "m.TableName = 'tblLedger' AND m.FromGuid = " + t + ".MergedGuid) WHERE EXISTS (SELECT 1 "
                              "FROM tblMergedRecord m WHERE m.TableName = 'tblLedger' AND m.FromGuid = " + t +
                              ".MergedGuid AND m.IntoGuid <> " + t + ".OldGuid)") == 0)
            break;
    open.exec("UPDATE " + t + " SET NewLID = (SELECT MIN(l.LID) FROM tblLedger l WHERE l.RowGuid = " + t + ".MergedGuid "
              "AND l.LID <> 0) WHERE MergedGuid IS NOT NULL");
    // The others: the ledger here of that alias (else name), unless a ledger
    // there holds it or it is of another group.
    open.exec("UPDATE " + t + " SET Cand = CASE WHEN COALESCE(" + open.dialect().trimmed("LAlias") + ", '') <> '' "
              "THEN (SELECT MIN(l.LID) FROM tblLedger l WHERE l.LAliasName = " + t + ".LAlias AND l.LID <> 0) ELSE "
              "(SELECT MIN(l.LID) FROM tblLedger l WHERE l.LName = " + t + ".LName AND l.LID <> 0) END WHERE NewLID "
              "IS NULL");
    open.exec("UPDATE " + t + " SET Clash = CASE WHEN EXISTS (SELECT 1 FROM tblLedger l JOIN " + t + " o ON o.OldGuid "
              "= l.RowGuid WHERE l.LID = " + t + ".Cand) THEN 1 WHEN COALESCE((SELECT g.AccountGroup FROM tblLedger l "
              "JOIN tblAccountGroup g ON g.AccountGroupID = l.AccountGroupID WHERE l.LID = " + t + ".Cand), '') <> "
              "COALESCE(AccountGroup, '') THEN 2 ELSE 0 END WHERE Cand IS NOT NULL");
    // A ledger matched so that was merged here is the one it went into, which
    // keeps its own identity.
    const QString mergedAway = QStringLiteral("vk_carry_merged");
    opening::keepMergedAway(open, QStringLiteral("tblLedger"), mergedAway);
    open.exec("UPDATE " + t + " SET NewLID = (SELECT MIN(i.LID) FROM tblLedger f JOIN " + mergedAway + " m ON m.FromGuid "
              "= f.RowGuid JOIN tblLedger i ON i.RowGuid = m.IntoGuid WHERE f.LID = " + t + ".Cand AND i.LID <> 0) "
              "WHERE NewLID IS NULL AND Cand IS NOT NULL AND Clash = 0");
    open.exec("DROP TABLE " + mergedAway);
    open.exec("UPDATE " + t + " SET NewLID = Cand, Adopt = 1 WHERE NewLID IS NULL AND Cand IS NOT NULL AND Clash = 0");
    open.exec("UPDATE tblLedger SET RowGuid = (SELECT MIN(c.OldGuid) FROM " + t + " c WHERE c.NewLID = tblLedger.LID "
              "AND c.Adopt = 1) WHERE LID IN (SELECT c.NewLID FROM " + t + " c WHERE c.Adopt = 1 AND c.OldGuid IS NOT "
              "NULL)");
    if (told)
        for (const db::Row& r : open.rows(
                 "SELECT c.LAlias, c.LName, c.AccountGroup, c.Clash, l.LAliasName, g.AccountGroup FROM " + t + " c JOIN "
                 "tblLedger l ON l.LID = c.Cand LEFT JOIN tblAccountGroup g ON g.AccountGroupID = l.AccountGroupID "
                 "WHERE c.Clash <> 0 AND c.Need = 1 ORDER BY c.LAlias, c.LName")) {
            const QString name = db::toText(r[0]).trimmed().isEmpty() ? db::toText(r[1]) : db::toText(r[0]);
            *told << (db::toInt(r[3]) == 2
                          ? QStringLiteral("%1 (%2): the ledger %3 here is of the group %4")
                                .arg(name.trimmed(), db::toText(r[2]), db::toText(r[4]).trimmed(), db::toText(r[5]))
                          : QStringLiteral("%1 (%2): the ledger %3 here is another ledger carried from there")
                                .arg(name.trimmed(), db::toText(r[2]), db::toText(r[4]).trimmed()));
        }
    *made = 0;
    if (db::toInt(open.scalar("SELECT COUNT(*) FROM " + t + " WHERE NewLID IS NULL AND Cand IS NULL AND Need = 1")) > 0) {
        open.exec("UPDATE " + t + " SET NewGroup = (SELECT MIN(g.AccountGroupID) FROM tblAccountGroup g WHERE "
                  "g.AccountGroup = " + t + ".AccountGroup) WHERE NewLID IS NULL AND Cand IS NULL AND Need = 1");
        QStringList noGroup;
        for (const db::Row& r : open.rows("SELECT LAlias, AccountGroup FROM " + t + " WHERE NewLID IS NULL AND Cand IS "
                                          "NULL AND Need = 1 AND NewGroup IS NULL ORDER BY LAlias"))
            noGroup << QStringLiteral("%1 (%2)").arg(db::toText(r[0]), db::toText(r[1]));
        if (!noGroup.isEmpty())
            throw db::DbError(QStringLiteral("These ledgers are not in this company, and their account groups are "
                                             "not either: %1. Add the groups and carry again.")
                                  .arg(noGroup.join(", ")));
        // New ledgers take ids above every one given out, deleted ones too.
        const qint64 last = open.nextId("tblLedger", "LID") - 1;
        open.exec("UPDATE " + t + " SET NewLID = r.id, Made = 1 FROM (SELECT n, CAST(? AS BIGINT) + ROW_NUMBER() OVER "
                  "(ORDER BY n) AS id FROM " + t + " WHERE NewLID IS NULL AND Cand IS NULL AND Need = 1) r WHERE " + t +
                  ".n = r.n",
                  {last});
        *made = int(open.execAffected(
            "INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AppearIn, Address, CreditDays, "
            "Phone, Fax, AccountGroupID, Area, Notes, TargetAmt, DlNos, MnfIds, ActiveLedger, StateID, RowGuid) SELECT "
            "NewLID, LName, LAlias, GroupName, Type, 0, AppearIn, Address, CreditDays, Phone, Fax, NewGroup, Area, "
            "Notes, TargetAmt, DlNos, MnfIds, ActiveLedger, StateID, COALESCE(OldGuid, " +
            schema::newRowGuidExpr(open) + ") FROM " + t + " WHERE Made = 1"));
    }
    QHash<qint64, qint64> ids;
    ids.insert(0, 0);
    for (const db::Row& r : open.rows("SELECT OldLID, NewLID FROM " + t + " WHERE Need = 1 AND NewLID IS NOT NULL"))
        ids.insert(db::toInt(r[0]), db::toInt(r[1]));
    return ids;
}

// The ledgers' opening Type and OpBalance as carried, in one statement.
void setLedgerOpenings(const db::Database& open)
{
    // Two ledgers merged here into one: their openings added.
    open.exec("UPDATE tblLedger SET Type = CASE WHEN c.Op < 0 THEN 'Cr' WHEN c.Op > 0 THEN 'Dr' ELSE c.T END, OpBalance "
              "= abs(c.Op) FROM (SELECT NewLID, SUM(CASE WHEN NewType = 'Cr' THEN -NewOp ELSE NewOp END) AS Op, "
              "MIN(NewType) AS T FROM " + kLedgerTable + " WHERE SetOp = 1 AND NewLID IS NOT NULL GROUP BY NewLID) c "
              "WHERE tblLedger.LID = c.NewLID");
}

// An opening balance in words: "1,234.00 Dr".
QString balanceText(double debitLessCredit)
{
    return Numbers::Format(std::abs(debitLessCredit), QStringLiteral("#,##0.00")) +
           (debitLessCredit < 0 ? QStringLiteral(" Cr") : QStringLiteral(" Dr"));
}

const QString kClearedLedgers = QStringLiteral("vk_carry_cleared");

// The ledgers here with an opening balance that the roll-over or the last
// carry brought across and the older company no longer holds (not matched):
// kept in kClearedLedgers, their openings to go, named in `cleared`. And the
// matched ledgers whose opening here differs from what was carried and from
// what is carried now: named in `changed`. Nothing is named where no carry
// recorded what it wrote (a company rolled over by an older program).
void clearedLedgers(const db::Database& open, const OlderBooks& b, const QHash<qint64, qint64>& ids,
                    QStringList* cleared, QStringList* changed)
{
    open.exec("DROP TABLE IF EXISTS " + kClearedLedgers);
    open.exec(open.dialect().ddl("CREATE TEMP TABLE " + kClearedLedgers + " (LID {ID} PRIMARY KEY)"));
    if (db::toInt(open.scalar("SELECT COUNT(*) FROM tblCarriedOpening WHERE TableName = 'tblLedger'")) == 0)
        return;
    QSet<qint64> matched;
    for (const db::Row& r : open.rows("SELECT NewLID FROM " + kLedgerTable + " WHERE NewLID IS NOT NULL"))
        matched.insert(db::toInt(r[0]));
    QHash<qint64, double> now;   // debit less credit, by the ledger here
    for (const opening::LedgerBalance& l : b.ledgers)
        if (ids.contains(l.lid))
            now[ids.value(l.lid)] += l.liability ? -l.balance : l.balance;
    const auto differ = [](double a, double c) { return std::abs(a - c) >= 0.005; };
    std::vector<db::Params> gone;
    // Each ledger's opening here, summed first into a keyed table of its own.
    const QString sums = kClearedLedgers + QStringLiteral("_sums");
    open.exec("DROP TABLE IF EXISTS " + sums);
    open.exec(open.dialect().ddl("CREATE TEMP TABLE " + sums + " (LID {ID} PRIMARY KEY, Op {FLOAT})"));
    open.exec("INSERT INTO " + sums + " (LID, Op) SELECT DrLID, SUM(AmountD - AmountC) FROM tblVoucher WHERE TrType = "
              "'Opening' AND Optional = 0 AND DrLID IS NOT NULL AND DrLID <> 0 GROUP BY DrLID");
    open.exec("ANALYZE " + sums);
    const std::vector<db::Row> openings = open.rows(
        "SELECT l.LID, l.LName, l.RowGuid, o.Op FROM " + sums + " o JOIN tblLedger l ON l.LID = o.LID ORDER BY l.LName, "
        "l.LID");
    open.exec("DROP TABLE " + sums);
    // What was carried onto each ledger here: its own carried opening and
    // those of the ledgers merged into it here since, whose openings it holds.
    const QHash<QString, QString> mergedHere = opening::mergesOf(open, QStringLiteral("tblLedger"));
    QHash<QString, double> wrote;
    const std::vector<db::Row> carriedRows =
        open.rows("SELECT c.RowGuid, c.Figure, l.LName FROM tblCarriedOpening c LEFT JOIN tblLedger l ON l.RowGuid = "
                  "c.RowGuid AND l.LID <> 0 WHERE c.TableName = 'tblLedger' ORDER BY l.LName, c.RowGuid");
    for (const db::Row& r : carriedRows)
        wrote[opening::mergedInto(mergedHere, db::toText(r[0]))] += db::toDouble(r[1]);
    // A ledger carried before that the older company no longer holds, whose
    // opening a ledger here holds that is carried again (itself, matched as
    // the one a merge here joined it with, or the one it was merged into
    // here): its part goes, named.
    QSet<QString> there;   // held there, or merged there into another
    for (const db::Row& r : b.ledgerRows)
        if (!db::toText(r[18]).isEmpty())
            there.insert(db::toText(r[18]));
    for (const db::Row& m : b.merges)
        if (db::toText(m[0]) == QLatin1String("tblLedger"))
            there.insert(db::toText(m[1]));
    QSet<QString> matchedGuids;
    for (const db::Row& r : openings)
        if (matched.contains(db::toInt(r[0])))
            matchedGuids.insert(db::toText(r[2]));
    if (!there.isEmpty())
        for (const db::Row& r : carriedRows) {
            const QString guid = db::toText(r[0]);
            const QString into = opening::mergedInto(mergedHere, guid);
            if (!there.contains(guid) && matchedGuids.contains(into) && !r[2].isNull() && differ(db::toDouble(r[1]), 0))
                *cleared << QStringLiteral("%1: %2").arg(db::toText(r[2]).trimmed(), balanceText(db::toDouble(r[1])));
        }
    for (const db::Row& r : openings) {
        const qint64 lid = db::toInt(r[0]);
        const QString guid = db::toText(r[2]);
        const bool brought = !guid.isEmpty() && wrote.contains(guid);
        const double here = db::toDouble(r[3]);
        const QString name = db::toText(r[1]).trimmed();
        if (matched.contains(lid)) {
            const double carried = now.value(lid);
            if (differ(here, brought ? wrote.value(guid) : 0) && differ(here, carried))
                *changed << QStringLiteral("%1: %2 here, %3 carried").arg(name, balanceText(here), balanceText(carried));
        } else if (brought && differ(here, 0)) {
            gone.push_back({lid});
            *cleared << QStringLiteral("%1: %2").arg(name, balanceText(here));
        }
    }
    document::insertRows(open, kClearedLedgers, QStringLiteral("LID"), gone);
}

// The accounts vouchers of this company with a cheque, as they stand here.
struct HereVoucher {
    qint64 id = 0;
    QString guid, key, told;
    bool before = false;      // dated before this company's year: carried
    bool collected = false;   // postings that are not pending
    bool dropped = false;     // marked bounced or cancelled
    bool pending = false;     // its cheque still pending here
};

std::vector<HereVoucher> chequeVouchersHere(const db::Database& open, const QDate& openOn)
{
    std::vector<HereVoucher> out;
    const QString posted = "EXISTS (SELECT 1 FROM tblVoucher v WHERE v.TrType = n.VchType AND v.RefNo = n.VchId AND "
                           "COALESCE(v.Optional, 0) %1 0)";
    for (const db::Row& r : open.rows(
             "SELECT n.VchId, MIN(n.RowGuid), MIN(n.VchType), MIN(n.VchNo), MIN(n.Vchdate), MAX(n.ChequeNo), "
             "SUM(n.amount), MAX(CASE WHEN " + posted.arg("=") + " THEN 1 ELSE 0 END), MAX(CASE WHEN "
             "UPPER(TRIM(COALESCE(n.ChequeStatus, ''))) IN ('BOUNCED', 'CANCELLED') THEN 1 ELSE 0 END), MAX(CASE "
             "WHEN " + posted.arg("<>") + " THEN 1 ELSE 0 END) FROM tblNotes n WHERE COALESCE(TRIM(n.ChequeNo), '') "
             "<> '' OR " + posted.arg("<>") + " GROUP BY n.VchId ORDER BY n.VchId")) {
        HereVoucher h;
        h.id = db::toInt(r[0]);
        h.guid = db::toText(r[1]);
        h.key = voucherKey(r[2], r[3], r[4]);
        const QDate on = db::toDate(r[4]);
        h.before = on.isValid() && on < openOn;
        h.collected = db::toInt(r[7]) != 0;
        h.dropped = db::toInt(r[8]) != 0;
        h.pending = db::toInt(r[9]) != 0 && !h.collected && !h.dropped;
        h.told = QStringLiteral("%1 %2 of %3, cheque %4 of %5")
                     .arg(db::toText(r[2]).trimmed(), db::toText(r[3]).trimmed(), Dates::shortDate(on),
                          db::toText(r[5]).trimmed(), Numbers::Format(db::toDouble(r[6]), QStringLiteral("#0.00")));
        out.push_back(h);
    }
    return out;
}

// The cheques carried from the older company as they stand here, each found
// there by its lasting identity (by kind, number and date where either
// company keeps none).
struct CarriedCheques {
    QSet<QString> known;         // the identities of every voucher with a cheque here
    QSet<QString> settled;       // identities of those collected, bounced or cancelled here
    QSet<QString> settledKeys;   // and the keys of those carried, where the older company lacks them
    QList<qint64> replaced;      // those carried here and still pending: they give way to the older company's
    QStringList twice;           // collected here and there
};

CarriedCheques chequesCarriedHere(const db::Database& open, const db::Database& od, const QDate& openOn)
{
    CarriedCheques c;
    const std::vector<HereVoucher> here = chequeVouchersHere(open, openOn);
    QStringList guids, collectedGuids;
    for (const HereVoucher& h : here) {
        if (h.guid.isEmpty())
            continue;
        guids << h.guid;
        if (h.collected)
            collectedGuids << h.guid;
    }
    const QString tblNotes = QStringLiteral("tblNotes");
    const QSet<QString> held = heldBy(od, tblNotes, guids);
    const QSet<QString> collectedThere =
        heldBy(od, tblNotes, collectedGuids,
               QStringLiteral(" AND EXISTS (SELECT 1 FROM tblVoucher v WHERE v.TrType = tblNotes.VchType AND v.RefNo = "
                              "tblNotes.VchId AND COALESCE(v.Optional, 0) = 0)"));
    for (const HereVoucher& h : here) {
        const bool there = held.contains(h.guid);
        if (!h.guid.isEmpty())
            c.known.insert(h.guid);
        if (h.collected || h.dropped) {
            if (!h.guid.isEmpty())
                c.settled.insert(h.guid);
            // One carried that the older company does not know by identity: by
            // its kind, number and date (an older program's, or carried before
            // identities were kept).
            if (!there && h.before)
                c.settledKeys.insert(h.key);
        }
        if (h.collected && collectedThere.contains(h.guid))
            c.twice << h.told;
        if (h.pending && (there || h.before))
            c.replaced << h.id;
    }
    return c;
}

// The pending cheques derived afresh: those carried here and still pending
// go, and every cheque pending in the older company that was not settled here
// comes in, under its own internal id when this company has no voucher of
// that id, else the next one; its ledgers as matched. A voucher naming a
// ledger that was not carried is not carried either (named in `told`).
// Returns the number of vouchers brought.
int carryPendingCheques(const db::Database& open, posting::DocumentPosting& post, const OlderBooks& b,
                        const CarriedCheques& here, const QHash<qint64, qint64>& ids, QStringList* told)
{
    open.lockForNewIds({QStringLiteral("tblNotes"), QStringLiteral("tblVoucher")});
    if (!here.replaced.isEmpty()) {
        const QString drop = QStringLiteral("vk_carry_dropped");
        open.exec("DROP TABLE IF EXISTS " + drop);
        open.exec(open.dialect().ddl("CREATE TEMP TABLE " + drop + " (VchId {ID})"));
        std::vector<db::Params> rows;
        for (const qint64 id : here.replaced)
            rows.push_back({id});
        document::insertRows(open, drop, QStringLiteral("VchId"), rows);
        open.exec("DELETE FROM tblVoucher WHERE COALESCE(Optional, 0) <> 0 AND EXISTS (SELECT 1 FROM tblNotes n JOIN " +
                  drop + " d ON d.VchId = n.VchId WHERE n.VchType = tblVoucher.TrType AND n.VchId = tblVoucher.RefNo)");
        open.exec("DELETE FROM tblNotes WHERE VchId IN (SELECT VchId FROM " + drop + ")");
        // What they were set against of this year's credit notes stands again.
        open.exec("DELETE FROM tblSalesCreditNote WHERE UseKind <> 'Sales' AND InvId IN (SELECT VchId FROM " + drop + ")");
        open.exec("DROP TABLE " + drop);
    }

    // The older company's vouchers to bring, and the ids they take here. A
    // cheque carried before that this company has deleted since is not
    // brought again while the older company holds it as it was carried.
    QHash<QString, QString> carriedFacts;
    for (const db::Row& r : open.rows("SELECT RowGuid, Facts FROM tblCarriedOpening WHERE TableName = 'tblNotes'"))
        carriedFacts.insert(db::toText(r[0]), db::toText(r[1]));
    const QHash<QString, ChequeFacts> thereFacts = chequeFacts(b.notes);
    QHash<qint64, qint64> newId;
    QSet<qint64> oldIds, skipped;
    for (const db::Row& r : b.notes) {
        const qint64 id = db::toInt(r["VchId"]);
        const QString guid = b.voucherGuid.value(id);
        if (!guid.isEmpty() && !here.known.contains(guid) && carriedFacts.contains(guid) &&
            carriedFacts.value(guid) == thereFacts.value(guid).facts) {
            if (!skipped.contains(id) && told)
                *told << QStringLiteral("the pending cheque %1 of %2 (%3 %4): deleted in this company")
                             .arg(db::toText(r["ChequeNo"]).trimmed(), Dates::shortDate(db::toDate(r["Vchdate"])),
                                  db::toText(r["VchType"]).trimmed(), db::toText(r["VchNo"]).trimmed());
            skipped.insert(id);
            continue;
        }
        if (here.settled.contains(guid) ||
            (!here.known.contains(guid) && here.settledKeys.contains(voucherKey(r["VchType"], r["VchNo"], r["Vchdate"]))))
            continue;
        bool all = true;
        for (const char* c : kNoteLedgers) {
            const QVariant v = r[QLatin1String(c)];
            if (!v.isNull() && !ids.contains(db::toInt(v)))
                all = false;
        }
        if (!all) {
            if (!skipped.contains(id) && told)
                *told << QStringLiteral("the pending cheque %1 of %2 (%3 %4): it names a ledger not carried")
                             .arg(db::toText(r["ChequeNo"]).trimmed(), Dates::shortDate(db::toDate(r["Vchdate"])),
                                  db::toText(r["VchType"]).trimmed(), db::toText(r["VchNo"]).trimmed());
            skipped.insert(id);
            continue;
        }
        oldIds.insert(id);
    }
    oldIds.subtract(skipped);
    if (oldIds.isEmpty())
        return 0;
    const auto [lo, hi] = std::minmax_element(oldIds.begin(), oldIds.end());
    QSet<qint64> taken;
    for (const db::Row& r : open.rows("SELECT DISTINCT VchId FROM tblNotes WHERE VchId >= ? AND VchId <= ?", {*lo, *hi}))
        taken.insert(db::toInt(r[0]));
    qint64 next = std::max(db::toInt(open.scalar("SELECT COALESCE(MAX(VchId), 0) FROM tblNotes")), *hi) + 1;
    QList<qint64> ordered(oldIds.begin(), oldIds.end());
    std::sort(ordered.begin(), ordered.end());
    for (const qint64 id : ordered)
        newId.insert(id, taken.contains(id) ? next++ : id);

    const auto ledger = [&](const QVariant& v) -> QVariant {
        if (v.isNull())
            return v;
        return ids.value(db::toInt(v), 0);
    };
    std::vector<db::Params> rows;
    QStringList columns;
    const bool guidHere = keepsIdentities(open, QStringLiteral("tblNotes"));
    for (const db::Row& r : b.notes) {
        const auto it = newId.constFind(db::toInt(r["VchId"]));
        if (it == newId.constEnd())
            continue;
        if (columns.isEmpty())
            for (const QString& c : r.columns->names)
                if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 &&
                    (guidHere || c.compare(QLatin1String(schema::kRowGuidColumn), Qt::CaseInsensitive) != 0))
                    columns << c;
        db::Params p;
        for (const QString& c : columns) {
            QVariant v = r[c];
            if (c.compare(QLatin1String("VchId"), Qt::CaseInsensitive) == 0)
                v = *it;
            for (const char* l : kNoteLedgers)
                if (c.compare(QLatin1String(l), Qt::CaseInsensitive) == 0)
                    v = ledger(v);
            p << v;
        }
        rows.push_back(p);
    }
    document::insertRows(open, QStringLiteral("tblNotes"), columns.join(", "), rows);
    for (const db::Row& r : b.postings) {
        const auto it = newId.constFind(db::toInt(r["RefNo"]));
        if (it == newId.constEnd() || db::toDouble(r["AmountD"]) == 0)
            continue;
        if (post.addVoucher(db::toText(r["TrType"]), db::toDate(r["TrDate"]), db::toInt(ledger(r["DrLID"])),
                            db::toInt(ledger(r["CrLID"])), db::toText(r["Narration"]), db::toDouble(r["AmountD"]),
                            *it, db::toInt(r["SalesManID"]), db::toText(r["VchNo"]), db::toText(r["UserNarration"]),
                            int(db::toInt(r["Optional"]))) < 0)
            throw db::DbError(post.problem());
    }
    return int(newId.size());
}

} // namespace

Result carryForward(const db::Database& open, const QString& olderCode, const Options& o)
{
    Result res;
    const QString older = olderCode.trimmed();
    res.message = carryRefusal(open, older, o);
    if (!res.message.isEmpty())
        return res;
    const QDate d = o.periodDate;
    try {
        // Nothing is saved into the company while its openings are replaced
        // (the saves are refused, as while a year is rolled over), and the
        // saves under way finish first.
        posting::YearEndLock lock(open);
        // The openings are dated as the roll-over dates them: the open
        // company's first day (the day after the date read up to when its
        // year is not known).
        QDate openOn = posting::companyYear(open).start;
        if (!openOn.isValid())
            openOn = d.addDays(1);
        // The older company is read in one snapshot, held until the carry is
        // written (the values of the batch rows this company lacks are read
        // last).
        const db::DatabaseServer server(open.server());
        if (!server.exists(older))
            throw db::DbError(QStringLiteral("The company database %1 does not exist.").arg(older));
        db::Database od = server.open(older);
        struct Closer {
            db::Database& d;
            ~Closer() { d.close(); }
        } closer{od};
        db::Transaction read(od, db::TxMode::ReadSnapshot);
        const OlderBooks b = readOlder(od, o);
        const CarriedCheques here = o.ledger ? chequesCarriedHere(open, od, openOn) : CarriedCheques{};
        // A cheque collected in both years would be booked twice.
        if (!here.twice.isEmpty()) {
            res.message = QStringLiteral("These cheques were collected in %1 and again in this company: %2. Undo one "
                                         "of the two collections, then carry the balances again. Nothing was carried.")
                              .arg(older, here.twice.join("; "));
            return res;
        }
        const opening::HeldThere heldThere = [&](const QString& table, const QStringList& guids) {
            return heldBy(od, table, guids);
        };

        db::Transaction tx(open);
        posting::DocumentPosting post(open);
        int ledgersMade = 0, cheques = 0;
        QStringList notCarried, ledgersCleared, ledgersChanged, merged;
        opening::ReplacedStock stockReplaced;
        replayMerges(open, b, o, heldThere, &merged);
        if (o.ledger) {
            QStringList clashes;
            QHash<qint64, qint64> ids = matchLedgers(open, b, &ledgersMade, &clashes);
            // A merge there into a ledger made there after the roll-over is
            // made here once the match has made that ledger here; the match
            // then follows it.
            const qsizetype mergedBefore = merged.size();
            replayMerges(open, b, o, heldThere, &merged);
            if (merged.size() > mergedBefore) {
                int more = 0;
                clashes.clear();
                ids = matchLedgers(open, b, &more, &clashes);
                ledgersMade += more;
            }
            notCarried << clashes;
            // The openings of the ledgers both companies hold are replaced; a
            // ledger the older company does not know keeps its own, unless the
            // roll-over or an earlier carry brought it across (then the older
            // company no longer holds it, and it opens at nothing).
            clearedLedgers(open, b, ids, &ledgersCleared, &ledgersChanged);
            const QString both = "SELECT c.NewLID FROM " + kLedgerTable + " c WHERE c.NewLID IS NOT NULL AND c.NewLID "
                                 "<> 0 UNION ALL SELECT LID FROM " + kClearedLedgers;
            open.exec("DELETE FROM tblVoucher WHERE TrType = 'Opening' AND MainID IN (SELECT o.MainID FROM tblVoucher "
                      "o WHERE o.TrType = 'Opening' AND o.DrLID IN (" + both + "))");
            open.exec("UPDATE tblLedger SET OpBalance = 0 WHERE LID IN (" + both + ")");
            open.exec("DROP TABLE " + kClearedLedgers);
            // Each ledger here opens once, at the closing balance of the
            // ledgers there it holds (two where a merge here joined them).
            std::map<qint64, double> openings;   // debit less credit
            for (const opening::LedgerBalance& l : b.ledgers)
                if (l.balance != 0 && ids.contains(l.lid))
                    openings[ids.value(l.lid)] += l.liability ? -l.balance : l.balance;
            for (const auto& [lid, amount] : openings) {
                const double a = Numbers::RoundHalfUp(amount, 2);
                if (a == 0)
                    continue;
                post.addVoucher("Opening", openOn, a > 0 ? lid : 0, a > 0 ? 0 : lid, "Opening Balnce", std::abs(a), lid,
                                0, "Opening", "", 0);
            }
            cheques = carryPendingCheques(open, post, b, here, ids, &notCarried);
            recordCarriedCheques(open, b.notes);
            setLedgerOpenings(open);
        }
        if (o.stock) {
            // Each batch is carried onto its own batch here (its item and
            // batch row found by identity); only the opening stock of what the
            // older company holds is replaced.
            const QStringList missing = opening::keepBatchesOf(
                open, b.batches, 4, [&](const QList<qint64>& ids) { return batchRowsOf(od, ids); }, heldThere,
                &notCarried);
            if (!missing.isEmpty())
                throw db::DbError(QStringLiteral("These items of %1 are not in this company: %2. Add them, then carry "
                                                 "the balances again. Nothing was carried.")
                                      .arg(older, missing.join(", ")));
            opening::removeOpeningsHeldThere(open, heldThere, &stockReplaced);
            // The voucher takes id 1 unless a voucher of another kind holds it
            // (or the next one, for the non-saleable stock): then the next free id.
            const bool two = std::any_of(b.batches.begin(), b.batches.end(),
                                         [](const opening::CarriedBatch& x) { return x.nonSaleable; });
            opening::StockTransfer how;
            if (open.scalar("SELECT COUNT(*) FROM tblStockJournal WHERE VchID IN (?, ?)", {1, two ? 2 : 1}).toInt() > 0)
                how.vchId = open.nextId("tblStockJournal", "VchID");
            how.voucherDate = openOn;
            how.firstLine = 0;
            how.intoBooks = true;
            opening::recordCarriedStock(open, how.vchId, opening::carryKeptStock(open, how), true);
        }
        if (!post.write())
            throw db::DbError(companies::failedText() + QStringLiteral("\n") + post.problem());
        if (o.stock)
            opening::batchQuantitiesFromHistory(open);
        if (o.ledger) {
            // Each ledger there by its own identity, with the closing carried
            // from it (two ledgers there may open one here).
            open.exec("DELETE FROM tblCarriedOpening WHERE TableName = 'tblLedger'");
            open.exec("INSERT INTO tblCarriedOpening (TableName, RowGuid, Figure) SELECT 'tblLedger', OldGuid, "
                      "SUM(CASE WHEN NewType = 'Cr' THEN -NewOp ELSE NewOp END) FROM " + kLedgerTable + " WHERE NewLID "
                      "IS NOT NULL AND SetOp = 1 AND NewOp <> 0 AND OldGuid IS NOT NULL GROUP BY OldGuid");
            open.exec("DROP TABLE " + kLedgerTable);
        }
        tx.commit();
        read.commit();
        res.carried = carriedText(older, d, openOn, o, b.ledgers, b.result, b.batches.size());
        if (o.ledger)
            res.carried += QStringLiteral("\n%1 ledgers added\n%2 pending cheques").arg(ledgersMade).arg(cheques);
        if (!notCarried.isEmpty())
            res.carried += QStringLiteral("\nNot carried:\n") + notCarried.join(QLatin1Char('\n'));
        if (!merged.isEmpty())
            res.carried += QStringLiteral("\nMerged here as in %1:\n").arg(older) + merged.join(QLatin1Char('\n'));
        const QStringList cleared = ledgersCleared + stockReplaced.cleared;
        if (!cleared.isEmpty())
            res.carried += QStringLiteral("\nOpenings cleared, %1 no longer holds them:\n").arg(older) +
                           cleared.join(QLatin1Char('\n'));
        const QStringList changed = ledgersChanged + stockReplaced.changed;
        if (!changed.isEmpty())
            res.carried += QStringLiteral("\nOpenings changed in this company, replaced:\n") +
                           changed.join(QLatin1Char('\n'));
    } catch (const db::DbError& e) {
        res.message = e.text();
        return res;
    }
    res.ok = true;
    res.database = open.name();
    return res;
}

QDate proposedCarryDate(const QDate& openYearStart, const QDate& workDate)
{
    if (openYearStart.isValid())
        return openYearStart.addDays(-1);
    // Without a year start: the last 31 March before the working date.
    const QDate w = workDate.isValid() ? workDate : QDate::currentDate();
    return proposedPeriodDate({}, w).addYears(-1).addDays(-1);
}

QString carryQuestion(const QString& olderCode, const QDate& upTo)
{
    return QStringLiteral("The closing balances of %1 as on %2 will replace the opening balances and the opening stock "
                          "of this company, and the program will end afterwards. Do you want to go on?")
        .arg(olderCode.trimmed(), Dates::shortDate(upTo));
}

} // namespace company::yearend
