#pragma once
// An accounts voucher (receipt, payment, journal, contra) or a debit or credit
// note as its window shows it: header, lines, cheque and GST block. The window
// copies between its controls and this record, reading every figure once as
// it does (amounts and quantities as numbers); the store saves, deletes and
// loads it and the prints show it without reading any text again; the totals
// are worked out here.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace vouchers {

struct VoucherLine {
    qint64 ledgerId = 0;   // the row data: 0 for a line without a chosen ledger
    QString ledger;        // the ledger's alias as shown
    double amount = 0;     // read once by the window (see LinesGrid::lines)
    bool noAmount = false; // the amount box is empty
};

struct AccountsVoucher {
    QString kind;                 // MVchType: "Receipt", "Payment", "Journal", "Contra", "CreditNote", "DebitNote"
    bool editMode = false;        // mblnEditMode
    qint64 vchId = 0;             // the stored id, or the proposed one in new mode
    qint64 autoNum = 0;           // the stored sequence number (edit mode)
    QString vchNo;
    QDate vchDate;

    // Accounts vouchers only.
    QString drCr = QStringLiteral("Dr");   // side of the header ledger
    qint64 headerLedger = 0;               // cboLedger
    QString headerText;
    qint64 salesManId = -1;                // -1: none selected
    QString chequeNo, bankName, chequeStatus = QStringLiteral("<UNKNOWN>"), notes;
    QDate chequeDate;

    // GST block (accounts vouchers only).
    qint64 partyId = 0;
    QString partyText;
    QString partyGstin = QStringLiteral("0");
    qint64 stateId = 0;                    // place of sale
    QString gstType = QStringLiteral("NONE");
    QString billType = QStringLiteral("Regular Sales");
    QString transType = QStringLiteral("Inputs");
    QString hsnCode;
    double qty = 0;
    qint64 sgstLid = 0, cgstLid = 0, igstLid = 0;
    double sgstPer = 9, cgstPer = 9, igstPer = 18;

    // Notes only: the party (its LID) and the details text.
    qint64 noteParty = 0;
    QString details;

    QString refNo, narration;
    std::vector<VoucherLine> lines;

    QByteArray stamp;             // what was stored when the voucher was opened

    // The starting number of the kind's series, when this is its first
    // voucher: the answer to the starting-number question (0: not asked yet).
    qint64 startingNumber = 0;

    bool isNote() const;
    bool isReceiptOrPayment() const;
};

// The figures CalcTotal shows.
struct VoucherTotals {
    double lines = 0;             // txtBalance
    bool interState = false;      // TXTINTERSTATE "INTER STATE"
    double sgst = 0, cgst = 0, igst = 0;
    double billAmount = 0;
};

// The first LID that is a party rather than a system ledger.
constexpr qint64 kFirstPartyLid = 102;

// The lines' total: the lines with a chosen ledger (an amount without a
// ledger is never stored), to the paisa.
double linesTotal(const AccountsVoucher& v);

// An amount as the voucher windows and their prints show it: the amount
// format ("#0.00" when none is set).
QString shownAmount(double amount);

// CalcTotal: the lines' total (only lines with a chosen ledger count: an
// amount without a ledger is never stored), the place-of-sale mark and the
// taxes, which only a party (LID 102 and up) with a GST type other than
// "NONE" bears.
VoucherTotals calcTotal(const AccountsVoucher& v, qint64 companyStateCode);

// What the user entered on a voucher, as one text: two equal texts mean
// nothing was changed in between (the close question compares them).
QString entrySignature(const AccountsVoucher& v);

// The words of the starting-number question for a kind: "Please enter the
// starting receipt no" for receipts, and so on.
QString startingNumberQuestion(const QString& kind);

// "Receipt", "Payment", "Journal", "Contra" for the kind in any letter case
// (the rights captions); "" for any other kind.
QString voucherRightsName(const QString& kind);
// "Debit Note" / "Credit Note" for "DebitNote" / "CreditNote" in any case, "".
QString noteRightsName(const QString& kind);
// Older rows carry the note kinds with a blank: "Debit Note" -> "DebitNote".
QString normalKind(const QString& kind);
// The other spelling of a note kind ("DebitNote" <-> "Debit Note"), or "".
QString otherSpelling(const QString& kind);

// The cheque statuses a kind offers ("<UNKNOWN>" first) and its hint.
QStringList chequeStatuses(const QString& kind);
QString chequeHint(const QString& kind);
// A cheque that has not reached the books: a cheque number and a status other
// than Collected or Paid (any case).
bool isPendingCheque(const QString& chequeNo, const QString& status);

QStringList gstTypes();
QStringList billTypes();
QStringList transTypes();

} // namespace vouchers
