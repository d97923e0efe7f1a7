#pragma once
// The graphic layout: a fixed tree of 138 printable objects (four roots and
// their children), each with a tick and a record of 14 fields.

#include <QString>
#include <QStringList>
#include <QVector>

namespace printing {

// Separators of the scheme text: "Ü" ends a record, "£" ends a field.
inline constexpr char16_t kRecordSep = 0x00DC;
inline constexpr char16_t kFieldSep = 0x00A3;

inline constexpr int kNodeCount = 138;

struct NodeDef {
    const char* key;
    const char* shown;   // text shown in the tree (the key when null)
    int parent;          // number of the parent (1-based), 0 for a root
};

// Node n (1-based) of the tree.
const NodeDef& nodeDef(int n);
// Number of the node with this key, 0 when the tree has none.
int nodeNumber(const QString& key);
QString nodeShownText(int n);
bool isRoot(int n);
// True when the node's parent is ItemDetails.
bool isItemDetails(int n);

// Node numbers of the sections.
inline constexpr int kHeader = 1, kPageHeader = 13, kItemDetails = 28, kReportFooter = 64;
inline constexpr int kFirstBox = 129, kLastBox = 138;

// Alignment values of a record.
enum Alignment { AlignCentre = 1, AlignRight = 2, AlignLeft = 4 };

// One object's record, read from or written to its "£"-separated text.
struct NodeRecord {
    QString key;
    QString fontName = QStringLiteral("Tahoma");
    double fontSize = 8;
    bool bold = false;
    int alignment = AlignLeft;
    double top = 0, left = 0, width = 0, height = 0;
    bool printed = false;
    QString caption;
    QString itemLines, itemHeight, itemTop;   // kept as typed

    // Fields of a record text (split at "£"); count() < 2 means "no record".
    static QStringList fields(const QString& text);
    static NodeRecord parse(const QString& text);
    QString toText() const;
};

// Plain decimal text of a number ("0.2", "10", "2.5").
QString numberText(double v);

// The kind of a print file name (after the last "-") and its scheme (before it).
QString kindOf(const QString& printFileName);
QString schemeOf(const QString& printFileName);

} // namespace printing
