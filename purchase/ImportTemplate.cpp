/*
 * Turns import templates into the two texts kept in tblTempExcelFormat and back, and reads and
 * writes those rows. masterText and detailText join each key with the value at the same position,
 * while fromTexts goes by position alone. The key lists, the field enums and the stored texts must
 * therefore keep one common order. TemplateStore builds on this: load parses both texts, and
 * saveNew and replace write them under the name's stored form.
 */
#include "purchase/ImportTemplate.h"

namespace purchase {

const QStringList& masterKeys()
{
    // The order is that of MasterField: INVDATEFOR at index 8 belongs to MInvDateFormat. A key put
    // in the middle would shift the values of templates already stored.
    static const QStringList k = {"InvDate", "InvNo",   "TaxMod",     "Party", "MOP",  "Dicount",
                                  "Amount",  "Expense", "INVDATEFOR", "GSTNO", "STATE"};
    return k;
}

const QStringList& detailKeys()
{
    // The order is that of DetailField. The last entry, Format at index 21, holds the form of the
    // expiry and not a column.
    static const QStringList k = {"ItemCode", "ItemName", "Cust1",   "Cust2",   "Cust3",   "Cust4",
                                  "Batch",    "Expiry",   "QTY",     "Free",    "Prate",   "Srate",
                                  "MRP",      "CGSTPer",  "CGSTAmt", "SGSTPer", "SGSTAmt", "IGSTPer",
                                  "IGSTAmt",  "ItemDis",  "RateIN",  "Format"};
    return k;
}

const QStringList& invoiceDateFormats()
{
    // convertInvoiceDate compares these texts exactly, so a form added or respelled here needs the
    // same change there.
    static const QStringList f = {"DD/MM/YY",    "DDMMYY",      "DDMMYYYY",  "DD/MM/YYYY", "DD-MMM-YYYY",
                                  "DD-MMM-YY",   "DD/MMM/YYYY", "DD/MMM/YY", "DD-MM-YYYY"};
    return f;
}

const QStringList& expiryFormats()
{
    // convertExpiry knows these texts by their exact spelling. The first two name no day and lead
    // to the last day of the month.
    static const QStringList f = {"MM/YY",     "YY/MM",       "DD/MM/YY",  "DDMMYY",
                                  "DD-MMM-YYYY", "DD-MMM-YY", "DD/MMM/YYYY", "DD/MMM/YY"};
    return f;
}

ImportTemplate ImportTemplate::blank()
{
    ImportTemplate t;
    t.master[MInvDateFormat] = QStringLiteral("DD/MM/YYYY");
    t.detail[DExpiryFormat] = QStringLiteral("MM/YY");
    return t;
}

namespace {

QString joinPairs(const QStringList& keys, const QStringList& values)
{
    QStringList pairs;
    // value(i) gives an empty text beyond the end of a short list, so each key is written, as in
    // "InvDate:C3|InvNo:".
    for (int i = 0; i < keys.size(); ++i) pairs << keys.at(i) + ':' + values.value(i);
    return pairs.join('|');
}

void splitPairs(const QString& text, QStringList& into)
{
    const QStringList pairs = text.split('|');
    // The list must already have its full size. Surplus pairs are ignored, and boxes without a
    // pair keep their value.
    for (int i = 0; i < into.size() && i < pairs.size(); ++i) {
        const QString& p = pairs.at(i);
        const qsizetype a = p.indexOf(':');
        if (a < 0) continue;   // a pair without its colon leaves the box empty
        const qsizetype b = p.indexOf(':', a + 1);
        // A second colon ends the value: "Party:B:4" gives "B".
        into[i] = b < 0 ? p.mid(a + 1) : p.mid(a + 1, b - a - 1);
    }
}

} // namespace

QString ImportTemplate::masterText() const { return joinPairs(masterKeys(), master); }
QString ImportTemplate::detailText() const { return joinPairs(detailKeys(), detail); }

ImportTemplate ImportTemplate::fromTexts(const QString& masterText, const QString& detailText)
{
    ImportTemplate t;
    splitPairs(masterText, t.master);
    splitPairs(detailText, t.detail);
    return t;
}

QString templateKey(const QString& typed) { return typed.toUpper().remove('\''); }

QString GetNumberALPHAPart(const QString& strColum, int STRnum)
{
    if (STRnum == 1) {
        // Tries ever shorter tails until one reads as a number: for AB12, "AB12" and "B12" fail
        // and "12" is returned. Blanks in front of the number stay in the result, so the caller
        // trims it.
        for (qsizetype i = 0; i < strColum.size(); ++i) {
            const QString rest = strColum.mid(i);
            bool ok = false;
            rest.trimmed().toDouble(&ok);
            if (ok) return rest;
        }
        return QStringLiteral("1");
    }
    QString letters;
    for (const QChar c : strColum) {
        // The letters count only once a digit follows. A bare "B" gives "", which lineColumn
        // handles itself.
        if (c.isDigit()) return letters;
        if (c != ' ') letters += c;
    }
    return {};
}

QVector<IdText> TemplateStore::list() const
{
    QVector<IdText> out;
    for (const auto& r : m_db.rows("SELECT TempID, TempName FROM tblTempExcelFormat ORDER BY TempName"))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

std::optional<ImportTemplate> TemplateStore::load(qint64 tempId) const
{
    const auto rows = m_db.rows("SELECT TempMaster, TempDetail FROM tblTempExcelFormat WHERE TempID = ?",
                                {tempId});
    // An unknown id is an expected outcome and gives no template instead of an error.
    if (rows.empty()) return std::nullopt;
    return ImportTemplate::fromTexts(db::toText(rows[0][0]), db::toText(rows[0][1]));
}

qint64 TemplateStore::saveNew(const QString& typedName, const ImportTemplate& t) const
{
    // The id is taken and used within one transaction, and an exception on the way leaves commit()
    // uncalled.
    db::Transaction tr(m_db);
    const qint64 id = m_db.nextId("tblTempExcelFormat", "TempID");
    m_db.exec("INSERT INTO tblTempExcelFormat (TempID, TempName, TempMaster, TempDetail) VALUES (?, ?, ?, ?)",
              {id, templateKey(typedName), t.masterText(), t.detailText()});
    tr.commit();
    return id;
}

void TemplateStore::replace(qint64 tempId, const QString& typedName, const ImportTemplate& t) const
{
    // One statement changes all three columns together, so no transaction is opened here.
    m_db.exec("UPDATE tblTempExcelFormat SET TempName = ?, TempMaster = ?, TempDetail = ? WHERE TempID = ?",
              {templateKey(typedName), t.masterText(), t.detailText(), tempId});
}

} // namespace purchase
