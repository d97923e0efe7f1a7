/*
 * Shows the application's settings on five tabs and stores those the user changed. Most boxes are
 * registered under their setting key in m_checks or m_edits, so loading and collecting can simply
 * walk the two maps; the rest are handled one by one. loadValues fills the boxes and keeps what
 * they then show in m_loaded, and shownValues collects the same form again for Apply and for the
 * unsaved-changes question. The tax change, the bulk updates and the purge of backups act at once,
 * apart from Apply, each after an administrator check and a confirmation.
 */
#include "company/frmOptions.h"

#include "company/AdminGuard.h"
#include "company/AppOptions.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/shell/ShellServices.h"
#include "core/shell/frmExplorer.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace company {

namespace {
// In the order of the slider's positions 0 to 4, which is also the number stored as
// DBLRoundOffMode. Reordering the labels would change the meaning of stored settings.
const char* kRoundLabels[] = {"None", "Normal", "Upward", "Downward", "Manual"};
// The one key whose box shows the opposite of its stored value: a stored 0 ticks the box, and a
// ticked box is collected as "0". loadValues and shownValues must both turn it round, or each load
// and save would flip it.
const QString kInverted = QStringLiteral("BLNLOADONSTARTUP");
// Brings a number to one spelling, so that a value of 2.50 becomes "2.5" and can be compared as
// text or looked up in a list.
QString num(const QString& text) { return QString::number(Numbers::Val(text), 'g', 15); }
} // namespace

frmOptions::frmOptions(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmOptions");
    setWindowTitle("Application Settings");
    setAttribute(Qt::WA_DeleteOnClose);

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName("SSTab1");
    // The tabs are built before cmdApply exists. Their handlers capture this and read the member
    // only when they fire, so nothing in the tab builders may set off a handler that uses the
    // button.
    SSTab1->addTab(optionsTab(), "Options");
    SSTab1->addTab(taxTab(), "Tax");
    SSTab1->addTab(currencyTab(), "Currency");
    SSTab1->addTab(reportTab(), "Report");
    SSTab1->addTab(backupTab(), "Backup");
    cmdOK = new QPushButton("&OK");
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("&Cancel");
    cmdCancel->setObjectName("cmdCancel");
    cmdApply = new QPushButton("A&pply");
    cmdApply->setObjectName("cmdApply");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* v = new QVBoxLayout(this);
    v->addWidget(SSTab1, 1);
    v->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    mdlControlManager::SetFormStyle(this);
    // Comes last, since it walks both maps and uses the widgets of every tab as well as cmdApply.
    loadValues();
}

// Makes a tick box and registers it under its key, which is all it takes for the box to be loaded,
// compared and stored. A key used twice would leave the earlier box out of all three.
QCheckBox* frmOptions::check(const char* name, const QString& text, const QString& key)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    m_checks[key] = c;
    // clicked comes from the user and not from setChecked, so filling the boxes in loadValues does
    // not enable Apply.
    connect(c, &QCheckBox::clicked, this, [this] { cmdApply->setEnabled(true); });
    return c;
}

// Makes a line edit with an optional length limit, where 0 or less means none is set. With an
// empty key the box is not registered, and the caller has to keep the pointer and handle loading
// and storing itself, as the margins do.
QLineEdit* frmOptions::edit(const char* name, const QString& key, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (!key.isEmpty())
        m_edits[key] = e;
    // textEdited is sent for typing but not for setText. Code that changes a box on the user's
    // behalf, such as the folder choice on the backup tab, must enable Apply itself.
    connect(e, &QLineEdit::textEdited, this, [this] { cmdApply->setEnabled(true); });
    return e;
}

