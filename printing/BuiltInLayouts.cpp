/*
 * Builds the print layouts that come with the program and brings saved ones up to date. Each
 * layout starts from base(), which gives the objects a font and a place, most of them unticked;
 * the layout's own function then ticks, moves or replaces records, and Layout::text() writes them
 * out as one scheme text. builtInLayout() picks the function by the document kind and adds paper
 * size and lines per page. The two upgrade functions work the other way: they split a saved text
 * into records, change those concerned and join it again. Places and sizes are in inches, font
 * sizes in points.
 */
#include "printing/BuiltInLayouts.h"

#include "printing/TemplateModel.h"

#include <QHash>
#include <QMap>
#include <QStringList>

namespace printing {
namespace {

// A layout being built: its records by node number, so a key has one record and the last set() of
// it wins.
struct Layout {
    QMap<int, NodeRecord> recs;

    // Puts a whole new record in place of the key's earlier one, so nothing of that one survives,
    // neither its tick nor its item fields. The reference returned lets itemArea() add what the
    // parameters do not cover.
    NodeRecord& set(const char* key, const QString& font, double size, bool bold, int align,
                    double top, double left, double width, bool printed, const QString& caption,
                    double height = 0.2)
    {
        const int n = nodeNumber(QString::fromLatin1(key));
        NodeRecord r;
        r.key = QString::fromLatin1(key);
        r.fontName = font;
        r.fontSize = size;
        r.bold = bold;
        r.alignment = align;
        r.top = top;
        r.left = left;
        r.width = width;
        r.height = height;
        r.printed = printed;
        r.caption = caption;
        recs[n] = r;
        return recs[n];
    }
    // Prints an object where base() placed it, changing only the tick and the caption. The key
    // must have been set before: for a new one the map would make a default record without key,
    // font or place.
    void tick(const char* key, const QString& caption)
    {
        NodeRecord& r = recs[nodeNumber(QString::fromLatin1(key))];
        r.printed = true;
        r.caption = caption;
    }
    // Keeps the record with its place and font in the layout, so that it can be ticked again
    // later.
    void untick(const char* key) { recs[nodeNumber(QString::fromLatin1(key))].printed = false; }
    // Makes a default record for a key not yet set, as the map's operator does, and so cannot be
    // const.
    const NodeRecord& at(const char* key) { return recs[nodeNumber(QString::fromLatin1(key))]; }
    // Ticked item columns side by side from 0.2 inch. Every column is wide
    // enough for a wholesaler's figures (1,00,000.00 and 99,99,999.99) at 7 points.
    void columns(std::initializer_list<std::tuple<const char*, double, int, QString>> cols)
    {
        // Each column starts where the one before it ends. The widths of a layout have to add up
        // to no more than 7.65 to stay inside the frame: those of salesDefault() come to 7.56 and
        // end at 7.76.
        double x = 0.2;
        for (const auto& [key, width, align, caption] : cols) {
            set(key, "Tahoma", 7, false, align, 0, x, width, true, caption);
            x += width;
        }
    }
    void itemArea(double top, double pitch)
    {
        // The pitch is both the record's height and the height of one item line. The top is stored
        // twice, as a number and as the text in itemTop, and the two have to change together, as
        // upgradeEarlierNoteLayout() does.
        NodeRecord& r = set("ItemDetails", "Tahoma", 8, false, AlignLeft, top, 0.2, 7.6, true,
                            QStringLiteral("ItemDetails"), pitch);
        r.itemLines = QStringLiteral("25");
        r.itemHeight = numberText(pitch);
        r.itemTop = numberText(top);
    }
    // Writes one slot per node number, in order, with a separator after each, also after a node
    // without a record. The text therefore ends in a separator, and splitting it gives an empty
    // last piece.
    QString text() const
    {
        QString out;
        for (int n = 1; n <= kNodeCount; ++n) {
            auto it = recs.constFind(n);
            if (it != recs.constEnd()) out += it->toText();
            out += QChar(kRecordSep);
        }
        return out;
    }
};

const QString kName = QString::fromLatin1(kCompanyNamePlaceholder);
const QString kAddress = QString::fromLatin1(kCompanyAddressPlaceholder);
const QString T = QStringLiteral("Tahoma");
const QString kMono = QStringLiteral("Courier New");

// Every built-in text stays inside the page's frame: from 0.2 inch to the
// paper width less 0.4 inch (7.85 on the 8.25 inch paper). Texts end at 7.8.
constexpr double kLeft = 0.3, kRight = 7.8, kFull = kRight - kLeft;

// Unticked records with a place for most objects, shared by every layout.
Layout base(const QString& kind)
{
    // Some objects share a place, such as TaxType, PlaceOfSale, OrderDetails and DespatchDetails
    // at 1.85 on the right. They start unticked; a layout that prints more than one of them has to
    // move the others.
    Layout l;
    l.set("CompanyName", T, 14, true, AlignCentre, 0.25, kLeft, kFull, true, kName);
    l.set("TIN No", T, 8, false, AlignLeft, 0.25, kLeft, 3, false, QStringLiteral("TIN No :"));
    l.set("CST No", T, 8, false, AlignRight, 0.25, 4.8, 3, false, QStringLiteral("CST No :"));
    l.set("LOGO", T, 8, false, AlignLeft, 0.25, kLeft, 1, false, QString(), 0.8);
    l.set("CompanyAddress", T, 8, false, AlignCentre, 0.5, kLeft, kFull, true, kAddress);
    l.set("CompanyGSTIN", T, 9, true, AlignCentre, 0.9, kLeft, kFull, false,
          QStringLiteral("GSTIN : "));
    l.set("TaxDeclaration", T, 8, false, AlignCentre, 1.0, kLeft, kFull, false, QString());
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 1.05, kLeft, kFull, false, kind);
    l.set("CashBill", T, 10, false, AlignRight, 1.05, 4.8, 3, true, QString());
    l.set("DLNO", T, 8, false, AlignLeft, 1.05, kLeft, 3, false, QStringLiteral("DL No : "));
    l.set("HSeperator", T, 8, false, AlignLeft, 1.25, 0.2, 7.65, true, QString(), 0.02);
    l.set("PageNo", T, 8, false, AlignRight, 2.05, 4.8, 3, true, QStringLiteral("Page -/-"));
    l.set("PartyName", T, 10, true, AlignLeft, 1.3, kLeft, 4.3, true, QStringLiteral("Party : "));
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.5, kLeft, 4.3, true, QString());
    l.set("PartyPhNo", T, 8, false, AlignLeft, 2.05, kLeft, 2, false, QStringLiteral("Ph : "));
    l.set("PartyTinNo", T, 8, false, AlignLeft, 2.05, 2.3, 2, false, QStringLiteral("TIN : "));
    l.set("PartyDlNos", T, 8, false, AlignLeft, 2.05, 2.3, 2.3, false, QStringLiteral("DL : "));
    l.set("TaxType", T, 8, false, AlignRight, 1.85, 4.8, 3, false, QStringLiteral("GST Type : "));
    l.set("PlaceOfSale", T, 8, false, AlignRight, 1.85, 4.8, 3, false,
          QStringLiteral("Place of Supply : "));
    l.set("PartyGSTIN", T, 8, false, AlignLeft, 1.9, kLeft, 4.3, false, QStringLiteral("GSTIN : "));
    l.set("OrderDetails", T, 8, false, AlignRight, 1.85, 4.8, 3, false, QStringLiteral("Order : "));
    l.set("DespatchDetails", T, 8, false, AlignRight, 1.85, 4.8, 3, false,
          QStringLiteral("Despatch : "));
    l.set("InvDate", T, 8, false, AlignRight, 1.5, 4.8, 3, true, QStringLiteral("Date : "));
    l.set("InvNo", T, 8, true, AlignRight, 1.3, 4.8, 3, true, QStringLiteral("No : "));
    l.set("InvTime", T, 8, false, AlignRight, 1.68, 4.8, 3, true, QStringLiteral("Time : "));
    l.itemArea(2.3, 0.2);
    // Item columns, unticked, side by side.
    double x = 0.2;
    // Takes in the nodes between the item table and the report footer. columns() later replaces
    // those that a layout prints.
    for (int n = kItemDetails + 1; n < kReportFooter; ++n) {
        const QString key = QString::fromLatin1(nodeDef(n).key);
        const double w = key == QLatin1String("ItemName") ? 2 : 0.6;
        const int align = (key == QLatin1String("SlNo")) ? AlignCentre
                          : (key == QLatin1String("ItemName") || key == QLatin1String("MnfCode")
                             || key.contains(QLatin1String("Batch"))) ? AlignLeft : AlignRight;
        l.set(nodeDef(n).key, T, 7, false, align, 0, x, w, false,
              key == QLatin1String("SlNo") ? QStringLiteral("No") : key);
        // The next column goes back to 0.2 when this one ends past 7.2: a column of 0.6 at 6.8
        // ends at 7.4, so the one after it starts a new round over the first. That does no harm
        // while they are unticked.
        x = x + w > 7.2 ? 0.2 : x + w;
    }
    // Footer totals, unticked, in a column on the right.
    const char* totals[] = {"PtrTotal", "NonTaxable", "TaxableAmount", "RateTotal", "MRPTotal",
                            "TaxOnMRP", "Items_Qty", "TaxExemptedSales", "DebitNote",
                            "RoundOff", "CessOnTax", "Discount", "OtherExpense", "GrossAmount",
                            "NetValAmt", "TaxAmount", "SGSTTotal", "CGSTTotal", "IGSTTotal",
                            "TotalAmount", "SalesMan", "OutstandingAmt", "Narration"};
    double y = 8.85;
    for (const char* k : totals) {
        l.set(k, T, 8, false, AlignRight, y, 4.8, 3, false, QString::fromLatin1(k) + " : ");
        // The places repeat once y has reached 9.6, so several totals lie on each other. A layout
        // that prints one of them has to set its place anew, as purchase() and voucher() do.
        y = y >= 9.6 ? 8.85 : y + 0.15;
    }
    l.set("TaxSplit", kMono, 7, false, AlignLeft, 8.85, kLeft, 4.3, false, QString());
    // The bill amount, the words and the signature stand below the totals. gstFooter(), purchase()
    // and voucher() move what they need elsewhere.
    l.set("BillAmount", T, 13, true, AlignRight, 9.8, 3.3, kRight - 3.3, true,
          QStringLiteral("Bill Amount : "));
    l.set("Inwords", T, 8, false, AlignLeft, 10.15, kLeft, kFull, true, QString());
    l.set("AuthorisedSignature", T, 8, false, AlignRight, 10.75, 4.8, 3, false,
          QStringLiteral("Authorised Signatory"));
    return l;
}

