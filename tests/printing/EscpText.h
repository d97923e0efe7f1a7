#pragma once
// A dot-matrix job read back as the paper shows it: the printer's commands
// taken out, the text left.

#include <QByteArray>
#include <QString>

namespace testescp {

inline QString plainText(const QByteArray& s)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x1b && i + 1 < s.size()) {
            const char k = s[i + 1];
            i += (k == 'W' || k == 't' || k == 'C' || k == 'x' || k == 'k' || k == '-') ? 2 : 1;
        } else if (c == '\n' || c == '\f' || c >= 0x20) {
            out += char(c);
        }
    }
    return QString::fromLatin1(out);
}

} // namespace testescp