QWidget* frmOptions::optionsTab()
{
    auto* w = new QWidget;
    auto* grid = new QGridLayout;
    QCheckBox* boxes[] = {
        check("chkLoadonStartup", "Turbo Item Loading", kInverted),
        check("chkMfgDate", "Manufacturing Date", "MfgDate"),
        check("chkEditSaleRate", "Edit Sale Rate", "BLNEDITSALERATE"),
        check("chkshowRates", "Show Previous Customer Rates In Sales", "ShowRates"),
        check("chkAutoSrate", "Auto Calc Srate (PTR+TAX)", "BLNAUTOSRATE"),
        check("chkProfitPercentage", "Auto Calc Srate (PTR + Profit%) Generic", "BLNAUTOSRATEPERCENTAGE"),
        check("chkItemDiscount", "Sales Item Discount ", "ItemDiscount"),
        check("chkTaxForFree", "Tax for Free", "BLNTAXONFREE"),
        check("chkAutotaxModeInSales", "Auto Taxmode Sales", "BLNAUTOTAXMODE"),
        check("chkShowExpired", "Show Expiry on Startup", "EXPIREDONSTARTUP"),
        check("chkEstimate", "Enable Estimate", "Estimate"),
        check("chkOrder", "Order Processing", "Order"),
        check("chkDeliveryNote", "Delivery / Receipt Note", "BLNRECEIPTNOTES"),
        check("chkShowbalanceInSales", "Show Cust Bal in Sales ", "BLNShowbalanceInSales"),
        check("CHKpRICELIST", "Price List", "BLNPRICELIST"),
    };
    // Two columns filled row by row: index 5 goes to row 2, column 1, and the last of the fifteen,
    // index 14, stands alone in row 7.
    for (int i = 0; i < int(std::size(boxes)); ++i)
        grid->addWidget(boxes[i], i / 2, i % 2);

    CboState = new QComboBox;
    CboState->setObjectName("CboState");
    auto* form = new QFormLayout;
    form->addRow("Cess %:", edit("txtASTPCent", "ASTPCent", 2));
    auto* stateLabel = new QLabel("&State:");
    stateLabel->setBuddy(CboState);
    form->addRow(stateLabel, CboState);
    form->addRow("Windows Print Item Name Character Length:", edit("txtItemCharLength", "INTITEMCHARLENGTH"));
    // The edit has to be registered before this lookup. On a missing key the map's [] would insert
    // a null pointer, which loadValues would later use.
    mdlControlManager::SetKeyFilter(m_edits["ASTPCent"], mdlControlManager::KeyFilter::Numeric);
    mdlControlManager::SetKeyFilter(m_edits["INTITEMCHARLENGTH"], mdlControlManager::KeyFilter::Numeric);

    auto* round = new QGroupBox("Bill Round Off");
    round->setObjectName("fraSalesRoundOFF");
    sldRoundOff = new QSlider(Qt::Horizontal);
    sldRoundOff->setObjectName("sldRoundOff");
    sldRoundOff->setRange(0, 4);
    sldRoundOff->setPageStep(1);
    sldRoundOff->setTickPosition(QSlider::TicksBelow);
    auto* labels = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        lblRound[i] = new QLabel(kRoundLabels[i]);
        labels->addWidget(lblRound[i]);
        if (i < 4)
            labels->addStretch();
    }
    auto* rv = new QVBoxLayout(round);
    rv->addWidget(sldRoundOff);
    rv->addLayout(labels);
    auto* block = new QFormLayout;
    block->addRow("RoundOff Block:", edit("txtRoundOffBlock", "DBLRoundOffBlock"));
    rv->addLayout(block);
    // Connected after the labels and the block edit exist, because sliderMoved uses all of them.
    connect(sldRoundOff, &QSlider::valueChanged, this, &frmOptions::sliderMoved);

    auto* v = new QVBoxLayout(w);
    v->addLayout(grid);
    v->addLayout(form);
    v->addWidget(round);
    v->addStretch();
    return w;
}