// The GST part of a sales bill's footer: the tax per rate beside every figure
// from the lines' value to the Bill Amount and the amount payable (one block,
// worked out with the bill), the amount in words and the signature.
void gstFooter(Layout& l)
{
    // Needs base() to have run, since it replaces and unticks records made there. The block takes
    // the full width, where base() gives it only 4.3 inches on the left.
    l.set("TaxSplit", kMono, 7, false, AlignLeft, 8.85, kLeft, kFull, true, QString());
    // The block already has the Bill Amount among its rows; left ticked, the amount would be
    // printed twice, and at 9.8 it would lie over the block.
    l.untick("BillAmount");
    // The block has 1.57 inches for itself: 8.85 + 1.57 = 10.42. upgradeSavedFooter() reckons with
    // the same height, so a change here has to be made there too.
    l.set("Inwords", T, 8, false, AlignLeft, 10.42, kLeft, kFull, true, QString());
    l.set("AuthorisedSignature", T, 8, false, AlignRight, 10.85, 4.8, 3, true,
          QStringLiteral("Authorised Signatory"));
}

// The GST tax invoice: the seller's and the buyer's names, addresses and
// GSTINs, the place of supply, and per line HSN, batch, expiry, quantity and
// free, rate, discount, taxable value and tax rate.
Layout salesDefault()
{
    Layout l = base(QStringLiteral("Tax Invoice"));
    // The title takes the top line, where base() has the company name, so the name, the address
    // and the GSTIN all move down with it.
    l.set("InvoiceHeader", T, 11, true, AlignCentre, 0.25, kLeft, kFull, true,
          QStringLiteral("Tax Invoice"));
    // The title, the name and the address each clear of the next.
    l.set("CompanyName", T, 14, true, AlignCentre, 0.46, kLeft, kFull, true, kName);
    l.set("CompanyAddress", T, 8, false, AlignCentre, 0.72, kLeft, kFull, true, kAddress);
    l.set("CompanyGSTIN", T, 9, true, AlignCentre, 1.1, kLeft, kFull, true,
          QStringLiteral("GSTIN : "));
    l.untick("CashBill");
    l.set("PartyName", T, 10, true, AlignLeft, 1.3, kLeft, 4.3, true, QStringLiteral("Buyer : "));
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.5, kLeft, 4.3, true, QString());
    l.set("PartyGSTIN", T, 8, true, AlignLeft, 1.98, kLeft, 4.3, true, QStringLiteral("GSTIN : "));
    l.set("InvNo", T, 9, true, AlignRight, 1.3, 4.8, 3, true, QStringLiteral("Invoice No : "));
    l.set("InvDate", T, 8, false, AlignRight, 1.5, 4.8, 3, true, QStringLiteral("Invoice Date : "));
    l.set("PlaceOfSale", T, 8, false, AlignRight, 1.68, 4.8, 3, true,
          QStringLiteral("Place of Supply : "));
    l.set("CashBill", T, 8, false, AlignRight, 1.86, 4.8, 3, true, QStringLiteral("Payment : "));
    // Place of Supply now stands at 1.68, the place base() gives the time; with both ticked they
    // would print over each other.
    l.untick("InvTime");
    // The pitch goes with the 22 lines a page that builtInLayout() gives sales bills. Counting two
    // pitches more than the lines, as purchase() does for its grid, the table ends at 2.3 + 24 x
    // 0.27 = 8.78, just above the footer block at 8.85. With 23 lines it would end at 9.05, inside
    // the block.
    l.itemArea(2.3, 0.27);
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"ItemName", 1.5, AlignLeft, "Description"},
               {"HSNCode", 0.55, AlignLeft, "HSN"},
               {"BatchCode", 0.6, AlignLeft, "Batch"},
               {"ExpiryDate", 0.4, AlignLeft, "Exp."},
               {"Qty", 0.6, AlignRight, "Qty"},
               {"FreeQty", 0.5, AlignRight, "Free"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"DiscAmt", 0.55, AlignRight, "Disc."},
               {"TaxableAmt", 0.8, AlignRight, "Taxable"},
               {"TaxPer", 0.36, AlignRight, "GST%"},
               {"Total", 0.8, AlignRight, "Amount"}});
    // The declaration set after it stands at 10.64, between the words at 10.42 and the signature
    // at 10.85.
    gstFooter(l);
    l.set("Footer1", T, 7, false, AlignLeft, 10.64, kLeft, kFull, true,
          QStringLiteral("Certified that the particulars given above are true and correct."));
    return l;
}

