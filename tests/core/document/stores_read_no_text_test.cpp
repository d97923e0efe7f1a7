// The stores and calculators of the documents take the lines their window
// read once, through the figure reader: none of them reads a figure from
// text again. Each document adds its store and calculator sources here.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

// The sources of the stores and calculators, from the source folder.
const char* const kStoreSources[] = {
    // sales
    "sales/SalesBillSave.cpp",
    "sales/SalesBillSave.h",
    "sales/SalesBillCalc.cpp",
    "sales/SalesBillCalc.h",
    "sales/SalesBill.cpp",
    "sales/SalesBill.h",
    "sales/SalesBillReverse.cpp",
    "sales/SalesLines.h",
};

// What reads a number out of text.
const char* const kTextReaders[] = {
    "Numbers::Val", "cellValue", "readNumber", "readFigure", ".toDouble(", ".toFloat(", "strtod", "stod(",
    "atof(", "from_chars", "LineTable::value",
};

// The text of a source without its comments and string literals.
QString codeOf(const QString& source)
{
    static const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literals(QStringLiteral(R"("(?:[^"\\\n]|\\.)*")"));
    QString code = source;
    code.replace(literals, QStringLiteral("\"\""));
    code.replace(comments, QString());
    return code;
}

TEST(StoresReadNoText, NoStoreOrCalculatorReadsAFigureFromText)
{
    const QDir root(QStringLiteral(VARNOK_SOURCE_DIR));
    for (const char* path : kStoreSources) {
        QFile f(root.filePath(QLatin1String(path)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path << " is missing";
        const QStringList lines = codeOf(QTextStream(&f).readAll()).split(QLatin1Char('\n'));
        for (const char* reader : kTextReaders)
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_FALSE(lines[i].contains(QLatin1String(reader)))
                    << path << " reads text as a number with " << reader << ": " << lines[i].trimmed().toStdString();
    }
}

TEST(StoresReadNoText, TheCheckSeesAReadAndLeavesCommentsAndTextsAlone)
{
    const struct { const char* source; bool reads; } cases[] = {
        {"const double q = document::cellValue(cell);", true},
        {"double v = Numbers::Val(t);", true},
        {"x = t.trimmed().toDouble(&ok);", true},
        {"// no Numbers::Val here: the window read it", false},
        {"/* cellValue\n readNumber */ int a = 0;", false},
        {"msg(\"Numbers::Val\");", false},
        {"const double q = line[ColQty];", false},
    };
    for (const auto& c : cases) {
        const QString code = codeOf(QLatin1String(c.source));
        bool reads = false;
        for (const char* reader : kTextReaders) reads = reads || code.contains(QLatin1String(reader));
        EXPECT_EQ(reads, c.reads) << c.source;
    }
}

} // namespace
