/*
 * Carries out the new, edit and delete commands for an entry of a browser list, with the entry's
 * kind, a plain text, choosing the way. New and edit end in a window request or a command handed
 * to the BrowserHost, which passes it to the main window unless another host has been set. Delete
 * goes to MasterDelete for the kinds it handles and otherwise, after a question, to the store of
 * the document. The three commands first keep users and user groups to administrators; edit and
 * delete then check the kind's right before doing anything else. Kinds are mostly compared
 * case-sensitively and come in several spellings, so a new spelling must be added to each chain
 * that should know it.
 */
#include "vouchers/BrowserCommands.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include <QHash>
#include <QMdiSubWindow>

#include "core/shell/MainWindow.h"
#include "core/shell/ShellServices.h"
#include "core/shell/frmExplorer.h"
#include "core/ui/Prompt.h"
#include "masters/items/OpenWindow.h"
#include "purchase/OrderStore.h"
#include "purchase/PurchaseCalc.h"
#include "purchase/PurchaseStore.h"
#include "sales/SalesBillReverse.h"
#include "stock/OpeningStock.h"
#include "stock/PhysicalStock.h"
#include "stock/StockJournalStore.h"
#include "vouchers/VoucherAsk.h"
#include "vouchers/VoucherStore.h"

namespace vouchers {

namespace {

// Not owned. Null means the built-in host of browserHost() is used.
BrowserHost* g_host = nullptr;

// These kinds share tblSales and the same edit window. The match is exact, including letter case.
const QStringList kSalesKinds = {"Estimate", "Sales", "PettySales", "SalesCash", "SalesCredit"};
const QStringList kVoucherKinds = {"Receipt", "Payment", "Contra", "Journal"};

QString amtFormat()
{
    return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
}

// The stock journal's mode of a kind (3 receipt note .. 6 purchase return), 0 for others.
int stockMode(const QString& kind)
{
    // The 0 for other kinds doubles as "not a stock document": callers test the result directly as
    // a condition.
    if (kind == "ReceiptNote" || kind == "Receipt Note" || kind == "RECEIPT NOTE") return 3;
    if (kind == "DeliveryNote" || kind == "Delivery Note" || kind == "DELIVERY NOTE") return 4;
    if (kind == "Sales Return") return 5;
    if (kind == "Purchase Return") return 6;
    return 0;
}
QString stockKind(int mode)
{
    // The table starts at mode 3, so mode 5 reads index 2, "Sales Return". A mode outside 3 to 6
    // gives an empty text instead of reading past the table.
    static const char* const kinds[] = {"Receipt Note", "Delivery Note", "Sales Return", "Purchase Return"};
    return mode >= 3 && mode <= 6 ? QString::fromLatin1(kinds[mode - 3]) : QString();
}

// Anything but the exact text "Debit Note" becomes a credit note, so call it only after the kind
// is known to be one of the two spellings with a blank, as newRecord does.
QString noteKind(const QString& kind) { return kind == "Debit Note" ? QStringLiteral("DebitNote") : QStringLiteral("CreditNote"); }

bool ask(const QString& text, bool defaultYes, bool titled)
{
    ui::PromptRequest req;
    req.text = text;
    req.buttons = ui::YesNo;
    req.icon = ui::Icon::Question;
    req.title = titled ? gLogin().gTitle : QString();
    req.defaultButton = defaultYes ? ui::Yes : ui::No;
    // Only Yes counts as consent; any other answer is a no.
    return ui::prompter().ask(req) == ui::Yes;
}

// The mode is 1 for new, 2 for edit, 3 for delete and 5 for open, as the commands below use it.
// The name goes through rightsNode, so callers may pass a kind in its list spelling.
bool rights(int mode, const QString& name) { return mdlControlManager::CheckPermission(mode, rightsNode(name)); }

// Users and groups are the administrators' alone, whatever a group's stored
// rights allow: the ADMIN group is asked before anything else.
bool administratorsOnly(const QString& kind)
{
    // For other kinds the first half is already true, so the administrator check is not even run.
    return (kind != "User" && kind != "User Group") || shell::checkRights(0, {}, true);
}

shell::WindowRequest request(const QString& key)
{
    shell::WindowRequest r;
    r.key = key;
    return r;
}

// A stored document the browser deletes, loaded by load(&problem); why it
// cannot be read is shown.
template <typename Load>
auto shownLoad(const Load& load)
{
    // load gets the address of the problem text and returns something that can be tested like a
    // pointer. The result may be empty, with or without a message, so the caller must test it
    // before use.
    QString problem;
    auto v = load(&problem);
    if (!v && !problem.isEmpty()) ui::warn(problem);
    return v;
}

} // namespace

QWidget* BrowserHost::open(const QString& className, const shell::WindowRequest& req, bool fresh)
{
    // With a main window, fresh asks for a new instance rather than the shared one. Without one
    // the registered window is opened directly and fresh has no effect.
    if (frmMDIMain* m = shell::mainWindow())
        return m->openWindow(className, req, fresh ? shell::Instance::New : shell::Instance::Shared);
    return masters::openRegisteredWindow(className, req);
}

void BrowserHost::dispatch(const QString& key)
{
    // Without a main window the command is dropped silently.
    if (frmMDIMain* m = shell::mainWindow()) m->explorer()->FillListBox(true, true, key);
}

void BrowserHost::menuCommand(const QString& name)
{
    if (frmMDIMain* m = shell::mainWindow()) m->runMenuCommand(name);
}

BrowserHost& browserHost()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid. A
    // host that was set goes first.
    static BrowserHost own;
    return g_host ? *g_host : own;
}

