#pragma once
// Import templates of supplier-invoice workbooks: where each header field of
// an invoice stands (a cell such as C3), in which column each line field
// stands and from which row the lines begin, and the forms of the invoice date
// and the expiry dates. A template is kept in tblTempExcelFormat as two texts
// of "key:value" pairs joined by "|", the values in a fixed order.

#include "core/db/Database.h"
#include "purchase/PurchaseQueries.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace purchase {

// Header boxes, by their position in the master text.
enum MasterField : int {
    MInvDate, MInvNo, MTaxMode, MParty, MMop, MDiscount, MAmount, MExpense, MInvDateFormat, MGstNo,
    MState, MasterFieldCount
};
// Line boxes, by their position in the detail text.
enum DetailField : int {
    DItemCode, DItemName, DCust1, DCust2, DCust3, DCust4, DBatch, DExpiry, DQty, DFree, DPrate,
    DSrate, DMrp, DCgstPer, DCgstAmt, DSgstPer, DSgstAmt, DIgstPer, DIgstAmt, DItemDis, DRateIn,
    DExpiryFormat, DetailFieldCount
};

const QStringList& masterKeys();          // "InvDate", "InvNo", ... "STATE"
const QStringList& detailKeys();          // "ItemCode", "ItemName", ... "Format"
const QStringList& invoiceDateFormats();  // "DD/MM/YY", ... "DD-MM-YYYY"
const QStringList& expiryFormats();       // "MM/YY", ... "DD/MMM/YY"

struct ImportTemplate {
    QStringList master = QStringList(MasterFieldCount, QString());
    QStringList detail = QStringList(DetailFieldCount, QString());

    // Empty boxes with the invoice date "DD/MM/YYYY" and the expiry "MM/YY".
    static ImportTemplate blank();
    QString masterText() const;
    QString detailText() const;
    // Each box takes the pair at its position (keys are not compared), the
    // text between the pair's first colon and the next colon or its end.
    static ImportTemplate fromTexts(const QString& masterText, const QString& detailText);
};

// The stored form of a template name: upper case, apostrophes removed.
QString templateKey(const QString& typed);

// Splits a cell reference: with STRnum 1 the row part (for AB12 "12"; "1"
// when there is none), otherwise the column part (the letters before the
// first digit, blanks dropped; "" when the reference holds no digit).
QString GetNumberALPHAPart(const QString& strColum, int STRnum);

// The templates of tblTempExcelFormat. Every method throws db::DbError.
class TemplateStore {
public:
    explicit TemplateStore(const db::Database& db) : m_db(db) {}
    QVector<IdText> list() const;                        // by name
    std::optional<ImportTemplate> load(qint64 tempId) const;
    // A new template under its stored name; returns its id.
    qint64 saveNew(const QString& typedName, const ImportTemplate& t) const;
    void replace(qint64 tempId, const QString& typedName, const ImportTemplate& t) const;

private:
    db::Database m_db;
};

} // namespace purchase
