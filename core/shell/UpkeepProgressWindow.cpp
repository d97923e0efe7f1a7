#include "core/shell/UpkeepProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
        // window is shown and laid out through the event loop once.
        show();
        raise();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        // Inside the transaction nothing else may run on its connection (no
        // timers): the new text is painted directly.
        m_step->repaint();
    }
}

QStringList UpkeepProgressWindow::lastSteps() { return shownSteps(); }

} // namespace shell
