/*
 * Builds byte strings for a dot-matrix printer. The functions share no state and send nothing
 * themselves; each takes bytes and returns new ones, so calls can be nested. Fit a text to its
 * column before wrapping codes round it: PadText counts bytes, and control codes would count as
 * columns. BoxText runs its lines through PadText, while the style and font functions only put
 * codes before and after the text.
 */
#include "printing/EscP.h"

namespace mdlReports {
namespace {
QByteArray blanks(qsizetype n) { return n > 0 ? QByteArray(n, ' ') : QByteArray(); }
// Takes the codes as numbers because several are 0, which would end a C string early.
QByteArray esc(std::initializer_list<unsigned char> codes)
{
    QByteArray out;
    for (unsigned char c : codes) out.append(char(c));
    return out;
}
} // namespace

QByteArray PadText(const QByteArray& text, int width, int align)
{
    if (width < 0) width = 0;
    if (width == 0 || align == 0) align = PadLeft;
    // The cut comes before align is looked at, so align matters only when there are blanks to add.
    if (width <= text.size()) return text.left(width);
    const qsizetype spare = width - text.size();
    switch (align) {
    case PadLeft: return text + blanks(spare);
    case PadRight: return blanks(spare) + text;
    // spare / 2 rounds down: 7 bytes in a width of 10 leave 3 spare, 1 in front and 2 behind.
    case PadCentre: return blanks(spare / 2) + text + blanks(spare - spare / 2);
    default: return {};
    }
}

QByteArray ApplyPrinterStyle(const QByteArray& text, int style)
{
    switch (style) {
    case 1: return esc({14}) + text + esc({20});
    case 2: return esc({27, 52}) + text + esc({27, 53});
    case 3: return esc({27, 45, 1}) + text + esc({27, 45, 0});
    case 4: return esc({27, 69}) + text + esc({27, 70});
    case 5: return esc({27, 71}) + text + esc({27, 72});
    case 6: return esc({27, 83, 0}) + text + esc({27, 84});
    case 7: return esc({27, 83, 1}) + text + esc({27, 84});
    case 8: return esc({15}) + text + esc({18});
    case 9: return esc({18}) + text;
    default: return text;
    }
}

QByteArray ApplyPrinterFont(const QByteArray& text, int quality, int size, const QString& sizeWord)
{
    // Pitch codes for size 8 or less, 10, 12 or more.
    QByteArray pitch;
    auto bySize = [&](unsigned char small, unsigned char ten, unsigned char large) {
        // Sizes 9 and 11 match no branch, so no pitch code is sent in front of the text.
        if (size <= 8) pitch = esc({27, small});
        else if (size == 10) pitch = esc({27, ten});
        else if (size >= 12) pitch = esc({27, large});
    };
    if (sizeWord == QLatin1String("BIG")) bySize(103, 77, 80);
    else if (sizeWord == QLatin1String("SMALL")) bySize(77, 80, 103);

    QByteArray quali;
    switch (quality) {
    case 1: quali = esc({27, 120, 0, 27, 120, 0}); break;
    case 2: quali = esc({27, 120, 1, 27, 107, 0}); break;
    case 3: quali = esc({27, 120, 1, 27, 107, 1}); break;
    default: break;
    }
    return quali + pitch + text + esc({27, 77});
}

QByteArray BoxText(const QByteArray& text, int width, int lineCount, int frame, int align)
{
    if (width <= 0) width = 5;
    if (lineCount <= 0) lineCount = 1;
    QByteArray top, bottom, side;
    if (frame == 1) {
        top = char(218) + QByteArray(width, char(196)) + char(191);
        bottom = char(192) + QByteArray(width, char(196)) + char(217);
        side = QByteArray(1, char(179));
    } else if (frame == 2) {
        top = char(201) + QByteArray(width, char(205)) + char(187);
        bottom = char(200) + QByteArray(width, char(205)) + char(188);
        side = QByteArray(1, char(186));
    }
    const int frameWidth = width + 2;
    const QByteArray crlf("\r\n");
    QByteArray out = esc({27, 116, 1});
    // Without a frame, top and bottom are empty and PadText turns them into blanks, so the block
    // has lineCount + 2 lines in each case.
    out += PadText(top, frameWidth, align) + crlf;
    out += PadText(side + text + side, frameWidth, align) + crlf;
    for (int i = 1; i < lineCount; ++i)
        out += PadText(side + blanks(width) + side, frameWidth, align) + crlf;
    out += PadText(bottom, frameWidth, align) + crlf;
    return out;
}

QByteArray ReverseFeed(int lines)
{
    QByteArray out;
    if (lines <= 0) return out;
    // The distance travels in one byte at 36 units a line: 7 x 36 = 252 fits, 8 x 36 = 288 does
    // not. 10 lines become 252 and then 3 x 36 = 108; exactly 7 skip the loop and go out as one
    // 252.
    while (lines > 7) {
        out += esc({27, 106, 252});
        lines -= 7;
    }
    out += esc({27, 106, static_cast<unsigned char>(36 * lines)});
    return out;
}

QByteArray LineFeeds(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) out += "\r\n";
    return out;
}

QByteArray AddLeftMargin(const QByteArray& text, int margin)
{
    if (margin <= 0) return text;
    const QByteArray pad(margin, ' ');
    QByteArray out;
    // Room for one pad in front and one after each CR LF, so the appends need not reallocate.
    out.reserve(text.size() + pad.size() * (text.count("\r\n") + 1));
    out += pad;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf("\r\n", from);
        if (at < 0) break;
        out.append(text.constData() + from, at + 2 - from);
        out += pad;
        from = at + 2;
    }
    // After a final CR LF nothing is left to copy, and the result ends in the margin's blanks.
    out.append(text.constData() + from, text.size() - from);
    return out;
}

} // namespace mdlReports
