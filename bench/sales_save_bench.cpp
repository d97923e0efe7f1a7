// Sales bill save on a generated year of a wholesaler (DataGenerator):
//   SalesSaveNew100   a new 100-line GST credit bill saved (SalesBillSave::save:
//                     bill rows, stock going out and postings in one transaction)
//   SalesOpen1000     a stored 1,000-line bill opened (header, lines, arithmetic);
//                     _floor: the bill's header row and its lines with each item's
//                     code and name (and maker's code) read by two plain statements
//   SalesOpen1000Window  the same bill opened in the sales window as the user
//                     waits for it, the window painted; _floor: the same two
//                     plain statements and the lines shown in a plain table
//                     view of the window's size, painted
//   SalesResave1000   the opened 1,000-line bill saved again (reversal and writing)
//   SalesWindowSave100  the sales window's Save [F5] of a 100-line cash bill of
//                     the walk-in customer, as the user presses it: the checks,
//                     the save and the window made ready for the next bill; with
//                     the setting Order off and on (the open orders of the year),
//                     and with each bill on batches of its own (orders off);
//                     _own_batches_floor: the same bills written by plain SQL in
//                     one transaction (the highest ids read once, one statement
//                     each for the header, the 100 lines, the batches' stock, the
//                     100 stock-ledger rows and the postings), no locks, no checks
// Every bill made is removed afterwards and the batch rows put back.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesLines.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "sales/frmOlvoSales.h"
#include "core/ui/GridEditController.h"
#include <QAbstractTableModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mdlMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

