/*
 * Shows one item of tblItemMaster for entry or change and hands it to itemmaster::save. LoadWindow
 * starts either path: prepareNew fills in defaults, showItem copies a stored row into the boxes,
 * and m_edit remembers the choice for the save. The boxes themselves hold the data until record()
 * gathers them into an ItemRecord, together with the stamp read at load. markUnchanged takes a
 * snapshot of the entries after a fill or save, and closeEvent compares with it to ask about
 * unsaved work. Leaving the code or IGST box, or choosing a category, fills in other boxes on the
 * way.
 */
#include "masters/items/frmNewItem.h"

#include "core/ui/FormWidgets.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/items/OpenWindow.h"
#include "masters/items/frmCategory.h"
#include "masters/items/frmManufacturer.h"
#include "masters/items/frmSubWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabBar>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace masters {

using mdlControlManager::KeyFilter;

namespace {

QLineEdit* box(const char* name, KeyFilter filter = KeyFilter::None)
{
    auto* b = new QLineEdit;
    b->setObjectName(name);
    if (filter != KeyFilter::None)
        mdlControlManager::SetKeyFilter(b, filter);
    return b;
}

// NoInsert keeps Enter in an editable combo from adding the typed text as a row; the text stays in
// the edit field only, where record() and requireFilled read it.
QComboBox* combo(const char* name, bool editable)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (editable)
        ControlHelper::AttachCompletion(c);
    return c;
}

QCheckBox* tick(const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

double val(const QLineEdit* b) { return Numbers::Val(b->text()); }
// Fifteen significant digits hide binary rounding and leave no trailing zeros: 0.1 + 0.2 gives
// 0.3, and 12.50 gives 12.5.
QString num(double v) { return QString::number(v, 'g', 15); }
// Turns a column value into box text. Numbers go through num(), but a text value is returned as
// stored even when it looks like a number, so an item code of 007 keeps its zeros.
QString textOr(const QVariant& v, const QString& whenNull)
{
    if (v.isNull())
        return whenNull;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && v.typeId() != QMetaType::QString ? num(d) : v.toString();
}

} // namespace

// The order matters: fillLists and prepareNew work on widgets that buildForm creates, prepareNew
// picks rows from the filled lists, and markUnchanged comes last so that the defaults do not count
// as typed entries.
frmNewItem::frmNewItem(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmNewItem");
    setWindowTitle("Items");
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();
    mdlControlManager::SetFormStyle(this);
    fillLists();
    prepareNew();
    markUnchanged();
}

