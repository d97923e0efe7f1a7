#pragma once
// frmGSTR2Returns ("GSTR2 Returns"): the GSTR-2 return of a period, the
// inward supplies and purchase returns in the tables of the government's
// offline tool, and its workbook.

#include "returns/ReturnWindow.h"

namespace returns {

class frmGSTR2Returns : public ReturnWindow {
    Q_OBJECT
public:
    explicit frmGSTR2Returns(QWidget* parent = nullptr);

protected:
    QStringList offeredKinds() override;
    QVector<Section> layout(const QDate& to) const override;
    QVector<Section> compute(const Request& request) override;
    QString filePrefix() const override { return QStringLiteral("GSTR2"); }
    bool tickedAtLoad(int index, const QString& kind) const override;
    QString frontAtLoad() const override { return QStringLiteral("msgitcr"); }
    QString frontAfterShow() const override { return QStringLiteral("msgmaster"); }
    bool usesHsnDigits() const override { return false; }
};

} // namespace returns
