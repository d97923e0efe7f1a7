#pragma once
// What the opening-stock and physical-stock windows share: the voucher number
// and date, the grid with its floating editors, the voucher list (F3), the
// delete command, the keys every stock voucher window takes, the item and
// batch editors, the refusal of a save and the question on closing.

#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <QDateEdit>   // the inline helpers below use the date and number boxes
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }

namespace stock {

bool isEnter(int key);
// The amount format of the company ("#0.00" when none is set).
QString stockAmtFormat();
// The date a new voucher is dated: the login's working date, else today.
QDate workingDate();
// Enter on an expiry typed in a form no window reads ("1228"): says which
// forms are read and keeps the text selected in its box; false when the box
// is empty or holds an expiry.
bool refuseUnreadableExpiry(QLineEdit* editor);

// What every stock voucher window does the same way, the stock journal too.
// The question asked before a voucher with lines is dropped.
QString unsavedVoucherQuestion();
// The voucher list (F3): "<New>" and the kind's vouchers dated from `from`,
// shown under the number box with "<New>" current; when it is shown already
// it is hidden and the number box takes the focus.
void toggleVoucherList(QListWidget* list, QLineEdit* number, const QString& kind, const QDate& from);
// The voucher of the list's current entry: 0 for "<New>", -1 for none.
qint64 chosenVoucher(const QListWidget* list);
// A stored voucher the store could not read: shown empty, its save and
// delete off, and said so.
void refuseUnreadable(const QString& kind, QPushButton* save, QPushButton* erase);
// The voucher date leaving its box ahead of the working date: asked; No puts
// the working date back (never before the box's minimum) and the focus in it.
// True when the date stays.
bool dateMayBeAhead(QDateEdit* date);
// The item window on a line's item (a double click on the line).
void openItemWindow(qint64 itemId);
// The keys of a stock voucher window, each doing what the window gives for
// it (a key without an action is not taken): F5 save, F6 print, F7 delete,
// F9 between the grid and the number, F10 the date, F12 the extra charges,
// F3 the voucher list, Shift+F3 a new voucher, Esc close (in the item editor
// Esc is the item picker's).
struct VoucherKeys {
    QWidget* itemEditor = nullptr;
    std::function<void()> save, print, erase, gridOrNumber, date, charges, list, fresh, close;
};
bool voucherKey(const QKeyEvent* ke, const VoucherKeys& keys);

// The grid row of a voucher line (0 when the line has none).
template <typename Line>
int gridRowOf(const std::vector<Line>& lines, int line)
{
    return line >= 0 && line < int(lines.size()) && lines[size_t(line)].row >= 0 ? lines[size_t(line)].row : 0;
}

class StockVoucherWindow : public QWidget {
    Q_OBJECT
public:
    ~StockVoucherWindow() override;

    virtual void newEntry() {}
    virtual bool DeleteEntry(qint64) { return false; }
    virtual void CalculateAmount() {}
    virtual void cmdSave_Click() {}
    // Delete (F7): asked first; a stored voucher is deleted, then the window closes.
    void cmdDelete_Click();

    ui::GridEditController* gridController() const { return m_ctl; }
    qint64 vchId() const { return m_vchId; }

    QString MVchType;
    bool mblnEditMode = false;

    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QLabel* lblDate = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QTableWidget* msg = nullptr;
    QListWidget* lstBillNos = nullptr;
    QLineEdit* cbo = nullptr;        // the item editor (the picker fills it)
    QComboBox* cboBatch = nullptr;
    QLineEdit* dtpFloat = nullptr;   // dates of the grid; an expiry as MM/YY
    QLineEdit* txtfloat = nullptr;
    QComboBox* cboFloatRateInc = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    // The columns the shared parts work on.
    struct Columns {
        int count = 0;
        int item = 1, batch = 2;
        int entry = 1;                  // where F9 puts the focus in the grid
        int chooseBatchWhenEmpty = 3;   // Enter in the batch editor fills the line while this cell is empty
        std::vector<int> clearedWithBatch;   // emptied when the batch text is cleared
    };
    StockVoucherWindow(const Columns& columns, QWidget* parent);

    // Called at the end of the window's constructor: the shared signals and
    // the key filter.
    void finishSetup();
    QHBoxLayout* buttonRow(const QList<QPushButton*>& extra);