// The fuller sales layout, with packing, MRP and the tax amount of each line. It keeps the heading
// of base() with the title under the company's address, and builtInLayout() takes it for a sales
// kind unless the seed name contains DEFAULT.
Layout salesDetailed()
{
    Layout l = base(QStringLiteral("Tax Invoice"));
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 1.05, kLeft, kFull, true,
          QStringLiteral("Tax Invoice"));
    l.tick("CompanyGSTIN", QStringLiteral("GSTIN : "));
    l.tick("PartyGSTIN", QStringLiteral("GSTIN : "));
    l.tick("PlaceOfSale", QStringLiteral("Place of Supply : "));
    // The time is dropped, which leaves a free line between the date at 1.5 and the place of
    // supply at 1.85.
    l.untick("InvTime");
    l.itemArea(2.3, 0.25);
    // A tax invoice names each line's HSN.
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"UNIT", 0.4, AlignLeft, "Packing"},
               {"ItemName", 1.35, AlignLeft, "Description"},
               {"HSNCode", 0.5, AlignLeft, "HSN"},
               {"BatchCode", 0.6, AlignLeft, "Batch"},
               {"ExpiryDate", 0.42, AlignLeft, "Exp."},
               {"MRP", 0.6, AlignRight, "MRP"},
               {"Qty", 0.55, AlignRight, "Qty"},
               {"FreeQty", 0.45, AlignRight, "Free"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"TaxPer", 0.36, AlignRight, "GST%"},
               {"TaxAmt", 0.65, AlignRight, "Tax"},
               {"Total", 0.8, AlignRight, "Amount"}});
    // With a pitch of 0.25, 22 lines end at 2.3 + 24 x 0.25 = 8.3, clear of the block at 8.85.
    gstFooter(l);
    return l;
}