QWidget* frmOptions::taxTab()
{
    auto* w = new QWidget;
    auto* prefixes = new QFormLayout;
    // The keys are registered by edit(), so a further prefix needs only a row in this table to be
    // loaded and stored.
    const struct {
        const char* name;
        const char* label;
        const char* key;
    } p[] = {{"txtSalesPrefix", "Sales InvNo Prefix:", "SALESPREFIX"},
             {"txtPettySalePrefix", "Petty Sales InvNo Prefix:", "PETTYSALESPREFIX"},
             {"txtsalescashprefix", "Sales Cash Prefix:", "SALESCASHPREFIX"},
             {"txtsalescardprefix", "Sales Credit Prefix:", "SALESCREDITPREFIX"}};
    for (const auto& x : p) {
        QLineEdit* e = edit(x.name, x.key);
        mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Alpha);
        prefixes->addRow(x.label, e);
    }
    auto* rates = new QGridLayout;
    // The six percentages have no key: they are input for cmdChange_Click and not settings. They
    // are neither loaded nor collected, so typing in them does not count as an unsaved change.
    txtGst = edit("txtGst", {}, 5);
    txtCst = edit("txtCst", {}, 5);
    txtPGST = edit("txtPGST", {}, 5);
    txtVAT = edit("txtVAT", {}, 5);
    txtNewCST = edit("txtNewCST", {}, 5);
    txtNewPGST = edit("txtNewPGST", {}, 5);
    rates->addWidget(new QLabel("New VAT %"), 0, 2);
    // Each caption names its box (no stray "&" shown); CST takes S, as C is Cancel's.
    rates->addWidget(ui::caption("&VAT%:", txtGst), 1, 0);
    rates->addWidget(txtGst, 1, 1);
    rates->addWidget(txtVAT, 1, 2);
    rates->addWidget(ui::caption("C&ST%:", txtCst), 2, 0);
    rates->addWidget(txtCst, 2, 1);
    rates->addWidget(txtNewCST, 2, 2);
    rates->addWidget(new QLabel("Purch Tax%:"), 3, 0);
    rates->addWidget(txtPGST, 3, 1);
    rates->addWidget(txtNewPGST, 3, 2);
    auto* change = new QPushButton("Change");
    change->setObjectName("cmdChange");
    rates->addWidget(change, 4, 2);
    connect(change, &QPushButton::clicked, this, &frmOptions::cmdChange_Click);
    auto* bulk = new QGridLayout;
    const auto& list = options::bulkUpdates();
    for (int i = 0; i < int(list.size()); ++i) {
        auto* b = new QPushButton(list[i].caption);
        b->setObjectName(list[i].button);
        bulk->addWidget(b, i / 2, i % 2);
        // The index is captured by value, as i has moved on when the button is clicked. bulkUpdate
        // looks the entry up again in the same list, so position and button must keep matching.
        connect(b, &QPushButton::clicked, this, [this, i] { bulkUpdate(i); });
    }
    auto* v = new QVBoxLayout(w);
    v->addLayout(prefixes);
    v->addLayout(rates);
    v->addLayout(bulk);
    v->addStretch();
    return w;
}

QWidget* frmOptions::currencyTab()
{
    auto* w = new QWidget;
    // Makes a list of 0 to 6 decimals. The item's text is the setting itself: loadValues searches
    // for it and shownValues reads it back.
    auto digits = [this](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        for (int i = 0; i <= 6; ++i)
            c->addItem(QString::number(i));
        connect(c, &QComboBox::activated, this, [this] { cmdApply->setEnabled(true); });
        return c;
    };
    txtCurrencyFormat = digits("txtCurrencyFormat");
    txtQtyFormat = digits("txtQtyFormat");
    cboCurrencyFormat = new QComboBox;
    cboCurrencyFormat->setObjectName("cboCurrencyFormat");
    // The position is what counts: the first entry is stored as NOKINWORDS 0, the second as 1.
    cboCurrencyFormat->addItems({"Millions & Billions", "Lakhs & Crores"});
    connect(cboCurrencyFormat, &QComboBox::activated, this, [this] { cmdApply->setEnabled(true); });
    auto* form = new QFormLayout(w);
    form->addRow("Currency Decimals :", txtCurrencyFormat);
    form->addRow("Stock Qty Decimals:", txtQtyFormat);
    form->addRow("In Words:", cboCurrencyFormat);
    form->addRow("Major Symbol: ", edit("txtMajor", "MAJORCURRENCY"));
    form->addRow("Minor Symbol:", edit("txtMinor", "MINORCURRENCY"));
    form->addRow(check("chkArab", "Middle East Currency Format", "BLNArabCurrency"));
    return w;
}