// The host is kept as a bare pointer: it must outlive its use here, and passing null brings back
// the built-in one.
void setBrowserHost(BrowserHost* host) { g_host = host; }

QString rightsNode(const QString& kind)
{
    // The keys are upper case because the kind is trimmed and upper-cased for the lookup.
    // "SalesOrder" finds "Sales Order" and "Quotation" finds "Estimate"; a kind not listed, such
    // as "Sales Order" itself, comes back unchanged.
    static const QHash<QString, QString> nodes = {
        {"DELIVERYNOTE", "Delivery Note"}, {"RECEIPTNOTE", "Receipt Note"},
        {"SALESRETURN", "Sales Return"},   {"PURCHASERETURN", "Purchase Return"},
        {"SALESORDER", "Sales Order"},     {"PURCHASEORDER", "Purchase Order"},
        {"DEBITNOTE", "Debit Note"},       {"CREDITNOTE", "Credit Note"},
        {"ACCOUNTGROUP", "Account Group"}, {"PRICE LIST", "PriceList"},
        {"PETTY SALES", "PettySales"},     {"QUOTATION", "Estimate"},
        {"PHYSICALSTOCK", "Physical Stock"}, {"LOCALPURCHASE", "Local Purchase"}};
    return nodes.value(kind.trimmed().toUpper(), kind);
}

QString selectEntryText(const QString& kind, const QString& command)
{
    return "Select an " + kind + " to " + command.toLower() + ".";
}

BrowserCommands::BrowserCommands(const db::Database& db) : m_db(db) {}

