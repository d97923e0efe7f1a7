/*
 * Turns icon names and button captions into pictures, and paints the program's own cross and logo
 * in code. A caption is reduced to a bare lower-case word, looked up in a fixed table, and the
 * name found there goes through the cached icon lookup. The window icon and the logo share one
 * tile painter that scales with its height, so they need no picture files.
 */
#include "core/ui/Icons.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

QString bundled(const QString& name, int size)
{
    return QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size);
}

} // namespace

bool hasBundledIcon(const QString& name)
{
    return QFile::exists(bundled(name, 48)) || QFile::exists(bundled(name, 24));
}

// Each name is resolved once and kept for the rest of the run, including a null icon when nothing
// was found. The static cache has no lock, so calls belong on the GUI thread.
QIcon icon(const QString& name)
{
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    // Stays null when neither size is bundled, because addFile runs only for files that exist.
    QIcon fallback;
    for (int size : {24, 48})
        if (QFile::exists(bundled(name, size)))
            fallback.addFile(bundled(name, size), QSize(size, size));
    QIcon i = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name, fallback) : fallback;
    cache.insert(name, i);
    return i;
}

// The cleaned caption must match a key exactly: "&Find..." becomes "find" and gives "edit-find",
// while "Save As" gives an empty string.
QString iconNameForCaption(const QString& caption)
{
    QString c = caption;
    c.remove('&');
    c = c.trimmed().toLower();
    // A key hint at the end names no action: "Refresh[F8]", "Save [F5]".
    if (c.endsWith(']')) {
        const qsizetype open = c.lastIndexOf('[');
        // A caption that is nothing but a bracketed text is left whole, since cutting at 0 would
        // empty it.
        if (open > 0) c = c.left(open).trimmed();
    }
    while (c.endsWith('.'))
        c.chop(1);
    static const QHash<QString, QString> names = {
        {"new", "document-new"},          {"add", "document-new"},
        {"save", "document-save"},        {"update", "document-save"},
        {"print", "document-print"},      {"delete", "edit-delete"},
        {"remove", "edit-delete"},        {"close", "window-close"},
        {"exit", "window-close"},         {"edit", "accessories-text-editor"},
        {"modify", "accessories-text-editor"}, {"find", "edit-find"},
        {"search", "edit-find"},          {"refresh", "view-refresh"},
        {"ok", "emblem-default"},         {"cancel", "process-stop"},
        {"clear", "edit-clear"},          {"back", "go-previous"},
        {"system", "dialog-information"}, {"show", "go-next"},
        {"apply", "emblem-default"},      {"export", "x-office-spreadsheet"},
        {"excel", "x-office-spreadsheet"},
    };
    return names.value(c);
}

void setCaptionIcon(QAbstractButton* button)
{
    if (!button || !button->icon().isNull())
        return;
    const QString name = iconNameForCaption(button->text());
    if (!name.isEmpty())
        button->setIcon(icon(name));
}

static void paintCrossTile(QPainter& p, qreal h)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The chemist's green cross on a rounded tile.
    QRectF tile(0, 0, h, h);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(0x43, 0xA0, 0x47));
    g.setColorAt(1, QColor(0x1B, 0x5E, 0x20));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), h * 0.18, h * 0.18);
    // For h = 48 the bars are 9.6 wide and 28.8 long, crossing at 24.
    const qreal arm = h * 0.2, len = h * 0.6, c = h / 2;
    QPainterPath cross;
    cross.addRect(c - arm / 2, c - len / 2, arm, len);
    cross.addRect(c - len / 2, c - arm / 2, len, arm);
    // The two bars overlap in the middle; the default odd-even rule would leave a hole there.
    cross.setFillRule(Qt::WindingFill);
    p.setBrush(Qt::white);
    p.drawPath(cross.simplified());
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paintCrossTile(p, size);
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap logo(int height)
{
    const qreal h = qMax(16, height);
    QFont f("Sans Serif");
    f.setBold(true);
    f.setPixelSize(int(h * 0.62));
    const QString name = QStringLiteral("Varnok");
    const int textWidth = QFontMetrics(f).horizontalAdvance(name);
    // The tile takes h, the gap a quarter of h, and two spare pixels follow the text. The text
    // rectangle below starts at the same 1.25 h, so both must change together.
    QPixmap pm(int(h + h * 0.25 + textWidth + 2), int(h));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintCrossTile(p, h);
    // The name beside it.
    p.setFont(f);
    p.setPen(QColor(0x1B, 0x3A, 0x6B));
    p.drawText(QRectF(h * 1.25, 0, textWidth + 2, h), Qt::AlignVCenter | Qt::AlignLeft, name);
    return pm;
}

} // namespace ui
