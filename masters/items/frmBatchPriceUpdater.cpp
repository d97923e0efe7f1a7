/*
 * Lets the user pick an item, choose one of its batches and correct that batch's rates and expiry.
 * Typing in the name box starts the item picker; when the focus returns there, takeOverSelection
 * collects the choice from gItemSelection and lists the batches. batchChosen then loads one batch
 * and remembers its stock id, stamp and expiry, which cmdUpdate_Click sends back with the edited
 * figures.
 */
#include "masters/items/frmBatchPriceUpdater.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace masters {

frmBatchPriceUpdater::frmBatchPriceUpdater(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmBatchPriceUpdater");
    setWindowTitle("Batch price updater");
    setAttribute(Qt::WA_DeleteOnClose);
    auto box = [](const char* name, bool numeric) {
        auto* b = new QLineEdit;
        b->setObjectName(name);
        if (numeric) {
            b->setAlignment(Qt::AlignRight);
            mdlControlManager::SetKeyFilter(b, mdlControlManager::KeyFilter::Numeric);
        }
        return b;
    };
    txtItemName = box("txtItemName", false);
    cbobatch = new QComboBox;
    cbobatch->setObjectName("cbobatch");
    txtPrate = box("txtPrate", true);
    txtPTR = box("txtPTR", true);
    txtSrate = box("txtSrate", true);
    TXTMRP = box("TXTMRP", true);
    dtpExpiryDate = new QDateEdit(QDate::currentDate());
    dtpExpiryDate->setObjectName("dtpExpiryDate");
    dtpExpiryDate->setCalendarPopup(true);
    dtpExpiryDate->setDisplayFormat("dd/MMM/yyyy");
    txtPack = box("txtPack", false);
    txtPack->setEnabled(false);
    chkRateInclusive = new QCheckBox("Sales Rate Inclusive");
    chkRateInclusive->setObjectName("chkRateInclusive");
    // Hidden, but still in use: batchChosen sets it from the batch and cmdUpdate_Click sends its
    // state back.
    chkRateInclusive->hide();
    cmdUpdate = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), "Update");
    cmdUpdate->setObjectName("cmdUpdate");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close");
    cmdClose->setObjectName("cmdClose");

    auto* form = new QFormLayout;
    form->addRow("Item Name :", txtItemName);
    form->addRow("Batch:", cbobatch);
    form->addRow("PRate :", txtPrate);
    form->addRow("PTR :", txtPTR);
    form->addRow("Srate :", txtSrate);
    form->addRow("MRP :", TXTMRP);
    form->addRow("Expiry:", dtpExpiryDate);
    form->addRow("Pack :", txtPack);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkRateInclusive);
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(440, 320);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // activated fires for a choice by the user, not for setCurrentIndex, so takeOverSelection has
    // to call batchChosen itself.
    connect(cbobatch, &QComboBox::activated, this, [this] { batchChosen(); });
    mdlControlManager::SetFormStyle(this);
    txtItemName->installEventFilter(this);
}

// The item's id lives in the name box's Tag property. With no Tag, as before a choice or after an
// update, this gives 0.
qint64 frmBatchPriceUpdater::itemId() const { return txtItemName->property("Tag").toLongLong(); }

