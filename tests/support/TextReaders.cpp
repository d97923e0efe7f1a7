/*
 * Searches C++ source line by line for calls that turn text into numbers and returns the hits as
 * readable strings, so a test can expect an empty list and show what it found otherwise.
 * textReadersIn() loads the files and passes their text to textReadersInCode(), which does the
 * matching.
 */
#include "support/TextReaders.h"

#include <QFile>
#include <QRegularExpression>

namespace testsupport {

namespace {

const QList<QRegularExpression>& textReaders()
{
    // Most patterns ask for an opening bracket, so a mere mention of the name is no hit;
    // LineTable::value counts even without one.
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(R"(\bNumbers::Val\s*\()"), QRegularExpression(R"(\bcellValue\s*\()"),
        QRegularExpression(R"(\breadNumber\s*\()"),   QRegularExpression(R"(\breadFigure\s*\()"),
        QRegularExpression(R"(\.num\s*\()"),          QRegularExpression(R"(\.read\s*\()"),
        QRegularExpression(R"(\.to(Double|Float)\s*\()"),
        QRegularExpression(R"(\b(strtod|stod|atof|from_chars)\s*\()"), QRegularExpression(R"(\bLineTable::value\b)"),
    };
    return patterns;
}

} // namespace

QStringList textReadersInCode(const QString& name, const QString& code)
{
    QStringList found;
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const qsizetype comment = line.indexOf(QStringLiteral("//"));
        if (comment >= 0) line.truncate(comment);
        for (const QRegularExpression& pattern : textReaders())
            if (line.contains(pattern)) {
                // The index starts at 0 and the answer at 1; the text comes from the uncut line,
                // so a trailing comment is shown too.
                found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
                // One hit per line is enough, even when several patterns match it.
                break;
            }
    }
    return found;
}

QStringList textReadersIn(const QStringList& files)
{
    QStringList found;
    for (const QString& name : files) {
        QFile f(QStringLiteral(VARNOK_SOURCE_DIR "/") + name);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // A renamed or missing file thus shows up as a hit instead of passing as a file
            // without readers.
            found << name + QStringLiteral(": cannot be read");
            continue;
        }
        found << textReadersInCode(name, QString::fromUtf8(f.readAll()));
    }
    return found;
}

} // namespace testsupport