namespace {

const bench::OpenedDb* salesBench(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter console;
    ui::setPrompter(&console);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    gLogin().gAdoConnection = o->db;
    gLogin().gAccessLevel.clear();
    gLogin().gAppDate = o->sizes.yearEnd();
    gSettings().gStateCode = 32;
    return o;
}

// Highest ids before a benchmark; everything above them goes afterwards, and
// the batch rows the bills lowered are put back.
struct Marks {
    qint64 inv, stockHis, mainId;
    std::vector<std::pair<qint64, QVariant>> batchQty;
    static Marks read(const db::Database& db, const std::vector<qint64>& stockIds)
    {
        Marks m{db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales")),
                db::toInt(db.scalar("SELECT MAX(StockHisId) FROM tblStockHistory")),
                db::toInt(db.scalar("SELECT MAX(MainID) FROM tblVoucher")), {}};
        for (qint64 id : stockIds)
            m.batchQty.push_back({id, db.scalar("SELECT Qty FROM tblStock WHERE StockId = ?", {id})});
        return m;
    }
    void restore(const db::Database& db) const
    {
        db::Transaction t(db);
        db.exec("DELETE FROM tblSalesItem WHERE InvID > ?", {inv});
        db.exec("DELETE FROM tblSales WHERE InvId > ?", {inv});
        db.exec("DELETE FROM tblStockHistory WHERE StockHisId > ?", {stockHis});
        db.exec("DELETE FROM tblVoucher WHERE MainID > ?", {mainId});
        db.exec("DELETE FROM tbluserLogs WHERE Action LIKE '% with VoucherNo : BENCH%'");
        for (const auto& [id, qty] : batchQty) db.exec("UPDATE tblStock SET Qty = ? WHERE StockId = ?", {qty, id});
        t.commit();
        if (db.engine() == db::Engine::PostgreSQL) db.exec("VACUUM tblSales, tblSalesItem, tblStockHistory, tblVoucher, tblStock");
    }
};

// `lines` lines on batches of random items, with GST, as the window hands them over.
std::vector<qint64> fillBill(const db::Database& db, sales::LineTable& t, int lines, quint64 seed)
{
    using namespace sales;
    const qint64 maxId = db::toInt(db.scalar("SELECT MAX(StockId) FROM tblStock"));
    std::mt19937_64 rng(seed);
    std::vector<qint64> ids;
    while (int(ids.size()) < lines) {
        const qint64 id = qint64(rng() % quint64(maxId)) + 1;
        const auto rs = db.rows("SELECT ItemID, Batch, Prate, SRate, Mrp, Expiry FROM tblStock WHERE StockId = ?", {id});
        if (rs.empty() || db::toText(rs.front()[1]).trimmed().isEmpty()) continue;
        const db::Row& b = rs.front();
        const int r = t.rowCount() - 1;
        t.setItemId(r, db::toInt(b[0]));
        t.setCell(r, ColSlNo, QString::number(r));
        t.setCell(r, ColItemCode, QString("I%1").arg(db::toInt(b[0])));
        t.setCell(r, ColBatch, db::toText(b[1]));
        t.setCell(r, ColExpiry, gridDate(db::toDate(b[5])));
        t.setCell(r, ColQty, QString::number(1 + r % 4));
        t.setCell(r, ColFree, r % 7 == 0 ? "1" : "");
        t.setCell(r, ColRate, QString::number(std::max(1.0, db::toDouble(b[3])), 'f', 2));
        t.setCell(r, ColMrp, QString::number(std::max(1.0, db::toDouble(b[4])), 'f', 2));
        t.setCell(r, ColPRate, QString::number(db::toDouble(b[2]), 'f', 2));
        t.setCell(r, ColQoh, "100000");
        t.setCell(r, ColCgstPer, r % 3 ? "6" : "2.5");
        t.setCell(r, ColSgstPer, r % 3 ? "6" : "2.5");
        t.setCell(r, ColRateIncl, "No");
        t.addRow();
        ids.push_back(id);
    }
    return ids;
}

sales::SalesBillHeader billHeader(const bench::GenSizes& sizes)
{
    sales::SalesBillHeader h;
    h.vchType = "Sales";
    h.mop = 1;
    h.partyId = sizes.busyParty() + 1;
    h.party = "BENCH PARTY";
    h.vchNo = "BENCH";
    h.prefix = "BENCH";
    h.billDate = sizes.yearEnd();
    h.stateId = 32;
    h.salesManId = 1;
    h.roundOff = 0;
    return h;
}

sales::CalcSettings calcSettings()
{
    sales::CalcSettings c;
    c.companyStateCode = 32;
    c.roundOffMode = 0;
    return c;
}

void BM_SalesSaveNew100(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    sales::MemoryLineTable lines(1);
    const auto ids = fillBill(db, lines, 100, 14);
    const Marks marks = Marks::read(db, ids);
    sales::SalesBillHeader h0 = billHeader(b->sizes);
    sales::recalcBill(h0, lines, calcSettings());
    for (auto _ : state) {
        sales::SalesBillHeader h = h0;
        sales::MemoryLineTable t = lines;
        sales::SalesBillSave s(db, h, t, calcSettings());
        QElapsedTimer clock;
        clock.start();
        const bool ok = s.save();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    marks.restore(db);
}

// One stored 1,000-line bill for the open and re-save benchmarks.
qint64 storedBill(const bench::OpenedDb* b, sales::MemoryLineTable& lines)
{
    sales::SalesBillHeader h = billHeader(b->sizes);
    sales::recalcBill(h, lines, calcSettings());
    sales::SalesBillSave s(b->db, h, lines, calcSettings());
    return s.save() ? h.invId : 0;
}

void BM_SalesOpen1000(benchmark::State& state, db::Engine engine, bool floor = false)
{
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    sales::MemoryLineTable lines(1);
    const auto ids = fillBill(b->db, lines, 1000, 15);
    const Marks marks = Marks::read(b->db, ids);
    const qint64 id = storedBill(b, lines);
    if (!id) state.SkipWithError("the stored bill was not saved");
    for (auto _ : state) {
        if (!id) break;
        QElapsedTimer clock;
        if (floor) {
            clock.start();
            const auto header = b->db.rows("SELECT * FROM tblSales WHERE InvId = ?", {id});
            const auto rows = b->db.rows(
                "SELECT i.ItemCode, i.ItemName, m.MnfCode, si.* FROM tblSalesItem si "
                "LEFT JOIN tblItemMaster i ON i.ItemID = si.ItemId LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID "
                "WHERE si.InvID = ? ORDER BY si.slno",
                {id});
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            if (header.size() != 1 || rows.size() != 1000) state.SkipWithError("the bill was not read whole");
            benchmark::DoNotOptimize(rows);
            continue;
        }
        sales::MemoryLineTable t(1);
        clock.start();
        const sales::LoadedBill bill = sales::loadBill(b->db, "Sales", id, t, calcSettings());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (t.rowCount() != 1002) state.SkipWithError("the bill did not load whole");
        benchmark::DoNotOptimize(bill.h.balance);
    }
    marks.restore(b->db);
}

// The rows read for a bill, shown as text: what a plain grid needs at its least
// (a cell's text made only when the view paints it).
class RowsModel : public QAbstractTableModel {
public:
    void setRows(std::vector<db::Row> rows, int columns) {
        beginResetModel();
        m_rows = std::move(rows);
        m_columns = columns;
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return m_columns; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const QVariant& v = m_rows[size_t(i.row())][i.column()];
        return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
    }

private:
    std::vector<db::Row> m_rows;
    int m_columns = 0;
};

// The stored 1,000-line bill opened in the sales window as the user waits for
// it: the window open on a new bill, the bill chosen (LoadWindow in edit mode),
// the window painted with its lines; paint_ms: the painting alone. _floor: the
// bill's header row and its lines with each item's code and name and the
// maker's code read by two plain statements, the lines shown in a plain table
// view of the window's size (the cells' texts made as they are painted), painted.
void BM_SalesOpen1000Window(benchmark::State& state, db::Engine engine, bool floor)
{
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    gLogin().gApp = "varnok_bench";
    gLogin().gBlnAdmin = true;
    sales::MemoryLineTable lines(1);
    const auto ids = fillBill(b->db, lines, 1000, 15);
    const Marks marks = Marks::read(b->db, ids);
    const qint64 id = storedBill(b, lines);
    if (!id) state.SkipWithError("the stored bill was not saved");
    double paint = 0;
    int shownColumns = 0;
    if (floor) {
        // The columns the window's grid shows for a line, from the rows read.
        const QString columns = "si.slno, i.ItemCode, i.ItemName, m.MnfCode, si.Batch, si.expiry, si.Qty, si.FREE, "
                                "si.Rate, si.MRP, si.DiscPer, si.Discount, si.iTaxableAmt, si.CGSTTaxPer, "
                                "si.CGSTTaxAmt, si.SGSTTaxPer, si.SGSTTaxAmt, si.IGSTTaxPer, si.IGSTTaxAmt, si.Amount";
        shownColumns = int(columns.count(',')) + 1;
        QWidget window;
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QTableView;
        layout->addWidget(view);
        RowsModel model;
        view->setModel(&model);
        window.show();
        QApplication::processEvents();
        for (auto _ : state) {
            if (!id) break;
            model.setRows({}, 0);
            window.repaint();
            QElapsedTimer clock;
            clock.start();
            const auto header = b->db.rows("SELECT * FROM tblSales WHERE InvId = ?", {id});
            auto rows = b->db.rows("SELECT " + columns + " FROM tblSalesItem si "
                                   "LEFT JOIN tblItemMaster i ON i.ItemID = si.ItemId "
                                   "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE si.InvID = ? ORDER BY si.slno",
                                   {id});
            const qint64 read = clock.nsecsElapsed();
            const size_t count = rows.size();
            model.setRows(std::move(rows), shownColumns);
            window.repaint();
            QApplication::processEvents();
            const qint64 all = clock.nsecsElapsed();
            state.SetIterationTime(double(all) / 1e9);
            paint += double(all - read) / 1e6;
            if (header.size() != 1 || count != 1000) state.SkipWithError("the bill was not read whole");
        }
    } else {
        auto* w = new sales::frmOlvoSales;
        w->resize(1280, 800);
        w->LoadWindow("Sales", false, 0, "", false);
        w->show();
        QApplication::processEvents();
        for (int c = 0; c < w->msg->columnCount(); ++c)
            shownColumns += w->msg->isColumnHidden(c) || w->msg->columnWidth(c) == 0 ? 0 : 1;
        for (auto _ : state) {
            if (!id) break;
            w->LoadWindow("Sales", false, 0, "", false);   // a new bill, as before the user chooses one
            w->repaint();
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            w->LoadWindow("Sales", true, id, "", false);
            const qint64 loaded = clock.nsecsElapsed();
            w->repaint();
            QApplication::processEvents();
            const qint64 all = clock.nsecsElapsed();
            state.SetIterationTime(double(all) / 1e9);
            paint += double(all - loaded) / 1e6;
            if (w->lines().rowCount() != 1002) {
                state.SkipWithError("the bill did not load whole");
                break;
            }
        }
        w->setProperty("closeConfirmed", true);
        delete w;
    }
    state.counters["paint_ms"] = benchmark::Counter(paint, benchmark::Counter::kAvgIterations);
    state.counters["columns"] = shownColumns;
    marks.restore(b->db);
}

void BM_SalesResave1000(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    sales::MemoryLineTable lines(1);
    const auto ids = fillBill(b->db, lines, 1000, 16);
    const Marks marks = Marks::read(b->db, ids);
    const qint64 id = storedBill(b, lines);
    if (!id) state.SkipWithError("the stored bill was not saved");
    for (auto _ : state) {
        if (!id) break;
        sales::MemoryLineTable t(1);
        sales::LoadedBill bill = sales::loadBill(b->db, "Sales", id, t, calcSettings());
        bill.h.prefix = "BENCH";
        sales::SalesBillSave s(b->db, bill.h, t, calcSettings());
        QElapsedTimer clock;
        clock.start();
        const bool ok = s.save();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("the re-save failed");
            break;
        }
    }
    marks.restore(b->db);
}

// `count` 100-line bills as the window's lines hold them before the Save key
// (each bill on batches of its own), and the marks to put the database back.
Marks windowBills(const db::Database& db, int count, std::vector<sales::MemoryLineTable>& bills)
{
    bills.assign(size_t(count), sales::MemoryLineTable(1));
    std::vector<qint64> ids;
    for (int n = 0; n < count; ++n) {
        sales::MemoryLineTable& bill = bills[size_t(n)];
        const auto own = fillBill(db, bill, 100, 17 + quint64(n) * 7919);
        ids.insert(ids.end(), own.begin(), own.end());
        // As the item picker fills a line: the item's own code and name, and a
        // rate whose price with tax stays within the MRP.
        for (int r = 1; r < bill.rowCount() - 1; ++r) {
            const auto item = db.rows("SELECT ItemCode, ItemName FROM tblItemMaster WHERE ItemID = ?", {bill.itemId(r)});
            if (!item.empty()) {
                bill.setCell(r, sales::ColItemCode, db::toText(item.front()[0]));
                bill.setCell(r, sales::ColItemName, db::toText(item.front()[1]));
            }
            bill.setCell(r, sales::ColRate, QString::number(std::max(0.01, bill.value(r, sales::ColMrp) / 1.2), 'f', 2));
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return Marks::read(db, ids);
}

// Columns and their values of rows to insert; the statement names them once.
struct RowsToInsert {
    QStringList columns;
    std::vector<db::Params> rows;
    // Starts a row (the columns named by the first row).
    void next() { rows.emplace_back(); }
    void set(const QString& column, const QVariant& v)
    {
        if (rows.size() == 1) columns << column;
        rows.back() << v;
    }
    // The insert of every row, each led by the values of `lead` (ids given
    // when the rows are written): `leadValues(row)` gives them.
    template <typename Lead>
    void insert(const db::Database& db, const QString& table, const QStringList& lead, Lead leadValues) const
    {
        const QString row = "(" + QStringList(lead.size() + columns.size(), "?").join(", ") + ")";
        db::Params p;
        for (const db::Params& r : rows) p << leadValues() << r;
        db.exec("INSERT INTO " + table + " (" + (lead + columns).join(", ") + ") VALUES " +
                    QStringList(qsizetype(rows.size()), row).join(", "),
                p);
    }
};

// What a new cash bill of the walk-in customer writes, worked out before the
// save: its header and line rows, the stock going out of each batch (summed
// by batch), its stock-ledger rows and its postings (the ids are set when it
// is written).
struct FloorBill {
    RowsToInsert header, lines, history;
    db::Params stockChanges;   // item, batch, quantity out, purchase rate; per batch
    int batches = 0;
    struct Posting {
        qint64 dr, cr;
        double amount;
    };
    std::vector<Posting> postings;
    sales::SalesBillHeader h;
};

FloorBill floorBill(const sales::MemoryLineTable& grid, const bench::GenSizes& sizes)
{
    using namespace sales;
    FloorBill f;
    SalesBillHeader& h = f.h;
    h.vchType = "Sales";
    h.mop = 0;
    h.partyId = 100;
    h.party = "CASH";
    h.vchNo = h.prefix = "BENCH";
    h.billDate = sizes.yearEnd();
    h.stateId = 32;
    h.salesManId = 1;
    MemoryLineTable t = grid;
    recalcBill(h, t, calcSettings());
    const SalesLines lines = readLines(t);
    f.header.next();
    for (const auto& [column, v] : std::initializer_list<std::pair<QString, QVariant>>{
             {"InvNo", h.vchNo}, {"AutoNum", 0}, {"InvDate", h.billDate}, {"VchType", h.vchType},
             {"MOP", h.mopText()}, {"LedgerId", h.partyId}, {"Party", h.party},
             {"TaxType", taxModeText(h.taxMode).trimmed()}, {"TaxAmt", h.taxAmount}, {"GrossAmt", h.netAmt},
             {"BillAmt", h.balance}, {"SalesManID", h.salesManId}, {"RoundOff", h.roundOff}, {"taxable", h.taxable},
             {"Nontaxable", h.nonTaxable}, {"blnPetty", 1}, {"Cancelled", 0}, {"StateID", h.stateId},
             {"CGSTTotal", h.cgstTot}, {"SGSTTotal", h.sgstTot}, {"IGSTTotal", h.igstTot}, {"GSTType", h.gstType},
             {"BillType", h.billType}})
        f.header.set(column, v);
    std::map<std::pair<qint64, QString>, std::pair<double, double>> outOfBatch;
    for (int r = 1; r <= lines.billed(); ++r) {
        const SalesLine& l = lines.row(r);
        const double qty = l[ColQty], free = l[ColFree];
        f.lines.next();
        for (const auto& [column, v] : std::initializer_list<std::pair<QString, QVariant>>{
                 {"slno", r}, {"ItemId", l.itemId}, {"Qty", qty}, {"Rate", l[ColRate]}, {"Batch", l.batch},
                 {"expiry", l.expiry}, {"TaxPer", l[ColCgstPer] + l[ColSgstPer] + l[ColIgstPer]},
                 {"TaxAmount", l[ColCgstAmt] + l[ColSgstAmt] + l[ColIgstAmt]}, {"Amount", l[ColNet]},
                 {"MRP", l[ColMrp]}, {"Prate", l[ColPRate]}, {"FREE", free}, {"iTaxableAmt", l[ColTaxable]},
                 {"DiscPer", l[ColDiscPer]}, {"Discount", l[ColDiscAmt]}, {"CGSTTaxPer", l[ColCgstPer]},
                 {"CGSTTaxAmt", l[ColCgstAmt]}, {"SGSTTaxPer", l[ColSgstPer]}, {"SGSTTaxAmt", l[ColSgstAmt]},
                 {"IGSTTaxPer", l[ColIgstPer]}, {"IGSTTaxAmt", l[ColIgstAmt]}})
            f.lines.set(column, v);
        auto& out = outOfBatch[{l.itemId, l.batch}];
        out.first += qty + free;
        out.second = l[ColPRate];
        const double total = qty + free, srate = qty > 0 ? l[ColNet] / qty : 0;
        f.history.next();
        for (const auto& [column, v] : std::initializer_list<std::pair<QString, QVariant>>{
                 {"VchDate", h.billDate}, {"VchType", h.vchType}, {"ItemID", l.itemId}, {"Batch", l.batch},
                 {"Expiry", l.expiry}, {"QtyIN", 0.0}, {"QtyOut", total}, {"PvalueOut", total * l[ColPRate]},
                 {"SValueOut", qty * srate}, {"MrpValueOut", total * l[ColMrp]}, {"FreeQtyOut", free},
                 {"blnNonSaleable", 0}, {"SrateWOTax", l[ColRate]}})
            f.history.set(column, v);
    }
    for (const auto& [batch, out] : outOfBatch) f.stockChanges << batch.first << batch.second << out.first << out.second;
    f.batches = int(outOfBatch.size());
    const double tax = h.taxAmount;
    f.postings = {{3, 1, h.balance - tax}, {3, 35, tax}};
    return f;
}

// Writes the bill in one transaction: the highest ids read once, then one
// statement each for the header, the lines, the batches' stock, the stock
// ledger and the postings. Statements are prepared once per text.
void writeFloorBill(const db::Database& db, FloorBill& f)
{
    const db::Dialect& d = db.dialect();
    db::Transaction t(db);
    const db::Row ids = db.rows("SELECT (SELECT MAX(InvId) FROM tblSales), (SELECT MAX(StockHisId) FROM "
                                "tblStockHistory), (SELECT MAX(MainID) FROM tblVoucher), (SELECT MAX(TrID) FROM "
                                "tblVoucher WHERE TrType = ?)",
                                {f.h.vchType}).at(0);
    const qint64 invId = db::toInt(ids[0]) + 1;
    qint64 hisId = db::toInt(ids[1]), mainId = db::toInt(ids[2]), trId = db::toInt(ids[3]);
    f.header.insert(db, "tblSales", {"InvId"}, [&] { return db::Params{invId}; });
    f.lines.insert(db, "tblSalesItem", {"InvID"}, [&] { return db::Params{invId}; });
    const QString batchType = d.type("TEXT").section(" COLLATE", 0, 0);
    const QString change = "(CAST(? AS BIGINT), CAST(? AS " + batchType + "), " + d.castReal("?") + ", " +
                           d.castReal("?") + ")";
    if (db.execAffected("WITH v(item, batch, qty, prate) AS (VALUES " + QStringList(f.batches, change).join(", ") +
                            ") UPDATE tblStock SET Qty = COALESCE(tblStock.Qty, 0) - v.qty, Prate = v.prate, "
                            "LastPurchaseQty = v.qty FROM v WHERE tblStock.ItemID = v.item AND tblStock.Batch = v.batch",
                        f.stockChanges) != f.batches)
        throw db::DbError("a batch of the bill has no stock row");
    f.history.insert(db, "tblStockHistory", {"StockHisId", "RefId"}, [&] { return db::Params{++hisId, invId}; });
    db::Params postings;
    for (const FloorBill::Posting& p : f.postings) {
        ++mainId;
        ++trId;
        for (const auto& [dr, cr, debit, credit] :
             {std::tuple{p.dr, p.cr, p.amount, 0.0}, std::tuple{p.cr, p.dr, 0.0, p.amount}})
            postings << mainId << trId << f.h.vchType << f.h.billDate << dr << cr << QString::number(invId)
                     << f.h.narration << debit << credit << QString() << 0 << f.h.salesManId << 0 << invId
                     << f.h.vchNo;
    }
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, "
            "AmountC, UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo) VALUES " +
                QStringList(qsizetype(f.postings.size() * 2), "(" + QStringList(16, "?").join(", ") + ")").join(", "),
            postings);
    t.commit();
}

// The floor of the window's Save key on bills of their own batches: each
// bill written by writeFloorBill, the figures worked out beforehand.
void BM_SalesSaveFloor(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    std::vector<sales::MemoryLineTable> grids;
    const Marks marks = windowBills(db, int(state.max_iterations), grids);
    std::vector<FloorBill> bills;
    for (const auto& g : grids) bills.push_back(floorBill(g, b->sizes));
    size_t n = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        FloorBill& f = bills[n++ % bills.size()];
        db::resetStatementCounts(db);
        QElapsedTimer clock;
        clock.start();
        try {
            writeFloorBill(db, f);
        } catch (const db::DbError& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        statements += db::statementCounts(db).total();
    }
    state.counters["statements"] = benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    marks.restore(db);
}

// `ownBatches`: every bill is on batches of its own, as on a shop's day, instead
// of the same bill on the same batches again and again.
void BM_SalesWindowSave100(benchmark::State& state, db::Engine engine, bool ordersOn, bool ownBatches = false,
                           bool floor = false)
{
    if (floor) return BM_SalesSaveFloor(state, engine);
    const bench::OpenedDb* b = salesBench(state, engine);
    if (!b) return;
    // Every message shows on the console (a refusal stops the run); the
    // printing question is answered No.
    struct SavePrompter : bench::ConsolePrompter {
        int ask(const ui::PromptRequest& req) override
        {
            if (req.text.startsWith("Do you want to Print")) return ui::No;
            return bench::ConsolePrompter::ask(req);
        }
    };
    static SavePrompter console;
    ui::setPrompter(&console);
    const db::Database& db = b->db;
    gLogin().gApp = "varnok_bench";
    gLogin().gBlnAdmin = true;
    const QString orderSetting = mdlMain::AppSetting("Order", false, "0");
    mdlMain::AppSetting("Order", true, ordersOn ? "1" : "0");
    const qint64 openOrders = db::toInt(db.scalar(
        "SELECT COUNT(*) FROM tblOrder o WHERE o.VchType = 'SalesOrder' AND EXISTS (SELECT 1 FROM tblOrderItem oi "
        "WHERE oi.InvID = o.InvId AND oi.BalQty > 0)"));
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    const int billCount = ownBatches ? int(state.max_iterations) : 1;
    std::vector<sales::MemoryLineTable> bills;
    const Marks marks = windowBills(db, billCount, bills);

    auto* w = new sales::frmOlvoSales;
    w->resize(1280, 800);
    w->LoadWindow("Sales", false, 0, "", false);
    w->show();
    QApplication::processEvents();
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    int saved = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        const sales::MemoryLineTable& bill = bills[size_t(saved % billCount)];
        w->gridController()->leaveCell();   // the cell editor the last save opened on line 1 closes empty
        sales::LineTable& t = w->lines();
        for (int r = 1; r < bill.rowCount() - 1; ++r) {
            if (r == t.rowCount() - 1) t.addRow();
            t.setItemId(r, bill.itemId(r));
            for (int c = 0; c < sales::ColCount; ++c) t.setCell(r, c, bill.cell(r, c));
        }
        // One empty entry row at the end, as the grid keeps it.
        while (t.rowCount() > 2 && t.cell(t.rowCount() - 2, sales::ColItemCode).isEmpty()) t.removeRow(t.rowCount() - 2);
        w->CalcAmounts();
        w->msg->setCurrentCell(0, sales::ColItemCode);   // the cursor off the lines, as a new bill starts
        const QString before = w->lblBalanceInfo->text();
        db::resetStatementCounts(db);
        QElapsedTimer clock;
        clock.start();
        w->cmdSave->click();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        statements += db::statementCounts(db).total();
        if (w->lblBalanceInfo->text() == before || w->lines().rowCount() > 2) {
            state.SkipWithError("the bill was not saved");
            break;
        }
        ++saved;
    }
    state.SetLabel(QString("%1 open orders, %2 bills saved").arg(openOrders).arg(saved).toStdString());
    // Statements sent from the key to the window ready again, per bill.
    state.counters["statements"] = benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    w->setProperty("closeConfirmed", true);
    delete w;
    marks.restore(db);
    db.exec("DELETE FROM tbluserLogs WHERE Timeof >= ?", {started});
    mdlMain::AppSetting("Order", true, orderSetting);
    ui::setPrompter(nullptr);
}

const db::Engine kSQLite = db::Engine::SQLite;
const db::Engine kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_SalesSaveNew100, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(BM_SalesOpen1000, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000, SQLite_floor, kSQLite, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000Window, SQLite, kSQLite, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000Window, SQLite_floor, kSQLite, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesResave1000, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesSaveNew100, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(BM_SalesOpen1000, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000, PostgreSQL_floor, kPg, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000Window, PostgreSQL, kPg, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesOpen1000Window, PostgreSQL_floor, kPg, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesResave1000, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, SQLite_orders_off, kSQLite, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, SQLite_orders_on, kSQLite, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, PostgreSQL_orders_off, kPg, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, PostgreSQL_orders_on, kPg, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, SQLite_own_batches, kSQLite, false, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, PostgreSQL_own_batches, kPg, false, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, SQLite_own_batches_floor, kSQLite, false, true, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalesWindowSave100, PostgreSQL_own_batches_floor, kPg, false, true, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace
