/*
 * Extends the generic selector window with a choice between plain paper and Excel and with a
 * status check ahead of Show. The radio buttons write into the model's checks, where runOrderForm
 * later finds "optExcel", and the group box follows the visibility the model holds for the chosen
 * kind.
 */
#include "reports/orders/frmOrderReport.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "reports/orders/OrderSelector.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace reports::orders {

frmOrderReport::frmOrderReport(QWidget* parent) : SelectorWindow(orderSelectorSpec(), parent)
{
    fraReportType = new QGroupBox(QStringLiteral("Report Type"));
    fraReportType->setObjectName("fraReportType");
    optPainPaper = new QRadioButton(QStringLiteral("Plain Paper"), fraReportType);
    optPainPaper->setObjectName("optPainPaper");
    optExcel = new QRadioButton(QStringLiteral("Excel"), fraReportType);
    optExcel->setObjectName("optExcel");
    optPainPaper->setChecked(true);
    auto* row = new QHBoxLayout(fraReportType);
    row->addWidget(optPainPaper);
    row->addWidget(optExcel);
    row->addStretch();
    // Under the filter boxes, above Show and Close.
    if (auto* top = qobject_cast<QBoxLayout*>(layout()))
        if (top->count() > 1)
            if (auto* right = qobject_cast<QBoxLayout*>(top->itemAt(1)->layout())) right->insertWidget(1, fraReportType);
    // The signal fires in both directions, so going back to Plain Paper clears the entry again.
    connect(optExcel, &QRadioButton::toggled, this, [this](bool on) { model().checks["optExcel"] = on; });
    connect(tree(), &QTreeWidget::currentItemChanged, this, &frmOrderReport::kindShown);
    // The connection reports later changes only, so the kind already current is applied by hand.
    kindShown();
    // Show runs through the status check first.
    if (auto* show = findChild<QPushButton*>("cmdShow")) {
        // Drops this window's existing connections to the click, so that the run is reached once,
        // through Show, and not also beside it.
        disconnect(show, &QPushButton::clicked, this, nullptr);
        connect(show, &QPushButton::clicked, this, &frmOrderReport::Show);
    }
}

void frmOrderReport::kindShown()
{
    fraReportType->setVisible(model().visible("fraReportType"));
}

void frmOrderReport::Show()
{
    QComboBox* status = combo("cboSalesMan");
    // Others than administrators pass straight on, so that they get the permission refusal from
    // runOrderKind and not a question about the status. MatchFixedString ignores case: a typed
    // "pending" is accepted, "pend" is not.
    if (gLogin().gBlnAdmin && readsStatus(currentKey()) && status &&
        (status->currentIndex() < 0 || status->findText(status->currentText(), Qt::MatchFixedString) < 0)) {
        ui::msgBox("Please select a status", ui::Ok, ui::Icon::Information);
        if (status->isVisible() && status->isEnabled()) status->setFocus();
        return;
    }
    cmdShow_Click();
}

} // namespace reports::orders
