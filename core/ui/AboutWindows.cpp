/*
 * Builds three dialogs: an about window, the machine details it opens, and a support window with
 * contacts and links. The small helpers at the top are shared: label() gives each widget the
 * object name it can be found by, and placeAt() positions a window once its size is known. The
 * about window's system button writes a log entry and then runs the details window modally on top
 * of it. The support window reads its texts through setting(), catches clicks on its link labels
 * in an event filter, and closes through a timer that starts again when the window is shown.
 */
#include "core/ui/AboutWindows.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/mdlMenu.h"
#include "core/ui/Desktop.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/Registry.h"
#include "core/ui/ServerText.h"
#include "core/ui/Twips.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

#ifndef VARNOK_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the minor and patch
// numbers too. When the build sets none of them, the version reads 0.0.0.
#define VARNOK_VERSION_MAJOR 0
#define VARNOK_VERSION_MINOR 0
#define VARNOK_VERSION_PATCH 0
#endif

QString programVersion()
{
    return QString("%1.%2.%3").arg(VARNOK_VERSION_MAJOR).arg(VARNOK_VERSION_MINOR).arg(VARNOK_VERSION_PATCH);
}

// Places a window by its left and top in twips on the primary screen, kept on it.
void placeAt(QWidget* w, double leftTwips, double topTwips)
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, or while the menu module has no screen width yet, the window is not moved
    // and its placement is left to Qt and the window system.
    if (!s || mdlMenu::ScreenWidth() <= 0) return;
    const QRect avail = s->availableGeometry();
    int x = avail.x() + ui::pxFromTwips(leftTwips);
    int y = avail.y() + ui::pxFromTwips(topTwips);
    // The upper bound is never less than the lower one, because std::clamp is undefined when they
    // cross. With an available width of 0 to 1919 and a window 400 wide, x ends at 1519 at most; a
    // window wider than the screen gets the left edge.
    x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - w->width()));
    y = std::clamp(y, avail.top(), std::max(avail.top(), avail.bottom() - w->height()));
    w->move(x, y);
}

// The parent owns the label. Without a name the object name stays empty, so findChild cannot look
// the label up by name.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* l = label(text, parent);
    // font() returns a copy, so the bold copy has to be set back on the label to take effect.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Returns the trimmed text after the first colon of the first line that starts with the prefix, so
// "name : value" gives "value". The result is empty when the file cannot be opened or no line
// matches, and callers test for that.
QString firstLineWith(const QString& file, const QString& prefix)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (line.startsWith(prefix)) return line.mid(line.indexOf(':') + 1).trimmed();
    }
    return {};
}

} // namespace

// ------------------------------------------------------------------- frmAbout

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle("About Varnok Inventory Control System");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* v = new QVBoxLayout(this);
    auto* logo = label(QString(), this, "imgLogo");
    logo->setPixmap(ui::logo(40));
    v->addWidget(logo);
    auto* product = label("Varnok Inventory Control System", this, "lblTitle");
    QFont f = product->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    product->setFont(f);
    v->addWidget(product);
    v->addWidget(label("Version " + programVersion(), this, "lblVersion"));

    auto* lic = new QHBoxLayout;
    lic->addWidget(label("Licenced To:", this, "Label1"));
    auto* company = label(gLogin().gCompanyName, this, "lblLicencedto");
    QFont cf = company->font();
    cf.setBold(true);
    company->setFont(cf);
    lic->addWidget(company, 1);
    v->addLayout(lic);

    auto* warning = label("Warning: This computer program is protected by copyright law and international "
                          "treaties. Unauthorized reproduction or distribution of this program, or any "
                          "portion of it, may result in severe civil and criminal penalties, and will be "
                          "prosecuted to the maximum extent possible under the law.",
                          this, "lblDisclaimer");
    warning->setWordWrap(true);
    // A word-wrapped label has no natural width of its own; the minimum keeps the fixed-size
    // layout from folding the text into a narrow, tall column.
    warning->setMinimumWidth(380);
    v->addWidget(warning);
    v->addWidget(label("Developed by QEL Trandor", this, "lblMaker"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* sys = new QPushButton("&System", this);
    sys->setObjectName("cmdSysInfo");
    // Buttons in a QDialog are auto-default, so Enter would press this one while it has the focus.
    // With that off, Enter goes to OK.
    sys->setAutoDefault(false);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);   // Esc closes the dialog too
    buttons->addWidget(sys);
    buttons->addWidget(ok);
    v->addLayout(buttons);
    // The window follows the layout's size hint and the user cannot resize it, so a longer company
    // name makes the window wider.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(sys, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    mdlControlManager::SetFormStyle(this);
    // The size is settled after the form style, so that its changes are counted, and before
    // placeAt(), which centres and clamps by the final width and height.
    adjustSize();
    // All in twips: half of what the window leaves free centres it, so a 6000 wide window on a
    // 28800 wide screen starts at 11400. The extra 800 puts it a little over half an inch below
    // the middle, unless the clamp in placeAt() holds it higher.
    placeAt(this, (mdlMenu::ScreenWidth() - ui::twipsFromPx(width())) / 2,
            (mdlMenu::ScreenHeight() - ui::twipsFromPx(height())) / 2 + 800);
}

