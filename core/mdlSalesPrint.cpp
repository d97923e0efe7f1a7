#include "core/mdlSalesPrint.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mdlSalesPrint {

QString ReadWriteTextFile(const QString& path, bool blnRead, const QString& text, bool blnAppend) {
    if (blnRead) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    if (blnAppend && QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return {};
        f.write(QStringLiteral("\r\n%1\r\n").arg(QLatin1String(kSeparatorLine)).toUtf8());
        f.write(text.toUtf8());
        return {};
    }
    // A whole new content: written beside the file and then put in its place, so
    // that a failed write leaves the earlier file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text.toUtf8());
    f.commit();
    return {};
}

} // namespace mdlSalesPrint
