// The stock documents' stores and arithmetic take typed documents: the window
// reads every figure once at its edge (stock/StockJournal.cpp and the like),
// and none of the files named here reads a number from text again.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QStringList kTypedFiles = {
    "stock/StockJournalStore.cpp",
    "stock/StockJournalCalc.cpp",
    "stock/OpeningStock.cpp",
    "stock/PhysicalStock.cpp",
};

// What reads a number from text: the program's readers, a cell's text read as
// a number, and Qt's own conversions.
const QStringList kTextReaders = {
    R"(\bNumbers::Val\s*\()", R"(\bcellValue\s*\()", R"(\breadNumber\s*\()", R"(\breadFigure\s*\()",
    R"(\.num\s*\()",          R"(\.read\s*\()",      R"(\.to(Double|Float)\s*\()",
};

} // namespace

TEST(TypedStoresTest, NoStockStoreOrCalculatorReadsANumberFromText)
{
    QStringList found;
    for (const QString& name : kTypedFiles) {
        QFile f(QStringLiteral(VARNOK_SOURCE_DIR "/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            QString code = lines[i];
            const qsizetype comment = code.indexOf(QStringLiteral("//"));
            if (comment >= 0) code.truncate(comment);
            for (const QString& pattern : kTextReaders)
                if (code.contains(QRegularExpression(pattern)))
                    found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}
