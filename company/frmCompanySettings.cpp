/*
 * Builds and runs the window for a company's record in two modes, chosen by LoadWindow. For a new
 * company, cmdSubmit_Click passes only the code, name and year dates to companies::NewCompany. For
 * the open company, LoadWindow fills the fields from its record, and cmdSubmit_Click gathers them
 * into a companies::Record, saves it, then refreshes the copies kept in the settings, the main
 * window's title and the startup database. LoadWindow has to run before a save of an existing
 * company, since it sets mblnEditMode and m_companyId. Edits by the user enable the Save button.
 */
#include "company/frmCompanySettings.h"

#include "company/AdminGuard.h"
#include "company/Companies.h"
#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/shell/MainWindow.h"
#include "core/provision/Provision.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace company {

namespace {
QLineEdit* line(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // The limit cuts text set from code as well as typing. The constructor lowers it to 50 for the
    // company code.
    e->setMaxLength(100);
    return e;
}
QPlainTextEdit* multi(const char* name, int lines)
{
    // Tab moves on to the next field instead of entering a tab character. The height follows the
    // font: 4 lines at a spacing of 17 pixels give 4 * 17 + 12 = 80.
    auto* e = new QPlainTextEdit;
    e->setObjectName(name);
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
    mdlControlManager::SetMaxLines(e, lines);
    return e;
}
} // namespace

