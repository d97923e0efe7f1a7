#pragma once
// A graphic print scheme: the layout of one document kind (138 node records)
// with its page settings, loaded from and saved to its scheme file under the
// data folder's PrintSch folder. The print window and the renderer share it.

#include "printing/TemplateModel.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace printing {

// Settings keys of a scheme and of a kind.
QString keyNoOfItems(const QString& printFileName);
QString keyCharLength(const QString& printFileName);
QString keyLandscape(const QString& printFileName);
QString keyPaperHeight(const QString& printFileName, const QString& kind);
QString keyPaperWidth(const QString& printFileName, const QString& kind);
QString keyLeftMargin(const QString& kind);
QString keyLineThickness(const QString& kind);
QString keyLogoPath(const QString& kind);
QString keyBottomChars(const QString& kind);

// Folder of the scheme files (created when missing) and of the seed files.
QString schemeFolder();
QString seedFolder();
// A print file name that may become part of a file name: not empty, no "/",
// "\", "..", control characters or ":".
bool isValidPrintFileName(const QString& printFileName);
// "<db>_<printFileName>.txt" under the scheme folder; "" when the name is refused.
QString schemeFilePath(const QString& companyDb, const QString& printFileName);
// Seed file name for a scheme file name ("RETAIL-WINDOWS.txt", "Purchase.txt", ...).
QString seedNameFor(const QString& schemeFileName, const QString& kind);

class GraphicScheme {
public:
    GraphicScheme();

    // --- the window's boxes (texts as the user sees them)
    QString paperWidth = QStringLiteral("8.25");
    QString paperHeight = QStringLiteral("11");
    QString leftMargin = QStringLiteral("0");
    QString lineThickness = QStringLiteral("1");
    QString logoPath;
    QString bottomChars = QStringLiteral("30");
    QString noOfItems = QStringLiteral("35");      // "Number of Items :"
    QString itemLength = QStringLiteral("20");     // "Items Length :"
    bool landscape = false;                         // "Landscape Printing"
    bool variableItemsLine = false;                 // "Variable Items Line"

    // Reads the paper, margin, logo and character settings of a scheme and kind
    // (as the window does when it opens).
    void readWindowSettings(const QString& printFileName);
    // Loads a scheme: the scheme file, the built-in layout (restore or no file),
    // or an external file's records. False when the load stopped on an error
    // (shown as a warning).
    bool loadPrintTemplate(const QString& printFileName, bool blnRestore,
                           const QString& externalFileName = {});
    // Writes the scheme file (or `path`) and the three scheme settings.
    bool saveTemplateFile(const QString& path = {});
    // The Restore button after its question was answered Yes.
    bool restoreDefault();
    // Restore button: asks first; true when restored.
    bool cmdRestore();
    // Restores and saves when the last load found no scheme text.
    void checkScheme();

    // Scheme text of the current tree (records in tree order, each ended by "Ü").
    QString schemeText() const;
    // Replaces every record from a scheme text (pieces naming no node are skipped).
    void setSchemeText(const QString& text);

    QString record(int node) const { return m_records.value(node); }
    bool ticked(int node) const { return m_ticked.value(node); }
    void setRecord(int node, const QString& text);
    void setTicked(int node, bool on);
    NodeRecord recordOf(int node) const { return NodeRecord::parse(record(node)); }
    bool hasRecord(int node) const { return NodeRecord::fields(record(node)).size() >= 2; }
    void clearNodes();

    // Item area from the ItemDetails record (defaults 2 and 0.2 inches).
    double itemTop() const;
    double itemPitch() const;

    QString printFileName() const { return m_printFileName; }
    QString kind() const { return m_kind; }
    QString schemeName() const { return m_schemeName; }
    QString companyDb() const { return m_companyDb; }
    bool emptyScheme() const { return m_emptyScheme; }
    // True when the last load found a damaged scheme file: nothing prints
    // from it until the built-in layout is restored.
    bool damaged() const { return m_damaged; }
    QString damagedMessage() const;
    QString filePath() const { return schemeFilePath(m_companyDb, m_printFileName); }

private:
    QString builtInText(const QString& seedName);

    QVector<QString> m_records;   // 1..138
    QVector<bool> m_ticked;
    QString m_printFileName, m_kind, m_schemeName, m_companyDb;
    bool m_emptyScheme = false;
    bool m_damaged = false;
    QString m_damagedFile;
};

// True when a scheme text is whole: every record ended by "Ü" with its 14
// fields, and, for a scheme file (allRecords), one record per object of the
// tree (older files hold one fewer). An import may name a few objects only.
bool isWholeSchemeText(const QString& text, bool allRecords);

// Reads and writes a whole file of single-byte text; false with the error text.
bool readSchemeBytes(const QString& path, QByteArray* out, QString* error);
bool writeSchemeBytes(const QString& path, const QByteArray& bytes, QString* error);

} // namespace printing