    // The start of LoadWindow: the kind, the right, the lists refreshed, save
    // and delete on. False when the user lacks the right; *isNew when a new
    // voucher was started (nothing more to load).
    bool startLoad(const QString& VchType, const QString& defaultKind, bool blnEditMode, bool* isNew);
    // A stored voucher as the store read it: its id, stamp and number taken;
    // false when it could not be read (why the store said, shown; the window
    // is shown empty then: it can neither be saved nor deleted here).
    template <typename Voucher>
    bool takeStored(const std::optional<Voucher>& v, qint64 refID, const QString& problem)
    {
        if (!problem.isEmpty()) ui::warn(problem);
        if (!v) {
            showUnreadable(refID);
            return false;
        }
        m_vchId = v->vchId;
        m_stamp = v->stamp;
        txtVchNo->setText(v->vchNo);
        return true;
    }
    void showUnreadable(qint64 refID);
    // Whether the save may run (enabled and not an unreadable voucher); the
    // cell being edited is left first.
    bool maySave();
    // Runs the store's save through the documents' asking loop: a refusal
    // is shown with the focus where it points (rowOf: the grid row of a
    // document line); a stored voucher closes; a new one makes way for the
    // next.
    SaveOutcome saveAsking(const std::function<SaveOutcome(const document::Answers&)>& run,
                           const std::function<int(int)>& rowOf);

    // A new voucher: dated today, the store's next id and number (Store:
    // nextVchId, nextVchNo(kind)); then, once the window cleared its own
    // boxes, an empty grid and the focus on the date.
    template <typename Store>
    void proposeNumber(const Store& store)
    {
        m_stamp.clear();
        dtpVchDate->setDate(workingDate());
        try {
            m_vchId = store.nextVchId();
            txtVchNo->setText(store.nextVchNo(MVchType));
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
    }
    void startEntry();

    // Line entry: a line into a grid row and back. Dates go in as the grid's
    // dates (an invalid one: the text); figures (columns from..to) are
    // right-aligned.
    template <typename Line>
    void putLine(int row, const Line& l, int count, std::initializer_list<std::pair<int, QDate>> dates, int figuresFrom,
                 int figuresTo)
    {
        setRowItem(row, l.itemId);
        for (int c = 0; c < count; ++c) {
            QDate date;
            for (const auto& [column, d] : dates)
                if (column == c) date = d;
            if (date.isValid()) m_ctl->setDate(row, c, date);
            else m_ctl->setText(row, c, l.at(c));
            if (c >= figuresFrom && c <= figuresTo) alignFigure(row, c);
        }
    }
    template <typename Line>
    Line takeLine(int row, int count) const
    {
        Line l;
        l.row = row;
        l.itemId = rowItem(row);
        for (int c = 0; c < count; ++c) l.set(c, m_ctl->text(row, c));
        return l;
    }
    // The lines of the grid, the entry row left out while it has no item.
    template <typename Line>
    std::vector<Line> takeLines(const std::function<Line(int)>& read) const
    {
        std::vector<Line> lines;
        for (int r = 0; r < gridRows(); ++r) {
            Line l = read(r);
            if (l.itemId == 0 && r == gridRows() - 1) continue;
            lines.push_back(std::move(l));
        }
        return lines;
    }

    void clearGrid();
    qint64 rowItem(int row) const;
    void setRowItem(int row, qint64 itemId);
    void alignFigure(int row, int column);
    int gridRows() const;

    // Keys of every stock voucher window (F5, F7, F9, F10, F3, Shift+F3, Escape).
    bool commonKey(QKeyEvent* ke);

    // What each window does differently.
    virtual bool LoadVoucher(qint64 refID) = 0;   // LoadWindow on the window's kind
    virtual void refreshLists() {}
    virtual QDate voucherListFrom() const { return QDate(1900, 1, 1); }
    virtual bool windowKey(QKeyEvent* ke) { return commonKey(ke); }
    virtual bool otherKey(QObject*, QKeyEvent*) { return false; }
    // Events other than keys, after the item and batch editors took theirs.
    virtual void otherEvent(QObject*, QEvent*) {}
    virtual void onItemEditorFocus() {}
    virtual void fillFromBatch(int, const BatchRow&) {}
    // The question asked before a window with lines closes; empty: none.
    virtual QString closeQuestion() const { return {}; }

    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_vchId = 0;
    QByteArray m_stamp;
    bool m_loadFailed = false;
    bool m_closeAsked = false;
    bool m_fillingBatches = false;

private:
    bool itemEditorKey(QKeyEvent* ke);
    void onBatchEditorFocus();
    void onBatchChosen(const QString& batch);
    void onVoucherListChosen();

    Columns m_cols;
};

} // namespace stock