// Sorts the kinds into three ways: a window opened directly, a menu command, or a dispatch to the
// explorer. Of these the direct ones for masters and reports check a right here. A kind that
// matches no branch does nothing.
void BrowserCommands::newRecord(const QString& kind, qint64 selectedId)
{
    if (!administratorsOnly(kind)) return;
    BrowserHost& h = browserHost();
    // Checks the right for a new entry, then opens the shared window rather than a fresh one. An
    // empty rights name would skip the check.
    auto openNew = [&](const QString& rightsName, const QString& cls, shell::WindowRequest req) {
        if (!rightsName.isEmpty() && !rights(1, rightsName)) return;
        h.open(cls, req, false);
    };
    if (kind == "User") {
        shell::WindowRequest r = request("EditWindow");
        // The only branch that passes on the selected entry; the others ignore selectedId.
        r.refId = selectedId;
        openNew("User", "frmUsers", r);
    } else if (kind == "User Group") {
        openNew("User Group", "frmUserGroups", request("EditWindow"));
    } else if (kind == "PriceList") {
        openNew("PriceList", "frmPriceList", request("EditWindow"));
    } else if (kind == "Customer") {
        openNew("Customer", "frmCustomer", request("EditWindow"));
    } else if (kind == "Stock History") {
        openNew("Stock History", "frmStockHistory", request("frmStockHistory"));
    } else if (kind == "Items") {
        openNew("Items", "frmNewItem", request("EditWindow"));
    } else if (kind == "Manufacturer") {
        openNew("Manufacturer", "frmManufacturer", request("EditWindow"));
    } else if (kind == "Category") {
        h.menuCommand("mnuCategory");
    } else if (kind == "Ledger") {
        h.menuCommand("mnuLedger");
    } else if (kind == "Supplier") {
        h.menuCommand("mnuCustomer");
    } else if (kind == "Employee" || kind == "Estimate") {
        h.dispatch(kind);
    } else if (kind == "AccountGroup" || kind == "Account Group") {
        h.dispatch("AccountGroup");
    } else if (kind == "Sales" || kind == "PettySales" || kind == "SalesCredit" || kind == "SalesCash" ||
               kind == "SalesOrder" || kind == "Sales Order" || kind == "PurchaseOrder" || kind == "Purchase Order") {
        // The dispatch key has no blank: "Sales Order" and "SalesOrder" both go out as
        // "SalesOrder".
        h.dispatch(QString(kind).remove(' '));
    } else if (kind == "Purchase" || kind == "Physical Stock" || kind == "Sales Return" || kind == "Expired Stock" ||
               kind == "Purchase Return") {
        // "Expired Stock" is the one kind of this group whose key keeps its blank; "Physical
        // Stock" becomes "PhysicalStock".
        h.dispatch(kind == "Expired Stock" ? kind : QString(kind).remove(' '));
    } else if (kind == "OpeningStock" || kind == "Opening Stock") {
        h.dispatch("Opening Stock");
    } else if (kind == "DeliveryNote" || kind == "DELIVERY NOTE" || kind == "ReceiptNote" || kind == "RECEIPT NOTE") {
        // The mode brings the spellings together: "DeliveryNote" and "DELIVERY NOTE" both give
        // mode 4, and stockKind turns that back into "Delivery Note" for the type and the caption.
        const int mode = stockMode(kind);
        shell::WindowRequest r = request("EditWindow");
        r.vchType = stockKind(mode);
        r.winMode = mode;
        r.caption = stockKind(mode);
        r.fifth = false;
        // Fresh, so each new document gets its own window, unlike the masters above, which share
        // one. The vouchers and notes below do the same.
        h.open("frmStockJournal", r, true);
    } else if (kVoucherKinds.contains(kind)) {
        shell::WindowRequest r = request("EditWindow");
        r.vchType = kind;
        r.fifth = false;
        h.open("frmReceipt", r, true);
    } else if (kind == "Debit Note" || kind == "Credit Note") {
        shell::WindowRequest r = request("EditWindow");
        // The list shows the note kinds with a blank, while the window is given the form without
        // it.
        r.vchType = noteKind(kind);
        r.fifth = false;
        h.open("frmCreditNote", r, true);
    } else if (kind == "Purchase Reports" || kind == "Sales Reports" || kind == "Stock Reports") {
        // The selector's open right, as when the menus open it.
        if (!rights(5, kind)) return;
        const QString cls = kind == "Purchase Reports" ? "frmPurchaseReport"
                            : kind == "Sales Reports"  ? "frmSalesReport"
                                                       : "frmStockReport";
        // The class name also serves as the key of the request, where the other windows use
        // "EditWindow".
        h.open(cls, request(cls), false);
    }
}