// The log entry is written before the window opens, since StartSysInfo() returns only when that
// window is closed.
void frmAbout::cmdSysInfo_Click()
{
    mdlMain::WriteUserLog("System information checked");
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // The window can live on the stack because exec() blocks until it is closed. The details are
    // gathered anew for each opening.
    frmSystemInfo info(this);
    info.exec();
}

// -------------------------------------------------------------- frmSystemInfo

frmSystemInfo::frmSystemInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSystemInfo");
    setWindowTitle("System Information");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* v = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(machineDetails(), this);
    text->setObjectName("txtInfo");
    text->setReadOnly(true);
    // A long folder path scrolls sideways instead of breaking into a second line, which would
    // upset the columns.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The values line up in columns only in a fixed-width font.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setMinimumSize(560, 260);
    v->addWidget(text);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(ok);
    v->addLayout(h);
    mdlControlManager::SetFormStyle(this, false);
}

QString frmSystemInfo::machineDetails()
{
    QStringList lines;
    // Adds one row, its name padded to 20 characters so that the values start in the same column;
    // a longer name would not be cut but would push its value to the right. A blank value drops
    // the whole row, as with the company database while no company is chosen.
    auto add = [&lines](const QString& name, const QString& value) {
        if (!value.trimmed().isEmpty()) lines << name.leftJustified(20, ' ') + value;
    };
    add("Computer name:", QSysInfo::machineHostName());
    add("Operating system:", QSysInfo::prettyProductName());
    add("Kernel:", QSysInfo::kernelType() + " " + QSysInfo::kernelVersion());
    QString cpu = firstLineWith("/proc/cpuinfo", "model name");
    // Without a model name the architecture takes its place, so the processor row always has
    // something to show.
    if (cpu.isEmpty()) cpu = QSysInfo::currentCpuArchitecture();
    add("Processor:", QString("%1 (%2, %3 logical processors)")
                          .arg(cpu, QSysInfo::currentCpuArchitecture())
                          .arg(QThread::idealThreadCount()));
    const QString mem = firstLineWith("/proc/meminfo", "MemTotal");
    if (!mem.isEmpty()) {
        // The first word is the number and the unit after it is ignored: "16777216 kB" divided
        // twice by 1024 shows as 16.0 GB.
        const double kb = mem.section(' ', 0, 0).toDouble();
        add("Memory:", QString("%1 GB").arg(kb / 1024.0 / 1024.0, 0, 'f', 1));
    }
    if (QScreen* s = QGuiApplication::primaryScreen())
        add("Screen:", QString("%1 x %2 pixels, %3 dpi")
                           .arg(s->size().width())
                           .arg(s->size().height())
                           .arg(qRound(s->logicalDotsPerInch())));
    add("Program:", "Varnok " + programVersion() + " (Qt " + QString(qVersion()) + ")");
    add("Program folder:", AppPaths::programFolder());
    add("Data folder:", AppPaths::dataFolder());
    add("Database server:", ui::serverDisplayName(gLogin().gServerName));
    add("Company database:", gLogin().gCompanyDb);
    return lines.join('\n');
}

// ----------------------------------------------------------------- frmSupport

const char* const frmSupport::kSupportNumbers = "SupportNumbers";
// These strings are the keys under which the values are stored; changing one would leave a value
// already saved under the old key unread.
const char* const frmSupport::kSupportEmails = "SupportEmails";
const char* const frmSupport::kAppellateEmail = "AppellateEmail";
const char* const frmSupport::kWhatsApp = "WhatsApp";
const char* const frmSupport::kRemoteSupportUrl = "RemoteSupportUrl";
const char* const frmSupport::kVideoTutorialsUrl = "VideoTutorialsUrl";