QWidget* frmOptions::reportTab()
{
    auto* w = new QWidget;
    txtLeft = edit("txtLeft", {});
    txtRight = edit("txtRight", {});
    txtTop = edit("txtTop", {});
    txtBottom = edit("txtBottom", {});
    auto* margins = new QGroupBox("Report Margins (In INCHES) :");
    auto* mg = new QGridLayout(margins);
    mg->addWidget(new QLabel("Left:"), 0, 0);
    mg->addWidget(txtLeft, 0, 1);
    mg->addWidget(new QLabel("Right:"), 0, 2);
    mg->addWidget(txtRight, 0, 3);
    mg->addWidget(new QLabel("Top:"), 1, 0);
    mg->addWidget(txtTop, 1, 1);
    mg->addWidget(new QLabel("Bottom:"), 1, 2);
    mg->addWidget(txtBottom, 1, 3);
    // The margins carry no key because their stored form differs from the shown one; marginShown
    // and marginStored convert between the two.
    for (QLineEdit* e : {txtLeft, txtRight, txtTop, txtBottom})
        mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Numeric);
    auto* v = new QVBoxLayout(w);
    v->addWidget(margins);
    v->addWidget(check("chkShowCompanyName", "Show Company Name", "BLNSHOWCOMPANYNAME"));
    v->addWidget(check("chkShowCompanyAddress", "Show Company Address", "BLNSHOWCOMPANYADDRESS"));
    auto* logo = new QFormLayout;
    logo->addRow("Logo Path:", edit("txtLogoPath", "REPORTLOGOPATH"));
    v->addLayout(logo);
    v->addStretch();
    return w;
}

QWidget* frmOptions::backupTab()
{
    auto* w = new QWidget;
    cboBackupInterval = new QComboBox;
    cboBackupInterval->setObjectName("cboBackupInterval");
    // The days travel as item data, so the wording of an interval can change without touching the
    // stored number.
    for (const options::Interval& i : options::intervals())
        cboBackupInterval->addItem(i.text, i.days);
    connect(cboBackupInterval, &QComboBox::activated, this, [this] { cmdApply->setEnabled(true); });
    auto* browse = new QPushButton("&Browse");
    browse->setObjectName("cmdBrowse");
    auto* purge = new QPushButton("PurgeBackup");
    purge->setObjectName("cmdPurgebackups");
    auto* form = new QFormLayout;
    form->addRow(check("chkAutobackup", "Auto Backup", "BLNAUTOBACKUP"));
    form->addRow("Backup Interval:", cboBackupInterval);
    auto* path = new QHBoxLayout;
    path->addWidget(edit("txtbackupPath", "StrBackupString"), 1);
    path->addWidget(browse);
    form->addRow("Backup Path:", path);
    auto* v = new QVBoxLayout(w);
    v->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addWidget(purge);
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, "Select the folder to backup",
                                                              m_edits["StrBackupString"]->text());
        // A cancelled dialog returns an empty string, which must not wipe the path already
        // entered.
        if (!dir.isEmpty()) {
            m_edits["StrBackupString"]->setText(QDir::toNativeSeparators(dir));
            cmdApply->setEnabled(true);
        }
    });
    connect(purge, &QPushButton::clicked, this, &frmOptions::cmdPurgebackups_Click);
    return w;
}

// Marks the label of the chosen mode in bold and opens the block edit for Normal, Upward and
// Downward, positions 1 to 3. For None and Manual the edit is disabled, but its text is kept and
// still collected.
void frmOptions::sliderMoved(int pos)
{
    for (int i = 0; i < 5; ++i) {
        QFont f = lblRound[i]->font();
        f.setBold(i == pos);
        lblRound[i]->setFont(f);
    }
    m_edits["DBLRoundOffBlock"]->setEnabled(pos >= 1 && pos <= 3);
    cmdApply->setEnabled(true);
}

