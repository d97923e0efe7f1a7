// The tables of the GSTR-2 offline tool: sheet names (the window's tab
// captions), headings and how each column goes into the workbook.

#include "returns/Gstr2.h"

namespace returns {

namespace {

// Only the heading and the width in twips are set here. Kind and total keep the defaults of Column
// until number() or a layout changes them.
Column text(const QString& h, int twips = 1500)
{
    Column c;
    c.heading = h;
    c.twips = twips;
    return c;
}

// Builds on text() and overrides kind and total. The total defaults to a plain sum, so a column
// whose sum means nothing has to pass Total::None: rates of 5 and 18 must not add up to 23.
Column number(const QString& h, Total t = Total::Sum)
{
    Column c = text(h, 1500);
    c.kind = CellKind::Number;
    c.total = t;
    return c;
}

// The grid name becomes the object name of the tab's view, by which ReturnWindow finds it again.
// documentColumn is the zero-based column of the document's number, -1 when the table names none.
// The tables with a Total::PerDocument column all pass 1, so keep the two settings together.
Section make(const char* name, const char* grid, QVector<Column> cols, int documentColumn = -1)
{
    Section s;
    s.name = QString::fromLatin1(name);
    s.grid = QString::fromLatin1(grid);
    s.columns = std::move(cols);
    s.documentColumn = documentColumn;
    return s;
}

// The tax columns after the taxable value, then eligibility and the availed
// credit, shared by b2b and b2bur.
QVector<Column> taxAndCredit()
{
    // Nine columns, appended last by the callers: in b2b they take indexes 9 to 17, in b2bur 8 to
    // 16 and in cdnr 12 to 20. A change here shifts all three tables.
    return {number("Integrated Tax Paid"), number("Central Tax Paid"), number("State/UT Tax Paid"),
            number("Cess Paid"), text("Eligibility For ITC"), number("Availed ITC Integrated Tax"),
            number("Availed ITC Central Tax"), number("Availed ITC State/UT Tax"), number("Availed ITC Cess")};
}

Section b2bLayout()
{
    QVector<Column> c{text("GSTIN of Supplier", 2200), text("Invoice Number"), text("Invoice Date", 1400),
                      number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2000),
                      text("Reverse Charge", 1000), text("Invoice Type", 2600), number("Rate", Total::None),
                      number("Taxable Value")};
    c << taxAndCredit();
    // Totals are set by index once the list is built, so a column inserted in front would move the
    // count to another heading.
    c[0].total = Total::Count;
    c[1].total = Total::Count;
    return make("b2b", "msgb2b", c, 1);
}

Section b2burLayout()
{
    QVector<Column> c{text("Supplier Name", 2600), text("Invoice Number"), text("Invoice Date", 1400),
                      number("Invoice Value", Total::PerDocument), text("Place Of Supply", 2000),
                      text("Supply Type", 1300), number("Rate", Total::None), number("Taxable Value")};
    c << taxAndCredit();
    c[1].total = Total::Count;
    return make("b2bur", "msgb2bur", c, 1);
}

Section impgLayout()
{
    // There are no central or state tax columns here, so the list is written out instead of using
    // taxAndCredit(). No document column is passed, and the bill value is a plain sum.
    QVector<Column> c{text("Port Code*"), text("Bill Of Entry Number*"), text("Bill Of Entry Date*", 1400),
                      number("Bill Of Entry Value*"), text("Document type*", 1800), text("GSTIN Of Supplier*", 2200),
                      number("Rate*", Total::None), number("Taxable Value*"), number("Integrated Tax Paid*"),
                      number("Cess Paid"), text("Eligibility For ITC*"), number("Availed ITC Integrated Tax"),
                      number("Availed ITC Cess")};
    return make("impg", "msgimpg", c);
}

Section cdnrLayout()
{
    QVector<Column> c{text("GSTIN of Supplier", 2200), text("Note/Refund Voucher Number"),
                      text("Note/Refund Voucher date", 1400), text("Invoice/Advance Payment Voucher Number"),
                      text("Invoice/Advance Payment Voucher date", 1400), text("Pre GST", 800),
                      text("Document Type", 1000), text("Reason For Issuing document", 1800),
                      text("Supply Type", 1300), number("Note/Refund Voucher Value", Total::PerDocument),
                      number("Rate", Total::None), number("Taxable Value")};
    c << taxAndCredit();
    // Only the note number is counted here; the supplier's GSTIN is not, unlike in b2b.
    c[1].total = Total::Count;
    return make("cdnr", "msgcdnr", c, 1);
}

Section cdnurLayout()
{
    QVector<Column> c{text("UR Type", 900), text("Note/Refund Voucher Number"), text("Note/Refund Voucher date", 1400),
                      text("Document Type", 1000), text("Invoice/Advance Receipt Number"),
                      text("Invoice/Advance Receipt date", 1400), text("Reason For Issuing document", 1800),
                      text("Place Of Supply", 2000), number("Note/Refund Voucher Value", Total::PerDocument),
                      number("Rate", Total::None), number("Taxable Value"), number("Cess Amount"),
                      text("Pre GST", 800)};
    c[1].total = Total::Count;
    return make("cdnur", "msgcdnur", c, 1);
}

Section hsnsumLayout()
{
    // Rows differ in unit, so a sum could add 10 pieces to 5 kilograms; the quantity therefore
    // gets no total.
    Column qty = number("Total Quantity", Total::None);
    // One row per HSN code, unit and rate; the rate stands where the GSTR-1
    // hsn table has it.
    QVector<Column> c{text("HSN"), text("Description", 2000), text("UQC", 1400), qty, number("Total Value"),
                      number("Rate", Total::None), number("Taxable Value"), number("Integrated Tax Amount"),
                      number("Central Tax Amount"), number("State/UT Tax Amount"), number("cess amount")};
    c[0].total = Total::Count;
    return make("hsnsum", "msghsnsum", c);
}

} // namespace

QVector<Section> Gstr2::layout()
{
    // Order matters: ReturnWindow::showSections() compares grid and name position by position, and
    // a mismatch rebuilds all tabs. The sections made with {} have no columns.
    return {b2bLayout(), b2burLayout(), make("imps", "msgimps", {}), impgLayout(), cdnrLayout(), cdnurLayout(),
            make("at", "msgat", {}), make("atadj", "msgatadj", {}), make("exemp", "msgexemp", {}),
            make("itcr", "msgitcr", {}), hsnsumLayout(), make("master", "msgmaster", {})};
}

} // namespace returns