// A return or a stock note under its own title (a sales return is the
// GST credit note, a purchase return the debit note), with the footer that
// takes its lines to its total.
Layout returnsAndNotes(const QString& kind)
{
    // The title, the caption of the number and the word for the party come from the kind, so one
    // layout serves both returns and both notes.
    const DocumentHeading heading = documentHeading(kind);
    Layout l = base(heading.title);
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 1.05, kLeft, kFull, true, heading.title);
    // Both GSTINs, the place of supply and, on a return, the invoice it goes
    // against (its number and date, with their caption).
    l.tick("CompanyGSTIN", QStringLiteral("GSTIN : "));
    l.set("PartyName", T, 10, true, AlignLeft, 1.3, kLeft, 4.3, true, heading.partyCaption + QStringLiteral(" : "));
    l.set("PartyGSTIN", T, 8, true, AlignLeft, 1.9, kLeft, 4.3, true, QStringLiteral("GSTIN : "));
    l.tick("InvDate", QStringLiteral("Date : "));
    l.tick("InvNo", heading.numberCaption + QStringLiteral(" : "));
    // Its place at 1.68 goes to the place of supply.
    l.untick("InvTime");
    l.set("PlaceOfSale", T, 8, false, AlignRight, 1.68, 4.8, 3, true, QStringLiteral("Place of Supply : "));
    // Moved up from 2.05, because the invoices below take the full width from 2.07 and would run
    // into it.
    l.set("PageNo", T, 8, false, AlignRight, 1.86, 4.8, 3, true, QStringLiteral("Page -/-"));
    l.set("OrderDetails", T, 8, true, AlignLeft, 2.07, kLeft, kFull, true, QString());
    // Room under it for a note against many invoices: three lines of them.
    l.itemArea(2.5, 0.2);
    // The widths come to 7.56, so the last column ends at 7.76.
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"ItemName", 3.4, AlignLeft, "ItemName"},
               {"TaxPer", 0.36, AlignRight, "Tax%"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"Qty", 0.6, AlignRight, "Qty"},
               {"GrossVal", 0.8, AlignRight, "Gross"},
               {"TaxAmt", 0.7, AlignRight, "Tax"},
               {"Total", 0.8, AlignRight, "Total"}});
    // 25 lines at a pitch of 0.2 end at 2.5 + 27 x 0.2 = 7.9, above the block.
    gstFooter(l);
    return l;
}

