/*
 * Edits the header of one price list. LoadWindow() fills the fields from tblPriceList or empties
 * them for a new list, and save() gathers them into a PriceListInput for savePriceList(). Between
 * the two, the list's id travels in the "Tag" property of txtPriceList and its stamp in m_stamp,
 * so LoadWindow() has to run before an edited list can be saved. mblnEditMode decides what follows
 * a save: an edited list closes the window, a new one empties it for the next entry or, when
 * CtlPassed is set, goes into the caller's list and closes the window.
 */
#include "masters/parties/frmPriceList.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PartyForms.h"
#include "masters/parties/PartyWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace masters {

// F2 leads here from this window and from the price updater; vchType tells the shared edit window
// which kind of record to offer.
void openPriceListEditWindow()
{
    shell::WindowRequest req;
    req.key = "DisplayEditData";
    req.vchType = "PriceList";
    openPartyWindow("frmEditWindow", req);
}

frmPriceList::frmPriceList(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmPriceList");
    setWindowTitle("PriceList");
    txtPriceList = new QLineEdit(this);
    txtPriceList->setObjectName("txtPriceList");
    txtPriceList->setMaxLength(50);
    // Column headings of the price updater use "-" as separator.
    txtPriceList->setValidator(new QRegularExpressionValidator(QRegularExpression("[^-]*"), txtPriceList));
    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName("txtDescription");
    txtDescription->setMaxLength(50);
    optBlnPercentage = new QRadioButton("P&ercentage", this);
    optBlnPercentage->setObjectName("optBlnPercentage");
    optBlnPercentage->setChecked(true);
    optBlnFixedRate = new QRadioButton("&FixedRates", this);
    // Hidden and disabled, so the user cannot pick it, but LoadWindow() still checks it for a list
    // stored with blnPercentage 0. As both buttons share a parent, that unchecks optBlnPercentage,
    // which is the one save() reads.
    optBlnFixedRate->setObjectName("optBlnFixedRate");
    optBlnFixedRate->hide();
    optBlnFixedRate->setEnabled(false);
    chkShowasDiscount = new QCheckBox("Show As Discount", this);
    chkShowasDiscount->setObjectName("chkShowasDiscount");
    cboCalculationType = new QComboBox(this);
    cboCalculationType->setObjectName("cboCalculationType");
    cboCalculationType->addItems({"BasedonSRate", "BasedonPRate", "As Service charge"});
    // Hidden too, yet still in use: it carries the loaded calculation type through to save(), and
    // its index decides whether the service-charge box shows.
    cboCalculationType->hide();
    txtServCharge = new QLineEdit(this);
    txtServCharge->setObjectName("txtServCharge");
    mdlControlManager::SetKeyFilter(txtServCharge, mdlControlManager::KeyFilter::Numeric);
    lblServCharge = new QLabel("&ServCharge%:", this);
    lblServCharge->setBuddy(txtServCharge);
    chkActivate = new QCheckBox("&Activate", this);
    chkActivate->setObjectName("chkActivate");
    chkActivate->setChecked(true);
    cmdsave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save [F5]", this);
    cmdsave->setObjectName("cmdsave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
    cmdClose->setObjectName("cmdClose");

    auto* form = new QFormLayout;
    form->addRow("&Pricelist Name:", txtPriceList);
    form->addRow("&Description:", txtDescription);
    auto* method = new QHBoxLayout;
    method->addWidget(optBlnPercentage);
    method->addWidget(optBlnFixedRate);
    method->addWidget(chkShowasDiscount);
    method->addStretch(1);
    form->addRow("Method of Rate Management:", method);
    form->addRow(lblServCharge, txtServCharge);
    form->addRow(QString(), chkActivate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdsave);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(cboCalculationType);
    lay->addLayout(buttons);

    auto method_changed = [this] { chkShowasDiscount->setEnabled(optBlnPercentage->isChecked()); };
    connect(optBlnPercentage, &QRadioButton::toggled, this, method_changed);
    connect(cboCalculationType, &QComboBox::currentIndexChanged, this, [this] { showServCharge(); });
    connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { closeWindow(this); });
    mdlControlManager::SetFormStyle(this);
    // The buttons and the combo got their first values before or without a change signal, so both
    // dependent states are set by direct calls here.
    cboCalculationType->setCurrentIndex(0);
    method_changed();
    showServCharge();
    resize(sizeHint().width() + 80, sizeHint().height());
    centreWindow(this);
}

// Index 2 is "As Service charge", the third entry added in the constructor; with index 0 or 1 the
// percentage box and its label are hidden. Reordering the entries would break this test.
void frmPriceList::showServCharge()
{
    const bool on = cboCalculationType->currentIndex() == 2;
    txtServCharge->setVisible(on);
    lblServCharge->setVisible(on);
}

