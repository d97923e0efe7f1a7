// The tables of the GSTR-1 offline tool: sheet names, headings and how each
// column goes into the workbook.

#include "returns/Gstr1.h"
#include "returns/Gstr1Layout.h"
#include "returns/GstTexts.h"

namespace returns::gstr1 {

namespace {

constexpr const char* kApplicable = "Applicable % of Tax Rate";

Column text(const char* h, int twips = 1500, Total t = Total::None, const char* caption = "")
{
    Column c;
    c.heading = QString::fromLatin1(h);
    c.twips = twips;
    c.total = t;
    c.totalCaption = QString::fromLatin1(caption);
    return c;
}

Column number(const char* h, Total t = Total::None, int twips = 1500)
{
    Column c = text(h, twips, t);
    c.kind = CellKind::Number;
    return c;
}

Column count(const char* h)
{
    Column c = text(h, 1300, Total::Sum);
    c.kind = CellKind::Integer;
    return c;
}

Section make(const char* name, const char* grid, QVector<Column> cols, int documentColumn = -1)
{
    Section s;
    s.name = QString::fromLatin1(name);
    s.grid = QString::fromLatin1(grid);
    s.columns = std::move(cols);
    s.documentColumn = documentColumn;
    return s;
}

} // namespace

Section b2b()
{
    return make("b2b,sez,de", "msgb2b",
                {text("GSTIN/UIN of Recipient", 2400, Total::Count, "No. of Recipients"),
                 text("Receiver Name", 3000), text("Invoice Number", 1500, Total::Count, "No. of Invoices"),
                 text("Invoice date"), number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2200),
                 text("Reverse Charge", 1700), text(kApplicable, 2700), text("Invoice Type", 2800),
                 text("E-Commerce GSTIN", 2400), number("Rate", Total::None, 900),
                 number("Taxable Value", Total::Sum), number("Cess Amount", Total::Sum)},
                2);
}

Section b2cl()
{
    return make("b2cl", "msgb2cl",
                {text("Invoice Number", 1500, Total::Count, "No. of Invoices"), text("Invoice date"),
                 number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2200), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Cess Amount", Total::Sum), text("E-Commerce GSTIN", 2400)},
                0);
}

Section b2cs()
{
    return make("b2cs", "msgb2cs",
                {text("Type", 900), text("Place Of Supply", 2200), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Cess Amount", Total::Sum), text("E-Commerce GSTIN", 2400)});
}

Section cdnr()
{
    return make("cdnr", "msgcdnr",
                {text("GSTIN/UIN of Recipient", 2400, Total::Count, "No. of Recipients"),
                 text("Receiver Name", 3000), text("Note Number", 1500, Total::Count, "No. of Notes"),
                 text("Note Date"), text("Note Type", 1300), text("Place Of Supply", 2200),
                 text("Reverse Charge", 1700), text("Note Supply Type", 2800),
                 number("Note Value", Total::PerDocument), text(kApplicable, 2700),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Cess Amount", Total::Sum)},
                2);
}

Section cdnur()
{
    return make("cdnur", "msgcdnur",
                {text("UR Type", 1300), text("Note Number", 1500, Total::Count, "No. of Notes"), text("Note Date"),
                 text("Note Type", 1300), text("Place Of Supply", 2200), number("Note Value", Total::PerDocument),
                 text(kApplicable, 2700), number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Cess Amount", Total::Sum)},
                1);
}

Section exp()
{
    return make("exp", "msgexp",
                {text("Export Type", 1500), text("Invoice Number", 1500, Total::Count, "No. of Invoices"),
                 text("Invoice date"), number("Invoice Value", Total::PerDocument), text("Port Code", 1100),
                 text("Shipping Bill Number", 2300), text("Shipping Bill Date", 2100),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Cess Amount", Total::Sum)},
                1);
}

Section hsn(const char* name, const char* grid)
{
    return make(name, grid,
                {text("HSN", 1100, Total::Count, "No. of HSN"), text("Description", 1500),
                 text("UQC", 1700), number("Total Quantity"), number("Total Value", Total::Sum),
                 number("Rate", Total::None, 900), number("Taxable Value", Total::Sum),
                 number("Integrated Tax Amount", Total::Sum, 2400), number("Central Tax Amount", Total::Sum, 2400),
                 number("State/UT Tax Amount", Total::Sum, 2400), number("Cess Amount", Total::Sum)});
}

Section docs()
{
    return make("docs", "msgdocs",
                {text("Nature of Document", 3200), text("Sr. No. From", 1700), text("Sr. No. To", 1700),
                 count("Total Number"), count("Cancelled")});
}

Section empty(const char* name, const char* grid) { return make(name, grid, {}); }

} // namespace returns::gstr1