void frmNewItem::buildForm()
{
    txtItemID = box("txtItemID");
    txtItemID->hide();
    txtitemcode = box("txtitemcode");
    txtItemName = box("txtItemName");
    cbocategory = combo("cbocategory", false);
    chkMore = tick("chkMore", "more");
    chkMore->setToolTip("New category");
    cboManufacturer = combo("cboManufacturer", true);
    ControlHelper::RequireInList(cboManufacturer, "Select manufacturer from the list");
    txtUnit = combo("txtUnit", true);
    txtDescription = combo("txtDescription", true);
    txtPack = box("txtPack", KeyFilter::Numeric);
    txtPrate = box("txtPrate", KeyFilter::Numeric);
    txtMRP = box("txtMRP", KeyFilter::Numeric);
    txtRol = box("txtRol", KeyFilter::Numeric);
    txtRack = box("txtRack");
    txtEOQ = box("txtEOQ", KeyFilter::Numeric);
    cboMarketing = combo("cboMarketing", true);
    txtSchemes = box("txtSchemes");
    txtHSNCode = box("txtHSNCode");
    chkActive = tick("chkActive", "&Active");
    chkRateInclusiveOfTax = tick("chkRateInclusiveOfTax", "Sales (Rate Inclusive of Tax)");
    chkRateInclusiveOfTaxP = tick("chkRateInclusiveOfTaxP", "Purchase (Rate Inclusive of Tax)");

    txtIGST = box("txtIGST", KeyFilter::Numeric);
    txtCGST = box("txtCGST", KeyFilter::Numeric);
    txtSGst = box("txtSGst", KeyFilter::Numeric);
    txtCessPer = box("txtCessPer", KeyFilter::Numeric);
    txtFloodCessPer = box("txtFloodCessPer", KeyFilter::Numeric);
    CmdBatchPriceUdator = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogListView), "Batch Price Updater");
    CmdBatchPriceUdator->setObjectName("CmdBatchPriceUdator");

    txtGst = box("txtGst", KeyFilter::Numeric);
    txtCst = box("txtCst", KeyFilter::Numeric);
    txtPGST = box("txtPGST", KeyFilter::Numeric);
    txtptrPercentage = box("txtptrPercentage", KeyFilter::Numeric);
    chkMedicine = tick("chkMedicine", "Tax On MRP (Medicine Item) 5");
    chkAddtoValueSales = tick("chkAddtoValueSales", "Add to Tax to Value 2");
    chkAddtoValue = tick("chkAddtoValue", "Add to Tax to Value4");
    chkFirstpointItem = tick("chkFirstpointItem", "Tax On Free Only 6");
    chkMRPInclusive = tick("chkMRPInclusive", "MRP Inclusive of Tax 7");
    txtQHelp = new QLabel;
    txtQHelp->setObjectName("txtQHelp");
    txtQHelp->setWordWrap(true);
    txtQHelp->setMinimumHeight(40);

    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save[F5]");
    cmdSave->setObjectName("cmdSave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close");
    cmdClose->setObjectName("cmdClose");
    cmdClose->setProperty("causesValidation", false);

    auto* left = new QFormLayout;
    auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    left->addRow(label("Ite&m Code:", txtitemcode), txtitemcode);
    left->addRow(label("Item N&ame:", txtItemName), txtItemName);
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(cbocategory, 1);
    catRow->addWidget(chkMore);
    left->addRow(label("Categor&y:", cbocategory), catRow);
    left->addRow(label("Manu&facturer:", cboManufacturer), cboManufacturer);
    left->addRow(label("Un&it of Measure:", txtUnit), txtUnit);
    left->addRow(label("&Composition:", txtDescription), txtDescription);
    left->addRow(label("MarketedBy:", cboMarketing), cboMarketing);
    left->addRow(label("Schemes:", txtSchemes), txtSchemes);

    auto* right = new QFormLayout;
    right->addRow(label("Pac&k:", txtPack), txtPack);
    right->addRow(label("&PRate:", txtPrate), txtPrate);
    right->addRow(label("M&RP:", txtMRP), txtMRP);
    right->addRow(label("R&OL (In Strips):", txtRol), txtRol);
    right->addRow(label("EOQ (In Strips):", txtEOQ), txtEOQ);
    right->addRow(label("Rac&k:", txtRack), txtRack);
    right->addRow(label("HSN Code:", txtHSNCode), txtHSNCode);

    auto* gst = new QWidget;
    auto* gl = new QGridLayout(gst);
    gl->addWidget(new QLabel("IGST%:"), 0, 0);
    gl->addWidget(txtIGST, 0, 1);
    gl->addWidget(new QLabel("CGST%:"), 0, 2);
    gl->addWidget(txtCGST, 0, 3);
    gl->addWidget(new QLabel("SGST%:"), 0, 4);
    gl->addWidget(txtSGst, 0, 5);
    gl->addWidget(new QLabel("Cess%:"), 1, 0);
    gl->addWidget(txtCessPer, 1, 1);
    gl->addWidget(new QLabel("KFC %:"), 1, 2);
    gl->addWidget(txtFloodCessPer, 1, 3);
    gl->addWidget(CmdBatchPriceUdator, 1, 4, 1, 2);

    auto* vat = new QWidget;
    auto* vl = new QGridLayout(vat);
    vl->addWidget(ui::caption("Sales &VAT%:", txtGst), 0, 0);
    vl->addWidget(txtGst, 0, 1);
    vl->addWidget(ui::caption("&CST%:", txtCst), 0, 2);
    vl->addWidget(txtCst, 0, 3);
    vl->addWidget(new QLabel("Purch Tax%:"), 1, 0);
    vl->addWidget(txtPGST, 1, 1);
    vl->addWidget(new QLabel("SRate % (Applied on PTR):"), 1, 2);
    vl->addWidget(txtptrPercentage, 1, 3);
    vl->addWidget(chkMedicine, 2, 0, 1, 2);
    vl->addWidget(chkAddtoValueSales, 2, 2, 1, 2);
    vl->addWidget(chkAddtoValue, 3, 0, 1, 2);
    vl->addWidget(chkFirstpointItem, 3, 2, 1, 2);
    vl->addWidget(chkMRPInclusive, 4, 0, 1, 2);

    m_tabs = new QTabWidget;
    m_tabs->addTab(gst, "GST Tax");
    m_tabs->addTab(vat, "Vat Tax");
    // Enter walks from the ticks into the tax boxes; the tab bar would hold it.
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto* ticks = new QHBoxLayout;
    ticks->addWidget(chkActive);
    ticks->addWidget(chkRateInclusiveOfTax);
    ticks->addWidget(chkRateInclusiveOfTaxP);
    ticks->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);

    auto* cols = new QHBoxLayout;
    cols->addLayout(left, 3);
    cols->addLayout(right, 2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(txtItemID);
    v->addLayout(cols);
    v->addLayout(ticks);
    v->addWidget(m_tabs);
    v->addWidget(txtQHelp);
    v->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdBatchPriceUdator, &QPushButton::clicked, this, [] {
        if (!mdlControlManager::CheckPermission(5, "Batch Price Updater"))
            return;
        shell::WindowRequest req;
        req.key = "BatchPriceUpdater";
        openRegisteredWindow("frmBatchPriceUpdater", req);
    });
    // Category defaults are loaded only while the combo has the focus, that is, when the user
    // picks. Without the check, showItem selecting the stored category would replace the tax rates
    // it has just put in the boxes.
    connect(cbocategory, &QComboBox::currentIndexChanged, this, [this] {
        if (cbocategory->hasFocus())
            categoryChosen();
    });
    // The tick serves as a button, so it is unticked at once. setChecked does not emit clicked, so
    // this does not call itself again.
    connect(chkMore, &QCheckBox::clicked, this, [this] {
        chkMore->setChecked(false);
        openCategoryWindow(true);
    });
    // Only these widgets report to eventFilter: the code and IGST boxes for leaving, the two
    // combos for F3, and the ticks, txtCst and txtPGST for the help text. A widget handled there
    // must be listed here as well.
    for (QWidget* w : std::initializer_list<QWidget*>{txtitemcode, txtIGST, cbocategory, cboManufacturer, chkMedicine,
                                                      chkAddtoValueSales, chkAddtoValue, chkFirstpointItem,
                                                      chkMRPInclusive, chkRateInclusiveOfTax,
                                                      chkRateInclusiveOfTaxP, txtCst, txtPGST})
        w->installEventFilter(this);
}

