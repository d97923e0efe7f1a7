/*
 * Builds the login window, fills it from the saved settings and the server's company list, and
 * turns OK into a checked login and the start of work. startLogin() runs loadWindow() before
 * showing anything; from then on button signals and the event filter drive it, with cmdOK_Click()
 * calling LogCheck() and then LoginLogic::startWork(). Companies sit in two combo boxes with
 * matching positions, and the chosen code goes into gLogin().gCompanyDb, which must be set before
 * the login is checked. A zero-interval timer prepares that company's connection while the user
 * types. When the server can't be reached, chooseServer() picks another and runs the load again.
 */
#include "core/shell/frmLogin.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/shell/MainWindow.h"
#include "core/shell/SavedPassword.h"
#include "core/shell/frmServerName.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include <QKeyEvent>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

using namespace shell;

// Without a parent the main window becomes the parent, so the login window stays above it and is
// destroyed with it. The window flags give a title bar without the usual system buttons.
frmLogin::frmLogin(frmMDIMain* main, QWidget* parent)
    : QDialog(parent ? parent : static_cast<QWidget*>(main), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_main(main), m_logic(main)
{
    setObjectName("frmLogin");
    setWindowTitle("Login");

    m_user = new QComboBox(this);
    m_user->setObjectName("txtUserName");
    m_user->setEditable(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName("txtPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_save = new QCheckBox("&Save password", this);
    m_save->setObjectName("chkpwd");
    m_companyDisp = new QComboBox(this);
    m_companyDisp->setObjectName("cboCompanyDisp");
    // Never shown: it holds the company codes in the same order as the names in m_companyDisp, so
    // one position serves both lists. Filling or clearing one without the other would pair a name
    // with the wrong code.
    m_company = new QComboBox(this);
    m_company->setObjectName("cboCompany");
    m_company->hide();
    m_date = new QDateEdit(this);
    m_date->setObjectName("dtpAppDate");
    m_date->setDisplayFormat("dd/MMM/yyyy");
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("cmdOK");
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cmdCancel");

    auto* form = new QFormLayout;
    // The buddy makes the label's Alt key reach its field: Alt+U puts the cursor in the user box.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("&User:", m_user), m_user);
    form->addRow(label("&Password:", m_password), m_password);
    form->addRow(QString(), m_save);
    form->addRow(label("&Company:", m_companyDisp), m_companyDisp);
    form->addRow(label("&Date:", m_date), m_date);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    // The program's name and logo above the fields.
    auto* logo = new QLabel(this);
    logo->setObjectName("imgLogo");
    logo->setPixmap(ui::logo(48));
    logo->setAlignment(Qt::AlignCenter);
    auto* tagline = new QLabel("Billing, stock and accounts for chemists and medicine wholesalers", this);
    tagline->setObjectName("lblTagline");
    tagline->setAlignment(Qt::AlignCenter);
    QPalette tp = tagline->palette();
    tp.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x58));
    tagline->setPalette(tp);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_user->setMinimumWidth(220);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(logo);
    lay->addWidget(tagline);
    lay->addWidget(rule);
    lay->addSpacing(4);
    lay->addLayout(form);
    lay->addSpacing(6);
    lay->addLayout(buttons);
    lay->addWidget(m_company);
    // The layout keeps the window at its preferred size, so the user can't resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_save);
    setTabOrder(m_save, m_companyDisp);
    setTabOrder(m_companyDisp, m_date);
    setTabOrder(m_date, m_ok);
    setTabOrder(m_ok, m_cancel);

    m_prepare = new QTimer(this);
    m_prepare->setSingleShot(true);
    // An interval of zero fires once control is back in the event loop, so the window can react
    // before the connection work begins. Several starts before that collapse into a single run.
    m_prepare->setInterval(0);
    // The conditions are tested when the timer fires, not when it is started: by then the window
    // may have been hidden or the login finished.
    connect(m_prepare, &QTimer::timeout, this, [this] {
        if (isVisible() && !m_loggedIn)
            mdlConnection::PrepareCompanyDb();
    });
    // Carries the position over to the code list, whose own handler then sets gCompanyDb. Position
    // -1 (nothing selected) is ignored, so the last code stays in force.
    connect(m_companyDisp, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < m_company->count())
            m_company->setCurrentIndex(i);
    });
    connect(m_company, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            gLogin().gCompanyDb = m_company->itemText(i);
        // While loadWindow() fills the lists before the first show, this starts nothing;
        // startLogin() starts the timer itself after show().
        if (isVisible())
            m_prepare->start();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The shop's keyboard flow: Enter moves from the user box to the password,
    // and Enter in the password logs in.
    mdlControlManager::SetFormStyle(this);
    // Tab passes through the company list without opening it.
    mdlControlManager::KeepListShut(m_companyDisp);
    // Qt runs the filter installed last first, so adding these after SetFormStyle() puts them
    // ahead of any filter that call gives the same boxes.
    m_password->installEventFilter(this);
    m_user->installEventFilter(this);
    // Enter in the company box logs in as well (its list, when open, takes
    // its own Enter first).
    m_companyDisp->installEventFilter(this);
    // And in the date box: a typed date needs one Enter, not a second on OK.
    m_date->installEventFilter(this);
}

