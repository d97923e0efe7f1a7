// The README's layout names the folders of the source tree: every top folder,
// and for each folder whose subfolders it lists, all of them and no others.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// The folders the "## Layout" block names: top folder -> its listed subfolders.
QMap<QString, QSet<QString>> readmeLayout(const QString& readme)
{
    QMap<QString, QSet<QString>> out;
    const qsizetype section = readme.indexOf("## Layout");
    if (section < 0)
        return out;
    const qsizetype open = readme.indexOf("```", section);
    const qsizetype close = readme.indexOf("```", open + 3);
    if (open < 0 || close < 0)
        return out;
    static const QRegularExpression entry("^( *)([A-Za-z0-9_]+)/(?:\\s|$)");
    QString top;
    for (const QString& line : readme.mid(open + 3, close - open - 3).split('\n')) {
        const auto m = entry.match(line);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).isEmpty()) {
            top = m.captured(2);
            out[top];
        } else if (!top.isEmpty()) {
            out[top] << m.captured(2);
        }
    }
    return out;
}

QSet<QString> subfolders(const QDir& dir)
{
    QSet<QString> out;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        // Build trees and hidden folders are no part of the sources.
        if (!name.startsWith('.') && !name.startsWith("build"))
            out << name;
    return out;
}

} // namespace

TEST(ReadmeLayout, NamesTheFoldersOfTheTree)
{
    const QDir root(QStringLiteral(VARNOK_SOURCE_DIR));
    QFile f(root.filePath("README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QMap<QString, QSet<QString>> layout = readmeLayout(QTextStream(&f).readAll());
    ASSERT_FALSE(layout.isEmpty());

    const QSet<QString> listed(layout.keyBegin(), layout.keyEnd());
    const QSet<QString> tree = subfolders(root);
    EXPECT_EQ(QStringList(QSet<QString>(tree).subtract(listed).values()), QStringList()) << "folders the README misses";
    EXPECT_EQ(QStringList(QSet<QString>(listed).subtract(tree).values()), QStringList()) << "folders that are gone";

    for (auto it = layout.begin(); it != layout.end(); ++it) {
        if (it.value().isEmpty())
            continue;
        SCOPED_TRACE(it.key().toStdString());
        QStringList want = subfolders(QDir(root.filePath(it.key()))).values();
        QStringList got = it.value().values();
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
    }
}
