#include "core/shell/UpkeepProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

namespace shell {

namespace {
QStringList& shownSteps()
{
    static QStringList s;
    return s;
}
} // namespace

UpkeepProgressWindow::UpkeepProgressWindow(const QString& company, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("frmUpkeepProgress");
    setWindowTitle("Updating the company database");
    auto* what = new QLabel(QStringLiteral("The company %1 is being brought up to date for this version of the "
                                           "program. This is done once; please wait.")
                                .arg(company),
                            this);
    what->setObjectName("lblUpkeepWhat");
    what->setWordWrap(true);
    m_step = new QLabel(this);
    m_step->setObjectName("lblUpkeepStep");
    auto* bar = new QProgressBar(this);
    bar->setObjectName("barUpkeep");
    bar->setRange(0, 0);   // busy: the steps' lengths are not known ahead
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(what);
    lay->addWidget(m_step);
    lay->addWidget(bar);
    setMinimumWidth(420);
    shownSteps().clear();
}

UpkeepProgressWindow::~UpkeepProgressWindow() = default;

void UpkeepProgressWindow::showStep(const QString& step)
{
    shownSteps() << step;
    m_step->setText(step);
    if (!isVisible()) {
        // The first step is told before the upkeep's transaction opens: the
        // window is shown and the event loop runs until the window system
        // has put it on the screen (a window manager maps it a moment after
        // show()), so that what follows paints into a window that is there.
        show();
        raise();
        QElapsedTimer waited;
        waited.start();
        do
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        while ((!windowHandle() || !windowHandle()->isExposed()) && waited.elapsed() < 1500);
    }
    // Inside the transaction nothing else may run on its connection (no
    // timers, no queued calls): the whole window is laid out and painted
    // directly at every step, words, step and bar, so that a window the
    // steps' long statements left covered or unpainted is whole again.
    if (layout()) layout()->activate();
    repaint();
}

QStringList UpkeepProgressWindow::lastSteps() { return shownSteps(); }

} // namespace shell
