/*
 * Builds a month of sales and sales returns in a test database and reads back the GST return made
 * from them. SetUp writes the parties, items and stock; bill and resave then go through the sales
 * save and load code, while note inserts its rows straight into the stock journal tables.
 * showMonth comes after the postings, as it draws the month from what is stored, and sheetRows
 * turns a sheet of the workbook into text to compare. The tests share the database, the
 * calculation settings in calc, which saving and loading both use, and the main window, which
 * lives from the first showMonth to TearDown.
 */
#pragma once
// Bills made as the sales window makes them (the save path, then reopened),
// for the GSTR-1 tests that file the return as a shop would: the GST Returns
// window shows the month and exports the workbook, read back here. A Kerala
// (32) shop, May 2025:
//   item 1 medicine, HSN 30049099, strips, 12 %;
//   item 2 aerated drink, HSN 22021010, bottles, 28 % and 12 % cess;
//   item 3 rice, HSN 10063090, kg, nil-rated;
//   item 4 injection, HSN 30042019, vials, 5 %.

#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "returns/Gstr1.h"
#include "returns/Register.h"
#include "returns/frmGSTReturns.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "SectionLookup.h"
#include "support/DbTest.h"

#include <QApplication>
#include <QMap>
#include <cmath>

class Gstr1FilingTest : public DbTest, protected SectionLookup {
protected:
    // Ledger ids. SetUp inserts 300 to 304; kGeneral is not among them, and bill treats it apart
    // by giving it payment mode 0 instead of 1.
    static constexpr qint64 kLocalFirm = 300, kKarnatakaFirm = 301, kKarnatakaBuyer = 302, kZoneFirm = 303,
                            kForeignBuyer = 304, kGeneral = 100;
    // The last day of the month also serves as the application date and as the main window's date.
    const QDate from{2025, 5, 1}, to{2025, 5, 31};

