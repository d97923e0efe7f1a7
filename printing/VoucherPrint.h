#pragma once
// Text printing of an accounts voucher (receipt, payment, journal, contra) on a
// dot-matrix printer: a fixed layout whose parameters are kept per print scheme
// among the per-system settings. VoucherPrinter holds what the preview window
// shows (frmPreviewAccounts copies between it and its controls) and builds the
// page and the printer stream.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace printing {

// What the voucher window shows, filled by that window before it prints.
struct VoucherPrintRecord {
    struct Line {
        qint64 ledgerId = 0;     // 0: the line has no ledger and is not printed
        QString name;            // the ledger's name as shown
        QString amount;          // the amount as shown
    };
    QVector<Line> lines;
    QString narration;
    QString vchNo;
    QDate vchDate;
    QString balance;             // the voucher total as shown
    QString caption;             // the window's caption: the printed heading
};

// Settings key prefixes (key = prefix + scheme name).
namespace voucherkeys {
inline constexpr const char* kPlainStationary = "BLNPLAINSTATIONARY_";
inline constexpr const char* kInvCaption = "STRINVCAPTION_";
inline constexpr const char* kFormatString = "STRFORMATSTRING_";
inline constexpr const char* kCondensed = "BLNCONDENSED_";
inline constexpr const char* kFixed = "BLNFIXED_";
inline constexpr const char* kTotalWidth = "BLNTOTALWIDTH_";
inline constexpr const char* kNoOfLines = "LNGNOOFLINES_";
inline constexpr const char* kRevFeed = "LNGREVFEED_";
inline constexpr const char* kPaperFeed = "LNGPAPERFEED_";
inline constexpr const char* kFont = "INTFONT_";
inline constexpr const char* kFontSize = "INTFONTSIZE_";
inline constexpr const char* kLeftMargin = "LNGLEFTMARGIN_";
inline constexpr const char* kSignature = "STRSIGNATURE_";
inline constexpr const char* kFooterLines = "INTFOOTERLINES_";
inline constexpr const char* kCompanyName = "STRCOMPANYNAME_";
inline constexpr const char* kCompanyAddress = "STRCOMPANYADDRESS_";
inline constexpr const char* kInvCondition = "STRINVCONDITION_";
inline constexpr const char* kNarration = "BLNNARRATION_";
QStringList all();
} // namespace voucherkeys

inline constexpr const char* kVoucherFormatString = "No.|<Particulars |>Amount";

// Fits a text into a column: alignment 2 centre, 3 left, 4 right; a text of
// several lines is fitted line by line; doubleWidth puts ESC SO in front.
QByteArray FitColumnText(const QByteArray& text, int width, int alignment, bool doubleWidth);

class VoucherPrinter {
public:
    enum Align { General, Left, Right, Centre };
    struct Column {
        QString heading;
        Align align = General;
        int twips = 500;
    };

    // --- controls of the window (texts as typed)
    QString scheme;
    QString invCaption = QStringLiteral("Vch No :");
    QString formatString;
    bool condensed = false;          // "Condensed" / "Normal"
    bool fixed = false;              // "Fixed" / "Variable"
    QString totalWidth;              // "Width (Chars) :"
    QString noOfLines;               // "Item Lines"
    QString revFeed;                 // ReverseFeed box
    QString paperFeed;               // "Paper Feed" box
    int font = -1;                   // "Font:" list position, -1 none
    int fontSize = -1;               // "Font Size:" list position, -1 none
    QString leftMargin = QStringLiteral("5");
    QString signature;
    QString footerLines;
    QString companyName = QStringLiteral("Company Name");
    QString companyAddress;
    QString conditions;
    bool showNarration = false;

    // --- labels filled from the voucher
    QString vchNoText, dateText, heading, inWords, totalText, narrationText;
    static constexpr const char* kFooter = "E && OE ";

    // --- the voucher-lines grid: row 0 headings, rows 1..n lines, an empty
    // row, and the total row "TOTAL".
    QVector<Column> columns;
    QVector<QStringList> rows;

    // Loads the scheme's parameters (missing keys are stored with their defaults).
    void FillInvoiceScheme(const QString& schemeName);
    // Copies the voucher into the grid and the labels.
    void FillSalesDetails(const VoucherPrintRecord& v);

    // Gives the grid a format string: headings, alignments, and widths of
    // the headings' text.
    void applyFormatString(const QString& format);
    // Column widths per scheme: remember (save) or restore.
    void MemGridListColPos(bool blnSave);
    QString widthsKey() const;

    // Total width of the columns in characters (twips / 100, rounded).
    int totalChars() const;
    // The width check: shows the message and returns false when the columns
    // are wider than the width box.
    bool checkWidth() const;

    // The page text (and the grid's new total row) and the printer stream.
    QByteArray PlainPaperText();
    QByteArray printStream();
    // Builds the stream and sends it to the default printer. False when the
    // job was not handed over (the reason was shown).
    bool cmdPrint_Click();

    // Stores one control's value under its key.
    void store(const char* prefix, const QString& value) const;
    // Deletes this scheme's keys and remembered widths on this workstation.
    void resetScheme();

    QByteArray drawLine(char code) const;
};

} // namespace printing
