#pragma once
// A printed PDF read back word by word with its position (pdftotext -bbox):
// the tests check that a figure is on the paper, whole, and on the line of
// its own name.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace testpdf {

struct Word {
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // points from the page's top left
    double midY() const { return (y0 + y1) / 2; }
};

struct Page {
    double width = 0, height = 0;
    std::vector<Word> words;
    bool has(const QString& text) const
    {
        for (const Word& w : words)
            if (w.text == text) return true;
        return false;
    }
    // The words printed on the line of `w` (their middles within half a line).
    QStringList lineOf(const Word& w) const
    {
        QStringList out;
        const double half = (w.y1 - w.y0) / 2;
        for (const Word& o : words)
            if (qAbs(o.midY() - w.midY()) <= half) out << o.text;
        return out;
    }
    QString joined() const
    {
        QStringList t;
        for (const Word& w : words) t << w.text;
        return t.join(u' ');
    }
};

inline bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

inline QString unescape(QString t)
{
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Ligatures (fi, ff) as their letters.
    return t.normalized(QString::NormalizationForm_KC);
}

// Every page of the file with its words.
inline std::vector<Page> readPdf(const QString& path)
{
    std::vector<Page> pages;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(120000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    const QStringList parts = html.split(QStringLiteral("</page>"));
    for (const QString& part : parts) {
        const auto pm = pageRe.match(part);
        if (!pm.hasMatch()) continue;
        Page page;
        page.width = pm.captured(1).toDouble();
        page.height = pm.captured(2).toDouble();
        auto it = wordRe.globalMatch(part, pm.capturedEnd());
        while (it.hasNext()) {
            const auto m = it.next();
            page.words.push_back(Word{unescape(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                      m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace testpdf