// The only layout here that prints totals under their columns instead of the footer block.
// builtInLayout() gives it no paper size or lines per page of its own.
Layout purchase()
{
    Layout l = base(QStringLiteral("Purchase"));
    l.set("InvoiceHeader", T, 10, true, AlignCentre, 1.05, kLeft, kFull, true,
          QStringLiteral("Purchase"));
    l.tick("InvDate", QStringLiteral("Date : "));
    l.tick("InvNo", QStringLiteral("Supplier Invoice No : "));
    l.untick("InvTime");
    // Room for 35 lines a page, the lines per page of a scheme that sets none.
    l.itemArea(2.3, 0.2);
    // These places are read again below for the totals, so a changed width moves the total along
    // with its column.
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"ItemName", 1.65, AlignLeft, "ItemName"},
               {"BatchCode", 0.6, AlignLeft, "Batch"},
               {"ExpiryDate", 0.42, AlignLeft, "Exp."},
               {"TaxPer", 0.36, AlignRight, "Tax%"},
               {"Rate", 0.6, AlignRight, "Rate"},
               {"Qty", 0.6, AlignRight, "Qty"},
               {"GrossVal", 0.8, AlignRight, "Gross"},
               {"NetVal", 0.8, AlignRight, "Net"},
               {"TaxAmt", 0.65, AlignRight, "Tax"},
               {"Total", 0.8, AlignRight, "Total"}});
    // The totals under their columns, below the grid of 35 lines (which ends
    // at 2.3 + 37 x 0.2 = 9.7 inches).
    const double y = 9.78;
    for (const auto& [total, column] : {std::pair{"GrossAmount", "GrossVal"},
                                        std::pair{"NetValAmt", "NetVal"},
                                        std::pair{"TaxAmount", "TaxAmt"},
                                        std::pair{"TotalAmount", "Total"}}) {
        // Has to come after columns(): before it, the record would still have the place base()
        // gave the column. GrossVal starts at 0.2 + 4.53 = 4.73 and is 0.8 wide, and so does
        // GrossAmount.
        const NodeRecord c = l.at(column);
        l.set(total, T, 7, true, AlignRight, y, c.left, c.width, true, QString());
    }
    // Moved down from 9.8, where it would touch the totals at 9.78; the words follow it down.
    l.set("BillAmount", T, 13, true, AlignRight, 10.0, 3.3, kRight - 3.3, true,
          QStringLiteral("Bill Amount : "));
    l.set("Inwords", T, 8, false, AlignLeft, 10.35, kLeft, kFull, true, QString());
    return l;
}

