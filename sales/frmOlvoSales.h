#pragma once
// The sales bill window: one window for the five kinds of sales bill
// ("Sales", "SalesCash", "SalesCredit", "PettySales", "Estimate"). The form
// copies between its controls and the bill logic (SalesBillCalc, SalesTaxRules,
// SalesPricing, SalesNumbering, SalesQueries).

#include "sales/SalesBill.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesLineTable.h"
#include "sales/SalesOrders.h"
#include "sales/SalesTaxRules.h"

#include <QDate>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }
namespace ui::Registry { class Reader; }
namespace printing { struct SalesBillData; }

namespace sales {

struct LedgerTaxRow;

// The width every figure below the lines has at least.
inline constexpr int kFigureWidth = 90;

class frmOlvoSales : public QWidget {
    Q_OBJECT
public:
    explicit frmOlvoSales(QWidget* parent = nullptr);
    ~frmOlvoSales() override;

    // Prepares a new bill (blnEditMode false) or shows a stored one; False when
    // the rights check refused.
    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID,
                    const QString& AdnlRefNO, bool blnBegin);
    void newEntry();
    void CalcAmounts();
    void ChangeTaxPercentages();
    // The lines after the bill's buyer or place of supply changed: a new
    // bill's taxed again from their items, a stored bill's keeping the rates
    // they were billed at under the heads of the new place (moveTaxHeads).
    // withGrid: the cell edited is committed, the cursor goes to the last
    // line and the bill is worked out again, as ChangeTaxPercentages does.
    void followPlaceOfSupply(bool withGrid = true);
    void FillBillList();
    void FocusTolastRow();
    double GetSavings() const;
    // Shows the credit-note frame when the party has credit standing in the
    // books (its credit notes and sales returns not yet set against a bill nor
    // paid back to it): the notes with what is left of each, and the
    // standing credit. The credit-note box shows it when it gets the focus.
    bool ShowCreditNote(qint64 ledgerId);
    // "Add": the picked note's left (none picked: the standing credit), at
    // most what the bill leaves to pay, into the credit-note box.
    void addCreditNote();
    // The credit-note box at most the bill amount: a larger figure is lowered
    // to the bill and the user told (`more` follows the word). False when it
    // was lowered.
    bool keepCreditWithinBill(const QString& more = QString());
    // The save of the Save [F5] button; a saved bill leaves a new bill of the kind.
    void cmdsave_Click();
    // Cancels (blnCancelOnly) or deletes the stored bill shown; closes the window.
    void DeleteEntry(qint64 refID, bool blnCancelOnly);
    // Refills the orders box with the open sales orders, "<None>" first.
    void FillOrders();
    // The bill as the save sees it.
    SalesBillHeader headerFromControls() const;
    // Prints the bill shown through the chosen scheme, as the check boxes say
    // (the window's property "printToFile" names a PDF file instead of the printer).
    void cmdPrint_Click();
    // "ToExcel": the bill shown, refreshed into the print record, as a workbook
    // opened in the desktop's spreadsheet program. Returns the file ("" when none).
    QString cmdToExcel_Click();
    // The Print Preview button of the print settings: the bill shown through
    // the chosen scheme, in its preview window; nothing is printed. A new
    // bill is previewed only once saved, with the number it is stored under
    // (the user is asked to save it now).
    void cmdPrintPreview_Click();
    // withLineDates false: the lines without their dates (for the footer).
    printing::SalesBillData printData(bool withLineDates = true) const;

signals:
    // A bill was saved (its internal id and kind).
    void billSaved(qint64 invId, const QString& vchType);

public:

    QString MVchType;
    bool mblnEditMode = false;

    // The grid's cells as the bill logic sees them.
    LineTable& lines() { return *m_lines; }
    ui::GridEditController* gridController() const { return m_ctl; }
    const CalcSettings& calcSettings() const { return m_calc; }
    qint64 partyId() const;
    qint64 invId() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // After the lines were taxed again: the last line's quantity, when the
    // bill has a line.
    void goToLastQty();
    // building (frmOlvoSalesForm.cpp)
    void buildForm();
    QWidget* buildHeader();
    QWidget* buildGrid();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void buildOverlays();
    void setupGridColumns();
    // "Refresh": the salesman and price-list lists read again. The bill's
    // choices stay chosen (keep); the window's loading starts from cash and
    // no price list.
    void refreshLists(bool keep = true);
    void applyEditorMap();
    // Each figure below the lines as wide as its text needs, never narrower
    // than the figures' common width (a cut leading digit reads as another
    // amount).
    void fitFigures();

