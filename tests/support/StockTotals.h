#pragma once
// The stock ledger's totals per batch and financial year, as tblStockTotal
// holds them or as a fresh aggregate of tblStockHistory gives them, for tests
// that check the two agree.

#include "core/db/Database.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

// (item|batch|year|opening) -> "qty rows rate", as stored or as a fresh
// aggregate of the ledger gives them with the rate of the batch's row in
// tblStock ("-" without one; batches compared without regard to letter case,
// so the key takes the lower-cased batch).
inline QMap<QString, QString> stockTotals(const db::Database& db, bool fresh) {
    QMap<QString, double> qty;
    QMap<QString, int> rows;
    QMap<QString, QVariant> rate;
    if (fresh) {
        QMap<QString, QVariant> rates;   // item|batch -> Prate
        for (const db::Row& r : db.rows("SELECT ItemID, Batch, Prate FROM tblStock WHERE ItemID IS NOT NULL AND "
                                        "Batch IS NOT NULL"))
            rates.insert(QString("%1|%2").arg(db::toInt(r[0])).arg(db::toText(r[1]).toLower()), r[2]);
        const auto all = db.rows("SELECT ItemID, Batch, VchDate, VchType, QtyIN, QtyOut, blnNonSaleable "
                                 "FROM tblStockHistory");
        for (const db::Row& r : all) {
            if (r[0].isNull() || r[1].isNull() || r[6].isNull() || db::toInt(r[6]) != 0) continue;
            const QDate d = db::toDate(r[2]);
            const int year = d.isValid() ? (d.month() < 4 ? d.year() - 1 : d.year()) : 0;
            static const QStringList openingKinds{"opening stock", "openingstock", "opening",
                                                  "opening stocklocal", "openingstocklocal"};
            const int opening = openingKinds.contains(db::toText(r[3]).toLower()) ? 1 : 0;
            const QString key = QString("%1|%2|%3|%4").arg(db::toInt(r[0])).arg(db::toText(r[1]).toLower())
                                    .arg(year).arg(opening);
            qty[key] += db::toDouble(r[4]) - db::toDouble(r[5]);
            ++rows[key];
            rate[key] = rates.value(QString("%1|%2").arg(db::toInt(r[0])).arg(db::toText(r[1]).toLower()));
        }
    } else {
        for (const db::Row& r : db.rows("SELECT ItemID, Batch, FyYear, Opening, Qty, LedgerRows, Prate "
                                        "FROM tblStockTotal")) {
            const QString key = QString("%1|%2|%3|%4").arg(db::toInt(r[0])).arg(db::toText(r[1]).toLower())
                                    .arg(db::toInt(r[2])).arg(db::toInt(r[3]));
            EXPECT_FALSE(qty.contains(key)) << "two totals of " << key.toStdString();
            qty[key] = db::toDouble(r[4]);
            rows[key] = int(db::toInt(r[5]));
            rate[key] = r[6];
        }
    }
    QMap<QString, QString> out;
    for (auto it = qty.cbegin(); it != qty.cend(); ++it) {
        const QVariant r = rate.value(it.key());
        out.insert(it.key(), QString("%1 %2 %3").arg(std::round(it.value() * 1e4) / 1e4 + 0.0, 0, 'f', 4)
                                 .arg(rows.value(it.key()))
                                 .arg(r.isNull() ? QString("-") : QString::number(db::toDouble(r), 'f', 4)));
    }
    return out;
}

} // namespace testsupport