void frmBatchPriceUpdater::takeOverSelection()
{
    ItemSelection& s = gItemSelection();
    if (s.isEmpty())
        return;
    txtItemName->setText(s.value("ItemName"));
    txtItemName->setProperty("Tag", s.value("ItemID").toLongLong());
    chkRateInclusive->setChecked(s.value("RateInclusive") != "No");
    txtPack->setText(s.value("Conversion"));
    TXTMRP->setText(s.value("MRP"));
    txtPrate->setText(s.value("PRATE"));
    if (frmSubWindow::exists())
        frmSubWindow::instance()->txtItem()->clear();
    // The selection is used up here. If it stayed, the next focus on the name box would take the
    // same item over again and overwrite figures already typed.
    s.clear();
    cbobatch->clear();
    try {
        // Each entry carries its stock id as data for batchChosen, while its text is the batch
        // name that cmdUpdate_Click passes on.
        for (const auto& b : batchrates::batches(companyDb(), itemId()))
            cbobatch->addItem(b.batch, b.stockId);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    cbobatch->setCurrentIndex(-1);
    // Shows the first batch at once. An item without batches keeps the MRP and purchase rate that
    // came from the picker.
    if (cbobatch->count() > 0) {
        cbobatch->setCurrentIndex(0);
        batchChosen();
    }
    cbobatch->setFocus();
}

void frmBatchPriceUpdater::batchChosen()
{
    if (cbobatch->currentIndex() < 0)
        return;
    std::optional<batchrates::BatchRates> b;
    // Forgets the former batch before reading, so that a failed or empty look-up does not leave
    // its id and stamp behind for the next update.
    m_stockId = 0;
    m_stamp.clear();
    try {
        b = batchrates::details(companyDb(), cbobatch->currentData().toLongLong());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    if (!b)
        return;
    m_stockId = b->stockId;
    m_stamp = b->stamp;
    const QString fmt = gSettings().gAmtFormat;
    TXTMRP->setText(Numbers::Format(b->mrp, fmt));
    txtPrate->setText(Numbers::Format(b->prate, fmt));
    txtSrate->setText(Numbers::Format(b->srate, fmt));
    txtPTR->setText(Numbers::Format(b->ptr, fmt));
    m_batchExpiry = b->expiry;
    // The date box cannot be empty, so a batch without expiry shows today. Keeping both dates lets
    // cmdUpdate_Click tell that filler from a choice: if the box still shows today, no expiry is
    // sent; if it shows tomorrow, tomorrow is sent.
    m_shownExpiry = b->expiry.isValid() ? b->expiry : QDate::currentDate();
    dtpExpiryDate->setDate(m_shownExpiry);
    chkRateInclusive->setChecked(b->rateInclusive);
}

bool frmBatchPriceUpdater::cmdUpdate_Click()
{
    batchrates::BatchRates r;
    r.prate = Numbers::Val(txtPrate->text());
    r.ptr = Numbers::Val(txtPTR->text());
    r.srate = Numbers::Val(txtSrate->text());
    r.mrp = Numbers::Val(TXTMRP->text());
    r.rateInclusive = chkRateInclusive->isChecked();
    r.stockId = m_stockId;
    r.stamp = m_stamp;
    // A batch without expiry keeps none unless the user picked a date.
    r.expiry = (!m_batchExpiry.isValid() && dtpExpiryDate->date() == m_shownExpiry) ? QDate() : dtpExpiryDate->date();
    const QString batch = cbobatch->currentIndex() >= 0 ? cbobatch->currentText() : QString();
    int n = 0;
    try {
        n = batchrates::update(companyDb(), itemId(), batch, r);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok);
        return false;
    }
    // With no row changed the entries stay as typed and no success message appears.
    if (n <= 0)
        return false;
    ui::msgBox("batch Rates updated", ui::Ok, ui::Icon::Information);
    txtItemName->clear();
    txtItemName->setProperty("Tag", QVariant());
    cbobatch->clear();
    for (QLineEdit* b : {txtPrate, txtPTR, txtSrate, TXTMRP})
        b->clear();
    m_batchExpiry = m_shownExpiry = QDate();
    return true;
}

void frmBatchPriceUpdater::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmBatchPriceUpdater::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtItemName && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // A plain letter or digit goes to the picker as the start of the search, and returning
        // true keeps it out of this box. Ctrl and Alt combinations and keys such as Backspace
        // still reach the box.
        if (t.size() == 1 && t[0].isLetterOrNumber() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            frmSubWindow* p = frmSubWindow::instance();
            p->startSearch(txtItemName, "Sales", t);
            p->KeypressSearchItem(t);
            return true;
        }
    } else if (o == txtItemName && e->type() == QEvent::FocusIn) {
        // The focus coming back with a selection waiting is the sign that an item was picked. An
        // empty selection leaves the current item alone.
        if (!gItemSelection().isEmpty() && QApplication::focusWidget() == txtItemName)
            takeOverSelection();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace masters