    // A new bill, with the orders and delivery notes settings and the user's
    // choices already read.
    void newEntry(bool ordersOn, bool notesOn, const ui::Registry::Reader& choices);

    // keys and closing (frmOlvoSales.cpp)
    bool windowKey(QKeyEvent* ke);
    void updateCancelCaption(Qt::KeyboardModifiers mods);
    void tryClose();
    void storeUserChoices();
    // What the user can change on the bill, as one text: a bill whose text
    // differs from the one taken when it was shown or saved has unsaved changes.
    QString billSnapshot() const;
    void markUnchanged();
    bool hasUnsavedChanges();
    // The boxes the paper shows beside those of billSnapshot (the credit
    // note, round off, cash discount %, GSTIN, price list), as one text.
    QString printedBoxes() const;
    QString m_unchangedPrintedBoxes;
    // printing (frmOlvoSalesPrint.cpp)
    // A stored bill changed since it was shown prints only what its save
    // would store: the save's checks and questions, then the save itself
    // tried and undone. False (the refusal shown, nothing printed) when the
    // save would refuse it.
    bool printable();
    // The bill shown through the chosen scheme, as it stands.
    void printBill();
    // The bill shown in the chosen scheme's preview window.
    void previewBill();
    // The save of cmdsave_Click; once stored the bill is printed by `print`
    // when given, else as Auto Print and Preview say.
    void saveShown(const std::function<void()>& print);
    // Asks once per line about a rate with tax above the MRP; False when the
    // answer is No: the focus goes to the rate, or, where the rate cannot be
    // typed, the line is billed at its MRP.
    bool confirmAboveMrp(int row);
    double priceWithTax(int row) const;
    bool aboveMrp(int row) const;
    // Lowers the line's rate so that its price with tax is its MRP.
    void billAtMrp(int row);
    // Checks every line as the save does; False when a question was answered No.
    // rebilled: set when a line was billed at its MRP on the answer No.
    bool confirmLinesWithinMrp(bool* rebilled = nullptr);
    // "Fill [F8]": the customer's open notes listed, the cursor on the first.
    void fillNotesByKey();

    // header (frmOlvoSalesHeader.cpp)
    // The customer list, with `typed` in its search box when a letter opened it.
    void openPartyPicker(const QString& typed = QString());
    void onPartyFocusIn();
    void takePartyPick();
    void onPartyLeft();
    bool partyKey(QKeyEvent* ke);
    void tidyAddress();
    void updateInterState();
    void onStateChangedByUser();
    // The party's GSTIN and place of supply from his master (none: the
    // general customer's, an empty GSTIN and the company's state), read.
    void takePartyDetails(qint64 ledgerId);
    // After a save refused because the party changed elsewhere: the window
    // shows him as the save found him, the lines as taxed again for him.
    void showRetakenParty(const SalesBillHeader& h);
    void onTaxModeChangedByUser();
    bool onDateLeaving();
    void onBillListChosen();
    TaxPlace taxPlace() const;
    void loadStoredBill(qint64 refID);
    void putStoredHeader(const struct LoadedBill& b);
    QString prefixOf(const QString& kind) const;

    // save, cancel, orders and notes (frmOlvoSalesSave.cpp)
    // Before the bill is read for its save: the cell left, the combos'
    // defaults chosen.
    void prepareForSave();
    // The save's checks on the bill shown, their questions asked, then the
    // lines within their MRP and the credit note within the bill (lowered,
    // the user told with `notDone` after the words). False when the bill may
    // not be saved as it stands; the refusal was shown and the focus put.
    bool checkForSave(SalesBillHeader& h, SalesBillSave& s, const QString& notDone);
    void focusRefusal(SalesBillSave::Focus focus, int row);
    void cmdCancel_Click();
    void onOrdersLeft();
    void cmdFill_Click();
    void onDeliveryNoteTicked();

