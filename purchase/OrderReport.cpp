/*
 * Reads one stored order with its party, items and the company's header texts into an
 * OrderReportData, then paginates and draws it on A4. readOrderReport fills the data once; the
 * renderer keeps just a reference to it, so the data must outlive the renderer. pictures() and
 * printToPdf() each build a target and hand it to render(), which asks pageCount() for the total
 * and calls drawPage() for each page. linesPerPage() is the shared measure: both the page count
 * and the first line of a page come from it, so the two cannot drift apart.
 */
#include "purchase/OrderReport.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Registry.h"
#include "printing/GraphicRenderer.h"
#include "purchase/OrderDocument.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace purchase {

namespace {
QString amt(double v) { return Numbers::Format(v, "#0.00"); }

// Page geometry in inches.
constexpr double kLeft = 0.5, kRight = 7.77, kTop = 0.5, kBottom = 11.1, kRow = 0.24;
constexpr double kHeaderFirst = 3.05;   // where the lines begin on the first page
constexpr double kHeaderNext = 1.1;     // on the following pages
// drawPage uses 0.12 plus four rows of 0.24, 1.08 inches in all, which has to stay within this
// room when a total is added.
constexpr double kTotals = 1.3;         // room the totals take on the last page

// Edges are inches from the left of the paper. The order of kCols must match the cells array in
// drawPage, which pairs the two by index.
struct Col { const char* title; double left, right; Qt::Alignment align; };
const Col kCols[] = {
    {"No", 0.5, 0.9, Qt::AlignRight},
    {"Item", 1.0, 4.3, Qt::AlignLeft},
    {"Mnf", 4.35, 5.0, Qt::AlignLeft},
    {"Unit", 5.05, 5.6, Qt::AlignLeft},
    {"Qty", 5.6, 6.3, Qt::AlignRight},
    {"Rate", 6.3, 7.0, Qt::AlignRight},
    {"Amount", 7.0, 7.77, Qt::AlignRight},
};
} // namespace

// The heading and company texts are filled before the order is looked up, so they are present even
// when found stays false. The caller has to test found before trusting the order's fields.
OrderReportData readOrderReport(const db::Database& db, qint64 invId, const QString& kind,
                                const QString& heading)
{
    OrderReportData d;
    d.heading = heading;
    d.companyName = gLogin().gCompanyName;
    d.companyAddress = gLogin().gCompanyAddress;
    const QString app = gLogin().gApp;
    const QString licence = ui::Registry::get(app, "Settings", "LICENCENO");
    // A setting that is empty loses its caption too, so no bare "D.L.No:" is printed.
    if (!licence.isEmpty()) d.dlNos = "D.L.No: " + licence;
    QStringList tax;
    const QString cst = ui::Registry::get(app, "Settings", "CST");
    const QString kgst = ui::Registry::get(app, "Settings", "KGST");
    if (!cst.isEmpty()) tax << "CST: " + cst;
    if (!kgst.isEmpty()) tax << "KGST: " + kgst;
    d.tax = tax.join("    ");

    // The inner join means an order whose ledger row is gone counts as not found. The kind is
    // matched in its stored form, so an id of another kind is not found either.
    const auto head = db.rows(
        "SELECT tblOrder.InvNo, tblOrder.InvDate, tblOrder.MOP, tblOrder.Party, tblOrder.GrossAmt, "
        "tblOrder.BillAmount, tblOrder.OtherExpense, tblOrder.AdvanceAmt, tblLedger.Address "
        "FROM tblOrder INNER JOIN tblLedger ON tblOrder.LedgerId = tblLedger.LID "
        "WHERE tblOrder.InvId = ? AND tblOrder.VchType = ?",
        {invId, storedOrderKind(kind)});
    if (head.empty()) return d;
    const db::Row& h = head.front();
    d.found = true;
    d.invNo = db::toText(h[0]);
    d.invDate = db::toDate(h[1]);
    d.mop = db::toText(h[2]);
    d.party = db::toText(h[3]);
    d.gross = db::toDouble(h[4]);
    d.billAmount = db::toDouble(h[5]);
    d.otherExpense = db::toDouble(h[6]);
    d.advance = db::toDouble(h[7]);
    d.address = db::toText(h[8]);
    // SlNo is printed as stored, so a line left out by the joins shows as a gap in the numbering.
    // The totals come from the order's header and are not summed from these lines.
    for (const db::Row& r : db.rows(
             "SELECT tblOrderItem.SlNo, tblItemMaster.ItemCode, tblItemMaster.ItemName, tblManufacturers.MnfCode, "
             "tblItemMaster.Unit, tblOrderItem.Qty, tblOrderItem.Rate, tblOrderItem.Amount FROM tblOrderItem "
             "INNER JOIN tblItemMaster ON tblOrderItem.ItemId = tblItemMaster.ItemID "
             "INNER JOIN tblManufacturers ON tblItemMaster.MnfID = tblManufacturers.MnfID "
             "WHERE tblOrderItem.InvID = ? ORDER BY tblOrderItem.SlNo",
             {invId})) {
        OrderReportLine l;
        l.slNo = db::toInt(r[0]);
        l.itemCode = db::toText(r[1]);
        l.itemName = db::toText(r[2]);
        l.mnfCode = db::toText(r[3]);
        l.unit = db::toText(r[4]);
        l.qty = db::toDouble(r[5]);
        l.rate = db::toDouble(r[6]);
        l.amount = db::toDouble(r[7]);
        d.lines.push_back(l);
    }
    return d;
}

