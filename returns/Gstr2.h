#pragma once
// The GSTR-2 return of a period: the inward supplies of the purchase bills and
// of the accounts vouchers carrying GST, and the purchase returns, in the
// tables of the government's offline tool. Only reads.
//
//   returns::Gstr2Request r{from, to, {"Purchase", "Purchase Return"}, 32};
//   QVector<returns::Section> s = returns::Gstr2(companyDb(), r).sections();

#include "core/db/Database.h"
#include "returns/Gstr1.h"
#include "returns/Section.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace returns {

struct Gstr2Request {
    QDate from, to;          // both ends inclusive
    QStringList kinds;       // ticked kinds (gstr2Kinds())
    int companyState = 0;    // the company's state code (tblStates.StateId)
};

struct Gstr2Read;

class Gstr2 {
public:
    Gstr2(const db::Database& db, const Gstr2Request& request);

    // The six kinds the window offers, "Purchase" first.
    static QStringList offeredKinds();

    // The twelve tabs of the window, empty, in tab order.
    static QVector<Section> layout();

    // Every tab in tab order, the six filled ones in the order b2b, b2bur,
    // impg, hsnsum, cdnr, cdnur. Throws SectionError.
    QVector<Section> sections();

    Section b2b();
    Section b2bur();
    Section impg();
    Section hsnsum();
    Section cdnr();
    Section cdnur();

private:
    db::Database m_db;
    Gstr2Request m_req;
    QStringList m_kinds;
    std::shared_ptr<Gstr2Read> m_read;   // the documents, read once for all sections
    QString kindFilter(const QString& column, db::Params& p) const;
};

} // namespace returns