// The defaults are built once, on the first call, and the one for the key goes along with the
// lookup. A key that is not in the table has an empty default, so a new setting needs an entry
// here as well.
QString frmSupport::setting(const QString& key)
{
    static const QHash<QString, QString> defaults = {
        {kSupportNumbers, "+91 00000 00000"},
        {kSupportEmails, "support@example.com"},
        {kAppellateEmail, "appeal@example.com"},
        {kWhatsApp, "+91 00000 00000"},
        {kRemoteSupportUrl, "https://example.com/remote-support"},
        {kVideoTutorialsUrl, "https://example.com/video-tutorials"},
    };
    return ui::Registry::get(AppPaths::programName(), "Support", key, defaults.value(key));
}

frmSupport::frmSupport(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSupport");
    setWindowTitle("QEL Trandor Customer Support");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(24);
    auto* left = new QVBoxLayout;
    // Adds a bold title with its value below it to the left column. The value can be selected with
    // the mouse, so that a number or address can be copied.
    auto section = [this, left](const QString& title, const QString& value, const QString& name) {
        left->addWidget(heading(title, this));
        auto* l = label(value, this, name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        left->addWidget(l);
        left->addSpacing(6);
    };
    section("Support Numbers (Customer Care)", setting(kSupportNumbers), "lblSupportNumbers");
    section("Support Emails", setting(kSupportEmails), "lblSupportEmails");
    section("Appellete Email ID", setting(kAppellateEmail), "lblAppellateEmail");
    section("WhatsApp Support", setting(kWhatsApp), "lblWhatsApp");
    left->addStretch(1);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    // Adds a title and an icon that act as one link. A QLabel has no clicked signal, so both are
    // watched by the dialog's event filter, and both pointers go into the caller's two-element
    // array, by which eventFilter() tells the links apart.
    auto link = [this, right](const QString& title, const QString& name, const QString& image,
                              QStyle::StandardPixmap icon, QLabel** pair) {
        pair[0] = heading(title, this);
        pair[0]->setObjectName(name);
        pair[1] = label(QString(), this, image);
        pair[1]->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
        for (QLabel* l : {pair[0], pair[1]}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
            right->addWidget(l, 0, Qt::AlignHCenter);
        }
        right->addSpacing(10);
    };
    link("TeamViewer Support", "Label12", "Image1", QStyle::SP_ComputerIcon, m_remote);
    link("Video Tutorials", "Label13", "Image2", QStyle::SP_MediaPlay, m_videos);
    right->addStretch(1);
    grid->addLayout(right, 0, 1);

    auto* close = new QPushButton("Close and Continue", this);
    close->setObjectName("cmdClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, 1, 0, 1, 2, Qt::AlignHCenter);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    mdlControlManager::SetFormStyle(this, false);
    // A white window (after the form style's own background).
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto* timer = new QTimer(this);
    timer->setObjectName("Timer1");
    // Single shot, because one timeout is enough: it accepts the dialog just as the close button
    // does.
    timer->setSingleShot(true);
    timer->setInterval(5000);
    connect(timer, &QTimer::timeout, this, &QDialog::accept);
    timer->start();

    adjustSize();
    placeAt(this, (mdlMenu::ScreenWidth() - ui::twipsFromPx(width())) / 2,
            (mdlMenu::ScreenHeight() - ui::twipsFromPx(height())) / 2);
}

// Calling start() on a running timer begins the interval again, so time spent between construction
// and display does not count. The timer is found by its object name, which must stay the one given
// in the constructor.
void frmSupport::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (auto* timer = findChild<QTimer*>("Timer1"))
        timer->start();
}

void frmSupport::OpenRemoteSupport() { ui::openUrl(QUrl(setting(kRemoteSupportUrl))); }
void frmSupport::OpenVideoTutorials() { ui::openUrl(QUrl(setting(kVideoTutorialsUrl))); }

// Acts on the release of the left button over either label of a link and consumes the event;
// everything else goes on to QDialog. The type is tested first because the cast to QMouseEvent is
// valid only for mouse events. Opening a link neither closes the window nor stops its timer.
bool frmSupport::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (o == m_remote[0] || o == m_remote[1]) {
            OpenRemoteSupport();
            return true;
        }
        if (o == m_videos[0] || o == m_videos[1]) {
            OpenVideoTutorials();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