// Unit, description and marketing rows are the distinct texts already used by items, with 0 as the
// id. One try covers all lists: an error in one skips those after it, and the form still opens
// with what was loaded.
void frmNewItem::fillLists()
{
    try {
        mdlControlManager::FillList(cbocategory, "select categoryid,category from tblcategories order by category");
        fillManufacturers();
        mdlControlManager::FillList(cboMarketing,
                                    "select distinct 0 as ID,Marketing from tblItemMaster order by Marketing");
        mdlControlManager::FillList(txtUnit, "Select distinct 0 as ID,Unit from tblItemMaster order By Unit");
        mdlControlManager::FillList(txtDescription,
                                    "Select distinct 0 as ID,Description from tblItemMaster order By Description");
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
}

void frmNewItem::fillManufacturers()
{
    mdlControlManager::FillList(cboManufacturer,
                                "select distinct mnfID,MnfName from tblManufacturers order by MnfName");
}

// Returns false before touching anything when the right is missing, so the form keeps its present
// item and mode. refID is used only for an existing item. markUnchanged has to follow the fill, or
// the loaded values would look like unsaved typing.
bool frmNewItem::LoadWindow(bool blnISNEw, qint64 refID)
{
    if (!mdlControlManager::CheckPermission(5, "Items"))
        return false;
    m_edit = !blnISNEw;
    if (blnISNEw)
        prepareNew();
    else
        showItem(refID);
    markUnchanged();
    return true;
}

// Joins the entries as name=text pairs, such as chkActive=1, so that a single comparison finds a
// change in any of them. The separator 0x1f is a control character that normal typing does not
// produce, which keeps neighbouring entries apart.
QString frmNewItem::entriesSnapshot() const
{
    QStringList parts;
    // The inner line edit of an editable combo is skipped, as the combo's currentText below
    // already covers it.
    for (const QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<const QComboBox*>(e->parentWidget()))
            parts << e->objectName() + '=' + e->text();
    for (const QComboBox* c : findChildren<QComboBox*>())
        parts << c->objectName() + '=' + c->currentText();
    for (const QCheckBox* c : findChildren<QCheckBox*>())
        if (c != chkMore)
            parts << c->objectName() + '=' + (c->isChecked() ? '1' : '0');
    return parts.join(QChar(0x1f));
}

// Makes the present entries the baseline for closeEvent; values the program puts in after this
// call count as changes too.
void frmNewItem::markUnchanged() { m_unchanged = entriesSnapshot(); }

// Asks before closing when the entries differ from the baseline. A hidden form, or one with
// m_closeConfirmed set, closes without the question. WA_DeleteOnClose destroys the form after an
// accepted close, so ignoring the event is what keeps the entries.
void frmNewItem::closeEvent(QCloseEvent* e)
{
    // Esc, Ctrl+F4, the Close button and the title bar: typed entries are not
    // dropped without a word.
    if (!m_closeConfirmed && isVisible() && entriesSnapshot() != m_unchanged
        && !ui::askDropUnsaved("The item has changes that are not saved. Do you want to close it without saving?")) {
        e->ignore();
        return;
    }
    m_closeConfirmed = false;
    QWidget::closeEvent(e);
}

// Gives the form the defaults of a new item. A failed id or manufacturer query is reported and the
// other defaults are still set. Clearing the stamp keeps that of an earlier item out of the next
// record().
void frmNewItem::prepareNew()
{
    m_stamp.clear();
    try {
        // This id is provisional: after the save cmdSave_Click overwrites it with the one in the
        // record.
        txtItemID->setText(QString::number(mdlControlManager::GetMaxID("tblItemMaster", "ItemID")));
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
    for (QLineEdit* b : {txtitemcode, txtItemName, txtMRP, txtRack, txtRol, txtHSNCode, txtCst, txtPrate,
                         txtptrPercentage, txtSchemes, txtGst, txtPGST, txtEOQ})
        b->clear();
    txtUnit->setEditText({});
    txtUnit->setCurrentIndex(-1);
    txtDescription->setCurrentIndex(-1);
    txtDescription->setEditText({});
    for (QLineEdit* b : {txtIGST, txtCessPer, txtSGst, txtCGST, txtFloodCessPer})
        b->setText("0");
    txtPack->setText("1");
    chkFirstpointItem->setChecked(false);
    chkAddtoValue->setChecked(false);
    chkAddtoValueSales->setChecked(false);
    chkActive->setChecked(true);
    chkMedicine->setChecked(true);
    try {
        fillManufacturers();
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
    // No manufacturer is preselected, so requireFilled makes the user choose one, while the
    // category starts on the first row and passes that check as it is.
    cboManufacturer->setCurrentIndex(-1);
    cboManufacturer->setEditText({});
    if (cboMarketing->count() > 0)
        cboMarketing->setCurrentIndex(0);
    if (cbocategory->count() > 0)
        cbocategory->setCurrentIndex(0);
    // The constructor runs this before the form is shown, when the box is not yet visible and the
    // focus is left alone.
    if (txtitemcode->isEnabled() && txtitemcode->isVisible())
        txtitemcode->setFocus();
    chkMRPInclusive->setChecked(true);
    cmdSave->setEnabled(true);
}

// Copies the stored row into the boxes. An error or an id without a row ends it before any box is
// changed; only the stamp is cleared by then.
void frmNewItem::showItem(qint64 id)
{
    std::optional<db::Row> row;
    try {
        m_stamp.clear();
        row = itemmaster::loadRow(companyDb(), id);
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
        return;
    }
    if (!row)
        return;
    const db::Row& r = *row;
    m_stamp = itemmaster::stampOf(r);
    auto v = [&](const char* c) { return r.value(c); };
    auto set = [&](QLineEdit* b, const char* c, const QString& whenNull) { b->setText(textOr(v(c), whenNull)); };
    // Prices show two decimals, 12.5 as 12.50, and a null price gives an empty box instead of
    // 0.00.
    auto money = [&](QLineEdit* b, const char* c) {
        b->setText(v(c).isNull() ? QString() : Numbers::Format(db::toDouble(v(c)), "0.00"));
    };
    // Any value but 0 ticks the box, so 1 and -1 mean the same. With keepWhenNull a null column
    // leaves the tick as it stands, which the last three flags below use.
    auto flag = [&](QCheckBox* b, const char* c, bool keepWhenNull) {
        if (v(c).isNull() && keepWhenNull)
            return;
        b->setChecked(db::toDouble(v(c)) != 0);
    };
    set(txtItemID, "ItemID", {});
    set(txtitemcode, "ItemCode", {});
    set(txtItemName, "ItemName", {});
    set(txtHSNCode, "HSNCODE", {});
    set(txtIGST, "IGSTTaxPer", "0");
    set(txtCessPer, "CessPer", "0");
    set(txtSGst, "SGSTTaxPer", "0");
    set(txtCGST, "CGSTTaxPer", "0");
    set(txtRack, "Rack", {});
    set(txtRol, "ROL", {});
    // Set as edit text and not by row, so a text missing from the list is still shown and goes
    // back unchanged with the save.
    txtDescription->setEditText(db::toText(v("Description")));
    cboMarketing->setEditText(db::toText(v("Marketing")));
    set(txtGst, "GSTPER", {});
    set(txtCst, "CSTPER", {});
    money(txtPrate, "PRate");
    money(txtMRP, "MRP");
    txtUnit->setEditText(db::toText(v("Unit")));
    if (!v("mnfID").isNull())
        mdlControlManager::SelectByItemData(cboManufacturer, db::toInt(v("mnfID")));
    if (!v("CategoryID").isNull())
        mdlControlManager::SelectByItemData(cbocategory, db::toInt(v("CategoryID")));
    flag(chkRateInclusiveOfTax, "RateInclusive", false);
    flag(chkRateInclusiveOfTaxP, "RateInclusivePurchase", false);
    flag(chkMRPInclusive, "MRPTaxInclusive", false);
    set(txtSchemes, "Schemes", {});
    chkActive->setChecked(std::abs(db::toDouble(v("ActiveStatus"))) != 0);
    // The stored pack, so that saving an edit keeps it.
    txtPack->setText(v("Conversion").isNull() || db::toDouble(v("Conversion")) == 0 ? "1" : textOr(v("Conversion"), "1"));
    set(txtPGST, "PSTPER", "1");
    set(txtEOQ, "EOQ", "1");
    set(txtFloodCessPer, "FloodCessPer", "0");
    set(txtptrPercentage, "SRatePercentage", "0");
    flag(chkMedicine, "BlnMedicine", false);
    flag(chkAddtoValue, "AddTaxTovalue", true);
    flag(chkAddtoValueSales, "AddTaxTovalueSales", true);
    flag(chkFirstpointItem, "FirstPoint", true);
}

// Gathers the boxes as they stand, without checks: requireFilled and the pack correction in
// cmdSave_Click have to run first. A category or manufacturer combo without a chosen row gives the
// id -1.
ItemRecord frmNewItem::record() const
{
    ItemRecord r;
    r.itemId = Numbers::Val(txtItemID->text());
    r.itemCode = txtitemcode->text().trimmed();
    r.itemName = txtItemName->text().trimmed();
    r.categoryId = cbocategory->currentIndex() >= 0 ? cbocategory->currentData().toLongLong() : -1;
    r.mnfId = cboManufacturer->currentIndex() >= 0 ? cboManufacturer->currentData().toLongLong() : -1;
    r.manufacturer = cboManufacturer->currentText();
    r.unit = txtUnit->currentText();
    r.description = txtDescription->currentText();
    r.rack = txtRack->text();
    r.marketing = cboMarketing->currentText();
    r.schemes = txtSchemes->text();
    r.hsnCode = txtHSNCode->text();
    r.pack = val(txtPack);
    r.prate = val(txtPrate);
    r.mrp = val(txtMRP);
    r.rol = val(txtRol);
    r.eoq = val(txtEOQ);
    r.gstPer = val(txtGst);
    r.cstPer = val(txtCst);
    r.pstPer = val(txtPGST);
    r.sratePercentage = val(txtptrPercentage);
    r.igst = val(txtIGST);
    r.cgst = val(txtCGST);
    r.sgst = val(txtSGst);
    r.cess = val(txtCessPer);
    r.floodCess = val(txtFloodCessPer);
    r.active = chkActive->isChecked();
    r.rateInclusive = chkRateInclusiveOfTax->isChecked();
    r.rateInclusivePurchase = chkRateInclusiveOfTaxP->isChecked();
    r.medicine = chkMedicine->isChecked();
    r.addTaxToValue = chkAddtoValue->isChecked();
    r.addTaxToValueSales = chkAddtoValueSales->isChecked();
    r.firstPoint = chkFirstpointItem->isChecked();
    r.mrpTaxInclusive = chkMRPInclusive->isChecked();
    r.stamp = m_stamp;
    return r;
}

// Reports whether ctl holds a usable entry; if not, it names the entry in a message and moves the
// focus there. An editable combo must show exactly the text of its chosen row: typing "Abc" over
// the row "Abc Ltd" can leave the old row index in place, so the index alone would let the wrong
// manufacturer through.
bool frmNewItem::requireFilled(QWidget* ctl, const QString& name)
{
    bool empty = false;
    ui::Icon icon = ui::Icon::Information;
    if (auto* b = qobject_cast<QLineEdit*>(ctl)) {
        empty = b->text().trimmed().isEmpty();
    } else if (auto* c = qobject_cast<QComboBox*>(ctl)) {
        empty = c->currentIndex() < 0 || (c->isEditable() && c->currentText() != c->itemText(c->currentIndex()));
        icon = ui::Icon::Warning;
    }
    if (!empty)
        return true;
    ui::msgBox("Please enter " + name, ui::Ok, icon);
    ctl->setFocus();
    return false;
}

// Checks, saves and then either closes the form or readies it for the next item. The || chain
// stops at the first missing entry, so the user sees one message at a time. A refusal or database
// error returns false and leaves the form open.
bool frmNewItem::cmdSave_Click()
{
    if (!requireFilled(txtitemcode, "ItemCode") || !requireFilled(txtItemName, "ItemName") ||
        !requireFilled(cbocategory, "category") || !requireFilled(cboManufacturer, "Manufacturer"))
        return false;
    // Corrected in the box before record() reads it, so a pack of 0 goes to the save as 1.
    if (val(txtPack) == 0)
        txtPack->setText("1");
    if (!mdlControlManager::CheckPermission(m_edit ? 2 : 1, "Items"))
        return false;
    // Not const, because itemId and stamp are read back from it after the save.
    ItemRecord rec = record();
    try {
        itemmaster::save(companyDb(), rec, m_edit);
    } catch (const DuplicateItem&) {
        ui::msgBox(itemmaster::duplicateText(), ui::Ok, ui::Icon::Warning);
        txtitemcode->setFocus();
        return false;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    txtItemID->setText(QString::number(rec.itemId));
    m_stamp = rec.stamp;
    if (frmSubWindow::exists())
        frmSubWindow::instance()->AddupdateGloball(rec.itemId);
    // Must come before close(): otherwise closeEvent would take the entries just saved for unsaved
    // ones and ask.
    markUnchanged();
    if (m_edit) {
        close();
    } else {
        // The new entries of the lists come in with the next item.
        const QString unit = rec.unit, comp = rec.description, mkt = rec.marketing;
        for (auto [c, t] : std::initializer_list<std::pair<QComboBox*, QString>>{{txtUnit, unit}, {txtDescription, comp}, {cboMarketing, mkt}})
            if (!t.isEmpty() && c->findText(t, Qt::MatchFixedString) < 0)
                c->addItem(t, 0);
        LoadWindow(true, 0);
    }
    return true;
}

// Takes the HSN code and tax rates of the chosen category as a starting point that the user can
// still change. It overwrites what the boxes held, and a default that is null empties its box.
void frmNewItem::categoryChosen()
{
    if (cbocategory->currentText().isEmpty() || cbocategory->currentIndex() < 0)
        return;
    try {
        // One call fetches all defaults before the first box is written, so a failed read leaves
        // no mixture of old and new rates.
        const auto d = itemmaster::categoryDefaults(companyDb(), cbocategory->currentData().toLongLong());
        auto put = [](QLineEdit* b, const QVariant& v) { b->setText(v.isNull() ? QString() : textOr(v, {})); };
        put(txtHSNCode, d.hsn);
        put(txtCGST, d.cgst);
        put(txtSGst, d.sgst);
        put(txtIGST, d.igst);
        put(txtCessPer, d.cess);
    } catch (const std::exception&) {
        // the boxes keep what they had
    }
}

// Runs when the code box loses the focus. An empty name takes over the code. For a new item the
// code is then looked up, and if it is in use the user may load that item instead; an item under
// edit skips the lookup, which could find the item itself.
void frmNewItem::codeLeft()
{
    if (txtItemName->text().isEmpty())
        txtItemName->setText(txtitemcode->text());
    if (m_edit || txtitemcode->text().trimmed().isEmpty())
        return;
    try {
        const qint64 id = itemmaster::idOfCode(companyDb(), txtitemcode->text().trimmed());
        if (id > 0 && ui::msgBox("An Item with the same name exists. Do u want to load it now", ui::YesNo,
                                 ui::Icon::Question) == ui::Yes) {
            LoadWindow(false, id);
            chkActive->setChecked(true);
            m_edit = true;
        }
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()));
    }
}

// Both boxes get the text that halfRate gives for the IGST rate, replacing what was there. An IGST
// of 0 leaves CGST and SGST as typed, so they can be entered without it.
void frmNewItem::igstLeft()
{
    const double igst = val(txtIGST);
    if (igst != 0) {
        txtCGST->setText(itemmaster::halfRate(igst));
        txtSGst->setText(itemmaster::halfRate(igst));
    }
}

// With fresh set, as the "more" tick asks, the category window is readied for a new category; F3
// opens it without that step. Linking cbocategory through ObjCtl lets a category saved there
// appear in this form.
void frmNewItem::openCategoryWindow(bool fresh)
{
    shell::WindowRequest req;
    req.key = "frmCategory";
    auto* w = qobject_cast<frmCategory*>(openRegisteredWindow("frmCategory", req));
    if (!w)
        return;
    if (fresh)
        w->LoadWindow(false, 0);
    w->ObjCtl = cbocategory;
    w->setFocus();
}

// A newly made frmManufacturer starts with m_edit false, so it takes a new entry without a
// LoadWindow call; the saved name then appears, chosen, in cboManufacturer.
void frmNewItem::openManufacturerWindow()
{
    shell::WindowRequest req;
    req.key = "frmManufacturer";
    auto* w = qobject_cast<frmManufacturer*>(openRegisteredWindow("frmManufacturer", req));
    if (!w)
        return;
    w->CtlPassed = cboManufacturer;
    w->setFocus();
}

void frmNewItem::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        cmdSave_Click();
        return;
    }
    // The keypad flag is dropped so that it does not spoil the exact comparisons below. Other
    // modifiers still count, so Shift+Esc goes on to QWidget.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        || (e->key() == Qt::Key_F4 && mods == Qt::ControlModifier)) {
        // Closing the child window closes its frame in the main window too.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
        else close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Gathers the reactions of the widgets registered in buildForm. F3 on the two combos is used up
// here by returning true; focus events are only watched and go on to the widget, which needs them
// for its own cursor and drawing.
bool frmNewItem::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F3 && o == cbocategory) {
            openCategoryWindow(false);
            return true;
        }
        if (k->key() == Qt::Key_F3 && o == cboManufacturer) {
            openManufacturerWindow();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (o == txtitemcode)
            codeLeft();
        else if (o == txtIGST)
            igstLeft();
    } else if (e->type() == QEvent::FocusIn) {
        // Keyed by object name and built once, at the first FocusIn that arrives here. Renaming a
        // widget in buildForm loses its help text unless the key changes too.
        static const QHash<QString, QString> help = {
            {"chkMedicine", "Checked=Tax is calculated from MRP like MEDICINES. Unchecked=tax claculated from Rate "
                            "like VATable Item"},
            {"chkAddtoValueSales", "Add to Tax to Value 2"},
            {"chkAddtoValue", "Adding tax to value eventhough inx inclusive"},
            {"chkFirstpointItem", "Tax On Free Only 6"},
            {"chkMRPInclusive", "Determins whether the MRP is exclusive or inclusive. Normally MRP is Inclusive of "
                                "all taxes, change it to unchecked if necessary. "},
            {"chkRateInclusiveOfTax", "Checked= No further Tax amount is calculated in Sales . Unchecked=Tax amount "
                                      "will be calculated additionally "},
            {"chkRateInclusiveOfTaxP", "Checked= No further Tax amount is calculated in Purchase. Unchecked=Tax "
                                       "amount will be calculated additionally "},
        };
        const QString name = o->objectName();
        // txtCst and txtPGST have no text and clear the line; the other registered widgets without
        // an entry leave the last text standing.
        if (help.contains(name))
            txtQHelp->setText(help.value(name));
        else if (o == txtCst || o == txtPGST)
            txtQHelp->clear();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace masters
