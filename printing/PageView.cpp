/*
 * Shows a recorded page with a movable, resizable text box over it. The box is held in twips and
 * converted to pixels only for painting, while mouse positions are converted the other way. A
 * press picks move or resize, mouse moves change the box, and the release reports it through
 * boxChanged.
 */
#include "printing/PageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace printing {

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicDocument"));
    // Delivers move events with no button down, which mouseMoveEvent needs to change the cursor
    // near an edge.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(242, 244, 227));
    setPalette(pal);
    resize(sizeHint());
}

double PageView::twipsPerPixel() const
{
    return 1440.0 / QPicture().logicalDpiX();
}

QSize PageView::sizeHint() const
{
    const double dpi = QPicture().logicalDpiX();
    return QSize(int(m_inches.width() * dpi), int(m_inches.height() * dpi));
}

void PageView::setPage(const QPicture* page)
{
    // Only the pointer is kept and paintEvent reads through it later, so the picture must stay
    // alive while it is set here.
    m_page = page;
    m_image = QImage();
    update();
}

void PageView::setPageInches(const QSizeF& inches)
{
    m_inches = inches;
    setFixedSize(sizeHint());
    m_image = QImage();
    update();
}

void PageView::setBox(const QRectF& twips, const QString& text, bool visible)
{
    m_box = twips;
    m_text = text;
    m_boxVisible = visible;
    update();
}

void PageView::hideBox()
{
    m_boxVisible = false;
    update();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A null image has size 0 by 0, so the setters force a redraw by resetting it.
    if (m_image.size() != size()) {
        // The page is drawn once onto an image of the page colour, then shown.
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(QColor(242, 244, 227));
        if (m_page) {
            QPainter ip(&m_image);
            ip.drawPicture(0, 0, *m_page);
        }
    }
    p.drawImage(0, 0, m_image);
    if (m_boxVisible) {
        const double k = 1.0 / twipsPerPixel();
        const QRectF r(m_box.left() * k, m_box.top() * k, m_box.width() * k, m_box.height() * k);
        p.fillRect(r, QColor(164, 194, 236, 120));
        p.setPen(QPen(QColor(40, 70, 160), 1));
        p.drawRect(r);
        p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_text);
    }
}

void PageView::mousePressEvent(QMouseEvent* e)
{
    if (!m_boxVisible) return;
    const QPointF t = toTwips(e->position());
    m_down = true;
    // The edges are tested before the inside, so a press just within the right edge resizes
    // instead of moving. At 96 dpi a pixel is 15 twips, so 90 twips reach 6 pixels.
    m_resizeW = qAbs(t.x() - m_box.right()) < 90;
    m_resizeH = qAbs(t.y() - m_box.bottom()) < 42;
    if (m_resizeW || m_resizeH) return;
    if (m_box.contains(t)) {
        m_dragging = true;
        m_offset = t - m_box.topLeft();
        return;
    }
    // A click away from the box hides it.
    m_down = false;
    hideBox();
}

void PageView::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF t = toTwips(e->position());
    if (!m_down) {
        if (m_boxVisible && qAbs(t.x() - m_box.right()) < 90) setCursor(Qt::SizeHorCursor);
        else if (m_boxVisible && qAbs(t.y() - m_box.bottom()) < 42) setCursor(Qt::SizeVerCursor);
        else unsetCursor();
        return;
    }
    if (m_dragging) {
        m_box.moveTopLeft(t - m_offset);
    } else {
        // Dragging past the left or top edge keeps the last positive size.
        if (m_resizeW && t.x() - m_box.left() > 0) m_box.setWidth(t.x() - m_box.left());
        if (m_resizeH && t.y() - m_box.top() > 0) m_box.setHeight(t.y() - m_box.top());
    }
    update();
}

void PageView::mouseReleaseEvent(QMouseEvent*)
{
    // A press that hid the box has already cleared m_down, so nothing is reported then.
    if (m_down && m_boxVisible) emit boxChanged(m_box);
    m_down = m_dragging = m_resizeW = m_resizeH = false;
}

} // namespace printing