// Fills every registered box from the stored settings, then takes the shown state as the new
// baseline. It runs at opening and again after a successful Apply, so it must cope with boxes that
// are already filled.
void frmOptions::loadValues()
{
    try {
        m_loaded = options::load(companyDb());
        // Emptied first, since a second run would otherwise list every state twice.
        CboState->clear();
        for (const db::Row& r : companyDb().rows("SELECT StateId, State FROM tblStates ORDER BY State"))
            CboState->addItem(db::toText(r[1]), db::toInt(r[0]));
        // Added after the sorted rows so that it stands last; its item data 0 is what gets stored
        // for it.
        CboState->addItem("<Other Places>", 0);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it) {
        // A missing key gives an empty text from value(), the same as an empty setting, so no
        // separate test for the key is made.
        const bool on = Numbers::Val(m_loaded.value(it.key())) != 0;
        it.value()->setChecked(it.key() == kInverted ? !on : on);
    }
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        const QString v = m_loaded.value(it.key());
        // These two are shown in the plain number form; the other edits show the stored text
        // unchanged.
        const bool numeric = it.key() == "ASTPCent" || it.key() == "INTITEMCHARLENGTH";
        it.value()->setText(numeric ? num(v) : v);
    }
    txtLeft->setText(options::marginShown(m_loaded.value("INTREPORT_LEFT")));
    txtRight->setText(options::marginShown(m_loaded.value("INTREPORT_RIGHT")));
    txtTop->setText(options::marginShown(m_loaded.value("INTREPORT_TOP")));
    txtBottom->setText(options::marginShown(m_loaded.value("INTREPORT_BOTTOM")));
    // A stored count outside 0 to 6 is not found, and index -1 leaves the list without a choice.
    // shownValues then omits the key, so the number is not replaced by one the user never picked.
    txtCurrencyFormat->setCurrentIndex(txtCurrencyFormat->findText(num(m_loaded.value("NOKAMT"))));
    txtQtyFormat->setCurrentIndex(txtQtyFormat->findText(num(m_loaded.value("NOKQTY"))));
    cboCurrencyFormat->setCurrentIndex(Numbers::Val(m_loaded.value("NOKINWORDS")) != 0 ? 1 : 0);
    mdlControlManager::SelectByItemData(cboBackupInterval, qint64(Numbers::Val(m_loaded.value("intBackupInterval"))));
    mdlControlManager::SelectByItemData(CboState, qint64(Numbers::Val(m_loaded.value("INTIMPLEMENTINGSTATECODE"))));
    const int mode = int(Numbers::Val(m_loaded.value("DBLRoundOffMode")));
    // Keeps a stored mode within the slider's positions: 7 becomes 4 and -1 becomes 0.
    sldRoundOff->setValue(qBound(0, mode, 4));
    // setValue sends no signal when the position stays the same, as with mode 0 on a new slider.
    // The direct call makes sure that the bold label and the block edit fit in that case too.
    sliderMoved(sldRoundOff->value());
    // What the boxes show now is what Apply compares with: only what the user
    // changes is stored, so an Apply without changes stores nothing.
    m_loaded = shownValues();
    // Has to be last, because sliderMoved above enables the button.
    cmdApply->setEnabled(false);
}

// Collects the state of the boxes in stored form, keyed by setting. Apply, isChanged and the
// baseline all use it, so two results differ only where a box differs, and rounding done while
// converting a margin for display does not pass for a change by the user.
QMap<QString, QString> frmOptions::shownValues() const
{
    QMap<QString, QString> out;
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it) {
        const bool on = it.value()->isChecked();
        out[it.key()] = (it.key() == kInverted ? !on : on) ? "1" : "0";
    }
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        out[it.key()] = it.value()->text();
    // Written the same way as on loading, so retyping "5" as "05" is no change.
    out["ASTPCent"] = num(out["ASTPCent"]);
    out["INTREPORT_LEFT"] = options::marginStored(txtLeft->text());
    out["INTREPORT_RIGHT"] = options::marginStored(txtRight->text());
    out["INTREPORT_TOP"] = options::marginStored(txtTop->text());
    out["INTREPORT_BOTTOM"] = options::marginStored(txtBottom->text());
    // Without a choice the key stays out of the map altogether, which differs from storing an
    // empty value. The state below follows the same rule.
    if (txtCurrencyFormat->currentIndex() >= 0)
        out["NOKAMT"] = txtCurrencyFormat->currentText();
    if (txtQtyFormat->currentIndex() >= 0)
        out["NOKQTY"] = txtQtyFormat->currentText();
    out["NOKINWORDS"] = QString::number(cboCurrencyFormat->currentIndex() == 0 ? 0 : 1);
    // No choice counts as 0, which cmdApply_Click treats as no interval and so does not ask for an
    // existing backup folder.
    out["intBackupInterval"] =
        QString::number(cboBackupInterval->currentIndex() < 0 ? 0 : cboBackupInterval->currentData().toInt());
    if (CboState->currentIndex() >= 0)
        out["INTIMPLEMENTINGSTATECODE"] = QString::number(CboState->currentData().toInt());
    out["DBLRoundOffMode"] = QString::number(sldRoundOff->value());
    return out;
}

