#pragma once
// The layouts the program ships for each document kind.

#include <QString>

namespace printing {

inline constexpr const char* kCompanyNamePlaceholder = "&mstrcompanyName&";
inline constexpr const char* kCompanyAddressPlaceholder = "&mstrcompanyNameAddress&";

struct BuiltInLayout {
    QString text;            // scheme text; the company's name and address as placeholders
    int linesPerPage = 0;    // 0: the layout stores none
    double paperHeight = 0;  // 0: the layout sets no paper
    double paperWidth = 0;
};

// The built-in layout for a kind and a seed name (compared in upper case).
// A kind without one gives an empty text.
BuiltInLayout builtInLayout(const QString& kind, const QString& seedName);

// What a document of a kind is called on paper. A return is the GST credit
// note (sales return) or debit note (purchase return); a stock note keeps its
// own name; every other bill is a tax invoice.
struct DocumentHeading {
    QString title;          // "Credit Note"
    QString numberCaption;  // "Credit Note No"
    QString partyCaption;   // "Customer"
};
DocumentHeading documentHeading(const QString& kind);

// A layout saved by a shop before the footer block named every figure from
// the lines to the amount payable: its own figures of the footer (taxable
// value, taxes, discount, round off, Bill Amount …) would print beside the
// block's. For a kind whose bills print the block, those figures are taken
// off, the block given the page's width and the amount in words and the
// signature moved below it. True when the text was changed.
bool upgradeSavedFooter(const QString& kind, QString* schemeText);

// A layout of a return or a stock note saved by a shop from an earlier
// release's built-in layout (titled by the kind's name, "Vch No", without the
// footer block): brought up with what this release's layout names on a GST note,
// the shop's other objects kept. True when the text was changed.
bool upgradeEarlierNoteLayout(const QString& kind, QString* schemeText);

// The placeholders replaced by the company's name and address (exact case).
QString fillCompanyPlaceholders(QString text, const QString& name, const QString& address);

} // namespace printing
