#pragma once
// The GSTR-1 return of a period: the outward supplies of the sales bills and
// the credit notes of the sales-return notes, in the tables of the
// government's offline tool. Only reads.
//
//   returns::Gstr1Request r{from, to, {"Sales", "Sales Return"}, 32, ecomGstin};
//   QVector<returns::Section> s = returns::Gstr1(companyDb(), r).sections();

#include "core/db/Database.h"
#include "returns/Section.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace returns {

// The note kind the kind list offers for the sales-return notes.
inline const char* const kSalesReturn = "Sales Return";

struct Gstr1Request {
    QDate from, to;          // both ends inclusive
    QStringList kinds;       // ticked kinds: sales kinds and "Sales Return"
    int companyState = 0;    // the company's state code (tblStates.StateId)
    QString ecommerceGstin;  // the company's e-commerce GSTIN
    int hsnDigits = 4;       // HSN codes shorter than this are marked
};

// A section whose statements failed: the database's text.
class SectionError : public std::runtime_error {
public:
    SectionError(const QString& section, const QString& text);
    QString section() const { return m_section; }
    QString text() const { return m_text; }
private:
    QString m_section, m_text;
};

class Gstr1 {
public:
    Gstr1(const db::Database& db, const Gstr1Request& request);
    ~Gstr1();

    // The kinds the window offers: the sales kinds in the bills (but estimates,
    // which are no supplies) in alphabetical order, then "Sales Return".
    static QStringList offeredKinds(const db::Database& db);

    // The empty sections of the window, in tab order, for a period ending on
    // `to` (which decides between one hsn table and two).
    static QVector<Section> layout(const QDate& to);

    // Every section in tab order. Throws SectionError.
    QVector<Section> sections();

    Section b2b();
    Section b2cl();
    Section b2cs();
    Section cdnr();
    Section cdnur();
    Section exp();
    // Nil-rated supplies (sheet "exemp"), by inter/intra-state and
    // registered/unregistered buyer.
    Section exemp();
    // "hsn" alone, or "hsn(b2b)" and "hsn(b2c)".
    QVector<Section> hsn();
    Section docs();

    // HSN codes of the hsn sections shorter than the required digits, in the
    // order first met (an empty code as "").
    static QStringList shortHsnCodes(const QVector<Section>& sections);

    // The invoice numbers of bills in the period that another GST invoice of
    // the same financial year also carries, each with its bills:
    // "1 (Sales of 05-May-2025, SalesCash of 06-May-2025)".
    static QStringList duplicateInvoices(const db::Database& db, const QDate& from, const QDate& to);
    // The message that lists them; empty for none.
    static QString duplicateInvoicesText(const QStringList& duplicates);

    // Bills of the period taxed as supplies to another state (IGST) whose
    // state is none of the GST states and whose party has no GSTIN that
    // tells it: "Sales 12 of 05-May-2025 (RAVI)". They are reported at the
    // company's state. (The party's GSTIN places the others.)
    QStringList unplacedBills();
    // The message that lists them; empty for none.
    static QString unplacedBillsText(const QStringList& bills);

private:
    struct Data;
    std::unique_ptr<Data> d;
    void loadBills();
    void loadNotes();
    // The period's bill lines read once (`bills` the WHERE clause of the bills,
    // alias s, bound to `params`) and summed here: by bill and rate, each sum
    // handed to `rate` (bill id, rate, taxable value, cess, tax, IGST), and by
    // item and rate for the hsn tables (Data::hsnOfBills).
    using RateSums = std::function<void(qint64, double, double, double, double, double)>;
    void sumLines(const QString& bills, const db::Params& params, const RateSums& rate);
};

} // namespace returns
