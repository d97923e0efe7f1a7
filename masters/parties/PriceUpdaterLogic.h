#pragma once
// The columnar price updater's arithmetic and save: column headings built from
// and read back into a list's settings, the lists and items to show, and the
// save that updates, inserts or deletes one row per item and list.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <QVector>

namespace masters {

struct PriceListColumn {
    qint64 plid = 0;
    QString name;
    bool percentage = true;
    QString calculationType;  // "BasedonSRate" / "BasedonPRate"
    bool showAsDiscount = false;
};

// "RETAIL-[%]-S-D": name, "-[", "%" or "Amt", "]-", "S" (sales rate) or "P",
// "-", "D" (shown as discount) or "P".
QString priceColumnHeading(const PriceListColumn& c);
// Reads a heading back ("MRP-AUTO" is read as "MRPAUTO").
PriceListColumn parsePriceColumnHeading(const QString& heading);
// Colour of a heading cell: 16761024 for fixed rates, 12508114 for percentages.
int priceColumnColour(bool percentage);

// The active lists that get a column (service-charge lists and "MRP=AUTO"
// left out), in the order the database returns them.
QVector<PriceListColumn> updaterColumns(const db::Database& db);

struct PriceUpdaterRow {
    qint64 itemId = 0;
    QString itemCode, itemName;
    double mrp = 0, srate = 0, crate = 0, prate = 0;
    QVector<QString> cells;   // one per column; "" when the item has no row in that list
    QString stamp;            // of the item's rows in every list as shown (priceRowsRecord)
};

// An item's rows in the price lists, as one record.
document::MasterRecord priceRowsRecord();
// Items by criterion: 0 all, 1 category (selector = category id), 2 manufacturer
// (selector = name), 3 type (selector = 0 DEFAULT / 1 LOCAL); with each item's
// stored value per column.
QVector<PriceUpdaterRow> updaterRows(const db::Database& db, const QVector<PriceListColumn>& columns,
                                     int criterion, const QVariant& selector);

// Writes every cell: a non-zero value updates or inserts the item's row in the
// list, zero or empty deletes it, while every item's rows are as shown (its
// stamp; else the documents' refusal and nothing is saved). One transaction;
// rights "PriceList" checked.
// The heading texts are read back for each column. True when saved.
bool savePriceUpdater(const db::Database& db, const QVector<qint64>& plids, const QVector<QString>& headings,
                      const QVector<PriceUpdaterRow>& rows, bool editMode = false);

} // namespace masters