// Checks, asks for the administrator, stores and reloads, in that order. It returns true only
// after the settings were stored; cmdOK_Click relies on this to keep the window open otherwise.
bool frmOptions::cmdApply_Click()
{
    QMap<QString, QString> shown = shownValues();
    const bool server = gLogin().gBlnServer;
    // The folder is checked only on the server and only with an interval other than 0; elsewhere a
    // path that does not exist here is accepted.
    if (server && shown["intBackupInterval"] != "0" && !QDir(shown["StrBackupString"]).exists()) {
        ui::msgBox("Please choose a correct  backup path", ui::Ok, ui::Icon::Critical);
        return false;
    }
    // True for text that reads as a number as a whole: "12" does and "A12" does not. An empty
    // prefix is no number either and brings no message. The messages below inform the user and do
    // not stop the saving.
    auto numeric = [](const QString& s) {
        bool ok = false;
        s.trimmed().toDouble(&ok);
        return ok;
    };
    if (numeric(shown["SALESPREFIX"]))
        ui::msgBox("Please enter at least an alphabet in sales prefix", ui::Ok, ui::Icon::Warning);
    if (numeric(shown["PETTYSALESPREFIX"]))
        ui::msgBox("Please enter at least an alphabet in pettysales prefix ", ui::Ok, ui::Icon::Warning);
    // Asked before anything is written. A refusal leaves the boxes and the baseline alone, so the
    // changes still count as unsaved.
    if (!isAdministrator("Application Settings", 2))
        return false;
    // Asked only when the count turns to zero, not on each Apply with zero already in use. Any
    // answer but Yes stores 2 decimals, whatever was loaded: going from 3 to 0 and answering No
    // gives 2.
    if (shown["NOKAMT"] == "0" && m_loaded.value("NOKAMT") != "0") {
        const int a = ui::msgBox("Are you sure to Set the currency format to Zero Decimals, It may seriously affect "
                                 "the values, (if decimal values entered).",
                                 ui::YesNo, ui::Icon::Question);
        if (a != ui::Yes)
            shown["NOKAMT"] = "2";
    }
    try {
        // The baseline goes along with the new values so that unchanged settings can be told apart
        // from changed ones.
        options::apply(companyDb(), shown, m_loaded, server);
    } catch (const db::DbError& e) {
        ui::msgBox("The settings were not saved:\n" + e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    // The running program takes over the stored settings first, and the explorer is rebuilt after
    // that. The main window may be absent, hence the test.
    shell::loadSettings();
    if (frmMDIMain* m = shell::mainWindow())
        m->explorer()->InitForm();
    // Reads back what was stored and makes it the new baseline, after which isChanged is false and
    // Apply is disabled.
    loadValues();
    return true;
}

void frmOptions::cmdChange_Click()
{
    if (!isAdministrator("Application Settings", 2))
        return;
    if (ui::msgBox("Are you sure you want to update the itemtaxes", ui::YesNo, ui::Icon::Question) != ui::Yes)
        return;
    // The values go in as pairs, the old rate from the left column and then the new one from the
    // right, for VAT, CST and purchase tax in turn. All six are plain numbers, so the compiler
    // would not notice a swap.
    options::TaxChange c{Numbers::Val(txtGst->text()),  Numbers::Val(txtVAT->text()),
                         Numbers::Val(txtCst->text()),  Numbers::Val(txtNewCST->text()),
                         Numbers::Val(txtPGST->text()), Numbers::Val(txtNewPGST->text())};
    try {
        const auto n = options::changeTaxes(companyDb(), c);
        // The three counts come back in the same order as the pairs: VAT, CST, purchase tax.
        ui::msgBox(QStringLiteral("VAT Percentages updated for [%1] Items \nCST Percentages updated for [%2] Items "
                                  "\nPurchase ST Percentages updated for [%3] Items ")
                       .arg(n[0])
                       .arg(n[1])
                       .arg(n[2]),
                   ui::Ok, ui::Icon::Information);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

// Runs one entry of options::bulkUpdates(), chosen by the position its button was given in taxTab.
// The administrator check and the entry's own question both come before any change to the data.
void frmOptions::bulkUpdate(int index)
{
    const auto& list = options::bulkUpdates();
    if (index < 0 || index >= int(list.size()))
        return;
    if (!isAdministrator("Application Settings", 2))
        return;
    if (ui::msgBox(list[index].question, ui::YesNo, ui::Icon::Question) != ui::Yes)
        return;
    try {
        // If this throws, the reload below is skipped and the error is shown instead.
        options::runBulkUpdate(companyDb(), list[index]);
        // The item picker reloads the items with their new flags.
        if (shell::hasCommand("PreloadItemPicker"))
            shell::runCommand("PreloadItemPicker");
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

void frmOptions::cmdPurgebackups_Click()
{
    if (!isAdministrator("Application Settings", 2))
        return;
    if (ui::msgBox("Are you sure to Delete old backupfiles", ui::YesNo, ui::Icon::Question) != ui::Yes)
        return;
    // Works on the path now in the box, whether or not it has been applied.
    const QStringList gone = options::purgeBackups(m_edits["StrBackupString"]->text());
    shell::writeUserLog(QStringLiteral("Old backups deleted: %1 files").arg(gone.size()));
    ui::msgBox(QStringLiteral("%1 old backup files deleted; the newest backup of each company is kept.")
                   .arg(gone.size()),
               ui::Ok, ui::Icon::Information);
}

// Compares whole maps, so a key present on one side only also counts as a change, for example once
// decimals are picked where none were selected.
bool frmOptions::isChanged() const { return shownValues() != m_loaded; }

QString frmOptions::discardText()
{
    return QStringLiteral("You have changed settings that are not saved. Close without saving them?");
}

bool frmOptions::cmdOK_Click()
{
    // With nothing changed Apply is not run, so OK then closes without asking for the
    // administrator. If Apply fails or is refused the window stays open with the entries intact.
    if (isChanged() && !cmdApply_Click())
        return false;
    // Set before close(), because closeEvent runs inside that call and would otherwise be free to
    // ask about unsaved changes.
    m_leaving = true;
    close();
    return true;
}

void frmOptions::cmdCancel_Click() { close(); }

// Cancel, Escape and the title bar's close button all end up here, so the question about unsaved
// settings has this single place. Ignoring the event keeps the window, which would otherwise be
// deleted on closing.
void frmOptions::closeEvent(QCloseEvent* e)
{
    if (!m_leaving && isChanged() &&
        !ui::askDropUnsaved(discardText())) {
        e->ignore();
        return;
    }
    m_leaving = true;
    QWidget::closeEvent(e);
}

void frmOptions::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window takes the keyboard when it opens: the first box of its tab.
    activateWindow();
    QWidget* page = SSTab1->currentWidget();
    // The focus chain is a ring through the whole window. The walk starts behind the page and
    // skips what lies outside it, is hidden or disabled, or cannot be reached by Tab. Coming back
    // to the page means nothing fits, and the tab bar takes the focus instead.
    QWidget* first = page ? page->nextInFocusChain() : nullptr;
    while (first && first != page && (!page->isAncestorOf(first) || !first->isVisible() || !first->isEnabled() ||
                                      !(first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    if (first && first != page) first->setFocus(Qt::ActiveWindowFocusReason);
    else SSTab1->setFocus(Qt::ActiveWindowFocusReason);
}

void frmOptions::keyPressEvent(QKeyEvent* e)
{
    // Takes the same way as the Cancel button, so Escape does not drop changes without a question.
    if (e->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace company
