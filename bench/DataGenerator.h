#pragma once
// Fills a company database with a realistic year of a medicine wholesaler, for
// the benchmarks: manufacturers, categories, items with their batches,
// customers and suppliers, the stock ledger of the year (opening stock,
// purchase bills, sales bills) and the postings of those bills together with
// receipts and payments. Deterministic: the same sizes give the same data.
//
// Layout (fixed for given sizes, so a benchmark can rely on it):
//   items          ItemID 1..items, ItemCode unique, a few items sell far more than others
//   batches        StockId 1..batches, every item has at least one
//   customers      LID 102.., suppliers after them; busyParty() is the first customer
//   stock ledger   one "Opening Stock" row per batch (RefId 1), then purchase and
//                  sales bills in date order (RefId = bill number within its kind)
//   postings       "Sales"/"Purchase" pairs per bill (goods and tax), "Receipt" and
//                  "Payment" pairs filling up to the requested number of rows
//   sales bills    kind "Sales", tax mode "GST", bill type "Regular Sales"; cash bills of
//                  the walk-in customer (CASH, ledger 3) in "GSTR1 B2CS", credit bills of
//                  customers in "GSTR1 B2B" with the party's GSTIN when it is registered
//                  (six customers in ten), else "GSTR1 B2CS"; about one in a hundred
//                  cancelled (lines kept, no ledger rows or postings, on top of the
//                  requested rows); one live credit bill in twenty drawn on a processed
//                  sales order of its party (the order holds the bill's lines, taken whole)
//   after the bills  marketing names on the items, sales returns, delivery and receipt
//                  notes and physical stock (vouchers, lines and their ledger rows, some
//                  with null free quantities), a few "OpeningStock" rows within the
//                  year, eight salesmen, sales and purchase orders with their lines
//
// Every bill's figures are worked out by the sales and purchase windows' own
// arithmetic (tax on free goods, the bill rounded as a new company rounds it,
// what it posts), so that a bill opened and saved again keeps every amount.
// The planner statistics are those of a shop's company: gathered on
// PostgreSQL (as its server's autovacuum does), none on SQLite (the program
// gathers none of a company's tables).
//
// At the default sizes: 98,131 sales bills (951 cancelled; live: 29,151 cash B2CS,
// 39,607 credit B2B, 28,422 credit B2CS; 3,369 drawn on orders), 11,361 purchase
// bills, 1,000,000 stock-ledger rows, 1,000,000 posting rows, 13,369 sales orders
// (4,076 open) and 2,000 purchase orders. The busiest months: by live bills
// October 2024 (8,262), by postings August 2024 (84,964).

#include "core/db/Database.h"
#include <QDate>
#include <QString>
#include <functional>

namespace bench {

struct GenSizes {
    int items = 50000;
    int batches = 150000;
    qint64 stockRows = 1000000;      // rows of tblStockHistory
    qint64 voucherRows = 1000000;    // rows of tblVoucher (two per posting)
    int customers = 3000;
    int suppliers = 300;
    int manufacturers = 600;
    int categories = 40;
    int busyPartyPostings = 5000;    // postings of the busiest customer
    quint64 seed = 20240401;
    QDate yearStart = QDate(2024, 4, 1);

    // Defaults overridden by the environment: VARNOK_BENCH_ITEMS, VARNOK_BENCH_BATCHES,
    // VARNOK_BENCH_STOCK_ROWS, VARNOK_BENCH_VOUCHER_ROWS, VARNOK_BENCH_CUSTOMERS,
    // VARNOK_BENCH_SUPPLIERS, VARNOK_BENCH_BUSY_PARTY_POSTINGS, VARNOK_BENCH_SEED.
    static GenSizes fromEnvironment();
    // A short text naming these sizes (part of a cached database's name).
    QString key() const;

    // Fixed ids of the layout.
    static constexpr qint64 kFirstCustomer = 102;
    qint64 firstSupplier() const { return kFirstCustomer + customers; }
    qint64 busyParty() const { return kFirstCustomer; }
    QDate yearEnd() const { return yearStart.addYears(1).addDays(-1); }
};

struct GenResult {
    qint64 salesBills = 0;            // cancelled ones among them
    qint64 cancelledSalesBills = 0;
    qint64 billsFromOrders = 0;
    qint64 purchaseBills = 0;
    qint64 stockRows = 0;
    qint64 voucherRows = 0;
    double seconds = 0;
};

// Fills an empty company database (schema and seed rows in place). Throws db::DbError.
GenResult generate(const db::Database& db, const GenSizes& sizes);

// A generated database of the given engine and sizes, made once and kept for
// later runs (SQLite under VARNOK_BENCH_DIR or the temporary folder; PostgreSQL
// on the server of VARNOK_BENCH_PG, else VARNOK_TEST_PG). Throws db::DbError;
// PostgreSQL without a server configured throws as well.
db::Database benchDatabase(db::Engine engine, const GenSizes& sizes);
// True when a PostgreSQL server is configured for the benchmarks.
bool havePgServer();

// Work to do before main() returns: benchmarks that keep open databases in
// static storage release them here, while Qt's connection registry still
// exists (after main() it is gone and closing a connection crashes).
void atBenchExit(std::function<void()> release);
void runBenchExit();

} // namespace bench
