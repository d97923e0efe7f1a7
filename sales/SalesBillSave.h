#pragma once
// Saving a sales bill: the checks before the save (rights, party, number,
// lines, loss and negative stock) and the one transaction that writes the
// bill (tblSales, tblSalesItem), posts its stock going out and its ledger
// postings, lowers the balances of its sales order and marks its delivery
// notes. A stored bill is first undone (SalesBillReverse) under its own kind.
// Estimates post neither stock nor ledger entries; a bill from delivery notes
// posts no stock. The lines are read from the window's grid through
// readLines (SalesLines.h): every figure, date and id the checks and the
// save use comes from those typed lines.
//
//   SalesBillSave s(db, header, lines, calcSettings);
//   if (s.check() && s.save()) ... header.invId and header.vchNo name the saved bill
//
// A window asks the questions itself: tryCheck() until it is ok or refused,
// each question asked and, answered Yes, its key added; then save().

#include "core/db/Database.h"
#include "core/document/Outcome.h"
#include "sales/SalesBill.h"
#include "sales/SalesBillParty.h"
#include "sales/SalesLineTable.h"
#include "sales/SalesLines.h"

#include <QSet>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace posting { class DocumentPosting; }

namespace sales {

struct StoredBill;

class SalesBillSave {
public:
    SalesBillSave(const db::Database& db, SalesBillHeader& header, LineTable& lines,
                  const CalcSettings& settings);

    // Where a refusing check sends the user.
    enum class Focus { None, VchNo, Party, Grid, ItemEditor, CreditNote };

    // What the checks answer, in the documents' one outcome: go on (saved:
    // the checks passed, nothing is written yet), refused (the message, empty
    // when there is nothing to show), or a question the user must answer
    // first. A notice is told before the rest, whatever the answer (empty:
    // none).
    using CheckOutcome = document::Outcome;

    // The checks in their order, asking and showing nothing; `answers` holds
    // the questions already answered. Blank lines are removed, an invalid
    // line is removed when its question was answered Yes (the save then
    // stops), the bill is recomputed. When not passed, focus() says where the
    // focus goes (also after a No to a question).
    CheckOutcome tryCheck(const document::Answers& answers = {});
    // tryCheck through the documents' asking loop, as the sales window and a
    // caller acting for a person (repairs) check. False when the save must
    // not go on.
    bool check();
    // The transaction (document::DocumentSave: the bill's lock and the
    // year-end lock, the change check, the number inside the lock). Asks
    // nothing and shows nothing: nullopt when saved, else what refused it.
    // The bill stays as it was, and a new bill's internal id has moved on
    // after a duplicate id so that the next save reads a fresh one.
    std::optional<document::Refusal> store();
    // store() through the documents' asking loop: its refusal shown, and a
    // failed activity log told after the save. False when nothing was saved.
    bool save();
    // What store() would answer for the bill as it stands, the save run in
    // full inside a transaction that is then rolled back: every check the
    // save makes (the bill unchanged elsewhere, its sources, the party, the
    // number, the returns, the credit note standing, the postings), nothing
    // kept and nothing logged. For paper printed before a save.
    std::optional<document::Refusal> checkForPrint();

    Focus focus() const { return m_focus; }
    int focusRow() const { return m_focusRow; }
    // The last save was refused because the party no longer stands as the
    // bill read him: the header and the lines now carry him as he stands
    // (his GSTIN and state, the lines' tax percentages); the window shows them.
    bool partyRetaken() const { return m_partyRetaken; }
    // The text of the activity log written by the last successful save.
    QString logText() const { return m_log; }

    // Recomputes the bill (the window's CalcAmounts); default: recalcBill.
    std::function<void()> recalc;
    // Called inside the transaction once the ids are taken (tests only).
    std::function<void(qint64 invId)> afterIds;

private:
    CheckOutcome refuse(Focus f, int row = -1, const QString& message = QString(),
                        ui::Icon icon = ui::Icon::Warning);
    void writeHeader(qint64 autoNum);
    void writeLines(posting::DocumentPosting& post);
    void writeOrderAndNotes();
    void writePostings(posting::DocumentPosting& post);
    // Inside the save: the orders and delivery notes the bill draws on, locked
    // and checked against what the window read; the party and items locked
    // against their delete; the number free in the year.
    void lockSources(const StoredBill& stored) const;
    // The window's lines read into m_doc (readLines): every figure the
    // checks and the save use comes from there. Lines unchanged since the
    // last reading are not read again.
    void readLinesOfGrid();
    // recalc, then the lines read again as it left them.
    void recalcLines();
    void useMasters() const;
    // Inside the save, the party under its lock (SalesBillParty.cpp): his
    // GSTIN and state as he stands against what the bill read (not for a
    // stored bill saved again for the customer it was `issued` to), a general
    // customer's GSTIN (not the one a stored bill was issued with), a bill
    // type that needs a registered buyer, the bill's GSTR-1 section. Refuses;
    // a changed party is kept for retakeParty.
    void checkParty(const StoredBill* issued);
    // After the refusal of a changed party: the bill takes him as he stands.
    void retakeParty();
    void checkNumberIsFree() const;
    QString activityText() const;

    db::Database m_db;
    SalesBillHeader& h;
    LineTable& m_lines;   // the window's grid: read through readLines, blank and refused lines removed
    SalesLines m_doc;
    std::optional<quint64> m_docRead;   // the lines' change count m_doc was read at
    CalcSettings m_settings;
    Focus m_focus = Focus::None;
    int m_focusRow = -1;
    document::Refusal m_notice;
    QString m_log;
    QString m_logProblem;
    std::optional<PartyStanding> m_partyNow;
    bool m_partyRetaken = false;
    bool m_trial = false;   // checkForPrint: nothing is logged
};

// What each line (1 .. last) takes out of stock now, quantity and free: all of
// it, less what the bill's ticked delivery notes already took out of the same
// item and batch (a line added by hand to a bill from notes leaves stock).
std::vector<std::pair<double, double>> quantitiesLeavingStock(const db::Database& db, const SalesBillHeader& h,
                                                               const SalesLines& lines);

// Net sale rate per unit of a line: its value after discounts and before tax,
// divided by its quantity (0 when the quantity is 0).
double netRatePerUnit(const SalesLine& line);

} // namespace sales