// Whole rows between the start of the lines and 0.4 inch above the footer. First page: (10.7 -
// 3.05) / 0.24 = 31.875, so 31 lines.
int OrderReportRenderer::linesPerPage(bool first) const
{
    return int(((kBottom - 0.4) - (first ? kHeaderFirst : kHeaderNext)) / kRow);
}

int OrderReportRenderer::pageCount() const
{
    // The totals go below the last line, on a page of their own when they do not fit.
    const int n = int(m_data.lines.size());
    // The totals are counted as rows: 1.3 / 0.24 gives 5, plus one for the part row, so 6. With 25
    // lines, 25 + 6 - 31 = 0 and one page is enough; with 26 lines one row is left over and a
    // second page is added.
    const int totalRows = int(kTotals / kRow) + 1;
    int pages = 1, left = n + totalRows - linesPerPage(true);
    while (left > 0) {
        ++pages;
        left -= linesPerPage(false);
    }
    return pages;
}

// Draws one page in inches, scaled by the device's logical resolution, so the same layout serves
// pictures and printers. The y position runs down the page, and each block leaves it where the
// next one starts.
void OrderReportRenderer::drawPage(QPainter& p, int page, int pages) const
{
    const double dx = p.device()->logicalDpiX(), dy = p.device()->logicalDpiY();
    auto rect = [&](double l, double t, double r, double h) { return QRectF(l * dx, t * dy, (r - l) * dx, h * dy); };
    // Text too wide for its column is cut with an ellipsis instead of running into the next one.
    // The width is measured with the painter's current font, so setFont must come before the call.
    auto text = [&](double l, double t, double r, const QString& s, Qt::Alignment a, double h = kRow) {
        p.drawText(rect(l, t, r, h), int(a | Qt::AlignVCenter) | Qt::TextSingleLine,
                   QFontMetricsF(p.font(), p.device()).elidedText(s, Qt::ElideRight, (r - l) * dx));
    };
    auto hline = [&](double t) { p.drawLine(QPointF(kLeft * dx, t * dy), QPointF(kRight * dx, t * dy)); };
    QFont base("Arial");
    base.setPointSizeF(9);
    QFont bold = base;
    bold.setBold(true);
    QPen pen(Qt::black);
    // Keeps rules about 1/96 inch thick at any resolution; a fixed width would be hairline thin on
    // a high-resolution printer.
    pen.setWidthF(dx / 96.0);
    p.setPen(pen);

    double y = kTop;
    if (page == 1) {
        QFont big = bold;
        big.setPointSizeF(14);
        p.setFont(big);
        text(kLeft, y, kRight, m_data.heading, Qt::AlignHCenter, 0.32);
        y += 0.34;
        QFont name = bold;
        name.setPointSizeF(12);
        p.setFont(name);
        text(kLeft, y, kRight, m_data.companyName, Qt::AlignHCenter, 0.26);
        y += 0.27;
        p.setFont(base);
        // An empty text still takes its 0.2 inch row, so the others keep their places. Line breaks
        // become commas because each text is drawn on a single line.
        for (const QString& s : {m_data.companyAddress, m_data.dlNos, m_data.tax}) {
            text(kLeft, y, kRight, QString(s).replace(QLatin1Char('\n'), QStringLiteral(", ")).remove('\r'),
                 Qt::AlignHCenter, 0.2);
            y += 0.2;
        }
        y = kTop + 1.35;
        hline(y);
        y += 0.08;
        p.setFont(bold);
        text(kLeft, y, 1.3, "Order No:", Qt::AlignLeft);
        text(5.6, y, 6.3, "Date:", Qt::AlignLeft);
        p.setFont(base);
        text(1.3, y, 5.5, m_data.invNo, Qt::AlignLeft);
        text(6.3, y, kRight, Dates::format(m_data.invDate), Qt::AlignLeft);
        y += kRow;
        p.setFont(bold);
        text(kLeft, y, 1.3, "Party:", Qt::AlignLeft);
        p.setFont(base);
        const QStringList party = QString(m_data.party).remove('\r').split('\n');
        // At most three lines of the party text are printed, as the header block has a fixed
        // height.
        for (int i = 0; i < party.size() && i < 3; ++i) {
            text(1.3, y, kRight, party[i], Qt::AlignLeft, 0.2);
            y += 0.2;
        }
        // The ledger address is left out when it is blank or the party text already contains it,
        // which avoids printing it twice.
        if (!m_data.address.trimmed().isEmpty() && !m_data.party.contains(m_data.address.trimmed())) {
            p.setFont(bold);
            text(kLeft, y, 1.3, "Address:", Qt::AlignLeft, 0.2);
            p.setFont(base);
            text(1.3, y, kRight, QString(m_data.address).remove('\r').replace('\n', ", "), Qt::AlignLeft, 0.2);
        }
        // However much the header used, the column headings go at a fixed height, so the line
        // count of linesPerPage(true) holds.
        y = kHeaderFirst - kRow - 0.06;
    } else {
        p.setFont(bold);
        text(kLeft, y, kRight, m_data.heading + "  " + m_data.invNo, Qt::AlignLeft, 0.3);
        y = kHeaderNext - kRow - 0.06;
    }
    // Column headings.
    hline(y);
    p.setFont(bold);
    for (const Col& c : kCols) text(c.left, y + 0.02, c.right, c.title, c.align);
    y += kRow + 0.04;
    hline(y);
    p.setFont(base);

    // The lines of this page.
    int first = 0;
    // Page 2 starts at index 31, right after the first page's lines; each later page adds one full
    // following page.
    if (page > 1) first = linesPerPage(true) + (page - 2) * linesPerPage(false);
    const int count = linesPerPage(page == 1);
    const int n = int(m_data.lines.size());
    // When the last page holds nothing but the totals, first is already past n and no line is
    // drawn.
    for (int i = first; i < std::min(n, first + count); ++i) {
        const OrderReportLine& l = m_data.lines[size_t(i)];
        const QString cells[] = {QString::number(l.slNo), l.itemName, l.mnfCode, l.unit,
                                 amt(l.qty), amt(l.rate), amt(l.amount)};
        for (int c = 0; c < 7; ++c) text(kCols[c].left, y, kCols[c].right, cells[c], kCols[c].align);
        y += kRow;
    }
    if (page == pages) {
        hline(y + 0.04);
        y += 0.12;
        const std::pair<const char*, double> totals[] = {{"Gross Amount", m_data.gross},
                                                         {"Other Expense", m_data.otherExpense},
                                                         {"Advance", m_data.advance},
                                                         {"Bill Amount", m_data.billAmount}};
        // The bold row is picked by its caption, so renaming "Bill Amount" here means changing the
        // comparison below as well.
        for (const auto& [caption, value] : totals) {
            p.setFont(QString(caption) == QLatin1String("Bill Amount") ? bold : base);
            text(5.0, y, 6.6, caption, Qt::AlignLeft);
            text(6.6, y, kRight, amt(value), Qt::AlignRight);
            y += kRow;
        }
    }
    p.setFont(base);
    text(kLeft, kBottom, kRight, QStringLiteral("Page %1 of %2").arg(page).arg(pages), Qt::AlignRight, 0.2);
}

// Pages are numbered from 1. A page that cannot be started aborts the whole target, so no partial
// report is finished; otherwise the result is that of finish().
bool OrderReportRenderer::render(printing::PageTarget& target, QString* error) const
{
    const int pages = pageCount();
    for (int page = 1; page <= pages; ++page) {
        QPainter* p = target.beginPage(page, error);
        if (!p) {
            target.abort();
            return false;
        }
        drawPage(*p, page, pages);
        target.endPage();
    }
    return target.finish(error);
}

// The result of render() is not passed on, so the caller gets whatever pages the target holds.
QList<QPicture> OrderReportRenderer::pictures() const
{
    printing::PictureTarget target;
    render(target);
    return target.pages;
}

bool OrderReportRenderer::printToPdf(const QString& path, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The layout brings its own margins, measured from the paper's edge. Without zero margins and
    // full page mode the origin would move inwards and everything would shift.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    printing::PrinterTarget target(&printer);
    return render(target, error);
}

} // namespace purchase