    // grid (frmOlvoSalesGrid.cpp)
    bool editorKey(QWidget* editor, QKeyEvent* ke);
    void onCellEntered(int row, int column);
    void onItemEditorFocus();
    void takeItemPick(const QVariantMap& pick);
    void onBatchEditorFocus();
    void onBatchChosen(int index);
    void onBatchTyped(const QString& text);
    void onValueEdited(const QString& text);
    void openRateFixer();
    void closeRateFixer(bool ok);
    void showPreviousRates();
    void onPriceListChosen(int index);
    int currentRow() const;
    int currentColumn() const;

    // bill boxes (frmOlvoSalesTotals.cpp)
    void onDiscPerEdited();
    void onCashDiscPerEdited();

    CalcSettings m_calc;
    std::unique_ptr<QTableLineTable> m_lines;
    ui::GridEditController* m_ctl = nullptr;

    // window variables
    bool mblnBegin = false;
    QString mstrPrefix;
    bool mblnFromDeliveryNote = false;
    bool mblnCancelledBill = false;
    QString m_storedKind;        // a stored bill's own kind and its prefix
    QString m_storedPrefix;
    QString m_storedStamp;       // the stored bill's rows as they were opened
    int m_storedState = 0;       // the stored bill's place of supply as it was opened
    QString m_orderStamp;        // the chosen order as its lines were put on the bill
    qint64 m_orderStampId = 0;
    // The party's credit notes picked in the credit-note frame (kind, id), in
    // the order picked; a stored bill's own notes when it is opened.
    QVector<QPair<QString, qint64>> m_creditPicks;
    double mdblCessPer = 0;
    bool mblnTaxOnFree = true;
    bool mblnItemDiscount = false;
    double mdblRoundOffBlock = 0.5;
    int mlngRoundOffMode = 1;
    bool mblnShowRates = false;
    QString mstrLastOrderID = "-1";
    // The orders box holds the open orders as last read (a new bill's list);
    // a stored bill's own order, or nothing, otherwise.
    bool m_ordersListed = false;
    void putOrders(const QVector<OrderEntry>& orders);
    void keepOrdersForNewBill();
    void refreshOrders();
    bool m_calcBusy = false;
    // A new bill's cash discount follows its percentage (of the net amount)
    // until the user types an amount.
    bool m_cashDiscFollows = false;
    // CalcAmounts keeps what it worked out with the lines' change count and
    // the boxes it read, and works the bill out again only when one of them
    // moved on (the arithmetic gives the same figures on figures it has just
    // written).
    struct WorkedOut {
        bool valid = false;
        quint64 lineChanges = 0;
        BillBoxes read;        // the boxes as they stood after it
        BillBoxes result;      // what was worked out
        CalcSettings settings;
    };
    WorkedOut m_workedOut;
    // The boxes under the lines read through the figure reader into h; false
    // (the refusal shown, the focus in the box) when one holds no figure.
    bool readBoxes(SalesBillHeader& h);
    BillBoxes billBoxes() const;
    bool m_partyRecallPending = false;
    bool m_partyLookupTyped = false;   // a letter typed in the party box opened the list
    int m_priceListIndex = 0;
    qint64 m_invId = 0;          // the hidden value of txtVchNo
    qint64 m_partyId = 100;      // the hidden value of txtParty
    // The party's GSTIN and state in his master as the window read him.
    bool m_partyRead = false;
    QString m_partyGstinRead;
    int m_partyStateRead = 0;
    // Notes what the bill read of the party's master (nothing: not read).
    void notePartyRead(const std::optional<LedgerTaxRow>& l);
    QString m_batchHidden;       // the batch cell's text when the batch editor got the focus
    bool m_fillingBatches = false;
    bool m_columnsFitted = false;
    QString m_unchangedSnapshot;
    bool m_saveLeavingCell = false;   // the save leaves the cell: it asks about the MRP itself

public:
    // controls (object names as the window's other parts and tests use them)
    QLineEdit* txtVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QLineEdit* txtParty = nullptr;
    QPlainTextEdit* txtAddress = nullptr;
    QLineEdit* txtpartyGSTN = nullptr;
    QComboBox* cboState = nullptr;
    QLabel* TXTINTERSTATE = nullptr;
    QComboBox* cboTaxType = nullptr;
    QComboBox* cboBillType = nullptr;
    QComboBox* cboMOP = nullptr;
    QComboBox* cboTaxMode = nullptr;
    QComboBox* cboSalesMan = nullptr;
    QComboBox* cboPriceList = nullptr;
    QLabel* lblOrders = nullptr;
    QComboBox* cboOrders = nullptr;
    QLabel* lblDeliveryNote = nullptr;
    QListWidget* lstDeliveryNote = nullptr;
    QPushButton* cmdFill = nullptr;
    QLineEdit* txtportCode = nullptr;
    QLineEdit* txtShippingBillNo = nullptr;
    QLineEdit* txtShippingBillDate = nullptr;
    QLineEdit* txtNarration = nullptr;
    QCheckBox* chkPetty = nullptr;
    QCheckBox* chkAllBatch = nullptr;
    QLabel* lblCaption = nullptr;
    QLabel* lblDlNos = nullptr;
    QLabel* lblVchNo = nullptr;
    QLabel* lblParty = nullptr;

