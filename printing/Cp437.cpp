/*
 * Converts text to code page 437 bytes and back through one table of its upper half. encode tries
 * each character as plain ASCII, then as a spelled-out substitute, then as the table's own byte,
 * then as its unaccented letter, and ends at a question mark. decode is a plain lookup, so
 * decoding what encode returned gives the text as it will print.
 */
#include "printing/Cp437.h"

#include <QHash>

namespace printing::cp437 {
namespace {
// Index i holds the character of byte 0x80 + i, so the first entry, U+00C7, is byte 0x80. Both
// directions read this table, so its order must stay.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The reverse of kHigh, built once on the first call.
const QHash<char16_t, unsigned char>& byteOf()
{
    static const QHash<char16_t, unsigned char> h = [] {
        QHash<char16_t, unsigned char> m;
        for (int i = 0; i < 128; ++i) m.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return h;
}

// Plain equivalents of characters the table lacks.
const QHash<char16_t, const char*>& fallbacks()
{
    static const QHash<char16_t, const char*> h = {
        {0x20B9, "Rs."}, {0x2014, "-"},  {0x2013, "-"},   {0x2012, "-"},  {0x2010, "-"},
        {0x2011, "-"},   {0x2212, "-"},  {0x2018, "'"},   {0x2019, "'"},  {0x201A, "'"},
        {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""},  {0x2026, "..."}, {0x20AC, "EUR"},
        {0x2022, "*"},   {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "TM"}, {0x00D7, "x"},
        {0x00A0, " "},   {0x2009, " "},  {0x202F, " "},   {0x00AD, "-"},  {0x00B4, "'"},
        {0x0060, "`"},
    };
    return h;
}
} // namespace

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // Asked before the table, so U+00A0, which is in both, goes out as an ordinary space and
        // not as byte 0xFF.
        const auto fb = fallbacks().constFind(c);
        if (fb != fallbacks().constEnd()) {
            out += *fb;
            continue;
        }
        const auto b = byteOf().constFind(c);
        if (b != byteOf().constEnd()) {
            out += char(*b);
            continue;
        }
        // A letter with a mark the table lacks prints as its plain letter.
        const QString base = QString(ch).normalized(QString::NormalizationForm_D);
        // Canonical decomposition puts the base letter first: U+00C1 gives A and a combining
        // accent, and A is sent. A surrogate half has no such letter, so a character stored as a
        // pair prints as two question marks.
        if (!base.isEmpty() && base[0].unicode() < 0x80 && base[0].unicode() >= 0x20)
            out += char(base[0].unicode());
        else
            out += '?';
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        // char may be signed; without the cast a high byte would be negative, pass the test below
        // 0x80 and miss the table.
        const auto u = static_cast<unsigned char>(b);
        out += u < 0x80 ? QChar(char16_t(u)) : QChar(kHigh[u - 0x80]);
    }
    return out;
}

} // namespace printing::cp437
