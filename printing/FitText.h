#pragma once
// Fitting values into the fixed columns of a dot-matrix page: a figure is
// never cut (one too wide fills its cell with "#", as spreadsheets do, so that
// no other figure is read), and a name goes on as many lines as it needs.

#include <QByteArray>
#include <QList>

#include <functional>

namespace printing {

// Digits with at most a sign, decimal point, grouping commas, "/" or "%".
bool isFigure(const QByteArray& value);
// The value when it fits in w; else w times "#" for a figure, the first w
// characters of a text.
QByteArray fitCell(const QByteArray& value, int w);
// A text cut into pieces of at most w characters, at a blank where one
// falls inside the piece (at least one piece).
QList<QByteArray> wrapWords(const QByteArray& text, int w);

// A list ("A dated 1/Apr, B dated 2/Apr, …") in lines no wider than `room`
// as `width` measures them: broken after a comma where one lets a whole
// entry go to the next line, else at a blank, else inside a word.
template <typename Text>
QList<Text> wrapList(const Text& text, double room, const std::function<double(const Text&)>& width)
{
    QList<Text> entries;   // each with its comma
    for (const Text& word : text.split(' ')) {
        if (word.isEmpty()) continue;
        if (entries.isEmpty() || entries.back().endsWith(',')) entries << word;
        else entries.back() += ' ' + word;
    }
    QList<Text> lines;
    auto addPiece = [&](const Text& piece) {
        if (!lines.isEmpty() && width(lines.back() + ' ' + piece) <= room) lines.back() += ' ' + piece;
        else lines << piece;
    };
    for (const Text& entry : entries) {
        if (width(entry) <= room) {
            addPiece(entry);
            continue;
        }
        // An entry wider than a line goes word by word, a word wider than a
        // line a piece at a time.
        for (const Text& word : entry.split(' ')) {
            Text rest = word;
            while (width(rest) > room && rest.size() > 1) {
                qsizetype n = rest.size() - 1;
                while (n > 1 && width(rest.left(n)) > room) --n;
                lines << rest.left(n);
                rest = rest.mid(n);
            }
            addPiece(rest);
        }
    }
    if (lines.isEmpty()) lines << Text();
    return lines;
}

} // namespace printing
