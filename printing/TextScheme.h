#pragma once
// A text bill scheme: the palette records, the design text (a layout of tokens
// and formatting tags) and the print settings, kept in one cp1252 file per
// company database and print name under the data folder's PrintSch folder.
// The text designer (frmPreviewAdvanced) edits it; TextBillRenderer prints it.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace printing {

// The settings boxes of the designer, as texts the user typed.
struct TextSchemeSettings {
    QString charWidth = QStringLiteral("80");     // CharWidth  "Width:"
    bool condensed = false;                       // Condensed  "Condensed"/"Normal"
    QString left = QStringLiteral("0");           // Left       "Left:"
    QString itemLines = QStringLiteral("0");      // ItemLines  "Item Lines"
    QString forwardFeed = QStringLiteral("10");   // ForwardFeed "Forward:"
    QString reverseFeed = QStringLiteral("10");   // ReverseFeed "Reverse:"
    QString printer;                              // Printer    "Active Printer:"
    QString fontName;                             // FontName   "Font:" ("" none chosen)
    QString fontSize;                             // FontSize   "Font Size:" ("" none chosen)
    QString footerLines = QStringLiteral("10");   // FooterLines "FootrLines"
    QString formLength = QStringLiteral("66");    // FormLength  lines a sheet (66: 11"); 0 none
};

// The font list of the designer, in order.
const QStringList& textFontNames();
const QStringList& textFontSizes();

class TextScheme {
public:
    TextScheme();

    // Loads the scheme of a print name ("RETAIL-FAST-Sales"; a name holding
    // ".txt" is the file name itself). A missing or blank scheme file gets the
    // built-in layout, written to the file. restoreFileName, when it names an
    // existing file, is read instead (import). False after a message.
    bool loadPrintTemplate(const QString& printFileName, int parentVchTypeID = 0,
                           bool blnRestore = false, const QString& restoreFileName = {});
    // Writes the scheme file, or `path` when given. False after a warning.
    bool SaveTemplateFile(const QString& path = {});
    // The Restore button after its question: the built-in design and settings.
    bool restoreDefault();

    // Sets a node's record from the font box, the font size box and its tick;
    // a node of the item tokens (or their group) also sets the ItemDetails
    // group's record.
    void SaveInTreTag(int node, const QString& fontName, double fontSize, bool ticked);

    // The whole file text.
    QByteArray schemeBytes() const;
    // Applies a settings section (entries "Name=value" joined by "ƒ"); names
    // are matched exactly. fontEvenEmpty: an empty FontName is applied too.
    void applySettings(const QByteArray& section, bool fontEvenEmpty);
    QByteArray settingsBytes() const;

    // MStrPRINTSCHEME after a load: the scheme file's name (the window caption).
    QString fileName() const { return m_fileName; }
    QString filePath() const;
    int parentVchTypeID() const { return m_parentVchTypeID; }
    // True when the last load found a damaged file (said to the user).
    bool damaged() const { return m_damaged; }

    QVector<QString> records;   // one per palette node; "" = no record
    QVector<bool> checked;
    QByteArray design;          // cp1252, CR LF line ends
    TextSchemeSettings settings;

private:
    void clearNodes();
    bool readText(QByteArray* text, bool blnRestore, const QString& restoreFileName);
    QString m_fileName;
    QString m_companyDb;
    int m_parentVchTypeID = 0;
    bool m_damaged = false;
};

// The built-in layout (records ¢ design ¢ settings) with the company's name
// and address; the same for every kind and name.
QByteArray FillTemplateStrValue(int parentVchTypeID = 0, const QString& templateName = {});

// Whether a scheme file's text is the built-in layout as an earlier release
// wrote it for that print name: its records and the lines of its design, the
// company's name and address apart (a company's since changed), whatever the
// shop chose in the settings (printer, form length, …). A file whose design
// the shop changed is its own.
bool isEarlierBuiltInTextLayout(const QByteArray& schemeText, const QString& templateName);
// Such a file brought up to this release's layout: this release's records and
// design, with the file's company name and address lines and its settings.
QByteArray broughtUpTextLayout(const QByteArray& schemeText, const QString& templateName);

// Token insertion by double click: the token overwrites as many blanks after
// the caret as it has characters (stopping at the first non-blank), so that
// the columns to its right keep their place. Returns the new text; *caret
// moves past the token.
QString insertToken(const QString& design, int* caret, const QString& tokenText);

// Show/Hide Spaces: blanks to "º" and back.
QString showSpaces(const QString& text);
QString hideSpaces(const QString& text);

} // namespace printing
