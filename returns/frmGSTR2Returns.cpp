/*
 * Connects the shared return window to the GSTR-2 calculation: it supplies the kinds on offer and
 * the table layout, and on request copies the period, the kinds and the company's state code into
 * a Gstr2Request and returns the resulting sections.
 */
#include "returns/frmGSTR2Returns.h"

#include "core/Globals.h"
#include "returns/Gstr2.h"

namespace returns {

frmGSTR2Returns::frmGSTR2Returns(QWidget* parent) : ReturnWindow(parent)
{
    setObjectName(QStringLiteral("frmGSTR2Returns"));
    buildForm(QStringLiteral("GSTR2 Returns"));
}

QStringList frmGSTR2Returns::offeredKinds() { return Gstr2::offeredKinds(); }

QVector<Section> frmGSTR2Returns::layout(const QDate&) const { return Gstr2::layout(); }

// Only "Purchase" starts ticked.
bool frmGSTR2Returns::tickedAtLoad(int index, const QString&) const { return index == 0; }

QVector<Section> frmGSTR2Returns::compute(const Request& request)
{
    Gstr2Request r;
    r.from = request.from;
    r.to = request.to;
    r.kinds = request.kinds;
    r.companyState = gSettings().gStateCode;
    return Gstr2(companyDb(), r).sections();
}

} // namespace returns
