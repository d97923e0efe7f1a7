/*
 * Shows a borderless title window and, through initialise(), decides whether the program may
 * start. That call first looks for a running instance, then compares the version with the
 * remembered one, and returns false if the user declines at either question. A single-shot timer
 * closes the window after five seconds, and a click or key press closes it sooner. In About mode
 * the timer starts in the constructor, otherwise at the end of initialise().
 */
#include "core/shell/frmSplash.h"
#include "core/AppPaths.h"
#include "core/shell/SingleInstance.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace shell;

frmSplash::frmSplash(QWidget* parent, Mode mode)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), m_mode(mode)
{
    setObjectName("frmSplash");
    setStyleSheet("QDialog { background: #1E2A4A; } QLabel { color: #F0F0F0; }");

    auto* title = new QLabel("Varnok", this);
    title->setObjectName("lblProductName");
    QFont tf = title->font();
    tf.setPointSize(28);
    tf.setBold(true);
    title->setFont(tf);
    auto* line = new QLabel("Inventory, billing and accounts for chemists", this);
    line->setObjectName("lblProductLine");
    m_version = new QLabel(this);
    m_version->setObjectName("lblVersion");
    m_company = new QLabel(this);
    m_company->setObjectName("lblCompany");

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(40, 30, 40, 30);
    lay->addWidget(title, 0, Qt::AlignCenter);
    lay->addWidget(line, 0, Qt::AlignCenter);
    lay->addSpacing(20);
    lay->addWidget(m_version, 0, Qt::AlignRight);
    lay->addWidget(m_company, 0, Qt::AlignRight);
    resize(460, 260);
    // Needs the size set just above. With a free area of 1920 by 1040 at the origin, the centres
    // (959, 519) and (229, 129) put the window at (730, 390).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    m_version->setText("Version " + runningVersion().text());
    m_company->setText(ui::Registry::get(AppPaths::programName(), "Settings", "CN"));

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setSingleShot(true);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
    // At program start the countdown waits for initialise(), so the time spent on its questions
    // doesn't use up the display time.
    if (mode == Mode::About)
        m_timer->start();
}

QString frmSplash::versionText() const { return m_version->text(); }
QString frmSplash::companyText() const { return m_company->text(); }

// The instance pointer is kept for ActivatePrevInstance() and not owned; it may be null, which
// skips the instance check. Exceptions in either check are swallowed, so a failing check doesn't
// block the start.
bool frmSplash::initialise(SingleInstance* instance, const AppVersion& running)
{
    m_instance = instance;
    m_version->setText("Version " + running.text());
    bool other = false;
    try {
        // Initialisation: a second running instance?
        if (instance && !instance->tryLock()) {
            // Remembered for the end of the method: an instance that goes on beside another must
            // not listen.
            other = true;
            // Yes goes on with this one, as the question says; No brings the
            // running one to the front and ends this one.
            if (ui::msgBox("An instance of Varnok is already running. Are you sure to continue anyway",
                           ui::YesNo, ui::Icon::Question) != ui::Yes) {
                ActivatePrevInstance();
                return false;
            }
        }
    } catch (...) {
    }
    try {
        // Load: the version memory.
        const AppVersion last = VersionMemory::remembered();
        if (VersionMemory::isDowngrade(running, last)) {
            if (ui::msgBox("The file you are executing is older than previous. Are you sure you want to use an old version",
                           ui::YesNo, ui::Icon::Question) != ui::Yes)
                return false;
            // Stored after the user agrees, so the next start compares with this version.
            // Declining leaves the memory as it was.
            VersionMemory::remember(running);
            ui::msgBox("Version " + running.text() + " Downgraded", ui::Ok, ui::Icon::Information);
        } else {
            VersionMemory::remember(running);
            // The notice needs a remembered revision of 0 and a version that differs from the
            // running one; in other cases the version is stored silently.
            if (last.revision == 0 && !(last == running))
                ui::msgBox("Version " + running.text() + " Updated", ui::Ok, ui::Icon::Information);
        }
    } catch (...) {
    }
    // Reached when no other instance was found, so this one takes the requests of later starts.
    if (instance && !other)
        instance->listen();
    m_timer->start();
    return true;
}

// Returns false when initialise() has been given no instance or has not run yet.
bool frmSplash::ActivatePrevInstance()
{
    return m_instance && m_instance->activatePrevious();
}

// Closes with the same Accepted result as the timer, so the caller can't tell a click from the
// time running out.
void frmSplash::mousePressEvent(QMouseEvent*) { accept(); }

void frmSplash::keyPressEvent(QKeyEvent*) { accept(); }