// Receipts, payments, credit and debit notes and service receipts, on half a page. The kind
// chooses the title and the words before the party's name; service overrides both and adds the
// service tax.
Layout voucher(const QString& kind, bool service)
{
    Layout l = base(kind);
    // Without blanks and in capitals, so that "Credit Note" and "CreditNote" choose the same
    // words.
    const QString k = kind.toUpper().remove(' ');
    // A note is titled in words ("Credit Note"), whatever its kind's spelling.
    const QString title = service                            ? QStringLiteral("Service Receipt")
                          : k == QLatin1String("CREDITNOTE") ? QStringLiteral("Credit Note")
                          : k == QLatin1String("DEBITNOTE")  ? QStringLiteral("Debit Note")
                                                             : kind;
    l.set("InvoiceHeader", T, 14, false, AlignCentre, 0.92, kLeft, kFull, true, title);
    l.set("CashBill", T, 10, false, AlignRight, 1.05, 4.8, 3, true, QString());
    l.set("HSeperator", T, 8, false, AlignLeft, 1.3, 0.2, 7.65, true, QString(), 0.02);
    // The wording for a payment, and for a kind that none of the cases below names.
    QString party = QStringLiteral("Paid : ");
    if (service) party = QStringLiteral("Party ");
    else if (k == QLatin1String("RECEIPT")) party = QStringLiteral("Received : ");
    else if (k == QLatin1String("DEBITNOTE")) party = QStringLiteral("We have debited your account : ");
    else if (k == QLatin1String("CREDITNOTE")) party = QStringLiteral("We have Credited your account : ");
    l.set("PartyName", T, 10, false, AlignLeft, 1.4, kLeft, 4.3, true, party + ' ');
    l.set("PartyAddress", T, 8, false, AlignLeft, 1.6, kLeft, 4.3, true, QString());
    l.set("InvDate", T, 8, false, AlignRight, 1.4, 4.8, 3, true, QStringLiteral("Vch Date : "));
    l.set("InvNo", T, 8, true, AlignRight, 1.55, 4.8, 3, true, QStringLiteral("Vch No : "));
    l.set("InvTime", T, 8, false, AlignRight, 1.7, 4.8, 3, true, QStringLiteral("Vch Time : "));
    // Its place at 2.05 is where the item table of a voucher begins.
    l.untick("PageNo");
    // Five lines, as builtInLayout() sets for half a page, end at 2.05 + 7 x 0.2 = 3.45, just
    // above the figures at 3.55.
    l.itemArea(2.05, 0.2);
    l.columns({{"SlNo", 0.3, AlignCentre, "No"},
               {"ItemName", 6.3, AlignLeft, "Particulars"},
               {"Total", 1.0, AlignRight, "Amount"}});
    l.set("OutstandingAmt", T, 8, false, AlignLeft, 3.55, kLeft, 4.3, true, QString());
    l.set("BillAmount", T, 13, true, AlignRight, 4.05, 3.3, kRight - 3.3, true,
          QStringLiteral("Amount : "));
    l.set("Inwords", T, 8, false, AlignLeft, 4.45, kLeft, kFull, true, QString());
    // Shares the line at 3.55 with the outstanding amount: that one ends at 4.6 and this one
    // starts at 4.8.
    if (service)
        l.set("TaxAmount", T, 9, false, AlignRight, 3.55, 4.8, 3, true,
              QStringLiteral("Service Tax : "));
    return l;
}

} // namespace

// Title, caption of the number and word for the party, in that order. Case and blanks in the kind
// do not matter, and a kind that is neither a return nor a stock note gets the heading of a tax
// invoice.
DocumentHeading documentHeading(const QString& kind)
{
    const QString k = kind.trimmed().toUpper().remove(QLatin1Char(' '));
    if (k == QLatin1String("SALESRETURN"))
        return {QStringLiteral("Credit Note"), QStringLiteral("Credit Note No"), QStringLiteral("Customer")};
    if (k == QLatin1String("PURCHASERETURN"))
        return {QStringLiteral("Debit Note"), QStringLiteral("Debit Note No"), QStringLiteral("Supplier")};
    if (k == QLatin1String("DELIVERYNOTE"))
        return {QStringLiteral("Delivery Note"), QStringLiteral("Note No"), QStringLiteral("Customer")};
    if (k == QLatin1String("RECEIPTNOTE"))
        return {QStringLiteral("Receipt Note"), QStringLiteral("Note No"), QStringLiteral("Supplier")};
    return {QStringLiteral("Tax Invoice"), QStringLiteral("Invoice No"), QStringLiteral("Customer")};
}

// The order of the tests matters, since the names contain one another: "SALES RETURN" also
// contains SALES, and "RECEIPT NOTE" both RECEIPT and NOTE, so the returns and stock notes come
// first, and SERVICE comes before RECEIPT. For a kind that matches nothing, the result keeps its
// default values.
BuiltInLayout builtInLayout(const QString& kind, const QString& seedName)
{
    const QString k = kind.toUpper();
    const QString seed = seedName.toUpper();
    BuiltInLayout out;
    // Full and half page share the paper width of 8.25, the width the frame is reckoned for; only
    // the height and the lines per page differ.
    auto fullPage = [&](const Layout& l, int lines = 25) {
        out.text = l.text();
        out.linesPerPage = lines;
        out.paperHeight = 11.25;
        out.paperWidth = 8.25;
    };
    auto halfPage = [&](const Layout& l) {
        out.text = l.text();
        out.linesPerPage = 5;
        out.paperHeight = 6;
        out.paperWidth = 8.25;
    };
    if (k.contains(QLatin1String("PURCHASE RETURN")) || k.contains(QLatin1String("SALES RETURN"))
        || k.contains(QLatin1String("RECEIPT NOTE")) || k.contains(QLatin1String("DELIVERY NOTE"))) {
        fullPage(returnsAndNotes(kind));
    } else if (k.contains(QLatin1String("PURCHASE"))) {
        out.text = purchase().text();   // the paper and lines per page of the scheme
    } else if (k.contains(QLatin1String("SALES"))) {
        // 22 lines instead of 25, for the taller item lines of the sales layouts.
        fullPage(seed.contains(QLatin1String("DEFAULT")) ? salesDefault() : salesDetailed(), 22);
    } else if (k.contains(QLatin1String("SERVICE"))) {
        halfPage(voucher(kind, true));
    } else if (k.contains(QLatin1String("RECEIPT")) || k.contains(QLatin1String("PAYMENT"))
               || k.contains(QLatin1String("NOTE"))) {
        // The NOTE test is for credit and debit notes; delivery and receipt notes were taken
        // above.
        halfPage(voucher(kind, false));
    }
    return out;
}

