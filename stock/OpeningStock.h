#pragma once
// Opening stock: the stock of each item and batch that the company holds when
// it starts keeping its books here. A voucher is stored in the stock-journal
// tables and posts every line to stock as coming in (going out for a negative
// quantity); its rates go to the batch and to the item master; no ledger
// posting. The window (frmOpeningStock) copies its grid into an
// OpeningVoucher, read once into an OpeningDocument (readOpening) that
// OpeningStockStore checks and saves; the store also loads and deletes.

#include "core/db/Database.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace stock {

// Grid columns of the opening-stock window.
enum OpenCol : int {
    OColNo = 0, OColItem, OColBatch, OColMfgDate, OColExpiry, OColRack, OColPack, OColQty, OColLoose,
    OColPRate, OColPtr, OColSRate, OColMrp, OColSRInc, OColAmount, OColSpare, OColRackWas, OColPackCopy,
    OColSratePer, OpenColumnCount
};

struct OpeningLine {
    qint64 itemId = 0;
    int row = -1;                      // the window's grid row (not stored)
    std::array<QString, OpenColumnCount> c;
    QDate mfgDate, expiry;             // full dates kept by the grid (invalid: read the text)

    double num(int column) const;
    void set(int column, const QString& text) { c[size_t(column)] = text; }
    const QString& at(int column) const { return c[size_t(column)]; }
    QDate expiryDate() const;
    QDate mfgDateValue() const;
};

// The header of an opening-stock voucher: the same in the window's voucher and
// in the document the store takes.
struct OpeningHeader {
    QString kind = QStringLiteral("Opening Stock");
    bool editMode = false;
    qint64 vchId = 0;
    QString vchNo;
    QDate vchDate;
    QDate savedDate;                   // a stored voucher's date as saved: the earliest it may take
    qint64 salesManId = 0;
    QByteArray stamp;                  // the stored voucher as it was opened
};

struct OpeningVoucher : OpeningHeader {
    std::vector<OpeningLine> lines;
};

// A line as the store takes it: ids, dates and figures read once.
struct OpeningStockLine {
    qint64 itemId = 0;
    int row = -1;
    QString item, batch, rack;
    QString mfgText, expiryText;       // the date cells as typed, for the messages
    QDate mfgDate, expiry;             // invalid when empty or no date
    double qty = 0, prate = 0, ptr = 0, srate = 0, mrp = 0, pack = 0, loose = 0, sratePercent = 0;
    double amount = 0;                 // qty x prate, to the paisa
    bool rateInclusive = false;
};

struct OpeningDocument : OpeningHeader {
    std::vector<OpeningStockLine> lines;
};

// The window's voucher read into a document by the documents' one rule: each
// line's figures in turn, then its amount. The first figure that does not
// read stays in `read` (its line and column in v.lines); it reads as 0.
OpeningDocument readOpening(const OpeningVoucher& v, document::FigureReader& read);

// A typed cell: the cell takes the text; a new PRate proposes the PTR from the
// sales-rate percent; the amount (quantity × PRate) follows every change.
void openingTyped(OpeningLine& l, int column, const QString& text, const QString& amtFormat);

class OpeningStockStore {
public:
    OpeningStockStore(const db::Database& db, bool mfgDateRequired);

    // Checks and saves; on success the voucher holds its id and stamp, in edit mode.
    SaveOutcome save(OpeningVoucher& v);
    // Deletes a stored voucher after the delete right; nullopt when deleted,
    // else the refusal (shown by nobody).
    std::optional<document::Refusal> tryDelete(const OpeningVoucher& v);
    // tryDelete with its refusal shown; false when refused or failed.
    bool deleteEntry(const OpeningVoucher& v);
    // A stored voucher, lines by item code, with the batch's current rates;
    // nullopt when it is not there, or it cannot be read: why goes to
    // *problem (the caller shows it).
    std::optional<OpeningVoucher> load(qint64 vchId, const QString& kind = QStringLiteral("Opening Stock"),
                                       QString* problem = nullptr) const;

    qint64 nextVchId() const;
    QString nextVchNo(const QString& kind) const;

private:
    bool check(OpeningDocument& v, const document::FigureReader& read, SaveOutcome& out) const;
    void write(OpeningDocument& v) const;

    db::Database m_db;
    bool m_mfgRequired;
};

// The history kind a stored opening voucher's stock rows carry: the voucher's
// own kind, or "Opening" for rows of older data.
QString openingHistoryKind(const db::Database& db, const QString& kind, qint64 vchId);

} // namespace stock