// Returns false when the permission is refused or the list to edit is not found. RefID is the PLID
// and is used in edit mode only.
bool frmPriceList::LoadWindow(bool blnEditMode, qint64 RefID)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out, including the early returns below.
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    mblnEditMode = blnEditMode;
    if (!mdlControlManager::CheckPermission(5, "PriceList"))
        return false;
    // A new list has no stored version to compare with, so it goes to the save with an empty
    // stamp.
    m_stamp.clear();
    if (!blnEditMode) {
        txtPriceList->clear();
        // An invalid QVariant reads as 0 in save(), which is the id a new list is passed with.
        txtPriceList->setProperty("Tag", QVariant());
        txtDescription->clear();
        cboCalculationType->setCurrentIndex(0);
        chkActivate->setChecked(true);
        if (txtPriceList->isEnabled() && txtPriceList->isVisible())
            txtPriceList->setFocus();
        return true;
    }
    try {
        // The stamp first: a change landing between the two reads refuses the
        // save rather than slipping under it.
        m_stamp = document::masterStamp(companyDb(), priceListRecord(), RefID);
        const auto rs = companyDb().rows("SELECT * FROM tblPriceList WHERE PLID = ? ORDER BY SlNo", {RefID});
        if (rs.empty()) {
            ui::msgBox("The Pricelist you tried to edit was not found. Changing to new mode", ui::Ok,
                       ui::Icon::Information);
            mblnEditMode = false;
            return false;
        }
        const db::Row& r = rs.front();
        txtPriceList->setProperty("Tag", db::toInt(r["PLID"]));
        txtPriceList->setText(db::toText(r["PriceList"]));
        txtDescription->setText(db::toText(r["Description"]));
        // The list named "MRP=AUTO" keeps its name and method: those fields are disabled, while
        // description and active flag stay open. The loop sets the state both ways, so loading an
        // ordinary list afterwards enables them again.
        const bool locked = db::toText(r["PriceList"]) == "MRP=AUTO";
        for (QWidget* w : {static_cast<QWidget*>(txtPriceList), static_cast<QWidget*>(optBlnPercentage),
                           static_cast<QWidget*>(optBlnFixedRate)})
            w->setEnabled(!locked);
        (db::toInt(r["blnPercentage"]) == 0 ? optBlnFixedRate : optBlnPercentage)->setChecked(true);
        chkActivate->setChecked(db::toInt(r["ActiveStatus"]) == 1);
        if (!r["ServChargePer"].isNull())
            txtServCharge->setText(db::toText(r["ServChargePer"]));
        if (!r["BlnShowAsDiscount"].isNull())
            chkShowasDiscount->setChecked(db::toInt(r["BlnShowAsDiscount"]) == 1);
        // Selects the entry with exactly this text; a text that is none of the three leaves the
        // selection as it was. The call below sets the service-charge box even when the index did
        // not change and no signal came.
        cboCalculationType->setCurrentText(db::toText(r["CalculationType"]));
        showServCharge();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
    }
    return true;
}

// Returns true once the list is stored. On false the window stays open with the input untouched,
// so the user can correct it and save again.
bool frmPriceList::save()
{
    PriceListInput in;
    in.id = txtPriceList->property("Tag").toLongLong();
    in.name = txtPriceList->text();
    in.description = txtDescription->text();
    in.percentage = optBlnPercentage->isChecked();
    in.showAsDiscount = chkShowasDiscount->isChecked();
    in.active = chkActivate->isChecked();
    in.calculationType = cboCalculationType->currentText();
    in.servCharge = txtServCharge->text();
    in.stamp = m_stamp;
    // Taken before the save, so that the blank test and the log line use the name as it was typed.
    const QString typed = txtPriceList->text();
    if (savePriceList(companyDb(), in, mblnEditMode) == 0) {
        // A name of spaces alone counts as blank and brings the focus back to it; after other
        // failures the focus stays where it is.
        if (typed.trimmed().isEmpty() && txtPriceList->isEnabled())
            txtPriceList->setFocus();
        return false;
    }
    // The stamp is read back from the input, so a later save from this window compares with the
    // version just stored.
    m_stamp = in.stamp;
    // CtlPassed is a QPointer and turns null if the caller's combo is destroyed, in which case the
    // ordinary path below is taken. The new entry is appended, so its index is count() - 1; the id
    // goes along as item data.
    if (CtlPassed && !mblnEditMode) {
        CtlPassed->addItem(in.name.trimmed(), in.id);
        CtlPassed->setCurrentIndex(CtlPassed->count() - 1);
        closeWindow(this);
        return true;
    }
    mdlMain::WriteUserLog(mblnEditMode ? "Price List " + typed + " Edited " : "New PriceList " + typed + " created");
    if (mblnEditMode)
        closeWindow(this);
    else
        LoadWindow(false, 0);
    return true;
}

// Keys arrive here when the focused child has not used them, so the shortcuts work from the text
// fields as well.
void frmPriceList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        save();
    } else if (e->key() == Qt::Key_F2) {
        openPriceListEditWindow();
    } else if (e->key() == Qt::Key_Escape) {
        closeWindow(this);
    } else {
        QWidget::keyPressEvent(e);
    }
}

} // namespace masters
