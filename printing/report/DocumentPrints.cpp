/*
 * Turns a document's id and kind into a ReportRequest: the design, a named command or its own SQL,
 * the values for the placeholders, and the settings of single labels. Most builders just fill in
 * the request; the stock journal one also reads the database for tax details and amounts.
 * openReport() then does the printing, called from printStockJournal() and from the callbacks that
 * registerWindows() installs. Values must be added in the order of the command's "?" marks.
 */
#include "printing/report/DocumentPrints.h"

#include "core/Globals.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Prompt.h"
#include "printing/BuiltInLayouts.h"
#include "printing/ReturnNotes.h"
#include "printing/TemplateVariables.h"
#include "printing/report/DataSources.h"
#include "printing/report/ReportWindow.h"

namespace printing::report {

QString stockJournalDesign(const QString& kind)
{
    // Blanks and case are dropped before comparing, so "Purchase Return" and "PurchaseReturn"
    // choose the same design.
    const QString k = QString(kind).remove(' ').toLower();
    if (k == "purchasereturn") return "rptExpiredStock";
    if (k == "salesreturn") return "rptReturns";
    return "rptPurchaseBill";
}

ReportRequest stockJournalRequest(db::Database& db, qint64 vchId, const QString& kind)
{
    ReportRequest r;
    r.design = stockJournalDesign(kind);
    // The command follows the design: both return designs read cmdExpiredStock, which also selects
    // the party's address, and rptPurchaseBill reads cmdPurchaseRet, which does not.
    r.command = r.design == "rptPurchaseBill" ? "dePurchase.cmdPurchaseRet" : "dePurchase.cmdExpiredStock";
    r.values << vchId;
    // A return is the GST credit note (sales) or debit note (purchase):
    // titled so, with the seller's and the party's GSTIN, the invoice it goes
    // against, and per tax rate the value taxed and the tax.
    const QString k = QString(kind).remove(' ').toLower();
    const bool note = k == "salesreturn" || k == "purchasereturn" || k == "deliverynote" || k == "receiptnote";
    r.controls << ControlSetting{1, "lblHeading", note ? documentHeading(kind).title : kind, true, {}};
    const QString seller = sellerGstin();
    r.controls << ControlSetting{0, "lblCompanyGSTIN", seller.isEmpty() ? QString() : "GSTIN : " + seller,
                                 !seller.isEmpty(), {}};
    const StoredStockVoucher stored = storedStockVoucher(db, vchId);
    // A party without a GSTIN is named unregistered, as on a tax invoice.
    const QString partyGstin = stored.partyGstin.isEmpty() ? QStringLiteral("Unregistered") : stored.partyGstin;
    // Visibility hangs on stored.found, so a voucher that was not found does not print its party
    // as "Unregistered".
    r.controls << ControlSetting{0, "lblPartyGSTIN", "GSTIN : " + partyGstin, stored.found, {}}
               << ControlSetting{0, "lblOriginalInvoice", stored.originalInvoice, !stored.originalInvoice.isEmpty(), {}}
               << ControlSetting{0, "lblTaxSplit", stored.footer.text(), stored.found, {}};
    const auto rows = db.rows("SELECT OtherExp, OtherDisc, TaxAmt FROM tblStockJournal WHERE VchID = ?", {vchId});
    if (!rows.empty()) {
        const struct { const char* field; const char* label; const char* text; } parts[] = {
            {"OtherExp", "lblOtherExp", "txtOtherExp"},
            {"OtherDisc", "lblOtherDisc", "txtOtherDisc"},
            {"TaxAmt", "lblTaxAmt", "txtTaxAmt"}};
        // Caption and value are hidden as a pair: a TaxAmt of 0 hides both lblTaxAmt and
        // txtTaxAmt. If the voucher has no row, this loop is not reached and no pair is hidden.
        for (const auto& p : parts) {
            // Only a zero amount hides: 0.50 or a negative amount is part of the total and prints.
            if (db::toDouble(rows.front().value(p.field)) != 0) continue;
            r.controls << ControlSetting{0, p.label, {}, false, {}} << ControlSetting{0, p.text, {}, false, {}};
        }
    }
    return r;
}

// The request is built inside the try because building it already queries the database. A DbError
// from there or from opening the report becomes false plus its text, and error may be null.
bool printStockJournal(db::Database& db, qint64 vchId, const QString& kind, QString* error)
{
    try {
        return openReport(db, stockJournalRequest(db, vchId, kind), error);
    } catch (const db::DbError& e) {
        if (error) *error = e.text();
        return false;
    }
}

ReportRequest physicalStockRequest(qint64 vchId)
{
    ReportRequest r;
    r.design = "rptPhysicalStock";
    r.sql = "SELECT VchNo, VchDate, Rack, Narration, VchID FROM tblStockJournal WHERE VchID = ?";
    r.values << vchId;
    ChildQuery lines;
    lines.name = "cmdPhysicalStockDetail";
    // The amount is the count's value (purchase rate × count); a count stored
    // without its own figure is its difference, as the window reads it back.
    lines.sql = "SELECT m.MnfCode, " + productWithPacking("i") + " AS Product, d.Batch, d.Expiry, d.QOH, "
                "COALESCE(d.Actual, COALESCE(d.QtyIN, 0) - COALESCE(d.QtyOut, 0)) AS Actual, "
                "COALESCE(d.QtyIN, 0) - COALESCE(d.QtyOut, 0) AS Difference, d.PRate, d.Amount, d.VchID "
                "FROM tblStockJournalDetail d JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE d.VchID = ? ORDER BY d.SlNo";
    lines.values << vchId;
    lines.parentColumns = {"VchID"};
    lines.childColumns = {"VchID"};
    r.children << lines;
    r.controls << ControlSetting{1, "lblHeading", QString("Physical Stock"), true, {}};
    return r;
}

ReportRequest orderRequest(qint64 invId, const QString& kind)
{
    ReportRequest r;
    r.design = "rptOrders";
    r.command = "dePurchase.cmdOrders";
    // The lookup compares VchType with the kind stripped of blanks, while the heading below keeps
    // the kind as it was passed.
    r.values << invId << QString(kind).remove(' ');
    r.controls << ControlSetting{1, "lblHeading", kind, {}, {}};
    return r;
}

ReportRequest orderFormRequest()
{
    ReportRequest r;
    r.design = "rptOrderForm";
    r.command = "DeStock.cmdOrderForm";
    return r;
}

// The kind is used unchanged, both as the VchType looked up and for the heading. Only the exact
// text "DebitNote" gives "DEBIT NOTE"; any other, "Debit Note" included, is headed "CREDIT NOTE".
ReportRequest creditNoteRequest(qint64 vchId, const QString& kind, const QString& detail)
{
    ReportRequest r;
    r.design = "rptCreditNote";
    r.command = "DeEnterDocuments.cmdDummy_Grouping";
    r.values << vchId << kind;
    r.controls << ControlSetting{0, "lblHeading12", QString(kind == "DebitNote" ? "DEBIT NOTE" : "CREDIT NOTE"), true, {}}
               << ControlSetting{0, "lblFooter", QString(), {}, {}}
               << ControlSetting{0, "LBLDETAIL", detail, {}, {}};
    return r;
}

ReportRequest receiptPaymentRequest(const QString& heading, const QString& description)
{
    ReportRequest r;
    r.design = "rptReceiptPayment";
    // This command returns a single row, so the detail prints once; the text itself comes from the
    // label settings below.
    r.command = "DeStock.Command1";
    r.controls << ControlSetting{1, "lblHeading", heading, {}, {}}
               << ControlSetting{0, "lblDescription", description, {}, {}};
    return r;
}

// The named command has no SQL of its own, so parent and child queries are supplied here. Both
// filter by the same days and station, which keeps each ledger's Balance equal to the sum of the
// bills under it; change them together. The limit is exclusive: with days 30, a bill delayed 30
// days is left out and one delayed 31 is listed.
ReportRequest outstandingRequest(double days, const QString& heading, const QString& station)
{
    ReportRequest r;
    r.design = "rptOutStandingreport";
    r.windowCaption = "Outstanding Bills";   // the design's own caption is its code name
    r.command = "dePurchase.OutStandingreport";
    r.sql = "SELECT l.LAliasName, l.CreditDays, l.Phone, l.Area, SUM(o.Balance) AS Balance, l.LID "
            "FROM tblOutStandingForReport o JOIN tblLedger l ON l.LID = o.LedgerID WHERE o.DelayDays > ? AND o.Station = ? "
            "GROUP BY l.LAliasName, l.CreditDays, l.Phone, l.Area, l.LID ORDER BY l.LAliasName, l.Area";
    r.values << days << station;
    ChildQuery c;
    c.name = "Outstandingchild";
    c.sql = "SELECT LedgerID, BillNo, Vchtype, Vchdate, Amount, paidamount, Balance, DelayDays "
            "FROM tblOutStandingForReport WHERE DelayDays > ? AND Station = ? ORDER BY Vchdate, Vchtype, BillNo";
    c.values << days << station;
    c.parentColumns = {"LID"};
    c.childColumns = {"LedgerID"};
    r.children << c;
    r.controls << ControlSetting{1, "lblHeading", heading, {}, {}};
    return r;
}

ReportRequest purchasePriceListRequest(qint64 itemId, const QString& itemText)
{
    ReportRequest r;
    r.design = "rptPurchasePriceList";
    r.command = "dePurchase.cmdPurchasePrice_Grouping";
    r.values << itemId;
    r.controls << ControlSetting{1, "lblHeading", "Purchase Pricelist of " + itemText, {}, {}};
    return r;
}

void registerWindows()
{
    // The item picker (below the printed reports) opens its purchase price list by name.
    shell::registerWindow("rptPurchasePriceList", [](const shell::WindowRequest& req, QWidget*) -> QWidget* {
        // The picker names the item in its caption ("Purchase Pricelist of PCM").
        QString item = req.caption;
        // The prefix is 22 characters long. It is cut off because purchasePriceListRequest() puts
        // it in front again, and the heading would otherwise carry it twice.
        if (item.startsWith("Purchase Pricelist of ")) item = item.mid(22);
        QString error;
        if (!openReport(companyDb(), purchasePriceListRequest(req.refId, item), &error)) {
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
            return nullptr;
        }
        return nullptr;   // the report shows itself in its own window
    });
    // Needs neither refId nor caption, as the form covers all manufacturers. Like the price list,
    // it returns null even on success, so a null result does not tell the caller that opening
    // failed.
    shell::registerWindow("rptOrderForm", [](const shell::WindowRequest&, QWidget*) -> QWidget* {
        QString error;
        if (!openReport(companyDb(), orderFormRequest(), &error)) ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        return nullptr;
    });
}

} // namespace printing::report