// Only describes the window for a stored entry; it opens nothing and checks no rights. Both
// outputs may be null, and they are left untouched when the kind is unknown and false is returned.
// Document kinds set vchType and masters leave it empty, which editRecord relies on, so a new
// document branch must set it.
bool BrowserCommands::editRequest(const QString& kind, qint64 id, QString* className, shell::WindowRequest* req)
{
    shell::WindowRequest r = request("EditWindow");
    r.editMode = true;
    r.refId = id;
    QString cls;
    if (kind == "PriceList") cls = "frmPriceList";
    else if (kind == "Customer") cls = "frmCustomer";
    else if (kind == "Category") cls = "frmCategory";
    else if (kind == "Manufacturer") cls = "frmManufacturer";
    else if (kind == "AccountGroup" || kind == "Account Group") cls = "frmAccountGroup";
    else if (kind == "Items") cls = "frmNewItem";
    else if (kind == "User Group") cls = "frmUserGroups";
    else if (kind == "User") cls = "frmUsers";
    else if (kind == "Ledger" || kind == "Supplier") {
        cls = "frmLedger";
        // Ledgers and suppliers share a window class; the flag, and for suppliers the key, tell
        // them apart.
        r.flag = kind == "Ledger";
        if (kind == "Supplier") r.key = "Supplier";
    } else if (kind == "SalesMan" || kind == "Employee") cls = "frmEmployee";
    else if (kind == "Quotation" || kSalesKinds.contains(kind)) {
        cls = "frmOlvoSales";
        // A quotation is an estimate under another name, so the window gets the type "Estimate".
        // The other sales kinds pass through as they are.
        r.vchType = kind == "Quotation" ? QStringLiteral("Estimate") : kind;
        r.fifth = false;
    } else if (const int mode = stockMode(kind)) {
        cls = "frmStockJournal";
        // Covers all four modes, returns included, where newRecord opens this window only for the
        // receipt and delivery notes.
        r.vchType = stockKind(mode);
        r.winMode = mode;
        r.caption = stockKind(mode);
        r.fifth = false;
    } else if (kind == "Sales Order" || kind == "Purchase Order" || kind == "SalesOrder" || kind == "PurchaseOrder") {
        cls = "frmOrder";
        // The order window gets the type without the blank, whichever spelling the list used.
        r.vchType = QString(kind).remove(' ');
    } else if (kind == "Purchase") {
        cls = "frmPurchase";
        r.vchType = kind;
        r.fifth = 0;
    } else if (kind == "Physical Stock") {
        cls = "frmRackStock";
        r.vchType = kind;
        r.caption = kind;
    } else if (kind == "OpeningStock" || kind == "Opening Stock") {
        cls = "frmOpeningStock";
        r.vchType = "Opening Stock";
        r.caption = "Opening Stock";
        r.fifth = false;
    } else if (kVoucherKinds.contains(kind)) {
        cls = "frmReceipt";
        r.vchType = kind;
        r.caption = kind;
        r.fifth = false;
    } else if (kind == "Debit Note" || kind == "Credit Note" || kind == "DebitNote" || kind == "CreditNote") {
        cls = "frmCreditNote";
        // Accepts both spellings, so noteKind, which knows only "Debit Note", would not do here.
        r.vchType = kind.startsWith("Debit") ? QStringLiteral("DebitNote") : QStringLiteral("CreditNote");
        r.caption = r.vchType;
        r.fifth = false;
    } else {
        return false;
    }
    if (className) *className = cls;
    if (req) *req = r;
    return true;
}

// Returns the opened window, or null when a right is missing or the kind has no edit window.
QWidget* BrowserCommands::editRecord(const QString& kind, qint64 id)
{
    if (!administratorsOnly(kind)) return nullptr;
    if (!rights(2, kind)) return nullptr;
    // A price list needs the open right on top of the edit right checked above.
    if (kind == "PriceList" && !rights(5, "PriceList")) return nullptr;
    // Handled before editRequest, which does not know this kind and would refuse it. The window is
    // opened as a whole; the id is not used.
    if (kind == "Expired Stock") {
        if (!rights(1, "Expired Stock")) return nullptr;
        return browserHost().open("frmSubWindowExpiry", request("frmSubWindowExpiry"), false);
    }
    QString cls;
    shell::WindowRequest req;
    if (!editRequest(kind, id, &cls, &req)) return nullptr;
    // A stored document opens in a window of its own, never in one that holds other work.
    const bool document = !req.vchType.isEmpty();
    // A filled vchType marks a document. So a receipt gets a new window, while a customer, whose
    // request has none, goes to the shared one.
    return browserHost().open(cls, req, document);
}

