/*
 * Fills a fresh company schema with a year of trade in medicines. generate() plans items, batches,
 * bills and parties in memory, works out the bills' amounts with the program's own calculators,
 * then writes masters, stock ledger, postings and bills in separate transactions; array positions
 * plus one serve as IDs, which ties the tables together. addStockDocuments() adds vouchers and
 * orders and settles the batch quantities. benchDatabase() caches the result by sizes, generator
 * revision and schema. The data hangs on the seed and the order of random draws, so adding or
 * moving a draw changes what follows it.
 */
#include "DataGenerator.h"

#include "core/db/DatabaseServer.h"
#include "core/db/Dialect.h"
#include "core/schema/Schema.h"
#include "core/schema/SchemaDefs.h"
#include "core/GstRules.h"
#include "purchase/PurchaseCalc.h"
#include "sales/SalesBill.h"
#include "sales/SalesColumns.h"
#include "sales/SalesLineTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace bench {

namespace {

// ---------------------------------------------------------------- helpers

class Rng {
public:
    explicit Rng(quint64 seed) : m_g(seed) {}
    quint64 next() { return m_g(); }
    // Both ends are included, and hi must not be below lo: range(1, 3) takes the draw modulo 3,
    // giving 0 to 2, and adds 1. With hi one below lo the modulus would be zero.
    int range(int lo, int hi) { return lo + int(m_g() % quint64(hi - lo + 1)); }
    // The top 53 bits of the draw, as many as a double's mantissa holds, times 2 to the power -53:
    // the result can be 0 but stays below 1. skewed() and chance(1.0) rely on that upper bound.
    double unit() { return double(m_g() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    // An index in [0, n) where low indexes come up far more often (a few items
    // and parties make most of the trade).
    int skewed(int n) { return std::min(n - 1, int(n * unit() * unit())); }

private:
    // The C++ standard fixes this engine's output for a given seed, but leaves the results of its
    // distribution classes to the library. The ranges are therefore worked out by the methods
    // above and not by those classes.
    std::mt19937_64 m_g;
};

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// Rounds to two decimals, halves away from zero. Rates and values are rounded before they are
// stored or summed, so a total matches the sum of the rows it covers.
double money(double v) { return std::round(v * 100.0) / 100.0; }

// The time shown runs from the start of generate(), not from the previous step. It goes to the
// error output, which keeps the standard output free for the line that runInChild reads from a
// child process.
void progress(const char* what, const QElapsedTimer& t) {
    std::fprintf(stderr, "  [generator] %-28s %7.1f s\n", what, t.elapsed() / 1000.0);
}

// Multi-row INSERT statements prepared once and run again for each full batch.
class BulkInsert {
public:
    BulkInsert(const db::Database& db, const QString& table, const QStringList& columns)
        : m_db(db), m_table(table), m_columns(columns) {
        // Caps the bound values of one statement at 4000, because databases limit how many
        // parameters a statement takes. Three columns give 1333 rows (3999 values); the 29 columns
        // of tblSales give 137 rows (3973 values).
        m_rowsPerStatement = std::max(1, 4000 / int(columns.size()));
        m_values.reserve(m_rowsPerStatement * columns.size());
    }
    // Takes the values in the order of the column list; the count is checked in debug builds only.
    // A row waits in memory until a batch is full, and nothing writes the rest on destruction, so
    // finish() must be called before the data is read or the transaction is committed.
    void add(const QVariantList& row) {
        Q_ASSERT(row.size() == m_columns.size());
        for (const QVariant& v : row) m_values << bindable(v);
        if (++m_pending == m_rowsPerStatement) run(m_full, m_pending);
    }
    // Writes the rows still pending; returns the number of rows written in all.
    qint64 finish() {
        if (m_pending > 0) {
            // The prepared statement has a fixed number of rows, so a shorter remainder needs a
            // statement of its own. With 1333 rows to a batch and 3000 rows added, two full
            // batches have run by now and 334 rows are left.
            QSqlQuery tail(m_db.qdb());
            run(tail, m_pending);
        }
        return m_written;
    }

private:
    QVariant bindable(const QVariant& v) const {
        // SQLite has no date type, so a date goes in as yyyy-MM-dd text, which sorts and compares
        // in date order. An invalid date becomes NULL. Other engines get the QDate as it is.
        if (m_db.engine() == db::Engine::SQLite && v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(v.toDate().toString("yyyy-MM-dd")) : QVariant();
        return v;
    }
    QString sqlFor(int rows) const {
        // One group of placeholders per row: two columns and two rows give VALUES (?, ?), (?, ?).
        QString one = "(" + QStringList(m_columns.size(), "?").join(", ") + ")";
        QStringList all(rows, one);
        return "INSERT INTO " + m_table + " (" + m_columns.join(", ") + ") VALUES " + all.join(", ");
    }
    void run(QSqlQuery& q, int rows) {
        // The member query is recognised by its address: it is prepared at its first batch and
        // keeps its statement for the later ones, while a tail query is prepared each time it
        // comes.
        const bool full = &q == &m_full;
        if (!full || !m_fullPrepared) {
            // A query made without a database belongs to Qt's default connection, so m_full has to
            // be tied to this database before it is prepared.
            if (full) q = QSqlQuery(m_db.qdb());
            if (!q.prepare(sqlFor(rows))) fail(q);
            if (full) m_fullPrepared = true;
        }
        // Positions run through the rows one after another, the same order in which sqlFor lays
        // out the placeholders.
        for (int i = 0; i < m_values.size(); ++i) q.bindValue(i, m_values[i]);
        if (!q.exec()) fail(q);
        m_written += rows;
        m_values.clear();
        m_pending = 0;
    }
    // The error leaves generate() and benchDatabase() as a db::DbError, which PerEngine::get in
    // BenchSupport.h catches to skip the benchmark with this text.
    [[noreturn]] void fail(const QSqlQuery& q) const {
        throw db::DbError(q.lastError().text(), "INSERT INTO " + m_table,
                          q.lastError().nativeErrorCode());
    }

    db::Database m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement = 1;
    int m_pending = 0;
    qint64 m_written = 0;
    QVariantList m_values;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
};

// Indexes are dropped while a table is filled and built again afterwards.
class IndexesOff {
public:
    // Drops the indexes that the schema defines for the named tables, comparing table names
    // without regard to case. Construct it inside the transaction that fills the tables.
    IndexesOff(const db::Database& db, const QStringList& tables) : m_db(db) {
        for (const auto& ix : schema::detail::companyIndexes(db.engine())) {
            if (!tables.contains(QString(ix.table), Qt::CaseInsensitive)) continue;
            m_db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + ix.name);
            // Only the address of the definition is kept, so the list behind companyIndexes() must
            // live until restore() has run.
            m_dropped.push_back(&ix);
        }
    }
    // Builds the dropped indexes again from their definitions. The destructor does not do this, so
    // the caller must call it before its commit. A second call finds an empty list and does
    // nothing.
    void restore() {
        for (const auto* ix : m_dropped) m_db.exec(schema::detail::createIndexSql(m_db, *ix));
        m_dropped.clear();
    }

private:
    db::Database m_db;
    std::vector<const schema::detail::IndexDef*> m_dropped;
};

// ---------------------------------------------------------------- names

const char* const kStems[] = {
    "AMOXI", "PARACET", "CETIRI", "AZITHRO", "PANTO", "RABE", "METRO", "GLIME", "LOSAR", "TELMI",
    "ATORVA", "ROSUVA", "CLOPI", "OFLO", "LEVO", "CIPRO", "CEFI", "CEFPO", "DEXA", "PREDNI",
    "MONTE", "LEVOCETI", "DICLO", "ACECLO", "IBU", "NIMESU", "OMEPRA", "ESOME", "DOMPE", "ONDANSE",
    "METFOR", "VILDA", "SITA", "AMLO", "ATENO", "METOPRO", "RAMI", "FUROSE", "SPIRONO", "TRAMA",
    "GABA", "PREGA", "SERTRA", "ESCITA", "ALPRA", "CLONA", "VITAMIN", "CALCI", "FERRO", "ZINC",
};
// The length of each of these lists is the modulus in pick(), so adding or removing an entry
// changes the generated names. Such a change needs a new revision in benchDatabase(), or databases
// made earlier stay in use.
const char* const kEndings[] = {"CILLIN", "MOL", "ZINE", "MYCIN", "ZOLE", "PRAZOLE", "NIDAZOLE",
                                "PIRIDE", "TAN", "STATIN", "DOGREL", "FLOXACIN", "XIME", "SONE",
                                "LUKAST", "FENAC", "GLIPTIN", "DIPINE", "LOL", "PRIL", "MIDE",
                                "DOL", "PENTIN", "LINE", "LAM", "PAM", "D3", "SULPHATE", "PLUS"};
const char* const kStrengths[] = {"5", "10", "20", "25", "40", "50", "100", "150", "250", "400",
                                  "500", "625", "650", "1000"};
// Repeated entries carry weight: TAB stands three times among twelve, so a quarter of the items
// are tablets.
const char* const kForms[] = {"TAB", "TAB", "TAB", "CAP", "CAP", "SYP", "INJ", "DROPS", "GEL", "OINT",
                              "SUSP", "CREAM"};
const char* const kUnits[] = {"STRIP", "STRIP", "BOTTLE", "NOS", "TUBE", "BOX"};
const char* const kPlaces[] = {"MEDICALS", "PHARMA", "DRUG HOUSE", "CHEMISTS", "MEDICAL STORES",
                               "HEALTHCARE", "AGENCIES", "DISTRIBUTORS"};
const char* const kTowns[] = {"KOCHI", "THRISSUR", "KOZHIKODE", "KOTTAYAM", "KOLLAM", "PALAKKAD",
                              "KANNUR", "MALAPPURAM", "ALAPPUZHA", "TRIVANDRUM"};

template <size_t N>
const char* pick(Rng& r, const char* const (&list)[N]) {
    // The list's length comes from its type, so this takes arrays and not pointers. Each call uses
    // one draw.
    return list[r.next() % N];
}

// Pads with zeros on the left up to the width and does not cut longer numbers: base36(37, 5) is
// 00011.
QString base36(qint64 v, int width) {
    return QString::number(v, 36).toUpper().rightJustified(width, '0');
}

// The batch number of the k-th batch (0-based), unique over the database.
QString batchNo(int k) { return QString(QChar('A' + k % 26)) + base36(qint64(k) + 1, 5); }

// ---------------------------------------------------------------- the plan

struct Item {
    // The item's usual rates. Each batch varies prate and mrp a little and takes srate over
    // unchanged, and the bills use the batch's rates.
    double prate, srate, mrp;
    // The whole GST rate in percent. Sales and purchases within the state split it in halves: 12
    // becomes 6 CGST and 6 SGST.
    int gst;
    // The item's batches lie side by side in the batch array, from firstBatch up to firstBatch +
    // batchCount - 1, and there is at least one.
    int firstBatch = 0, batchCount = 0;
};
struct Batch {
    // The position in the item array; the ItemID in the database is one more. In the same way a
    // batch's StockId is its own position plus one.
    int item;
    QDate expiry;
    double prate, srate, mrp, ptr;
    double qtyIn = 0, qtyOut = 0;         // purchases and sales of the year, without free goods
    // Set once all bills are planned, since it depends on how much of the batch they buy and sell.
    double opening = 0;
    // The supplier's position counted from 0; supplierLid() turns it into a ledger ID.
    int supplier = 0;
};
struct Line {
    // The position in the batch array, which also leads to the item.
    int batch;
    float qty, free;
};
struct Bill {
    // Days since the start of the year, from 0. Bills are kept in rising order of day, and the
    // loops that write them day by day depend on it.
    int day;
    // The bill's lines are a run within the one array that sales and purchases share. The line
    // figures use the same positions.
    int firstLine, lineCount;
    bool cancelled = false;   // kept with its lines; no stock-ledger rows, no postings
};

// A bill's figures as the program's own arithmetic works them out (the sales
// window's and the purchase window's), so that a bill opened and saved again
// unchanged keeps every amount.
struct LineFigures {
    // The amounts of one line, stored at the line's own position in a parallel array, so that the
    // bill writers can look them up without working them out again.
    double taxable = 0, cgst = 0, sgst = 0, igst = 0, net = 0, rateExcl = 0;
};
// The totals of one bill. The balance is what the party owes after rounding; the postings split it
// into goods and tax, and the stored bill shows it as its amount.
struct BillFigures {
    double tax = 0, net = 0, balance = 0, roundOff = 0, taxable = 0, nonTaxable = 0;
    double cgst = 0, sgst = 0, igst = 0;
    QString gstType;
};

// The company the benchmarks open: in Kerala (state 32), the settings of a
// new company (tax on free goods, the bill rounded to the nearest 50 paise).
constexpr int kCompanyState = 32;

// A sales bill's lines put into the line grid as a stored bill opens
// (sales::loadBillLines), worked out by the sales window's arithmetic.
BillFigures salesFigures(const std::vector<Line>& lines, const Bill& bill, const std::vector<Batch>& batches,
                         const std::vector<Item>& items, const QString& gstin, const QDate& date,
                         LineFigures* out)
{
    // The settings start from their defaults; only the company's state is set. As the bill's state
    // is the same one, the tax falls into CGST and SGST and the IGST cells stay at 0.
    sales::CalcSettings calc;
    calc.companyStateCode = kCompanyState;
    sales::MemoryLineTable t(0);
    for (int k = 0; k < bill.lineCount; ++k) {
        const Line& l = lines[size_t(bill.firstLine + k)];
        const Batch& b = batches[size_t(l.batch)];
        const int gst = items[size_t(b.item)].gst;
        const int r = t.addRow();
        // The grid holds text, so each figure passes through the same formatting as in the window.
        // A number handed over directly could differ in its last digits from what a reopened bill
        // shows.
        auto set = [&](int c, const QString& text) { t.setCell(r, c, text); };
        set(sales::ColSlNo, QString::number(k + 1));
        set(sales::ColQty, sales::formatAs(l.qty, calc.qtyFormat));
        set(sales::ColFree, sales::formatAs(l.free, calc.qtyFormat));
        set(sales::ColPtr, sales::plainNumber(b.ptr));
        set(sales::ColRate, sales::plainNumber(b.srate));
        set(sales::ColMrp, sales::plainNumber(b.mrp));
        set(sales::ColCgstPer, sales::plainNumber(gst / 2.0));
        set(sales::ColSgstPer, sales::plainNumber(gst / 2.0));
        for (int c : {sales::ColDiscPer, sales::ColDiscAmt, sales::ColCgstAmt, sales::ColSgstAmt, sales::ColIgstPer,
                      sales::ColIgstAmt, sales::ColCessAmt, sales::ColCessPer, sales::ColFcPer, sales::ColFcAmt})
            set(c, QStringLiteral("0"));
        set(sales::ColRateIncl, QStringLiteral("No"));
        set(sales::ColPRate, sales::plainNumber(b.prate));
        // The grid wants the database's ItemID, which is the position plus one.
        t.setItemId(r, b.item + 1);
    }
    t.addRow();   // the entry row
    sales::SalesBillHeader h;
    h.editMode = true;
    h.billDate = date;
    h.stateId = kCompanyState;
    h.partyGstin = gstin;
    h.taxMode = sales::TaxMode::GST;
    sales::recalcBill(h, t, calc);
    for (int k = 0; k < bill.lineCount; ++k) {
        // Rows are numbered from 1 in the grid, so line k of the bill is read from row k + 1. The
        // caller's pointer already stands at the bill's first line, which is why the result goes
        // to out[k].
        const int r = k + 1;
        out[k] = {t.value(r, sales::ColTaxable), t.value(r, sales::ColCgstAmt), t.value(r, sales::ColSgstAmt),
                  t.value(r, sales::ColIgstAmt), t.value(r, sales::ColNet), t.value(r, sales::ColSRateExcl)};
    }
    return {h.taxAmount + h.cessOnTaxTotal + h.floodCessTot, h.netAmt, h.balance, h.roundOff, h.taxable,
            h.nonTaxable, h.cgstTot, h.sgstTot, h.igstTot, h.gstType};
}

// A purchase bill worked out by the purchase window's arithmetic (no tax on
// free goods: a new bill's box is unticked).
BillFigures purchaseFigures(const std::vector<Line>& lines, const Bill& bill, const std::vector<Batch>& batches,
                            const std::vector<Item>& items, LineFigures* out)
{
    purchase::CalcSettings calc;
    calc.companyStateCode = kCompanyState;
    purchase::PurchaseBill b;
    b.editMode = true;
    b.stateId = kCompanyState;
    b.taxMode = purchase::TaxMode::GST;
    for (int k = 0; k < bill.lineCount; ++k) {
        const Line& l = lines[size_t(bill.firstLine + k)];
        const Batch& bt = batches[size_t(l.batch)];
        const int gst = items[size_t(bt.item)].gst;
        purchase::PurchaseLine pl;
        // The purchase lines are plain structures and no grid: rates go in as numbers, and line k
        // stays at position k.
        pl.itemId = bt.item + 1;
        pl.qty = l.qty;
        pl.free = l.free;
        pl.mrp = bt.mrp;
        pl.prate = bt.prate;
        pl.ptr = bt.ptr;
        pl.srate = bt.srate;
        pl.cgstPer = pl.sgstPer = gst / 2.0;
        b.lines.push_back(pl);
    }
    // Works on the bill in place: the line amounts and the totals read below are filled in by this
    // call.
    purchase::PurchaseCalc(calc).CalcAmounts(b);
    for (int k = 0; k < bill.lineCount; ++k) {
        const purchase::PurchaseLine& pl = b.lines[size_t(k)];
        // The last figure is the taxable value per unit, or 0 when the line has no quantity to
        // divide by.
        out[k] = {pl.taxable, pl.cgstAmt, pl.sgstAmt, pl.igstAmt, pl.net, pl.qty != 0 ? pl.taxable / pl.qty : 0};
    }
    return {b.taxAmount + b.cessOnTax, b.netAmt, b.balance, b.roundOff, b.taxableAmt, b.nTaxableAmt, b.cgstTot,
            b.sgstTot, b.igstTot, b.gstType};
}

// ---------------------------------------------------------------- stock vouchers and orders

// What the stock registers and the order lists read beyond the bills:
// marketing names, sales returns, delivery and receipt notes, physical stock,
// a few opening-stock rows within the year, salesmen and orders. Its own
// random sequence, so that the bills and postings stay as they were. The
// batches' quantities are brought in line with the ledger at the end.
void addStockDocuments(const db::Database& db, const GenSizes& s, const QElapsedTimer& clock) {
    Rng rng(s.seed ^ 0x9e3779b97f4a7c15ULL);
    // Both end days count: for a year of 365 days daysTo gives 364, and one is added. Dates are
    // drawn from 0 to days - 1 so that they stay within the year.
    const int days = int(s.yearStart.daysTo(s.yearEnd())) + 1;
    struct Stocked { qint64 item; QString batch; QDate expiry; double prate, srate, mrp; };
    std::vector<Stocked> bs;
    bs.reserve(size_t(s.batches));
    // The order matters: batches are drawn by position, and without ORDER BY the database may
    // return the rows in another order, so that the same seed would pick different batches.
    for (const db::Row& r : db.rows("SELECT ItemID, Batch, Expiry, Prate, SRate, Mrp FROM tblStock ORDER BY StockId"))
        bs.push_back({db::toInt(r[0]), db::toText(r[1]), db::toDate(r[2]), db::toDouble(r[3]), db::toDouble(r[4]),
                      db::toDouble(r[5])});
    // With no batches there is nothing to draw from, as skewed(0) would give position -1. It
    // returns before the transaction starts, so nothing is written.
    if (bs.empty()) return;

    db::Transaction t(db);
    // Marketing companies: 200 names and one with a quote; some items none (null or empty).
    db.exec("UPDATE tblItemMaster SET Marketing = CASE WHEN ItemID % 10 = 0 THEN NULL WHEN ItemID % 10 = 1 THEN '' "
            "WHEN ItemID % 10 = 2 THEN 'A''B PHARMA' ELSE 'MARKETING ' || " +
            db.dialect().castText("ItemID % 200") + " END");
    // New employees follow the highest ID in the table. The vouchers and orders below draw their
    // salesman from these eight, emp0 + 1 to emp0 + 8.
    const qint64 emp0 = db::toInt(db.scalar("SELECT COALESCE(MAX(Empid), 0) FROM tblEmployeeMaster"));
    BulkInsert emp(db, "tblEmployeeMaster", {"Empid", "EmpCode", "EmpFname"});
    for (int k = 1; k <= 8; ++k) emp.add({emp0 + k, QString("SM%1").arg(k), QString("SALESMAN %1").arg(k)});
    emp.finish();

    BulkInsert head(db, "tblStockJournal",
                    {"VchID", "VchNo", "VchType", "VchDate", "LedgerID", "Amount", "MOP", "SalesManID"});
    BulkInsert det(db, "tblStockJournalDetail", {"VchID", "SlNo", "ItemID", "Batch", "Expiry", "QtyIN", "QtyOut",
                                                 "Free", "PRate", "SRate", "MRP", "Amount"});
    BulkInsert his(db, "tblStockHistory", {"StockHisId", "VchDate", "VchType", "RefId", "ItemID", "Batch", "Expiry",
                                           "QtyIN", "QtyOut", "PvalueIN", "PvalueOut", "FreeQtyIn", "FreeQtyOut",
                                           "blnNonSaleable"});
    qint64 vchId = db::toInt(db.scalar("SELECT COALESCE(MAX(VchID), 0) FROM tblStockJournal"));
    // generate() has already written ledger rows, so the numbering goes on from the highest ID,
    // for the journal as well as for the history.
    qint64 hisId = db::toInt(db.scalar("SELECT COALESCE(MAX(StockHisId), 0) FROM tblStockHistory"));
    const qint64 customer0 = GenSizes::kFirstCustomer;
    struct Kind { const char* name; int vouchers, maxLines; int way; };   // way: 1 in, -1 out, 0 either
    // The numbers of vouchers follow the number of items: 1000 items give 100 sales returns, 100
    // delivery notes, 50 receipt notes and 20 physical stock vouchers. Whole-number division
    // leaves a kind out when there are too few items.
    const Kind kinds[] = {{"Sales Return", s.items / 10, 3, 1}, {"Delivery Note", s.items / 10, 5, -1},
                          {"Receipt Note", s.items / 20, 4, 1}, {"Physical Stock", s.items / 50, 6, 0}};
    for (const Kind& k : kinds) {
        for (int v = 0; v < k.vouchers; ++v) {
            ++vchId;
            const QDate date = s.yearStart.addDays(rng.range(0, days - 1));
            // Physical stock has no party and gets NULL. Receipt notes name a supplier; sales
            // returns and delivery notes name a customer.
            const QVariant ledger = k.way == 0 ? QVariant()
                                    : QString(k.name) == "Receipt Note"
                                        ? QVariant(s.firstSupplier() + rng.skewed(s.suppliers))
                                        : QVariant(customer0 + rng.skewed(s.customers));
            const int lineCount = rng.range(1, k.maxLines);
            double amount = 0;
            for (int l = 1; l <= lineCount; ++l) {
                const Stocked& b = bs[size_t(rng.skewed(int(bs.size())))];
                // For physical stock each line draws its own direction, so one voucher can hold
                // both surpluses and shortages.
                const bool in = k.way > 0 || (k.way == 0 && rng.chance(0.5));
                // About one line in ten has one free unit; physical stock has none. The && leaves
                // the draw out for physical stock, so turning the two conditions round would shift
                // the random sequence.
                const double qty = rng.range(1, 5), free = k.way != 0 && rng.chance(0.1) ? 1.0 : 0.0;
                // The voucher's value leaves the free unit out, while the history row below counts
                // it in quantity and value. With 4 units, 1 free and a rate of 10, the detail
                // holds 40 and the history 5 units worth 50.
                const double value = money(qty * b.prate);
                amount += value;
                det.add({vchId, l, b.item, b.batch, b.expiry, in ? qty : 0.0, in ? 0.0 : qty, free, b.prate, b.srate,
                         b.mrp, value});
                // Older rows left the free quantities empty.
                const QVariant freeIn = rng.chance(0.3) ? QVariant() : QVariant(in ? free : 0.0);
                const QVariant freeOut = rng.chance(0.3) ? QVariant() : QVariant(in ? 0.0 : free);
                his.add({++hisId, date, k.name, vchId, b.item, b.batch, b.expiry, in ? qty + free : 0.0,
                         in ? 0.0 : qty + free, in ? money((qty + free) * b.prate) : 0.0,
                         in ? 0.0 : money((qty + free) * b.prate), freeIn, freeOut, 0});
            }
            // Added after the lines because the amount is their sum. The number takes the first
            // two letters of the kind and counts from 1 within it: SA/1, DE/1, RE/1, PH/1.
            head.add({vchId, QString("%1/%2").arg(QString(k.name).left(2).toUpper()).arg(v + 1), k.name, date, ledger,
                      money(amount), "Cash", emp0 + 1 + rng.range(0, 7)});
        }
    }
    // Opening stock in its other spelling, entered during the year.
    for (int k = 0; k < s.items / 500; ++k) {
        // One row for every 500 items, with 5 units of a batch drawn evenly instead of by how well
        // it sells.
        const Stocked& b = bs[size_t(rng.range(0, int(bs.size()) - 1))];
        his.add({++hisId, s.yearStart.addDays(rng.range(0, days - 1)), "OpeningStock", 1, b.item, b.batch, b.expiry,
                 5.0, 0.0, money(5 * b.prate), 0.0, 0.0, 0.0, 0});
    }
    head.finish();
    det.finish();
    his.finish();

    BulkInsert oh(db, "tblOrder", {"InvId", "InvNo", "AutoNumber", "InvDate", "VchType", "LedgerId", "Party",
                                   "BillAmount", "AdvanceAmt", "OrderExecDate", "BlnProcessed", "SalesManID"});
    BulkInsert ol(db, "tblOrderItem",
                  {"SlNo", "InvID", "ItemId", "Qty", "BalQty", "Rate", "Amount", "Conversion", "BlnProcessed"});
    // Orders written together with the sales bills already use the first IDs, so these follow the
    // highest one.
    qint64 invId = db::toInt(db.scalar("SELECT COALESCE(MAX(InvId), 0) FROM tblOrder"));
    // Numbers go on after the orders the bills were drawn on.
    const qint64 salesOrders0 = db::toInt(db.scalar("SELECT COUNT(*) FROM tblOrder WHERE VchType = 'SalesOrder'"));
    // 1000 items give 200 sales orders and 40 purchase orders. Sales orders go to customers at the
    // batch's srate, purchase orders to suppliers at its prate.
    for (const auto& [kind, count] : {std::pair{"SalesOrder", s.items / 5}, std::pair{"PurchaseOrder", s.items / 25}}) {
        const bool sale = QString(kind) == "SalesOrder";
        for (int o = 1; o <= count; ++o) {
            ++invId;
            const QDate date = s.yearStart.addDays(rng.range(0, days - 1));
            const qint64 party = sale ? customer0 + rng.skewed(s.customers) : s.firstSupplier() + rng.skewed(s.suppliers);
            const bool processed = rng.chance(0.6);
            const int lineCount = rng.range(1, 8);
            double total = 0;
            for (int l = 1; l <= lineCount; ++l) {
                const Stocked& b = bs[size_t(rng.skewed(int(bs.size())))];
                const double qty = rng.range(1, 40), rate = sale ? b.srate : b.prate;
                // A processed order has nothing left to deliver. In an open one each line keeps a
                // balance between 0 and its whole quantity, so partly delivered orders occur too.
                const double bal = processed ? 0.0 : double(rng.range(0, int(qty)));
                total += money(qty * rate);
                ol.add({l, invId, b.item, qty, bal, rate, money(qty * rate), 1.0, processed ? 1 : 0});
            }
            // If the bills were drawn on 40 sales orders, the next one here is SO41. generate()
            // writes no purchase orders, so these start at PO1.
            const qint64 number = sale ? salesOrders0 + o : o;
            // One order in five has an advance, a tenth of its total. The header comes after its
            // lines, as it stores their sum.
            oh.add({invId, QString("%1%2").arg(sale ? "SO" : "PO").arg(number), number, date, kind, party,
                    QString("PARTY %1").arg(party), money(total), rng.chance(0.2) ? money(total / 10) : 0.0,
                    date.addDays(rng.range(0, 10)), processed ? 1 : 0, emp0 + 1 + rng.range(0, 7)});
        }
    }
    oh.finish();
    ol.finish();
    // Each batch gets its receipts less its issues from the whole ledger, or 0 when it has no
    // rows. This replaces the quantities generate() stored, which count neither free goods nor
    // these vouchers. The history rows must all be written first, so it has to stay after
    // his.finish().
    db.exec("UPDATE tblStock SET Qty = COALESCE((SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h "
            "WHERE h.ItemID = tblStock.ItemID AND h.Batch = tblStock.Batch), 0)");
    t.commit();
    progress("stock vouchers and orders", clock);
}

} // namespace

GenSizes GenSizes::fromEnvironment() {
    GenSizes s;
    // A variable that is unset, not a whole number or negative leaves the default in place. Zero
    // is accepted here and raised below where the generator cannot work with it.
    auto read = [](const char* name, auto& field) {
        bool ok = false;
        const qint64 v = qEnvironmentVariable(name).toLongLong(&ok);
        // The unary plus makes an expression of the plain number type, so that decltype names a
        // type to convert to and not a reference. The same lambda can then serve fields of
        // different integer types.
        if (ok && v >= 0) field = decltype(+field)(v);
    };
    read("VARNOK_BENCH_ITEMS", s.items);
    read("VARNOK_BENCH_BATCHES", s.batches);
    read("VARNOK_BENCH_STOCK_ROWS", s.stockRows);
    read("VARNOK_BENCH_VOUCHER_ROWS", s.voucherRows);
    read("VARNOK_BENCH_CUSTOMERS", s.customers);
    read("VARNOK_BENCH_SUPPLIERS", s.suppliers);
    read("VARNOK_BENCH_BUSY_PARTY_POSTINGS", s.busyPartyPostings);
    read("VARNOK_BENCH_SEED", s.seed);
    // The generator needs these lower limits: an item to sell, a batch for each item, a supplier
    // to draw, and two customers because pickCustomer() draws from the customers after the first.
    // Sizes set up without this function have to keep to them as well.
    s.items = std::max(1, s.items);
    s.batches = std::max(s.items, s.batches);
    s.customers = std::max(2, s.customers);
    s.suppliers = std::max(1, s.suppliers);
    return s;
}

QString GenSizes::key() const {
    // Every size that shapes the data has to appear here, since benchDatabase() derives the
    // database's name from this text. A new field left out would make runs with different values
    // open the same database.
    return QStringLiteral("i%1_b%2_s%3_v%4_c%5_p%6_m%7_k%8_bp%9_x%10_%11")
        .arg(items).arg(batches).arg(stockRows).arg(voucherRows).arg(customers).arg(suppliers)
        .arg(manufacturers).arg(categories).arg(busyPartyPostings).arg(seed)
        .arg(yearStart.toString("yyyyMMdd"));
}

// Expects a company with its schema and seed rows but no trade: items, batches, bills and ledger
// rows are numbered from 1, so a second run on the same database would repeat their IDs. Each
// stage commits by itself, so an error in a later one leaves the earlier ones written;
// benchDatabase() therefore builds under another name.
GenResult generate(const db::Database& db, const GenSizes& s) {
    QElapsedTimer clock;
    clock.start();
    Rng rng(s.seed);
    GenResult result;
    const int days = int(s.yearStart.daysTo(s.yearEnd())) + 1;
    // Opening stock is dated the day before the year begins, so a report from the first day on
    // finds it as brought forward.
    const QDate openingDate = s.yearStart.addDays(-1);

    // ---- masters in memory
    std::vector<Item> items(s.items);
    for (Item& it : items) {
        // Drawing the logarithm evenly spreads prices by ratio: about 36 percent of the items fall
        // between 1.50 and 15, and as many between 15 and 150. An even draw of the price itself
        // would leave few cheap items.
        it.prate = money(std::exp(rng.uniform(std::log(1.5), std::log(900.0))));
        // The sale rate is 12 to 30 percent above the purchase rate and the MRP another 8 to 25
        // percent above that: a purchase rate of 100 gives a sale rate between 112 and 130.
        it.srate = money(it.prate * rng.uniform(1.12, 1.30));
        it.mrp = money(it.srate * rng.uniform(1.08, 1.25));
        // Repeats set the weights: three items in seven bear 12 percent, and one in seven bears no
        // tax.
        static const int gst[] = {5, 12, 12, 12, 18, 28, 0};
        it.gst = gst[rng.next() % 7];
    }
    // Every item has a batch; the rest go mostly to the items that sell more.
    std::vector<int> extra(s.items, 0);
    // Half of the additional batches are drawn towards the low item numbers and half evenly. With
    // 100 items and 250 batches there are 150 to hand out, so the total comes out exactly as
    // asked.
    for (int b = s.items; b < s.batches; ++b) ++extra[rng.chance(0.5) ? rng.skewed(s.items) : rng.range(0, s.items - 1)];
    std::vector<Batch> batches;
    batches.reserve(s.batches);
    for (int i = 0; i < s.items; ++i) {
        Item& it = items[i];
        // Taken before the item's batches are appended, so it is the position of the first of
        // them.
        it.firstBatch = int(batches.size());
        it.batchCount = 1 + extra[i];
        for (int k = 0; k < it.batchCount; ++k) {
            Batch b;
            b.item = i;
            const QDate e = s.yearStart.addMonths(rng.range(4, 40));
            // Moves the date to the last day of its month: a draw that lands in February gives the
            // 28th or the 29th.
            b.expiry = QDate(e.year(), e.month(), e.daysInMonth());
            // The spreads keep prate below ptr, ptr below srate and srate below mrp: prate is at
            // most srate / 1.12, ptr is 0.95 of srate, and mrp is at least 1.08 * 0.95 = 1.026
            // times srate.
            b.prate = money(it.prate * rng.uniform(0.92, 1.0));
            b.srate = it.srate;
            b.mrp = money(it.mrp * rng.uniform(0.95, 1.0));
            b.ptr = money(b.srate * 0.95);
            b.supplier = rng.range(0, s.suppliers - 1);
            batches.push_back(b);
        }
    }
    auto pickBatch = [&](int item) {
        const Item& it = items[item];
        // the newer batches of an item move more
        return it.firstBatch + it.batchCount - 1 - rng.skewed(it.batchCount);
    };

    // ---- bills: the stock-ledger rows after the opening stock are bill lines
    const qint64 openingRows = std::min<qint64>(s.stockRows, s.batches);
    // What the opening stock leaves of the requested rows is split one to four: 100000 rows with
    // 20000 batches leave 80000, of which 16000 are purchase lines and 64000 sales lines. With
    // fewer rows than batches there are no bills at all.
    const qint64 lineRows = s.stockRows - openingRows;
    const qint64 purchaseLines = lineRows / 5;
    const qint64 salesLines = lineRows - purchaseLines;
    std::vector<Line> lines;
    lines.reserve(size_t(lineRows));
    // About one sales bill in a hundred is cancelled: it comes on top of the
    // requested ledger rows, as it leaves none.
    auto makeBills = [&](qint64 total, int minLines, int maxLines, bool sale) {
        // Makes bills until the requested number of lines is used up, appending the lines to the
        // shared array. A bill has between minLines and maxLines lines, except the last live one,
        // which is cut to what is left: with 3 lines to go and 9 wanted it gets 3.
        std::vector<Bill> bills;
        qint64 left = total;
        while (left > 0) {
            const bool cancelled = sale && rng.chance(0.01);
            const int wanted = rng.range(minLines, maxLines);
            Bill b{0, int(lines.size()), int(cancelled ? wanted : std::min<qint64>(left, wanted)), cancelled};
            for (int k = 0; k < b.lineCount; ++k) {
                const int bi = pickBatch(rng.skewed(s.items));
                // Seven sales lines in ten are for 1 to 10 units, the others for 10 to 60.
                // Purchases come in tens, from 20 to 300.
                const float qty = sale ? float(rng.chance(0.7) ? rng.range(1, 10) : rng.range(10, 60))
                                       : float(rng.range(2, 30) * 10);
                // One line in ten may carry free goods, one unit for each full ten: 25 units bring
                // 2, while 7 bring none.
                const float free = rng.chance(0.1) ? std::floor(qty / 10) : 0.0f;
                lines.push_back({bi, qty, free});
                // The batch totals feed the opening stock below, so a cancelled bill, which moves
                // no stock, stays out of them.
                if (!cancelled) (sale ? batches[bi].qtyOut : batches[bi].qtyIn) += qty;
            }
            if (!cancelled) left -= b.lineCount;
            bills.push_back(b);
        }
        // Spreads the bills evenly over the year in rising order: with 730 bills and 365 days,
        // bills 2 and 3 both fall on day 1. The writing loops walk forward through the days and
        // would leave out a bill placed out of order.
        for (size_t k = 0; k < bills.size(); ++k) bills[k].day = int(k * days / bills.size());
        return bills;
    };
    const std::vector<Bill> purchases = makeBills(purchaseLines, 5, 25, false);
    const std::vector<Bill> sales = makeBills(salesLines, 1, 13, true);
    // Leaves each batch with at least 20 units at the end of the year, free goods aside. With 300
    // sold, 100 bought and a draw of 50 the opening is 250 and the year ends at 50; a batch that
    // was bought more than sold still opens with 20.
    for (Batch& b : batches)
        b.opening = std::max(20.0, b.qtyOut - b.qtyIn + rng.range(20, 200));
    result.salesBills = qint64(sales.size());
    for (const Bill& b : sales) result.cancelledSalesBills += b.cancelled;
    result.purchaseBills = qint64(purchases.size());

    // ---- postings: goods and tax of each bill, then receipts, payments, expenses
    // and bank deposits fill up to the requested number of rows
    // The figures of every bill (the party's GSTIN changes none of them: the
    // lines bear no flood cess, and a stored bill keeps its lines' rates).
    std::vector<LineFigures> lineFigures(lines.size());
    // Besides the totals it returns, this fills the shared line figures, each bill writing at the
    // positions of its own lines.
    auto billFigures = [&](const std::vector<Bill>& bills, bool sale) {
        std::vector<BillFigures> out;
        out.reserve(bills.size());
        for (const Bill& b : bills)
            out.push_back(sale ? salesFigures(lines, b, batches, items, QString(), s.yearStart.addDays(b.day),
                                              &lineFigures[size_t(b.firstLine)])
                               : purchaseFigures(lines, b, batches, items, &lineFigures[size_t(b.firstLine)]));
        return out;
    };
    const std::vector<BillFigures> salesBillFigures = billFigures(sales, true);
    const std::vector<BillFigures> purchaseBillFigures = billFigures(purchases, false);
    // What each bill posts: the goods (the bill amount less its taxes) and its taxes.
    auto postedAmounts = [](const std::vector<BillFigures>& figures) {
        std::vector<std::pair<double, double>> out;
        out.reserve(figures.size());
        // Goods are the remainder after tax, so the two postings add up to the bill's balance with
        // its rounding included: a balance of 112 with 12 tax posts 100 and 12.
        for (const BillFigures& f : figures) out.push_back({money(f.balance - f.tax), f.tax});
        return out;
    };
    const auto salesAmounts = postedAmounts(salesBillFigures);
    const auto purchaseAmounts = postedAmounts(purchaseBillFigures);
    progress("bill figures", clock);
    // Counts what postPair() will write for the bills, under the same conditions: cancelled bills
    // and amounts that are not above zero give nothing. A bill free of tax counts once. If the
    // conditions drift apart, the fill below misses the requested number of rows.
    qint64 billPostings = 0;
    for (size_t k = 0; k < salesAmounts.size(); ++k)
        if (!sales[k].cancelled) billPostings += (salesAmounts[k].first > 0) + (salesAmounts[k].second > 0);
    for (const auto& [goods, tax] : purchaseAmounts) billPostings += (goods > 0) + (tax > 0);
    // One posting makes two rows, a debit and a credit, so an odd number of requested rows loses
    // one.
    const qint64 postings = s.voucherRows / 2;
    const qint64 fill = std::max<qint64>(0, postings - billPostings);
    const qint64 receipts = fill * 45 / 100, payments = fill * 15 / 100, expenses = fill * 20 / 100;
    // Takes what the rounded-down shares leave over: a fill of 1001 gives 450 receipts, 150
    // payments and 200 expenses, and 201 deposits.
    const qint64 deposits = fill - receipts - payments - expenses;
    // An estimate of the postings that touch customers: seven sales in ten are on credit with
    // about two postings each, and every receipt has one. 10000 sales and 6000 receipts make
    // 20000, so 5000 wanted for the busy party give it a share of 0.25.
    const double customerPostings = 2.0 * 0.7 * double(sales.size()) + double(receipts);
    const double busyShare =
        customerPostings > 0 ? std::min(1.0, s.busyPartyPostings / customerPostings) : 0.0;
    auto pickCustomer = [&]() -> qint64 {
        if (rng.chance(busyShare)) return s.busyParty();
        // The first customer is left out of this draw, and skewed() needs at least one other,
        // hence the minimum of two customers.
        return GenSizes::kFirstCustomer + 1 + rng.skewed(s.customers - 1);
    };
    auto supplierLid = [&](int k) { return s.firstSupplier() + k; };
    // Every supplier is registered (his GSTIN kept in Fax, and on his bills).
    auto supplierGstin = [&](qint64 lid) { return QString("32AAS%1Z1").arg(base36(lid, 8)); };
    // The party of each bill: a cash sale books to CASH (ledger 3).
    std::vector<qint64> salesParty(sales.size()), purchaseSupplier(purchases.size());
    // The parties are settled here once, so that the postings and the stored bills name the same
    // ledger for a bill.
    for (qint64& party : salesParty) party = rng.chance(0.3) ? 3 : pickCustomer();
    for (qint64& sup : purchaseSupplier) sup = supplierLid(rng.skewed(s.suppliers));
    std::vector<QString> customerGstin(size_t(s.customers));
    progress("plan", clock);

    // ---- masters
    {
        db::Transaction t(db);
        IndexesOff off(db, {"tblItemMaster", "tblLedger", "tblManufacturers", "tblCategories"});
        // Seed rows (the category <NONE>) stay; generated ones follow them.
        const qint64 mnfBase = db::toInt(db.scalar("SELECT MAX(MnfID) FROM tblManufacturers"));
        const qint64 catBase = db::toInt(db.scalar("SELECT MAX(CategoryID) FROM tblCategories"));
        BulkInsert mnf(db, "tblManufacturers", {"MnfID", "MnfName", "MnfCode", "MobileNo"});
        QStringList mnfNames;
        // One record per name: a name drawn again takes its number.
        QSet<QString> usedNames;
        for (int m = 1; m <= s.manufacturers; ++m) {
            QString name = QString("%1 %2 LTD").arg(pick(rng, kStems)).arg(pick(rng, kPlaces));
            if (usedNames.contains(name)) name += QString(" %1").arg(m);
            usedNames.insert(name);
            mnfNames << name;
        }
        for (int m = 1; m <= s.manufacturers; ++m)
            mnf.add({mnfBase + m, mnfNames[m - 1],
                     QString("M%1").arg(m, 4, 10, QChar('0')), QString("98%1").arg(rng.range(10000000, 99999999))});
        mnf.finish();
        BulkInsert cat(db, "tblCategories", {"CategoryID", "Category", "HSNCODE", "CGSTTaxPer",
                                             "SGSTTaxPer", "IGSTTaxPer", "CessPer"});
        for (int c = 1; c <= s.categories; ++c)
            cat.add({catBase + c, QString("CATEGORY %1").arg(c), QString("3004%1").arg(c, 4, 10, QChar('0')), 6.0,
                     6.0, 12.0, 0.0});
        cat.finish();

        BulkInsert itm(db, "tblItemMaster",
                       {"ItemID", "ItemCode", "ItemName", "CategoryID", "Description", "Unit", "MRP",
                        "SRate", "PRate", "ROL", "Rack", "RateInclusive", "Manufacturer", "ActiveStatus",
                        "BlnMedicine", "HSNCODE", "CGSTTaxPer", "SGSTTaxPer", "IGSTTaxPer", "CessPer",
                        "FloodCessPer", "mnfID", "Conversion", "PTR", "LedgerID", "BlnTaxONMRP"});
        for (int i = 0; i < s.items; ++i) {
            const Item& it = items[i];
            const QString name = QString("%1%2 %3 %4")
                                     .arg(pick(rng, kStems), pick(rng, kEndings), pick(rng, kStrengths),
                                          pick(rng, kForms));
            // Four letters of the name and the item's number in base 36: the first item, if it is
            // an AMOXICILLIN, gets AMOX0001. The number keeps codes apart when names repeat.
            const QString code = name.left(4).remove(' ') + base36(i + 1, 4);
            // Both the manufacturer's ID and the name stored with the item come from this one
            // position, so they agree.
            const int mnf = rng.skewed(s.manufacturers);
            const qint64 mnfId = mnfBase + 1 + mnf;
            itm.add({i + 1, code, name, catBase + 1 + rng.range(0, s.categories - 1),
                     QString("%1 composition").arg(name.section(' ', 0, 0)), pick(rng, kUnits), it.mrp,
                     it.srate, it.prate, double(rng.range(0, 50)), QString("R%1").arg(rng.range(1, 60)), 0,
                     mnfNames[mnf], 1, 1, QString("3004%1").arg(rng.range(1000, 9999)),
                     it.gst / 2.0, it.gst / 2.0, double(it.gst), 0.0, 0.0, mnfId, 1.0, money(it.srate * 0.95),
                     101, 1});
        }
        itm.finish();

        BulkInsert led(db, "tblLedger",
                       {"LID", "LName", "LAliasName", "GroupName", "Type", "OpBalance", "AppearIn", "Address",
                        "CreditDays", "Phone", "Fax", "AccountGroupID", "ActiveLedger", "StateID"});
        for (int c = 0; c < s.customers; ++c) {
            const qint64 lid = GenSizes::kFirstCustomer + c;
            const QString name = QString("%1 %2 %3").arg(pick(rng, kStems), pick(rng, kPlaces), pick(rng, kTowns));
            const QString address = QString("%1, KERALA").arg(pick(rng, kTowns));
            const QString phone = QString("94%1").arg(rng.range(10000000, 99999999));
            // The GSTIN (kept in Fax) of a registered customer: six in ten.
            customerGstin[size_t(c)] = rng.chance(0.6) ? QString("32AAB%1Z1").arg(base36(lid, 8)) : QString();
            led.add({lid, name, QString("C%1").arg(lid), "CUSTOMER", "Dr", 0.0, "", address, "30", phone,
                     customerGstin[size_t(c)], 10, 1, 32});
        }
        for (int k = 0; k < s.suppliers; ++k)
            led.add({supplierLid(k), QString("%1 %2").arg(pick(rng, kStems), pick(rng, kPlaces)),
                     QString("S%1").arg(supplierLid(k)), "SUPPLIER", "Cr", 0.0, "", pick(rng, kTowns), "45",
                     QString("0484%1").arg(rng.range(100000, 999999)),
                     supplierGstin(supplierLid(k)), 11, 1, 32});
        led.finish();
        off.restore();
        t.commit();
    }
    progress("masters", clock);

    // ---- batches and the stock ledger
    {
        db::Transaction t(db);
        IndexesOff stockOff(db, {"tblStock"});
        BulkInsert stk(db, "tblStock",
                       {"StockId", "ItemID", "Batch", "Expiry", "Qty", "Prate", "SRate", "Mrp", "PTR",
                        "blnBanned", "MfgDate", "RateInclusive", "SupplierID", "SupplierName", "PurchInvNo",
                        "PurchDate", "LastPurchaseQty", "PurchasedQ"});
        for (size_t k = 0; k < batches.size(); ++k) {
            const Batch& b = batches[k];
            // The quantity leaves free goods out; addStockDocuments() later replaces it with the
            // ledger's balance. The StockId is the batch's position plus one, which the bill lines
            // point to.
            stk.add({qint64(k) + 1, b.item + 1, batchNo(int(k)), b.expiry, b.opening + b.qtyIn - b.qtyOut, b.prate,
                     b.srate, b.mrp, b.ptr, 0, firstOfMonth(b.expiry.addMonths(-24)), 0,
                     supplierLid(b.supplier), QString("SUPPLIER %1").arg(b.supplier + 1),
                     QString("PI%1").arg(k + 1), s.yearStart.toString("dd-MMM-yyyy"), b.opening, 0.0});
        }
        stk.finish();
        // The ledger's totals look their batch's rate up as rows come in.
        stockOff.restore();
        IndexesOff off(db, {"tblStockHistory"});

        const QStringList hisCols{"StockHisId", "VchDate", "VchType", "RefId", "AdnlRefID", "ItemID", "Batch",
                                  "Expiry", "QtyIN", "QtyOut", "PvalueIN", "PvalueOut", "SValueIN", "SValueOut",
                                  "MrpValueIN", "MrpValueOut", "FreeQtyIn", "FreeQtyOut", "blnNonSaleable",
                                  "SrateWOTax"};
        BulkInsert his(db, "tblStockHistory", hisCols);
        qint64 hid = 0;
        auto row = [&](const QDate& date, const char* kind, qint64 ref, int bi, double qty, double free, bool in) {
            const Batch& b = batches[bi];
            // The ledger moves free goods along with the others, and their purchase and MRP values
            // count them, while the sale value does not: 20 units and 2 free at a prate of 10 and
            // an srate of 12 give quantity 22, purchase value 220 and sale value 240.
            const double total = qty + free;
            his.add({++hid, date, kind, ref, "", b.item + 1, batchNo(bi), b.expiry, in ? total : 0.0,
                     in ? 0.0 : total, in ? money(total * b.prate) : 0.0, in ? 0.0 : money(total * b.prate),
                     in ? money(qty * b.srate) : 0.0, in ? 0.0 : money(qty * b.srate),
                     in ? money(total * b.mrp) : 0.0, in ? 0.0 : money(total * b.mrp), in ? free : 0.0,
                     in ? 0.0 : free, 0, b.srate});
        };
        for (qint64 k = 0; k < openingRows; ++k) row(openingDate, "Opening Stock", 1, int(k), batches[k].opening, 0, true);
        // Positions in the purchases and sales, which only move forward as the days pass. The
        // ledger's row numbers thus rise with the date, and each day's purchases come before its
        // sales.
        size_t p = 0, q = 0;
        for (int day = 0; day < days; ++day) {
            const QDate date = s.yearStart.addDays(day);
            for (; p < purchases.size() && purchases[p].day == day; ++p)
                for (int k = 0; k < purchases[p].lineCount; ++k) {
                    const Line& l = lines[purchases[p].firstLine + k];
                    row(date, "Purchase", qint64(p) + 1, l.batch, l.qty, l.free, true);
                }
            for (; q < sales.size() && sales[q].day == day; ++q)
                for (int k = 0; k < (sales[q].cancelled ? 0 : sales[q].lineCount); ++k) {
                    // A cancelled bill runs through no lines but is still counted, so RefId stays
                    // equal to the bill's number.
                    const Line& l = lines[sales[q].firstLine + k];
                    row(date, "Sales", qint64(q) + 1, l.batch, l.qty, l.free, false);
                }
        }
        // Counts the rows up to this stage; the vouchers that addStockDocuments() writes later are
        // not in it.
        result.stockRows = his.finish();
        progress("stock ledger rows", clock);
        off.restore();
        t.commit();
    }
    progress("stock ledger indexes", clock);

    // ---- postings
    {
        db::Transaction t(db);
        IndexesOff off(db, {"tblVoucher"});
        BulkInsert vch(db, "tblVoucher",
                       {"MainID", "TrID", "TrType", "TrDate", "DrLID", "CrLID", "Particulars", "Narration",
                        "AmountD", "AmountC", "UserNarration", "SortOrder", "SalesManID", "Optional", "RefNo",
                        "VchNo"});
        qint64 mainId = 0, left = postings;
        // TrID counts within each kind of transaction, while MainID counts over all of them.
        QHash<QString, qint64> trIds;
        auto postPair = [&](const QDate& date, const QString& kind, qint64 dr, qint64 cr, double amount,
                            qint64 ref, const QString& no) {
            // Stops once the requested number of postings is reached, even if bills are left over.
            // Amounts that are not above zero are passed over without using up a number.
            if (left <= 0 || amount <= 0) return;
            --left;
            const qint64 trId = ++trIds[kind];
            ++mainId;
            const QString refText = QString::number(ref);
            // The two rows mirror each other: they share MainID and TrID, and the second swaps the
            // ledgers and moves the amount to the credit side. A receipt of 500 in cash thus shows
            // 500 debit from ledger 3's side and 500 credit from the customer's.
            vch.add({mainId, trId, kind, date, dr, cr, refText, refText, amount, 0.0, "", 0, 1, 0, ref, no});
            vch.add({mainId, trId, kind, date, cr, dr, refText, refText, 0.0, amount, "", 0, 1, 0, ref, no});
        };
        size_t p = 0, q = 0;
        qint64 r = 0, y = 0, x = 0, c = 0;
        for (int day = 0; day < days; ++day) {
            const QDate date = s.yearStart.addDays(day);
            for (; p < purchases.size() && purchases[p].day == day; ++p) {
                const auto [goods, tax] = purchaseAmounts[p];
                const qint64 sup = purchaseSupplier[p];
                const QString no = QString("PB%1").arg(p + 1);
                // The supplier is credited twice, for the goods against ledger 2 and for the tax
                // against ledger 38. A sale below works the other way round: it debits the party
                // and credits ledgers 1 and 35.
                postPair(date, "Purchase", 2, sup, goods, qint64(p) + 1, no);
                postPair(date, "Purchase", 38, sup, tax, qint64(p) + 1, no);
            }
            for (; q < sales.size() && sales[q].day == day; ++q) {
                // Leaves the bill without postings, yet the loop still advances, so later bills
                // keep their numbers.
                if (sales[q].cancelled) continue;
                const auto [goods, tax] = salesAmounts[q];
                const qint64 party = salesParty[q];
                const QString no = QString("S%1").arg(q + 1);
                postPair(date, "Sales", party, 1, goods, qint64(q) + 1, no);
                postPair(date, "Sales", party, 35, tax, qint64(q) + 1, no);
            }
            // The day's target is a running total, so rounding does not add up and the last day
            // reaches the full number: 1000 receipts over 365 days give 2 on the first day and 3
            // on the second. Payments, expenses and deposits below follow the same scheme.
            for (const qint64 end = receipts * (day + 1) / days; r < end; ++r)
                postPair(date, "Receipt", rng.chance(0.6) ? 3 : 4, pickCustomer(),
                         money(std::exp(rng.uniform(std::log(100.0), std::log(20000.0)))), r + 1,
                         QString::number(r + 1));
            for (const qint64 end = payments * (day + 1) / days; y < end; ++y)
                postPair(date, "Payment", supplierLid(rng.skewed(s.suppliers)), 4,
                         money(std::exp(rng.uniform(std::log(1000.0), std::log(200000.0)))), y + 1,
                         QString::number(y + 1));
            for (const qint64 end = expenses * (day + 1) / days; x < end; ++x)
                postPair(date, "Journal", rng.chance(0.5) ? 23 : 41, 3,
                         money(std::exp(rng.uniform(std::log(50.0), std::log(5000.0)))), x + 1,
                         QString::number(x + 1));
            for (const qint64 end = deposits * (day + 1) / days; c < end; ++c)
                postPair(date, "Contra", 4, 3, money(std::exp(rng.uniform(std::log(5000.0), std::log(100000.0)))),
                         c + 1, QString::number(c + 1));
        }
        result.voucherRows = vch.finish();
        progress("posting rows", clock);
        off.restore();
        t.commit();
    }
    progress("posting indexes", clock);

    // ---- the bills themselves (headers and lines) for the bill and report windows
    {
        db::Transaction t(db);
        IndexesOff off(db, {"tblSales", "tblSalesItem", "tblPurchase", "tblPurchaseItem", "tblOrder", "tblOrderItem",
                             "tblOrderTaken"});
        auto partyName = [&](qint64 lid) {
            return lid == 3 ? QStringLiteral("CASH") : QStringLiteral("PARTY %1").arg(lid);
        };
        BulkInsert sh(db, "tblSales",
                      {"InvId", "InvNo", "AutoNum", "InvDate", "VchType", "MOP", "LedgerId", "Party", "Discount",
                       "TaxType", "TaxAmt", "Astamt", "GrossAmt", "BillAmt", "OtherExpense", "OrderInvNo",
                       "Cancelled", "SalesManID", "RoundOff", "taxable", "Nontaxable", "CGSTTotal", "SGSTTotal",
                       "IGSTTotal", "GSTType", "StateID", "PARTYGSTIN", "BillType", "PLID"});
        BulkInsert sl(db, "tblSalesItem",
                      {"slno", "InvID", "ItemId", "Qty", "Rate", "Batch", "expiry", "StockDet", "TaxPer",
                       "TaxAmount", "Amount", "Conversion", "MRP", "Prate", "RateInclusive", "PTR", "FREE",
                       "iTaxableAmt", "CGSTTaxPer", "CGSTTaxAmt", "SGSTTaxPer", "SGSTTaxAmt", "IGSTTaxPer",
                       "IGSTTaxAmt", "SRateTaxExclusive", "PLID"});
        // One live credit bill in twenty is drawn on a sales order of its party
        // taken a few days before: the order holds the bill's lines, all taken
        // (balance 0, processed), with the takes the bill recorded. Its own
        // random sequence, so that the rest stays as it was.
        Rng orderRng(s.seed ^ 0x2545f4914f6cdd1dULL);
        BulkInsert oh(db, "tblOrder", {"InvId", "InvNo", "AutoNumber", "InvDate", "VchType", "LedgerId", "Party",
                                       "BillAmount", "AdvanceAmt", "OrderExecDate", "BlnProcessed", "SalesManID"});
        BulkInsert ol(db, "tblOrderItem",
                      {"SlNo", "InvID", "ItemId", "Qty", "BalQty", "Rate", "Amount", "Conversion", "BlnProcessed"});
        BulkInsert ot(db, "tblOrderTaken", {"BillKind", "BillId", "OrderId", "SlNo", "ItemId", "Qty"});
        qint64 orderId = 0;
        for (size_t q = 0; q < sales.size(); ++q) {
            const Bill& b = sales[q];
            const qint64 party = salesParty[q];
            const QDate date = s.yearStart.addDays(b.day);
            // A walk-in (cash) bill is B2C; a credit bill to a registered customer B2B.
            const QString gstin = party == 3 ? QString() : customerGstin[size_t(party - GenSizes::kFirstCustomer)];
            QVariant order = 0;
            // The draw is made for live credit bills only, because && stops before it for the
            // others. OrderInvNo stays 0 on a bill without an order.
            if (party != 3 && !b.cancelled && orderRng.chance(0.05)) {
                order = ++orderId;
                // The order is dated up to a week before the bill but not before the year: a bill
                // on the fourth day with a draw of 7 is set to the first day.
                const QDate ordered = std::max(s.yearStart, date.addDays(-orderRng.range(0, 7)));
                for (int k = 0; k < b.lineCount; ++k) {
                    const Line& l = lines[b.firstLine + k];
                    const Batch& bt = batches[l.batch];
                    ol.add({k + 1, orderId, bt.item + 1, double(l.qty), 0.0, bt.srate, money(l.qty * bt.srate), 1.0,
                            1});
                    // Records that this bill took the line's whole quantity, which agrees with the
                    // balance of 0 and the processed mark in the order line.
                    ot.add({"Sales", qint64(q) + 1, orderId, k + 1, bt.item + 1, double(l.qty)});
                }
                // The order's amount is the bill's goods value without tax, and the order is due
                // on the day of the bill.
                oh.add({orderId, QString("SO%1").arg(orderId), orderId, ordered, "SalesOrder", party,
                        partyName(party), salesAmounts[q].first, 0.0, date, 1, 1});
            }
            const BillFigures& f = salesBillFigures[q];
            // The GSTR-1 section as the sales window gives it (the bill is within the state).
            const QString section = gst::gstr1Section(gstin, false, f.balance, date);
            // The bill's number and party match those in its postings. A cancelled bill keeps its
            // figures and lines and is told apart by the Cancelled column alone.
            sh.add({qint64(q) + 1, QString("S%1").arg(q + 1), qint64(q) + 1, date, "Sales",
                    party == 3 ? "Cash" : "Credit", party, partyName(party), 0.0, "GST", f.tax, f.tax, f.net,
                    f.balance, 0.0, order, b.cancelled ? 1 : 0, 1, f.roundOff, f.taxable, f.nonTaxable, f.cgst,
                    f.sgst, f.igst, section, kCompanyState, gstin, "Regular Sales", 0});
            for (int k = 0; k < b.lineCount; ++k) {
                const Line& l = lines[b.firstLine + k];
                const LineFigures& lf = lineFigures[size_t(b.firstLine + k)];
                const Batch& bt = batches[l.batch];
                const int gst = items[bt.item].gst;
                // StockDet names the batch's StockId and the quantity taken from it: 10 units of
                // the batch at position 6 read 7|10/. TaxPer holds the whole GST rate here, and
                // TaxAmount the sum of the three taxes.
                sl.add({k + 1, qint64(q) + 1, bt.item + 1, double(l.qty), bt.srate, batchNo(l.batch), bt.expiry,
                        QString("%1|%2/").arg(l.batch + 1).arg(double(l.qty)), double(gst),
                        lf.cgst + lf.sgst + lf.igst, lf.net, 1.0, bt.mrp, bt.prate, 0, bt.ptr, double(l.free),
                        lf.taxable, gst / 2.0, lf.cgst, gst / 2.0, lf.sgst, 0.0, lf.igst, lf.rateExcl, 0});
            }
        }
        oh.finish();
        ol.finish();
        ot.finish();
        result.billsFromOrders = orderId;
        sh.finish();
        sl.finish();

        BulkInsert ph(db, "tblPurchase",
                      {"InvId", "InvNo", "AutoNumber", "InvDate", "VchType", "MOP", "Party", "LedgerId", "Discount",
                       "OtherExpense", "TaxType", "Tax", "BillAmount", "RoundOff", "StockDate", "GSTType", "StateID",
                       "CGSTTotal", "SGSTTotal", "IGSTTotal", "Billtype", "VchNo", "Cancelled", "TaxForFree", "PARTYGSTIN"});
        BulkInsert pl(db, "tblPurchaseItem",
                      {"SlNo", "InvID", "ItemId", "Qty", "Free", "Batch", "Expiry", "Prate", "PTR", "Srate", "MRP",
                       "TaxPer", "TaxAmount", "Amount", "Conversion", "RateInclusive", "CGSTTaxPer", "CGSTTaxAmt",
                       "SGSTTaxPer", "SGSTTaxAmt", "IGSTTaxPer", "IGSTTaxAmt", "itaxableamt", "StockID"});
        for (size_t p = 0; p < purchases.size(); ++p) {
            const Bill& b = purchases[p];
            const BillFigures& f = purchaseBillFigures[p];
            const QDate date = s.yearStart.addDays(b.day);
            // InvNo is the supplier's own bill number, while VchNo, PB and a number, is the one
            // that the purchase postings carry.
            ph.add({qint64(p) + 1, QString("INV/%1").arg(p + 1), qint64(p) + 1, date, "Purchase", "Credit",
                    QString("SUPPLIER %1").arg(purchaseSupplier[p]), purchaseSupplier[p], 0.0, 0.0, "GST", f.tax,
                    f.balance, f.roundOff, date, "GSTR1 B2B", kCompanyState, f.cgst, f.sgst, f.igst,
                    "Regular Purchase", QString("PB%1").arg(p + 1), 0, 0, supplierGstin(purchaseSupplier[p])});
            for (int k = 0; k < b.lineCount; ++k) {
                const Line& l = lines[b.firstLine + k];
                const LineFigures& lf = lineFigures[size_t(b.firstLine + k)];
                const Batch& bt = batches[l.batch];
                const int gst = items[bt.item].gst;
                // TaxPer and TaxAmount hold the CGST, as the purchase window writes them.
                pl.add({k + 1, qint64(p) + 1, bt.item + 1, double(l.qty), double(l.free), batchNo(l.batch),
                        bt.expiry, bt.prate, bt.ptr, bt.srate, bt.mrp, gst / 2.0, lf.cgst, lf.net, 1.0, 0,
                        gst / 2.0, lf.cgst, gst / 2.0, lf.sgst, 0.0, lf.igst, lf.taxable, l.batch + 1});
            }
        }
        ph.finish();
        pl.finish();
        off.restore();
        t.commit();
    }
    progress("bills", clock);
    // Comes after the other stages because it reads the stored batches and goes on from the
    // highest voucher, history and order IDs.
    addStockDocuments(db, s, clock);
    // The planner statistics of a shop's company. A PostgreSQL server gathers
    // them by itself (autovacuum analyses a table once enough of it changed,
    // and marks the pages all-visible, so that index-only scans work); here
    // at once. The program gathers none of an SQLite company's tables (only
    // those of its own work tables, and of the batches a roll-over carries
    // into the next year's company): its year is planned without them.
    if (db.engine() == db::Engine::PostgreSQL) {
        // PostgreSQL refuses VACUUM inside a transaction, so this has to wait until the last stage
        // has committed.
        db.exec("VACUUM ANALYZE");
        progress("analyze", clock);
    }
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

// ---------------------------------------------------------------- cached databases

static std::optional<db::ServerConfig> pgConfig() {
    // The benchmarks' own variable comes first, and the tests' one is read only when it is unset
    // or blank.
    QString d = qEnvironmentVariable("VARNOK_BENCH_PG");
    if (d.trimmed().isEmpty()) d = qEnvironmentVariable("VARNOK_TEST_PG");
    if (d.trimmed().isEmpty()) return std::nullopt;
    db::ServerConfig c = db::ServerConfig::fromDescription(d);
    // A description that names an SQLite folder counts as no server, so the PostgreSQL benchmarks
    // are skipped.
    if (c.isSqlite()) return std::nullopt;
    return c;
}

bool havePgServer() { return pgConfig().has_value(); }

static std::vector<std::function<void()>>& exitWork() {
    // Made at the first call, so that work can be registered at any time, also while static
    // objects are being set up.
    static std::vector<std::function<void()>> work;
    return work;
}

void atBenchExit(std::function<void()> release) { exitWork().push_back(std::move(release)); }

void runBenchExit() {
    auto& work = exitWork();
    // Runs the newest entry first, as destructors would, so that something built later is released
    // before what it may rest on. A release must not call atBenchExit(), because growing the list
    // would invalidate the iterator.
    for (auto it = work.rbegin(); it != work.rend(); ++it) (*it)();
    work.clear();
}

db::Database benchDatabase(db::Engine engine, const GenSizes& sizes) {
    db::ServerConfig cfg;
    if (engine == db::Engine::PostgreSQL) {
        const auto pg = pgConfig();
        if (!pg) throw db::DbError("No PostgreSQL server: set VARNOK_BENCH_PG or VARNOK_TEST_PG.");
        cfg = *pg;
    } else {
        QString folder = qEnvironmentVariable("VARNOK_BENCH_DIR");
        if (folder.isEmpty()) folder = QDir(QDir::tempPath()).filePath("varnok-bench");
        QDir().mkpath(folder);
        cfg = db::ServerConfig::sqlite(folder);
    }
    // The generator's own revision: a change in what it writes makes a new database.
    const QString revision = QStringLiteral("|gen5");
    // The name follows from the sizes, the generator's revision and the schema, so a change in one
    // of them leads to a database of its own and leaves the old one in place. Twelve hex digits
    // keep the name short.
    const QByteArray h = QCryptographicHash::hash((sizes.key() + revision + schema::fingerprint()).toUtf8(),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(12);
    const QString name = "vkbench_" + QString::fromLatin1(h);
    db::DatabaseServer server(cfg);
    if (!server.exists(name)) {
        // The data is built under a working name and takes the final one when it is complete. A
        // run that breaks off leaves no database under the final name, and the next run drops the
        // leftover and starts again.
        const QString building = name + "_b";
        server.drop(building);
        server.create(building);
        {
            db::Database d = server.open(building);
            {
                db::Transaction t(d);
                schema::buildCompanySchema(d);
                // The schema is committed first, since generate() opens transactions of its own.
                t.commit();
            }
            std::fprintf(stderr, "Generating benchmark database %s (%s) ...\n", qPrintable(name),
                         engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
            const GenResult r = generate(d, sizes);
            std::fprintf(stderr, "  %lld sales bills (%lld cancelled, %lld drawn on orders), %lld purchase bills, "
                                 "%lld stock-ledger rows, %lld posting rows in %.1f s\n",
                         r.salesBills, r.cancelledSalesBills, r.billsFromOrders, r.purchaseBills, r.stockRows,
                         r.voucherRows, r.seconds);
            // The connection is closed and its scope ends before replace() works on the database.
            d.close();
        }
        server.replace(name, building);
    }
    return server.open(name);
}

} // namespace bench