    QTableWidget* msg = nullptr;
    QLineEdit* cbo = nullptr;
    QComboBox* cboSubFloat = nullptr;
    QLineEdit* txtfloat = nullptr;
    QLabel* lblQty = nullptr;

    QLabel* txtGrossAmount = nullptr;
    QLabel* txtItemDisc = nullptr;
    QLabel* txtAmount = nullptr;
    QLabel* txtTaxableAmt = nullptr;
    QLabel* txtNTaxableAmt = nullptr;
    QLabel* txtFreeGoods = nullptr;     // "Free Goods Taxed:": free goods taxed with the billed ones, not in TaxableAmt
    QLabel* txtTaxAmount = nullptr;
    QLabel* txtCessOnTax = nullptr;
    QLabel* lblCessOnTax = nullptr;
    QLabel* txtFloodCessTot = nullptr;
    QLabel* txtCGSTTot = nullptr;
    QLabel* txtSGSTTot = nullptr;
    QLabel* txtIGSTTOT = nullptr;
    QLabel* txtNetAmt = nullptr;
    QLabel* txtBalance = nullptr;
    QLabel* txtBillAmount = nullptr;
    QLabel* txtTotQty = nullptr;
    QLabel* lblTaxSplit = nullptr;
    QLabel* lblBalanceInfo = nullptr;
    QLineEdit* txtDiscPer = nullptr;
    QLineEdit* txtDiscountAmt = nullptr;
    QLineEdit* txtCashDiscPer = nullptr;
    QLineEdit* txtCashDisc = nullptr;
    QLineEdit* txtOtherExp = nullptr;
    QLineEdit* txtRoundOff = nullptr;
    QLabel* lblRoundOff = nullptr;
    QLineEdit* txtCreditNote = nullptr;

    QGroupBox* fraItemRates = nullptr;
    QTableWidget* msgMargin = nullptr;
    QGroupBox* fraRateFixer = nullptr;
    QLineEdit* txtPtr = nullptr;
    QLineEdit* txtprofitper = nullptr;
    QLineEdit* txtSrate = nullptr;
    QLabel* txtIProfitPer = nullptr;
    QPushButton* cmdOkSalesFixing = nullptr;
    QPushButton* cmdCancelPriceFixing = nullptr;
    QGroupBox* fraCreditNote = nullptr;
    class QTreeWidget* lsvAccounts = nullptr;
    QLabel* lblAccBAlance = nullptr;
    QPushButton* cmdAdd = nullptr;

    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdToExcel = nullptr;
    QFrame* picSettings = nullptr;
    QCheckBox* chkPrintPriview = nullptr;
    QCheckBox* chkAutoPrint = nullptr;
    QCheckBox* chkPRintConfirmation = nullptr;
    QComboBox* cboInvScheme = nullptr;
    QListWidget* lstBillNos = nullptr;
};

} // namespace sales