// Looks for the id in the kind's table only. Kinds that share a table are not told apart: asked
// for "Receipt", it also answers true when the id belongs to a payment. An unknown kind gives
// false, which deleteRecord takes as "gone".
bool BrowserCommands::exists(const QString& kind, qint64 id) const
{
    QString sql;
    if (kSalesKinds.contains(kind)) sql = "SELECT 1 FROM tblSales WHERE InvId = ?";
    else if (kind == "Purchase") sql = "SELECT 1 FROM tblPurchase WHERE InvId = ?";
    else if (kind == "Sales Order" || kind == "Purchase Order") sql = "SELECT 1 FROM tblOrder WHERE InvId = ?";
    else if (stockMode(kind) || kind == "Physical Stock" || kind == "OpeningStock" || kind == "Opening Stock")
        sql = "SELECT 1 FROM tblStockJournal WHERE VchID = ?";
    else if (kVoucherKinds.contains(kind) || kind == "Debit Note" || kind == "Credit Note")
        sql = "SELECT 1 FROM tblNotes WHERE VchId = ?";
    else if (kind == "User") sql = "SELECT 1 FROM tblUserMaster WHERE UserID = ?";
    else if (kind == "User Group") sql = "SELECT 1 FROM tblUserGroupMaster WHERE ID = ?";
    else if (kind == "PriceList") sql = "SELECT 1 FROM tblPriceList WHERE PLID = ?";
    else if (kind == "Category") sql = "SELECT 1 FROM tblCategories WHERE CategoryID = ?";
    else if (kind == "Customer" || kind == "Ledger" || kind == "Supplier") sql = "SELECT 1 FROM tblLedger WHERE LID = ?";
    else if (kind == "Items") sql = "SELECT 1 FROM tblItemMaster WHERE ItemID = ?";
    else if (kind == "Manufacturer") sql = "SELECT 1 FROM tblManufacturers WHERE MnfID = ?";
    else if (kind == "SalesMan" || kind == "Employee") sql = "SELECT 1 FROM tblEmployeeMaster WHERE Empid = ?";
    else if (kind == "AccountGroup" || kind == "Account Group")
        sql = "SELECT 1 FROM tblAccountGroup WHERE AccountGroupID = ?";
    else return false;
    // The table and column names come from the fixed texts above; only the id varies, and it is
    // bound as a parameter. No row leaves the scalar invalid.
    return m_db.scalar(sql + " LIMIT 1", {id}).isValid();
}

// The entry text is used only for the kinds MasterDelete handles; documents ask their own
// questions in deleteDocument.
DeleteOutcome BrowserCommands::deleteRecord(const QString& kind, qint64 id, const QString& entryText)
{
    if (!administratorsOnly(kind)) return DeleteOutcome::Refused;
    if (!rights(3, kind)) return DeleteOutcome::Refused;
    if (MasterDelete::handles(kind)) return MasterDelete(m_db).run(kind, id, entryText);
    DeleteOutcome out = DeleteOutcome::Refused;
    try {
        // The table has the last word over the store's answer. Refused with the row already
        // missing becomes Deleted; Deleted with the row still there becomes Refused; Refused with
        // the row still there stays as it is, for instance when the user said no.
        out = deleteDocument(kind, id);
        // The entry leaves the list only when the record is really gone.
        if (out == DeleteOutcome::Deleted || !exists(kind, id))
            out = exists(kind, id) ? DeleteOutcome::Refused : DeleteOutcome::Deleted;
    } catch (const db::DbError& e) {
        // A database error from the deletion or from the lookups after it ends here: it is shown
        // and the entry stays in the list.
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return DeleteOutcome::Refused;
    }
    return out;
}