// Changes a saved scheme that prints the footer block and also single figures the block contains:
// it unticks those figures, widens the block and moves what stands below it out of its way.
// Returns true only when it has changed the text; otherwise the text stays as it was. A second run
// finds none of the figures ticked and returns false.
bool upgradeSavedFooter(const QString& kind, QString* schemeText)
{
    const QString k = kind.trimmed().toUpper();
    // A sales return is covered by SALES. The other kinds have to match whole, so a plain
    // purchase, whose layout prints its totals singly, is left out.
    const bool footer = k.contains(QLatin1String("SALES")) || k == QLatin1String("DELIVERY NOTE")
                        || k == QLatin1String("RECEIPT NOTE") || k == QLatin1String("PURCHASE RETURN");
    if (!footer || !schemeText) return false;
    QStringList pieces = schemeText->split(QChar(kRecordSep));
    // Where each key stands in the saved text. Pieces with fewer than two fields or a blank key
    // are passed over, and of two records with the same key the later one counts.
    QHash<QString, int> at;
    for (int i = 0; i < pieces.size(); ++i) {
        const QStringList f = NodeRecord::fields(pieces[i]);
        if (f.size() >= 2 && !f[0].trimmed().isEmpty()) at.insert(f[0].trimmed(), i);
    }
    // Gives the index of the record, or -1, and then leaves *r as it was. As r is used again for
    // several keys below, the index has to be tested before r is read.
    auto recordAt = [&](const char* key, NodeRecord* r) {
        const auto it = at.constFind(QString::fromLatin1(key));
        if (it == at.constEnd()) return -1;
        *r = NodeRecord::parse(pieces[*it]);
        return *it;
    };
    NodeRecord split;
    const int splitAt = recordAt("TaxSplit", &split);
    // Without a printed block the single figures are the only ones on the paper, so they must
    // stay.
    if (splitAt < 0 || !split.printed) return false;
    // The figures the block prints itself.
    static const char* const carried[] = {"TaxableAmount", "NonTaxable", "CGSTTotal", "SGSTTotal", "IGSTTotal",
                                          "CessOnTax", "FloodCessTot", "Discount", "CashDiscount", "OtherExpense",
                                          "RoundOff", "TaxAmount", "BillAmount", "CreditNote", "PayableAmount",
                                          "TotalAmount"};
    bool changed = false;
    for (const char* key : carried) {
        NodeRecord r;
        const int i = recordAt(key, &r);
        if (i < 0 || !r.printed) continue;
        r.printed = false;
        pieces[i] = r.toText();
        changed = true;
    }
    // A scheme that prints none of these figures keeps its block and its places untouched.
    if (!changed) return false;
    // The block now needs the room of the figures just unticked, so it gets the width of the
    // built-in layouts. Its top stays where the scheme had it.
    split.left = kLeft;
    split.width = kFull;
    pieces[splitAt] = split.toText();
    // Below the block (as tall as the built-in layouts give it): the amount
    // in words, then the declaration and the signature.
    double below = split.top + 1.57;
    // An example with the block at 8.85: below is 10.42, so words at 10.15 go to 10.42 and below
    // becomes 10.64; a declaration at 10.5 goes to 10.64 and below becomes 10.85; a signature at
    // 10.75 goes to 10.85.
    NodeRecord r;
    // The words are only ever moved down. Where they already stand lower, they stay, and the rest
    // is reckoned from them.
    if (const int i = recordAt("Inwords", &r); i >= 0 && r.printed) {
        if (r.top < below) {
            r.top = below;
            pieces[i] = r.toText();
        }
        below = r.top + 0.22;
    }
    // One that stands above the block's top is not in its way and keeps its place; so does the
    // signature in the next step.
    if (const int i = recordAt("Footer1", &r); i >= 0 && r.printed && r.top < below && r.top >= split.top) {
        r.top = below;
        pieces[i] = r.toText();
        below = r.top + 0.21;
    }
    if (const int i = recordAt("AuthorisedSignature", &r); i >= 0 && r.printed && r.top < below && r.top >= split.top) {
        r.top = below;
        pieces[i] = r.toText();
    }
    *schemeText = pieces.join(QChar(kRecordSep));
    return true;
}

