// The tables of the GSTR-1 offline tool: sheet names, headings and how each
// column goes into the workbook.

#include "returns/Gstr1.h"
#include "returns/Gstr1Layout.h"
#include "returns/GstTexts.h"

namespace returns::gstr1 {

namespace {

// Builds the blank GSTR-1 tables: a title, a grid name and an ordered list of columns, with no
// rows. The small builders at the top make one column each, and make() puts a list of them into a
// Section that the table functions return by value, so a caller may fill its copy freely. Rows for
// b2cs, exemp, cdnr and cdnur are appended elsewhere as plain lists of values matched to the
// columns by position alone. Adding, dropping or moving a column here therefore means changing
// those lists too.
constexpr const char* kApplicable = "Applicable % of Tax Rate";

// Base of the other column builders; it leaves the cell kind at Column's own default. Widths are
// in twips, 20 to a point, so the default 1500 is 75 points.
Column text(const char* h, int twips = 1500, Total t = Total::None, const char* caption = "")
{
    Column c;
    c.heading = QString::fromLatin1(h);
    c.twips = twips;
    c.total = t;
    c.totalCaption = QString::fromLatin1(caption);
    return c;
}

// Takes the total before the width, the reverse of text(), and sets no caption for the total; use
// sum() where one is needed.
Column number(const char* h, Total t = Total::None, int twips = 1500)
{
    Column c = text(h, twips, t);
    c.kind = CellKind::Number;
    return c;
}

// For whole numbers of things, so the cells are Integer rather than Number.
Column count(const char* h, const char* caption)
{
    Column c = text(h, 1300, Total::Sum, caption);
    c.kind = CellKind::Integer;
    return c;
}

// A figure summed above the headings under the template's caption.
Column sum(const char* h, const char* caption, int twips = 1500)
{
    Column c = text(h, twips, Total::Sum, caption);
    c.kind = CellKind::Number;
    return c;
}

// Shared so that the heading and caption stay the same in each table that has the column. It is
// not the last column everywhere: b2cl and b2cs put the E-Commerce GSTIN after it.
Column cess() { return sum("Cess Amount", "Total Cess"); }

// documentColumn is the zero-based index of the column holding the invoice or note number, and -1
// means the table has none. The tables with a PerDocument total all pass one, and it must be
// updated when a column is inserted before the number.
Section make(const char* name, const char* caption, const char* grid, QVector<Column> cols, int documentColumn = -1)
{
    Section s;
    s.name = QString::fromLatin1(name);
    s.caption = QString::fromLatin1(caption);
    s.grid = QString::fromLatin1(grid);
    // cols is this function's own copy, so moving it avoids copying the columns again.
    s.columns = std::move(cols);
    s.documentColumn = documentColumn;
    return s;
}

} // namespace

// The last argument, 2, points at Invoice Number, after the GSTIN (0) and Receiver Name (1).
Section b2b()
{
    return make("b2b,sez,de", "Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)", "msgb2b",
                {text("GSTIN/UIN of Recipient", 2400, Total::Count, "No. of Recipients"),
                 text("Receiver Name", 3000), text("Invoice Number", 1500, Total::Count, "No. of Invoices"),
                 text("Invoice date"), number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2200),
                 text("Reverse Charge", 1700), text(kApplicable, 2700), text("Invoice Type", 2800),
                 text("E-Commerce GSTIN", 2400), number("Rate", Total::None, 900),
                 number("Taxable Value", Total::Sum), cess()},
                2);
}

Section b2cl()
{
    return make("b2cl", "Summary For B2CL(5)", "msgb2cl",
                {text("Invoice Number", 1500, Total::Count, "No. of Invoices"), text("Invoice date"),
                 number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2200), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 cess(), text("E-Commerce GSTIN", 2400)},
                0);
}

// A row here merges many bills by type, place and rate, so there is no number column and no
// documentColumn.
Section b2cs()
{
    return make("b2cs", "Summary For B2CS(7)", "msgb2cs",
                {text("Type", 900), text("Place Of Supply", 2200), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 cess(), text("E-Commerce GSTIN", 2400)});
}

// A note fills one row per rate and repeats its Note Value on each. A 500.00 note with two rates
// would add 1000.00 to a plain sum, hence PerDocument for that column and Sum for the taxable
// value, which is split by rate.
Section cdnr()
{
    return make("cdnr", "Summary For CDNR(9B)", "msgcdnr",
                {text("GSTIN/UIN of Recipient", 2400, Total::Count, "No. of Recipients"),
                 text("Receiver Name", 3000), text("Note Number", 1500, Total::Count, "No. of Notes"),
                 text("Note Date"), text("Note Type", 1300), text("Place Of Supply", 2200),
                 text("Reverse Charge", 1700), text("Note Supply Type", 2800),
                 number("Note Value", Total::PerDocument), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 cess()},
                2);
}

// UR Type comes first and there are no recipient columns, so Note Number sits at index 1, not 2 as
// in cdnr.
Section cdnur()
{
    return make("cdnur", "Summary For CDNUR(9B)", "msgcdnur",
                {text("UR Type", 1300), text("Note Number", 1500, Total::Count, "No. of Notes"), text("Note Date"),
                 text("Note Type", 1300), text("Place Of Supply", 2200), number("Note Value", Total::PerDocument),
                 text(kApplicable, 2700), number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 cess()},
                1);
}

Section exp()
{
    return make("exp", "Summary For EXP(6)", "msgexp",
                {text("Export Type", 1500), text("Invoice Number", 1500, Total::Count, "No. of Invoices"),
                 text("Invoice date"), number("Invoice Value", Total::PerDocument), text("Port Code", 1100),
                 text("Shipping Bill Number", 2300), text("Shipping Bill Date", 2100),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 cess()},
                1);
}

Section exemp()
{
    return make("exemp", "Summary For Nil rated, exempted and non GST outward supplies (8)", "msgexemp",
                {text("Description", 4200), sum("Nil Rated Supplies", "Total Nil Rated Supplies", 2000),
                 sum("Exempted(other than nil rated/non GST supply)", "Total Exempted Supplies", 3600),
                 sum("Non-GST Supplies", "Total Non-GST Supplies", 2000)});
}

// The caller gives the sheet and grid names, so one column list can serve several tabs. Total
// Quantity has no total because rows may be in different units (UQC).
Section hsn(const char* name, const char* grid)
{
    return make(name, "Summary For HSN(12)", grid,
                {text("HSN", 1100, Total::Count, "No. of HSN"), text("Description", 1500),
                 text("UQC", 1700), number("Total Quantity"), sum("Total Value", "Total Value"),
                 number("Rate", Total::None, 900), sum("Taxable Value", "Total Taxable Value"),
                 sum("Integrated Tax Amount", "Total Integrated Tax", 2400),
                 sum("Central Tax Amount", "Total Central Tax", 2400),
                 sum("State/UT Tax Amount", "Total State/UT Tax", 2400), cess()});
}

Section docs()
{
    return make("docs", "Summary of documents issued during the tax period (13)", "msgdocs",
                {text("Nature of Document", 3200), text("Sr. No. From", 1700), text("Sr. No. To", 1700),
                 count("Total Number", "Total Number"), count("Cancelled", "Total Cancelled")});
}

// Has no columns, caption or document column, so value rows appended to it would have no headings
// to fall under.
Section empty(const char* name, const char* grid) { return make(name, "", grid, {}); }

} // namespace returns::gstr1
