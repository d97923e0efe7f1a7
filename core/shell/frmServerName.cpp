/*
 * Asks where the databases live and turns the answer into one setting string, kept in
 * gLogin().gServerName. The boxes start from that same string, parsed by ServerConfig, and
 * serverSetting() builds it again from the boxes. OK stores the setting, tries it with
 * testServer() and has it written for later starts if the server answers. The dialog closes
 * through OK or Cancel, since reject() does nothing, and Cancel also ends the program.
 */
#include "core/shell/frmServerName.h"
#include "core/Globals.h"
#include "core/db/DatabaseServer.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/MainWindow.h"
#include "core/ui/Prompt.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"

#include <QKeyEvent>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmServerName::frmServerName(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("frmServerName");
    setWindowTitle("Select Database Server");

    auto* frame = new QGroupBox("Enter Database Server Name (ComputerName)", this);
    m_sqlite = new QRadioButton("This computer (embedded)", frame);
    m_sqlite->setObjectName("optDbType_1");
    m_pg = new QRadioButton("PostgreSQL server", frame);
    m_pg->setObjectName("optDbType_2");
    m_folder = new QLineEdit(frame);
    m_folder->setObjectName("txtFolder");
    m_folder->setPlaceholderText("the program's data folder");
    m_host = new QLineEdit(frame);
    m_host->setObjectName("txtServer");
    m_port = new QSpinBox(frame);
    m_port->setObjectName("txtPort");
    m_port->setRange(1, 65535);
    // Stands when the current setting is the embedded database, so a user switching to PostgreSQL
    // finds its usual port filled in.
    m_port->setValue(5432);
    m_user = new QLineEdit(frame);
    m_user->setObjectName("txtUser");

    auto* form = new QFormLayout;
    form->addRow("Data &folder:", m_folder);
    form->addRow("&Server:", m_host);
    form->addRow("P&ort:", m_port);
    form->addRow("&User:", m_user);
    auto* fl = new QVBoxLayout(frame);
    fl->addWidget(m_sqlite);
    fl->addWidget(m_pg);
    fl->addLayout(form);

    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(buttons);

    // Start from the current setting, or the embedded default.
    const db::ServerConfig c = db::ServerConfig::fromDescription(gLogin().gServerName);
    if (c.isSqlite()) {
        m_sqlite->setChecked(true);
        m_folder->setText(c.dataFolder);
    } else {
        m_pg->setChecked(true);
        m_host->setText(c.host);
        m_port->setValue(c.port);
        m_user->setText(c.user);
    }
    // The signal is connected after the first selection is made, so the boxes must be set by hand
    // once.
    updateBoxes();
    // One connection covers both buttons: they share a parent and exclude each other, so choosing
    // either one toggles this one.
    connect(m_sqlite, &QRadioButton::toggled, this, [this] { updateBoxes(); });
    connect(ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    ok->setIcon(ui::icon("emblem-default"));
    cancel->setIcon(ui::icon("process-stop"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        frmMDIMain::endProgram(0);
        // reject() is empty here, so the dialog has to be closed through done(). The caller sees
        // Rejected and stops its load.
        done(QDialog::Rejected);
    });
    mdlControlManager::SetFormStyle(this);
    // A short form: Enter in any box presses OK.
    for (QWidget* w : std::initializer_list<QWidget*>{m_folder, m_host, m_port, m_user, m_sqlite, m_pg})
        mdlControlManager::SetEnterNav(w, false);
    for (QRadioButton* r : {m_sqlite, m_pg})
        r->installEventFilter(this);
}

// Handles Enter on the two option buttons; the text boxes leave it to the dialog's default button.
// Returning true stops the key there, so OK runs once.
bool frmServerName::eventFilter(QObject* o, QEvent* e)
{
    // Option buttons do not pass Enter to the dialog by themselves.
    if (e->type() == QEvent::KeyPress && (o == m_sqlite || o == m_pg)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Enables the folder for the embedded database, or host, port and user for PostgreSQL. Disabled
// boxes keep their text, so switching back and forth loses nothing.
void frmServerName::updateBoxes()
{
    const bool pg = m_pg->isChecked();
    m_folder->setEnabled(!pg);
    m_host->setEnabled(pg);
    m_port->setEnabled(pg);
    m_user->setEnabled(pg);
}

// Reads the boxes of the chosen kind and ignores the others, even if they hold text. Spaces around
// the entries are dropped: " shop-pc " becomes host "shop-pc".
QString frmServerName::serverSetting() const
{
    if (m_sqlite->isChecked()) {
        db::ServerConfig c = db::ServerConfig::sqlite(m_folder->text().trimmed());
        return c.description();
    }
    db::ServerConfig c;
    c.host = m_host->text().trimmed();
    c.port = m_port->value();
    c.user = m_user->text().trimmed();
    return c.description();
}

bool frmServerName::testServer(const QString& setting, QString* error)
{
    try {
        const db::DatabaseServer server(db::ServerConfig::fromDescription(setting));
        // Asking for the list makes the server answer a real request; the result itself is not
        // needed. A DbError means failure, while other exceptions pass on to the caller.
        server.list();
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

// An empty PostgreSQL host is the one case that keeps the dialog open. Otherwise it closes as
// Accepted even when the test fails, so a caller using exec() can't tell the outcome from the
// dialog's result; the return value carries it.
bool frmServerName::cmdOK_Click()
{
    if (m_pg->isChecked() && m_host->text().trimmed().isEmpty()) {
        // An empty host would quietly mean this computer's embedded database.
        ui::msgBox("Please enter the name or address of the PostgreSQL server.", ui::Ok, ui::Icon::Information);
        m_host->setFocus();
        return false;
    }
    const QString setting = serverSetting();
    // Set before the test and kept if it fails: the running program then works with the new
    // setting, while the stored one stays unchanged.
    gLogin().gServerName = setting;
    QString error;
    const bool ok = testServer(setting, &error);
    if (ok)
        shell::LoginLogic::writeServerName(setting);
    else
        ui::msgBox(error, ui::Ok, ui::Icon::Critical);
    accept();
    return ok;
}

// Esc arrives here, and doing nothing keeps the dialog open.
void frmServerName::reject()
{
    // Only Cancel leaves (and ends the program).
}