// Brings the saved layout of a return or stock note to the present built-in one, as long as it
// still shows the marks of the earlier layout. Only the records listed below and the top of the
// item table change; the item columns and all other records stay as saved. Returns false, with the
// text untouched, when there is nothing to do.
bool upgradeEarlierNoteLayout(const QString& kind, QString* schemeText)
{
    const QString k = kind.trimmed().toUpper();
    if (!schemeText
        || (k != QLatin1String("SALES RETURN") && k != QLatin1String("PURCHASE RETURN")
            && k != QLatin1String("DELIVERY NOTE") && k != QLatin1String("RECEIPT NOTE")))
        return false;
    QStringList pieces = schemeText->split(QChar(kRecordSep));
    // Used for the saved and the built-in text alike, so that records are matched by key and not
    // by their position in the text.
    auto indexOf = [](const QStringList& list) {
        QHash<QString, int> at;
        for (int i = 0; i < list.size(); ++i) {
            const QStringList f = NodeRecord::fields(list[i]);
            if (f.size() >= 2 && !f[0].trimmed().isEmpty()) at.insert(f[0].trimmed(), i);
        }
        return at;
    };
    const QHash<QString, int> at = indexOf(pieces);
    // A missing key gives a default record, which cannot be told from an unticked one; the test
    // below therefore asks for TaxSplit by name as well.
    auto saved = [&](const char* key) {
        const auto it = at.constFind(QString::fromLatin1(key));
        return it == at.constEnd() ? NodeRecord() : NodeRecord::parse(pieces[*it]);
    };
    // An earlier release's layout of the kind: titled by the kind's own name,
    // numbered as a voucher ("Vch No") and without the footer block.
    const NodeRecord header = saved("InvoiceHeader");
    const NodeRecord split = saved("TaxSplit");
    // All the marks have to be there, so a layout whose title or number caption was changed is
    // left alone. After an upgrade the block is ticked, and that keeps a second run from changing
    // anything, even for a delivery note, whose new title is still the name of its kind.
    if (!at.contains(QStringLiteral("TaxSplit")) || split.printed
        || header.caption.simplified().compare(kind.simplified(), Qt::CaseInsensitive) != 0
        || !saved("InvNo").caption.simplified().startsWith(QLatin1String("Vch No"), Qt::CaseInsensitive))
        return false;
    // Taken from the same function as a new layout, so an upgraded note and a new one have the
    // same records for these keys.
    const QStringList built = returnsAndNotes(kind).text().split(QChar(kRecordSep));
    const QHash<QString, int> builtAt = indexOf(built);
    // What a GST note names that the earlier layout did not: its title, both
    // GSTINs, the place of supply, the sheet's number, the invoices it goes
    // against, the footer block with the words and the signature.
    static const char* const brought[] = {"InvoiceHeader", "CompanyGSTIN", "PartyName", "PartyGSTIN", "InvNo",
                                          "InvDate", "InvTime", "PlaceOfSale", "PageNo", "OrderDetails",
                                          "TaxSplit", "BillAmount", "Inwords", "AuthorisedSignature"};
    // The company's name and address are not in the list: in the built-in text they are still
    // placeholders, while the saved records stay as they are.
    for (const char* key : brought) {
        const auto from = builtAt.constFind(QString::fromLatin1(key));
        const auto to = at.constFind(QString::fromLatin1(key));
        if (from == builtAt.constEnd()) continue;
        // A record already there is replaced whole, with its place and font. A new one goes in
        // before the last piece, which is empty in a text ending in a separator; the indexes in
        // at, all before that piece, so stay right.
        if (to != at.constEnd()) pieces[*to] = built[*from];
        else pieces.insert(pieces.size() - 1, built[*from]);
    }
    // The item table starts below the room the invoices take.
    const auto items = at.constFind(QStringLiteral("ItemDetails"));
    const auto builtItems = builtAt.constFind(QStringLiteral("ItemDetails"));
    // The table is only moved down: one at 2.3 goes to 2.5, one already lower stays. Its pitch and
    // line count remain those of the saved layout.
    if (items != at.constEnd() && builtItems != builtAt.constEnd()) {
        NodeRecord mine = NodeRecord::parse(pieces[*items]);
        const NodeRecord theirs = NodeRecord::parse(built[*builtItems]);
        if (mine.top < theirs.top) {
            mine.top = theirs.top;
            mine.itemTop = theirs.itemTop;
            pieces[*items] = mine.toText();
        }
    }
    *schemeText = pieces.join(QChar(kRecordSep));
    return true;
}

// Works on its own copy of the text and replaces each placeholder wherever it occurs; an empty
// name or address simply removes it.
QString fillCompanyPlaceholders(QString text, const QString& name, const QString& address)
{
    text.replace(QString::fromLatin1(kCompanyNamePlaceholder), name);
    text.replace(QString::fromLatin1(kCompanyAddressPlaceholder), address);
    return text;
}

} // namespace printing
