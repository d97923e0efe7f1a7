/*
 * Shows the progress of a job that keeps the GUI thread busy. The setters change the caption or
 * bar and then call refresh, which paints at once because the event loop gets no turn during the
 * job. Values are held within the bar's current range, so a larger maximum has to be set before
 * values that need it.
 */
#include "core/provision/frmInitialize.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

frmInitialize::frmInitialize(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmInitialize");
    // Keeps the keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 5115 by 825 twips at 15 twips a pixel.
    setFixedSize(341, 55);

    m_caption = new QLabel(this);
    m_caption->setObjectName("lblCAption");
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName("prg");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 4, 8, 6);
    lay->setSpacing(4);
    lay->addWidget(m_caption);
    lay->addWidget(m_bar);
    setStyleSheet("frmInitialize { border: 1px solid palette(dark); }");
}

void frmInitialize::setStep(int value, const QString& caption) {
    m_caption->setText(caption);
    m_bar->setVisible(true);
    m_bar->setValue(qBound(m_bar->minimum(), value, m_bar->maximum()));
    refresh();
}

void frmInitialize::setCaption(const QString& caption) {
    m_caption->setText(caption);
    refresh();
}

// At least 1, since Qt shows a busy indicator when minimum and maximum are both 0.
void frmInitialize::setMaximum(int maximum) { m_bar->setMaximum(qMax(1, maximum)); }

void frmInitialize::setValue(int value) {
    m_bar->setValue(qBound(m_bar->minimum(), value, m_bar->maximum()));
    refresh();
}

void frmInitialize::showEvent(QShowEvent* e) {
    // Horizontally centred on the bottom edge of the screen.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // On a 1920 by 1040 area at 0,0 this gives x 789 and y 985; the 1 is added because
        // QRect::bottom is the last row inside the area.
        move(r.left() + (r.width() - width()) / 2, r.bottom() - height() + 1);
    }
    QWidget::showEvent(e);
}

void frmInitialize::refresh() {
    if (isVisible()) {
        raise();
        repaint();
        // User input is left waiting, so a click cannot start something else in the middle of the
        // job.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