// Returning true swallows the key, so neither the box nor the dialog's default button acts on it a
// second time. Enter with Shift is not caught here and goes on to the normal handling.
bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in an empty user box keeps the cursor there: a password typed
    // under no user name would only bring the refusal.
    if (watched == m_user && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & Qt::ShiftModifier) && m_user->currentText().trimmed().isEmpty())
            return true;
    }
    if ((watched == m_password || watched == m_companyDisp || watched == m_date) &&
        event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & Qt::ShiftModifier)) {
            // A date being typed is taken as it stands.
            if (watched == m_date) m_date->interpretText();
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// m_startup is the handle loadWindow() took after listing the companies. Comparing impl() tells
// whether the global connection is still that one; the first test keeps two empty handles from
// counting as a match.
frmLogin::~frmLogin()
{
    // Unload: the startup connection is released with the window (unless a newer
    // login window already opened its own).
    if (m_startup.impl() && gLogin().gStartupConnection.impl() == m_startup.impl())
        gLogin().gStartupConnection.close();
}

void frmLogin::startLogin()
{
    loadWindow();
    if (frmMDIMain::endRequested())
        return;   // the server window's Cancel ended the program
    // show() returns at once, unlike exec(): the caller goes on while the login is completed later
    // through the buttons.
    show();
    raise();
    activateWindow();
    // The keys start in the user box unless it holds a name (a blank one is
    // none): then in the password under it.
    (m_user->currentText().trimmed().isEmpty() ? static_cast<QWidget*>(m_user) : m_password)->setFocus();
    m_prepare->start();
}

// Also run again by chooseServer(), which empties both company lists first. Errors from the server
// are caught here and end in a message or the server window, not in the caller.
void frmLogin::loadWindow()
{
    // Place: the middle of the screen, a little low.
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Needs the size settled by adjustSize(). On a free area of 1920 by 1040 at the origin, a
        // window of 300 by 400 goes to x = 959 - 150 - 3 = 806 and y = 519 + 66 - 200 = 385.
        move(r.center().x() - width() / 2 - 3, r.center().y() + 66 - height() / 2);
    }
    const QString program = AppPaths::programName();
    LoginState& g = gLogin();

    const QString usr = ui::Registry::get(program, "Settings", "USR");
    if (!usr.isEmpty()) {
        m_user->setEditText(usr);
        m_password->setText(SavedPassword::load(usr));
        m_save->setChecked(true);
    }
    m_date->setDate(QDate::currentDate());

    try {
        LoginLogic::installDefaultsIfFresh();
        g.gBlnServer = LoginLogic::readIsServer();
        g.gServerName = LoginLogic::readServerName();
        // With no server known, the user must name one first. That dialog's OK stores its setting
        // in gServerName, so the load goes on below without reading it again.
        if (g.gServerName.isEmpty()) {
            frmServerName dlg(this);
            if (dlg.exec() != QDialog::Accepted) {
                frmMDIMain::endProgram(0);
                return;
            }
        }
        if (m_main)
            m_main->setStatusPanel(6, g.gBlnServer ? "SERVER" : "CLIENT");
        g.gSystemName = g.gServerName;

        const QList<CompanyEntry> companies = m_logic.loadCompanies();
        // Kept so that the destructor can tell this window's connection from one opened later. It
        // stays as it was if loadCompanies() throws.
        m_startup = g.gStartupConnection;
        m_company->clear();
        for (const CompanyEntry& c : companies) {
            // The code goes in before the name: adding the first name selects position 0 at once,
            // and the handler needs the code to be there already.
            m_company->addItem(c.code, c.id);
            m_companyDisp->addItem(c.name, c.id);
        }
        if (m_companyDisp->count() > 0) {
            m_company->setCurrentIndex(0);
            gLogin().gCompanyDb = m_company->itemText(0);
        }
        const int def = ui::Registry::get(program, "Settings", "DefCompany", "0").toInt();
        // With three companies a saved 2 selects the third, and the handlers set gCompanyDb to its
        // code. A saved 5 is out of range: no name is shown as selected, while gCompanyDb keeps
        // the first company's code set above. Text that is no number reads as 0.
        if (def >= 0 && def < m_companyDisp->count())
            m_companyDisp->setCurrentIndex(def);
        else
            m_companyDisp->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        // An unreachable server is told apart from other errors, since choosing a different server
        // can only help in the first case.
        if (!LoginLogic::serverReachable()) {
            // Not the driver's text: what the clerk can do about it.
            if (LoginLogic::reportUnreachable())
                chooseServer();
            return;
        }
        const QString text = dynamic_cast<const db::DbError*>(&e) ? static_cast<const db::DbError&>(e).text()
                                                                  : QString::fromUtf8(e.what());
        ui::msgBox(text, ui::Ok, ui::Icon::Warning);
        if (text.contains("does not exist"))
            ui::msgBox("Please check Sql Server Status." + text, ui::Ok, ui::Icon::Critical);
    }
}

