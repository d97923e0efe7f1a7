#pragma once
// Physical stock: a count of the goods found, batch by batch, against the
// quantity on hand. Only lines whose count differs from the sheet are stored;
// each posts the count less the batch's stock on hand at save (exactly), in
// when above 0, out when below, so that goods sold while counting are not
// taken off twice.
// The count also keeps the item master's racks: all listed items moved to a
// new rack, or one item's rack set. The window (frmRackStock) copies its grid
// into a PhysicalVoucher, read once into a PhysicalDocument (readPhysical)
// that PhysicalStockStore checks and saves; the store also loads and deletes.

#include "core/db/Database.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace stock {

enum PhysCol : int {
    PColNo = 0, PColItem, PColBatch, PColExpiry, PColQty, PColActual, PColDiff, PColPRate, PColPtr, PColRate,
    PColMrp, PColPack, PColAmount, PColSratePer, PColSpare, PColRateIncl, PColSpare2, PhysColumnCount
};

struct PhysicalLine {
    qint64 itemId = 0;
    int row = -1;                         // the window's grid row (not stored)
    double qoh = 0;                       // the quantity on hand as read (the Qty cell shows it)
    std::array<QString, PhysColumnCount> c;
    QDate expiry;

    double num(int column) const;
    void set(int column, const QString& text) { c[size_t(column)] = text; }
    const QString& at(int column) const { return c[size_t(column)]; }
    double actual() const { return num(PColActual); }
    // Actual − Qty, exact to the millionth.
    double difference() const;
    QDate expiryDate() const;
};

// A typed cell: Actual shows the difference ("#0.0") and every change of
// Actual or a rate gives the amount (PRate × Actual).
void physicalTyped(PhysicalLine& l, int column, const QString& text, const QString& amtFormat);

// The item-tab rack change that goes with a save.
struct RackChange {
    qint64 itemId = 0;
    QString itemName;
    QString rack;
};

// The header of a count: the same in the window's voucher and in the document
// the store takes.
struct PhysicalHeader {
    QString kind = QStringLiteral("Physical Stock");
    bool editMode = false;
    qint64 vchId = 0;
    QString vchNo;
    QDate vchDate;
    QString rack;                         // the Existing Rack list's text
    QString narration;
    std::optional<RackChange> rackChange; // the New Rack box of the item tab, when typed into
    QByteArray stamp;
};

struct PhysicalVoucher : PhysicalHeader {
    std::vector<PhysicalLine> lines;
};

// A counted line as the store takes it: ids, dates and figures read once.
struct PhysicalCount {
    qint64 itemId = 0;
    int row = -1;
    qint64 slNo = 0;                      // the No cell (0: none)
    QString item, batch;
    QDate expiry;
    double qoh = 0, actual = 0, prate = 0, ptr = 0, rate = 0, mrp = 0, pack = 0, sratePercent = 0;
    bool rateInclusive = false;
    // Actual − Qty, exact to the millionth.
    double difference() const;
};

struct PhysicalDocument : PhysicalHeader {
    std::vector<PhysicalCount> lines;
};

// The window's count read into a document. Lines without an item and lines
// whose count as shown equals the sheet are no part of it and leave v first;
// the rest are read by the documents' one rule (Actual, PRate, PTR, Rate,
// MRP), the first figure that does not read staying in `read` (its line and
// column in v.lines).
PhysicalDocument readPhysical(PhysicalVoucher& v, document::FigureReader& read);

class PhysicalStockStore {
public:
    PhysicalStockStore(const db::Database& db, QString amtFormat = QStringLiteral("#0.00"));

    // Checks and saves (lines without a difference are dropped first). On
    // success a new voucher holds its id and number, in edit mode, and its
    // rack change is gone (saved with it).
    // A stored count is saved again without the window's updateQuestion(),
    // and a count without differences that carries a rack change comes back
    // with the question kRackQuestion "Update the rack of <item> to <rack>?"
    // (nothing written); answered Yes, the rack change alone is saved (saved
    // stays false, the voucher's rack change is gone).
    SaveOutcome save(PhysicalVoucher& v, const document::Answers& answers = {});
    // The save a person makes: the administrator and the save right, then for
    // a stored count the question kUpdateQuestion (updateQuestion(); No:
    // nothing saved), then save.
    SaveOutcome saveAsked(PhysicalVoucher& v, const document::Answers& answers);
    static inline const QString kUpdateQuestion = QStringLiteral("update");
    static inline const QString kRackQuestion = QStringLiteral("rack");
    // The administrator and the save right: the refusal when either is
    // missing (shown by nobody), else nullopt.
    std::optional<document::Refusal> saveRight(const PhysicalVoucher& v) const;
    // "You are trying to update a Physical stock Voucher. ..."
    static QString updateQuestion();
    // Deletes a stored count after the administrator and the delete right;
    // nullopt when deleted, else the refusal (shown by nobody).
    std::optional<document::Refusal> tryDelete(const PhysicalVoucher& v);
    // tryDelete with its refusal shown; false when refused or failed.
    bool deleteEntry(const PhysicalVoucher& v);
    // A stored count; nullopt when it is not there, or it cannot be read: why
    // goes to *problem (the caller shows it).
    std::optional<PhysicalVoucher> load(qint64 vchId, const QString& kind = QStringLiteral("Physical Stock"),
                                        QString* problem = nullptr) const;

    // The batches of every item of a rack, or of one item: by item name, then
    // largest quantity on hand first.
    std::vector<PhysicalLine> rackLines(const QString& rack) const;
    std::vector<PhysicalLine> itemLines(qint64 itemId) const;
    QString itemRack(qint64 itemId) const;
    QStringList racks() const;
    // Every listed item to the new rack, in one transaction; false when it
    // failed: why goes to *problem (the caller shows it).
    bool transfer(const std::vector<qint64>& itemIds, const QString& rack, QString* problem = nullptr);

    qint64 nextVchId() const;
    QString nextVchNo(const QString& kind) const;

private:
    std::vector<PhysicalLine> fill(const QString& where, const db::Params& params) const;
    void write(PhysicalDocument& v) const;
    void writeRack(const RackChange& r) const;

    db::Database m_db;
    QString m_amtFormat;
};

} // namespace stock
