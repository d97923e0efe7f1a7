/*
 * Connects the shared return window to the GSTR-1 calculation. compute passes the request and the
 * company settings to Gstr1 and keeps the unplaced bills and the duplicate invoice numbers in
 * members; the notice after Show and the export refusal draw on these, so they speak of the last
 * computed period.
 */
#include "returns/frmGSTReturns.h"

#include "core/Globals.h"
#include "returns/Gstr1.h"

namespace returns {

frmGSTReturns::frmGSTReturns(QWidget* parent) : ReturnWindow(parent)
{
    setObjectName(QStringLiteral("frmGSTReturns"));
    buildForm(QStringLiteral("GST Returns"));
}

QStringList frmGSTReturns::offeredKinds() { return Gstr1::offeredKinds(companyDb()); }

QVector<Section> frmGSTReturns::layout(const QDate& to) const { return Gstr1::layout(to); }

QVector<Section> frmGSTReturns::compute(const Request& request)
{
    Gstr1Request r;
    r.from = request.from;
    r.to = request.to;
    r.kinds = request.kinds;
    r.hsnDigits = request.hsnDigits;
    r.companyState = gSettings().gStateCode;
    r.ecommerceGstin = gSettings().gMyEcommerceGstin;
    Gstr1 gstr1(companyDb(), r);
    QVector<Section> sections = gstr1.sections();
    m_unplaced = gstr1.unplacedBills();
    // The duplicate check runs apart from the sections, so its database error is reported under
    // the docs section.
    try {
        m_duplicates = Gstr1::duplicateInvoices(companyDb(), r.from, r.to);
    } catch (const db::DbError& e) {
        throw SectionError(QStringLiteral("docs"), e.text());
    }
    return sections;
}

QString frmGSTReturns::noticeAfterShow() const
{
    QStringList parts;
    for (const QString& t : {Gstr1::duplicateInvoicesText(m_duplicates), Gstr1::unplacedBillsText(m_unplaced)})
        if (!t.isEmpty()) parts << t;
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace returns