    // One bill or note line; the defaults are one unit of item 1 at 100 with 12 % GST. The rates
    // do not follow the item: a line of item 2 needs gst = 28 and cess = 12 set along with it.
    struct L {
        qint64 item = 1;
        double qty = 1, free = 0, rate = 100;
        double gst = 12;     // total GST per cent of the line
        bool igst = false;
        double cess = 0;
        double fc = 0;       // flood cess per cent
    };

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be asked for here
        // before the database is used.
        if (IsSkipped()) return;
        gSettings().gStateCode = 32;
        gSettings().gMyEcommerceGstin = QString();
        gLogin().gAppDate = to;
        // The home state is held both in the global settings and in calc; the two have to agree.
        calc.companyStateCode = 32;
        calc.roundOffMode = 0;
        calc.taxOnFree = true;
        // The GSTIN is stored in the ledger's Fax column, and bill and note read it from there. An
        // empty one makes an unregistered buyer. The row of kZoneFirm has nothing to tell it from
        // a local firm but its name and GSTIN.
        struct Party { qint64 id; const char* name; const char* gstin; int state; };
        for (const Party& p : {Party{kLocalFirm, "RAVI MEDICALS", "32AAACR5055K1ZG", 32},
                               Party{kKarnatakaFirm, "BLR PHARMA", "29AAACR5055K1Z3", 29},
                               Party{kKarnatakaBuyer, "MYSORE HOSPITAL", "", 29},
                               Party{kZoneFirm, "ZONE EXPORTS", "32AAACZ9999K1ZA", 32},
                               Party{kForeignBuyer, "GULF TRADING", "", 96}})
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                    "VALUES (?, ?, ?, 'CUSTOMER', 10, ?, ?)",
                    {p.id, p.name, p.name, p.gstin, p.state});
        struct Item { qint64 id; const char* name; const char* hsn; const char* unit; double gst, cess; };
        for (const Item& i : {Item{1, "PARACETAMOL", "30049099", "STRIP", 12, 0}, Item{2, "SODA", "22021010", "BTL", 28, 12},
                              Item{3, "RICE", "10063090", "KG", 0, 0}, Item{4, "CEFTRIAXONE", "30042019", "VIAL", 5, 0}}) {
            // The item's GST is stored whole and in halves: 12 gives CGST 6, SGST 6, IGST 12 and
            // GSTPER 12.
            db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit, MRP, PRate, SRate, "
                    "RateInclusive, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, GSTPER, ActiveStatus) "
                    "VALUES (?, ?, ?, ?, ?, 500, 1, 100, 0, ?, ?, ?, ?, 0, ?, 1)",
                    {i.id, QString("I%1").arg(i.id), i.name, i.hsn, i.unit, i.gst / 2, i.gst / 2, i.gst, i.cess, i.gst});
            // Batch, expiry, MRP, PTR, purchase rate and quantity are repeated as cell texts in
            // addLine; change them in both places.
            db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, MfgDate) "
                    "VALUES (?, ?, ?, ?, 100000, 1, 100, 500, 45, ?)",
                    {i.id, i.id, QString("B%1").arg(i.id), QDate(2027, 6, 30), QDate(2024, 1, 1)});
            // A purchase of the same 100000, dated before the month, so that the stock history
            // agrees with the stock row.
            db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, "
                    "QtyOut, FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, 'Purchase', 1, ?, ?, ?, 100000, 0, 0, 0, 0)",
                    {i.id, QDate(2025, 1, 1), i.id, QString("B%1").arg(i.id), QDate(2027, 6, 30)});
        }
    }

    void TearDown() override
    {
        // main exists only if the test called showMonth. The window goes first, with its pending
        // events, and the database after it. Override cursors are a stack and one restore takes
        // off one, hence the loop.
        if (main) {
            ui::setOpenHandler({});
            main.reset();
            QApplication::processEvents();
            shell::clearRegistry();
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        }
        DbTest::TearDown();
    }

    static void addLine(sales::LineTable& t, const L& l)
    {
        using namespace sales;
        // The line is written to the last row, and the addRow at the end leaves a blank row for
        // the next call. The row index doubles as the serial number.
        const int r = t.rowCount() - 1;
        t.setItemId(r, l.item);
        t.setCell(r, ColSlNo, QString::number(r));
        t.setCell(r, ColItemCode, QString("I%1").arg(l.item));
        t.setCell(r, ColItemName, QString("ITEM %1").arg(l.item));
        t.setCell(r, ColBatch, QString("B%1").arg(l.item));
        t.setCell(r, ColExpiry, "30/Jun/27");
        t.setCell(r, ColQty, QString::number(l.qty));
        // No free quantity is an empty cell, not "0".
        t.setCell(r, ColFree, l.free ? QString::number(l.free) : QString());
        t.setCell(r, ColRate, QString::number(l.rate));
        t.setCell(r, ColPtr, "45");
        t.setCell(r, ColMrp, "500");
        t.setCell(r, ColPRate, "1");
        t.setCell(r, ColQoh, "100000");
        // The rate goes either in halves to CGST and SGST or whole to IGST: 5 % gives 2.5, 2.5 and
        // 0, or with igst set 0, 0 and 5.
        t.setCell(r, ColCgstPer, l.igst ? "0" : QString::number(l.gst / 2));
        t.setCell(r, ColSgstPer, l.igst ? "0" : QString::number(l.gst / 2));
        t.setCell(r, ColIgstPer, l.igst ? QString::number(l.gst) : "0");
        t.setCell(r, ColCessPer, QString::number(l.cess));
        t.setCell(r, ColFcPer, QString::number(l.fc));
        t.setCell(r, ColRateIncl, "No");
        t.addRow();
    }

    // Saves a new bill through the save path; the number typed is the
    // kind's prefix and 1 (the save numbers the next ones). Then opens it again
    // as the window does and checks that it reads back. Returns its id.
    qint64 bill(const QString& kind, const QDate& date, qint64 party, int state, const QVector<L>& lines,
                const QString& billType = "Regular Sales", const QString& prefix = "",
                sales::TaxMode mode = sales::TaxMode::GST)
    {
        sales::SalesBillHeader h;
        h.vchType = kind;
        h.mop = party == kGeneral ? 0 : 1;
        h.partyId = party;
        // Name and GSTIN come from the ledger, but the state is the caller's argument and is not
        // checked against the ledger's StateID.
        h.party = db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = ?", {party}));
        h.partyGstin = db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {party}));
        h.prefix = prefix;
        h.vchNo = prefix + "1";
        h.billDate = date;
        h.stateId = state;
        h.taxMode = mode;
        h.billType = billType;
        h.salesManId = 1;
        h.roundOff = 0;
        if (billType.startsWith("Export", Qt::CaseInsensitive)) {
            // The shipping bill is derived from the bill date: 7 May 2025 gives "SB07" and
            // "07/May/25". Two exports of one day therefore share a number.
            h.portCode = "INCOK4";
            h.shippingBillNo = "SB" + date.toString("dd");
            h.shippingBillDate = date.toString("dd/MMM/yy");
        }
        sales::MemoryLineTable t(1);
        for (const L& l : lines) addLine(t, l);
        sales::SalesBillSave s(db, h, t, calc);
        // save runs only if check passes. ASSERT cannot be used in a function that returns a
        // value, so a failure is recorded and 0 returned as the id.
        if (!(s.check() && s.save())) {
            ADD_FAILURE() << "not saved: " << prompts->last().toStdString();
            return 0;
        }
        sales::MemoryLineTable back(1);
        // The save leaves the new bill's id in the header, and the bill is read back by it into an
        // empty table.
        const sales::LoadedBill b = sales::loadBill(db, kind, h.invId, back, calc);
        EXPECT_TRUE(b.found);
        // A loaded table has two rows more than the bill has lines: a bill of three lines gives 5.
        EXPECT_EQ(back.rowCount() - 2, lines.size());
        return h.invId;
    }

    // Opens a stored bill, lets `change` alter it, and saves it again.
    void resave(qint64 id, const QString& kind, const std::function<void(sales::LineTable&)>& change)
    {
        sales::MemoryLineTable t(1);
        sales::LoadedBill b = sales::loadBill(db, kind, id, t, calc);
        ASSERT_TRUE(b.found);
        // The stored header is used again, now in edit mode, so whatever change leaves alone is
        // saved as it was loaded.
        b.h.editMode = true;
        change(t);
        sales::SalesBillSave s(db, b.h, t, calc);
        ASSERT_TRUE(s.check() && s.save()) << prompts->last().toStdString();
    }

    // A sales-return note (the stock journal's), lines as bills'.
    void note(qint64 id, const QDate& date, qint64 party, int state, const QString& gstType, const QVector<L>& lines,
              const QString& billType = "Regular Sales", double retValue = 0)
    {
        double total = 0;
        for (const L& l : lines) {
            // Rupees times per cent are paise, so rounding before the division by 100 rounds to
            // the paisa: 99.99 at 12 % is 1199.88, rounded to 1200, or 12.00.
            const double taxable = l.qty * l.rate;
            total += taxable + std::round(taxable * (l.gst + l.cess)) / 100;
        }
        const QString gstin = db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {party}));
        // Every note refers to invoice 1 of 5 May 2025, whatever its party; only the value of that
        // invoice can be given. The note's own number is CN and its id.
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, GSTType, StateID, "
                "PARTYGSTIN, RetInvNo, RetInvDate, RetInvValue, BillType, TaxType) "
                "VALUES (?, ?, 'Sales Return', ?, ?, ?, ?, ?, ?, '1', '05/May/25', ?, ?, 'GST')",
                {id, "CN" + QString::number(id), date, party, total, gstType, state, gstin, retValue, billType});
        int sl = 1;
        for (const L& l : lines) {
            // Two units at 100 with 12 % give 200 taxable and 24 tax, stored as 12 and 12, or as
            // 24 IGST. The free quantity and flood cess of a line are not used for notes.
            const double taxable = l.qty * l.rate, tax = std::round(taxable * l.gst) / 100,
                         cess = std::round(taxable * l.cess) / 100;
            db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, QtyIN, Free, Amount, ItaxableAmt, CGSTTaxPer, "
                    "CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, IcessAmt) "
                    "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, sl++, l.item, l.qty, taxable + tax + cess, taxable, l.igst ? 0.0 : l.gst / 2,
                     l.igst ? 0.0 : tax / 2, l.igst ? 0.0 : l.gst / 2, l.igst ? 0.0 : tax / 2, l.igst ? l.gst : 0.0,
                     l.igst ? tax : 0.0, l.cess, cess});
        }
    }

    // The GST Returns window from the menu, the month shown with every kind ticked.
    returns::frmGSTReturns* showMonth()
    {
        // The main window is made once per test and later calls reuse it. The registry is emptied
        // before the windows are registered, and the open handler answers true without opening
        // anything.
        if (!main) {
            shell::clearRegistry();
            returns::registerWindows();
            main = std::make_unique<frmMDIMain>(nullptr, to);
            main->resize(1200, 800);
            main->show();
            ui::setOpenHandler([](const QUrl&) { return true; });
        }
        main->runMenuCommand("mnuGSTReturns");
        QApplication::processEvents();
        auto* w = main->findChild<returns::frmGSTReturns*>("frmGSTReturns");
        // The caller gets null after a recorded failure and has to test for it.
        if (!w) {
            ADD_FAILURE() << "no GST Returns window";
            return nullptr;
        }
        // Period and kinds have to be set before Show is clicked, because the click is what fills
        // the window.
        w->setPeriod(from, to);
        w->setTickedKinds(returns::Gstr1::offeredKinds(db));
        w->cmdShow_Click();
        return w;
    }

    // A sheet of the exported workbook as rows of cell texts (from row 5).
    static QStringList sheetRows(xlsx::Reader& book, const QString& sheet, int columns)
    {
        QStringList out;
        // A sheet that is not in the book gives the same empty list as one with nothing from row 5
        // on.
        if (!book.selectSheet(sheet)) return out;
        for (int r = 5; r <= book.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= columns; ++c) {
                const QVariant v = book.value(r, c);
                // Numbers are written with two decimals and other cells as their text, so a row
                // compares as one string such as "B2B|1200.00".
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    // Reads one amount as whole paise, so that tests compare integers and not doubles: 12.50
    // becomes 1250.
    qint64 paise(const QString& sql, const db::Params& p = {})
    {
        return returns::toPaise(db::toDouble(db.scalar(sql, p)));
    }

    sales::CalcSettings calc;
    std::unique_ptr<frmMDIMain> main;
};