frmCompanySettings::frmCompanySettings(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmCompanySettings");
    setWindowTitle("Comapny Settings");
    setAttribute(Qt::WA_DeleteOnClose);

    txtCompCode = line("txtCompCode");
    txtCompCode->setMaxLength(50);
    // Letters and digits only, in capitals.
    txtCompCode->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), txtCompCode));
    // textEdited fires only for the user's typing, so the setText inside does not call this
    // handler again, and the code filled in by LoadWindow passes unchanged. Typing "ab1" gives
    // "AB1", while "7" reads as 7 and empties the field.
    connect(txtCompCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString up = t.toUpper();
        // A code that reads as a number above zero is wiped as it is typed.
        txtCompCode->setText(Numbers::Val(up) > 0 ? QString() : up);
    });
    txtNam = line("txtNam");
    // Go by the labels and the record, not the member names: txtKgst holds the GSTIN, txtCst the
    // online sales GSTIN, and txtEmail the licence and service numbers.
    txtKgst = line("txtKgst");
    txtCst = line("txtCst");
    txtCity = line("txtCity");
    txtPin = line("txtPin");
    txtCountry = line("txtCountry");
    txtPhone = line("txtPhone");
    txtFax = line("txtFax");
    txtadd = multi("txtadd", 4);
    txtEmail = multi("txtEmail", 2);
    cboState = new QComboBox;
    cboState->setObjectName("cboState");
    auto date = [](const char* name) {
        auto* d = new QDateEdit;
        d->setObjectName(name);
        d->setDisplayFormat("dd/MMM/yyyy");
        d->setCalendarPopup(true);
        return d;
    };
    dtpFystart = date("dtpFystart");
    dtpFyEnd = date("dtpFyEnd");
    cmdSubmit = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save [F5]");
    cmdSubmit->setObjectName("cmdSubmit");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");

    auto* form = new QGridLayout;
    int row = 0;
    // Puts a label in column col and its field in the next one, so col 2 fills columns 2 and 3 of
    // the same row. row is captured by reference, which lets each ++row below move the following
    // pairs down. The buddy makes a label's & shortcut focus its field.
    auto add = [&](const char* label, QWidget* w, int col = 0) {
        auto* l = new QLabel(label);
        l->setBuddy(w);
        form->addWidget(l, row, col);
        form->addWidget(w, row, col + 1);
    };
    add("Company Code:", txtCompCode);
    add("Financial Year:", dtpFystart, 2);
    ++row;
    add("Company &Name:", txtNam);
    add("F.Year Ending:", dtpFyEnd, 2);
    ++row;
    add("&Address:", txtadd);
    add("License / Service Nos:", txtEmail, 2);
    ++row;
    add("City: ", txtCity);
    add("&State:", cboState, 2);
    ++row;
    add("&Postal Code:", txtPin);
    add("Country:", txtCountry, 2);
    ++row;
    add("Phone:", txtPhone);
    add("Fax :", txtFax, 2);
    ++row;
    add("GSTIN:", txtKgst);
    add("ONLINE SALES GSTIN:", txtCst, 2);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(buttons);

    connect(cmdSubmit, &QPushButton::clicked, this, [this] { cmdSubmit_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto enable = [this] { cmdSubmit->setEnabled(true); };
    // findChildren sees the fields only because the layouts above have already made them children
    // of this window. Run before that, the loop would connect nothing.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, enable);
    // QPlainTextEdit has no signal for user edits alone, so filling these two from code enables
    // Save as well. LoadWindow switches it off again at its end.
    for (QPlainTextEdit* e : {txtadd, txtEmail})
        connect(e, &QPlainTextEdit::textChanged, this, enable);
    connect(cboState, &QComboBox::activated, this, enable);
    connect(dtpFystart, &QDateEdit::dateChanged, this, enable);
    connect(dtpFyEnd, &QDateEdit::dateChanged, this, enable);

    mdlControlManager::SetFormStyle(this);
    try {
        // Each entry carries its StateId as item data. LoadWindow finds the state by it and
        // cmdSubmit_Click reads it back for the record.
        for (const db::Row& r : companyDb().rows("SELECT StateId, State FROM tblStates ORDER BY StateId"))
            cboState->addItem(db::toText(r[1]), db::toInt(r[0]));
    } catch (const db::DbError&) {
    }
    // A combo box selects its first entry when it is filled. Clearing that keeps a state nobody
    // chose from being saved.
    cboState->setCurrentIndex(-1);
}

void frmCompanySettings::LoadWindow(bool blnNew)
{
    mblnEditMode = !blnNew;
    txtCompCode->setEnabled(blnNew);
    if (blnNew) {
        // The range comes before the dates because a date edit forces its value into the range.
        // The year offered runs from today to the same day 12 months on, such as 1 April 2024 to 1
        // April 2025.
        dtpFystart->setDateRange(QDate(1947, 1, 1), QDate(2050, 12, 1));
        dtpFyEnd->setDateRange(QDate(1947, 1, 1), QDate(2050, 12, 1));
        dtpFystart->setDate(QDate::currentDate());
        dtpFyEnd->setDate(QDate::currentDate().addMonths(12));
    } else {
        try {
            const db::Database& db = companyDb();
            const QDate least = companies::GetLeastStartDate(db);
            // With a valid least date the start cannot be moved past it. A later start set further
            // down would be pulled back to this maximum.
            if (least.isValid())
                dtpFystart->setMaximumDate(least);
            txtCompCode->setText(gLogin().gCompanyDb);
            if (const auto r = companies::load(db)) {
                m_companyId = r->id;
                txtNam->setText(r->name);
                txtadd->setPlainText(r->address);
                txtCity->setText(r->city);
                txtPin->setText(r->pin);
                txtCountry->setText(r->country);
                txtPhone->setText(r->phone);
                txtFax->setText(r->fax);
                txtEmail->setPlainText(r->licence);
                txtCst->setText(r->ecomGstin);
                txtKgst->setText(r->gstin);
                // The id decides when it is above zero; the state's name is matched only for
                // records without one. No match gives -1, which leaves the box empty.
                const int i = r->stateId > 0 ? cboState->findData(r->stateId) : cboState->findText(r->state);
                if (!r->state.trimmed().isEmpty() || r->stateId > 0)
                    cboState->setCurrentIndex(i);
                if (r->fyStart.isValid())
                    dtpFystart->setDate(r->fyStart);
                // Without a stored end, the year ends 12 months after the start field, so the
                // start must be set first.
                dtpFyEnd->setDate(r->fyEnd.isValid() ? r->fyEnd : dtpFystart->date().addMonths(12));
            } else {
                txtCompCode->setEnabled(false);
                txtNam->setEnabled(true);
            }
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        }
    }
    setWindowTitle("Comapny Settings");
    // This has to come last: filling the text boxes and dates above fires the signals that enable
    // Save.
    cmdSubmit->setEnabled(false);
}

// Returns true once the company is created or its record saved, with the window closed. On false
// the window stays open for correction.
bool frmCompanySettings::cmdSubmit_Click()
{
    if (!isAdministrator("Create Company", mblnEditMode ? 2 : 1))
        return false;
    // Equal dates are refused too, so the year must end at least one day after it starts.
    if (dtpFystart->date() >= dtpFyEnd->date()) {
        ui::msgBox(companies::dateOrderText(), ui::Ok, ui::Icon::Critical);
        return false;
    }
    if (txtCompCode->text().trimmed().isEmpty()) {
        ui::msgBox(companies::noCodeText(), ui::Ok, ui::Icon::Information);
        txtCompCode->setEnabled(true);
        txtCompCode->setFocus();
        return false;
    }
    if (txtNam->text().trimmed().isEmpty()) {
        ui::msgBox(companies::noNameText(), ui::Ok, ui::Icon::Information);
        txtNam->setFocus();
        return false;
    }
    if (!mblnEditMode) {
        db::Database startup;
        companies::NewResult r;
        try {
            startup = mdlConnection::OpenStartupDb();
            r = companies::NewCompany(startup, mdlConnection::databaseNames().model, txtCompCode->text(),
                                      txtNam->text(), dtpFystart->date(), dtpFyEnd->date());
        } catch (const db::DbError& e) {
            // The error's text goes into the same field as a refusal by NewCompany, which is the
            // one the message box below reads.
            r.message = e.text();
        }
        if (!r.ok) {
            // The icon depends on comparing the message with codeExistsText(), so that text must
            // keep coming from the one function.
            ui::msgBox(r.message, ui::Ok, r.message == companies::codeExistsText() ? ui::Icon::Information
                                                                                    : ui::Icon::Critical);
            txtCompCode->setEnabled(true);
            txtCompCode->selectAll();
            txtCompCode->setFocus();
            return false;
        }
        close();
        return true;
    }
    companies::Record rec;
    rec.id = m_companyId;
    rec.code = txtCompCode->text();
    rec.name = txtNam->text();
    rec.address = txtadd->toPlainText();
    rec.city = txtCity->text();
    rec.state = cboState->currentIndex() < 0 ? QString() : cboState->currentText();
    // With no state selected, the id is 0 and the name above is empty.
    rec.stateId = cboState->currentIndex() < 0 ? 0 : cboState->currentData().toLongLong();
    rec.pin = txtPin->text();
    rec.country = txtCountry->text();
    rec.phone = txtPhone->text();
    rec.fax = txtFax->text();
    rec.licence = txtEmail->toPlainText();
    rec.ecomGstin = txtCst->text();
    rec.gstin = txtKgst->text();
    rec.fyStart = dtpFystart->date();
    rec.fyEnd = dtpFyEnd->date();
    try {
        // An empty string means the record was saved; other text is the reason for refusal. It
        // also picks the field to focus: the state for requiredText(), otherwise the name.
        const QString refusal = companies::saveEdit(companyDb(), rec);
        if (!refusal.isEmpty()) {
            ui::msgBox(refusal, ui::Ok, ui::Icon::Information);
            (refusal == companies::requiredText() ? static_cast<QWidget*>(cboState) : txtNam)->setFocus();
            return false;
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text() + "\n" + companies::requiredText(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    // The copies are updated only after saveEdit has succeeded, so a refused save leaves them as
    // they were.
    companies::mirror(gLogin().gApp, rec);
    // The settings cache reads the GSTIN from the company-wide settings too.
    mdlMain::AppSetting("MYGSTIN", true, rec.gstin);
    mdlMain::AppSetting("MYECOMMERCEGSTIN", true, rec.ecomGstin);
    mdlMain::AppSetting("INTIMPLEMENTINGSTATECODE", true, QString::number(rec.stateId));
    if (frmMDIMain* m = shell::mainWindow())
        m->setWindowTitle("Varnok 7.2 [" + rec.name.trimmed() + " " + Dates::format(rec.fyStart) + "]");
    // The startup database is separate from the company's own, where the record is already saved.
    // A failure here is therefore reported, but the window still closes and the result is true.
    try {
        db::Database startup = mdlConnection::OpenStartupDb();
        companies::renameListed(startup, rec.code, rec.name);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    close();
    return true;
}

// F5 calls the save directly and does not depend on the Save button being enabled. Delete on the
// state box returns it to no selection.
void frmCompanySettings::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        cmdSubmit_Click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Delete && cboState->hasFocus()) {
        cboState->setCurrentIndex(-1);
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace company
