/*
 * Measures the usable screen in twips and fits texts into fixed character columns. The height
 * depends on one piece of shared state, the status bar last registered through setStatusBar. The
 * text fitting has two paths: a text without a CR is cut and padded as one field, and one with CRs
 * is cut and aligned line by line.
 */
#include "core/mdlMenu.h"

#include "core/Numbers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace mdlMenu {

namespace {

constexpr double kTwipsPerPixel = 15.0;

// The QPointer turns null when the bar is destroyed, so ScreenHeight never reads a deleted widget.
QPointer<QWidget>& statusBar() {
    static QPointer<QWidget> bar;
    return bar;
}

int captionHeight() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

QScreen* screen() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::primaryScreen();
}

// Half of the free columns, rounded half to even.
int halfFree(int width, int length) {
    return int(Numbers::CLng((width - length) / 2.0));
}

QString blanks(int n) { return QString(qMax(n, 0), QLatin1Char(' ')); }

const QString kDoubleWidth = QString(QChar(27)) + QChar(14);   // ESC SO

} // namespace

double ScreenWidth() {
    QScreen* s = screen();
    if (!s) return 0;
    return s->availableGeometry().width() * kTwipsPerPixel;
}

double ScreenHeight() {
    QScreen* s = screen();
    if (!s) return 0;
    const int caption = captionHeight();
    // The client area of a full-screen window lies below its caption; a window
    // centred in it keeps room for its own caption too.
    const int fullScreenClient = s->availableGeometry().height() - caption;
    // With 1040 available pixels and a caption of 30, (1010 - 30) * 15 gives 14700 twips.
    double h = (fullScreenClient - caption) * kTwipsPerPixel;
    QWidget* bar = statusBar();
    if (bar && !bar->isHidden()) h -= bar->height() * kTwipsPerPixel;
    return h;
}

void setStatusBar(QWidget* bar) { statusBar() = bar; }

QString WrapText(QString& text, int width, int alignment, bool doubleWidth) {
    if (doubleWidth) width = int(Numbers::CLng(width / 2.0));
    width = qMax(width, 0);

    if (!text.contains(QChar('\r'))) {
        text = text.left(width);
        const int len = qMin(int(text.size()), width);
        QString out;
        switch (alignment) {
        case 3: out = text + blanks(width - len); break;
        case 4: out = blanks(width - len) + text; break;
        case 2: {
            const int e = halfFree(width, len);
            // An odd remainder can round up: width 10 and length 3 give 3.5, so 4 blanks a side
            // and 11 columns, cut back to 10. Length 5 gives 2 a side, and the next line adds the
            // missing blank.
            out = (blanks(e) + text + blanks(e)).left(width);
            out += blanks(width - int(out.size()));
            break;
        }
        default: break;
        }
        return doubleWidth ? kDoubleWidth + out : out;
    }

    const QStringList lines = text.split(QChar('\r'));
    QString out;
    QString line;
    for (int i = 0; i < lines.size(); ++i) {
        line = lines[i];
        // Splitting CR LF at the CR leaves the LF at the head of the next line; it goes before the
        // cut so that it takes up no column.
        line.remove(QChar('\n'));
        line.remove(QChar('\r'));
        line = line.left(width);
        const int len = int(line.size());
        if (doubleWidth) out += kDoubleWidth;
        switch (alignment) {
        case 3: out += line; break;
        case 4: out += blanks(width - len) + line; break;
        case 2: {
            const int e = halfFree(width, len);
            out += blanks(e) + line + blanks(e);
            break;
        }
        default: break;
        }
        if (i < lines.size() - 1) out += QStringLiteral("\r\n");
    }
    text = line;
    return out;
}

// The other overload overwrites its argument, so it works on a copy.
QString WrapText(const QString& text, int width, int alignment, bool doubleWidth) {
    QString copy = text;
    return WrapText(copy, width, alignment, doubleWidth);
}

} // namespace mdlMenu
