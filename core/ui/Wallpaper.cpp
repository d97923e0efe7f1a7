/*
 * Paints the main area's background into a new pixmap. A given wallpaper is drawn alone and ends
 * the work; otherwise the gradient, the glow, the logo and the text lines are painted over one
 * another in that order.
 */
#include "core/ui/Wallpaper.h"
#include "core/ui/Icons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace ui {

QPixmap desktopBackground(const QSize& size, const QPixmap& wallpaper, const QStringList& lines)
{
    // An empty size would give a null pixmap, which a painter cannot draw on.
    const QSize sz = size.expandedTo(QSize(1, 1));
    QPixmap pm(sz);
    QPainter p(&pm);
    if (!wallpaper.isNull()) {
        const QPixmap scaled = wallpaper.scaled(sz, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The overhang is cut equally on both sides: a 1600x1200 picture for a 1920x1080 area is
        // scaled to 1920x1440 and loses 180 pixels at the top and at the bottom.
        p.drawPixmap(0, 0, scaled, (scaled.width() - sz.width()) / 2, (scaled.height() - sz.height()) / 2,
                     sz.width(), sz.height());
        return pm;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, sz.height());
    g.setColorAt(0.0, QColor(0xEE, 0xF3, 0xF8));
    g.setColorAt(1.0, QColor(0xB9, 0xCC, 0xDE));
    p.fillRect(QRect(QPoint(0, 0), sz), g);
    // A soft light behind the middle, where the explorer panel stands.
    QRadialGradient glow(QPointF(sz.width() / 2.0, sz.height() / 2.0), qMax(sz.width(), sz.height()) / 2.0);
    glow.setColorAt(0.0, QColor(255, 255, 255, 110));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(QRect(QPoint(0, 0), sz), glow);

    const int margin = qMax(16, sz.height() / 30);
    // The logo, faint, at the upper left.
    const QPixmap mark = logo(qBound(24, sz.height() / 14, 64));
    p.setOpacity(0.55);
    p.drawPixmap(margin, margin, mark);
    p.setOpacity(1.0);

    // Company name and working date at the lower right.
    int y = sz.height() - margin;
    // Drawn from the last line upwards, y moving up by the line's height and 4 pixels each time,
    // so lines[0] ends on top.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        QFont f = QApplication::font();
        f.setPixelSize(i == 0 ? qBound(18, sz.height() / 22, 40) : qBound(12, sz.height() / 40, 22));
        f.setBold(i == 0);
        p.setFont(f);
        const QFontMetrics fm(f);
        const QString text = fm.elidedText(lines[i], Qt::ElideRight, sz.width() - 2 * margin);
        p.setPen(QColor(0x1F, 0x3A, 0x58));
        p.drawText(QRect(margin, y - fm.height(), sz.width() - 2 * margin, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
        y -= fm.height() + 4;
    }
    return pm;
}

} // namespace ui