// Asks, then loads what the store needs, then lets the store delete. Database errors are not
// caught here but by deleteRecord.
DeleteOutcome BrowserCommands::deleteDocument(const QString& kind, qint64 id)
{
    const auto done = [](bool ok) { return ok ? DeleteOutcome::Deleted : DeleteOutcome::Refused; };
    if (kSalesKinds.contains(kind)) {
        const QString q = kind == "Estimate" ? QStringLiteral("Are you sure to delete this entry")
                                             : QStringLiteral("Are you sure to delete this Sales entry");
        if (!ask(q, true, true)) return DeleteOutcome::Refused;
        if (!exists(kind, id)) return DeleteOutcome::Refused;   // looked up again by the caller
        return done(sales::DeleteEntry(m_db, id, false));
    }
    if (kind == "Sales Order" || kind == "Purchase Order") {
        const bool sale = kind == "Sales Order";
        const QString billTable = sale ? "tblSales" : "tblPurchase";
        // An order that a bill already refers to is refused before the question is asked, so the
        // user is not asked to confirm something that cannot be done.
        if (m_db.scalar("SELECT 1 FROM " + billTable + " WHERE OrderInvNo = ? LIMIT 1", {id}).isValid()) {
            ui::msgBox(sale ? "You have transactions assiciated with this sales order. You can't delete it now"
                            : "You have transactions assiciated with this purchase order. You can't delete it now",
                       ui::Ok, ui::Icon::Warning);
            return DeleteOutcome::Refused;
        }
        if (!ask("Are you sure to delete this " + kind + " entry", true, true)) return DeleteOutcome::Refused;
        const QString stored = QString(kind).remove(' ');
        // Read before the deletion, while the order's row is still there to supply it.
        const QString invNo = db::toText(m_db.scalar("SELECT InvNo FROM tblOrder WHERE InvId = ?", {id}));
        return done(purchase::OrderStore(m_db).deleteEntry(id, stored, invNo));
    }
    if (kind == "Purchase") {
        if (!ask("Are you sure to delete this entry", true, true)) return DeleteOutcome::Refused;
        const QString invNo = db::toText(m_db.scalar("SELECT InvNo FROM tblPurchase WHERE InvId = ?", {id}));
        // The bill's own stored type goes to the store; the list's kind only stands in when none
        // is stored.
        const QString vchType = db::toText(m_db.scalar("SELECT VchType FROM tblPurchase WHERE InvId = ?", {id}));
        return done(purchase::PurchaseStore(m_db, purchase::currentCalcSettings())
                        .deleteEntry(id, invNo, vchType.isEmpty() ? kind : vchType));
    }
    if (const int mode = stockMode(kind)) {
        // Modes 3 and 4 are the receipt and delivery notes: their question has no title and
        // defaults to No. For the returns, 5 and 6, it has the title and defaults to Yes.
        const bool note = mode <= 4;
        if (!ask("Are you sure to delete this entry", !note, !note)) return DeleteOutcome::Refused;
        stock::StockJournalStore store(m_db, stock::StoreSettings{int(gSettings().gStateCode), amtFormat(),
                                                                  gSettings().gBlnMfgDate});
        const auto v = shownLoad([&](QString* problem) { return store.load(id, problem); });
        // The stock documents share one table, so the id alone does not prove the kind. If a
        // "Sales Return" is asked for and the loaded document is a receipt note, nothing is
        // deleted.
        if (!v || v->kind() != stockKind(mode)) return DeleteOutcome::Refused;
        return done(store.deleteEntry(*v));
    }
    if (kind == "Physical Stock") {
        if (!ask("Are you sure to delete this entry", true, true)) return DeleteOutcome::Refused;
        stock::PhysicalStockStore store(m_db, amtFormat());
        const auto v = shownLoad([&](QString* problem) { return store.load(id, QStringLiteral("Physical Stock"), problem); });
        return v ? done(store.deleteEntry(*v)) : DeleteOutcome::Refused;
    }
    if (kind == "OpeningStock" || kind == "Opening Stock") {
        if (!ask("Are you sure to delete this entry", true, true)) return DeleteOutcome::Refused;
        stock::OpeningStockStore store(m_db, gSettings().gBlnMfgDate);
        // The stored type is handed to load, so a row saved under another spelling is still asked
        // for by its own; "Opening Stock" is used when none is found.
        const QString stored = db::toText(m_db.scalar("SELECT VchType FROM tblStockJournal WHERE VchID = ?", {id}));
        const auto v = shownLoad(
            [&](QString* problem) { return store.load(id, stored.isEmpty() ? QStringLiteral("Opening Stock") : stored, problem); });
        return v ? done(store.deleteEntry(*v)) : DeleteOutcome::Refused;
    }
    if (kVoucherKinds.contains(kind) || kind == "Debit Note" || kind == "Credit Note") {
        VoucherStore store(m_db, gSettings().gStateCode);
        const auto v = shownLoad([&](QString* problem) { return store.load(id, problem); });
        if (!v) return DeleteOutcome::Refused;
        // This branch asks no question itself and leaves that to deleteAsking. The outcome comes
        // back through the flag, which starts as false, so a deletion that is not reported counts
        // as refused.
        bool deleted = false;
        deleteAsking(store, *v, &deleted);
        return done(deleted);
    }
    // Any other kind changes nothing; its entry leaves the list.
    return DeleteOutcome::Deleted;
}

} // namespace vouchers
