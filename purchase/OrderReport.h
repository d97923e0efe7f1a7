#pragma once
// The printed order report: an order's header (joined with its party's
// ledger for the address) and its lines with item name, manufacturer code and
// unit, drawn on pages for the preview, the printer or a PDF file.

#include "core/db/Database.h"

#include <QDate>
#include <QList>
#include <QPicture>
#include <QSizeF>
#include <vector>

namespace printing { class PageTarget; }

namespace purchase {

struct OrderReportLine {
    qint64 slNo = 0;
    QString itemCode, itemName, mnfCode, unit;
    double qty = 0, rate = 0, amount = 0;
};

struct OrderReportData {
    bool found = false;
    // Report header.
    QString heading;        // the kind as the order window received it
    QString companyName, companyAddress, dlNos, tax;
    // Order header.
    QString invNo, party, address, mop;
    QDate invDate;
    double gross = 0, otherExpense = 0, advance = 0, billAmount = 0;
    std::vector<OrderReportLine> lines;   // lines whose item has a manufacturer
};

// Reads the order `invId` of the kind (blanks removed) and the company's
// header texts. `heading` is printed as given.
OrderReportData readOrderReport(const db::Database& db, qint64 invId, const QString& kind,
                                const QString& heading);

class OrderReportRenderer {
public:
    explicit OrderReportRenderer(const OrderReportData& data) : m_data(data) {}
    static QSizeF pageInches() { return {8.27, 11.69}; }   // A4
    int linesPerPage(bool first) const;
    int pageCount() const;
    // Draws every page onto the target; false with the error text on failure.
    bool render(printing::PageTarget& target, QString* error = nullptr) const;
    // The pages as pictures (the preview).
    QList<QPicture> pictures() const;
    // Prints to a PDF file.
    bool printToPdf(const QString& path, QString* error = nullptr) const;

private:
    void drawPage(class QPainter& p, int page, int pages) const;
    const OrderReportData& m_data;
};

} // namespace purchase