// If the newly chosen server can't be reached either, loadWindow() may lead back here, so the
// calls nest until a load ends otherwise or the user cancels.
void frmLogin::chooseServer()
{
    frmServerName dlg(this);
    if (dlg.exec() != QDialog::Accepted || frmMDIMain::endRequested())
        return;
    // The company list of the server now chosen.
    m_company->clear();
    m_companyDisp->clear();
    loadWindow();
}

// Sets gCompanyDb directly as well, because setCurrentIndex() sends no signal when the position is
// already current. A position outside the list, such as -1, changes nothing.
void frmLogin::selectCompany(int pos)
{
    if (pos >= 0 && pos < m_company->count()) {
        m_company->setCurrentIndex(pos);
        gLogin().gCompanyDb = m_company->itemText(pos);
    }
}

// On failure the busy state set by cmdOK_Click() is taken back on both paths; on success it stays
// on for the start of work.
bool frmLogin::LogCheck()
{
    const bool ok = m_logic.LogCheck(m_user->currentText(), m_password->text());
    // The check can fail because another server is wanted, not because of the name or password.
    // False is returned even after a new server is chosen, so the user must press OK again with
    // the reloaded companies.
    if (!ok && m_logic.chooseServer()) {
        if (m_main)
            m_main->setBusy(false);
        chooseServer();
        return false;
    }
    if (!ok) {
        activateWindow();
        m_user->setFocus();
        if (QLineEdit* e = m_user->lineEdit())
            e->selectAll();
        if (m_main)
            m_main->setBusy(false);
    }
    return ok;
}

bool frmLogin::cmdOK_Click()
{
    // Any failure here is swallowed: these settings must not keep the user from logging in.
    try {
        // The update information (written only when it changes).
        const QString file = AppPaths::resourceFile("Appsettings.ini");
        const QString path = QStringLiteral("https://www.varnok.in/downloads/2018GSTVersions/Varnok");
        const QString app = QStringLiteral("VarnokV45.zip");
        QSettings ini(file, QSettings::IniFormat);
        if (ini.value("ApplicationInfo/Path").toString() != path)
            mdlMain::WriteINI(file, "ApplicationInfo", "Path", path);
        if (ini.value("ApplicationInfo/AppName").toString() != app)
            mdlMain::WriteINI(file, "ApplicationInfo", "AppName", app);
    } catch (...) {
    }
    // A preparation still waiting must not start in the middle of the login.
    m_prepare->stop();
    selectCompany(m_companyDisp->currentIndex());
    if (m_main)
        m_main->setBusy(true);
    if (!LogCheck())
        return false;
    hide();
    LoginLogic::StartOptions o;
    // The fields are read after the check has passed and while the window still exists;
    // startWork() gets them as plain values.
    o.userText = m_user->currentText();
    o.password = m_password->text();
    o.savePassword = m_save->isChecked();
    o.companyPos = m_companyDisp->currentIndex();
    o.appDate = m_date->date();
    m_logic.startWork(o);
    m_loggedIn = true;
    accept();
    // This runs inside the OK button's clicked signal or the event filter, so deleting the window
    // directly would destroy objects still in use. Deletion waits for the event loop.
    deleteLater();
    return true;
}

// Ends the program at a change of login too, where Esc would merely close the window.
void frmLogin::cmdCancel_Click()
{
    hide();
    frmMDIMain::endProgram(0);
}

void frmLogin::reject()
{
    // At the start Esc and the close box cancel only through the Cancel
    // button; at a change of login they close the window, the user logged in
    // as before.
    if (!m_changing || m_loggedIn) return;
    hide();
    if (m_main) m_main->showExplorer();
    deleteLater();
}

void frmLogin::mousePressEvent(QMouseEvent* e)
{
    // Remembers where inside the window the button went down. Pressed at (500, 300) with the frame
    // at (400, 250), the offset is (100, 50); dragging to (520, 310) then moves the frame to (420,
    // 260).
    if (e->button() == Qt::LeftButton)
        m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(e);
}

void frmLogin::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(e);
}
