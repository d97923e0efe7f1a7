#pragma once
// Saving, deleting and loading stock vouchers: the checks before a save, the
// one transaction that writes the voucher, its lines and charges, posts its
// lines to stock, takes the lines' rates into the item master and (returns
// only) posts it to the ledger; the delete that takes all of it back; and the
// reading of a stored voucher.
//
// A stored voucher is saved again or deleted only under its document lock and
// only when it is still as it was when it was opened (Voucher::stamp).

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"

#include <optional>

namespace stock {

struct StoreSettings {
    int stateCode = 32;
    QString amtFormat = QStringLiteral("#0.00");
    bool mfgDateRequired = false;   // the setting MfgDate
};

// Where the window puts the focus after a refused save.
struct SaveOutcome {
    enum Focus { NoFocus, VoucherNumber, Party, GridCell };
    bool saved = false;
    Focus focus = NoFocus;
    int line = -1;      // 0-based line for GridCell
    int column = -1;
};

// The largest figures a cell may hold.
constexpr double kMaxQuantity = 9999999;          // 99,99,999
constexpr double kMaxAmount = 9999999999.99;      // 99,99,99,999.99
constexpr double kMaxPercent = 1000;

class StockJournalStore {
public:
    StockJournalStore(const db::Database& db, StoreSettings settings);

    // Checks and saves the voucher (a stored one is replaced under its own
    // id and number). On success the voucher holds its id, number and the
    // stamp of what was stored, in edit mode. Lines without an item and lines
    // without any quantity are dropped from it first.
    SaveOutcome save(Voucher& v);

    // Deletes the stored voucher after the delete right and the processed
    // check; false when refused or failed (the message was shown).
    bool deleteEntry(const Voucher& v);

    // A stored voucher with its lines, charges and stamp; nullopt when there
    // is no voucher of that id (or it cannot be read; the message was shown).
    std::optional<Voucher> load(qint64 vchId) const;

    // The next internal id (all kinds) and the kind's next number (the
    // highest numeric number plus one; other numbers are skipped).
    qint64 nextVchId() const;
    QString nextVchNo(const QString& kind) const;

    // The fingerprint of a stored voucher (header, lines and charges); empty
    // when there is no voucher of that id and kind.
    static QByteArray readStamp(const db::Database& db, qint64 vchId, const QString& kind);

    // Checks the numbers typed into the voucher's cells and boxes; shows the
    // message naming the line and returns false at the first bad one.
    static bool checkNumbers(const Voucher& v, SaveOutcome& out);

private:
    bool checkVoucher(Voucher& v, SaveOutcome& out) const;
    void writeVoucher(Voucher& v) const;

    db::Database m_db;
    StoreSettings m_settings;
    StockJournalCalc m_calc;
};

} // namespace stock
