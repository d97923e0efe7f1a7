#pragma once
// frmGSTReturns ("GST Returns"): the GSTR-1 return of a period, one grid per
// table of the government's offline tool, and its workbook.

#include "returns/Gstr1.h"
#include "returns/ReturnWindow.h"

namespace returns {

class frmGSTReturns : public ReturnWindow {
    Q_OBJECT
public:
    explicit frmGSTReturns(QWidget* parent = nullptr);

protected:
    QStringList offeredKinds() override;
    QVector<Section> layout(const QDate& to) const override;
    QVector<Section> compute(const Request& request) override;
    QString filePrefix() const override { return QStringLiteral("GSTR1"); }
    // Invoice numbers the year's GST invoices share: told after Show, and no
    // export until they are gone.
    // Bills that cannot be placed in a state are told too.
    QString noticeAfterShow() const override;
    QString exportRefusal() const override { return Gstr1::duplicateInvoicesText(m_duplicates); }

private:
    QStringList m_duplicates;
    QStringList m_unplaced;
};

} // namespace returns
